#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/FilmViewing.h"
#include "core/RatingSummary.h"
#include "core/ViewingReport.h"

namespace QuenbyServer {

// One vote as stored: the content and its number of stars (1 to 5).
struct StoredVote {
    int contentId = 0;
    int stars = 0;

    bool operator==(const StoredVote&) const = default;
};

// What became of a vote: the content's summary including it, or what failed.
struct VoteOutcome {
    std::optional<RatingSummary> summary;
    std::string failure;
    bool storeFull = false;      // the store had no room on its disk: nothing was kept
    bool unknownDevice = false;  // the device is not registered: nothing was kept

    // The summary, or the failure thrown: StoreFull for a store without room, else std::runtime_error.
    const RatingSummary& SummaryOrThrow() const;
};

// Where devices and their votes live. Implementations are safe to call from many threads at once;
// every operation is one transaction, and failures are thrown as exceptions that say what failed.
class Store {
public:
    virtual ~Store() = default;

    // The device id of this identifier: a new one on first registration, the same one afterwards
    // (the stored name is replaced by the latest).
    virtual int RegisterDevice(const std::string& imei, const std::string& name) = 0;
    virtual bool HasDevice(int deviceId) = 0;

    // The device's votes, by content id.
    virtual std::vector<StoredVote> DeviceVotes(int deviceId) = 0;

    // Called once a vote is committed, or has failed, on the store's writing thread; must not throw.
    using VoteDone = std::function<void(const VoteOutcome&)>;

    // Records the device's vote for the content, replacing its earlier vote; 0 stars withdraws it.
    // Returns at once; `done` gets the content's summary including this vote after the commit, so
    // a caller answering from it never answers for a vote not stored. A vote of a device that is
    // not registered is refused (`unknownDevice`); the caller need not look it up first.
    virtual void CastVoteThen(int deviceId, int contentId, int stars, VoteDone done) = 0;

    // The same, waiting for the commit: returns the summary, or throws std::runtime_error with
    // what the store said.
    RatingSummary CastVote(int deviceId, int contentId, int stars) {
        std::promise<VoteOutcome> stored;
        std::future<VoteOutcome> outcome = stored.get_future();
        CastVoteThen(deviceId, contentId, stars, [&stored](const VoteOutcome& done) { stored.set_value(done); });
        return outcome.get().SummaryOrThrow();
    }

    // The summary of every content that has votes.
    virtual std::map<int, RatingSummary> Summaries() = 0;

    // A number that changes whenever a vote is stored, by this server or any other sharing the
    // store: what was built from Summaries() stays true while it stays the same. Read it before
    // the summaries it is to vouch for.
    virtual std::uint64_t RatingsVersion() = 0;

    // Stores the viewing reports of a registered device in one transaction: a session is kept
    // once per device and session id, its watched time only grows, an ended or left session stays
    // so, and samples it already holds (by their number) are not counted again.
    virtual void RecordViewing(int deviceId, const std::vector<ViewingReport>& reports) = 0;

    // The audience of one content, with the heat of the film's seconds in [fromSecond, toSecond).
    virtual FilmViewing ViewingOf(int contentId, int fromSecond, int toSecond) = 0;

    // The plays of every content that has any.
    virtual std::map<int, PlayTotals> PlaysByContent() = 0;
};

}  // namespace QuenbyServer
