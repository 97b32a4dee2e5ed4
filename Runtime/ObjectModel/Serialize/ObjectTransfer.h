#pragma once
// Engine classes' entry into the transfers: the four VirtualTransfer overrides generated from one
// template Transfer routine, an object's type tree, and the walk over the objects it depends on.

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

#include <cstdint>
#include <set>
#include <vector>

// In the class body: declares the four overrides and the class's template Transfer routine, which
// runs Super::Transfer first (unless Super is Object, which has no fields) and then its own fields.
#define OVRIN_DECLARE_VIRTUAL_TRANSFER()                                                                     \
public:                                                                                                      \
    void VirtualTransfer(BinaryWriteTransfer& transfer) override;                                           \
    void VirtualTransfer(BinaryReadTransfer& transfer) override;                                            \
    void VirtualTransfer(PPtrRemapTransfer& transfer) override;                                             \
    void VirtualTransfer(TypeTreeBuilder& transfer) override;                                               \
    template <class TransferFunction>                                                                        \
    void Transfer(TransferFunction& transfer);                                                               \
                                                                                                             \
private:

// In the class's .cpp, after the Transfer routine: the overrides. The type tree's root is "Base" of
// the class's name.
#define OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ClassName)                                                          \
    void ClassName::VirtualTransfer(BinaryWriteTransfer& transfer) { Transfer(transfer); }                  \
    void ClassName::VirtualTransfer(BinaryReadTransfer& transfer) { Transfer(transfer); }                   \
    void ClassName::VirtualTransfer(PPtrRemapTransfer& transfer) { Transfer(transfer); }                    \
    void ClassName::VirtualTransfer(TypeTreeBuilder& transfer)                                              \
    {                                                                                                        \
        transfer.BeginField("Base", ClassName::GetClassStringStatic(), this, kMetaNone);                    \
        Transfer(transfer);                                                                                  \
        transfer.EndField();                                                                                 \
    }

// For a base class whose Transfer routine lives in its .cpp: instantiates it for the four transfer
// kinds, so that derived classes can run Super::Transfer.
#define OVRIN_INSTANTIATE_TRANSFER(ClassName)                                                                \
    template void ClassName::Transfer(BinaryWriteTransfer&);                                                 \
    template void ClassName::Transfer(BinaryReadTransfer&);                                                  \
    template void ClassName::Transfer(PPtrRemapTransfer&);                                                   \
    template void ClassName::Transfer(TypeTreeBuilder&);

// Resets tree and describes the object, with byte positions inside its registered instance size.
void GenerateObjectTypeTree(Object& object, TypeTreeNode& tree, uint32_t options);

using InstanceIDSet = std::set<int32_t>;

// Collects the objects reached through references marked kMetaStrongReference, or through every
// reference but the links up to parents.
class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    enum class Follow
    {
        StrongReferences,
        // Strong references, and the other references to objects in memory that are not stored
        // assets (an asset in a file names no scene object).
        AllButParentLinks,
    };
    explicit IDCollectorFunctor(InstanceIDSet& ids, Follow follow = Follow::StrongReferences) : m_IDs(ids), m_Follow(follow) {}
    virtual ~IDCollectorFunctor() = default;

    // Answers the ID unchanged; a strong reference to a live (or loadable) object not yet in the set
    // is added and queued so that its own references are followed in turn.
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // Follows the queued objects until none is left.
    void FollowQueued();

private:
    InstanceIDSet& m_IDs;
    Follow m_Follow;
    std::vector<Object*> m_Queued;
};

// The object's own ID and every object reachable from it through strong references, each once,
// however the references cycle.
void CollectReferencedIDs(Object& object, InstanceIDSet& ids);
// The object's own ID and every object it references, directly or indirectly, by any reference but
// a transform's link to its parent: what an object kept across a level load keeps with it.
void CollectKeptWithIDs(Object& object, InstanceIDSet& ids);
