#include "Runtime/ObjectModel/GameObjects/Behaviour.h"

#include "Platform/System/SanitizerBuild.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"

#include <algorithm>


namespace
{
const uint32_t kMetaEnabledFlag = 0x101;
// Members ahead of the one called whose target a pass starts loading, in arrays whose targets
// would not all stay in a core's own cache (about 16,000 lines of 64 bytes): in shorter ones the
// loads find their lines anyway and the prefetch only adds work.
const size_t kTargetPrefetchDistance = 16;
const size_t kTargetPrefetchFromMembers = 16384;

// What a pass calls for a hole or a member with nothing to call, so that it tests each entry once.
void CallNothing(void*, const void*)
{
}

struct RunStepOfFunction
{
    BehaviourUpdateCall::Function function;
    BehaviourRunStep step;
};
// A few at most (one a kit's update), looked up when a call is stored or the runs are found.
std::vector<RunStepOfFunction>& RunSteps()
{
    static std::vector<RunStepOfFunction> s_Steps;
    return s_Steps;
}
// Changes whenever a step is set or taken back, so that every array finds its runs again; never 0.
uint32_t s_RunStepsVersion = 1;

BehaviourRunStep RunStepOf(BehaviourUpdateCall::Function function)
{
    for (const RunStepOfFunction& entry : RunSteps())
        if (entry.function == function)
            return entry.step;
    return nullptr;
}

BaseBehaviourManager* s_BehaviourManager = nullptr;
BaseBehaviourManager* s_FixedBehaviourManager = nullptr;
BaseBehaviourManager* s_LateBehaviourManager = nullptr;
BaseBehaviourManager* s_UpdateManager = nullptr;

void CreateBehaviourManagers()
{
    s_BehaviourManager = new BehaviourManager();
    s_FixedBehaviourManager = new FixedBehaviourManager();
    s_LateBehaviourManager = new LateBehaviourManager();
    s_UpdateManager = new UpdateManager();
}

void DestroyBehaviourManagers()
{
    for (BaseBehaviourManager** manager :
         {&s_BehaviourManager, &s_FixedBehaviourManager, &s_LateBehaviourManager, &s_UpdateManager})
    {
        delete *manager;
        *manager = nullptr;
    }
}
}

BaseBehaviourManager* GetBehaviourManager()
{
    return s_BehaviourManager;
}

BaseBehaviourManager* GetFixedBehaviourManager()
{
    return s_FixedBehaviourManager;
}

BaseBehaviourManager* GetLateBehaviourManager()
{
    return s_LateBehaviourManager;
}

BaseBehaviourManager* GetUpdateManager()
{
    return s_UpdateManager;
}

void SetBehaviourRunStep(BehaviourUpdateCall::Function function, BehaviourRunStep step)
{
    if (function == nullptr)
        return;
    std::vector<RunStepOfFunction>& steps = RunSteps();
    std::erase_if(steps, [function](const RunStepOfFunction& entry) { return entry.function == function; });
    if (step != nullptr)
        steps.push_back({function, step});
    if (++s_RunStepsVersion == 0)
        s_RunStepsVersion = 1;
}

void BehaviourListNode::RemoveFromList()
{
    if (m_Array != nullptr)
        m_Array->Remove(*this);
}

void BehaviourListNode::SetUpdateCall(const BehaviourUpdateCall& call)
{
    if (m_Array != nullptr)
        m_Array->SetCall(*this, call);
}

BehaviourUpdateArray::BehaviourUpdateArray() : m_Heads(1, kHole), m_RunsFoundFor(s_RunStepsVersion)
{
}

BehaviourUpdateArray::~BehaviourUpdateArray()
{
    for (CallRest& rest : m_Rests)
    {
        if (rest.node != nullptr)
            rest.node->m_Array = nullptr;
    }
}

void BehaviourUpdateArray::Reserve(size_t added)
{
    const size_t needed = m_Rests.size() + added;
    const bool fits = needed + 1 <= m_Heads.capacity() && needed <= m_Rests.capacity();
    // Entries added during a walk always go to new heads: a run step keeps where the heads lie and
    // stops at the hole they ended with when it began, so the old heads stay, as holes, until the
    // walks end.
    if (fits && (m_Walks == 0 || added == 0))
        return;
    const size_t capacity = fits ? m_Heads.capacity() : std::max(needed + 1, 2 * m_Heads.capacity());
    m_Rests.reserve(capacity);
    if (m_Walks == 0)
    {
        m_Heads.reserve(capacity);
        return;
    }
    std::vector<CallHead> moved;
    moved.reserve(capacity);
    m_HeadsLeftBehind.reserve(m_HeadsLeftBehind.size() + 1);
    moved.assign(m_Heads.begin(), m_Heads.end());
    std::fill(m_Heads.begin(), m_Heads.end(), kHole);
    m_HeadsLeftBehind.push_back(std::move(m_Heads));
    m_Heads = std::move(moved);
}

void BehaviourUpdateArray::EndWalk()
{
    if (--m_Walks == 0)
        m_HeadsLeftBehind.clear();
}

// The call, or without a function the manager's operation on the node's behaviour (nothing for a
// node without one).
void BehaviourUpdateArray::Store(size_t index, const BehaviourUpdateCall& call, BehaviourListNode& node)
{
    if (call.function != nullptr)
    {
        m_Heads[index] = {call.function, call.target};
        m_Rests[index] = {call.data, call.exceptionHandler, &node};
        if (RunStepOf(call.function) != nullptr)
            RunsChanged();
        return;
    }
    m_Heads[index] = node.GetOwner() != nullptr ? CallHead{nullptr, node.GetOwner()} : kHole;
    m_Rests[index] = {nullptr, nullptr, &node};
}

void BehaviourUpdateArray::PushBack(BehaviourListNode& node, const BehaviourUpdateCall& call)
{
    Reserve(1);
    node.RemoveFromList();
    node.m_Array = this;
    node.m_Index = m_Rests.size();
    m_Heads.push_back(kHole);
    m_Rests.emplace_back();
    Store(node.m_Index, call, node);
}

void BehaviourUpdateArray::SetCall(BehaviourListNode& node, const BehaviourUpdateCall& call)
{
    if (RunStepOf(m_Heads[node.m_Index].function) != nullptr)
        RunsChanged();
    Store(node.m_Index, call, node);
}

void BehaviourUpdateArray::Remove(BehaviourListNode& node)
{
    // Its hole is closed before the next pass, which finds the runs again then; this keeps that
    // from resting on the close alone.
    if (RunStepOf(m_Heads[node.m_Index].function) != nullptr)
        RunsChanged();
    m_Heads[node.m_Index] = kHole;
    m_Rests[node.m_Index] = CallRest{};
    node.m_Array = nullptr;
    ++m_Holes;
    // Holes cost a pass nothing but a test; keep them from outgrowing the members between passes.
    if (m_Walks == 0 && m_Holes * 2 > m_Rests.size())
        CloseHoles();
}

void BehaviourUpdateArray::CloseHoles()
{
    if (m_Holes == 0 || m_Walks != 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < m_Rests.size(); ++i)
    {
        if (m_Rests[i].node == nullptr)
            continue;
        m_Rests[i].node->m_Index = kept;
        m_Heads[kept] = m_Heads[i];
        m_Rests[kept++] = m_Rests[i];
    }
    m_Heads.resize(kept + 1);
    m_Heads[kept] = kHole;
    m_Rests.resize(kept);
    m_Holes = 0;
    // Runs separated by holes may now touch.
    if (!m_Runs.empty())
        RunsChanged();
}

void BehaviourUpdateArray::FindRuns()
{
    m_Runs.clear();
    const size_t size = m_Rests.size();
    for (size_t i = 0; i < size && !RunSteps().empty();)
    {
        const CallHead head = m_Heads[i++];
        const BehaviourRunStep step = head.function != nullptr && head.target != nullptr ? RunStepOf(head.function) : nullptr;
        if (step == nullptr)
            continue;
        m_Runs.push_back({i - 1, head.function, step});
        while (i < size && m_Heads[i].function == head.function && m_Heads[i].target != nullptr)
            ++i;
    }
    m_RunsFoundFor = s_RunStepsVersion;
}

void BehaviourUpdateArray::TakeAllFrom(BehaviourUpdateArray& other)
{
    CloseHoles();
    Reserve(other.CountMembers());
    m_Heads.pop_back();
    for (size_t i = 0; i < other.m_Rests.size(); ++i)
    {
        BehaviourListNode* node = other.m_Rests[i].node;
        if (node == nullptr)
            continue;
        node->m_Array = this;
        node->m_Index = m_Rests.size();
        m_Heads.push_back(other.m_Heads[i]);
        m_Rests.push_back(other.m_Rests[i]);
    }
    m_Heads.push_back(kHole);
    if (other.m_RunsFoundFor != s_RunStepsVersion)
        RunsChanged();
    other.m_Heads.resize(1);
    other.m_Heads[0] = kHole;
    other.m_Rests.clear();
    other.m_Runs.clear();
    other.m_RunsFoundFor = s_RunStepsVersion;
    other.m_Holes = 0;
}

// Inlined into the pass: a call per member on top of the member's own doubles a pass over script
// behaviours. The function may be a script method's body typed with its own receiver.
[[gnu::always_inline]] OVRIN_SAME_ABI_CALL inline void BehaviourUpdateArray::CallWithHandler(size_t index)
{
    // What the call and its handler need is read before the call, which may leave, replace the
    // entry or grow the array. Only those words: a copy of the whole entry went through the stack
    // in unaligned halves and cost a pass over empty script updates a fifth of its time.
    const CallHead head = m_Heads[index];
    const void* const data = m_Rests[index].data;
    const BehaviourUpdateCall::Function exceptionHandler = m_Rests[index].exceptionHandler;
    try
    {
        head.function(head.target, data);
    }
    catch (...)
    {
        if (exceptionHandler == nullptr)
            throw;
        exceptionHandler(head.target, data);
    }
}

void BehaviourUpdateArray::HandleExceptionAt(size_t index) const
{
    const BehaviourUpdateCall::Function exceptionHandler = m_Rests[index].exceptionHandler;
    if (exceptionHandler == nullptr)
        throw;
    exceptionHandler(m_Heads[index].target, m_Rests[index].data);
}

const BehaviourUpdateArray::CallHead BehaviourUpdateArray::kHole{&CallNothing, nullptr};

// Out of the pass's loop: once a run.
[[gnu::noinline]] size_t BehaviourUpdateArray::CallRun(const MemberRun& run, const CallHead* walkHeads)
{
    const MemberRun found = run;
    const CallHead head = m_Heads[found.begin];
    // Changed since the runs were found, or the heads moved since the walk began (members joined
    // after its last, where the step would not stop): the pass calls the member as any other.
    if (head.function != found.function || head.target == nullptr || m_Heads.data() != walkHeads)
        return found.begin;
    return found.step(BehaviourUpdateRun(*this, found.begin, found.function));
}

template <void (Behaviour::*Operation)()>
inline void BehaviourUpdateArray::CallMember(size_t index)
{
    const CallHead head = m_Heads[index];
    if (head.function == nullptr)
        (static_cast<Behaviour*>(head.target)->*Operation)();
    else
        CallWithHandler(index);
}

// Out of the walk: what a walk of runs keeps in registers would otherwise push the plain members'
// index and bound to the stack.
template <void (Behaviour::*Operation)()>
[[gnu::noinline]] void BehaviourUpdateArray::CallMembers(size_t begin, size_t stop, size_t prefetchEnd)
{
    size_t i = begin;
    // Members lie scattered among the level's other objects: start loading a later member's target
    // while this one runs, as the calls keep the processor from looking that far ahead itself.
    for (const size_t prefetchStop = std::min(stop, prefetchEnd); i < prefetchStop; ++i)
    {
        __builtin_prefetch(m_Heads[i + kTargetPrefetchDistance].target);
        CallMember<Operation>(i);
    }
    for (; i < stop; ++i)
        CallMember<Operation>(i);
}

template <void (Behaviour::*Operation)()>
void BehaviourUpdateArray::WalkWithRuns(size_t end, size_t prefetchEnd, const CallHead* walkHeads)
{
    const MemberRun* run = m_Runs.data();
    const MemberRun* const runsEnd = run + m_Runs.size();
    size_t i = 0;
    for (;;)
    {
        const size_t stop = run != runsEnd && run->begin < end ? run->begin : end;
        if (i < stop)
            CallMembers<Operation>(i, stop, prefetchEnd);
        if (stop == end)
            return;
        i = CallRun(*run, walkHeads);
        // A run that went on past where a later one began took that one in.
        do
            ++run;
        while (run != runsEnd && run->begin < i);
    }
}

template <void (Behaviour::*Operation)()>
void BehaviourUpdateArray::Walk()
{
    // A nested walk keeps the runs the outer one walks.
    if (m_RunsFoundFor != s_RunStepsVersion && m_Walks == 0)
        FindRuns();
    struct WalkScope
    {
        BehaviourUpdateArray& array;
        explicit WalkScope(BehaviourUpdateArray& walked) : array(walked) { ++array.m_Walks; }
        ~WalkScope() { array.EndWalk(); }
    } scope(*this);
    // Members that join meanwhile are appended past the end (a nested walk may move them here);
    // the heads then move, so each entry is read afresh by index.
    const size_t end = m_Rests.size();
    const size_t prefetchEnd = end >= kTargetPrefetchFromMembers ? end - kTargetPrefetchDistance : 0;
    if (m_Runs.empty())
        CallMembers<Operation>(0, end, prefetchEnd);
    else
        WalkWithRuns<Operation>(end, prefetchEnd, m_Heads.data());
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int queueIndex, const BehaviourUpdateCall& call)
{
    QueueArrays& arrays = m_Queues[queueIndex];
    arrays.pending.PushBack(node, call);
}

size_t BaseBehaviourManager::CountMembers() const
{
    size_t count = 0;
    for (const auto& [queueIndex, arrays] : m_Queues)
        count += arrays.live.CountMembers() + arrays.pending.CountMembers();
    return count;
}

template <void (Behaviour::*Operation)()>
void BaseBehaviourManager::RunUpdates()
{
    for (auto& [queueIndex, arrays] : m_Queues)
        arrays.live.TakeAllFrom(arrays.pending);
    // Map nodes stay put when a member joins a new queue index during the pass.
    for (auto& [queueIndex, arrays] : m_Queues)
        arrays.live.template Walk<Operation>();
}

template void BaseBehaviourManager::RunUpdates<&Behaviour::Update>();
template void BaseBehaviourManager::RunUpdates<&Behaviour::FixedUpdate>();
template void BaseBehaviourManager::RunUpdates<&Behaviour::LateUpdate>();

OVRIN_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Behaviour)

Behaviour::Behaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
}

void Behaviour::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    UpdateManagerMembership(IsActiveInHierarchy());
}

void Behaviour::Deactivate(int)
{
    if (!m_AddedToManager)
        return;
    m_AddedToManager = false;
    RemoveFromManager();
}

void Behaviour::Update()
{
}

void Behaviour::FixedUpdate()
{
}

void Behaviour::LateUpdate()
{
}

void Behaviour::AddToManager()
{
}

void Behaviour::RemoveFromManager()
{
}

void Behaviour::SetEnabled(bool enabled)
{
    if (GetEnabled() == enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateManagerMembership(IsActiveInHierarchy());
}

void Behaviour::UpdateManagerMembership(bool active)
{
    const bool join = active && GetEnabled();
    if (join == m_AddedToManager)
        return;
    m_AddedToManager = join;
    if (join)
        AddToManager();
    else
        RemoveFromManager();
}

template <class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaEnabledFlag);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Behaviour)
OVRIN_INSTANTIATE_TRANSFER(Behaviour)

void RegisterClassCallbacks_Behaviour()
{
    RegisterClassCallbacks(Behaviour::kClassID, &Behaviour::RegisterClass, &CreateBehaviourManagers, nullptr,
                           &DestroyBehaviourManagers);
}
