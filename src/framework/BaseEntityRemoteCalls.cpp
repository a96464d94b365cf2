#include <nlohmann/json.hpp>

#include "framework/BaseEntity.h"

namespace Quenby {

// Classifies a server outcome and re-issues a failed call while attempts are left. This base form
// judges the transport only (an error, or an empty answer, is a failure); reading the answer as
// JSON is left to the HTTP call layer.
RemoteCallErrorType BaseEntity::ManageRemoteCallErrors(bool httpError, const std::string& httpResult,
                                                       nlohmann::ordered_json& jsonResult, bool) {
    jsonResult = nullptr;
    if (!httpError && !httpResult.empty()) return RemoteCallErrorType::NoError;
    if (m_remoteCallCurrentAttempt >= m_remoteCallMaxAttempts) return RemoteCallErrorType::LastAttemptError;
    CallRemoteMethod(m_lastRemoteCallId, nlohmann::ordered_json());
    return RemoteCallErrorType::FirstAttemptsError;
}

}  // namespace Quenby
