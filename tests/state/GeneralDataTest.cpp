/*
 * Checks the class-wide state of GeneralData: its initial values, its set-up from the engine's
 * LocalMessages resource, and the lookup of texts by id. SetUpAtActivation loads the texts into
 * localizedString, and GetLocalizedString then reads the Italian entry, or answers the id itself
 * when it has no usable text. Because this state outlives a test, the fixture resets it before and
 * after each one. Log lines are captured to tell a quiet fallback from a reported failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "state/GeneralData.h"
#include "support/EntityFixture.h"

namespace Quenby::Testing {
namespace {

// The ids that the shipped texts must hold in both Italian and English.
const char* const kMessageIds[] = {"msg_no_network",
                                   "msg_problems_downloading",
                                   "msg_problems_downloading_fatal",
                                   "msg_no_internet_connection",
                                   "msg_content_error",
                                   "msg_resume_from",
                                   "msg_resume_start"};

class GeneralDataTest : public EngineFixture {
protected:
    // The base fixture is set up first and torn down last, so the state is reset while the engine
    // fixture is still in place.
    void SetUp() override {
        EngineFixture::SetUp();
        Testing::ResetClassWideState();
    }
    void TearDown() override {
        Testing::ResetClassWideState();
        EngineFixture::TearDown();
    }
    // Serves "LocalMessages" from a folder of the test holding `text`.
    void UseMessages(const std::string& text) {
        auto folder = Dir() / "assets";
        std::filesystem::create_directories(folder);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the resources are pointed at its folder.
        std::ofstream(folder / "LocalMessages.json") << text;
        engine.GetTextResources().SetFolders({folder});
    }
};

TEST_F(GeneralDataTest, InitialValues) {
    EXPECT_EQ(GeneralData::buildModality, BuildModality::Oculus);
    EXPECT_TRUE(GeneralData::isVR);
    EXPECT_FALSE(GeneralData::useZephrin || GeneralData::isOnline || GeneralData::varnEditor ||
                 GeneralData::saveFilesInLocal);
    EXPECT_EQ(GeneralData::serverUrl, "https://localhost:8443");
    EXPECT_EQ(GeneralData::owner_id, 152);
    EXPECT_EQ(GeneralData::deviceId, 0);
    EXPECT_FALSE(GeneralData::languageData.has_value());
    EXPECT_TRUE(GeneralData::localizedString.is_null());
    EXPECT_FALSE(GeneralData::myRatings.has_value());
    LanguageData language;
    EXPECT_EQ(language.localLanguage, "it");
    EXPECT_EQ(language.localRegion, "it");
    // Only the region is changed here, and it shows up after the hyphen once GetDeviceLanguage has
    // run: "it-CH".
    language.deviceRegion = "CH";
    language.GetDeviceLanguage();
    EXPECT_EQ(language.deviceLanguageAndRegion, "it-CH");
}

TEST_F(GeneralDataTest, LookupBeforeSetUpAnswersTheId) {
    // The texts are still null at this point, and the lookup must cope with that.
    EXPECT_EQ(GeneralData::GetLocalizedString("msg_no_network"), "msg_no_network");
}

TEST_F(GeneralDataTest, SetUpWithTheShippedTextsLocalisesEveryIdInItalian) {
    auto lines = LogLinesOf([&] { GeneralData::SetUpAtActivation(engine); });
    const std::string dataPath = Dir().string() + "/data/";
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Linguaggio dispositivo: it-IT");
    EXPECT_EQ(lines[1], "Path locale: " + dataPath);
    // The third line is the whole set of texts as JSON. It is parsed before the comparison, so its
    // spacing does not matter.
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[2]), GeneralData::localizedString);
    EXPECT_EQ(GeneralData::localDataPath, dataPath);
    EXPECT_TRUE(std::filesystem::is_directory(dataPath + "poster/"));
    for (const char* id : kMessageIds) {
        // A result equal to the id would mean that no text was found.
        EXPECT_NE(GeneralData::GetLocalizedString(id), id) << id;
        EXPECT_EQ(GeneralData::GetLocalizedString(id), GeneralData::localizedString["it"][id]) << id;
        EXPECT_TRUE(GeneralData::localizedString["en"].contains(id)) << id;
    }
    // An id that is not among the texts comes back unchanged.
    EXPECT_EQ(GeneralData::GetLocalizedString("lblTitle"), "lblTitle");
}

TEST_F(GeneralDataTest, LookupFallsBackToTheId) {
    struct Case {
        const char* resource;
        const char* id;
        std::string answer;
        bool logged;
    };
    // The trailing space in "Rete assente " must survive the lookup. A missing id or a missing
    // language falls back without a log line, while a value of the wrong kind falls back with one.
    const Case cases[] = {
        {R"({"messages": {"it": {"msg_no_network": "Rete assente "}}})", "msg_no_network", "Rete assente ", false},
        {R"({"messages": {"it": {"msg_no_network": "Rete assente "}}})", "msg_content_error", "msg_content_error",
         false},
        {R"({"messages": {"en": {"msg_no_network": "No network "}}})", "msg_no_network", "msg_no_network", false},
        {R"({"messages": {"it": ["not", "an object"]}})", "msg_no_network", "msg_no_network", true},
        // A number or a boolean answers as text; other kinds are a failure, logged.
        {R"({"messages": {"it": {"msg_no_network": 5}}})", "msg_no_network", "5", false},
        {R"({"messages": {"it": {"msg_no_network": 2.5}}})", "msg_no_network", "2.5", false},
        {R"({"messages": {"it": {"msg_no_network": true}}})", "msg_no_network", "true", false},
        {R"({"messages": {"it": {"msg_no_network": null}}})", "msg_no_network", "msg_no_network", true},
        {R"({"messages": {"it": {"msg_no_network": ["Rete"]}}})", "msg_no_network", "msg_no_network", true},
    };
    for (const auto& c : cases) {
        UseMessages(c.resource);
        // There is no reset between cases, so each set-up must replace the texts of the one
        // before. In the case with only English texts, a leftover Italian entry would answer "Rete
        // assente " in place of the id.
        GeneralData::SetUpAtActivation(engine);
        std::string answer;
        // Captures the lookup alone, leaving out the lines that the set-up logs.
        auto lines = LogLinesOf([&] { answer = GeneralData::GetLocalizedString(c.id); });
        EXPECT_EQ(answer, c.answer) << c.resource;
        EXPECT_EQ(lines.size(), c.logged ? 1u : 0u) << c.resource;
    }
}

TEST_F(GeneralDataTest, BrokenResourceIsReportedAndLookupsAnswerTheirIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"{\"messages\": {\"it\": ", "LocalMessages is not valid JSON"},
        {"{\"texts\": {}}", "LocalMessages has no \"messages\" object"},
        {"[1, 2]", "LocalMessages has no \"messages\" object"},
    };
    for (const auto& [text, complaint] : cases) {
        // Clears what the previous case left, so that the id answered below comes from this broken
        // resource.
        GeneralData::Reset();
        UseMessages(text);
        auto lines = LogLinesOf([&] { GeneralData::SetUpAtActivation(engine); });
        // The count stays at three as in a good set-up, with the complaint in the place of the
        // logged texts.
        ASSERT_EQ(lines.size(), 3u) << text;
        EXPECT_NE(lines[2].find(complaint), std::string::npos) << lines[2];
        EXPECT_EQ(GeneralData::GetLocalizedString("msg_no_network"), "msg_no_network");
    }
    GeneralData::Reset();
    engine.GetTextResources().SetFolders({Dir() / "no-such-folder"});
    auto lines = LogLinesOf([&] { GeneralData::SetUpAtActivation(engine); });
    EXPECT_EQ(lines.back(), "the resource LocalMessages was not found in the assets folders");
}

}  // namespace
}  // namespace Quenby::Testing
