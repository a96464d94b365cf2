#include "net/RemoteCallLog.h"

#include "util/Utils.h"

namespace Quenby {

bool RemoteCallLog::Write(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) {
    if (!txtError.empty()) Utils::DebugLog("Errore chiamata: " + ToString(methodId) + ": " + txtError);
    Utils::DebugLog("Risultato chiamata: " + ToString(methodId) + ": " + txtResult);
    return !txtError.empty();
}

}  // namespace Quenby
