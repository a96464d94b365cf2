#include "framework/EntityDB.h"

#include <deque>

#include "framework/EntityType.h"
#include "platform/core/Engine.h"
#include "platform/core/Guard.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace Quenby {

Platform::Handle<EntityDB> EntityDB::m_entityDB;
OrderedNameMap<EntityDB::TypeMap> EntityDB::m_entities;
std::vector<DelayedMessage> EntityDB::m_delayedMessages;

namespace {

// Addressee lists of the sends to several entities in progress, one per nesting level, kept to
// be reused so that a send allocates nothing once the lists have grown.
std::deque<std::vector<Platform::Handle<BaseEntity>>> g_addresseeLists;
std::size_t g_sendDepth = 0;
std::uint64_t g_listMark = 0;

// Whether the per-frame walk is in progress (withdrawals then only mark records), and the frame
// whose step has run, so that two bus components do not age the queue twice in one frame.
bool g_walkingQueue = false;
const Platform::Engine* g_steppedEngine = nullptr;
std::uint64_t g_steppedFrame = 0;

struct SendLevel {
    SendLevel() {
        if (g_addresseeLists.size() <= g_sendDepth) g_addresseeLists.emplace_back();
        ++g_sendDepth;
    }
    ~SendLevel() {
        --g_sendDepth;
        g_addresseeLists[g_sendDepth].clear();
    }
    std::vector<Platform::Handle<BaseEntity>>& List() const { return g_addresseeLists[g_sendDepth - 1]; }
};

}  // namespace

// ---- registry ----

void EntityDB::AddEntity(BaseEntity& ent) {
    const std::string& type = ent.TypeName();
    const std::string& name = ent.EntityName();
    if (GetEntity(type, name)) return;
    TypeMap* map = m_entities.Find(type);
    if (!map) map = &m_entities.Put(type, TypeMap());
    if (ent.m_isSingleton) {
        bool hasOne = false;
        map->ForEach([&](std::string_view, const Filed& filed) { hasOne = hasOne || Live(filed); });
        if (hasOne) {
            ent.Object().Destroy();
            Platform::Log::Line("ELIMINATO DUPLICATO DI SINGLETON " + type + "::" + name);
            return;
        }
    }
    if (const Filed* stale = map->Find(name)) Unfile(*stale);
    map->Put(name,
             Filed{Platform::Handle<BaseEntity>(std::static_pointer_cast<BaseEntity>(ent.shared_from_this())), &ent});
    ++ent.m_registrations;
    Platform::Log::Line("AGGIUNTO " + type + "::" + ent.TextForm());
}

void EntityDB::Unfile(const Filed& filed) {
    if (BaseEntity* entity = Live(filed)) --entity->m_registrations;
}

void EntityDB::ClearType(TypeMap& map) {
    map.ForEach([](std::string_view, const Filed& filed) { Unfile(filed); });
    map.Clear();
}

void EntityDB::RemoveEntity(std::string_view entType, std::string_view entName) {
    Platform::Log::Line("RIMOZIONE " + std::string(entType) + "::" + std::string(entName));
    if (entType.empty() && entName.empty()) {
        m_entities.ForEach([](std::string_view, TypeMap& map) { ClearType(map); });
        m_entities.Clear();
    } else if (entType.empty()) {
        m_entities.ForEach([&](std::string_view, TypeMap& map) {
            const Filed* filed = map.Find(entName);
            if (!filed) return;
            BaseEntity* entity = Live(*filed);
            if (entity && entity->EntityName() != entName) return;
            Unfile(*filed);
            map.Erase(entName);
        });
    } else if (entName.empty()) {
        if (TypeMap* map = m_entities.Find(entType)) {
            ClearType(*map);
            m_entities.Erase(entType);
        }
    } else if (TypeMap* map = m_entities.Find(entType)) {
        if (const Filed* filed = map->Find(entName)) {
            Unfile(*filed);
            map->Erase(entName);
        }
    }
}

void EntityDB::RemoveEntity(BaseEntity& ent) {
    const std::string& type = ent.TypeName();
    if (Platform::Log::Enabled()) Platform::Log::Line("RIMOZIONE " + type + "::" + ent.EntityName());
    TypeMap* map = m_entities.Find(type);
    if (!map || ent.m_registrations == 0) return;
    // Mostly filed once, under its own name: found without walking the whole type (a list of
    // 10,000 items leaves in one pass, not one per item).
    if (const Filed* filed = map->Find(ent.EntityName()); ent.m_registrations == 1 && filed && filed->entity == &ent) {
        map->Erase(ent.EntityName());
        --ent.m_registrations;
        return;
    }
    std::vector<std::string> names;
    map->ForEach([&](std::string_view name, const Filed& filed) {
        if (filed.entity == &ent) names.emplace_back(name);
    });
    for (const std::string& name : names) {
        map->Erase(name);
        --ent.m_registrations;
    }
}

std::optional<std::vector<EntityDB::RegisteredEntity>> EntityDB::GetEntities(std::string_view entType) {
    const TypeMap* map = m_entities.Find(entType);
    if (!map) return std::nullopt;
    std::vector<RegisteredEntity> entities;
    map->ForEach([&](std::string_view name, const Filed& filed) {
        if (Live(filed)) entities.push_back({std::string(name), filed.handle});
    });
    return entities;
}

BaseEntity* EntityDB::GetEntity(std::string_view entType, std::string_view entName) {
    BaseEntity* found = nullptr;
    if (entType.empty()) {
        m_entities.ForEach([&](std::string_view, const TypeMap& map) {
            if (const Filed* filed = found ? nullptr : map.Find(entName)) found = Live(*filed);
        });
    } else if (const TypeMap* map = m_entities.Find(entType)) {
        if (entName.empty())
            map->ForEach([&](std::string_view, const Filed& filed) { found = found ? found : Live(filed); });
        else if (const Filed* filed = map->Find(entName))
            found = Live(*filed);
    }
    return found;
}

EntityState EntityDB::GetState(std::string_view entType, std::string_view entName, EntityState stateId) {
    BaseEntity* entity = GetEntity(entType, entName);
    return entity ? entity->GetFSMState(stateId, FSMstate::Current) : EntityState::GENERIC_None;
}

void EntityDB::SetEntityName(std::string_view entType, std::string_view entCurrentName, std::string entNewName) {
    TypeMap* map = m_entities.Find(entType);
    const Filed* filed = map ? map->Find(entCurrentName) : nullptr;
    BaseEntity* entity = filed ? Live(*filed) : nullptr;
    if (!entity) return;
    // Another entity filed under the new name keeps its entry; this one, renamed, would be filed
    // nowhere and hear nothing, so it keeps its name instead.
    if (const Filed* taken = map->Find(entNewName); taken && Live(*taken) && Live(*taken) != entity) {
        Platform::Log::Line("SetEntityName: " + std::string(entType) + "::" + entNewName + " is already filed; " +
                            entity->TextForm() + " keeps its name " + std::string(entCurrentName));
        return;
    }
    Unfile(*filed);
    map->Erase(entCurrentName);
    entity->Object().SetName(std::move(entNewName));
    AddEntity(*entity);
}

// ---- bus ----

void EntityDB::Deliver(BaseEntity& entity, EntityMessage msg, const MessageData& data, float delay) {
    Platform::Guard([&] { entity.DeliverMessage(msg, data, delay); });
}

void EntityDB::SendMessage(std::string_view addresseeType, std::string_view addresseeName, EntityMessage msg,
                           const MessageData& data, float delay) {
    if (delay > 0) {
        m_delayedMessages.emplace_back(std::string(addresseeType), std::string(addresseeName), msg, data, delay, 0);
    } else if (addresseeType == EntityType::BROADCAST) {
        DeliverToAll(addresseeType, true, msg, data, delay);
    } else if (addresseeName.empty()) {
        DeliverToAll(addresseeType, false, msg, data, delay);
    } else if (BaseEntity* entity = GetEntity(addresseeType, addresseeName)) {
        Deliver(*entity, msg, data, delay);
    }
}

void EntityDB::DeliverToAll(std::string_view addresseeType, bool everyType, EntityMessage msg, const MessageData& data,
                            float delay) {
    SendLevel level;
    auto& addressees = level.List();
    const std::uint64_t mark = ++g_listMark;
    auto list = [&](std::string_view, const Filed& filed) {
        BaseEntity* entity = Live(filed);
        if (!entity || entity->m_deliveryMark == mark) return;
        entity->m_deliveryMark = mark;
        addressees.push_back(filed.handle);
    };
    if (everyType)
        m_entities.ForEach([&](std::string_view, const TypeMap& map) { map.ForEach(list); });
    else if (const TypeMap* map = m_entities.Find(addresseeType))
        map->ForEach(list);

    for (const auto& handle : addressees) {
        std::shared_ptr<BaseEntity> entity = handle.Weak().lock();
        if (entity && entity->m_registrations > 0) Deliver(*entity, msg, data, delay);
    }
}

void EntityDB::RemoveMessage(EntityMessage msg, std::string_view addresseeType, std::string_view addresseeName) {
    const bool all = msg == EntityMessage::ENTITYDB_EraseAllMessages;
    for (DelayedMessage& record : m_delayedMessages) {
        if (all || (record.m_message == msg && (addresseeType.empty() || record.m_addresseeType == addresseeType) &&
                    (addresseeName.empty() || record.m_addresseeName == addresseeName)))
            record.m_nAttempt = kWithdrawn;
    }
    if (!g_walkingQueue) std::erase_if(m_delayedMessages, Withdrawn);
}

void EntityDB::DeliverDelayedMessages(float frameTime) {
    // A step asked for by a handler during the walk would age the queue twice and compact it
    // under the walk: the walk in progress is the step.
    if (m_delayedMessages.empty() || g_walkingQueue) return;
    g_walkingQueue = true;
    bool anyGone = false;
    // Records appended by handlers during the walk are visited by it too: the size is re-read.
    for (std::size_t i = 0; i < m_delayedMessages.size(); ++i) {
        DelayedMessage& record = m_delayedMessages[i];
        if (Withdrawn(record)) {
            anyGone = true;
            continue;
        }
        if (record.m_delay > 0) {
            record.m_delay -= frameTime;
            continue;
        }
        // Attempted once and taken out, in every case. Moved out before delivery: the handler may
        // append to the queue and so move its records.
        anyGone = true;
        const bool attempt = ++record.m_nAttempt <= DelayedMessage::maxAttempts;
        DelayedMessage due = std::move(record);
        record.m_nAttempt = kWithdrawn;
        if (attempt) SendMessage(due.m_addresseeType, due.m_addresseeName, due.m_message, due.m_data, due.m_delay);
    }
    g_walkingQueue = false;
    if (anyGone) std::erase_if(m_delayedMessages, Withdrawn);
}

std::size_t EntityDB::QueuedMessageCount() {
    std::size_t count = 0;
    for (const DelayedMessage& record : m_delayedMessages) count += Withdrawn(record) ? 0 : 1;
    return count;
}

// ---- the bus component ----

void EntityDB::Start() {
    if (!m_dontDestroyOnLoad) {
        m_entityDB = GetHandle<EntityDB>();
    } else if (!m_entityDB) {
        Object().KeepAcrossSceneChanges();
        m_entityDB = GetHandle<EntityDB>();
    } else if (m_entityDB.Get() != this) {
        Object().Destroy();
    }
    RemoveEntity("", "");
}

void EntityDB::Update() {
    const Platform::Engine& engine = GetEngine();
    if (g_steppedEngine == &engine && g_steppedFrame == engine.FrameCount()) return;
    g_steppedEngine = &engine;
    g_steppedFrame = engine.FrameCount();
    DeliverDelayedMessages(engine.DeltaTime());
}

void EntityDB::Reset() {
    m_entities.ForEach([](std::string_view, TypeMap& map) { ClearType(map); });
    m_entities.Clear();
    m_delayedMessages.clear();
    m_entityDB.Reset();
    g_steppedEngine = nullptr;
    g_steppedFrame = 0;
}

}  // namespace Quenby
