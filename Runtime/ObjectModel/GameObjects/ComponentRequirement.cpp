/*
 * Holds the tables of component rules and answers queries on them by class ID. A query goes
 * through BuiltTables, which creates the tables if needed and, the first time, runs the fixed
 * rows; each row turns two class names into IDs and is spread over the classes derived from the
 * first. Conflicts and requirements share that expansion, while the classes allowed several times
 * are stored by exact ID. All of it lives in s_Tables, shared without a lock.
 */
#include "Runtime/ObjectModel/GameObjects/ComponentRequirement.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
struct ComponentRequirementTables
{
    bool built = false;
    std::map<int32_t, SortedClassIDList> requirements;
    std::map<int32_t, SortedClassIDList> conflicts;
    std::set<int32_t> multipleAllowed;
};

ComponentRequirementTables* s_Tables = nullptr;

// Static initialisation just registers the two functions here; no class name is looked up until
// the tables are built.
[[maybe_unused]] const int s_RegisterTables =
    AddRuntimeInitCleanupEntry(0, &CreateComponentRequirementTables, &DestroyComponentRequirementTables, 0);

ComponentRequirementTables& BuiltTables()
{
    BuildComponentRequirementTable();
    return *s_Tables;
}

// A rule of class A lands in the list of A and of every class derived from it. Every name of the
// fixed rows is registered; a missing requirement class is reported, since it would let a component
// be added without what it needs.
void AddExpandedRule(std::map<int32_t, SortedClassIDList>& table, const char* nameA, const char* nameB,
                     bool reportUnknown)
{
    const int classA = Object::ClassNameToID(nameA);
    const int classB = Object::ClassNameToID(nameB);
    // One unknown name drops the whole row, so no list ever receives kNoClassID.
    if (classA == kNoClassID || classB == kNoClassID)
    {
        if (reportUnknown)
            ErrorString(FormatLogMessage("Component requirement between unknown classes '%s' and '%s' ignored",
                                         nameA, nameB)
                            .c_str());
        return;
    }
    std::vector<int> derived;
    Object::CollectDerivedClassIDs(classA, derived, false);
    for (int classID : derived)
        table[classID].Insert(classB);
    // The class itself is added explicitly beside its derived classes; Insert ignores repeats, so
    // overlapping rows, for a base and for its derived class, leave one entry.
    table[classA].Insert(classB);
}

void AllowMultiple(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        const int classID = Object::ClassNameToID(name);
        if (classID != kNoClassID)
            s_Tables->multipleAllowed.insert(classID);
    }
}

void ConflictWithAll(const char* nameA, std::initializer_list<const char*> namesB)
{
    for (const char* nameB : namesB)
        AddComponentConflict(nameA, nameB);
}
}

void SortedClassIDList::Insert(int32_t classID)
{
    // Finds the first ID not less than the new one, which keeps the list sorted for the binary
    // search in Contains. With 10, 20, 40, inserting 30 stops at 40 and goes in before it;
    // inserting 20 stops at 20 and changes nothing.
    auto place = std::lower_bound(m_IDs.begin(), m_IDs.end(), classID);
    if (place == m_IDs.end() || *place != classID)
        m_IDs.insert(place, classID);
}

bool SortedClassIDList::Contains(int32_t classID) const
{
    return std::binary_search(m_IDs.begin(), m_IDs.end(), classID);
}

const SortedClassIDList& GetComponentRequirements(int32_t classID)
{
    // The index operator may add an empty list, so even this lookup writes to the map. Map entries
    // do not move when others are added, so the returned reference holds until the tables are
    // cleared or destroyed.
    return BuiltTables().requirements[classID];
}

const SortedClassIDList& GetComponentConflicts(int32_t classID)
{
    return BuiltTables().conflicts[classID];
}

bool AllowsMultipleComponents(int32_t classID)
{
    return BuiltTables().multipleAllowed.count(classID) != 0;
}

void AddComponentRequirement(const char* nameA, const char* nameB)
{
    AddExpandedRule(s_Tables->requirements, nameA, nameB, true);
}

void AddComponentConflict(const char* nameA, const char* nameB)
{
    AddExpandedRule(s_Tables->conflicts, nameA, nameB, false);
}

void BuildComponentRequirementTable()
{
    // A query before the runtime initialisation ran still gets tables rather than a null access.
    if (s_Tables == nullptr)
        CreateComponentRequirementTables();
    if (s_Tables->built)
        return;
    // Later queries return at the test above, so rows are expanded once, over the classes
    // registered at this moment; a class registered afterwards inherits no rule.
    s_Tables->built = true;
    s_Tables->requirements.clear();
    s_Tables->conflicts.clear();
    s_Tables->multipleAllowed.clear();

    const char* const twoD[] = {"Rigidbody2D", "Collider2D", "Joint2D"};
    const char* const threeD[] = {"Rigidbody", "Collider", "Joint", "ConstantForce"};

    for (const char* name : {"Renderer", "MeshFilter", "ParticleAnimator", "EllipsoidParticleEmitter",
                             "WorldParticleCollider", "ParticleSystem", "ParticleSystemRenderer", "Camera", "Light",
                             "SpriteRenderer"})
        AddComponentRequirement(name, "Transform");
    AddComponentConflict("MeshFilter", "SpriteRenderer");
    AddComponentConflict("MeshRenderer", "SpriteRenderer");
    AddComponentConflict("SpriteRenderer", "MeshFilter");
    AddComponentConflict("SpriteRenderer", "MeshRenderer");
    AddComponentRequirement("Rigidbody", "Transform");
    // A conflict row fills the list of its first class and that class's derived ones, not of the
    // second. Rigidbody against Collider2D therefore needs its mirror row, which the matching loop
    // over twoD adds below; each loop makes 4 x 3 = 12 rows.
    for (const char* name : threeD)
        ConflictWithAll(name, {twoD[0], twoD[1], twoD[2]});
    for (const char* name : twoD)
        AddComponentRequirement(name, "Transform");
    AllowMultiple({"SpringJoint2D", "DistanceJoint2D", "HingeJoint2D", "SliderJoint2D", "WheelJoint2D"});
    AddComponentRequirement("Joint2D", "Rigidbody2D");
    for (const char* name : twoD)
        ConflictWithAll(name, {threeD[0], threeD[1], threeD[2], threeD[3]});
    for (const char* name : {"GUIElement", "AudioSource", "AudioListener", "AudioReverbZone"})
        AddComponentRequirement(name, "Transform");
    for (const char* name : {"AudioLowPassFilter", "AudioEchoFilter", "AudioDistortionFilter", "AudioReverbFilter",
                             "AudioHighPassFilter", "AudioChorusFilter"})
        AddComponentRequirement(name, "AudioBehaviour");
    AddComponentRequirement("TextMesh", "Transform");
    AddComponentRequirement("TextMesh", "MeshRenderer");
    AddComponentRequirement("Collider", "Transform");
    AddComponentRequirement("Joint", "Rigidbody");
    AddComponentRequirement("ConstantForce", "Rigidbody");
    // Rows are not chained: this one adds Camera and not the Transform that Camera needs in turn.
    // A caller wanting everything must look up the requirements of each required class as well.
    AddComponentRequirement("FlareLayer", "Camera");
    AddComponentRequirement("GUILayer", "Camera");
    AddComponentRequirement("Halo", "Transform");
    AddComponentRequirement("Canvas", "RectTransform");
    AddComponentRequirement("Cloth", "Transform");
    AddComponentRequirement("ClothRenderer", "InteractiveCloth");
    AddComponentRequirement("SkinnedCloth", "SkinnedMeshRenderer");
    AllowMultiple({"HingeJoint", "FixedJoint", "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource",
                   "OffMeshLink", "Skybox", "MonoBehaviour", "NetworkView", "BoxCollider", "SphereCollider",
                   "CapsuleCollider", "MeshCollider", "CircleCollider2D", "BoxCollider2D", "EdgeCollider2D",
                   "PolygonCollider2D"});
}

void CreateComponentRequirementTables()
{
    if (s_Tables == nullptr)
        s_Tables = OVRIN_NEW(ComponentRequirementTables, kMemResource)();
}

void DestroyComponentRequirementTables()
{
    OVRIN_DELETE(s_Tables, kMemResource);
    // With the pointer null, a later create allocates fresh tables whose built flag is false, and
    // the next query fills them again.
    s_Tables = nullptr;
}
