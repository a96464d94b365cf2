#include "catalog/ContentDetails.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "catalog/ContentSelectorNoVR.h"
#include "framework/EntityDB.h"
#include "framework/EntityType.h"
#include "input/ClickedButton.h"
#include "net/RemoteApi.h"
#include "net/RemoteCallLog.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "state/GeneralData.h"

namespace Quenby {

using Json = nlohmann::ordered_json;

namespace {
void Show(const Platform::Handle<Platform::SceneObject>& object, bool on) {
    if (Platform::SceneObject* o = object.Get()) o->SetActive(on);
}

void ToUImanager(EntityMessage msg, UIobjectID id) { EntityDB::SendMessage(EntityType::UImanager, "", msg, id); }

// The star's lit icon: the first child of star `i`.
Platform::SceneObject* LitIcon(Platform::SceneObject& stars, std::size_t i) {
    Platform::SceneObject& star = stars.Child(i);
    return star.ChildCount() ? &star.Child(0) : nullptr;
}
}  // namespace

std::string ContentDetails::RatingText(float average) {
    // One decimal, rounded half away from zero, with a decimal comma; a trailing ",0" is dropped.
    const double v = std::round(static_cast<double>(average) * 5 * 10) / 10;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", v);
    std::string text = buffer;
    for (char& c : text)
        if (c == '.') c = ',';
    if (!text.empty() && text.back() == '0') text.erase(text.size() >= 2 ? text.size() - 2 : 0);
    return text + "<size=35>/" + "5" + "</size>";
}

void ContentDetails::InitializeUI(bool) {
    m_txtNumVotesPerRating = {};
    Platform::SceneObject* root = m_trNumVotesRoot.Get();
    for (std::size_t i = 0; root && i < m_txtNumVotesPerRating.size() && i < root->ChildCount(); ++i)
        if (auto* label = root->Child(i).GetComponent<Platform::Text>())
            m_txtNumVotesPerRating[i] = label->GetHandle<Platform::Text>();
}

void ContentDetails::SetDetails(ContentSelectorNoVR& item) {
    m_contentSelector = item.GetHandle<ContentSelectorNoVR>();
    TryAssignThumbnail();
    if (!item.m_rating) throw std::runtime_error("details of \"" + item.m_name + "\": the item has no rating summary");
    const ContentRating& rating = *item.m_rating;
    if (Platform::Text* label = m_txtRating.Get()) label->text = RatingText(rating.m_average);
    if (Platform::Text* label = m_txtNumVotes.Get()) label->text = std::to_string(rating.m_numVotes);
    Show(m_ratingStarLit, rating.m_numVotes > 0);
    Show(m_ratingStarUnlit, rating.m_numVotes <= 0);
    // The votes per star value, and all of them (of the values shown) for the bars' shares.
    std::array<std::int64_t, 5> counts{};
    std::int64_t all = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        auto count = rating.m_details.find(ContentRating::m_ratingValues[i]);
        counts[i] = count == rating.m_details.end() ? 0 : std::max<std::int64_t>(0, count->second);
        all += counts[i];
    }
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (Platform::Text* label = m_txtNumVotesPerRating[i].Get()) label->text = std::to_string(counts[i]);
        if (Platform::Image* bar = m_imgVoteShares[i].Get())
            bar->fillAmount =
                all > 0 ? static_cast<float>(static_cast<double>(counts[i]) / static_cast<double>(all)) : 0;
    }
    if (Platform::Text* label = m_txtTitle.Get())
        label->text = item.m_txtTitle ? item.m_txtTitle->text.Get() : std::string();
    if (Platform::Text* label = m_txtInfo.Get())
        label->text = item.m_txtInfo ? item.m_txtInfo->text.Get() : std::string();
}

void ContentDetails::TryAssignThumbnail() {
    ContentSelectorNoVR* item = m_contentSelector.Get();
    if (!item) return;
    Platform::Image* source = item->m_thumb.Get();
    Platform::Image* thumb = m_thumb.Get();
    if (source && source->texture) {
        if (thumb) {
            thumb->texture = source->texture;
            thumb->GetTransform().SetLocalScale(source->GetTransform().LocalScale());
            thumb->Object().SetActive(true);
        }
        Show(m_thumbDefault, false);
    } else {
        if (thumb) thumb->Object().SetActive(false);
        Show(m_thumbDefault, true);
    }
}

void ContentDetails::SetMyStarRating(std::int32_t starInd) {
    Platform::SceneObject* stars = m_trMyVoteRoot.Get();
    if (!stars) return;
    const bool valid = starInd >= 0 && static_cast<std::size_t>(starInd) < stars->ChildCount();
    for (std::size_t i = 0; i < stars->ChildCount(); ++i)
        if (Platform::SceneObject* lit = LitIcon(*stars, i))
            lit->SetActive(valid && static_cast<std::int32_t>(i) <= starInd);
}

float ContentDetails::GetMyStarRating() const {
    Platform::SceneObject* stars = m_trMyVoteRoot.Get();
    std::int32_t lit = 0;
    for (std::size_t i = 0; stars && i < stars->ChildCount(); ++i)
        if (Platform::SceneObject* icon = LitIcon(*stars, i); icon && icon->ActiveSelf()) ++lit;
    const std::int32_t index = lit - 1;
    return index >= 0 && index < ContentRating::m_nRatingValues ? ContentRating::m_ratingValues[index] : -1.0f;
}

void ContentDetails::CallRemoteMethod(RemoteCallId methodId, const Json&) {
    Platform::Guard([&] {
        if (methodId != RemoteCallId::SendMyVote) return;
        ContentSelectorNoVR* item = m_contentSelector.Get();
        if (!item) throw std::runtime_error("SendMyVote: no content is shown in the details panel");
        const float vote = GetMyStarRating();
        RemoteRequest request = RemoteApi::SendMyVote(GeneralData::serverUrl, GeneralData::deviceId, item->m_id, vote);
        StartRemoteCall(methodId, RemoteApi::Call(request, *this));
        m_votesSent[item->m_id] = vote;
    });
}

void ContentDetails::HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError) {
    Platform::Guard([&] {
        const bool httpError = RemoteCallLog::Write(methodId, txtResult, txtError);
        if (methodId != RemoteCallId::SendMyVote) return;
        Json answer;
        RemoteCallErrorType r = ManageRemoteCallErrors(httpError, txtResult, answer, true);
        GeneralData::isOnline = r == RemoteCallErrorType::NoError;
        if (r == RemoteCallErrorType::LastAttemptError) return;
        ReadVoteReply(answer);
    });
}

void ContentDetails::ReadVoteReply(const Json& answer) {
    Json ratings;
    const std::int32_t id = RemoteApi::ReadVote(answer, ratings);
    // The vote sent for that content, not the stars lit now: another film's panel may be open.
    auto sent = m_votesSent.find(id);
    if (sent == m_votesSent.end())
        throw std::runtime_error("vote reply for content " + std::to_string(id) + ", which no vote was sent for");
    if (!GeneralData::myRatings) GeneralData::myRatings.emplace();
    (*GeneralData::myRatings)[id] = sent->second;
    ContentSelectorNoVR* item = m_contentSelector.Get();
    if (!item || item->m_id != id) return;
    if (item->m_rating)
        item->m_rating->Set(ratings);
    else
        item->m_rating = std::make_unique<ContentRating>(ratings);
    SetDetails(*item);
    Show(m_txtThanksForVoting, true);
}

void ContentDetails::DeliverMessage(EntityMessage msg, const MessageData& data, float) {
    Platform::Guard([&] {
        if (msg == EntityMessage::UI_Click) OnClick(data);
    });
}

void ContentDetails::OnClick(const MessageData& data) {
    switch (ClickedButton::IdOf(data)) {
        case ButtonId::Button_VideoSelector:
            if (ContentSelectorNoVR* item = m_contentSelector.Get())
                EntityDB::SendMessage(EntityType::CatalogManagerNoVR, "", EntityMessage::GENERIC_Play,
                                      MessageData(*item));
            break;
        case ButtonId::Button_Vote: {
            std::int32_t index = -1;
            ContentSelectorNoVR* item = m_contentSelector.Get();
            if (item && GeneralData::myRatings)
                if (auto own = GeneralData::myRatings->find(item->m_id); own != GeneralData::myRatings->end())
                    index = ContentRating::GetRatingIndex(own->second);
            Show(m_txtThanksForVoting, index != -1);
            SetMyStarRating(index);
            ToUImanager(EntityMessage::GENERIC_Show, UIobjectID::PanelMyVote);
            break;
        }
        case ButtonId::Button_Star:
            SetMyStarRating(ClickedButton::IndexOf(data));
            CallRemoteMethod(RemoteCallId::SendMyVote, nullptr);
            break;
        case ButtonId::Button_SendVote:
        case ButtonId::Button_CloseVotePanel:
            ToUImanager(EntityMessage::GENERIC_Hide, UIobjectID::PanelMyVote);
            break;
        case ButtonId::Button_Ratings:
            ToUImanager(EntityMessage::GENERIC_Show, UIobjectID::PanelRatings);
            break;
        case ButtonId::Button_CloseRatingsPanels:
            ToUImanager(EntityMessage::GENERIC_Hide, UIobjectID::PanelRatings);
            break;
        default:
            break;
    }
}

void ContentDetails::Update() {
    Platform::Guard([&] {
        Platform::SceneObject* placeholder = m_thumbDefault.Get();
        if (!m_contentSelector.Get() || !placeholder || !placeholder->ActiveSelf()) return;
        m_updateTimer += GetEngine().DeltaTime();
        if (m_updateTimer >= m_updatePeriod) {
            TryAssignThumbnail();
            m_updateTimer = 0;
        }
    });
}

}  // namespace Quenby
