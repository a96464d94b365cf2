#include "platform/render/ScreenshotAction.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/ScriptPlayer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/services/AtomicFile.h"
#include "platform/ui/LayoutCheck.h"

namespace Quenby::Platform {

namespace {
bool PlainFileName(const std::string& name) {
    return !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}
}  // namespace

void ScreenshotAction::Install(ScriptPlayer& player, std::filesystem::path folder) {
    player.SetAction(ScriptCommandKind::Screenshot, [folder](Engine& engine, const ScriptCommand& command) {
        std::filesystem::path file = Take(engine, folder, command.text);
        Log::Line("screenshot: " + file.string());
        std::string report;
        for (const std::string& problem : LayoutCheck::Run()) report += problem + "\n";
        AtomicFile::Write(folder / (command.text + ".layout.txt"), report);
    });
}

std::filesystem::path ScreenshotAction::Take(Engine& engine, const std::filesystem::path& folder,
                                             const std::string& name) {
    if (!PlainFileName(name))
        throw std::runtime_error("\"" + name + "\" is not a plain file name (letters, digits, - _ . only)");
    ScreenCapture* capture = engine.GetScreenCapture();
    if (!capture) throw std::runtime_error("this run has no renderer to take the picture");
    auto picture = capture->Capture();
    std::vector<std::uint8_t> png = picture->EncodeToPNG();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path file = folder / (name + ".png");
    AtomicFile::Write(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return file;
}

}  // namespace Quenby::Platform
