#include "net/ViewingOutbox.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Guard.h"
#include "platform/services/AtomicFile.h"
#include "platform/web/WebForm.h"
#include "platform/web/WebRequest.h"
#include "state/GeneralData.h"
#include "util/Utils.h"

namespace Quenby {

ViewingOutbox::ViewingOutbox(std::filesystem::path folder) : m_file(std::move(folder) / kFileName) {
    std::ifstream in(m_file);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const auto kept = nlohmann::ordered_json::parse(text.str(), nullptr, false);
    if (!kept.is_array()) {
        Utils::DebugLog("ViewingOutbox: " + m_file.string() + " is not a list of viewing reports; starting afresh");
        return;
    }
    for (const auto& batch : kept) m_batches.push_back(batch.dump());
}

ViewingOutbox::~ViewingOutbox() = default;

void ViewingOutbox::Add(const nlohmann::ordered_json& batch) {
    m_batches.push_back(batch.dump());
    if (m_batches.size() > kMaxKept) {
        const std::size_t dropped = m_batches.size() - kMaxKept;
        // The oldest go, unless they are in the call under way (its answer removes them).
        const std::size_t from = m_inCall;
        m_batches.erase(m_batches.begin() + static_cast<std::ptrdiff_t>(from),
                        m_batches.begin() + static_cast<std::ptrdiff_t>(from + dropped));
        Utils::DebugLog("ViewingOutbox: more than " + std::to_string(kMaxKept) +
                        " viewing reports waiting; the oldest went unsent");
    }
    Platform::Guard([&] { Save(); });
}

void ViewingOutbox::Save() const {
    std::string text = "[";
    for (std::size_t i = 0; i < m_batches.size(); ++i) text += (i ? ",\n" : "\n") + m_batches[i];
    text += "\n]\n";
    Platform::AtomicFile::Write(m_file, text);
}

void ViewingOutbox::Pump(float deltaTime) {
    if (m_call) {
        if (m_call->IsDone()) Landed();
        return;
    }
    m_wait -= deltaTime;
    if (m_wait > 0 || m_batches.empty() || !GeneralData::isOnline || GeneralData::deviceId <= 0 ||
        GeneralData::serverUrl.empty())
        return;
    Platform::Guard([&] { Send(); });
}

void ViewingOutbox::Send() {
    m_inCall = std::min(m_batches.size(), kBatchesPerCall);
    std::string json = "{\"sessions\":[";
    for (std::size_t i = 0; i < m_inCall; ++i) json += (i ? "," : "") + m_batches[i];
    json += "]}";
    Platform::WebForm form;
    form.AddField("JSON", std::move(json));
    m_call = std::make_unique<Platform::WebRequest>(Platform::WebRequest::PostForm(
        GeneralData::serverUrl + "/ws/device/" + std::to_string(GeneralData::deviceId) + "/viewing", form));
    m_call->Send();
}

void ViewingOutbox::Landed() {
    const long status = m_call->ResponseCode();
    const bool stored = m_call->Error().empty();
    const bool refused = status >= 400 && status < 500;
    if (!stored) {
        Utils::DebugLog("ViewingOutbox: " + std::to_string(m_inCall) + " viewing reports " +
                        (refused ? "refused by the server, dropped: " : "not sent, tried again later: ") +
                        m_call->Error() + (refused ? " " + m_call->Text() : std::string()));
    }
    if (stored || refused) {
        m_batches.erase(m_batches.begin(), m_batches.begin() + static_cast<std::ptrdiff_t>(m_inCall));
        Platform::Guard([&] { Save(); });
    } else {
        m_wait = kRetrySeconds;
    }
    m_call.reset();
    m_inCall = 0;
}

}  // namespace Quenby
