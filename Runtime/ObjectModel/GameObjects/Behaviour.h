#pragma once
// Behaviour: a component that can be switched on and off and takes part in the per-frame updates.
// It is a member of its update lists exactly while it is enabled and its game object is active in
// the hierarchy. The lists are four process-wide behaviour managers that the player loop runs once
// per frame (or once per fixed step). Main thread only.

#include "Runtime/AssetFiles/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Utilities/LinkedList.h"

#include <cstdint>
#include <map>

class Behaviour;

// The link a behaviour embeds once for each list it joins.
using BehaviourListNode = ListNode<Behaviour>;

class Behaviour : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Behaviour, Component, 8)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    Behaviour(MemoryLabel label, ObjectCreationMode mode);
    ~Behaviour() override = default;

    // Joins or leaves the lists as the game object's active state says.
    void AfterLoad(int mode) override;
    // Leaves the lists; the enabled flag stays.
    void Deactivate(int mode) override;

    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    // The same value does nothing, even when membership is out of date.
    virtual void SetEnabled(bool enabled);
    // Each subclass joins (and leaves) the lists it needs; Behaviour itself joins none.
    virtual void AddToManager();
    virtual void RemoveFromManager();

    bool GetEnabled() const { return m_Enabled != 0; }
    bool IsAddedToManager() const { return m_AddedToManager; }
    // Joins when active and enabled, leaves otherwise.
    void UpdateManagerMembership(bool active);

private:
    uint8_t m_Enabled = 1;
    bool m_AddedToManager = false;
};

// Members run by ascending queue index, and within one index in the order they joined. A member
// that joins during a pass first runs in the next; one that leaves before its turn is skipped.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;
    // Unlinks every node still listed; the behaviours are not touched.
    virtual ~BaseBehaviourManager() = default;
    virtual void Update() = 0;

    // Links the node at the end of the queue index's pending list (unlinking it first).
    void AddBehaviour(BehaviourListNode& node, int queueIndex);
    // Members, live and pending.
    size_t CountMembers() const;

protected:
    void RunUpdates(void (Behaviour::*operation)());

private:
    struct QueueLists
    {
        List<Behaviour> live;
        List<Behaviour> pending;
    };
    std::map<int, QueueLists> m_Queues;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates(&Behaviour::Update); }
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates(&Behaviour::FixedUpdate); }
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates(&Behaviour::LateUpdate); }
};

// Nothing joins it; it runs once per frame after queued script messages.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates(&Behaviour::Update); }
};

// Null before class initialisation and after clean-up.
BaseBehaviourManager* GetBehaviourManager();
BaseBehaviourManager* GetFixedBehaviourManager();
BaseBehaviourManager* GetLateBehaviourManager();
BaseBehaviourManager* GetUpdateManager();

void RegisterClassCallbacks_Behaviour();
