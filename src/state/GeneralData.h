#pragma once
// Process-wide settings and run-time data the entities share without messages, and the table of
// localised texts. Class-wide fields only; they survive scene changes. JSON fields hold null
// while they are "none".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/Enumerations.h"
#include "state/CatalogRecord.h"
#include "state/LanguageData.h"

namespace Quenby::Platform {
class Engine;
}

namespace Quenby {

class GeneralData {
public:
    GeneralData() = delete;

    // The local demo server; `quenby --server URL` sets another.
    static constexpr std::string_view kDefaultServerUrl = "https://localhost:8443";

    static BuildModality buildModality;
    static bool isVR;
    static bool useZephrin;
    // Base of every server request: a secure web address without trailing "/".
    static std::string serverUrl;
    // A CA file trusted besides the system's for every https:// address (--ca-file); empty: none.
    static std::string caFile;
    static bool isOnline;
    static bool varnEditor;
    // A film to play directly instead of the catalog (a file or an https:// address); empty: none.
    static std::string directFilm;
    static bool saveFilesInLocal;
    static std::optional<LanguageData> languageData;
    // Language code -> (message id -> text).
    static nlohmann::ordered_json localizedString;
    // This device's id on the server.
    static std::int32_t deviceId;
    // Whether viewing sessions are reported to the server (off: the setting "Analytics" or --no-analytics).
    static bool reportViewing;
    // The persistent data folder + "/data/" (trailing "/" included).
    static std::string localDataPath;
    static nlohmann::ordered_json jsonContentsResult;
    static nlohmann::ordered_json jsonCatalog;
    // The phone's catalog records, one by one: its jsonCatalog holds the catalog's other members,
    // with "contents" empty.
    static std::vector<CatalogRecord> catalogRecords;
    // Content id -> this device's own rating.
    static std::optional<std::map<std::int32_t, float>> myRatings;
    static std::int32_t owner_id;
    // The language on screen (LanguageChoice): the controllers look texts up in it, and the
    // scenes' captions follow it.
    static std::string language;

    // The set-up both application controllers run when they activate: language codes, the local
    // data folder (with its "poster/" subfolder) and the localised texts of "LocalMessages".
    // A step that fails is logged and the others still run; without the texts every lookup
    // answers its id.
    static void SetUpAtActivation(Platform::Engine& engine);

    // The text of `stringId` in the local language (a number or boolean there as its text), or
    // `stringId` itself when there is none.
    static std::string GetLocalizedString(std::string_view stringId);

    // Every field back to its initial value (test fixtures).
    static void Reset();
};

}  // namespace Quenby
