#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/TransformEditsByOthers.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{
// Counts edits of parent and child links, cleared changed marks and repaired local values on the
// main thread; 0 is no walk's stamp.
uint64_t s_HierarchyEdits = 1;
// Counts every edit of a local value or parent link anywhere, so that a walk can tell whether
// anything moved while it ran (resolving a parent may load objects).
uint64_t s_PlacementEdits = 1;
// See TransformEditsByOthers. Atomic, as objects are made and destroyed on other threads too; only
// the main thread's count is read.
std::atomic<uint64_t> s_EditsByOthers{0};
// Raised by edits that mark every cached world position stale at once; 0 is no cache's stamp.
uint64_t s_WorldPositionEpoch = 1;

// The change record (see Transform::MarkChangeRecord), main thread: the transforms marked since the
// oldest mark still answered, an entry a position in the record counted from its start. An entry
// is null once its transform is destroyed or listed again further on. Marks set on other threads
// (a load reads its transforms marked) are counted in s_UnrecordedMarks alone.
struct ChangeRecord
{
    std::vector<Transform*> entries;
    // The position of entries[0]; marks before it are no longer answered.
    uint64_t first = 0;
    // The position at the latest mark taken: a transform listed at or after it is listed for every
    // reader, and is not listed again.
    uint64_t marked = 0;
    uint64_t End() const { return first + entries.size(); }
    // Whether a transform's entry (its index plus one, 0 for none) lies at or after the latest mark.
    bool ListsForEveryReader(uint32_t entry) const { return entry != 0 && first + (entry - 1) >= marked; }
};
ChangeRecord s_ChangeRecord;
std::atomic<uint64_t> s_UnrecordedMarks{0};
// Past this, the entries before the latest mark are dropped (readers of older marks look at every
// transform), or all of them where the latest mark is older still.
constexpr size_t kChangeRecordLimit = size_t(1) << 16;

// Subtrees whose every transform below the root still carries the marks a notice walk leaves (cache
// invalid, changed, listed for every reader of the change record, world position stale, no pending
// changes) and has no transform-changed listener: walking it again would change nothing, so a notice
// of its root that sends no parenting or sibling change marks the root alone (a scrolled list's rows,
// under a panel moved every frame). Main thread. A claim holds while no link or children list
// changed and no changed mark was cleared (the hierarchy edit count), no mark of the change record
// was taken and it was not cut short, and no transform below the root had its cache made, pending
// changes stored or listeners changed (each drops the claims above it; off the main thread such an
// undoing drops every claim).
class SaturatedSubtrees
{
    // A root, and the counts its claim holds at.
    struct Claim
    {
        const Transform* root;
        int32_t rootID;
        uint64_t hierarchyEdits;
        uint64_t recordMarked;
        uint64_t recordFirst;
        uint64_t undoneOffMain;
    };

public:
    // Only a root of this many children or more is claimed: below that a walk costs little more
    // than the claim's own checks (a list's rows are the children of its panel or its grid).
    static constexpr uint32_t kChildrenAtLeast = 16;

    static bool Any() { return s_Claims.load(std::memory_order_relaxed) != 0; }
    static bool Holds(const Transform& root)
    {
        if (!DropOutdated())
            return false;
        for (const Claim& claim : s_Table)
            if (claim.root == &root && claim.rootID == root.GetInstanceID())
                return true;
        return false;
    }
    static void Add(const Transform& root)
    {
        Claim* slot = &s_Table[s_Next];
        for (Claim& claim : s_Table)
            if (claim.root == &root || claim.root == nullptr || !Current(claim))
            {
                slot = &claim;
                break;
            }
        if (slot == &s_Table[s_Next])
            s_Next = (s_Next + 1) % kClaims;
        Drop(*slot);
        *slot = Claim{&root, root.GetInstanceID(), s_HierarchyEdits, s_ChangeRecord.marked, s_ChangeRecord.first,
                      s_UndoneOffMain.load(std::memory_order_relaxed)};
        s_Claims.fetch_add(1, std::memory_order_relaxed);
    }
    // The marks of transform were undone in part: the claims of its ancestors end. parentOf gives a
    // transform's parent without resolving, and whether its link was resolved.
    template <class ParentOf>
    static void Undone(const Transform& transform, ParentOf parentOf)
    {
        if (!Any())
            return;
        if (!IsMainThread())
        {
            s_UndoneOffMain.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        // Amid edits of the hierarchy (a screen being built) every claim is outdated at once.
        if (!DropOutdated())
            return;
        const Transform* level = &transform;
        for (int depth = 0; depth < kAncestorsLooked; ++depth)
        {
            bool resolved = true;
            level = parentOf(*level, resolved);
            if (!resolved)
                break;
            if (level == nullptr)
                return;
            for (Claim& claim : s_Table)
                if (claim.root == level)
                    Drop(claim);
        }
        DropAll();
    }
    static void DropAll()
    {
        if (!Any())
            return;
        if (!IsMainThread())
        {
            s_UndoneOffMain.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        for (Claim& claim : s_Table)
            Drop(claim);
    }

private:
    static constexpr int kClaims = 4;
    // Past this depth an undoing drops every claim rather than walk further up.
    static constexpr int kAncestorsLooked = 64;

    // Main thread: whether a current claim remains. The counts only rise: a claim outdated once
    // stays so.
    static bool DropOutdated()
    {
        if (!Any())
            return false;
        for (Claim& claim : s_Table)
            if (claim.root != nullptr && !Current(claim))
                Drop(claim);
        return Any();
    }
    static bool Current(const Claim& claim)
    {
        return claim.hierarchyEdits == s_HierarchyEdits && claim.recordMarked == s_ChangeRecord.marked &&
               claim.recordFirst == s_ChangeRecord.first &&
               claim.undoneOffMain == s_UndoneOffMain.load(std::memory_order_relaxed);
    }
    static void Drop(Claim& claim)
    {
        if (claim.root == nullptr)
            return;
        claim = Claim{nullptr, 0, 0, 0, 0, 0};
        s_Claims.fetch_sub(1, std::memory_order_relaxed);
    }

    static inline Claim s_Table[kClaims];
    static inline int s_Next = 0;
    // Read off the main thread, to tell whether an undoing there must be counted.
    static inline std::atomic<int> s_Claims{0};
    static inline std::atomic<uint64_t> s_UndoneOffMain{0};
};
// Notices that ran a transform's listeners or sent it a parenting or sibling change (main thread):
// a walk that saw none leaves its marks on every transform it reached.
uint64_t s_NoticesWithMessages = 0;
// The transform whose notice keeps its cached matrix, set by SetLocalPosition just before it: a
// root's matrix is its local one, whose translation is the position itself, so a move of its
// position alone changes nothing else of it (a dragged draw call, every frame).
thread_local const Transform* t_TranslatedRoot = nullptr;

// A load record: for a transform a load read as a new object, its parent's instance ID as read, kept
// from the read (on the loading thread) until the transform wakes, its parent link is set, its
// cache is made, its changed mark is cleared or it is destroyed, whichever comes first. While it is
// kept, the transform is alive, awaits its wake with the marks of its read and names that parent:
// a parent's load repair judges its children from their records without visiting them (cold after
// the read). One table for the process, its slots taken by instance ID (IDs step by 2) round a
// window that holds the recent reads of a large level. A slot holds the rest of its transform's ID
// beside the parent's distance from it, so a record overwritten by a later read in its slot is
// only missing, and a missing one (or a parent too far to note) only sends the repair the long way.
//
// A parent that accepted its list from the records, its own parent chain sound, marks them
// accepted: the record then holds an acceptance stamp in place of the distance. The stamp is current
// while no hierarchy edit happened since it was issued and no transform with children was
// destroyed: the parent is then alive, its chain sound and its list unchanged, and the child's wake
// answers from its own record without its parent (cold by then). Stamps are never reused while a
// record holds them: when they run out, every accepted record is dropped first.
class LoadRecords
{
public:
    // For a run of lookups: the table once, null while no record was kept. Once made it stays.
    static std::atomic<uint32_t>* Table() { return s_Slots.load(std::memory_order_acquire); }
    // The parent the record of the transform with a positive ID names, 0 for none.
    static int32_t ParentOf(const std::atomic<uint32_t>* table, int32_t instanceID)
    {
        const uint32_t record = table[SlotIndex(instanceID)].load(std::memory_order_relaxed);
        return record >> kDistanceBits == TagOf(instanceID) ? ParentIn(instanceID, record & kDistanceMask) : 0;
    }
    static void Keep(int32_t instanceID, int32_t parentID)
    {
        // In steps of 2: IDs of one load share their parity. A parent read later than its child
        // (the rarer order) has half the reach: the rest of the negative range holds stamps.
        const int64_t apart = int64_t(instanceID) - int64_t(parentID);
        constexpr int64_t kFarthest = int64_t(1) << (kDistanceBits - 1);
        if (parentID <= 0 || apart == 0 || (apart & 1) != 0 || apart / 2 >= kFarthest || apart / 2 < -kFarthest / 2)
        {
            Forget(instanceID);
            return;
        }
        std::atomic<uint32_t>* slot = Slot(instanceID, true);
        if (slot == nullptr)
            return;
        const uint32_t distance = uint32_t(int32_t(apart / 2)) & kDistanceMask;
        slot->store(TagOf(instanceID) << kDistanceBits | distance, std::memory_order_relaxed);
    }
    // Another transform's record in the slot stays; losing one (a race with a read into the slot)
    // costs only time.
    static void Forget(int32_t instanceID)
    {
        std::atomic<uint32_t>* slot = Slot(instanceID, false);
        if (slot != nullptr && slot->load(std::memory_order_relaxed) >> kDistanceBits == TagOf(instanceID))
            slot->store(0, std::memory_order_relaxed);
    }
    // True when the transform's record still stands and names parentID, or was accepted by a
    // parent: it then awaits its wake as well, and belongs to that parent's subtree alone.
    static bool StandsBelow(int32_t instanceID, int32_t parentID)
    {
        const uint32_t distanceField = OwnField(instanceID);
        return distanceField != 0 && (IsAcceptance(distanceField) || ParentIn(instanceID, distanceField) == parentID);
    }
    // The stamp of acceptances at the hierarchy edit count edits: the current one while no edit
    // happened since it was issued (main thread).
    static uint32_t StampFor(uint64_t edits)
    {
        if (s_StampEdits == edits)
            return s_Stamp;
        if (s_Stamp == kStampMask)
        {
            DropAcceptances();
            s_Stamp = 0;
        }
        ++s_Stamp;
        s_StampEdits = edits;
        return s_Stamp;
    }
    // Marks the record of a child its parent accepted, which stands and names that parent.
    static void Accept(std::atomic<uint32_t>* table, int32_t instanceID, uint32_t stamp)
    {
        table[SlotIndex(instanceID)].store(TagOf(instanceID) << kDistanceBits | kAcceptanceBits | stamp,
                                           std::memory_order_relaxed);
    }
    // Forgets the transform's record; true when its parent accepted it under a stamp still current
    // at the hierarchy edit count edits (main thread).
    static bool TakeAcceptance(int32_t instanceID, uint64_t edits)
    {
        std::atomic<uint32_t>* slot = Slot(instanceID, false);
        const uint32_t record = slot != nullptr ? slot->load(std::memory_order_relaxed) : 0;
        if (record == 0 || record >> kDistanceBits != TagOf(instanceID))
            return false;
        slot->store(0, std::memory_order_relaxed);
        return s_StampEdits == edits && (record & kDistanceMask) == (kAcceptanceBits | s_Stamp);
    }
    // No acceptance given so far holds any more.
    static void EndAcceptances() { s_StampEdits = 0; }

private:
    static constexpr uint32_t kSlotBits = 18;
    static constexpr uint32_t kSlotCount = 1u << kSlotBits;
    // The tag: the ID's bits above the slot's (12 of a positive ID) and its parity.
    static constexpr uint32_t kDistanceBits = 32 - (30 - kSlotBits + 1);
    static constexpr uint32_t kDistanceMask = (1u << kDistanceBits) - 1;
    // A distance field whose top two bits are 10 (a distance Keep never stores) holds a stamp.
    static constexpr uint32_t kAcceptanceBits = 1u << (kDistanceBits - 1);
    static constexpr uint32_t kStampMask = (1u << (kDistanceBits - 2)) - 1;

    static bool IsAcceptance(uint32_t distanceField) { return (distanceField >> (kDistanceBits - 2)) == 2; }
    // The parent a record's distance field names, 0 for none.
    static int32_t ParentIn(int32_t instanceID, uint32_t distanceField)
    {
        if (distanceField == 0 || IsAcceptance(distanceField))
            return 0;
        // The distance's sign bit extended.
        const int32_t distance = int32_t(distanceField << (32 - kDistanceBits)) >> (32 - kDistanceBits);
        return int32_t(int64_t(instanceID) - 2 * int64_t(distance));
    }
    // The distance field of the transform's own record, 0 when it has none.
    static uint32_t OwnField(int32_t instanceID)
    {
        const std::atomic<uint32_t>* slot = Slot(instanceID, false);
        const uint32_t record = slot != nullptr ? slot->load(std::memory_order_relaxed) : 0;
        return record >> kDistanceBits == TagOf(instanceID) ? record & kDistanceMask : 0;
    }
    // Forgets every accepted record, so that a stamp issued again meets none that held it before.
    // A read storing a record meanwhile may lose it, which costs only time.
    static void DropAcceptances()
    {
        std::atomic<uint32_t>* slots = s_Slots.load(std::memory_order_acquire);
        if (slots == nullptr)
            return;
        for (uint32_t i = 0; i < kSlotCount; ++i)
            if (IsAcceptance(slots[i].load(std::memory_order_relaxed) & kDistanceMask))
                slots[i].store(0, std::memory_order_relaxed);
    }
    static uint32_t TagOf(int32_t instanceID)
    {
        return (uint32_t(instanceID) >> (kSlotBits + 1)) << 1 | (uint32_t(instanceID) & 1);
    }
    // The loading thread makes the table and the main thread reads it; a record itself is handed
    // over with its object (the queue's lock), so its loads and stores need no order of their own.
    static std::atomic<uint32_t>* Slot(int32_t instanceID, bool make)
    {
        if (instanceID <= 0)
            return nullptr;
        std::atomic<uint32_t>* slots = s_Slots.load(std::memory_order_acquire);
        if (slots == nullptr)
        {
            if (!make)
                return nullptr;
            slots = MakeTable();
        }
        return &slots[SlotIndex(instanceID)];
    }
    static uint32_t SlotIndex(int32_t instanceID) { return (uint32_t(instanceID) >> 1) & (kSlotCount - 1); }
    // Apart from Slot, which the wake and the children's judging inline.
    static std::atomic<uint32_t>* MakeTable()
    {
        std::atomic<uint32_t>* slots = nullptr;
        std::atomic<uint32_t>* made = new std::atomic<uint32_t>[kSlotCount]();
        if (s_Slots.compare_exchange_strong(slots, made, std::memory_order_acq_rel))
            return made;
        delete[] made;
        return slots;
    }

    static std::atomic<std::atomic<uint32_t>*> s_Slots;
    // Main thread: the last stamp issued (from 1) and the edit count it was issued at (0: none holds).
    static uint32_t s_Stamp;
    static uint64_t s_StampEdits;
};

std::atomic<std::atomic<uint32_t>*> LoadRecords::s_Slots{nullptr};
uint32_t LoadRecords::s_Stamp = 0;
uint64_t LoadRecords::s_StampEdits = 0;
}

namespace
{
// Meta flags of the three vectors (0x200000 marks their nodes for the animation binder).
const uint32_t kMetaTransformValue = 0x200800;
const uint32_t kMetaFatherReference = kMetaHierarchyLink | kMetaHidden;
const float kScaleEpsilon = 1e-4f;
const float kInverseScaleEpsilon = 1e-5f;
const float kUnchangedSquaredDistance = 1e-10f;
const int kMatrixStackSize = 32;
const int kMaxPathNesting = 2000;

int s_PathSearchNesting = 0;

// 1/s, or 0 where a scale component is too small to divide by.
Vector3f InverseScaleSafe(const Vector3f& scale)
{
    auto inverse = [](float s) { return std::fabs(s) <= kInverseScaleEpsilon ? 0.0f : 1.0f / s; };
    return Vector3f(inverse(scale.x), inverse(scale.y), inverse(scale.z));
}

void SendToGameObject(Transform& transform, const MessageIdentifier& message)
{
    Transform::NoteForeignCode();
    if (GameObject* gameObject = transform.GetGameObjectPtr())
    {
        MessageData data = MakeEmptyMessageData();
        gameObject->SendMessageToComponents(message, data);
    }
}

// The game object is null when the transform is detached; its activation and destruction state then
// block nothing.
bool GameObjectIsDestroying(const Transform* transform)
{
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsDestroying();
}

bool GameObjectIsActivating(const Transform* transform)
{
    GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActivating();
}

void ZeroIfNotFinite(float& value)
{
    if (!std::isfinite(value))
        value = 0.0f;
}

// As a sound read leaves the local values: every one finite and the rotation of exactly unit length
// (which NormalizeSafe returns as it is). The load repair would then change none of them, and the
// wake-up skips its copies and compares.
bool LocalValuesNeedNoRepair(const Quaternionf& rotation, const Vector3f& position, const Vector3f& scale)
{
    // One test of all ten, without a branch each.
    const float values[] = {rotation.x, rotation.y, rotation.z, rotation.w, position.x,
                            position.y, position.z, scale.x,    scale.y,    scale.z};
    bool finite = true;
    for (float value : values)
        finite &= std::isfinite(value);
    return finite && SqrMagnitude(rotation) == 1.0f;
}

// The length of the first path segment (up to "/" or the end).
size_t SegmentLength(const char* path)
{
    const char* slash = std::strchr(path, '/');
    return slash != nullptr ? size_t(slash - path) : std::strlen(path);
}

bool NameMatchesSegment(const char* name, const char* segment, size_t length)
{
    return std::strlen(name) == length && std::memcmp(name, segment, length) == 0;
}
}

TransformScaleKind CombineScaleKind(uint32_t orOfKinds, bool oddNegative)
{
    uint32_t kind = orOfKinds & (kTransformUniformScale | kTransformNonUniformScale);
    if ((kind & kTransformNonUniformScale) != 0)
        kind &= ~uint32_t(kTransformUniformScale);
    if (oddNegative)
        kind |= kTransformOddNegativeScale;
    return TransformScaleKind(kind);
}

// The world kind of a level from its parent's world kind and its own local kind.
static TransformScaleKind CombineWithParent(uint32_t parentKind, uint32_t localKind)
{
    return CombineScaleKind(parentKind | localKind, ((parentKind ^ localKind) & kTransformOddNegativeScale) != 0);
}

OVRIN_IMPLEMENT_OBJECT_CLASS(Transform)

// The scale kind follows the scale from the start: the load repair recomputes it only for a change.
Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_LocalRotation(Quaternionf::identity), m_LocalPosition(Vector3f::zero),
      m_LocalScale(Vector3f::zero), m_ScaleKind(kTransformUniformScale), m_Children(kMemDynamicArray)
{
    m_CachedLocalToWorld.SetIdentity();
}

Transform::~Transform()
{
    EndLoadRecord();
    // Only the main thread lists transforms (the loading thread destroys only those it read).
    LeaveChangeRecord();
    // A claim may name it, or hold for a subtree it was part of.
    SaturatedSubtrees::DropAll();
    // Its children may hold its acceptance, which vouches for it being alive. (A transform the
    // loading thread drops, unregistered, accepted nothing.)
    if (m_Children.Size() != 0 && IsMainThread())
        LoadRecords::EndAcceptances();
}

void Transform::MarkChanged()
{
    MarkChanged(IsMainThread());
}

void Transform::MarkChanged(bool onMainThread)
{
    m_HasChanged = true;
    if (!onMainThread)
    {
        s_UnrecordedMarks.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ChangeRecord& record = s_ChangeRecord;
    if (record.ListsForEveryReader(m_ChangeRecordIndex))
        return;
    if (m_ChangeRecordIndex != 0)
        record.entries[m_ChangeRecordIndex - 1] = nullptr;
    if (record.entries.size() == kChangeRecordLimit)
    {
        // The entries after the latest mark stay, their indices moved down; the rest are dropped.
        SaturatedSubtrees::DropAll();
        const size_t dropped = record.marked > record.first ? size_t(std::min<uint64_t>(record.marked - record.first, record.entries.size()))
                                                            : record.entries.size();
        for (size_t i = 0; i < record.entries.size(); ++i)
            if (record.entries[i] != nullptr)
                record.entries[i]->m_ChangeRecordIndex = i < dropped ? 0 : uint32_t(i - dropped + 1);
        record.entries.erase(record.entries.begin(), record.entries.begin() + ptrdiff_t(dropped));
        record.first += dropped;
        record.marked = std::max(record.marked, record.first);
    }
    record.entries.push_back(this);
    m_ChangeRecordIndex = uint32_t(record.entries.size());
}

void Transform::LeaveChangeRecord() const
{
    if (m_ChangeRecordIndex != 0)
        s_ChangeRecord.entries[m_ChangeRecordIndex - 1] = nullptr;
}

Transform::ChangeRecordMark Transform::MarkChangeRecord()
{
    s_ChangeRecord.marked = s_ChangeRecord.End();
    return ChangeRecordMark{s_ChangeRecord.marked, s_UnrecordedMarks.load(std::memory_order_relaxed)};
}

bool Transform::CollectChangedSince(const ChangeRecordMark& since, std::vector<Transform*>& changed)
{
    const ChangeRecord& record = s_ChangeRecord;
    if (since.unrecorded != s_UnrecordedMarks.load(std::memory_order_relaxed) || since.recorded < record.first ||
        since.recorded > record.End())
        return false;
    for (size_t i = size_t(since.recorded - record.first); i < record.entries.size(); ++i)
        if (record.entries[i] != nullptr)
            changed.push_back(record.entries[i]);
    return true;
}

bool Transform::ListedSince(const ChangeRecordMark& since) const
{
    const ChangeRecord& record = s_ChangeRecord;
    if (since.unrecorded != s_UnrecordedMarks.load(std::memory_order_relaxed) || since.recorded < record.first ||
        since.recorded > record.End())
        return true;
    return m_ChangeRecordIndex != 0 && record.first + (m_ChangeRecordIndex - 1) >= since.recorded;
}

void Transform::ForgetLoadRecord(int32_t instanceID)
{
    LoadRecords::Forget(instanceID);
}

void Transform::CacheMade() const
{
    m_CacheValid = true;
    m_InvalidatedAtEdit = 0;
    EndLoadRecord();
    SaturatedSubtrees::Undone(*this, [](const Transform& transform, bool& resolved)
                              {
                                  resolved = transform.m_Father.IsResolved();
                                  return transform.m_Father.GetIfResolved();
                              });
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    RecomputeScaleKind();
    MarkWorldPositionStale();
    m_CacheValid = false;
    MarkChanged();
    if (GetGameObjectPtr() != nullptr)
        SendTransformChanged(kPositionRotationScaleChanged);
}

void Transform::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // A load wakes parents before children: when the parent's walk reached this transform and no
    // link changed since, the whole subtree already carries the walk's marks. (A cache made since
    // from the same links and values stays valid: it holds what a new one would.) Children read
    // with this one carry their marks and wake on their own, so each wake-up walks one level: a
    // child's marks hold for its subtree while its cache is not made, as a cache is made only
    // with its parent's, and its values and links are the read ones until its repair (which ends
    // the wait). An older child, one whose cache was made meanwhile, has its subtree walked.
    const bool awaitedWake = m_AwaitsLoadWake;
    // A load's wake-up repairs the transform first (WakeLoadedObject), which took its record.
    if (mode != kAfterLoadReadOnLoadingThread)
        EndLoadRecord();
    m_AwaitsLoadWake = false;
    if (m_InvalidatedAtEdit != s_HierarchyEdits)
    {
        MarkWorldPositionStale();
        InvalidateHierarchyFrom(0, awaitedWake, IsMainThread());
    }
    if ((mode & 1) == 0)
    {
        RecomputeScaleKind();
        SendTransformChanged(kLoadedChanged | kPositionRotationScaleChanged);
    }
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && MessageRegistry::AnyComponentHandles(*gameObject, kMsgOnTransformChanged) ? 8u : 0u;
}

void Transform::SupportedMessagesChanged(uint32_t mask)
{
    m_HasTransformChangedListeners = (mask & 8u) != 0;
    // Rare (components added or removed): every claim ends, not only those above this transform.
    SaturatedSubtrees::DropAll();
}

// Local values

void Transform::NotifyStored(uint32_t mask)
{
    SendTransformChanged(mask);
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    // Childless, so that no cached matrix below was made from it; nothing pending, so that the
    // notice says a move of the position alone.
    if (m_CacheValid && m_PendingChanges == 0 && m_Children.Size() == 0 && m_Father.IsResolved() &&
        m_Father.GetIfResolved() == nullptr)
        t_TranslatedRoot = this;
    NotifyStored(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    NotifyStored(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    RecomputeScaleKind();
    NotifyStored(kPositionRotationScaleChanged);
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotation(QuaternionFromEuler(degrees * 0.017453294f));
}

Vector3f Transform::GetLocalEulerAngles() const
{
    Vector3f radians;
    QuaternionToEuler(NormalizeSafe(m_LocalRotation), radians);
    return radians * 57.295776f;
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalPosition = position;
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalScale = scale;
    RecomputeScaleKind();
    NotifyStored(kPositionRotationScaleChanged);
}

// The setters without notification still clear the cached matrices below, so that world queries
// made before the pending changes are delivered do not answer the old placement.

void Transform::SetLocalPositionWithoutNotify(const Vector3f& position)
{
    if (SqrMagnitude(position - m_LocalPosition) < kUnchangedSquaredDistance)
        return;
    m_LocalPosition = position;
    m_PendingChanges |= kPositionChanged;
    InvalidateHierarchy();
}

void Transform::StoreLocalPositionWithoutNotify(const Vector3f& position)
{
    m_LocalPosition = position;
    InvalidateHierarchy();
}

void Transform::SetLocalRotationWithoutNotify(const Quaternionf& rotation)
{
    if (SqrMagnitude(rotation - m_LocalRotation) < kUnchangedSquaredDistance ||
        SqrMagnitude(rotation + m_LocalRotation) < kUnchangedSquaredDistance)
        return;
    m_LocalRotation = rotation;
    m_PendingChanges |= kRotationChanged;
    InvalidateHierarchy();
}

void Transform::SetLocalScaleWithoutNotify(const Vector3f& scale)
{
    if (SqrMagnitude(scale - m_LocalScale) < kUnchangedSquaredDistance)
        return;
    m_LocalScale = scale;
    m_PendingChanges |= kScaleChanged;
    RecomputeScaleKind();
    InvalidateHierarchy();
}

void Transform::RecomputeScaleKind()
{
    const Vector3f& s = m_LocalScale;
    if (std::fabs(s.x - s.y) < kScaleEpsilon && std::fabs(s.y - s.z) < kScaleEpsilon)
    {
        if (std::fabs(s.x - 1.0f) < kScaleEpsilon)
            m_ScaleKind = kTransformNoScale;
        else
            m_ScaleKind = s.x < 0.0f ? kTransformNonUniformScale | kTransformOddNegativeScale : kTransformUniformScale;
    }
    else
        m_ScaleKind = s.x * s.y * s.z < 0.0f ? kTransformNonUniformScale | kTransformOddNegativeScale
                                             : kTransformNonUniformScale;
}

// World values

Vector3f Transform::GetPosition() const
{
    if (m_WorldPositionStamp == s_WorldPositionEpoch)
        return m_CachedWorldPosition;
    // Stale ancestors are refreshed first, from the top, so that a cached answer's ancestors are all
    // cached. A longer stale chain is left stale (refreshing it costs a walk per level), and so is
    // this answer, as its parent's is not cached.
    const Transform* stale[kMatrixStackSize];
    int count = 0;
    for (const Transform* parent = GetParent();
         parent != nullptr && parent->m_WorldPositionStamp != s_WorldPositionEpoch && count < kMatrixStackSize;
         parent = parent->GetParent())
        stale[count++] = parent;
    if (count < kMatrixStackSize)
        while (count > 0)
            stale[--count]->RefreshWorldPosition();
    return RefreshWorldPosition();
}

Vector3f Transform::RefreshWorldPosition() const
{
    const uint64_t edits = s_PlacementEdits;
    Vector3f position = m_LocalPosition;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
    // An edit of a parent reaches this transform through the parent's children: a parent that does
    // not list it (damaged data before its repair) could move it unseen. A father that could not be
    // resolved may be there on the next walk with no edit here; a walk that loaded objects may have
    // edited the placement on the way.
    // The recorded slot is tried first: holes left by removals move no entry, and closing them on
    // every query amid a long list's removals would be quadratic.
    const Transform* parent = m_Father.GetIfResolved();
    const bool linked = parent == nullptr ? m_Father.IsResolved()
                                          : parent->m_WorldPositionStamp == s_WorldPositionEpoch &&
                                                (ListedAtRecordedSlot(*parent) ||
                                                 parent->FindChildSlot(this) < parent->GetChildrenCount());
    if (linked && edits == s_PlacementEdits)
    {
        m_CachedWorldPosition = position;
        m_WorldPositionStamp = s_WorldPositionEpoch;
    }
    return position;
}

bool Transform::ListedAtRecordedSlot(const Transform& parent) const
{
    return m_SlotParent == &parent && m_SlotInParent < parent.m_Children.Size() &&
           parent.m_Children[m_SlotInParent].GetIfResolved() == this;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        rotation = parent->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
        rotation = parent->m_LocalRotation * rotation;
    }
}

Matrix3x3f Transform::GetWorldRotationAndScale3x3() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    Matrix3x3f local = rotation * scale;
    const Transform* parent = GetParent();
    return parent != nullptr ? parent->GetWorldRotationAndScale3x3() * local : local;
}

Matrix3x3f Transform::GetWorldScale3x3() const
{
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(GetRotation(), rotation);
    rotation.Transpose();
    return rotation * GetWorldRotationAndScale3x3();
}

Vector3f Transform::GetLossyScale() const
{
    Matrix3x3f scale = GetWorldScale3x3();
    return Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
}

void Transform::SetPositionWithoutNotify(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    InvalidateHierarchy();
}

void Transform::SetPosition(const Vector3f& position)
{
    const Transform* parent = GetParent();
    m_LocalPosition = parent != nullptr ? parent->InverseTransformPoint(position) : position;
    NotifyStored(kPositionChanged);
}

void Transform::SetRotationWithoutNotify(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    InvalidateHierarchy();
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = NormalizeSafe(parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation);
    NotifyStored(kRotationChanged);
}

void Transform::SetRotationFromPhysics(const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    m_LocalRotation = parent != nullptr ? Conjugate(parent->GetRotation()) * rotation : rotation;
    NotifyStored(kRotationChanged);
}

void Transform::SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation)
{
    const Transform* parent = GetParent();
    if (parent != nullptr)
    {
        m_LocalPosition = parent->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(parent->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
    InvalidateHierarchy();
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationNoNotify(position, rotation);
    NotifyStored(kPositionChanged | kRotationChanged);
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* level = this; level != nullptr; level = level->GetParent())
        result = level->m_LocalPosition + RotateVectorByQuat(level->m_LocalRotation, Scale(level->m_LocalScale, result));
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    const Transform* parent = GetParent();
    Vector3f local = parent != nullptr ? parent->InverseTransformPoint(point) : point;
    local = RotateVectorByQuat(Conjugate(m_LocalRotation), local - m_LocalPosition);
    if (m_ScaleKind != kTransformNoScale)
        local = Scale(local, InverseScaleSafe(m_LocalScale));
    return local;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVectorByQuat(Conjugate(GetRotation()), direction);
}

void Transform::ComputePositionForLocalPoint(Vector3f& position, const Vector3f& worldTarget,
                                             const Vector3f& localPoint) const
{
    position = worldTarget - TransformPoint(localPoint) + GetPosition();
}

void Transform::MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint)
{
    Vector3f position;
    ComputePositionForLocalPoint(position, worldTarget, localPoint);
    SetPosition(position);
}

void Transform::SetLocalScaleFromWorldMatrix(const Matrix3x3f& worldRotationAndScale)
{
    Matrix3x3f unitScale;
    QuaternionToMatrix3x3(m_LocalRotation, unitScale);
    if (const Transform* parent = GetParent())
        unitScale = parent->GetWorldRotationAndScale3x3() * unitScale;
    // A degenerate parent scale leaves the local scale as it was.
    if (!unitScale.Invert())
        return;
    Matrix3x3f scale = unitScale * worldRotationAndScale;
    m_LocalScale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
    RecomputeScaleKind();
    MarkWorldPositionStale();
}

// Matrices

void Transform::LocalMatrix(Matrix4x4f& matrix) const
{
    if (m_ScaleKind == kTransformNoScale)
        matrix.SetTR(m_LocalPosition, m_LocalRotation);
    else
        matrix.SetTRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
}

TransformScaleKind Transform::ComputeLocalToWorldUncached(Matrix4x4f& matrix) const
{
    LocalMatrix(matrix);
    uint32_t kinds = m_ScaleKind;
    bool oddNegative = (m_ScaleKind & kTransformOddNegativeScale) != 0;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Matrix4x4f product;
        if (parent->m_CacheValid)
        {
            MultiplyMatrices4x4(parent->m_CachedLocalToWorld, matrix, product);
            matrix = product;
            kinds |= parent->m_CachedWorldScaleKind;
            oddNegative ^= (parent->m_CachedWorldScaleKind & kTransformOddNegativeScale) != 0;
            break;
        }
        Matrix4x4f parentLocal;
        parent->LocalMatrix(parentLocal);
        MultiplyMatrices4x4(parentLocal, matrix, product);
        matrix = product;
        kinds |= parent->m_ScaleKind;
        oddNegative ^= (parent->m_ScaleKind & kTransformOddNegativeScale) != 0;
    }
    m_CachedLocalToWorld = matrix;
    m_CachedWorldScaleKind = CombineScaleKind(kinds, oddNegative);
    CacheMade();
    return TransformScaleKind(m_CachedWorldScaleKind);
}

TransformScaleKind Transform::GetLocalToWorldMatrix(Matrix4x4f& matrix) const
{
    if (m_CacheValid)
    {
        matrix = m_CachedLocalToWorld;
        return TransformScaleKind(m_CachedWorldScaleKind);
    }
    // Parents before children, on a fixed stack; a longer invalid chain is closed from above.
    const Transform* stack[kMatrixStackSize];
    int count = 0;
    const Transform* top = this;
    while (top != nullptr && !top->m_CacheValid && count < kMatrixStackSize - 1)
    {
        stack[count++] = top;
        top = top->GetParent();
    }
    if (top != nullptr && !top->m_CacheValid)
    {
        Matrix4x4f ignored;
        top->ComputeLocalToWorldUncached(ignored);
    }
    const Transform* parent = top;
    for (int i = count - 1; i >= 0; --i)
    {
        const Transform* entry = stack[i];
        Matrix4x4f local;
        entry->LocalMatrix(local);
        if (parent != nullptr)
        {
            MultiplyMatrices4x4(parent->m_CachedLocalToWorld, local, entry->m_CachedLocalToWorld);
            entry->m_CachedWorldScaleKind = CombineWithParent(parent->m_CachedWorldScaleKind, entry->m_ScaleKind);
        }
        else
        {
            entry->m_CachedLocalToWorld = local;
            entry->m_CachedWorldScaleKind = CombineWithParent(0, entry->m_ScaleKind);
        }
        entry->CacheMade();
        parent = entry;
    }
    matrix = m_CachedLocalToWorld;
    return TransformScaleKind(m_CachedWorldScaleKind);
}

Matrix4x4f Transform::GetLocalToWorldMatrixByValue() const
{
    Matrix4x4f matrix;
    GetLocalToWorldMatrix(matrix);
    return matrix;
}

void Transform::GetWorldToLocalMatrix(Matrix4x4f& matrix) const
{
    matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (m_ScaleKind != kTransformNoScale)
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseScaleSafe(m_LocalScale));
        matrix = inverseScale * matrix;
    }
    if (const Transform* parent = GetParent())
    {
        Matrix4x4f parentWorldToLocal;
        parent->GetWorldToLocalMatrix(parentWorldToLocal);
        matrix = matrix * parentWorldToLocal;
    }
}

void Transform::GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
}

void Transform::GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix.SetTRInverse(position, rotation);
}

// inverse(TR(world position, world rotation)) * world, without translation: what scale and shear remain.
static Matrix4x4f RemainingScaleMatrix(const Vector3f& position, const Quaternionf& rotation, const Matrix4x4f& world)
{
    Matrix4x4f inverseTR;
    inverseTR.SetTRInverse(position, rotation);
    Matrix4x4f scale = inverseTR * world;
    scale.SetPosition(Vector3f::zero);
    return scale;
}

TransformScaleKind Transform::GetWorldScaleMatrix(Matrix4x4f& matrix) const
{
    Matrix4x4f world;
    TransformScaleKind kind = GetLocalToWorldMatrix(world);
    if ((kind & (kTransformUniformScale | kTransformNonUniformScale)) == 0)
    {
        matrix.SetIdentity();
        return kind;
    }
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    matrix = RemainingScaleMatrix(position, rotation, world);
    return kind;
}

TransformScaleKind Transform::GetWorldMatrixAndScaleKind(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix,
                                                         float& uniformScale) const
{
    LocalMatrix(matrix);
    uniformScale = m_LocalScale.x;
    uint32_t kinds = m_ScaleKind;
    bool oddNegative = (m_ScaleKind & kTransformOddNegativeScale) != 0;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        Matrix4x4f parentLocal;
        parent->LocalMatrix(parentLocal);
        matrix = parentLocal * matrix;
        uniformScale *= parent->m_LocalScale.x;
        kinds |= parent->m_ScaleKind;
        oddNegative ^= (parent->m_ScaleKind & kTransformOddNegativeScale) != 0;
    }
    TransformScaleKind kind = CombineScaleKind(kinds, oddNegative);
    if ((kind & kTransformNonUniformScale) != 0)
    {
        Vector3f position;
        Quaternionf rotation;
        GetPositionAndRotation(position, rotation);
        scaleMatrix = RemainingScaleMatrix(position, rotation, matrix);
        matrix.SetTR(position, rotation);
        uniformScale = 1.0f;
    }
    else
        scaleMatrix.SetIdentity();
    return kind;
}

TransformScaleKind Transform::GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    uint32_t kinds = m_ScaleKind;
    bool oddNegative = (m_ScaleKind & kTransformOddNegativeScale) != 0;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        position = parent->m_LocalPosition +
                   RotateVectorByQuat(parent->m_LocalRotation, Scale(parent->m_LocalScale, position));
        rotation = parent->m_LocalRotation * rotation;
        kinds |= parent->m_ScaleKind;
        oddNegative ^= (parent->m_ScaleKind & kTransformOddNegativeScale) != 0;
    }
    return CombineScaleKind(kinds, oddNegative);
}

// Hierarchy

namespace
{
// What Get gives, when the reference resolves without a load (it is resolved or null, or its
// object is live); false when resolving it might load, which may run anything.
bool ResolvesWithoutLoad(LazyRef<Transform>& reference, Transform*& object)
{
    if (reference.IsResolved())
    {
        object = reference.GetIfResolved();
        return true;
    }
    Object* live = Object::FindByInstanceIDUnlocked(reference.GetInstanceID());
    if (live == nullptr)
        return false;
    // As Get: the pointer is kept only for an object of the class.
    object = ObjectCast<Transform>(live);
    if (object != nullptr)
        reference.Set(object);
    return true;
}
}

int Transform::KnownChildSlot(const Transform* child) const
{
    if (child == nullptr || child->m_SlotParent == nullptr)
        return -1;
    const uint32_t slot = child->m_SlotInParent;
    if (child->m_SlotParent == this)
    {
        if (slot >= m_ChildSlotsKnown)
            return -1;
        if (m_Children[slot].GetIfResolved() == child)
            return int(slot);
    }
    // Recorded for another parent (a child listed by two of them): look through the known entries.
    for (uint32_t i = 0; i < m_ChildSlotsKnown; ++i)
    {
        if (m_Children[i].GetIfResolved() == child)
            return int(i);
    }
    return -1;
}

void Transform::AppendChildEntry(Transform* child)
{
    m_Children.PushBack(LazyRef<Transform>(child));
    NoteComponentSearchEdit();
    m_SlotsRecordedCount = 0;
    m_ChildSlotsPending = false;
    RecordChildSlot(m_Children.Size() - 1, child);
}

void Transform::RecordChildSlot(uint32_t index, Transform* child) const
{
    if (child == nullptr || index != m_ChildSlotsKnown || m_Children[index].GetIfResolved() != child)
        return;
    const uint32_t earlier = child->m_SlotInParent;
    const bool listedEarlier =
        child->m_SlotParent == this && earlier < index && m_Children[earlier].GetIfResolved() == child;
    if (!listedEarlier)
    {
        child->m_SlotParent = this;
        child->m_SlotInParent = index;
    }
    ++m_ChildSlotsKnown;
    // The last child of a list judged from load records took its slot: all stand where the load
    // repair would have recorded them.
    if (m_ChildSlotsPending && m_ChildSlotsKnown == m_Children.Size())
    {
        m_ChildSlotsPending = false;
        m_SlotsRecordedCount = m_ChildSlotsKnown;
        m_RemovedSinceRecorded = 0;
    }
}

void Transform::RecordAcceptedChildSlots() const
{
    // In one pass, so that later edits of a wide list find their children from the recorded slots.
    // Each entry was a live child when the list was accepted; one that might load now (it was
    // destroyed since) ends the pass, and the scan resolves it in its turn.
    while (m_ChildSlotsPending && m_ChildSlotsKnown < m_Children.Size())
    {
        const uint32_t index = m_ChildSlotsKnown;
        Transform* child = nullptr;
        if (!ResolvesWithoutLoad(m_Children[index], child))
            return;
        RecordChildSlot(index, child);
        if (m_ChildSlotsKnown == index)
            return;
    }
}

int Transform::ShiftedChildSlot(const Transform* child) const
{
    if (m_SlotsRecordedCount == 0 || child == nullptr || child->m_SlotParent != this ||
        m_Children.Size() + m_RemovedSinceRecorded != m_SlotsRecordedCount)
        return -1;
    // Every entry is a recorded child, so each is resolved and names a different child, and the
    // recorded slots rise along the list: search them.
    const uint32_t recorded = child->m_SlotInParent;
    uint32_t low = recorded > m_RemovedSinceRecorded ? recorded - m_RemovedSinceRecorded : 0;
    uint32_t high = std::min(recorded + 1, m_Children.Size());
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        const Transform* entry = m_Children[middle].GetIfResolved();
        if (entry == nullptr || entry->m_SlotParent != this)
            return -1;
        if (entry->m_SlotInParent == recorded)
            return entry == child ? int(middle) : -1;
        if (entry->m_SlotInParent < recorded)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

int Transform::FindChildSlot(const Transform* child) const
{
    CloseChildHoles();
    if (m_ChildSlotsPending)
        RecordAcceptedChildSlots();
    const int known = KnownChildSlot(child);
    if (known >= 0)
        return known;
    const int shifted = ShiftedChildSlot(child);
    if (shifted >= 0)
        return shifted;
    // No known entry names the child, and those entries are resolved: a scan from the start would
    // resolve nothing before here.
    for (uint32_t i = m_ChildSlotsKnown; i < m_Children.Size(); ++i)
    {
        Transform* entry = m_Children[i].Get();
        RecordChildSlot(i, entry);
        if (entry == child)
            return int(i);
    }
    return int(m_Children.Size());
}

void Transform::GetChildIDs(InstanceIDList& ids) const
{
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i))
            ids.Add(child->GetInstanceID());
}

Transform* Transform::FindLiveChild(int32_t instanceID) const
{
    Transform* child = StillAlive<Transform>(instanceID);
    return child != nullptr && child->GetParent() == this ? child : nullptr;
}

namespace
{
// -1 is never an instance ID: a hole resolves to nothing wherever it is read.
const int32_t kChildHoleID = -1;

bool IsChildHole(const LazyRef<Transform>& entry)
{
    return !entry.IsResolved() && entry.GetInstanceID() == kChildHoleID;
}
}

void Transform::RemoveChildNoNotify(Transform* child)
{
    // A child amid the list leaves a hole instead of shifting the entries after it, so that
    // removing the children of a long list one by one (a level destroyed in its own order) is not
    // quadratic. No entry moves, so the recorded slots stay true until the holes close.
    int slot = KnownChildSlot(child);
    if (slot < 0)
        slot = FindChildSlot(child);
    if (slot >= int(m_Children.Size()))
        return;
    NoteLinkEdit(child);
    NoteComponentSearchEdit();
    m_ChildSlotsPending = false;
    if (m_SlotsRecordedCount != 0)
        ++m_RemovedSinceRecorded;
    if (uint32_t(slot) + 1 == m_Children.Size())
    {
        m_Children.PopBack();
        m_ChildSlotsKnown = std::min(m_ChildSlotsKnown, uint32_t(slot));
        return;
    }
    m_Children[uint32_t(slot)].SetInstanceID(kChildHoleID);
    ++m_ChildHoles;
}

void Transform::RemoveChildHoles() const
{
    uint32_t kept = 0, firstHole = m_Children.Size();
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        if (IsChildHole(m_Children[i]))
            firstHole = std::min(firstHole, i);
        else
            m_Children[kept++] = m_Children[i];
    }
    m_Children.Resize(kept);
    // As if each entry had been erased at once.
    m_ChildSlotsKnown = std::min(m_ChildSlotsKnown, firstHole);
    m_ChildHoles = 0;
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* level = this; level != nullptr; level = level->GetParent())
    {
        if (level == &other)
            return true;
    }
    return false;
}

int Transform::GetDepth() const
{
    int depth = 0;
    for (const Transform* parent = GetParent(); parent != nullptr; parent = parent->GetParent())
        ++depth;
    return depth;
}

Transform& Transform::GetRoot()
{
    Transform* root = this;
    while (Transform* parent = root->GetParent())
        root = parent;
    return *root;
}

void Transform::SendBeforeParentChange()
{
    const int32_t instanceID = GetInstanceID();
    SendToGameObject(*this, kMsgOnBeforeTransformParentChanged);
    if (IsStillAlive(this, instanceID))
        VisitLiveChildren([](Transform& child) { child.SendBeforeParentChange(); });
}

bool Transform::SetParent(Transform* newParent, int options)
{
    if (GameObjectIsDestroying(this) || GameObjectIsDestroying(newParent))
        return false;
    Transform* oldParent = GetParent();
    if (GameObjectIsActivating(oldParent) || GameObjectIsActivating(newParent))
    {
        ErrorStringObject("Cannot change GameObject hierarchy while activating or deactivating the parent.",
                          GetInstanceID());
        return false;
    }
    // The new parent may not lie in this subtree: that would close a loop.
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;

    const int32_t instanceID = GetInstanceID();
    const int32_t newParentID = newParent != nullptr ? newParent->GetInstanceID() : 0;
    SendBeforeParentChange();
    // Saving may announce a rectangle computed for the first time.
    ReparentPlacement placement{};
    if (IsStillAlive(this, instanceID))
        SaveRectForReparent(placement);
    // Handlers may run script code: the transforms may be gone or the hierarchy changed.
    if (!IsStillAlive(this, instanceID) || (newParent != nullptr && !IsStillAlive(newParent, newParentID)))
        return false;
    if (newParent != nullptr && newParent->IsChildOf(*this))
        return false;
    oldParent = GetParent();
    const int32_t oldParentID = oldParent != nullptr ? oldParent->GetInstanceID() : 0;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    GetPositionAndRotation(worldPosition, worldRotation);
    const Matrix3x3f worldRotationAndScale = GetWorldRotationAndScale3x3();

    if (oldParent != nullptr)
        oldParent->RemoveChildNoNotify(this);
    NoteLinkEdit(this);
    if (newParent != nullptr)
    {
        newParent->AppendChildEntry(this);
    }
    m_Father.Set(newParent);

    if ((options & kWorldPositionStays) != 0)
    {
        SetPositionAndRotationNoNotify(worldPosition, worldRotation);
        SetLocalScaleFromWorldMatrix(worldRotationAndScale);
        // The restore announces what it changes, which may run handlers.
        RestoreRectAfterReparent(placement);
        if (IsStillAlive(this, instanceID))
            SendTransformChanged(kParentingChanged);
    }
    else
        SendTransformChanged(kPositionRotationScaleChanged | kParentingChanged);

    // Each message may run handlers that destroy any of the three transforms.
    if (Transform* liveOldParent = oldParent != nullptr ? StillAlive<Transform>(oldParentID) : nullptr)
        SendToGameObject(*liveOldParent, kMsgOnTransformChildrenChanged);
    if (Transform* liveNewParent = StillAlive<Transform>(newParentID))
        SendToGameObject(*liveNewParent, kMsgOnTransformChildrenChanged);
    if (IsStillAlive(this, instanceID))
        InvalidateHierarchy();
    return true;
}

void Transform::SaveRectForReparent(ReparentPlacement&)
{
}

void Transform::RestoreRectAfterReparent(const ReparentPlacement&)
{
}

void Transform::SetAsFirstSibling()
{
    Transform* parent = GetParent();
    if (parent == nullptr || parent->GetChildrenCount() < 2)
        return;
    const int slot = parent->FindChildSlot(this);
    if (slot == 0 || slot >= parent->GetChildrenCount())
        return;
    NoteHierarchyEdit();
    parent->m_Children.Erase(uint32_t(slot));
    parent->m_Children.Insert(0, LazyRef<Transform>(this));
    parent->ChildrenChangedFrom(0);
    SendTransformChanged(kSiblingOrderChanged);
}

void Transform::RemoveFromParent(bool notify)
{
    if (GetParent() == nullptr)
        return;
    const int32_t instanceID = GetInstanceID();
    const bool sendMessages = notify && GetGameObjectPtr() != nullptr;
    if (sendMessages)
        SendBeforeParentChange();
    // The handlers may have destroyed this transform, or moved it to another parent or to the root.
    Transform* parent = IsStillAlive(this, instanceID) ? GetParent() : nullptr;
    if (parent == nullptr)
        return;
    const int32_t parentID = parent->GetInstanceID();
    parent->RemoveChildNoNotify(this);
    NoteLinkEdit(this);
    m_Father.Set(nullptr);
    if (sendMessages)
    {
        SendTransformChanged(kParentingChanged);
        if (Transform* liveParent = StillAlive<Transform>(parentID))
            SendToGameObject(*liveParent, kMsgOnTransformChildrenChanged);
    }
}

void Transform::UnlinkFromHierarchy()
{
    RemoveFromParent(false);
    CloseChildHoles();
    NoteLinkEdit(this);
    m_Father.Set(nullptr);
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child != nullptr && child->GetParent() == this)
        {
            child->EndLoadRecord();
            child->m_Father.Set(nullptr);
            // Its cached world matrix was made under this transform.
            child->InvalidateHierarchy();
        }
    }
    m_Children.ClearAndRelease();
    ChildrenChangedFrom(0);
}

Transform* Transform::FindTransformByPathRecursive(const char* path)
{
    struct Nesting
    {
        Nesting() { ++s_PathSearchNesting; }
        ~Nesting() { --s_PathSearchNesting; }
    } nesting;
    if (s_PathSearchNesting > kMaxPathNesting)
        return nullptr;
    if (path == nullptr || *path == '\0')
        return this;
    if (*path == '/')
        return FindByPath(path);

    const size_t length = SegmentLength(path);
    const char* rest = path[length] == '/' ? path + length + 1 : path + length;
    if (length == 2 && path[0] == '.' && path[1] == '.')
    {
        Transform* parent = GetParent();
        if (path[length] == '\0')
            return parent;
        return parent != nullptr ? parent->FindTransformByPathRecursive(rest) : nullptr;
    }
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Transform* child = GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr || !NameMatchesSegment(childObject->GetName(), path, length))
            continue;
        if (path[length] == '\0')
            return child;
        if (Transform* found = child->FindTransformByPathRecursive(rest))
            return found;
    }
    return nullptr;
}

Transform* Transform::FindByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool absolute = *path == '/';
    if (absolute)
        ++path;
    GameObjectLists* lists = GetGameObjectLists();
    if (*path == '\0' || lists == nullptr)
        return nullptr;
    const size_t length = SegmentLength(path);
    const char* rest = path[length] == '/' ? path + length + 1 : path + length;
    for (List<GameObject>* list : {&lists->tagged, &lists->untagged})
    {
        for (ListNode<GameObject>* node = list->First(); node != nullptr; node = list->Next(*node))
        {
            GameObject& gameObject = *node->GetOwner();
            if (!NameMatchesSegment(gameObject.GetName(), path, length))
                continue;
            Transform* transform = gameObject.FindTransform();
            if (transform == nullptr || (absolute && transform->GetParent() != nullptr))
                continue;
            Transform* found = *rest == '\0' && path[length] == '\0' ? transform : transform->FindTransformByPathRecursive(rest);
            // What counts is the found transform's activity: an inactive child below an active root is not found.
            GameObject* foundObject = found != nullptr ? found->GetGameObjectPtr() : nullptr;
            if (foundObject != nullptr && foundObject->IsActiveInHierarchy())
                return found;
        }
    }
    return nullptr;
}

void Transform::BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data)
{
    const int32_t instanceID = GetInstanceID();
    NoteForeignCode();
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(message, data);
    if (IsStillAlive(this, instanceID))
        VisitLiveChildren([&](Transform& child) { child.BroadcastMessageToHierarchy(message, data); });
}

// Notification

// A walk over a transform's children (see VisitLiveChildren) on this thread, innermost first. Until
// foreign code runs, the children lists stay as they were and a walk reads its list in place; the
// first foreign code takes the instance IDs of the children every walk has still to visit.
struct Transform::ChildWalk
{
    explicit ChildWalk(const Transform& walked) : parent(walked), outer(t_Innermost) { t_Innermost = this; }
    ~ChildWalk()
    {
        t_Innermost = outer;
        if (outer == nullptr)
            std::vector<int32_t>().swap(t_ListedIDs);
    }
    ChildWalk(const ChildWalk&) = delete;
    ChildWalk& operator=(const ChildWalk&) = delete;

    // The walks that read their lists in place are the innermost ones: a walk that listed its
    // children saw foreign code, and so did every walk around it.
    static void NoteForeignCode()
    {
        for (ChildWalk* walk = t_Innermost; walk != nullptr && !walk->listed; walk = walk->outer)
        {
            walk->listed = true;
            walk->parentID = walk->parent.GetInstanceID();
            walk->firstID = t_ListedIDs.size();
            for (uint32_t i = walk->next; i < walk->parent.m_Children.Size(); ++i)
                if (Transform* child = walk->parent.m_Children[i].GetIfResolved())
                    t_ListedIDs.push_back(child->GetInstanceID());
            walk->endID = t_ListedIDs.size();
        }
    }

    const Transform& parent;
    ChildWalk* const outer;
    uint32_t next = 0; // the next entry to visit, while not listed
    bool listed = false;
    int32_t parentID = 0;
    // The listed IDs, in t_ListedIDs (kept until the outermost walk ends).
    size_t firstID = 0;
    size_t endID = 0;
    static thread_local ChildWalk* t_Innermost;
    static thread_local std::vector<int32_t> t_ListedIDs;
};

thread_local Transform::ChildWalk* Transform::ChildWalk::t_Innermost = nullptr;
thread_local std::vector<int32_t> Transform::ChildWalk::t_ListedIDs;

void Transform::SendTransformChanged(uint32_t mask)
{
    mask |= m_PendingChanges;
    m_PendingChanges = 0;
    MarkWorldPositionStale();
    // Before any handler runs: one that edits the transform sends a notice of its own.
    if (t_TranslatedRoot == this)
    {
        m_CachedLocalToWorld.SetPosition(m_LocalPosition);
        t_TranslatedRoot = nullptr;
    }
    else
        m_CacheValid = false;
    // On the main thread, as every notice: a scroll marks every row of its list in this walk, most
    // of them listed already.
    m_HasChanged = true;
    if (!s_ChangeRecord.ListsForEveryReader(m_ChangeRecordIndex))
        MarkChanged(true);
    // Every step below may run handlers that destroy this transform or change its children.
    const int32_t instanceID = GetInstanceID();
    if (m_HasTransformChangedListeners || (mask & kParentingChanged) != 0)
    {
        ++s_NoticesWithMessages;
        // The transform-changed handlers alone count as others' code only where they move something
        // (counted below): the walks under way take their children's IDs all the same.
        if ((mask & (kParentingChanged | kSiblingOrderChanged)) != 0)
            NoteForeignCode();
        else
            ChildWalk::NoteForeignCode();
        if (GameObject* gameObject = GetGameObjectPtr())
        {
            if (m_HasTransformChangedListeners)
            {
                MessageData data{kMessageParameterInteger, intptr_t(mask), nullptr};
                const uint64_t edits = s_PlacementEdits;
                gameObject->SendMessageToComponents(kMsgOnTransformChanged, data);
                if (s_PlacementEdits != edits)
                    s_EditsByOthers.fetch_add(1, std::memory_order_relaxed);
                if (!IsStillAlive(this, instanceID))
                    return;
            }
            if ((mask & (kParentingChanged | kSiblingOrderChanged)) != 0 && GetGameObjectPtr() != nullptr)
            {
                GetGameObjectPtr()->UpdateActiveAfterParentChange();
                if (!IsStillAlive(this, instanceID) || GetGameObjectPtr() == nullptr)
                    return;
                MessageData data = MakeEmptyMessageData();
                GetGameObjectPtr()->SendMessageToComponents(kMsgOnTransformParentChanged, data);
                if (!IsStillAlive(this, instanceID))
                    return;
            }
        }
    }
    if (m_Children.Size() < SaturatedSubtrees::kChildrenAtLeast || (mask & (kParentingChanged | kSiblingOrderChanged)) != 0)
    {
        VisitLiveChildren([mask](Transform& child) { child.SendTransformChanged(mask | kPositionChanged); });
        return;
    }
    // A walk below changes nothing where the subtree still carries the last walk's marks; a walk
    // that ran no one's code and sent no message leaves them on every transform it reached.
    // (Notices are sent on the main thread alone: a load's read, on its thread, sends none.) Out
    // of line, with a walk of its own: every other transform's walk stays inlined here.
    const auto claimedWalk = [this, mask, instanceID]() __attribute__((noinline))
    {
        if (SaturatedSubtrees::Holds(*this))
            return;
        const auto counts = []
        {
            return std::array<uint64_t, 5>{s_HierarchyEdits, s_ChangeRecord.marked, s_ChangeRecord.first,
                                           s_NoticesWithMessages, s_EditsByOthers.load(std::memory_order_relaxed)};
        };
        const std::array<uint64_t, 5> before = counts();
        VisitLiveChildren([mask](Transform& child) { child.SendTransformChanged(mask | kPositionChanged); });
        if (counts() == before && IsStillAlive(this, instanceID))
            SaturatedSubtrees::Add(*this);
    };
    claimedWalk();
}

void Transform::SendPendingChanges()
{
    if (m_PendingChanges != 0)
    {
        SendTransformChanged(m_PendingChanges);
        return;
    }
    VisitLiveChildren([](Transform& child) { child.SendPendingChanges(); });
}

void Transform::NoteForeignCode()
{
    s_EditsByOthers.fetch_add(1, std::memory_order_relaxed);
    ChildWalk::NoteForeignCode();
}

uint64_t TransformEditsByOthers()
{
    return s_EditsByOthers.load(std::memory_order_relaxed);
}

template <class Visit>
void Transform::VisitLiveChildren(Visit visit)
{
    const auto visitListed = [this, &visit](const auto& ids, size_t first, size_t end, int32_t parentID)
    {
        // ids may grow (and move) during a visit: read by index.
        for (size_t i = first; i < end; ++i)
        {
            if (!IsStillAlive(this, parentID))
                return;
            if (Transform* child = FindLiveChild(ids[i]))
                visit(*child);
        }
    };
    CloseChildHoles();
    // Most transforms are leaves, and every change to one ends here: no walk to set up.
    if (m_Children.Size() == 0)
        return;
    // Resolving an entry may load, which may run anything: such a list is taken as IDs at once.
    if (std::any_of(m_Children.begin(), m_Children.end(), [](const LazyRef<Transform>& entry) { return !entry.IsResolved(); }))
    {
        NoteForeignCode();
        const int32_t parentID = GetInstanceID();
        std::vector<int32_t> ids;
        for (int i = 0; i < GetChildrenCount(); ++i)
            if (Transform* child = GetChild(i))
                ids.push_back(child->GetInstanceID());
        visitListed(ids, 0, ids.size(), parentID);
        return;
    }
    ChildWalk walk(*this);
    while (!walk.listed && walk.next < m_Children.Size())
    {
        Transform* child = m_Children[walk.next].GetIfResolved();
        // A parent link still to resolve is checked as after foreign code (resolving it may load).
        if (child != nullptr && !child->m_Father.IsResolved())
        {
            NoteForeignCode();
            break;
        }
        ++walk.next;
        if (child != nullptr && child->m_Father.GetIfResolved() == this)
            visit(*child);
    }
    if (walk.listed)
        visitListed(ChildWalk::t_ListedIDs, walk.firstID, walk.endID, walk.parentID);
}

void Transform::InvalidateHierarchy()
{
    // Called by every setter that stores pending changes: the subtrees above lose their claims.
    SaturatedSubtrees::Undone(*this, [](const Transform& transform, bool& resolved)
                              {
                                  resolved = transform.m_Father.IsResolved();
                                  return transform.m_Father.GetIfResolved();
                              });
    MarkWorldPositionStale();
    InvalidateHierarchyFrom(0, false, IsMainThread());
}

// Recursion serves every real hierarchy; past this depth the walk is iterative and remembers what
// it visited, so a loop in damaged child lists ends and a very deep chain cannot exhaust the stack.
constexpr int kDeepInvalidationDepth = 1024;
// How many entries ahead a walk of a child list fetches the child it will visit.
constexpr uint32_t kChildPrefetchDistance = 4;

uint64_t Transform::GetPlacementEdits()
{
    return s_PlacementEdits;
}

void Transform::NoteHierarchyEdit()
{
    ++s_HierarchyEdits;
    ++s_PlacementEdits;
    ++s_WorldPositionEpoch;
}

void Transform::NoteMarkCleared()
{
    ++s_HierarchyEdits;
}

void Transform::NoteLinkEdit(Transform* child)
{
    ++s_HierarchyEdits;
    ++s_PlacementEdits;
    if (child != nullptr)
    {
        child->EndLoadRecord();
        child->MarkWorldPositionStale();
    }
}

void Transform::MarkWorldPositionStale()
{
    ++s_PlacementEdits;
    if (m_WorldPositionStamp != s_WorldPositionEpoch)
        return;
    m_WorldPositionStamp = 0;
    if (m_Children.Size() == 0)
        return;
    // Each transform is pushed once, when its stamp is cleared, so a loop in damaged child lists
    // ends. An entry not resolved names no cached transform: caching resolves the parent's entry.
    // A large subtree is not walked to the end: a new epoch marks every answer stale at once, which
    // costs less than a second walk beside the change notification's (a move of a level's root).
    constexpr size_t kMarkedBeforeNewEpoch = 64;
    thread_local std::vector<Transform*> pending;
    pending.assign(1, this);
    for (size_t marked = 0; !pending.empty(); ++marked)
    {
        if (marked == kMarkedBeforeNewEpoch)
        {
            ++s_WorldPositionEpoch;
            pending.clear();
            return;
        }
        const Transform* transform = pending.back();
        pending.pop_back();
        for (const LazyRef<Transform>& entry : transform->m_Children)
        {
            Transform* child = entry.GetIfResolved();
            if (child != nullptr && child->m_WorldPositionStamp == s_WorldPositionEpoch)
            {
                child->m_WorldPositionStamp = 0;
                pending.push_back(child);
            }
        }
    }
}

void Transform::InvalidateHierarchyFrom(int depth, bool leaveAwaitingChildren, bool onMainThread)
{
    m_CacheValid = false;
    // Most of a walk's transforms are listed already (a setter's walk runs again below the same
    // transform): the record's test is made here, where it is inlined.
    if (onMainThread && s_ChangeRecord.ListsForEveryReader(m_ChangeRecordIndex))
        m_HasChanged = true;
    else
        MarkChanged(onMainThread);
    m_InvalidatedAtEdit = s_HierarchyEdits;
    if (depth == kDeepInvalidationDepth)
    {
        InvalidateDeepSubtree();
        return;
    }
    // A freshly loaded subtree is cold: the first children are fetched together, then each visit
    // fetches the child a few places ahead (in a tree of few children, the first ones are all).
    const auto prefetchChild = [this](uint32_t index)
    {
        if (index < m_Children.Size())
            if (const Transform* ahead = m_Children[index].GetIfResolved())
            {
                // Every line the visit below touches: the ID, the flags, the links, the stamp.
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->m_CacheValid, 1);
                __builtin_prefetch(&ahead->m_Father);
                __builtin_prefetch(&ahead->m_InvalidatedAtEdit, 1);
            }
    };
    CloseChildHoles();
    for (uint32_t i = 0; i < kChildPrefetchDistance; ++i)
        prefetchChild(i);
    // A child that names another parent (damaged data before its repair) is not of this subtree.
    bool leftChildren = false;
    // Children judged from their records and unchanged since: one whose record still stands awaits
    // its wake with its read's marks and is live, and names this parent or, its record accepted,
    // the parent that accepted it (another one leaves it out of this subtree anyway). It is left to
    // its wake-up, even a leaf, as a visit here would fetch it cold.
    const bool leaveRecordedChildren = leaveAwaitingChildren && m_ChildSlotsPending;
    const int32_t instanceID = GetInstanceID();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        if (leaveRecordedChildren)
        {
            const LazyRef<Transform>& entry = m_Children[uint32_t(i)];
            if (!entry.IsResolved() && LoadRecords::StandsBelow(entry.GetInstanceID(), instanceID))
            {
                leftChildren = true;
                continue;
            }
        }
        prefetchChild(uint32_t(i) + kChildPrefetchDistance);
        Transform* child = GetChild(i);
        if (child != nullptr && child->m_Father.GetInstanceID() == GetInstanceID())
        {
            // A leaf costs its wake-up what its visit here costs: it is marked here.
            if (leaveAwaitingChildren && child->m_AwaitsLoadWake && !child->m_CacheValid &&
                child->m_Children.Size() != 0)
                leftChildren = true;
            else
                child->InvalidateHierarchyFrom(depth + 1, false, onMainThread);
        }
        else if (child == nullptr && !m_Children[uint32_t(i)].IsNull())
            NoteHierarchyEdit(); // it may resolve later: the walk did not reach all of the subtree
    }
    // The marks below stand once the children left here have woken, not yet.
    if (leftChildren)
        m_InvalidatedAtEdit = 0;
}

void Transform::InvalidateDeepSubtree()
{
    std::unordered_set<Transform*> visited{this};
    std::vector<Transform*> pending{this};
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        transform->m_CacheValid = false;
        transform->MarkChanged();
        transform->m_InvalidatedAtEdit = s_HierarchyEdits;
        for (int i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild(i);
            if (child != nullptr && child->m_Father.GetInstanceID() == transform->GetInstanceID() && visited.insert(child).second)
                pending.push_back(child);
            else if (child == nullptr && !transform->m_Children[uint32_t(i)].IsNull())
                NoteHierarchyEdit();
        }
    }
}

// Load repair

bool Transform::BreakParentCycle()
{
    // A resolution along the walk may load, which may edit the hierarchy: the chain is known sound
    // only as of the edit count it was walked at.
    const uint64_t editsAtStart = s_HierarchyEdits;
    // Most chains end within a few levels, or at an ancestor checked since the last edit (a load
    // checks parents first): only a long one is walked again with a record.
    const int kShortChain = 1024;
    int depth = 0;
    const Transform* top = this;
    while (depth <= kShortChain && top->m_ParentChainCheckedAtEdit != s_HierarchyEdits)
    {
        const Transform* parent = top->GetParent();
        if (parent == nullptr)
            break;
        top = parent;
        ++depth;
    }
    if (depth <= kShortChain)
    {
        NoteParentChainSound(*top, editsAtStart);
        return false;
    }
    // Walk up; the first link that points back into the walked chain closes a loop.
    std::unordered_set<const Transform*> visited;
    for (Transform* level = this; level != nullptr; level = level->GetParent())
    {
        visited.insert(level);
        Transform* parent = level->GetParent();
        if (parent == nullptr)
        {
            NoteParentChainSound(*level, editsAtStart);
            break;
        }
        if (visited.count(parent) == 0)
            continue;
        ErrorStringObject("CheckConsistency: Transform parent chain loops back to itself; detaching it from its parent",
                          level->GetInstanceID());
        parent->RemoveChildNoNotify(level);
        NoteHierarchyEdit();
        level->EndLoadRecord();
        level->m_Father.Set(nullptr);
        return true;
    }
    return false;
}

void Transform::NoteParentChainSound(const Transform& top, uint64_t editsAtStart)
{
    // Sound when the walk reached a checked ancestor, or a root that names no parent: one whose
    // parent merely failed to load may gain it later, and that load closes no edit count.
    const bool endsSound = top.m_ParentChainCheckedAtEdit == s_HierarchyEdits || top.m_Father.GetInstanceID() == 0;
    if (endsSound && s_HierarchyEdits == editsAtStart)
        m_ParentChainCheckedAtEdit = s_HierarchyEdits;
}

void Transform::CheckConsistency()
{
    // A repair (or whatever a resolution loaded) may change what caches made below gave: the
    // wake-up then walks the whole subtree.
    const uint64_t editsAtStart = s_HierarchyEdits;
    // Waking: its parent's repair, if later, visits it. A parent that accepted this transform from
    // its record, with no edit since, is alive, has a sound parent chain and lists it: the link to
    // it, the one the record holds, needs neither the walk nor the lookup below (nor its resolution).
    const bool acceptedByParent = m_AwaitsLoadWake && LoadRecords::TakeAcceptance(GetInstanceID(), s_HierarchyEdits);
    // A loop through this transform's parents is broken before anything is woken: relinking the
    // component wakes it, and a wake-up walks the children, which would go round the loop for ever.
    if (acceptedByParent)
        m_ParentChainCheckedAtEdit = s_HierarchyEdits;
    else
        BreakParentCycle();
    Super::CheckConsistency();
    if (!LocalValuesNeedNoRepair(m_LocalRotation, m_LocalPosition, m_LocalScale))
    {
        const Quaternionf storedRotation = m_LocalRotation;
        const Vector3f storedPosition = m_LocalPosition, storedScale = m_LocalScale;
        for (float* value : {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                             &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                             &m_LocalScale.y, &m_LocalScale.z})
            ZeroIfNotFinite(*value);
        m_LocalRotation = NormalizeSafe(m_LocalRotation);
        // Every write of the scale recomputes its kind, the read's too: only a scale zeroed here needs it.
        const bool scaleChanged = std::memcmp(&storedScale, &m_LocalScale, sizeof storedScale) != 0;
        if (scaleChanged)
            RecomputeScaleKind();
        // A cache made from the stored values is no longer what they give.
        if (scaleChanged || std::memcmp(&storedRotation, &m_LocalRotation, sizeof storedRotation) != 0 ||
            std::memcmp(&storedPosition, &m_LocalPosition, sizeof storedPosition) != 0)
            NoteHierarchyEdit();
    }

    const bool listedByParent = acceptedByParent && s_HierarchyEdits == editsAtStart;
    if (Transform* father = listedByParent ? nullptr : GetParent())
    {
        if (father->FindChildSlot(this) == father->GetChildrenCount())
        {
            NoteHierarchyEdit();
            father->AppendChildEntry(this);
        }
    }
    RemoveBadChildEntries();
    if (s_HierarchyEdits != editsAtStart)
    {
        EndLoadRecord();
        m_AwaitsLoadWake = false;
    }
}

// A child whose own link names no parent or another one goes: the child's view wins, so the parent
// and children links always describe the same tree. So do entries that cannot be loaded and repeats.
// Entries are resolved and judged in list order, and the messages come in that order, as a pass that
// looks at each entry and then at every later one gives them; the work here is linear.
void Transform::RemoveBadChildEntries()
{
    CloseChildHoles();
    // Most transforms have no children: the record of an empty sound list, unchanged.
    if (m_Children.Size() == 0)
    {
        ForgetChildSlotsFrom(0);
        m_RemovedSinceRecorded = 0;
        return;
    }
    if (JudgeChildrenFromLoadRecords())
        return;
    // Up to the first child that stays, each entry is resolved and judged on its own.
    while (m_Children.Size() != 0)
    {
        Transform* child = m_Children[0].Get();
        if (child == nullptr)
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", GetInstanceID());
        else if (child->GetParent() != this)
            ErrorStringObject("CheckConsistency: Transform child has another parent", child->GetInstanceID());
        else
            break;
        NoteHierarchyEdit();
        m_Children.Erase(0);
    }
    ChildrenChangedFrom(0);
    // The resolve pass and the sound list's check below in one walk, as long as no resolution can
    // load: a lookup of a live object has no other effect, so resolving an entry's child and its
    // parent link before the next entry gives what the two passes give. The slots recorded before
    // a stop are the ones the two passes record again.
    if (RecordSlotsOfSoundChildList(true))
        return;
    // Then every later entry is resolved, in order, before any of them is judged.
    for (uint32_t i = 1; i < m_Children.Size(); ++i)
        m_Children[i].Get();
    if (RecordSlotsOfSoundChildList(false))
        return;

    enum Verdict : uint8_t
    {
        kKeep,
        kKeepRepeated,
        kRepeat,
        kCannotLoad,
        kOtherParent
    };
    struct Judged
    {
        Verdict verdict;
        int32_t childID;
    };
    std::vector<Judged> judged;
    judged.reserve(m_Children.Size());
    std::vector<LazyRef<Transform>> kept;
    kept.reserve(m_Children.Size());
    std::vector<size_t> keptEntry; // the entry each kept child came from
    keptEntry.reserve(m_Children.Size());
    for (uint32_t i = 0; i < m_Children.Size(); ++i)
    {
        Transform* child = m_Children[i].Get();
        if (child == nullptr)
        {
            judged.push_back({kCannotLoad, 0});
            continue;
        }
        if (child->GetParent() != this)
        {
            judged.push_back({kOtherParent, child->GetInstanceID()});
            continue;
        }
        const uint32_t slot = child->m_SlotInParent;
        if (child->m_SlotParent == this && slot < kept.size() && kept[slot].GetIfResolved() == child)
        {
            judged[keptEntry[slot]].verdict = kKeepRepeated;
            judged.push_back({kRepeat, 0});
            continue;
        }
        child->m_SlotParent = this;
        child->m_SlotInParent = uint32_t(kept.size());
        keptEntry.push_back(judged.size());
        kept.push_back(LazyRef<Transform>(child));
        judged.push_back({kKeep, child->GetInstanceID()});
    }
    // The children are final before any message: a log handler may destroy one of them, which then
    // leaves this list as it would any other time.
    if (kept.size() != m_Children.Size())
    {
        NoteHierarchyEdit();
        NoteComponentSearchEdit();
        m_Children.Assign(kept.data(), kept.data() + kept.size());
    }
    m_ChildSlotsKnown = uint32_t(m_Children.Size());
    m_SlotsRecordedCount = uint32_t(m_Children.Size());
    m_RemovedSinceRecorded = 0;
    m_ChildSlotsPending = false;
    const int32_t instanceID = GetInstanceID();
    for (const Judged& entry : judged)
    {
        if (entry.verdict == kCannotLoad)
            ErrorStringObject("CheckConsistency: Transform child can't be loaded", instanceID);
        else if (entry.verdict == kOtherParent)
            ErrorStringObject("CheckConsistency: Transform child has another parent", entry.childID);
        else if (entry.verdict == kKeepRepeated)
            ErrorStringObject("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                              entry.childID);
    }
}

bool Transform::JudgeChildrenFromLoadRecords()
{
    // Each entry names, by ID, a transform whose record names this one, and no ID twice (they rise
    // along the list, or a short list's sorted IDs differ). A record shows the transform alive with
    // the parent link it was read with (see LoadRecords), and an ID names one live object at a time:
    // when the map holds an object for the ID, it is that transform. Every entry then resolves to a
    // child of this one without a load and the pass below would keep all of them, log nothing and
    // only record their slots, which the first search of the list does for all (FindChildSlot).
    const uint32_t count = m_Children.Size();
    const int32_t instanceID = GetInstanceID();
    std::atomic<uint32_t>* records = LoadRecords::Table();
    if (count == 0 || instanceID <= 0 || records == nullptr || g_InstanceIDMap == nullptr)
        return false;
    constexpr uint32_t kSortedAtMost = 32;
    int32_t sorted[kSortedAtMost];
    bool rising = true;
    int32_t previous = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const LazyRef<Transform>& entry = m_Children[i];
        const int32_t childID = entry.IsResolved() ? 0 : entry.GetInstanceID();
        if (childID <= 0 || LoadRecords::ParentOf(records, childID) != instanceID)
            return false;
        rising = rising && childID > previous;
        if (!rising && count > kSortedAtMost)
            return false;
        if (count <= kSortedAtMost)
            sorted[i] = childID;
        previous = childID;
    }
    if (!rising)
    {
        std::sort(sorted, sorted + count);
        if (std::adjacent_find(sorted, sorted + count) != sorted + count)
            return false;
    }
    // Not yet registered (read after this load's objects went to the map), its resolution would load.
    if (!g_InstanceIDMap->HoldsEach(count, [this](size_t i) { return m_Children[uint32_t(i)].GetInstanceID(); }))
        return false;
    // With this transform's own chain sound now, each child's chain is, through the link its record
    // holds: the children's wakes answer from their records (see LoadRecords).
    if (m_ParentChainCheckedAtEdit == s_HierarchyEdits)
    {
        const uint32_t stamp = LoadRecords::StampFor(s_HierarchyEdits);
        for (const LazyRef<Transform>& entry : m_Children)
            LoadRecords::Accept(records, entry.GetInstanceID(), stamp);
    }
    m_ChildSlotsKnown = 0;
    m_SlotsRecordedCount = 0;
    m_RemovedSinceRecorded = 0;
    m_ChildSlotsPending = true;
    return true;
}

bool Transform::RecordSlotsOfSoundChildList(bool onlyLive)
{
    // The judging pass below in the usual case, where every entry stays: each child is resolved,
    // names this parent and is listed once. It records the same slots, without the pass's lists.
    // With onlyLive, entries and parent links are resolved here when their objects are live, and
    // the check stops at one whose resolution might load (which may run anything).
    const uint32_t count = m_Children.Size();
    // The children of a freshly loaded parent are cold, and each is judged by two of its lines: the
    // header (its class) and its parent link. They are fetched a few entries ahead, through the map
    // for an entry not resolved yet; only addresses are formed, so an entry naming an object of
    // another class, or none, costs a wasted fetch at most.
    const uintptr_t fatherOffset = reinterpret_cast<uintptr_t>(&m_Father) - reinterpret_cast<uintptr_t>(this);
    // Inlined: a call to a function that only fetches counts as pure, and gcc drops it.
    const auto prefetchEntry = [this, count, fatherOffset](uint32_t index) __attribute__((always_inline))
    {
        if (index >= count)
            return;
        const LazyRef<Transform>& entry = m_Children[index];
        const Object* object = entry.IsResolved() ? entry.GetIfResolved()
                                                  : Object::FindByInstanceIDUnlocked(entry.GetInstanceID());
        if (object == nullptr)
            return;
        __builtin_prefetch(object);
        __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(object) + fatherOffset), 1);
    };
    for (uint32_t i = 0; i < kChildPrefetchDistance; ++i)
        prefetchEntry(i);
    for (uint32_t i = 0; i < count; ++i)
    {
        prefetchEntry(i + kChildPrefetchDistance);
        Transform* child = m_Children[i].GetIfResolved();
        Transform* father = nullptr;
        if (onlyLive)
        {
            if (!ResolvesWithoutLoad(m_Children[i], child) || child == nullptr ||
                !ResolvesWithoutLoad(child->m_Father, father))
                return false;
        }
        else if (child != nullptr)
            father = child->GetParent();
        if (child == nullptr || father != this)
            return false;
        const uint32_t slot = child->m_SlotInParent;
        if (child->m_SlotParent == this && slot < i && m_Children[slot].GetIfResolved() == child)
            return false;
        child->m_SlotParent = this;
        child->m_SlotInParent = i;
    }
    m_ChildSlotsKnown = count;
    m_SlotsRecordedCount = count;
    m_RemovedSinceRecorded = 0;
    m_ChildSlotsPending = false;
    return true;
}

// Links between two transforms of one game object when one of them is dropped.
void MoveTransformLinks(Transform& source, Transform& destination, bool fullCopy)
{
    const Quaternionf rotation = source.GetLocalRotation();
    const Vector3f position = source.GetLocalPosition();
    const Vector3f scale = source.GetLocalScale();
    destination.SetHasTransformChangedListeners(source.HasTransformChangedListeners());
    // Damaged data may make the destination a child of the source: merged, it would be its own
    // parent, and its link would outlive the source.
    if (source.GetInstanceID() != 0 && destination.GetParentInstanceID() == source.GetInstanceID())
        destination.SetParentInternal(nullptr);

    if (Transform* parent = source.GetParent())
    {
        source.SetParentInternal(nullptr);
        Transform::TransformList& siblings = parent->GetChildrenInternal();
        const int slot = parent->FindChildSlot(&source);
        if (slot < int(siblings.Size()))
        {
            if (destination.GetParent() != nullptr)
                parent->RemoveChildNoNotify(&source);
            else
            {
                siblings[uint32_t(slot)].Set(&destination);
                parent->ChildrenChangedFrom(uint32_t(slot));
                destination.SetParentInternal(parent);
            }
        }
    }

    // Damaged data may also close a loop through the merge: the source's parent or one of its children
    // may lie above the destination. A link that would close one is not made; the transform is a root.
    std::unordered_set<const Transform*> above; // the destination's ancestors
    for (Transform* level = destination.GetParent(); level != nullptr && above.insert(level).second;
         level = level->GetParent())
    {
        if (level != &destination)
            continue;
        if (Transform* parent = destination.GetParent())
            parent->RemoveChildNoNotify(&destination);
        destination.SetParentInternal(nullptr);
        above.clear();
        break;
    }

    Transform::TransformList& children = source.GetChildrenInternal();
    for (uint32_t i = 0; i < children.Size(); ++i)
    {
        Transform* child = children[i].Get();
        if (child == nullptr || child == &destination)
            continue;
        if (above.count(child) != 0)
            child->SetParentInternal(nullptr);
        else if (destination.FindChildSlot(child) == destination.GetChildrenCount())
        {
            child->SetParentInternal(&destination);
            destination.GetChildrenInternal().PushBack(LazyRef<Transform>(child));
        }
    }
    children.ClearAndRelease();
    source.ChildrenChangedFrom(0);
    destination.ChildrenChangedFrom(uint32_t(destination.GetChildrenCount()));
    if (fullCopy)
    {
        // Pending bits only: the next notification delivers them. Before the source is forgotten
        // among the children below: setting the values invalidates the destination's subtree, which
        // resolves its child entries, and one naming the still live source would keep its pointer.
        destination.SetLocalPositionWithoutNotify(position);
        destination.AddPendingChanges(kPositionChanged);
        destination.SetLocalRotationWithoutNotify(rotation);
        destination.SetLocalScaleWithoutNotify(scale);
        destination.AddPendingChanges(kRotationChanged | kScaleChanged);
        destination.RecomputeScaleKind();
    }
    // Damaged data may list the source among the children of a transform that is not its parent,
    // the destination's among them. The source goes after this: such an entry names it by ID again,
    // as one never resolved does, so that the list's check finds it cannot be loaded instead of
    // following a pointer to freed memory.
    const auto forgetSourceAmongChildren = [&source](Transform& transform)
    {
        Transform::TransformList& list = transform.GetChildrenInternal();
        for (uint32_t i = 0; i < list.Size(); ++i)
            if (list[i].GetIfResolved() == &source)
                list[i].SetInstanceID(source.GetInstanceID());
    };
    forgetSourceAmongChildren(destination);
    // In damaged data a transform may also name the source as parent without being among its
    // children; its link would outlive the source. It names the destination instead, which takes
    // it in when it wakes, as any child whose parent does not list it.
    if (source.GetInstanceID() != 0)
    {
        std::vector<Object*> transforms;
        Object::FindObjectsOfClassID(Transform::kClassID, &transforms, false);
        for (Object* object : transforms)
        {
            Transform& other = static_cast<Transform&>(*object);
            if (&other == &source)
                continue;
            forgetSourceAmongChildren(other);
            if (other.GetParentInstanceID() == source.GetInstanceID())
                other.SetParentInternal(above.count(&other) != 0 ? nullptr : &destination);
        }
    }
}

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaTransformValue);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaTransformValue);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaTransformValue);
    [[maybe_unused]] bool mayBeInHierarchy = false;
    if constexpr (TransferFunction::IsReading())
        mayBeInHierarchy = LocalValuesRead(transfer.GetOptions());
    // A clone's hierarchy is linked by the cloner.
    if ((transfer.GetOptions() & kTransferObjectCopy) != 0)
        return;
    CloseChildHoles();
    // A remapping pass decides after the walk whether its results are kept; every other
    // transfer reads or writes the list in place.
    bool storeBack = TransferFunction::IsReading();
    if constexpr (TransferFunction::IsRemapping())
    {
        std::vector<LazyRef<Transform>> children(m_Children.begin(), m_Children.end());
        transfer.Transfer(children, "m_Children", kMetaLinkReference);
        storeBack = transfer.WritesBack();
        if (storeBack)
            m_Children.Assign(children.data(), children.data() + children.size());
    }
    else
        transfer.Transfer(m_Children, "m_Children", kMetaLinkReference);
    if (storeBack)
    {
        NoteSearchEditOfRead(transfer.GetOptions());
        ForgetChildSlotsFrom(0);
    }
    transfer.Transfer(m_Father, "m_Father", kMetaFatherReference);
    if constexpr (TransferFunction::IsReading())
        LinksRead(mayBeInHierarchy, transfer.GetOptions());
    else if (storeBack)
    {
        m_WorldPositionStamp = 0;
        m_ParentChainCheckedAtEdit = 0;
        EndLoadRecord();
        if (IsMainThread())
        {
            m_AwaitsLoadWake = false;
            NoteHierarchyEdit();
        }
    }
}

bool Transform::LocalValuesRead(uint32_t options)
{
    // Asked once: the answer cannot change within the read. Values read onto a transform of a
    // hierarchy (a copy of serialized state) move its subtree; an object a load made for the read,
    // not registered yet (the loading thread reads no other), is in no hierarchy yet.
    const bool mayBeInHierarchy = (options & kTransferObjectNotRegistered) == 0 && IsMainThread();
    RecomputeScaleKind();
    if (mayBeInHierarchy)
        MarkWorldPositionStale();
    else
        m_WorldPositionStamp = 0;
    return mayBeInHierarchy;
}

void Transform::LinksRead(bool mayBeInHierarchy, uint32_t options)
{
    m_WorldPositionStamp = 0;
    m_ParentChainCheckedAtEdit = 0;
    // A load's new objects join a hierarchy through the load repair's edits, marked as an
    // invalidation walk would leave them. Only one made for this read keeps a record: no one else
    // can reach it before it is registered, which comes after the read.
    EndLoadRecord();
    m_AwaitsLoadWake = !mayBeInHierarchy;
    if (!mayBeInHierarchy && (options & kTransferObjectNotRegistered) != 0)
        LoadRecords::Keep(GetInstanceID(), m_Father.GetInstanceID());
    if (mayBeInHierarchy)
        NoteHierarchyEdit();
    else
    {
        m_CacheValid = false;
        MarkChanged();
    }
}

bool Transform::ReadStoredForm(Object& object, StoredFormReader& reader)
{
    // Transfer's fields, in its order: the game object, the local values, the children, the parent.
    StoredReference gameObject, father;
    Quaternionf rotation;
    Vector3f position, scale;
    static_assert(sizeof rotation == 16 && sizeof position == 12, "stored as their bytes");
    uint32_t childCount = 0;
    const uint8_t* children = nullptr;
    if (!reader.Read(gameObject) || !reader.Read(rotation) || !reader.Read(position) || !reader.Read(scale) ||
        !reader.ReadRun(childCount, children, sizeof(StoredReference)) || !reader.Read(father) || !reader.AtEnd())
        return false;
    // The steps of Transfer's read, references converted in field order.
    Transform& transform = static_cast<Transform&>(object);
    transform.SetGameObjectInstanceID(reader.InstanceIDOf(gameObject));
    transform.m_LocalRotation = rotation;
    transform.m_LocalPosition = position;
    transform.m_LocalScale = scale;
    const bool mayBeInHierarchy = transform.LocalValuesRead(reader.GetOptions());
    transform.CloseChildHoles();
    // Most transforms have no children, and a new one has no list to drop.
    if (childCount != 0 || transform.m_Children.Size() != 0)
        transform.m_Children.resize(childCount);
    for (uint32_t i = 0; i < childCount; ++i)
        transform.m_Children[i].SetInstanceID(reader.InstanceIDOf(children + size_t(i) * sizeof(StoredReference)));
    NoteSearchEditOfRead(reader.GetOptions());
    transform.ForgetChildSlotsFrom(0);
    transform.m_Father.SetInstanceID(reader.InstanceIDOf(father));
    transform.LinksRead(mayBeInHierarchy, reader.GetOptions());
    return true;
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Transform)
OVRIN_INSTANTIATE_TRANSFER(Transform)

void RegisterClassCallbacks_Transform()
{
    RegisterClassCallbacks(Transform::kClassID, &Transform::RegisterClass, nullptr, nullptr, nullptr);
    RegisterStoredFormRead(Transform::kClassID, &Transform::ReadStoredForm);
}
