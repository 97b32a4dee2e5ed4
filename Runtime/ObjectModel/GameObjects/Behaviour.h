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

class BehaviourUpdateRun;
// What a pass calls, in place of a function, for a run of adjacent members whose calls share that
// function: each member as the function would be called, in one call for the run, so that what
// every member's frame would read for itself is read once a run. It returns run.NextIndex().
using BehaviourRunStep = size_t (*)(BehaviourUpdateRun run);
// The step for the members whose calls have the function, from the next pass on; a null step
// takes it back.
void SetBehaviourRunStep(BehaviourUpdateCall::Function function, BehaviourRunStep step);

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
    BehaviourUpdateArray();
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
    // Operation; adjacent members whose function has a run step, through the step); one that leaves
    // before its turn is skipped. Calls may join, leave, and walk this array again (nested).
    template <void (Behaviour::*Operation)()>
    void Walk();
    size_t CountMembers() const { return m_Rests.size() - m_Holes; }

private:
    // A member's entry is split in two parallel arrays: what a pass reads for every member, and the
    // rest, read only for members with a function of their own. A long pass over behaviours without
    // one then streams 16 bytes a member through the cache instead of the whole entry.
    struct CallHead
    {
        BehaviourUpdateCall::Function function;
        void* target; // a hole has no target and a function that does nothing
    };
    // A hole; the heads hold one more after the last member, which ends every run there.
    static const CallHead kHole;
    struct CallRest
    {
        const void* data;
        BehaviourUpdateCall::Function exceptionHandler;
        BehaviourListNode* node; // null in a hole
    };
    // Where adjacent members whose function has a step began when the runs were last found. The
    // pass walks plain members up to the next run's start in the loop it would walk without runs,
    // so they pay nothing for them. A run found before the array changed may no longer hold its
    // function: its step is handed only the members that still do.
    struct MemberRun
    {
        size_t begin;
        BehaviourUpdateCall::Function function;
        BehaviourRunStep step;
    };

    // Room for added more entries in both arrays, so that appending them cannot fail halfway.
    void Reserve(size_t added);
    void Store(size_t index, const BehaviourUpdateCall& call, BehaviourListNode& node);
    friend class BehaviourUpdateRun;
    template <void (Behaviour::*Operation)()>
    void CallMember(size_t index);
    // The members from begin to stop, loading targets ahead up to prefetchEnd.
    template <void (Behaviour::*Operation)()>
    void CallMembers(size_t begin, size_t stop, size_t prefetchEnd);
    // A walk of an array that holds runs: plain members between them as CallMembers calls them.
    template <void (Behaviour::*Operation)()>
    void WalkWithRuns(size_t end, size_t prefetchEnd, const CallHead* walkHeads);
    // A member's own function, with its exception handler around it.
    void CallWithHandler(size_t index);
    // The members of the run from its start that still hold its function, through its step; the
    // index the pass goes on from.
    size_t CallRun(const MemberRun& run, const CallHead* walkHeads);
    // What a call that threw at index hands to the handler as the entry now holds it.
    void HandleExceptionAt(size_t index) const;
    void CloseHoles();
    // The runs are found again before the next pass that is not nested in another.
    void RunsChanged() { m_RunsFoundFor = 0; }
    void FindRuns();

    // A walk's end; at the last, the heads left behind are let go.
    void EndWalk();

    std::vector<CallHead> m_Heads; // a hole after the last member
    std::vector<CallRest> m_Rests;
    // Where the heads lay before members were added during a walk, every entry a hole: a run step
    // still reading there ends at its next member. Kept until no walk is in progress.
    std::vector<std::vector<CallHead>> m_HeadsLeftBehind;
    // Not changed while a walk is in progress, so a walk may keep pointers into it.
    std::vector<MemberRun> m_Runs;
    uint32_t m_RunsFoundFor; // the run steps' version they were found for; 0: to be found again
    size_t m_Holes = 0;
    int m_Walks = 0; // walks in progress: entries keep their index and their place meanwhile
};

// The members a run step takes in turn, handed to it by value so that where it is stays in a
// register. Next gives each member's target when its turn comes, reading the entry afresh (any
// frame may have run a script that joined, left, replaced a call or walked the array), and null at
// the end of the run: an entry holding another call (a member that left, or whose call was
// replaced), one without a target, or the end of the members the pass began with. Where the
// entries lie is kept from the start, in a register rather than read again after every frame, and
// the end is the hole the heads end with, not a count: while a walk is in progress, members are
// added to new heads, and the old ones are left behind as holes, which end the run; the pass goes
// on with what the entries hold now. The step does for each member what the function would. A
// frame that may change the member's entry before it throws (one that may run a script) goes
// through Call, which hands what it throws to the handler the entry held before the frame, as the
// pass does for a member's own call. Any other frame's exception, caught by the step, goes to
// HandleException: the handler the entry holds then.
class BehaviourUpdateRun
{
public:
    void* Next();
    template <class Frame>
    void Call(Frame&& frame);
    void HandleException() const { m_Array->HandleExceptionAt(NextIndex() - 1); }
    size_t NextIndex() const { return size_t(m_Next - m_First); }

private:
    friend class BehaviourUpdateArray;
    using CallHead = BehaviourUpdateArray::CallHead;
    BehaviourUpdateRun(BehaviourUpdateArray& array, size_t index, BehaviourUpdateCall::Function function)
        : m_Array(&array), m_First(array.m_Heads.data()), m_Next(m_First + index), m_Function(function)
    {
    }

    BehaviourUpdateArray* m_Array;
    const CallHead* m_First; // the array's first entry when the step began
    const CallHead* m_Next;
    BehaviourUpdateCall::Function m_Function;
};

inline void* BehaviourUpdateRun::Next()
{
    const CallHead& head = *m_Next;
    if (head.function != m_Function || head.target == nullptr)
        return nullptr;
    ++m_Next;
    return head.target;
}

template <class Frame>
inline void BehaviourUpdateRun::Call(Frame&& frame)
{
    const size_t index = NextIndex() - 1;
    void* const target = m_Array->m_Heads[index].target;
    const BehaviourUpdateArray::CallRest& rest = m_Array->m_Rests[index];
    const void* const data = rest.data;
    const BehaviourUpdateCall::Function exceptionHandler = rest.exceptionHandler;
    try
    {
        frame();
    }
    catch (...)
    {
        if (exceptionHandler == nullptr)
            throw;
        exceptionHandler(target, data);
    }
}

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
