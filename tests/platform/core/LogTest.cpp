// A log line stays one line: line breaks inside a text are written as \n and \r, the rest as it is.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"

namespace Quenby::Platform {
namespace {

TEST(LogEscape, LineBreaksBecomeEscapesAndTheRestStays) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"\n", "\\n"},
        {"a\r\nb", "a\\r\\nb"},
        {"\n\nend", "\\n\\nend"},
        {"start\r", "start\\r"},
        {"a\rb\nc\r\rd\n\ne", "a\\rb\\nc\\r\\rd\\n\\ne"},
        {std::string("nul\0in", 6), std::string("nul\0in", 6)},
        {"\\n stays", "\\n stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::Escape(c.text), c.escaped) << c.text;
}

}  // namespace
}  // namespace Quenby::Platform
