#pragma once
// Behaviour: a component that can be switched on and off and takes part in the per-frame updates.
// It is a member of its update lists exactly while it is enabled and its game object is active in
// the hierarchy. The lists are four process-wide behaviour managers that the player loop runs once
// per frame (or once per fixed step). Main thread only.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class Behaviour;
class BehaviourUpdateArray;

// What an update pass calls for one member: function(target, data), or without a function the
// manager's operation on the behaviour (the target). A subclass may install a call that needs
// nothing but these two words, so the pass reads only its array and not the behaviour.
// An exception out of the call goes to exceptionHandler(target, data), called inside the pass's
// catch handler (it may throw on what it does not handle), and the pass goes on with the next
// member; without a handler the exception leaves the pass. The try costs a call nothing until
// something throws.
struct BehaviourUpdateCall
{
    using Function = void (*)(void* target, const void* data);
    Function function = nullptr;
    void* target = nullptr;
    const void* data = nullptr;
    Function exceptionHandler = nullptr;
};

// The link a behaviour embeds once for each list it joins: where its entry sits in a manager's
// arrays. Unlinked while not listed; it leaves its list when destroyed.
class BehaviourListNode
{
public:
    explicit BehaviourListNode(Behaviour* owner = nullptr) : m_Owner(owner) {}
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;
    ~BehaviourListNode() { RemoveFromList(); }

    bool IsInList() const { return m_Array != nullptr; }
    // Leaves whatever list holds the node (a pass running it skips it); an unlinked node is left alone.
    void RemoveFromList();
    // Replaces the call the passes make for this member (null function: the manager's operation);
    // nothing when not listed. Whoever installs a direct call replaces it whenever what it read changes.
    void SetUpdateCall(const BehaviourUpdateCall& call);
    Behaviour* GetOwner() const { return m_Owner; }

private:
    friend class BehaviourUpdateArray;
    Behaviour* m_Owner;
    BehaviourUpdateArray* m_Array = nullptr;
    size_t m_Index = 0;
};

// One queue index's members (live or pending) in join order, contiguous, so a pass walks memory
// linearly. A member that leaves leaves a hole; holes are closed, in order, when no pass walks the
// array (at the next pass, or at once when they make up half of it).
class BehaviourUpdateArray
{
public:
    BehaviourUpdateArray() = default;
    BehaviourUpdateArray(const BehaviourUpdateArray&) = delete;
    BehaviourUpdateArray& operator=(const BehaviourUpdateArray&) = delete;
    // Unlinks every node still listed.
    ~BehaviourUpdateArray();

    void PushBack(BehaviourListNode& node, const BehaviourUpdateCall& call);
    void Remove(BehaviourListNode& node);
    void SetCall(BehaviourListNode& node, const BehaviourUpdateCall& call);
    // Moves every member of other, in order, to the end of this array.
    void TakeAllFrom(BehaviourUpdateArray& other);
    // Calls each member listed when the walk began, in order (its function, or else the behaviour's
    // Operation); one that leaves before its turn is skipped. Calls may join, leave, and walk this
    // array again (nested).
    template <void (Behaviour::*Operation)()>
    void Walk();
    size_t CountMembers() const { return m_Heads.size() - m_Holes; }

private:
    // A member's entry is split in two parallel arrays: what a pass reads for every member, and the
    // rest, read only for members with a function of their own. A long pass over behaviours without
    // one then streams 16 bytes a member through the cache instead of the whole entry.
    struct CallHead
    {
        BehaviourUpdateCall::Function function;
        void* target; // a hole has no target and a function that does nothing
    };
    struct CallRest
    {
        const void* data;
        BehaviourUpdateCall::Function exceptionHandler;
        BehaviourListNode* node; // null in a hole
    };

    // Room for added more entries in both arrays, so that appending them cannot fail halfway.
    void Reserve(size_t added);
    void Store(size_t index, const BehaviourUpdateCall& call, BehaviourListNode& node);
    template <void (Behaviour::*Operation)()>
    void CallMember(size_t index);
    // A member's own function, with its exception handler around it.
    void CallWithHandler(size_t index);
    void CloseHoles();

    std::vector<CallHead> m_Heads;
    std::vector<CallRest> m_Rests;
    size_t m_Holes = 0;
    int m_Walks = 0; // walks in progress: entries do not move meanwhile
};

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

    // Links the node at the end of the queue index's pending list (unlinking it first), with the
    // call the passes make for it (the manager's operation when its function is null).
    void AddBehaviour(BehaviourListNode& node, int queueIndex, const BehaviourUpdateCall& call = {});
    // Members, live and pending.
    size_t CountMembers() const;

protected:
    template <void (Behaviour::*Operation)()>
    void RunUpdates();

private:
    struct QueueArrays
    {
        BehaviourUpdateArray live;
        BehaviourUpdateArray pending;
    };
    std::map<int, QueueArrays> m_Queues;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates<&Behaviour::Update>(); }
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates<&Behaviour::FixedUpdate>(); }
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates<&Behaviour::LateUpdate>(); }
};

// Nothing joins it; it runs once per frame after queued script messages.
class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override { RunUpdates<&Behaviour::Update>(); }
};

// Null before class initialisation and after clean-up.
BaseBehaviourManager* GetBehaviourManager();
BaseBehaviourManager* GetFixedBehaviourManager();
BaseBehaviourManager* GetLateBehaviourManager();
BaseBehaviourManager* GetUpdateManager();

void RegisterClassCallbacks_Behaviour();
