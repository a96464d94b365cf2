#pragma once
// The one log sink of the process: every call writes exactly one line (embedded line breaks are
// escaped) to standard output and, when one is open, to the log file. A warning (a failure, or
// something a person should know) also reaches standard error while standard output is kept
// off. Safe to call from any thread.

#include <string>
#include <string_view>

namespace Quenby::Platform {

class Log {
public:
    static void Line(std::string_view text);
    static void Warning(std::string_view text);
    // Also append every line to `path` (created or appended). Throws std::runtime_error if the
    // file cannot be opened.
    static void OpenFile(const std::string& path);
    static void CloseFile();
    // Keep lines off standard output (the log file, when open, still gets them; warnings go to
    // standard error).
    static void SetConsoleEnabled(bool enabled);
    // Whether a line would be written anywhere (standard output or the log file), so that a
    // caller logging per item in a large batch can skip composing lines nobody reads.
    static bool Enabled();
    // The text as it is written: "\n" becomes the two characters \n, "\r" becomes \r.
    static std::string Escape(std::string_view text);
};

}  // namespace Quenby::Platform
