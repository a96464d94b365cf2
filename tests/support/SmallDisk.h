#pragma once
// A folder with no room left, for runs on a full disk; header-only, so that the player's and the
// server's tests share it. Where this process may mount (root in a container), a tmpfs of `bytes`
// is mounted on the folder and Fill() takes what room is left with a filler file: writes fail with
// ENOSPC, as on a full disk. Elsewhere (a CI runner without root) the folder stays an ordinary one
// and Fill() sets the file size limit (RLIMIT_FSIZE) of the process `pid` (children started later
// inherit it) to `largestFile`, so that writes past it fail with EFBIG; SIGXFSZ, which would kill
// the writer, is ignored from the constructor on. Free() gives the room back.
//
//   SmallDisk disk(dir / "store", 1 << 20);
//   ... start the server on disk.Folder() ...
//   disk.Fill(server.Pid());  ... writes fail ...  disk.Free(server.Pid());

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace Quenby::Testing {

class SmallDisk {
public:
    SmallDisk(std::filesystem::path folder, std::size_t bytes) : m_folder(std::move(folder)) {
        std::filesystem::create_directories(m_folder);
        const std::string size = "size=" + std::to_string(bytes);
        m_mounted = geteuid() == 0 && mount("tmpfs", m_folder.c_str(), "tmpfs", 0, size.c_str()) == 0;
        if (!m_mounted) std::signal(SIGXFSZ, SIG_IGN);
    }
    ~SmallDisk() {
        if (m_mounted) umount2(m_folder.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    // Whether the room is a tmpfs (ENOSPC) rather than a file size limit (EFBIG).
    bool Mounted() const { return m_mounted; }

    // No room left on the tmpfs; without one, no file of the process `pid` (0: this one) grows past
    // `largestFile` bytes.
    void Fill(pid_t pid = 0, rlim_t largestFile = 0) {
        if (m_mounted) {
            std::FILE* filler = std::fopen((m_folder / kFiller).c_str(), "wb");
            if (!filler) return;
            const std::vector<char> block(4096, 'f');
            while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
            // What a partly written block left in the buffer fails again here; the disk is full.
            std::fclose(filler);
            return;
        }
        SetLimit(pid, largestFile);
    }
    // The room is back.
    void Free(pid_t pid = 0) {
        if (m_mounted) {
            std::filesystem::remove(m_folder / kFiller);
            return;
        }
        SetLimit(pid, RLIM_INFINITY);
    }

private:
    static constexpr const char* kFiller = "filler";

    static void SetLimit(pid_t pid, rlim_t bytes) {
        rlimit limit{};
        prlimit(pid, RLIMIT_FSIZE, nullptr, &limit);
        limit.rlim_cur = std::min(bytes, limit.rlim_max);
        prlimit(pid, RLIMIT_FSIZE, &limit, nullptr);
    }

    std::filesystem::path m_folder;
    bool m_mounted = false;
};

}  // namespace Quenby::Testing
