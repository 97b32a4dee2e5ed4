/*
 * Clones a single object, or a game object with its components and children, in passes joined by
 * one TempRemapTable of source and clone IDs. Bare clones are made and recorded first, then each
 * source's state is serialized, read into its clone and its references redirected through the
 * table, and last the clones are woken. Several steps can run script code that destroys objects,
 * so identities are kept as instance IDs and looked up again afterwards.
 * CloneObjectAtPositionRotation stops before the waking, which its caller must do with the same
 * table.
 */
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"

#include "Runtime/ObjectModel/BaseClasses/ObjectBuckets.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/GameObjects/BlockMemoryCacheWriter.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <algorithm>
#include <string>

namespace
{
constexpr uint32_t kInitialRemapCapacity = 64;
constexpr const char* kCloneSuffix = "(Clone)";

// The live object of an instance ID, or the one loaded for it; script code may have destroyed it.
Object* LookUp(int32_t instanceID)
{
    return instanceID != 0 ? Object::FindOrLoadByInstanceID(instanceID) : nullptr;
}

void NameClone(Object& clone)
{
    clone.SetName((std::string(clone.GetName()) + kCloneSuffix).c_str());
}

// One object's state: written by the source's transfer into the blocks, read back by the clone's,
// then the clone's references are remapped (the transfers take the remap's options).
void CopySerializedStateThroughBlocks(Object& source, Object& clone, BlockMemoryCacheWriter& blocks,
                                      PPtrRemapTransfer& remap)
{
    const uint32_t options = remap.GetOptions();
    BinaryWriteTransfer write(options);
    CachedWriter& writer = write.GetCachedWriter();
    writer.InitWrite(blocks);
    source.VirtualTransfer(write);
    const size_t length = writer.GetPosition();
    writer.CompleteWriting();

    // The block list and length are taken only now, since completing the write can still change
    // both. The reader uses the blocks where they lie, so they must not be resized before
    // reader.End.
    MemoryCacherReadBlocks cacher(blocks.GetBlockCount() != 0 ? blocks.GetBlocks() : nullptr,
                                  size_t(blocks.GetFileLength()), size_t(BlockMemoryCacheWriter::kBlockSize));
    BinaryReadTransfer read(options);
    CachedReader& reader = read.GetCachedReader();
    reader.InitRead(cacher, 0, length);
    clone.VirtualTransfer(read);
    reader.End();

    // Up to here the clone's references still name the source's objects; this pass replaces those
    // that have a pair in the table.
    clone.VirtualTransfer(remap);
}
}

TempRemapTable::TempRemapTable() : m_Pairs(kMemTempAlloc)
{
}

// Appends without searching. IDs in strictly ascending order leave the table settled; after 10 and
// 20, a 15 or a second 20 marks it, and the sort waits for the next lookup.
void TempRemapTable::Insert(int32_t sourceID, int32_t cloneID)
{
    if (!m_Unsettled && m_Pairs.Size() != 0 && m_Pairs.Back().first >= sourceID)
        m_Unsettled = true;
    m_Pairs.PushBack(Pair{sourceID, cloneID});
}

// Sorts and drops duplicates only when an insert broke the order, so a run of lookups sorts at
// most once. Pairs (30, 7), (10, 8), (30, 9) become (10, 8), (30, 7).
const DynamicArray<TempRemapTable::Pair>& TempRemapTable::Settled() const
{
    if (!m_Unsettled)
        return m_Pairs;
    m_Unsettled = false;
    // Stable, so that of a source inserted twice the first pair stays.
    std::stable_sort(m_Pairs.begin(), m_Pairs.end(),
                     [](const Pair& a, const Pair& b) { return a.first < b.first; });
    Pair* kept = std::unique(m_Pairs.begin(), m_Pairs.end(),
                             [](const Pair& a, const Pair& b) { return a.first == b.first; });
    m_Pairs.Resize(uint32_t(kept - m_Pairs.begin()));
    return m_Pairs;
}

int32_t TempRemapTable::Find(int32_t sourceID) const
{
    const DynamicArray<Pair>& pairs = Settled();
    const Pair* place = std::lower_bound(pairs.begin(), pairs.end(), sourceID,
                                         [](const Pair& pair, int32_t key) { return pair.first < key; });
    return place != pairs.end() && place->first == sourceID ? place->second : 0;
}

// An object outside the cloned set has no pair and keeps its ID, so the clone goes on sharing it
// with the source.
int32_t RemapFunctorTempRemapTable::MapInstanceID(int32_t instanceID, uint32_t)
{
    const int32_t cloneID = m_Table.Find(instanceID);
    return cloneID != 0 ? cloneID : instanceID;
}

// Makes an object of the same class without the source's state, which CopyStateIntoClones brings
// later. A script instance is made here only when both sides are script behaviours and the hook is
// set. The result is null if creation failed or script code destroyed the clone.
Object* CloneProduceSameClass(Object& source)
{
    Object* clone = Object::CreateByClassID(source.GetClassID(), 0, kMemBaseObject, kCreateObjectDefault);
    Component* cloneBehaviour = DynamicCastToMonoBehaviour(clone);
    Component* sourceBehaviour = DynamicCastToMonoBehaviour(&source);
    auto reloadClonedScript = GetScriptComponentHooks().reloadClonedScript;
    if (cloneBehaviour == nullptr || sourceBehaviour == nullptr || reloadClonedScript == nullptr)
        return clone;
    // Creating the script instance runs script code, which may destroy either object; the caller
    // checks the source.
    const int32_t cloneID = clone->GetInstanceID();
    reloadClonedScript(*cloneBehaviour, *sourceBehaviour);
    return LookUp(cloneID);
}

// Clones depth first: the game object, its components in order, then each child by recursion. The
// returned transform only serves the parent's linking; null does not mean that nothing was made,
// as pairs recorded before an early return stay in the table.
Transform* CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table)
{
    GameObject* clone = ObjectCast<GameObject>(
        Object::CreateByClassID(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    const int32_t sourceID = gameObject.GetInstanceID();
    const int32_t cloneID = clone->GetInstanceID();
    const int32_t transformID = transform != nullptr ? transform->GetInstanceID() : 0;
    table.Insert(sourceID, cloneID);

    // Script code run by a clone's script instance may destroy any object, a source component or
    // child among them: the lists are walked by the identities they held before it ran.
    DynamicArray<int32_t> componentIDs(kMemTempAlloc);
    componentIDs.Reserve(uint32_t(gameObject.GetComponentCount()));
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (Component* component = gameObject.GetComponentAtIndex(i))
            componentIDs.PushBack(component->GetInstanceID());
    for (const int32_t componentID : componentIDs)
    {
        Component* component = DynamicCastToComponent(LookUp(componentID));
        if (component == nullptr || component->GetGameObjectPtr() != &gameObject)
            continue;
        Component* componentClone = DynamicCastToComponent(CloneProduceSameClass(*component));
        // Only addresses are compared, because script code may have left both pointers dangling;
        // if either object is gone, the walk cannot go on.
        if (LookUp(sourceID) != &gameObject || LookUp(cloneID) != clone)
            return nullptr;
        if (componentClone == nullptr)
            continue;
        clone->AddComponentToList(*componentClone);
        table.Insert(componentID, componentClone->GetInstanceID());
    }

    if (transform == nullptr || LookUp(transformID) != transform)
        return nullptr;
    // The clone's transform was made by the component loop above, where it is one component among
    // the others.
    Transform* cloneTransform = clone->FindTransform();
    if (cloneTransform == nullptr)
        return nullptr;
    const int32_t cloneTransformID = cloneTransform->GetInstanceID();
    DynamicArray<int32_t> childIDs(kMemTempAlloc);
    childIDs.Reserve(uint32_t(transform->GetChildrenCount()));
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        if (Transform* child = transform->GetChild(i))
            childIDs.PushBack(child->GetInstanceID());
    cloneTransform->GetChildrenInternal().Reserve(childIDs.Size());
    for (const int32_t childID : childIDs)
    {
        Transform* child = ObjectCast<Transform>(LookUp(childID));
        // A child that script code moved to another parent is passed over, like one destroyed.
        GameObject* childObject =
            child != nullptr && child->GetParent() == transform ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        Transform* childClone = CloneGameObjectHierarchy(*childObject, childObject->FindTransform(), table);
        if (LookUp(cloneTransformID) != cloneTransform)
            return nullptr;
        // With the source transform gone its children can't be checked any more, but the clone's
        // transform is still there, so it is returned for its parent to link.
        if (LookUp(transformID) != transform)
            return cloneTransform;
        if (childClone == nullptr)
            continue;
        childClone->SetParentInternal(cloneTransform);
        cloneTransform->GetChildrenInternal().PushBack(childClone);
    }
    return cloneTransform;
}

// A component stands for its whole game object, so asking to clone one clones its siblings and
// children too. An object with no game object, a component without one included, is cloned alone.
void CollectAndCloneHierarchy(Object& source, TempRemapTable& table)
{
    table.Reserve(kInitialRemapCapacity);
    GameObject* gameObject = ObjectCast<GameObject>(&source);
    if (gameObject == nullptr)
        if (Component* component = DynamicCastToComponent(&source))
            gameObject = component->GetGameObjectPtr();
    if (gameObject != nullptr)
    {
        CloneGameObjectHierarchy(*gameObject, gameObject->FindTransform(), table);
        return;
    }
    // Making the clone may run script code that destroys the source.
    const int32_t sourceID = source.GetInstanceID();
    if (Object* clone = CloneProduceSameClass(source))
        table.Insert(sourceID, clone->GetInstanceID());
}

// The clones are made before any state is copied, since the first object may refer to the last and
// the remap needs that pair. The source's ID is read up front because script code may destroy it,
// and it also picks the result: a component as source gives back that component's clone.
Object* CloneObjectsAndRemap(Object& source, TempRemapTable& table)
{
    const int32_t sourceID = source.GetInstanceID();
    CollectAndCloneHierarchy(source, table);
    CopyStateIntoClones(table);
    return LookUp(table.Find(sourceID));
}

void CopyStateIntoClones(const TempRemapTable& table)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    RemapFunctorTempRemapTable functor(table);
    PPtrRemapTransfer remap(kTransferObjectCopy, true);
    remap.SetFunctor(&functor);
    // For behaviours whose script fields were copied straight from the source's instance: a stream
    // of them would be written, read back and remapped only to give the same values.
    PPtrRemapTransfer remapOthers(kTransferObjectCopy | kTransferScriptFieldsApart, true);
    remapOthers.SetFunctor(&functor);
    const auto copyScriptFields = GetScriptComponentHooks().copyClonedScriptFields;
    for (const TempRemapTable::Pair& pair : table)
    {
        // Either side may be gone: script code ran while the clones were made.
        Object* original = LookUp(pair.first);
        Object* clone = LookUp(pair.second);
        if (original == nullptr || clone == nullptr)
            continue;
        Component* sourceBehaviour = DynamicCastToMonoBehaviour(original);
        Component* cloneBehaviour = DynamicCastToMonoBehaviour(clone);
        const bool fieldsCopied = sourceBehaviour != nullptr && cloneBehaviour != nullptr && copyScriptFields != nullptr &&
                                  copyScriptFields(*cloneBehaviour, *sourceBehaviour, remap);
        // A reference's wrapper may load its object, which may run script code.
        if (fieldsCopied && ((original = LookUp(pair.first)) == nullptr || (clone = LookUp(pair.second)) == nullptr))
            continue;
        // The remap chosen also gives the write and read their options, so the three transfers
        // agree on whether script fields are kept apart.
        CopySerializedStateThroughBlocks(*original, *clone, blocks, fieldsCopied ? remapOthers : remap);
    }
}

// Living clones are all gathered before the first one wakes. Their hide flags are cleared,
// whatever the source's state carried.
void AwakeClonedObjects(TempRemapTable& table)
{
    ObjectBuckets buckets(kMemTempAlloc);
    buckets.ReserveAllButFirst(table.Size());
    for (const TempRemapTable::Pair& pair : table)
    {
        Object* clone = Object::FindByInstanceIDUnlocked(pair.second);
        if (clone == nullptr)
            continue;
        clone->SetHideFlags(0);
        buckets.Add(*clone);
    }
    buckets.AwakeInOrder(kAfterLoadCloned);
}

namespace
{
// Waking runs script code, which may destroy the clone it returns.
Object* AwakeAndLookUp(TempRemapTable& table, Object* clone)
{
    // The ID is kept because the pointer may dangle after waking. A null clone still has the table
    // woken, as other clones may be in it.
    const int32_t cloneID = clone != nullptr ? clone->GetInstanceID() : 0;
    AwakeClonedObjects(table);
    return cloneID != 0 ? Object::FindByInstanceIDUnlocked(cloneID) : nullptr;
}
}

Object* CloneObject(Object& source)
{
    TempRemapTable table;
    Object* clone = CloneObjectsAndRemap(source, table);
    // Named before waking, so that script code run then already sees the suffix.
    if (clone != nullptr)
        NameClone(*clone);
    return AwakeAndLookUp(table, clone);
}

// Places the clone before it is woken, so script code run by the waking finds it there. A
// component is placed through its game object's transform; without a transform, position and
// rotation are ignored.
Object* CloneObjectAtPositionRotation(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& table)
{
    Object* clone = CloneObjectsAndRemap(source, table);
    if (clone == nullptr)
        return nullptr;
    GameObject* gameObject = ObjectCast<GameObject>(clone);
    if (Component* component = DynamicCastToComponent(clone))
        gameObject = component->GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    NameClone(*clone);
    if (transform != nullptr)
    {
        if (transform->GetClassID() == kRectTransformClassID)
            transform->AfterLoad(0);
        transform->SetPosition(position);
        transform->SetRotation(rotation);
    }
    return clone;
}

Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation)
{
    TempRemapTable table;
    return AwakeAndLookUp(table, CloneObjectAtPositionRotation(source, position, rotation, table));
}
