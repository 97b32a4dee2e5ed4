#pragma once
// Cloning: a new object, or a whole game-object hierarchy, whose serialized state equals the
// source's, with every reference among the copied objects redirected to the copies. The state goes
// through each class's own transfers (written to memory blocks, read back, references remapped)
// under the cloning option, which leaves out the links that bind objects into game objects and
// hierarchies: the cloner builds those itself. Main thread only; script code runs while script
// instances are created and while the clones are woken.

#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>
#include <utility>

class Object;
class GameObject;
class Transform;
struct Vector3f;
struct Quaternionf;

// Source instance ID to clone instance ID, sorted by source with unique keys.
class TempRemapTable
{
public:
    using Pair = std::pair<int32_t, int32_t>;

    TempRemapTable();

    // Does nothing when the source is present already.
    void Insert(int32_t sourceID, int32_t cloneID);
    // The clone's instance ID; 0 when the source is not in the table.
    int32_t Find(int32_t sourceID) const;
    void Reserve(uint32_t count) { m_Pairs.Reserve(count); }

    // The pairs sorted by source, each source once.
    uint32_t Size() const { return Settled().Size(); }
    const Pair* begin() const { return Settled().begin(); }
    const Pair* end() const { return Settled().end(); }

private:
    // A hierarchy's sources come in no order: inserting each in its sorted place moved half the
    // table every time. They are appended and sorted once, when the table is first read.
    const DynamicArray<Pair>& Settled() const;

    mutable DynamicArray<Pair> m_Pairs;
    // Appends since the last settling: the pairs from there on may be out of order or repeat a source.
    mutable bool m_Unsettled = false;
};

// Answers a source object's clone, and any other instance ID (0 included) unchanged.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const TempRemapTable& table) : m_Table(table) {}
    virtual ~RemapFunctorTempRemapTable() = default;
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override;

private:
    const TempRemapTable& m_Table;
};

// The whole instantiate: copy, name with "(Clone)", wake. Null when nothing could be cloned.
Object* CloneObject(Object& source);
// The same, the root placed at a world position and rotation.
Object* InstantiateObjectAt(Object& source, const Vector3f& position, const Quaternionf& rotation);
// Copy, name and place; the clones are not yet awake (AwakeClonedObjects does that).
Object* CloneObjectAtPositionRotation(Object& source, const Vector3f& position, const Quaternionf& rotation,
                                      TempRemapTable& table);
// Creates every clone, fills the table, copies and remaps; answers the source's clone.
Object* CloneObjectsAndRemap(Object& source, TempRemapTable& table);
// Its second half: each source's state into its clone, references among them remapped (a caller
// that must prepare the clones first, such as a writer binding their wrappers, runs the halves).
void CopyStateIntoClones(const TempRemapTable& table);
// Clears the clones' hide flags and wakes them in bucket order.
void AwakeClonedObjects(TempRemapTable& table);
// A game object, or a component's game object, is cloned with its whole subtree; anything else alone.
void CollectAndCloneHierarchy(Object& source, TempRemapTable& table);
// One game object with its components and, recursively, its transform children; answers the
// clone's transform, or null when transform is null.
Transform* CloneGameObjectHierarchy(GameObject& gameObject, Transform* transform, TempRemapTable& table);
// A new object of the source's class; a script behaviour takes the source's script.
Object* CloneProduceSameClass(Object& source);
