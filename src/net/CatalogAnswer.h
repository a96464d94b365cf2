#pragma once
// A contents answer's text cut into the answer without its records and each record's text, so
// that a catalog of thousands of films is read one record at a time instead of as one tree: the
// records are never all parsed at once, and a kept record is its own bytes.
//
// The cut is made only where it is certain to mean what a whole parse would: an object whose one
// "data" member is an object with one "contents" member that is an array, no key of either
// escaped, nested no deeper than JsonText allows, every record separated by a single comma and
// beginning as a JSON value does, no NUL byte anywhere. Anything else is left whole (`cut`
// false, `rest` the whole text), for the usual parse to read or refuse.

#include <string>
#include <string_view>
#include <vector>

namespace Quenby {

struct CatalogAnswer {
    bool cut = false;
    // The answer with "data"'s "contents" emptied ("[]"), or the whole text when not cut.
    std::string rest;
    // The text of each element of "contents", in order, without the whitespace around it; they
    // point into the text that was cut. A record's text is not checked as JSON here.
    std::vector<std::string_view> records;

    static CatalogAnswer Cut(std::string_view text);
};

}  // namespace Quenby
