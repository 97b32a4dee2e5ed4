#pragma once
// Transform: places a game object in the scene. It holds a local position, rotation and scale
// relative to its parent, the ordered list of its children, and a lazily computed local-to-world
// matrix. The scene hierarchy is nothing but these parent and children links. Changes are reported
// to the components of the game object ("OnTransformChanged") only when one of them listens.
// Main thread only.

#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/ObjectModel/Serialize/StoredFormReader.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"
#include "Runtime/ObjectModel/Math/Matrix3x3.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Math/Rect.h"
#include "Runtime/ObjectModel/Math/Vector3.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class InstanceIDList;

// The class ID of the canvas's rectangle transform, the one other transform class a game object may
// hold. Class IDs are fixed by the file format, so the core's rules test against it without
// knowing the class.
constexpr int kRectTransformClassID = 224;

// What changed, as the integer data of "OnTransformChanged".
enum TransformChangeMask : uint8_t
{
    kPositionChanged = 0x1,
    kRotationChanged = 0x2,
    kScaleChanged = 0x8,
    kPositionRotationScaleChanged = 0xB,
    kParentingChanged = 0x20,
    kLoadedChanged = 0x40,
    kSiblingOrderChanged = 0x80,
};

// Scale of a local scale or of a world matrix: 0 none, 1 uniform, 2 non-uniform, bit 4 mirrored.
enum TransformScaleKind : uint8_t
{
    kTransformNoScale = 0,
    kTransformUniformScale = 1,
    kTransformNonUniformScale = 2,
    kTransformOddNegativeScale = 4,
};

// What a transform class with a rectangle keeps across a parent change: its world position and its
// rectangle as they were before the move.
struct ReparentPlacement
{
    Vector3f worldPosition;
    Rectf rect;
};

// SetParent options.
enum SetParentOption
{
    kWorldPositionStays = 1,
    kLocalPositionStays = 2,
};

class Transform : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(Transform, Component, 4)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    // The read of Transfer, into a transform just made for it, from its stored form in place (see
    // StoredFormReader); false, and the transform unchanged, when the form does not fill the bytes.
    static bool ReadStoredForm(Object& object, StoredFormReader& reader);
    using TransformList = DynamicArray<LazyRef<Transform>>;

    // Zero position and scale: the identity values come from Reset.
    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    // Identity values, then notifies with 11 when attached.
    void Reset() override;
    // Invalidates the hierarchy's caches and notifies with 0x4B.
    void AfterLoad(int mode) override;
    // Load repair: non-finite values become 0, the father lists this transform, the children lists
    // hold no unloadable, foreign or repeated entries, and no parent chain loops.
    void CheckConsistency() override;
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesChanged(uint32_t mask) override;

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // Normalised (identity under length 1e-5).
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& degrees);
    Vector3f GetLocalEulerAngles() const;
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // For animation writers: store only changes of at least 1e-5 and collect a pending bit.
    void SetLocalPositionWithoutNotify(const Vector3f& position);
    // q and -q are the same rotation: neither counts as a change.
    void SetLocalRotationWithoutNotify(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotify(const Vector3f& scale);

    // World values.
    // Cached per transform: an edit marks only the edited transform's subtree stale.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Vector3f GetLossyScale() const;
    void SetPosition(const Vector3f& position);
    void SetPositionWithoutNotify(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationWithoutNotify(const Quaternionf& rotation);
    // Un-normalised product, notified.
    void SetRotationFromPhysics(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationNoNotify(const Vector3f& position, const Quaternionf& rotation);
    Vector3f TransformPoint(const Vector3f& point) const;
    // A scale component of magnitude 1e-5 or less divides to 0 instead of infinity.
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    // Moves the transform so that localPoint lands on worldTarget.
    void MoveLocalPointTo(const Vector3f& worldTarget, const Vector3f& localPoint);
    void ComputePositionForLocalPoint(Vector3f& position, const Vector3f& worldTarget, const Vector3f& localPoint) const;
    Matrix3x3f GetWorldRotationAndScale3x3() const;
    Matrix3x3f GetWorldScale3x3() const;

    // Matrices. The local-to-world matrix is cached; the others are computed on each call.
    TransformScaleKind GetLocalToWorldMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrixByValue() const;
    void GetWorldToLocalMatrix(Matrix4x4f& matrix) const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const;
    TransformScaleKind GetWorldScaleMatrix(Matrix4x4f& matrix) const;
    TransformScaleKind GetWorldMatrixAndScaleKind(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    TransformScaleKind GetPositionRotationAndScaleKind(Vector3f& position, Quaternionf& rotation) const;
    TransformScaleKind GetScaleKind() const { return TransformScaleKind(m_ScaleKind); }
    void RecomputeScaleKind();

    // Hierarchy.
    Transform* GetParent() const { return m_Father.Get(); }
    // The parent's instance ID, resolving nothing.
    int32_t GetParentInstanceID() const { return m_Father.GetInstanceID(); }
    int GetChildrenCount() const
    {
        CloseChildHoles();
        return int(m_Children.Size());
    }
    // No bounds check.
    Transform* GetChild(int index) const
    {
        CloseChildHoles();
        return m_Children[uint32_t(index)].Get();
    }
    // For appending children and for edits followed by ChildrenChangedFrom.
    TransformList& GetChildrenInternal()
    {
        CloseChildHoles();
        NoteHierarchyEdit();
        NoteComponentSearchEdit();
        m_ChildSlotsPending = false;
        return m_Children;
    }
    // Entries from index on were replaced, removed or moved outside the functions below.
    void ChildrenChangedFrom(uint32_t index)
    {
        NoteComponentSearchEdit();
        ForgetChildSlotsFrom(index);
    }
    // The slots recorded from index on are no longer known; for a change no search needs to count.
    void ForgetChildSlotsFrom(uint32_t index)
    {
        m_ChildSlotsKnown = std::min(m_ChildSlotsKnown, index);
        m_SlotsRecordedCount = 0;
        m_ChildSlotsPending = false;
    }
    void SetParentInternal(Transform* parent)
    {
        NoteLinkEdit(this);
        m_Father.Set(parent);
    }
    // Refused (false, nothing changed) while a game object involved is being destroyed or a parent's
    // game object is being activated, and when the new parent lies in this transform's subtree.
    bool SetParent(Transform* newParent, int options = kWorldPositionStays);
    // SetParent saves what a derived class keeps across the move before it, and restores it after a
    // move that keeps the world placement. The plain transform keeps nothing.
    virtual void SaveRectForReparent(ReparentPlacement& saved);
    virtual void RestoreRectAfterReparent(const ReparentPlacement& saved);
    void SetAsFirstSibling();
    // Takes the transform out of its parent's children and clears m_Father before any message, so
    // that a handler destroying the old parent leaves no link to it.
    void RemoveFromParent(bool notify);
    // Cuts every link to and from this transform, without messages: it leaves its parent's children
    // and its children become roots. For a transform destroyed without its game object's hierarchy.
    void UnlinkFromHierarchy();
    // Removes the first entry naming child, without messages.
    void RemoveChildNoNotify(Transform* child);
    // For walks whose steps may run handlers: the IDs of the children listed now, and the transform
    // an ID names when it is still alive and still a child of this one (else null).
    void GetChildIDs(InstanceIDList& ids) const;
    Transform* FindLiveChild(int32_t instanceID) const;
    // The index of the first entry naming child, or the count when there is none. Entries are
    // resolved in order up to the match, as a scan from the start would (and those of a list judged
    // from load records all at once, as far as they resolve without a load).
    int FindChildSlot(const Transform* child) const;
    // True when other is this transform or one of its ancestors.
    bool IsChildOf(const Transform& other) const;
    int GetDepth() const;
    Transform& GetRoot();
    // "a/b" below this transform; ".." is the parent; a leading "/" searches from the scene roots.
    Transform* FindTransformByPathRecursive(const char* path);
    // From the roots of the active game objects, tagged first.
    static Transform* FindByPath(const char* path);
    // Depth first, this game object first.
    void BroadcastMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // Notification.
    void SendTransformChanged(uint32_t mask);
    void SendPendingChanges();
    // Called before code of others may run amid a notification walk (a message's handlers,
    // activation, a load): the walks under way take their children's instance IDs, to look each
    // up again before its turn.
    static void NoteForeignCode();
    // Clears the cached matrices of this transform and its subtree. Each transform is visited once
    // even when damaged data, not yet repaired, lists a transform among its own descendants.
    void InvalidateHierarchy();
    // Counts every edit of a local value or parent link anywhere (main thread): unchanged between
    // two reads, no transform moved in between.
    static uint64_t GetPlacementEdits();
    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed)
    {
        if (!changed)
        {
            NoteMarkCleared();
            EndLoadRecord();
            m_HasChanged = false;
        }
        else
            MarkChanged();
    }
    // The change record: the transforms whose changed mark was set since a mark of the record, so
    // that a reader of the marks of many transforms (the UI kit's panels) visits only those. Each
    // transform is listed once after the latest mark taken; marks set off the main thread are only
    // counted, and a reader then looks at every transform.
    struct ChangeRecordMark
    {
        uint64_t recorded = 0;
        uint64_t unrecorded = 0;
    };
    // Main thread.
    static ChangeRecordMark MarkChangeRecord();
    // Appends the transforms alive whose changed mark was set since the mark, each once (its mark
    // may have been cleared since); false, nothing appended, when every transform may have been
    // marked since (the record was cut short, or marks were set off the main thread). Main thread;
    // the pointers hold until code runs that may destroy objects.
    static bool CollectChangedSince(const ChangeRecordMark& since, std::vector<Transform*>& changed);
    // Whether this transform's changed mark was set since the mark, though it may have been cleared
    // since (a reader of several of its marks: each reader's clear hides the mark from the next);
    // true too when the record cannot tell (as CollectChangedSince fails). Main thread.
    bool ListedSince(const ChangeRecordMark& since) const;
    uint8_t GetPendingChanges() const { return m_PendingChanges; }
    void AddPendingChanges(uint8_t mask) { m_PendingChanges |= mask; }
    bool HasTransformChangedListeners() const { return m_HasTransformChangedListeners; }
    void SetHasTransformChangedListeners(bool listeners) { m_HasTransformChangedListeners = listeners; }
    bool IsCacheValid() const { return m_CacheValid; }

    // Local scale from a world rotation-and-scale, keeping the world rotation.
    void SetLocalScaleFromWorldMatrix(const Matrix3x3f& worldRotationAndScale);

protected:
    // For a derived class that places the transform itself: stores the value exactly, marks the
    // subtree's cached matrices stale and leaves the notice (and its pending bit) to the caller.
    void StoreLocalPositionWithoutNotify(const Vector3f& position);

private:
    // What a read under the transfer options does once the local values are in: answers whether
    // the transform may be in a hierarchy.
    bool LocalValuesRead(uint32_t options);
    // What a read does once the parent link is in, with LocalValuesRead's answer and the options.
    void LinksRead(bool mayBeInHierarchy, uint32_t options);
    // This transform's load record (see LoadRecords in the source) no longer describes it: its parent
    // link, its marks or its life changed. Records are kept only with the wait for a load's wake.
    void EndLoadRecord() const
    {
        if (m_AwaitsLoadWake)
            ForgetLoadRecord(GetInstanceID());
    }
    static void ForgetLoadRecord(int32_t instanceID);
    // The load repair of the children list from the children's load records, touching no child:
    // true when each entry is a live child of this transform listed once (see CheckConsistency).
    bool JudgeChildrenFromLoadRecords();
    // With leaveAwaitingChildren (a load's wake-up), a child that still awaits its own wake-up
    // with the marks of its read is left to it, with its subtree. onMainThread is asked once by
    // the walk's caller: a setter's walk visits the whole subtree, and the question is a call into
    // the thread library.
    void InvalidateHierarchyFrom(int depth, bool leaveAwaitingChildren, bool onMainThread);
    // A link of a parent and a child changed, on the main thread: subtrees walked before may hold
    // transforms the walk did not reach.
    // Also marks every cached world position stale: for edits whose reach is not one known subtree.
    static void NoteHierarchyEdit();
    // A changed mark was cleared, on the main thread: as a hierarchy edit for the walks and claims
    // (their marks no longer stand), but no placement changed, so cached world positions stay.
    static void NoteMarkCleared();
    // The link of child (may be null) to its parent changed: its subtree's world positions are stale.
    static void NoteLinkEdit(Transform* child);
    // Sets the changed mark and lists the transform in the change record.
    void MarkChanged();
    void MarkChanged(bool onMainThread);
    // Takes the transform's entry out of the change record (main thread).
    void LeaveChangeRecord() const;
    // The cache was made from the current values and links.
    void CacheMade() const;
    // This transform's cached world position and those below it are stale. The walk stops at a
    // transform already stale: a cached transform's ancestors are always cached (see GetPosition).
    void MarkWorldPositionStale();
    // The walk up the parents, cached when the parent's answer is cached and lists this transform.
    Vector3f RefreshWorldPosition() const;
    // True when the parent's entry at this transform's recorded slot names it; loads nothing.
    bool ListedAtRecordedSlot(const Transform& parent) const;
    void InvalidateDeepSubtree();

    void SendBeforeParentChange();
    // Visits the children listed now, for walks whose steps may run handlers: a child destroyed or
    // moved elsewhere meanwhile is skipped, and the walk ends when this transform is destroyed.
    template <class Visit>
    void VisitLiveChildren(Visit visit);
    struct ChildWalk;
    void NotifyStored(uint32_t mask);
    TransformScaleKind ComputeLocalToWorldUncached(Matrix4x4f& matrix) const;
    void LocalMatrix(Matrix4x4f& matrix) const;
    // Repairs a parent chain that leads back into itself; true when one was broken.
    bool BreakParentCycle();
    // Marks this transform's parent chain, walked up to top since editsAtStart, as free of loops.
    void NoteParentChainSound(const Transform& top, uint64_t editsAtStart);
    // The child's recorded first slot in this transform's children, or -1 when it is not recorded.
    int KnownChildSlot(const Transform* child) const;
    // The child's slot found from its recorded slot when only removals happened since the children
    // were all recorded, or -1.
    int ShiftedChildSlot(const Transform* child) const;
    void CloseChildHoles() const
    {
        if (m_ChildHoles != 0)
            RemoveChildHoles();
    }
    void RemoveChildHoles() const;
    // Appends child's entry and records its slot; the list's earlier record of slots no longer holds.
    void AppendChildEntry(Transform* child);
    // Takes entry index, resolved to child (may be null), into the known slots when it is next.
    void RecordChildSlot(uint32_t index, Transform* child) const;
    // Records the slots of a list judged from load records, as far as its entries resolve without a load.
    void RecordAcceptedChildSlots() const;
    // The load repair of the children list (see CheckConsistency).
    void RemoveBadChildEntries();
    // True (and the slots recorded) when every entry is a resolved child of this listed once.
    bool RecordSlotsOfSoundChildList(bool onlyLive);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    mutable Matrix4x4f m_CachedLocalToWorld;
    mutable uint8_t m_CachedWorldScaleKind = 0;
    mutable bool m_CacheValid = false;
    bool m_HasChanged = false;
    uint8_t m_PendingChanges = kPositionRotationScaleChanged;
    uint8_t m_ScaleKind = 0;
    bool m_HasTransformChangedListeners = false;
    // Read on the loading thread and not yet woken, with the marks an invalidation walk leaves
    // (cache invalid, changed) and no repair of its values or links since: a parent's wake-up
    // leaves its subtree to its own wake-up (see AfterLoad).
    bool m_AwaitsLoadWake = false;
    // The children list was judged from its children's load records, their slots not recorded yet:
    // the first search of the list records them all in one pass, extending m_ChildSlotsKnown, and the
    // list counts as recorded by the load repair (m_SlotsRecordedCount) once all are. Any edit of the
    // list clears it.
    mutable bool m_ChildSlotsPending = false;
    // Entries removed from amid the list are first left as holes (see RemoveChildNoNotify), closed
    // before anything but the removal itself reads the list: m_ChildHoles counts them.
    mutable TransformList m_Children;
    mutable uint32_t m_ChildHoles = 0;
    LazyRef<Transform> m_Father;
    // Finding a child among many siblings without a scan: the entries before m_ChildSlotsKnown are
    // resolved and each names a child whose m_SlotParent is this transform and whose m_SlotInParent
    // is its first entry here. Edits of the children lower the count to the first entry touched.
    mutable uint32_t m_ChildSlotsKnown = 0;
    mutable uint32_t m_SlotInParent = 0;
    mutable const Transform* m_SlotParent = nullptr;
    // When the load repair recorded every child (no repeats), and since then entries were only
    // removed through RemoveChildNoNotify: the recorded slots still rise along the list and each
    // child stands at most m_RemovedSinceRecorded before its recorded slot. 0 when not so.
    mutable uint32_t m_SlotsRecordedCount = 0;
    mutable uint32_t m_RemovedSinceRecorded = 0;
    // The hierarchy edit count when an invalidation walk last reached this transform, 0 once its
    // cache is made again: while it is current, the walk's marks stand on the whole subtree below.
    mutable uint64_t m_InvalidatedAtEdit = 0;
    // The hierarchy edit count when this transform's parent chain was found to end at a root: while
    // it is current, no link changed since and the chain still has no loop.
    uint64_t m_ParentChainCheckedAtEdit = 0;
    // GetPosition's last answer, current while the stamp equals the world position epoch (0: stale).
    mutable uint64_t m_WorldPositionStamp = 0;
    mutable Vector3f m_CachedWorldPosition;
    // One more than the index of its entry in the change record, 0 for none: the entry there names it.
    mutable uint32_t m_ChangeRecordIndex = 0;
};

// Combined kind of a chain of local kinds (mirrored when an odd number of levels are).
TransformScaleKind CombineScaleKind(uint32_t orOfKinds, bool oddNegative);

// Moves links (parent slot, children) from source to destination; with fullCopy also the local
// position, rotation and scale, as pending changes.
void MoveTransformLinks(Transform& source, Transform& destination, bool fullCopy);

void RegisterClassCallbacks_Transform();
