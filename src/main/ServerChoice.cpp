#include "main/ServerChoice.h"

#include <filesystem>

#include "platform/core/Log.h"
#include "state/GeneralData.h"

namespace Quenby {

ServerChoice ServerChoice::Resolve(const CommandLine& options, Platform::StoredSettings& settings) {
    ServerChoice choice{options.server, options.caFile};
    if (!choice.caFile.empty()) choice.caFile = std::filesystem::absolute(choice.caFile).lexically_normal().string();
    if (options.remember) {
        if (!choice.server.empty()) settings.SetString(kServerKey, choice.server);
        if (!choice.caFile.empty()) settings.SetString(kCaFileKey, choice.caFile);
    }
    if (choice.server.empty()) {
        const std::string kept = settings.GetString(kServerKey);
        if (!kept.empty() && !kept.starts_with("https://"))
            Platform::Log::Warning("the kept server address " + kept + " is not https; " +
                                   std::string(GeneralData::kDefaultServerUrl) + " is used");
        else if (!kept.empty() && choice.caFile.empty())
            choice.caFile = settings.GetString(kCaFileKey);
        choice.server = kept.starts_with("https://") ? kept : std::string(GeneralData::kDefaultServerUrl);
    }
    return choice;
}

}  // namespace Quenby
