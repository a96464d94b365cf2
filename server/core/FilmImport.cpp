/*
 * Brings one film into a content folder as a chain of steps that is undone when one of them
 * throws. Add checks the request and probes the film first, then reserves a file name, fills it by
 * copy or rename, lets ffmpeg write the thumbnail, and changes the catalog last, so that an entry
 * is added only once its files exist. Undo holds the paths made so far and InterruptGuard turns a
 * held signal into an exception between steps, so failures and interrupts leave by the same way.
 */
#include "core/FilmImport.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Catalog.h"
#include "core/CatalogWriter.h"
#include "core/FilmProbe.h"
#include "core/ToolRun.h"
#include "core/ViewGuess.h"

namespace QuenbyServer {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr const char* kFilmsFolder = "films";
constexpr const char* kThumbsFolder = "thumbs";
constexpr int kThumbnailWidth = 480;
// Bounds the search for a free name: the last one tried ends in "-10000".
constexpr int kMaxNameAttempts = 10000;

// Reads errno, so it has to follow the failed call directly, before another call can change it.
[[noreturn]] void FailWithErrno(const std::string& what, const fs::path& file) {
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

// Holds off Ctrl-C, SIGTERM and SIGHUP while the import runs, so that they end it between steps
// through its undo instead of killing it half-way. A held signal takes effect once it is released.
class InterruptGuard {
public:
    // The mask belongs to the calling thread, so the guard must be destroyed on the thread that
    // made it.
    InterruptGuard() {
        sigemptyset(&m_signals);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&m_signals, signal);
        pthread_sigmask(SIG_BLOCK, &m_signals, &m_previous);
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;
    // Puts back the earlier mask instead of unblocking the three signals, so one the caller had
    // already blocked stays blocked.
    ~InterruptGuard() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }

    // sigpending only looks: the signal stays pending after the throw and is delivered once the
    // destructor restores the mask.
    void StopIfInterrupted(const std::string& step) const {
        sigset_t pending;
        sigpending(&pending);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            if (sigismember(&pending, signal) == 1) throw std::runtime_error("interrupted while " + step);
        }
    }

private:
    sigset_t m_signals{};
    sigset_t m_previous{};
};

// What this import made, removed again (newest first) unless the import commits.
class Undo {
public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    ~Undo() {
        std::error_code ignored;
        // Newest first empties a folder before its own turn comes, as fs::remove deletes only
        // empty folders. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made) fs::remove(*made, ignored);
    }

    void Made(const fs::path& path) { m_made.push_back(path); }
    void Commit() { m_made.clear(); }

    // Creates `folder` and its missing parents, each remembered.
    void MakeFolders(const fs::path& folder) {
        // The recursion ends at the first folder that exists. With media/ missing, media/films
        // first makes and records media, then films, which gives the parent-first order the
        // destructor reverses.
        if (fs::is_directory(folder)) return;
        MakeFolders(folder.parent_path());
        std::error_code error;
        if (!fs::create_directory(folder, error) && error) {
            throw std::runtime_error("cannot make the folder " + folder.string() + ": " + error.message());
        }
        Made(folder);
    }

private:
    std::vector<fs::path> m_made;
};

// An open descriptor, closed at the end of the scope.
class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    // Leaves -1 behind, so that only one of the two handles closes the descriptor.
    FileHandle(FileHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileHandle& operator=(FileHandle&&) = delete;
    ~FileHandle() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int Get() const { return m_fd; }
    // Closes now, so a failure to write back shows.
    bool Close() { return ::close(std::exchange(m_fd, -1)) == 0; }

private:
    int m_fd;
};

// A file name that stays one plain segment below media/ (no backslash, no control characters).
std::string PlainName(const std::string& fileName) {
    // Drops any folders, "a/b.mp4" becoming "b.mp4"; a backslash is no separator on Linux, so
    // "a\b.mp4" becomes "a_b.mp4". The cast to unsigned char keeps UTF-8 bytes from 0x80 up, which
    // would compare below 0x20 where char is signed.
    std::string name = fs::path(fileName).filename().string();
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; },
        '_');
    return name;
}

// Creates a new empty file in `folder` named `stem` + `extension`, or with "-2", "-3", ... after
// the stem when that name is taken, never touching a file that exists. Returns the name.
std::pair<std::string, FileHandle> ReserveFile(const fs::path& folder, const std::string& stem,
                                               const std::string& extension, Undo& undo) {
    for (int attempt = 1; attempt <= kMaxNameAttempts; ++attempt) {
        const std::string name = stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + extension;
        const fs::path file = folder / name;
        // O_EXCL makes the check and the creation one step, so two imports running at once cannot
        // reserve the same name.
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            undo.Made(file);
            return {name, FileHandle(fd)};
        }
        // Only a taken name is worth another attempt; a missing permission or a full disk would
        // fail for the next name too.
        if (errno != EEXIST) FailWithErrno("cannot create", file);
    }
    throw std::runtime_error("no free name for " + stem + extension + " in " + folder.string());
}

// Takes the handle by value, so the target is closed here on success and on a throw alike.
void CopyInto(const fs::path& source, FileHandle target, const fs::path& targetFile, const InterruptGuard& interrupt) {
    FileHandle input(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (input.Get() < 0) FailWithErrno("cannot read the film", source);
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        // Asked once per block of at most 1 MiB, so an interrupt need not wait for the end of a
        // long film.
        interrupt.StopIfInterrupted("copying the film to " + targetFile.string());
        const ssize_t got = ::read(input.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FailWithErrno("cannot read the film", source);
        if (got == 0) break;
        // write may take less than it was given: of 1,048,576 bytes it may accept 1,000,000, and
        // the next round sends the remaining 48,576 from that offset.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.Get(), buffer.data() + written, static_cast<std::size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) FailWithErrno("cannot write", targetFile);
            written += put;
        }
    }
    if (!target.Close()) FailWithErrno("cannot write", targetFile);
}

// The picture of the catalog: one representative frame (of the left eye for a stereo film),
// at most kThumbnailWidth pixels wide.
void MakeThumbnail(const fs::path& film, const fs::path& thumbnail, ViewType view) {
    std::string filters;
    if (StereoOf(view) == "TOP_BOTTOM") filters = "crop=iw:ih/2:0:0,";
    if (StereoOf(view) == "LEFT_RIGHT") filters = "crop=iw/2:ih:0:0,";
    // The inner quotes keep the comma of min() from ending the scale filter. Narrow films are not
    // enlarged, and -2 keeps the proportions with an even height: a 3840x2160 LEFT_RIGHT film is
    // cropped to 1920x2160 and scaled to 480x540.
    filters += "thumbnail,scale='min(" + std::to_string(kThumbnailWidth) + ",iw)':-2";
    // "file:" keeps a name that looks like a protocol or an option a plain file.
    const ToolRun::Result made = ToolRun::Run({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i",
                                               "file:" + fs::absolute(film).string(), "-vf", filters, "-frames:v", "1",
                                               "-y", "file:" + fs::absolute(thumbnail).string()});
    std::error_code error;
    // The thumbnail file was reserved empty, so size 0 means that ffmpeg wrote no picture even if
    // it exited with 0. A failed file_size returns a huge value, not 0, hence the separate look at
    // `error`, which must come after the call.
    if (made.exitCode != 0 || fs::file_size(thumbnail, error) == 0 || error) {
        throw std::runtime_error("ffmpeg cannot make the thumbnail " + thumbnail.string() + " of " + film.string() +
                                 (made.errors.empty() ? "" : ": " + made.errors));
    }
}

std::vector<std::string> SplitTags(const std::string& text) {
    std::vector<std::string> tags;
    std::string tag;
    // The added space ends the last tag like the others. Empty pieces are skipped, so "#a, #b"
    // gives two tags; duplicates are kept.
    for (const char c : text + " ") {
        if (c != ' ' && c != ',') {
            tag += c;
        } else if (!tag.empty()) {
            tags.push_back(std::move(tag));
            tag.clear();
        }
    }
    return tags;
}

// Expects `contents` to be there with an integer id in each entry. Gaps are not filled: ids 3 and
// 7 give 8, and an empty catalog gives 1.
int NextFreeId(const Json& catalog) {
    int highest = 0;
    for (const Json& content : catalog["contents"]) highest = std::max(highest, content["id"].get<int>());
    if (highest == std::numeric_limits<int>::max()) {
        throw std::runtime_error("no free content id after " + std::to_string(highest));
    }
    return highest + 1;
}

// Moves an upload onto the file reserved for it (same folder tree, so one rename), copying only
// when the media folder is on another file system.
void MoveInto(const fs::path& upload, FileHandle target, const fs::path& targetFile, const InterruptGuard& interrupt) {
    // The upload was made private to the server; the film gets the reserved file's permissions.
    struct stat reserved {};
    // Must come before the rename, which replaces the reserved file. Its mode is 0644 less the
    // umask, for instance 0640 under umask 027.
    if (::fstat(target.Get(), &reserved) != 0) FailWithErrno("cannot read the permissions of", targetFile);
    if (::rename(upload.c_str(), targetFile.c_str()) == 0) {
        if (::chmod(targetFile.c_str(), reserved.st_mode & 07777) != 0)
            FailWithErrno("cannot set the permissions of", targetFile);
        return;
    }
    // EXDEV means another file system; the reserved file is then still in place and empty, ready
    // for the copy.
    if (errno != EXDEV) FailWithErrno("cannot move the upload to", targetFile);
    CopyInto(upload, std::move(target), targetFile, interrupt);
}

}  // namespace

FilmImport::Added FilmImport::Add(const fs::path& contentDir, const FilmRequest& request) {
    const std::string fileName = request.fileName.empty() ? request.file.filename().string() : request.fileName;
    const std::string film = request.moveFile ? "the upload " + fileName : "--add-film " + request.file.string();
    if (!fs::is_directory(contentDir)) {
        throw std::runtime_error("--content " + contentDir.string() + ": no such folder");
    }
    if (!fs::is_regular_file(request.file)) {
        throw std::runtime_error(film + ": no such file");
    }
    // An unknown view name is refused here, before the film is probed or a folder is made.
    std::optional<ViewType> view;
    if (!request.view.empty()) {
        view = ViewTypeFromString(request.view);
        if (!view) {
            throw std::runtime_error("--view " + request.view + ": expected one of " + ViewTypeNames(", "));
        }
    }
    const fs::path mediaDir = contentDir / "media";
    // Declared before `undo` and therefore destroyed after it, so the clean-up finishes while the
    // signals are still held.
    const InterruptGuard interrupt;
    const CatalogWriter writer(contentDir);
    Added added;
    added.catalogFile = writer.File();
    // The result is not used; an exception from here ends the import before it has made anything.
    writer.Read();
    const FilmFacts facts = FilmProbe::Probe(request.file);
    if (facts.still) {
        throw std::runtime_error(
            film + ": a still picture, not a film (a poster goes into the catalog by hand, as type IMAGE)");
    }
    if (!view) view = ViewGuess::Guess(fileName, facts);
    added.view = *view;
    added.name = request.title.empty() ? ViewGuess::TitleOf(fileName) : request.title;

    Undo undo;
    undo.MakeFolders(mediaDir / kFilmsFolder);
    undo.MakeFolders(mediaDir / kThumbsFolder);
    const fs::path plain = PlainName(fileName);
    auto [filmName, filmFile] =
        ReserveFile(mediaDir / kFilmsFolder, plain.stem().string(), plain.extension().string(), undo);
    added.media = std::string(kFilmsFolder) + "/" + filmName;
    if (request.moveFile) {
        MoveInto(request.file, std::move(filmFile), mediaDir / added.media, interrupt);
    } else {
        CopyInto(request.file, std::move(filmFile), mediaDir / added.media, interrupt);
    }
    // Built from the stored name, suffix included, so the second "a.mp4" is stored as "a-2.mp4"
    // and asks for "a-2.jpg". The two names can still differ, as each folder is searched on its
    // own. The handle closes with this statement, and ffmpeg then writes by path.
    const std::string thumbName =
        ReserveFile(mediaDir / kThumbsFolder, fs::path(filmName).stem().string(), ".jpg", undo).first;
    added.thumbnail = std::string(kThumbsFolder) + "/" + thumbName;
    MakeThumbnail(mediaDir / added.media, mediaDir / added.thumbnail, added.view);
    // Catches a signal that arrived while ffmpeg ran, when nothing here looked for one.
    interrupt.StopIfInterrupted("making the thumbnail " + (mediaDir / added.thumbnail).string());

    std::vector<std::string> tags = SplitTags(request.tags);
    if (tags.empty()) tags.push_back(Is360(added.view) ? "#livevr" : "#live");
    writer.Change([&](Json& catalog) {
        // The id comes from the catalog handed to this change, not from the earlier Read, so it
        // fits the entries it is added to.
        added.id = NextFreeId(catalog);
        Json content{
            {"id", added.id},       {"name", added.name},           {"type", "VIDEO"}, {"view", ToString(added.view)},
            {"media", added.media}, {"thumbnail", added.thumbnail}, {"tags", tags}};
        if (!request.info.empty()) content["info"] = request.info;
        if (facts.ambisonic) content["audio"] = "ambix";
        catalog["contents"].push_back(std::move(content));
        // The last point at which an interrupt still stops the import; a later signal waits until
        // the guard is released.
        interrupt.StopIfInterrupted("adding the content to " + added.catalogFile.string());
    });
    // Only after Change has returned: committing sooner would leave the film and thumbnail behind
    // if the catalog change threw.
    undo.Commit();
    return added;
}

// The stored paths are relative to the media folder, so "films/a.mp4" is shown as
// "media/films/a.mp4".
std::string FilmImport::Describe(const Added& added) {
    return "quenby-server: added content " + std::to_string(added.id) + " \"" + added.name + "\" (" +
           std::string(ToString(added.view)) + ", media/" + added.media + ", thumbnail media/" + added.thumbnail +
           ") to " + added.catalogFile.string() + "; a running quenby-server offers it within a second";
}

}  // namespace QuenbyServer
