#pragma once
// The log lines every HttpCallback writes for an answer, and whether the answer is an HTTP error.

#include <cstddef>
#include <string>

#include "framework/Enumerations.h"

namespace Quenby {

class RemoteCallLog {
public:
    // Answers up to this size are logged whole; of a larger one (a catalog of thousands of films)
    // its start is logged, cut at a character, with its size.
    static constexpr std::size_t kWholeAnswer = 256 * 1024;  // bytes

    // "Errore chiamata: ID: ERROR" when there is an error text, then "Risultato chiamata: ID: TEXT".
    // Returns whether there was an error text.
    static bool Write(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError);
};

}  // namespace Quenby
