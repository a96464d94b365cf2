#include "state/GeneralData.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/JsonText.h"
#include "state/LanguageChoice.h"
#include "util/Utils.h"

namespace Quenby {

BuildModality GeneralData::buildModality = BuildModality::Oculus;
bool GeneralData::isVR = true;
bool GeneralData::useZephrin = false;
std::string GeneralData::serverUrl(kDefaultServerUrl);
std::string GeneralData::caFile;
bool GeneralData::isOnline = false;
bool GeneralData::varnEditor = false;
std::string GeneralData::directFilm;
bool GeneralData::saveFilesInLocal = false;
std::optional<LanguageData> GeneralData::languageData;
nlohmann::ordered_json GeneralData::localizedString;
std::int32_t GeneralData::deviceId = 0;
bool GeneralData::reportViewing = true;
std::string GeneralData::localDataPath;
nlohmann::ordered_json GeneralData::jsonContentsResult;
nlohmann::ordered_json GeneralData::jsonCatalog;
std::vector<CatalogRecord> GeneralData::catalogRecords;
std::optional<std::map<std::int32_t, float>> GeneralData::myRatings;
std::int32_t GeneralData::owner_id = 152;
std::string GeneralData::language(LanguageChoice::kDefault);

namespace {

constexpr const char* kMessagesResource = "LocalMessages";
// How the errors name it.
constexpr const char* kMessagesName = "the resource LocalMessages";

void CreateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) throw std::runtime_error("cannot create the folder " + folder.string() + ": " + error.message());
}

nlohmann::ordered_json LoadMessages(const Platform::TextResources& resources) {
    std::optional<std::string> text = resources.Load(kMessagesResource);
    if (!text) throw std::runtime_error(std::string(kMessagesName) + " was not found in the assets folders");
    nlohmann::ordered_json document;
    try {
        document = Platform::JsonText::ParseOrdered(*text, std::string(kMessagesName));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string(kMessagesName) + " is not valid JSON: " + e.what());
    }
    auto messages = document.is_object() ? document.find("messages") : document.end();
    if (messages == document.end() || !messages->is_object())
        throw std::runtime_error(std::string(kMessagesName) + " has no \"messages\" object");
    return std::move(*messages);
}

}  // namespace

void GeneralData::SetUpAtActivation(Platform::Engine& engine) {
    LanguageData codes;
    codes.deviceLanguage = codes.localLanguage = language;
    codes.GetDeviceLanguage();
    languageData = codes;
    Utils::DebugLog("Linguaggio dispositivo: " + codes.deviceLanguageAndRegion);

    localDataPath = engine.GetFolders().persistentData.string() + "/data/";
    Utils::DebugLog("Path locale: " + localDataPath);
    Platform::Guard([] {
        CreateFolder(localDataPath);
        CreateFolder(localDataPath + "poster/");
    });

    Platform::Guard([&] {
        localizedString = LoadMessages(engine.GetTextResources());
        Utils::DebugLog(localizedString.dump());
    });
}

std::string GeneralData::GetLocalizedString(std::string_view stringId) {
    std::string text(stringId);
    Platform::Guard([&] {
        if (localizedString.is_null()) return;
        if (!languageData) throw std::runtime_error("GetLocalizedString(" + text + "): no language data is set");
        const std::string& code = languageData->localLanguage;
        const auto language = localizedString.find(code);
        if (language == localizedString.end()) return;
        if (!language->is_object())
            throw std::runtime_error("GetLocalizedString(" + text + "): the texts of language \"" + code +
                                     "\" are not an object");
        const auto message = language->find(text);
        if (message == language->end()) return;
        if (message->is_string()) {
            text = message->get<std::string>();
        } else if (message->is_number() || message->is_boolean()) {
            text = message->dump();  // "5", "2.5", "true"
        } else {
            throw std::runtime_error("GetLocalizedString(" + text + "): its text in language \"" + code + "\" is " +
                                     message->type_name() + ", not a text");
        }
    });
    return text;
}

void GeneralData::Reset() {
    buildModality = BuildModality::Oculus;
    isVR = true;
    useZephrin = false;
    serverUrl = kDefaultServerUrl;
    caFile.clear();
    isOnline = false;
    varnEditor = false;
    directFilm.clear();
    saveFilesInLocal = false;
    languageData.reset();
    localizedString = nullptr;
    deviceId = 0;
    reportViewing = true;
    localDataPath.clear();
    jsonContentsResult = nullptr;
    jsonCatalog = nullptr;
    catalogRecords.clear();
    myRatings.reset();
    owner_id = 152;
    language = LanguageChoice::kDefault;
}

}  // namespace Quenby
