#pragma once
// The log lines every HttpCallback writes for an answer, and whether the answer is an HTTP error.

#include <string>

#include "framework/Enumerations.h"

namespace Quenby {

class RemoteCallLog {
public:
    // "Errore chiamata: ID: ERROR" when there is an error text, then "Risultato chiamata: ID: TEXT".
    // Returns whether there was an error text.
    static bool Write(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError);
};

}  // namespace Quenby
