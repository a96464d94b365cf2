#pragma once
// The details panel of the phone catalog: thumbnail, title, description, mean rating out of 5,
// number of votes and votes per star value of one content item. From it the user plays the
// content, opens the ratings panel, and votes: a tap on a star of the vote panel sends the vote at
// once (SendMyVote); the server's reply carries the new rating summary, which the panel shows.
// The user's own votes are GeneralData::myRatings (content id -> rating value).

#include <array>
#include <map>

#include "framework/BaseEntity.h"
#include "platform/core/Handle.h"

namespace Quenby {

namespace Platform {
class Image;
class Text;
}  // namespace Platform

class ContentSelectorNoVR;

class ContentDetails : public BaseEntity {
public:
    Platform::Handle<Platform::SceneObject> m_thumbDefault;
    Platform::Handle<Platform::Image> m_thumb;
    Platform::Handle<Platform::Text> m_txtTitle;
    Platform::Handle<Platform::Text> m_txtInfo;
    Platform::Handle<Platform::Text> m_txtRating;
    // The star beside the mean: lit when the film has votes, unlit (the outline) while it has none.
    Platform::Handle<Platform::SceneObject> m_ratingStarLit;
    Platform::Handle<Platform::SceneObject> m_ratingStarUnlit;
    Platform::Handle<Platform::Text> m_txtNumVotes;
    Platform::Handle<Platform::SceneObject> m_trNumVotesRoot;
    Platform::Handle<Platform::SceneObject> m_trMyVoteRoot;
    Platform::Handle<Platform::SceneObject> m_txtThanksForVoting;
    std::array<Platform::Handle<Platform::Text>, 5> m_txtNumVotesPerRating;
    // One bar per star value, filled by that value's share of the votes (each may be absent).
    std::array<Platform::Handle<Platform::Image>, 5> m_imgVoteShares;
    float m_updatePeriod = 0.5f;
    float m_updateTimer = 0;
    Platform::Handle<ContentSelectorNoVR> m_contentSelector;

    // The mean as the panel writes it: 0.86 -> "4,3<size=35>/5</size>", 0.8 -> "4<size=35>/5</size>".
    static std::string RatingText(float average);

    void SetDetails(ContentSelectorNoVR& item);
    void TryAssignThumbnail();
    void SetMyStarRating(std::int32_t starInd);
    float GetMyStarRating() const;

    void CallRemoteMethod(RemoteCallId methodId, const nlohmann::ordered_json& param) override;
    void HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) override;
    void InitializeUI(bool bImmediate) override;
    void DeliverMessage(EntityMessage msg, const MessageData& data, float delay) override;

protected:
    void Start() override {
        BaseEntity::Start();
        Activate(true);
    }
    void Update() override;

private:
    void OnClick(const MessageData& data);
    // Content id -> the rating last sent for it, which its reply records.
    std::map<std::int32_t, float> m_votesSent;
    void ReadVoteReply(const nlohmann::ordered_json& answer);
};

}  // namespace Quenby
