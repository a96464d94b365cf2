#include "net/RemoteCallLog.h"

#include "platform/core/Log.h"
#include "util/Utils.h"

namespace Quenby {

bool RemoteCallLog::Write(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) {
    // A failed call is a warning: it also reaches the terminal of a window run.
    if (!txtError.empty()) Platform::Log::Warning("Errore chiamata: " + ToString(methodId) + ": " + txtError);
    Utils::DebugLog("Risultato chiamata: " + ToString(methodId) + ": " + txtResult);
    return !txtError.empty();
}

}  // namespace Quenby
