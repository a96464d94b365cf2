// The answer's log line: an ordinary answer whole, as the log always showed it; of a huge one its
// start, never cut within a character, and its size.

#include <gtest/gtest.h>

#include <string>

#include "net/RemoteCallLog.h"

namespace Quenby {
namespace {

std::string LineOf(const std::string& answer) {
    ::testing::internal::CaptureStdout();
    RemoteCallLog::Write(RemoteCallId::GetAvailableContents, answer, "");
    return ::testing::internal::GetCapturedStdout();
}

TEST(RemoteCallLogTest, AHugeAnswerShowsItsStartAndSize) {
    constexpr std::size_t kWhole = RemoteCallLog::kWholeAnswer;
    const std::string prefix = "Risultato chiamata: GetAvailableContents: ";
    const std::string atLimit(kWhole, 'a');
    // "è" is two bytes: here its first byte is the last one that would fit.
    const std::string across = std::string(kWhole - 1, 'a') + "\xC3\xA8" + "rest";
    const struct {
        const char* name;
        std::string answer, line;
    } cases[] = {
        {"ordinary", R"({"status":"OK","data":{"contents":[]}})", R"({"status":"OK","data":{"contents":[]}})"},
        {"at the limit", atLimit, atLimit},
        {"one byte over", atLimit + "b",
         atLimit + "... [" + std::to_string(kWhole + 1) + " bytes in all, the first " + std::to_string(kWhole) +
             " shown]"},
        {"a character across the limit", across,
         std::string(kWhole - 1, 'a') + "... [" + std::to_string(kWhole + 5) + " bytes in all, the first " +
             std::to_string(kWhole - 1) + " shown]"},
    };
    for (const auto& c : cases) EXPECT_EQ(LineOf(c.answer), prefix + c.line + "\n") << c.name;
}

}  // namespace
}  // namespace Quenby
