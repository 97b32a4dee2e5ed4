/*
 * Runs an object's own transfer routine either to describe its fields in a type tree or to gather
 * the IDs it reaches. In the gathering walk each transfer calls back into MapInstanceID, which
 * queues newly found objects, and FollowQueued transfers those until the queue is empty.
 */
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"

void GenerateObjectTypeTree(Object& object, TypeTreeNode& tree, uint32_t options)
{
    tree.Reset();
    const ClassRecord* record = Object::FindClassRecord(object.GetClassID());
    const size_t instanceSize = record != nullptr && record->instanceSize > 0 ? size_t(record->instanceSize) : 0;
    TypeTreeBuilder builder(tree, options, &object, instanceSize);
    object.VirtualTransfer(builder);
}

int32_t IDCollectorFunctor::MapInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    Object* object = nullptr;
    if ((metaFlags & kMetaStrongReference) != 0)
        object = Object::FindOrLoadByInstanceID(instanceID);
    else if (m_Follow == Follow::AllButParentLinks && (metaFlags & kMetaHierarchyLink) == 0 && instanceID != 0)
    {
        object = Object::FindByInstanceIDUnlocked(instanceID);
        // Persistent objects are dropped here, so in this mode they are reached through strong
        // references only.
        if (object != nullptr && object->IsPersistent())
            object = nullptr;
    }
    // The null test comes first, so an ID that resolves to no object never enters the set. A
    // failed insert means already visited, which ends cycles.
    if (object == nullptr || !m_IDs.insert(instanceID).second)
        return instanceID;
    m_Queued.push_back(object);
    return instanceID;
}

void IDCollectorFunctor::FollowQueued()
{
    // A work list instead of recursion: a long chain of references must not exhaust the stack.
    while (!m_Queued.empty())
    {
        Object* object = m_Queued.back();
        // Popped before the transfer, which may push onto the same vector.
        m_Queued.pop_back();
        PPtrRemapTransfer remap(0, false);
        remap.SetFunctor(this);
        object->VirtualTransfer(remap);
    }
}

namespace
{
void CollectIDs(Object& object, InstanceIDSet& ids, IDCollectorFunctor::Follow follow)
{
    IDCollectorFunctor collector(ids, follow);
    // The strong flag makes the root resolve in either mode. If its ID is already in the set,
    // nothing is queued.
    collector.MapInstanceID(object.GetInstanceID(), kMetaStrongReference);
    collector.FollowQueued();
}
}

void CollectReferencedIDs(Object& object, InstanceIDSet& ids)
{
    CollectIDs(object, ids, IDCollectorFunctor::Follow::StrongReferences);
}

void CollectKeptWithIDs(Object& object, InstanceIDSet& ids)
{
    CollectIDs(object, ids, IDCollectorFunctor::Follow::AllButParentLinks);
}
