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
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    Object* object = Object::FindOrLoadByInstanceID(instanceID);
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
        m_Queued.pop_back();
        PPtrRemapTransfer remap(0, false);
        remap.SetFunctor(this);
        object->VirtualTransfer(remap);
    }
}

void CollectReferencedIDs(Object& object, InstanceIDSet& ids)
{
    IDCollectorFunctor collector(ids);
    collector.MapInstanceID(object.GetInstanceID(), kMetaStrongReference);
    collector.FollowQueued();
}
