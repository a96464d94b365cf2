#include "platform/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace Quenby::Platform {

namespace {
struct Sink {
    std::mutex mutex;
    std::ofstream file;
    bool console = true;
};
Sink& TheSink() {
    static Sink sink;
    return sink;
}
}  // namespace

std::string Log::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 1);  // room for the line's end, which Write adds
    // Whole runs between line breaks at once, each kind of break looked for on its own (a search
    // for either of two characters goes a character at a time): an answer of megabytes is logged
    // as one line.
    std::size_t newline = text.find('\n'), carriageReturn = text.find('\r');
    for (std::size_t at = 0;;) {
        const std::size_t brk = std::min({newline, carriageReturn, text.size()});
        out.append(text.substr(at, brk - at));
        if (brk == text.size()) break;
        if (brk == newline) {
            out += "\\n";
            newline = text.find('\n', brk + 1);
        } else {
            out += "\\r";
            carriageReturn = text.find('\r', brk + 1);
        }
        at = brk + 1;
    }
    return out;
}

namespace {
void Write(std::string_view text, bool warning) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    if (!sink.console && !warning && !sink.file.is_open()) return;
    std::string line = Log::Escape(text);
    line += '\n';
    if (sink.console || warning) {
        std::FILE* out = sink.console ? stdout : stderr;
        std::fwrite(line.data(), 1, line.size(), out);
        std::fflush(out);
    }
    if (sink.file.is_open()) {
        sink.file << line;
        sink.file.flush();
    }
}
}  // namespace

void Log::Line(std::string_view text) { Write(text, false); }

void Log::Warning(std::string_view text) { Write(text, true); }

void Log::OpenFile(const std::string& path) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.file.close();
    sink.file.open(path, std::ios::app);
    if (!sink.file) throw std::runtime_error("cannot open log file " + path + " for writing");
}

void Log::CloseFile() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.file.close();
}

bool Log::Enabled() {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    return sink.console || sink.file.is_open();
}

void Log::SetConsoleEnabled(bool enabled) {
    Sink& sink = TheSink();
    std::lock_guard lock(sink.mutex);
    sink.console = enabled;
}

}  // namespace Quenby::Platform
