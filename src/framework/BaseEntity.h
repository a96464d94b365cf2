#pragma once
// The base of every managed object: a component filed in the registry (EntityDB) under its class
// name and its scene object's name, with named state machines, the default reaction to
// GENERIC_Activate / GENERIC_Deactivate and the bookkeeping of remote calls.
//
// Start registers the entity (InitializeEntity); an entity that activates at once overrides Start
// as { BaseEntity::Start(); Activate(true); }. Destruction removes it from the registry.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "framework/EntityMessage.h"
#include "framework/EntityState.h"
#include "framework/Enumerations.h"
#include "framework/MessageData.h"
#include "platform/core/Component.h"

namespace Quenby {

class EntityDB;

class BaseEntity : public Platform::Component {
public:
    BaseEntity() = default;
    BaseEntity(bool isSingleton, bool dontDestroyOnLoad)
        : m_isSingleton(isSingleton), m_dontDestroyOnLoad(dontDestroyOnLoad) {}

    // Scene settings.
    bool m_isSingleton = false;        // a second entity of this type is destroyed on registration
    bool m_dontDestroyOnLoad = false;  // the entity's object survives scene changes
    bool m_bDebug = false;             // log every state change
    // Run-time flags, set by Activate and cleared by Deactivate.
    bool m_active = false;
    bool m_inputActive = false;
    // Attempts of a remote call before it is given up.
    std::int32_t m_remoteCallMaxAttempts = 3;

    bool IsSingleton() const { return m_isSingleton; }
    void SetIsSingleton(bool value) { m_isSingleton = value; }

    // The type name (most-derived class) and the instance name (the scene object's name).
    const std::string& TypeName() const { return ClassName(); }
    const std::string& EntityName() const;
    // "Name (Class)", as the registry's log lines show an entity.
    std::string TextForm() const;

    // The ten operations every entity may override, in this order.
    virtual void InitializeEntity();
    virtual void InitializeState();
    virtual void CallRemoteMethod(RemoteCallId methodId, const nlohmann::ordered_json& param);
    virtual void HttpCallback(RemoteCallId methodId, const std::string& txtResult, const std::string& txtError);
    virtual RemoteCallErrorType ManageRemoteCallErrors(bool httpError, const std::string& httpResult,
                                                       nlohmann::ordered_json& jsonResult, bool bCheckJson);
    // The receiving end of the bus. `delay` is the delay the message was sent with (0 or less), or
    // for a delayed message the delay left at delivery (0 or less). The default reacts to
    // GENERIC_Activate and GENERIC_Deactivate (boolean data: immediate, absent = false).
    virtual void DeliverMessage(EntityMessage msg, const MessageData& data, float delay);
    virtual void Activate(bool bImmediate);
    virtual void InitializeUI(bool bImmediate);
    virtual void Deactivate(bool bImmediate);
    virtual void FinalizeUI(bool bImmediate);

    // Stores `stateValue` as the current value of machine `stateId` and runs InitializeState,
    // also when the value does not change.
    void SetFSMState(EntityState stateId, EntityState stateValue);
    // The current or previous value of machine `stateId`; GENERIC_None when never set.
    EntityState GetFSMState(EntityState stateId, FSMstate fsmState) const;
    // The text forms of the current values, in the order the machines were first set.
    const std::vector<std::string>& StatesView() const { return m_statesView; }

protected:
    void Start() override { InitializeEntity(); }
    void OnDestroy() override;

    std::int32_t m_remoteCallCurrentAttempt = 0;
    RemoteCallId m_lastRemoteCallId = RemoteCallId::None;
    // Starts `routine` (an HTTP call, see Utils::HttpCall) on this entity and counts it as an
    // attempt of `methodId`: consecutive calls with one id are attempts of one call.
    void StartRemoteCall(RemoteCallId methodId, Platform::Task routine);
    // An outcome counted as failed: while attempts are left, re-issues the last call at once and
    // answers FirstAttemptsError; otherwise LastAttemptError. ManageRemoteCallErrors ends with it,
    // and a receiver uses it for an answer that classified as NoError but lacks what it needs.
    RemoteCallErrorType FailRemoteCall();

private:
    friend class EntityDB;
    using StateMap = std::vector<std::pair<EntityState, EntityState>>;  // in first-set order

    static EntityState* Find(StateMap& map, EntityState key);
    static EntityState Find(const StateMap& map, EntityState key);
    void RefreshStatesView();
    void LogStateChange(EntityState stateId) const;

    StateMap m_FSM;
    StateMap m_previousFSM;
    std::vector<std::string> m_statesView;

    // Registry bookkeeping of EntityDB: how many entries refer to this entity, and the mark that
    // keeps it from being listed twice in one delivery.
    std::uint32_t m_registrations = 0;
    std::uint64_t m_deliveryMark = 0;
};

}  // namespace Quenby
