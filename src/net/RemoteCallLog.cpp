#include "net/RemoteCallLog.h"

#include <string_view>

#include "platform/core/Log.h"
#include "util/Utils.h"

namespace Quenby {

namespace {

// The answer as its line shows it: whole, or its start and its size. A log line of megabytes
// costs the main thread more than the reading of what it says.
std::string Shown(const std::string& answer) {
    if (answer.size() <= RemoteCallLog::kWholeAnswer) return answer;
    std::size_t end = RemoteCallLog::kWholeAnswer;
    while (end > 0 && (static_cast<unsigned char>(answer[end]) & 0xC0) == 0x80) --end;  // not within a character
    return answer.substr(0, end) + "... [" + std::to_string(answer.size()) + " bytes in all, the first " +
           std::to_string(end) + " shown]";
}

}  // namespace

bool RemoteCallLog::Write(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) {
    // A failed call is a warning: it also reaches the terminal of a window run.
    if (!txtError.empty()) Platform::Log::Warning("Errore chiamata: " + ToString(methodId) + ": " + txtError);
    Utils::DebugLog("Risultato chiamata: " + ToString(methodId) + ": " + Shown(txtResult));
    return !txtError.empty();
}

}  // namespace Quenby
