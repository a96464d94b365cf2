#pragma once
// Where each content's interrupted playback stopped, kept in the file "resume.json" of the local
// data folder (content id -> milliseconds), rewritten atomically on every change. Contents
// without an id (older catalog records, id 0) are never remembered, nor anything while there is no
// data folder.

#include <cstdint>
#include <filesystem>

namespace Quenby {

class ResumePositions {
public:
    static constexpr const char* kFileName = "resume.json";
    // A playback counts as interrupted when it stopped more than this before its end.
    static constexpr std::int32_t kMinRemainingMs = 10000;

    explicit ResumePositions(std::filesystem::path folder);

    // The remembered position of `contentId`, 0 when there is none (or the file is unreadable).
    std::int32_t Find(std::int32_t contentId) const;
    // Remembers `positionMs` when the playback stopped more than kMinRemainingMs before
    // `durationMs`; otherwise forgets the content's position.
    void Stopped(std::int32_t contentId, std::int32_t positionMs, std::int32_t durationMs) const;
    // Remembers `positionMs` however little was left: the playback broke off (the stream was lost)
    // rather than being stopped.
    void BrokeOff(std::int32_t contentId, std::int32_t positionMs) const;
    void Forget(std::int32_t contentId) const;

private:
    void Store(std::int32_t contentId, std::int32_t positionMs) const;
    std::filesystem::path m_file;
};

}  // namespace Quenby
