// Every engine class's record, place in the class tree and callbacks, as the player's composition
// registers them.

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// Checks the class registry against a hand-written table of class rows. Each test starts from a
// running engine, then compares what the registry's lookups answer with the table: the record of a
// class, its name and ID in both directions, its place in the tree and its stored callbacks. The
// table also supplies a second way of deciding which class derives from which, by walking base
// IDs, and the engine's own answer is held against it. The tests' probe classes may be registered
// too, so tests that look beyond the table skip them or count them separately.
struct ClassRow
{
    int classID;
    const char* name;
    // -1 marks the root, which has no base. No row carries that ID, so a walk up the base IDs ends
    // there.
    int baseClassID;
    bool isAbstract;
};

// Every engine class: IDs are written into serialized files, so they are fixed.
const ClassRow kEngineClasses[] = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {12, "ParticleAnimator", 2, false},
    {13, "InputManager", 6, false},
    {15, "EllipsoidParticleEmitter", 88, false},
    {17, "Pipeline", 2, false},
    {18, "EditorExtension", 0, false},
    {19, "Physics2DSettings", 6, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {26, "ParticleRenderer", 25, false},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "SceneSettings", 3, false},
    {30, "GraphicsSettings", 6, false},
    {33, "MeshFilter", 2, false},
    {41, "OcclusionPortal", 2, false},
    {43, "Mesh", 130, false},
    {45, "Skybox", 8, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {50, "Rigidbody2D", 2, false},
    {53, "Collider2D", 8, true},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {57, "Joint", 2, true},
    {58, "CircleCollider2D", 53, false},
    {59, "HingeJoint", 57, false},
    {60, "PolygonCollider2D", 69, false},
    {61, "BoxCollider2D", 53, false},
    {62, "PhysicsMaterial2D", 130, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {68, "EdgeCollider2D", 53, false},
    {69, "PolygonColliderBase2D", 53, true},
    {72, "ComputeShader", 130, false},
    {74, "AnimationClip", 207, false},
    {75, "ConstantForce", 8, false},
    {76, "WorldParticleCollider", 2, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {87, "MeshParticleEmitter", 88, false},
    {88, "ParticleEmitter", 2, true},
    {89, "Cubemap", 28, false},
    {90, "Avatar", 130, false},
    {91, "AnimatorController", 93, false},
    {92, "GUILayer", 8, false},
    {93, "RuntimeAnimatorController", 130, true},
    {94, "ScriptMapper", 6, false},
    {95, "Animator", 8, false},
    {96, "TrailRenderer", 25, false},
    {98, "DelayedCallManager", 6, false},
    {102, "TextMesh", 2, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {109, "CGProgram", 49, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {117, "Texture3D", 27, false},
    {119, "Projector", 8, false},
    {120, "LineRenderer", 25, false},
    {121, "Flare", 130, false},
    {122, "Halo", 8, false},
    {123, "LensFlare", 8, false},
    {124, "FlareLayer", 8, false},
    {125, "HaloLayer", 8, false},
    {126, "NavMeshLayers", 6, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {138, "FixedJoint", 57, false},
    {140, "RaycastCollider", 56, false},
    {141, "BuildSettings", 6, false},
    {142, "AssetBundle", 130, false},
    {143, "CharacterController", 56, false},
    {144, "CharacterJoint", 57, false},
    {145, "SpringJoint", 57, false},
    {146, "WheelCollider", 56, false},
    {147, "ResourceManager", 6, false},
    {148, "NetworkView", 8, false},
    {149, "NetworkManager", 6, false},
    {150, "PreloadData", 130, false},
    {153, "ConfigurableJoint", 57, false},
    {154, "TerrainCollider", 56, false},
    {155, "MasterServerInterface", 6, false},
    {156, "TerrainData", 130, false},
    {157, "LightmapSettings", 3, false},
    {158, "WebCamTexture", 27, false},
    {160, "InteractiveCloth", 183, false},
    {161, "ClothRenderer", 25, false},
    {163, "SkinnedCloth", 183, false},
    {164, "AudioReverbFilter", 181, false},
    {165, "AudioHighPassFilter", 181, false},
    {166, "AudioChorusFilter", 181, false},
    {167, "AudioReverbZone", 8, false},
    {168, "AudioEchoFilter", 181, false},
    {169, "AudioLowPassFilter", 181, false},
    {170, "AudioDistortionFilter", 181, false},
    {171, "SparseTexture", 27, false},
    {180, "AudioBehaviour", 8, true},
    {181, "AudioFilter", 8, true},
    {182, "WindZone", 8, false},
    {183, "Cloth", 8, true},
    {184, "SubstanceArchive", 130, false},
    {185, "ProceduralMaterial", 21, false},
    {186, "ProceduralTexture", 27, false},
    {191, "OffMeshLink", 8, false},
    {192, "OcclusionArea", 2, false},
    {193, "Tree", 2, false},
    {194, "NavMesh", 130, false},
    {195, "NavMeshAgent", 8, false},
    {196, "NavMeshSettings", 3, false},
    {197, "LightProbes", 130, false},
    {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false},
    {205, "LODGroup", 2, false},
    {207, "Motion", 130, true},
    {208, "NavMeshObstacle", 8, false},
    {212, "SpriteRenderer", 25, false},
    {213, "Sprite", 130, false},
    {220, "LightProbeGroup", 8, false},
    {221, "AnimatorOverrideController", 93, false},
    {222, "CanvasRenderer", 2, false},
    {223, "Canvas", 8, false},
    {224, "RectTransform", 4, false},
    {225, "CanvasGroup", 8, false},
    {229, "AnchoredJoint2D", 230, true},
    {230, "Joint2D", 8, true},
    {231, "SpringJoint2D", 229, false},
    {232, "DistanceJoint2D", 229, false},
    {233, "HingeJoint2D", 229, false},
    {234, "SliderJoint2D", 229, false},
    {235, "WheelJoint2D", 229, false},
};

class ClassRegistrationTest : public ::testing::Test
{
protected:
    // GoogleTest runs this before every test of the fixture, so several calls can fall in one
    // process; the tests read the registry that the start-up has filled.
    void SetUp() override { ovrintest::StartEngineForTests(); }
};

// Scans the table from the top and gives null for an ID without a row. The callers rely on that
// null: it tells an unregistered ID apart, and it ends the walk at the root's base ID of -1.
const ClassRow* FindRow(int classID)
{
    for (const ClassRow& row : kEngineClasses)
    {
        if (row.classID == classID)
            return &row;
    }
    return nullptr;
}

TEST_F(ClassRegistrationTest, EveryEngineClassHasItsRecord)
{
    ASSERT_EQ(std::size(kEngineClasses), 158u);
    for (const ClassRow& row : kEngineClasses)
    {
        SCOPED_TRACE(row.name);
        const ClassRecord* record = Object::FindClassRecord(row.classID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->name, row.name);
        EXPECT_EQ(record->classID, row.classID);
        EXPECT_EQ(record->isAbstract, row.isAbstract);
        EXPECT_EQ(record->factory == nullptr, row.isAbstract);
        EXPECT_GE(record->instanceSize, static_cast<int>(sizeof(Object)));
        // The root's record has a null base. For the rest the pointer itself is compared, so the
        // link must lead to the very record that the base ID looks up, for example from 224 to the
        // record of 4.
        if (row.baseClassID < 0)
            EXPECT_EQ(record->base, nullptr);
        else
            EXPECT_EQ(record->base, Object::FindClassRecord(row.baseClassID));
        EXPECT_EQ(Object::ClassNameToID(row.name), row.classID);
        EXPECT_EQ(Object::ClassIDToName(row.classID), row.name);
    }
}

TEST_F(ClassRegistrationTest, IDsWithoutAClassStayUnregistered)
{
    for (int classID = 0; classID < kClassCount; ++classID)
    {
        // Probe classes take IDs in this range without a row in the table, and they may be
        // registered, so they are passed over.
        if (FindRow(classID) == nullptr && !ovrintest::IsTestProbeClass(classID))
        {
            EXPECT_EQ(Object::FindClassRecord(classID), nullptr) << classID;
            EXPECT_EQ(Object::ClassIDToName(classID), "") << classID;
        }
    }
    EXPECT_EQ(Object::FindClassRecord(-1), nullptr);
    EXPECT_EQ(Object::FindClassRecord(kClassCount), nullptr);
}

// The reference answer: walk the table's base IDs.
bool TableDerives(int derived, int base)
{
    // For 224 from 2 the walk goes 224, 4, 2 and answers true at the third row. For 224 from 8 it
    // goes on through 18 and 0 to -1, finds no row and answers false. A class counts as derived
    // from itself, because its own row is compared first.
    for (const ClassRow* row = FindRow(derived); row != nullptr; row = FindRow(row->baseClassID))
    {
        if (row->classID == base)
            return true;
    }
    return false;
}

TEST_F(ClassRegistrationTest, DerivedClassMatrixAgreesWithTheTableForEveryPair)
{
    // Runs one step past the valid range at both ends. An ID without a row derives from nothing,
    // not even from itself: for -1 the table walk ends before its first comparison and answers
    // false.
    for (int derived = -1; derived <= kClassCount; ++derived)
    {
        if (ovrintest::IsTestProbeClass(derived))
            continue;
        for (int base = -1; base <= kClassCount; ++base)
        {
            if (ovrintest::IsTestProbeClass(base))
                continue;
            ASSERT_EQ(IsDerivedFromClassID(derived, base), TableDerives(derived, base))
                << derived << " from " << base;
        }
    }
    for (const ClassRow& row : kEngineClasses)
    {
        EXPECT_TRUE(IsDerivedFromClassID(row.classID, row.classID));
        EXPECT_TRUE(IsDerivedFromClassID(row.classID, 0));
    }
}

TEST_F(ClassRegistrationTest, NamedLookups)
{
    EXPECT_EQ(Object::ClassNameToID("Object"), 0);
    // Names are matched by case, and a name without a class gives -1, which is no class's ID; 0
    // would not do, as it belongs to Object.
    EXPECT_EQ(Object::ClassNameToID("object"), -1);
    EXPECT_EQ(Object::ClassNameToID(std::string("RectTransform")), 224);
    EXPECT_EQ(Object::ClassNameToID(""), -1);
    // The cast gives the null a character pointer type; the lookup must answer -1 for it and not
    // read through it.
    EXPECT_EQ(Object::ClassNameToID(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(Object::ClassIDToName(224), "RectTransform");
    EXPECT_EQ(Object::GetBaseClassID(224), 4);
    // The root answers with its own ID here, although its record has a null base. A loop that
    // climbs with GetBaseClassID must therefore stop at 0, since it would not see -1.
    EXPECT_EQ(Object::GetBaseClassID(0), 0);
    EXPECT_TRUE(IsDerivedFromClassID(224, 2));
}

TEST_F(ClassRegistrationTest, CollectDerivedClassIDsLeavesOutAbstractClassesWhenAsked)
{
    std::vector<int> all, creatable;
    // The class asked for belongs to its own result, and the IDs come in rising order. With the
    // last argument true, abstract classes drop out, so 8 itself is missing from the second list.
    Object::CollectDerivedClassIDs(8, all, false);
    Object::CollectDerivedClassIDs(8, creatable, true);
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    EXPECT_NE(std::find(all.begin(), all.end(), 8), all.end());
    EXPECT_EQ(std::find(creatable.begin(), creatable.end(), 8), creatable.end());
    // Six of these have 8 as their direct base; 229 reaches it through 230, so the collection must
    // go deeper than one level.
    for (int abstractClass : {53, 133, 180, 181, 183, 230, 229})
    {
        EXPECT_NE(std::find(all.begin(), all.end(), abstractClass), all.end()) << abstractClass;
        EXPECT_EQ(std::find(creatable.begin(), creatable.end(), abstractClass), creatable.end()) << abstractClass;
    }
    for (int classID : creatable)
        EXPECT_FALSE(Object::FindClassRecord(classID)->isAbstract);
    std::vector<int> everything;
    Object::CollectDerivedClassIDs(0, everything, false);
    // Starting from the root counts each registered class once, the root included, so a duplicate
    // or a class cut off from the tree changes the total. The probe classes are in the tree too
    // and are added to the table's rows.
    EXPECT_EQ(everything.size(), std::size(kEngineClasses) + std::size(ovrintest::kTestProbeClassIDs));
}

TEST_F(ClassRegistrationTest, EveryConcreteClassCanBeMadeAndDestroyed)
{
    for (const ClassRow& row : kEngineClasses)
    {
        Object* object = Object::CreateByClassID(row.classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (row.isAbstract)
        {
            EXPECT_EQ(object, nullptr) << row.name;
            continue;
        }
        ASSERT_NE(object, nullptr) << row.name;
        // Both accessors must report the requested ID; a factory stored under another class's
        // record would show here.
        EXPECT_EQ(object->GetClassID(), row.classID);
        EXPECT_EQ(object->GetCachedClassID(), row.classID);
        Object::DeleteObject(object);
    }
}

TEST_F(ClassRegistrationTest, EveryClassHasCallbacksStoredUnderItsID)
{
    for (const ClassRow& row : kEngineClasses)
    {
        const ClassCallbacksRecord* callbacks = FindClassCallbacks(row.classID);
        if (row.classID == 0)
            EXPECT_EQ(callbacks, nullptr); // Object registers only as the base of others
        else
            ASSERT_TRUE(callbacks != nullptr && callbacks->registerClass != nullptr) << row.name;
    }
    // SetUp has asked for the start-up before each test of this fixture run so far in the process,
    // and the count must still be 7, so a repeated start may not add its modules again.
    EXPECT_EQ(GetEngineModuleCount(), 7);
}
}
