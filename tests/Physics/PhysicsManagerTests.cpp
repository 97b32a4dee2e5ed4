// The physics manager: start-up of the kit and its scenes, the module's interfaces, the stored
// settings and what they do to the kit, the steps of the frame and the scene made anew after a level.

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/BaseClasses/IPhysics.h"
#include "Runtime/ObjectModel/BaseClasses/IRaycast.h"
#include "Runtime/Physics/CapsuleCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "tests/Physics/PhysicsTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <cstring>

namespace
{
using physicstest::PhysicsTest;

// The little-endian bytes of the manager's stored form, field by field.
struct StoredManager
{
    // Field order here is the byte order of the stored form: gravity takes bytes 0 to 11, the two
    // material ids 12 to 19, and the kit settings start at 20.
    float gravity[3] = {0, -9.81f, 0};
    int32_t materialFileID = 0;
    int32_t materialPathID = 0;
    // In order: bounce threshold, sleep velocity, sleep angular velocity, maximum angular velocity
    // and minimum penetration for penalty. Index 0 is the one the rows below change.
    float kitSettings[5] = {2, 0.15f, 0.14f, 7, 0.01f};
    int32_t iterations = 6;
    bool hitsTriggers = true;
    std::vector<uint32_t> matrix = std::vector<uint32_t>(32, 0xFFFFFFFFu);
};

// Copies the value's bytes as they lie in memory, so the result is little-endian only on a
// little-endian machine. T must be a plain scalar: a struct would bring its padding along, and a
// vector would give its internals instead of its elements.
template <class T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

TEST_F(PhysicsTest, StartUpMakesTheKitBothScenesAndTheInterfaces)
{
    EXPECT_NE(GetPhysicsScene(), nullptr);
    EXPECT_NE(GetInactivePhysicsScene(), nullptr);
    EXPECT_NE(GetPhysicsScene(), GetInactivePhysicsScene());
    EXPECT_NE(GetIRaycast(), nullptr);
    ASSERT_NE(GetIPhysics(), nullptr);
    EXPECT_EQ(GetIPhysics()->GetGravity().y, -9.81f);
    const size_t cloth = GetClothSceneSlotCount();
    EXPECT_GE(cloth, 1u);
    EXPECT_LE(cloth, 32u);
    // The main scene's two materials after the default one, and group 3 apart from itself.
    EXPECT_EQ(GetPhysicsScene()->GetNbMaterials(), 3u);
    EXPECT_EQ(GetPhysicsScene()->GetMaterialFromIndex(2)->GetFlags(), uint32_t(PhysicsKit::kMaterialDisableFriction));
    EXPECT_EQ(GetPhysicsScene()->GetActorGroupPairFlags(0, 2), 14u);
    EXPECT_EQ(GetPhysicsScene()->GetActorGroupPairFlags(1, 0), 6u);
    EXPECT_EQ(GetPhysicsScene()->GetActorGroupPairFlags(0, 0), 0u);
    // The record is compared by function address, so replacing either function for this class,
    // even with a wrapper, fails here.
    const ClassCallbacksRecord* callbacks = FindClassCallbacks(PhysicsManager::kClassID);
    ASSERT_NE(callbacks, nullptr);
    EXPECT_EQ(callbacks->initialize, &InitializePhysicsSDK);
    EXPECT_EQ(callbacks->cleanup, &ShutdownPhysicsSDK);
    const PhysicsLoopEntries& entries = GetPhysicsLoopEntries();
    // The frame loop test calls these five entries without checking them, so a null one has to be
    // caught here.
    for (auto entry : {entries.fixedUpdate, entries.interpolate, entries.simulatePaused, entries.clothUpdate,
                       entries.resetInterpolations})
        EXPECT_NE(entry, nullptr);
}

TEST_F(PhysicsTest, DefaultsReadBackAndTheMatrixReachesTheScene)
{
    EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), 2.0f);
    EXPECT_FLOAT_EQ(manager->GetSleepVelocity(), 0.15f);
    EXPECT_FLOAT_EQ(manager->GetSleepAngularVelocity(), 0.14f);
    EXPECT_FLOAT_EQ(manager->GetMaxAngularVelocity(), 7.0f);
    EXPECT_FLOAT_EQ(manager->GetMinPenetrationForPenalty(), 0.01f);
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_TRUE(manager->GetRaycastsHitTriggers());
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -9.81f, 0));
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(manager->GetLayerCollisionMatrix()[layer], 0xFFFFFFFFu);
    EXPECT_TRUE(GetPhysicsScene()->GetGroupCollisionFlag(3, 3)) << "the matrix overrides the scene's start";

    // Only the upper triangle counts: element 3 bit 5 parts layers 3 and 5, element 5 bit 3 does not.
    manager->SetLayerCollisionMask(5, ~(1u << 3));
    // Layer 5's mask is now 0xFFFFFFF7, yet the pair still collides, because the lower layer's
    // element decides and element 3 still has bit 5 set.
    EXPECT_TRUE(GetPhysicsScene()->GetGroupCollisionFlag(3, 5));
    manager->SetLayerCollisionMask(3, ~(1u << 5));
    EXPECT_FALSE(GetPhysicsScene()->GetGroupCollisionFlag(3, 5));
    // The scene is asked in both orders: one bit in the upper triangle has to part the pair
    // whichever layer is named first.
    EXPECT_FALSE(GetPhysicsScene()->GetGroupCollisionFlag(5, 3));
}

// Builds the stored form by hand for each row, loads it into the same manager, and checks the
// manager, the kit and the scene in turn.
TEST_F(PhysicsTest, StoredSettingsReadIntoTheKitWithTheirRules)
{
    struct Row
    {
        const char* what;
        int32_t iterations;
        float bounce;
        int expectedIterations;
    };
    // The iteration count is held to 1 to 100 on load: 12 passes, 0 and -4 become 1, and 500
    // becomes 100. The first row also changes the bounce threshold, so a value other than the
    // default is seen to arrive.
    const Row rows[] = {{"in range", 12, 3.0f, 12}, {"zero iterations", 0, 2.0f, 1},
                        {"500 iterations", 500, 2.0f, 100}, {"negative", -4, 2.0f, 1}};
    for (const Row& row : rows)
    {
        // Made anew for each row, so one row's changes don't leak into the next.
        StoredManager stored;
        stored.iterations = row.iterations;
        stored.kitSettings[0] = row.bounce;
        stored.gravity[1] = -3.0f;
        std::vector<uint8_t> bytes;
        for (float g : stored.gravity)
            Append(bytes, g);
        Append(bytes, stored.materialFileID);
        Append(bytes, stored.materialPathID);
        for (float value : stored.kitSettings)
            Append(bytes, value);
        Append(bytes, stored.iterations);
        Append(bytes, uint8_t(stored.hitsTriggers));
        // Pads to a multiple of four after the one-byte flag: 12 + 8 + 20 + 4 + 1 = 45 bytes,
        // rounded up to 48. Without the padding, the matrix count would be read from the wrong
        // offset.
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        // An array is stored as a 32-bit count followed by its elements, here 4 + 32 * 4 = 132
        // bytes, which makes 180 in all.
        Append(bytes, uint32_t(stored.matrix.size()));
        for (uint32_t mask : stored.matrix)
            Append(bytes, mask);
        // The form as the manager writes it reads back into the same settings.
        const std::vector<uint8_t> written = ovrintest::WriteObject(*manager);
        // Compared before reading, since a field of another size would shift what follows it and
        // make the later failures misleading.
        ASSERT_EQ(written.size(), bytes.size()) << "the stored layout";
        ovrintest::ReadObject(*manager, bytes);
        // Loading takes two calls, the read and then AfterLoad. The kit and the scene are looked
        // at after both.
        manager->AfterLoad(0);
        EXPECT_EQ(manager->GetSolverIterationCount(), row.expectedIterations) << row.what;
        EXPECT_FLOAT_EQ(manager->GetBounceThreshold(), row.bounce) << row.what;
        // The kit holds the threshold with its sign turned: a stored 3.0 must show up as -3.0.
        EXPECT_FLOAT_EQ(GetPhysicsSDK()->GetParameter(PhysicsKit::kParamBounceThreshold), -row.bounce) << row.what;
        EXPECT_FLOAT_EQ(GetPhysicsScene()->GetGravity().y, -3.0f) << row.what;
    }
    // The last row left one iteration and a gravity of -3, so these checks prove that Reset puts
    // back the defaults rather than leaving loaded values.
    manager->Reset();
    EXPECT_EQ(manager->GetSolverIterationCount(), 6);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -9.81f, 0));
}

TEST_F(PhysicsTest, OldFieldSpellingsAreRegistered)
{
    const RenamedFieldRegistry* renames = RenamedFieldRegistry::Get();
    ASSERT_NE(renames, nullptr);
    // Looked up by class and present field name; what comes back holds the former spellings. Data
    // saved under the old name depends on this entry to find its field.
    const auto* bounce = renames->Find("PhysicsManager", "m_BounceThreshold");
    ASSERT_NE(bounce, nullptr);
    EXPECT_EQ(bounce->count("m_BounceTreshold"), 1u);
    const auto* bounciness = renames->Find("PhysicMaterial", "bounciness");
    ASSERT_NE(bounciness, nullptr);
    EXPECT_EQ(bounciness->count("bouncyness"), 1u);
}

TEST_F(PhysicsTest, NonFiniteStoredGravityKeepsTheDefaultAndNeverReachesTheKit)
{
    // Starts from the manager's own output, so the layout is right and the one damaged float is
    // the only difference.
    std::vector<uint8_t> bytes = ovrintest::WriteObject(*manager);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Offset 4 is gravity's y, after the four bytes of x.
    std::memcpy(bytes.data() + 4, &nan, 4);
    // Has to exist before the read, or a message logged during loading would be missed.
    ovrintest::LogCapture log;
    ovrintest::ReadObject(*manager, bytes);
    manager->AfterLoad(0);
    EXPECT_EQ(manager->GetGravity(), Vector3f(0, -9.81f, 0));
    // NaN compares unequal to every number, so this would fail if the bad value had reached the
    // scene.
    EXPECT_FLOAT_EQ(GetPhysicsScene()->GetGravity().y, -9.81f);
    EXPECT_TRUE(log.HasMessageContaining("Gravity must be finite"));
}

TEST_F(PhysicsTest, TimeStoppedStillSimulatesOncePerFrame)
{
    const int before = GetPhysicsScene()->GetSimulationCount();
    GetPhysicsLoopEntries().simulatePaused();
    GetPhysicsLoopEntries().fixedUpdate();
    GetPhysicsLoopEntries().interpolate();
    GetPhysicsLoopEntries().clothUpdate();
    GetPhysicsLoopEntries().resetInterpolations();
    // Both the paused step and the fixed step simulate, which gives the two. The other three
    // entries must not add to the count.
    EXPECT_EQ(GetPhysicsScene()->GetSimulationCount(), before + 2);
    EXPECT_EQ(GetInactivePhysicsScene()->GetSimulationCount(), 0) << "never stepped";
    // Whatever a step does to transform messages while it writes back poses, they must be on again
    // when the entries have returned.
    EXPECT_TRUE(manager->AreTransformMessagesEnabled());
}

TEST_F(PhysicsTest, AnEmptyLevelGetsAFreshMainSceneAndMaterialsKeepTheirIndices)
{
    auto* material = CreateObjectFromCode<PhysicMaterial>();
    material->SetBounciness(0.5f);
    material->AfterLoad(0);
    const uint16_t index = material->GetKitMaterialIndex();
    // Indices 0 to 2 belong to the default material and the scene's own two, so a material made by
    // a user starts at 3 or later.
    ASSERT_GE(index, 3);
    PhysicsKit::Scene* before = GetPhysicsScene();
    {
        // A collider keeps the scene: nothing is made anew.
        BoxCollider& box = AddBox("box", Vector3f(0, 0, 5));
        // Invoked by hand to act as the end of a level, without loading one.
        GetGlobalCallbacks()[kGlobalCallbacksDidUnloadScene].Invoke();
        EXPECT_EQ(GetPhysicsScene(), before);
        EXPECT_NE(box.GetShape(), nullptr);
    }
    // The scene is replaced only when it is empty, so the box must go before the callback is
    // invoked again. The actor count below confirms it has.
    ClearScene();
    EXPECT_EQ(GetPhysicsScene()->GetNbActors(), 0u);
    GetGlobalCallbacks()[kGlobalCallbacksDidUnloadScene].Invoke();
    // The new pointer is not compared with the old one: a new scene may be allocated at the
    // address just freed, so a difference would prove nothing.
    PhysicsKit::Scene* after = GetPhysicsScene();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(material->GetKitMaterialIndex(), index);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // Keeping the index is not enough. The new scene must hold the same settings at that index, or
    // colliders that refer to it would bounce differently after a level change.
    EXPECT_FLOAT_EQ(after->GetMaterialFromIndex(index)->GetDesc().restitution, 0.5f);
    EXPECT_EQ(after->GetMaterialFromIndex(1)->GetMaterialIndex(), 1) << "the scene's own two materials again";
    // The material hangs on no game object, so the test deletes it itself.
    Object::DeleteObject(material);
}
} // namespace

namespace
{
// Uses no fixture, so it starts the engine itself and then takes the kit down before a manager
// exists. The manager must then keep its settings on its own, with no kit to read them back from.
TEST(PhysicsWithoutKitTest, SettingsWrittenWithoutTheKitAreTheStoredValues)
{
    ovrintest::StartEngineForTests();
    ShutdownPhysicsSDK();
    EXPECT_EQ(GetPhysicsSDK(), nullptr);
    EXPECT_EQ(GetIRaycast(), nullptr);
    EXPECT_EQ(GetIPhysics(), nullptr);
    auto* manager = CreateObjectFromCode<PhysicsManager>();
    std::vector<uint8_t> bytes = ovrintest::WriteObject(*manager);
    // The skin width (m_MinPenetrationForPenalty) sits after gravity, the material and four floats.
    const size_t skinWidthOffset = 12 + 8 + 4 * 4;
    const float stored = 0.05f;
    std::memcpy(bytes.data() + skinWidthOffset, &stored, 4);
    ovrintest::ReadObject(*manager, bytes);
    EXPECT_FLOAT_EQ(manager->GetMinPenetrationForPenalty(), 0.05f);
    // Written again after the read, so the value has made the whole round trip without a kit.
    const std::vector<uint8_t> written = ovrintest::WriteObject(*manager);
    float read = 0;
    std::memcpy(&read, written.data() + skinWidthOffset, 4);
    EXPECT_FLOAT_EQ(read, 0.05f) << "the stored value, not a made-up 1.0";
    // Steps and queries do nothing.
    manager->FixedUpdate();
    RaycastHit hit{};
    EXPECT_FALSE(manager->RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), 10.0f, hit, ~0u));
    // Deleted while the kit is still down; the kit is then started again because later tests in
    // the same process rely on it.
    Object::DeleteObject(manager);
    InitializePhysicsSDK();
    EXPECT_NE(GetPhysicsSDK(), nullptr);
    EXPECT_NE(GetIRaycast(), nullptr);
}
}

namespace
{
using physicstest::PhysicsTest;

TEST_F(PhysicsTest, TheModuleInterfaceReachesCapsulesAndMaterials)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    CapsuleCollider& capsule = Add<CapsuleCollider>("capsule");
    physics->SetCapsuleHeight(capsule, 3.0f);
    EXPECT_EQ(capsule.GetHeight(), 3.0f);
    // The collider's height includes both round caps, the kit's does not: 3.0 less two radii of
    // 0.5 leaves 2.0.
    EXPECT_FLOAT_EQ(capsule.GetShape()->GetHeight(), 2.0f) << "the kit's length between the caps";
    auto* material = CreateObjectFromCode<PhysicMaterial>();
    capsule.SetMaterial(PPtr<PhysicMaterial>(material));
    EXPECT_EQ(physics->GetColliderMaterial(capsule), material->GetInstanceID());
    EXPECT_EQ(physics->GetColliderMaterial(*material), 0) << "not a collider";
    // A material has no height to set, so the call has nothing to change and must simply return.
    physics->SetCapsuleHeight(*material, 1.0f);
    Object::DeleteObject(material);
}
}
