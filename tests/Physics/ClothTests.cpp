// The cloth components: setter ranges and messages, the stored forms, the shared random generator,
// the mesh prepared for the kit (remap kept only where seams differ), the kit cloth they make and
// re-make, the per-step acceleration, pausing and suspending, and attachments to colliders.

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/GlobalCallbacks.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "tests/Physics/ClothTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using physicstest::ClothTest;

// Takes interactive cloths from their settings down to the kit cloth that simulates them,
// comparing the two after each change. Most tests build a cloth with AddCloth, which sets the mesh
// and runs AfterLoad, where the kit cloth is made; detached components serve where no kit cloth is
// wanted. Some setters replace the kit cloth, so a pointer to it has to be fetched again after
// such a call. Simulation output reaches the buffers that are read here through ProcessMeshData.
// The random generator is shared by every cloth, so tests that depend on its sequence reset it
// first.
constexpr const char* kClothTestAboveZero = "value must be greater than 0";
constexpr const char* kClothTestNotNegative = "value must be greater than or equal to 0";
constexpr const char* kClothTestAtMostOne = "value must be smaller than or equal to 1";

TEST_F(ClothTest, SettersClampAndNameTheRangeTheyBreak)
{
    // Detached and without a mesh, so the setters are tried on the stored values alone.
    InteractiveCloth& cloth = Scene().MakeDetached<InteractiveCloth>();
    struct Row
    {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers and one loop can
        // serve every property.
        void (*set)(InteractiveCloth&, float);
        float (*get)(const InteractiveCloth&);
        float value;
        float stored;
        const char* message; // null: none
    };
    // A value below 0 is stored as 0 and one above a limit of 1 as 1: stretching 2 becomes 1.
    // Where the value must be greater than 0, a 0 is reported but still stored, as thickness and
    // density show. Valid values log nothing.
    const Row rows[] = {
        {"thickness 0", [](InteractiveCloth& c, float v) { c.SetThickness(v); },
         [](const InteractiveCloth& c) { return c.GetThickness(); }, 0.0f, 0.0f, kClothTestAboveZero},
        {"thickness 0.5", [](InteractiveCloth& c, float v) { c.SetThickness(v); },
         [](const InteractiveCloth& c) { return c.GetThickness(); }, 0.5f, 0.5f, nullptr},
        {"stretching 0", [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); },
         [](const InteractiveCloth& c) { return c.GetStretchingStiffness(); }, 0.0f, 0.0f,
         kClothTestAboveZero},
        {"stretching 2", [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); },
         [](const InteractiveCloth& c) { return c.GetStretchingStiffness(); }, 2.0f, 1.0f,
         kClothTestAtMostOne},
        {"bending -1", [](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); },
         [](const InteractiveCloth& c) { return c.GetBendingStiffness(); }, -1.0f, 0.0f,
         kClothTestNotNegative},
        {"damping 1.5", [](InteractiveCloth& c, float v) { c.SetDamping(v); },
         [](const InteractiveCloth& c) { return c.GetDamping(); }, 1.5f, 1.0f, kClothTestAtMostOne},
        {"friction 2", [](InteractiveCloth& c, float v) { c.SetFriction(v); },
         [](const InteractiveCloth& c) { return c.GetFriction(); }, 2.0f, 1.0f, kClothTestAtMostOne},
        {"density 0", [](InteractiveCloth& c, float v) { c.SetDensity(v); },
         [](const InteractiveCloth& c) { return c.GetDensity(); }, 0.0f, 0.0f, kClothTestAboveZero},
        {"pressure -2", [](InteractiveCloth& c, float v) { c.SetPressure(v); },
         [](const InteractiveCloth& c) { return c.GetPressure(); }, -2.0f, 0.0f, kClothTestNotNegative},
        {"pressure 5 (no upper bound)", [](InteractiveCloth& c, float v) { c.SetPressure(v); },
         [](const InteractiveCloth& c) { return c.GetPressure(); }, 5.0f, 5.0f, nullptr},
        {"collision response -1", [](InteractiveCloth& c, float v) { c.SetCollisionResponse(v); },
         [](const InteractiveCloth& c) { return c.GetCollisionResponse(); }, -1.0f, 0.0f,
         kClothTestNotNegative},
        {"tear factor -1", [](InteractiveCloth& c, float v) { c.SetTearFactor(v); },
         [](const InteractiveCloth& c) { return c.GetTearFactor(); }, -1.0f, 0.0f, kClothTestNotNegative},
        {"attachment tear factor -1", [](InteractiveCloth& c, float v) { c.SetAttachmentTearFactor(v); },
         [](const InteractiveCloth& c) { return c.GetAttachmentTearFactor(); }, -1.0f, 0.0f,
         kClothTestNotNegative},
        {"attachment response 3", [](InteractiveCloth& c, float v) { c.SetAttachmentResponse(v); },
         [](const InteractiveCloth& c) { return c.GetAttachmentResponse(); }, 3.0f, 1.0f,
         kClothTestAtMostOne},
    };
    for (const Row& row : rows)
    {
        // A fresh capture for each row, so that a message cannot be credited to the next setter.
        ovrintest::LogCapture log;
        row.set(cloth, row.value);
        EXPECT_EQ(row.get(cloth), row.stored) << row.what;
        // A null message becomes an empty list, which also catches a setter that warns without
        // cause or warns twice.
        const std::vector<std::string> expected =
            row.message != nullptr ? std::vector<std::string>{row.message} : std::vector<std::string>{};
        EXPECT_EQ(Messages(log), expected) << row.what;
    }
}

TEST_F(ClothTest, TheStoredFormKeepsItsOrderAndReadsBack)
{
    InteractiveCloth& stored = Scene().MakeDetached<InteractiveCloth>();
    TypeTreeNode tree;
    GenerateObjectTypeTree(stored, tree, 0);
    EXPECT_EQ(tree.m_Type, "InteractiveCloth");
    std::vector<std::string> names;
    for (const TypeTreeNode& child : tree.m_Children)
        names.push_back(child.m_Name);
    // Compared as a whole list, so a field that is added, dropped, renamed or moved fails here.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "m_GameObject", "m_Enabled", "m_BendingStiffness", "m_StretchingStiffness",
                         "m_Damping", "m_Thickness", "m_UseGravity", "m_SelfCollision",
                         "m_ExternalAcceleration", "m_RandomAcceleration", "m_Mesh", "m_Friction",
                         "m_Density", "m_Pressure", "m_CollisionResponse", "m_AttachmentTearFactor",
                         "m_AttachmentResponse", "m_TearFactor", "m_AttachedColliders"}));
    for (const TypeTreeNode& child : tree.m_Children)
    {
        SCOPED_TRACE(child.m_Name);
        if (child.m_Type == "Vector3f")
            EXPECT_EQ(child.m_MetaFlags, 0x200000u);
        else if (child.m_Name == "m_Enabled")
            EXPECT_EQ(child.m_MetaFlags & 0x101u, 0x101u);
        else if (child.m_Name != "m_GameObject")
            EXPECT_EQ(child.m_MetaFlags & ~0x4000u, 0u) << "0 besides the alignment mark after the two bools";
        if (child.m_Name == "m_AttachedColliders")
        {
            // The sizes are asserted before each step down the tree, since the lines after them
            // index into the children.
            ASSERT_EQ(child.m_Children.size(), 1u);
            const TypeTreeNode& array = child.m_Children[0];
            EXPECT_EQ(array.m_Type, "Array");
            ASSERT_EQ(array.m_Children.size(), 2u);
            // The array node's second child describes one element.
            EXPECT_EQ(array.m_Children[1].m_Type, "ClothAttachment");
            ASSERT_EQ(array.m_Children[1].m_Children.size(), 3u);
            EXPECT_EQ(array.m_Children[1].m_Children[0].m_Type, "PPtr<Collider>");
            for (const TypeTreeNode& id : array.m_Children[1].m_Children[0].m_Children)
                EXPECT_EQ(id.m_MetaFlags, 1u) << id.m_Name;
        }
    }

    // The size with no attachments, as the base for measuring one attachment below.
    const size_t empty = ovrintest::WriteObject(stored).size();
    // Each number differs from the others and the two bools are opposite, so two fields swapped
    // between writing and reading would show up.
    stored.SetBendingStiffness(0.25f);
    stored.SetStretchingStiffness(0.75f);
    stored.SetDamping(0.5f);
    stored.SetThickness(0.1f);
    stored.SetUseGravity(false);
    stored.SetSelfCollision(true);
    stored.SetExternalAcceleration(Vector3f(1, 2, 3));
    stored.SetRandomAcceleration(Vector3f(4, 5, 6));
    stored.SetFriction(0.125f);
    stored.SetDensity(2);
    stored.SetPressure(3);
    stored.SetCollisionResponse(4);
    stored.SetTearFactor(5);
    stored.SetAttachmentTearFactor(6);
    stored.SetAttachmentResponse(0.375f);
    // A null collider has to survive as an entry of its own; the two bools differ so that their
    // order is checked.
    stored.GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(), true, false});
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(stored);
    // The two bools take a byte each, which leaves 8 for the collider reference; rounding up to a
    // multiple of 4 would have given 12.
    EXPECT_EQ(bytes.size(), empty + 10) << "an attachment takes 10 bytes, without alignment";

    InteractiveCloth& read = Scene().MakeDetached<InteractiveCloth>();
    // Read into a second object, so values left over in the first cannot satisfy the checks. Exact
    // comparison is fine because floats are stored bit for bit.
    ovrintest::ReadObject(read, bytes);
    EXPECT_EQ(read.GetBendingStiffness(), 0.25f);
    EXPECT_EQ(read.GetStretchingStiffness(), 0.75f);
    EXPECT_EQ(read.GetDamping(), 0.5f);
    EXPECT_EQ(read.GetThickness(), 0.1f);
    EXPECT_FALSE(read.GetUseGravity());
    EXPECT_TRUE(read.GetSelfCollision());
    EXPECT_EQ(read.GetExternalAcceleration(), Vector3f(1, 2, 3));
    EXPECT_EQ(read.GetRandomAcceleration(), Vector3f(4, 5, 6));
    EXPECT_EQ(read.GetFriction(), 0.125f);
    EXPECT_EQ(read.GetDensity(), 2.0f);
    EXPECT_EQ(read.GetPressure(), 3.0f);
    EXPECT_EQ(read.GetCollisionResponse(), 4.0f);
    EXPECT_EQ(read.GetTearFactor(), 5.0f);
    EXPECT_EQ(read.GetAttachmentTearFactor(), 6.0f);
    EXPECT_EQ(read.GetAttachmentResponse(), 0.375f);
    ASSERT_EQ(read.GetAttachedColliders().size(), 1u);
    EXPECT_TRUE(read.GetAttachedColliders()[0].m_TwoWayInteraction);
    EXPECT_FALSE(read.GetAttachedColliders()[0].m_Tearable);
}

TEST_F(ClothTest, TheRandomGeneratorStartsAtItsSeedAndRestartsAfterALevelLoad)
{
    Ovrin::ResetClothRandom();
    // A reference to the shared state: looking at its four words draws nothing, so the sequence
    // below still starts at the seed.
    const Ovrin::ClothRandom& random = Ovrin::GetClothRandom();
    EXPECT_EQ(random.x, 1u);
    EXPECT_EQ(random.y, 0x6C078966u);
    EXPECT_EQ(random.z, 0x714ACB3Fu);
    EXPECT_EQ(random.w, 0xDBFFE6DCu);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; ++i)
        first.push_back(Ovrin::GetClothRandom().Get());
    // Fires the level-load callbacks as the engine would; the generator has to be registered there
    // for the eight draws to repeat.
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Invoke();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Ovrin::GetClothRandom().Get(), first[size_t(i)]) << i;
    // A draw with all ones in its low 23 bits gives exactly 1, all zeros exactly 0.
    Ovrin::ClothRandom top{{0, 0, 0, 0x7FFFF0u}};
    // The state 0x7FFFF0 has the low four of its 23 bits clear. The draw has to mix ones into
    // them, giving 0x7FFFFF, for the fraction to reach exactly 1.
    EXPECT_EQ(top.GetFraction(), 1.0f);
    Ovrin::ClothRandom bottom{{0, 0, 0, 0}};
    EXPECT_EQ(bottom.GetFraction(), 0.0f);
}

// Welding and the render remap: kept only where a seam vertex differs in what it draws.
TEST_F(ClothTest, TheRenderRemapIsKeptOnlyForSeamsThatDiffer)
{
    struct Row
    {
        const char* what;
        bool seam, differs;
        bool remap;
        uint32_t renderVertices;
    };
    // A seam adds three mesh vertices at the places of 2, 5 and 8. They weld away in the
    // simulation, so it has 9 vertices in every row; drawing needs 9 + 3 = 12 when the copies
    // carry other texture coordinates.
    const Row rows[] = {
        {"no duplicates", false, false, false, 9},
        {"seam with equal texture coordinates", true, false, false, 9},
        {"seam with other texture coordinates", true, true, true, 12},
    };
    for (const Row& row : rows)
    {
        InteractiveCloth& cloth = AddCloth(&MakeSheet(true, row.seam, row.differs));
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << row.what;
        EXPECT_EQ(cloth.GetVertexCount(), 9u) << row.what;
        EXPECT_EQ(cloth.UsesRenderRemap(), row.remap) << row.what;
        EXPECT_EQ(cloth.GetRenderVertexCount(), row.renderVertices) << row.what;
        EXPECT_TRUE(cloth.GetParentIndices().empty()) << row.what << ": no tearing, no parents";
        // Brings the current buffers up to date before they are read; their pointer is taken
        // afterwards.
        cloth.ProcessMeshData();
        // Every render vertex shows its simulation vertex, in world space (the object stands at y 5).
        const Vector3f* shown = cloth.GetCurrentPositions();
        for (uint32_t i = 0; i < cloth.GetRenderVertexCount(); ++i)
            EXPECT_FLOAT_EQ(shown[i].y, 5.0f) << row.what << " " << i;
        // The copies of 2, 5 and 8 are vertices 9, 10 and 11, so 11 pairs with 8.
        if (row.remap)
            EXPECT_EQ(shown[11], shown[8]) << "a seam copy sits on its survivor";
    }
}

TEST_F(ClothTest, AMeshWithoutNormalsWarnsAndStillMakesACloth)
{
    // Opened before the cloth is made, because the warning comes during creation.
    ovrintest::LogCapture log;
    InteractiveCloth& cloth = AddCloth(&MakeSheet(false));
    EXPECT_EQ(Messages(log), (std::vector<std::string>{"Cloth simulation requires normals!"}));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // With no normals to start from, they are zero before the first step.
    EXPECT_EQ(cloth.GetCurrentNormals()[0], Vector3f(0, 0, 0));
}

TEST_F(ClothTest, NoMeshMeansNoKitClothAndNoMessage)
{
    ovrintest::LogCapture log;
    InteractiveCloth& cloth = AddCloth(nullptr);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(log.Entries().empty());
    // Each of these calls has to cope with a missing kit cloth.
    cloth.FixedUpdate();
    cloth.SetSuspended(true);
    cloth.SetEnabled(false);
    // Disabling pauses a kit cloth; with none there, no pause may be recorded.
    EXPECT_FALSE(cloth.IsPausedByComponent());
}

// What creation hands the kit, and the live changes that re-make the kit cloth.
TEST_F(ClothTest, LiveChangesReachTheKitOrMakeTheClothAnew)
{
    InteractiveCloth& cloth = AddCloth(&MakeSheet());
    // Kept to tell a change applied in place (same address) from a cloth made anew.
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothTearable, 0u);
    EXPECT_EQ(kit->GetClothMesh()->GetFlags() & PhysicsKit::kClothMeshTearable,
              PhysicsKit::kClothMeshTearable)
        << "cooked tearable even when the cloth is not";
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothGravity, PhysicsKit::kClothGravity);
    // Creation passes the stored factor plus 1, so 1.5 stands for a default of 0.5.
    EXPECT_EQ(kit->GetAttachmentTearFactor(), 1.5f);
    EXPECT_EQ(kit->GetThickness(), 0.2f);

    // Going from 0 to a positive stiffness raises the bending flag on the live cloth, and going
    // back to 0 drops it.
    cloth.SetBendingStiffness(0.5f);
    EXPECT_EQ(cloth.GetKitCloth(), kit);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothBending, PhysicsKit::kClothBending);
    EXPECT_EQ(kit->GetBendingStiffness(), 0.5f);
    cloth.SetBendingStiffness(0);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothBending, 0u);
    cloth.SetUseGravity(false);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothGravity, 0u);
    cloth.SetPressure(2);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothPressure, PhysicsKit::kClothPressure);
    EXPECT_EQ(kit->GetPressure(), 2.0f);
    // The kit keeps its earlier 1.5 here; the stored 0 takes effect when the cloth is next made,
    // further down.
    cloth.SetAttachmentTearFactor(0);
    EXPECT_EQ(kit->GetAttachmentTearFactor(), 1.5f) << "0 is stored but not passed on";

    // Turning tearing on changes how much room the buffers need, so the kit cloth is replaced and
    // the old pointer must not be used again.
    cloth.SetTearFactor(0.5f);
    kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->GetFlags() & PhysicsKit::kClothTearable, PhysicsKit::kClothTearable);
    // The kit gets the stored factor plus 1: 0.5 becomes 1.5, and 2 below becomes 3.
    EXPECT_EQ(kit->GetTearFactor(), 1.5f);
    // Nine welded vertices doubled. Parent indices exist just for a tearable cloth, and they have
    // a slot for every vertex that tearing may add.
    EXPECT_EQ(cloth.GetParentIndices().size(), 18u) << "room for twice the vertices";
    EXPECT_EQ(cloth.GetSimulationPositions().size(), 18u);
    EXPECT_EQ(kit->GetAttachmentTearFactor(), 1.0f) << "creation passes the stored 0 plus 1";
    cloth.SetTearFactor(2);
    EXPECT_EQ(cloth.GetKitCloth(), kit) << "already tearable: only the factor changes";
    EXPECT_EQ(kit->GetTearFactor(), 3.0f);

    ovrintest::LogCapture log;
    // Zero breaks the range and is reported, but it is stored all the same and the cloth is
    // rebuilt with it.
    cloth.SetDensity(0);
    EXPECT_EQ(Messages(log), (std::vector<std::string>{kClothTestAboveZero}));
    ASSERT_NE(cloth.GetKitCloth(), nullptr) << "made anew with density 0";
    EXPECT_EQ(cloth.GetKitCloth()->GetDensity(), 0.0f);
    // One cloth in the scene after two rebuilds means that the replaced ones were released.
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 1u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 1u) << "the old cooked mesh went with the old cloth";
}

TEST_F(ClothTest, EachFixedStepDrawsTheRandomAccelerationAroundTheExternalOne)
{
    InteractiveCloth& cloth = AddCloth(&MakeSheet());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetExternalAcceleration(Vector3f(0, -9.81f, 0));
    cloth.SetRandomAcceleration(Vector3f(1, 0, 0));
    // Reset just before the first step, so that the first recorded value is the first of the
    // sequence.
    Ovrin::ResetClothRandom();
    std::vector<float> drawn;
    bool spread = false;
    for (int i = 0; i < 20; ++i)
    {
        cloth.FixedUpdate();
        const PhysicsKit::Vec3 a = cloth.GetKitCloth()->GetExternalAcceleration();
        // A random acceleration of 1 spreads the value from -1 to 1 around the external 0. The
        // other two axes have no random part and must match the external one exactly.
        EXPECT_GE(a.x, -1.0f);
        EXPECT_LE(a.x, 1.0f);
        EXPECT_EQ(a.y, -9.81f);
        EXPECT_EQ(a.z, 0.0f);
        // One clear departure from 0 is enough to show that random values arrive at all; without
        // it a constant 0 would pass the range checks.
        spread = spread || std::abs(a.x) > 0.1f;
        drawn.push_back(a.x);
    }
    EXPECT_TRUE(spread);
    GetGlobalCallbacks()[kGlobalCallbacksDidLoadLevel].Invoke();
    cloth.FixedUpdate();
    // The level load restarted the sequence, so this step has to repeat the first value drawn
    // after the reset.
    EXPECT_EQ(cloth.GetKitCloth()->GetExternalAcceleration().x, drawn[0]) << "the sequence starts over";
}

TEST_F(ClothTest, DisablingAndSuspendingPauseTheKitCloth)
{
    InteractiveCloth& cloth = AddCloth(&MakeSheet());
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // A paused cloth is held static and out of collision besides being asleep, so both flags are
    // tested together.
    constexpr uint32_t kPausedFlags = PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision;
    cloth.SetEnabled(false);
    EXPECT_TRUE(kit->IsSleeping());
    EXPECT_EQ(kit->GetFlags() & kPausedFlags, kPausedFlags);
    // A setter and a fixed step both touch the kit cloth, and either could wake it by accident.
    cloth.SetThickness(0.3f);
    cloth.FixedUpdate();
    EXPECT_TRUE(kit->IsSleeping()) << "a change does not wake a paused cloth";
    // Suspended before it is enabled again, so the two reasons to pause overlap and the cloth has
    // to stay asleep when one of them ends.
    cloth.SetSuspended(true);
    cloth.SetEnabled(true);
    EXPECT_TRUE(kit->IsSleeping()) << "a suspend request is outstanding";
    // Requests are counted: this is the second, the next line takes the count back to one, and the
    // last release brings it to zero.
    cloth.SetSuspended(true);
    cloth.SetSuspended(false);
    EXPECT_TRUE(kit->IsSleeping()) << "two requests, one release";
    cloth.SetSuspended(false);
    EXPECT_FALSE(kit->IsSleeping());
    EXPECT_EQ(kit->GetFlags() & kPausedFlags, 0u);
    // The record of the pause must be cleared along with the kit's flags.
    EXPECT_FALSE(cloth.IsPausedByComponent());
}

TEST_F(ClothTest, AClothLoadedDisabledIsPausedAtCreation)
{
    GameObject& gameObject = Scene().MakeActive("cloth");
    InteractiveCloth& cloth = AddTo<InteractiveCloth>(gameObject);
    // Disabled before AfterLoad, when there is no kit cloth to pause yet; creation has to apply
    // the pause itself.
    cloth.SetEnabled(false);
    cloth.SetMesh(&MakeSheet());
    cloth.AfterLoad(0);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.GetKitCloth()->IsSleeping());
    // Enabling has to undo a pause that was applied at creation just as it undoes a later one.
    cloth.SetEnabled(true);
    EXPECT_FALSE(cloth.GetKitCloth()->IsSleeping());
}

// Falls with the physics step, pinned where a listed collider holds it; deactivation releases it.
TEST_F(ClothTest, AnAttachedClothHangsFromItsColliderAndGoesWithItsGameObject)
{
    // The sheet's vertex 0 lies at (-1, 0, -1) from an object at (0, 5, 0), so in the middle of
    // this box. The box reaches 0.2 each way and the neighbouring vertices are 1 away, so it holds
    // that corner alone.
    BoxCollider& post = AddBox("post", Vector3f(-1, 5, -1), Vector3f(0.4f, 0.4f, 0.4f));
    GameObject& gameObject = Scene().MakeActive("cloth");
    gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 5, 0));
    InteractiveCloth& cloth = AddTo<InteractiveCloth>(gameObject);
    // Listed before AfterLoad, so that the attachment is there when the kit cloth is made.
    cloth.GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(&post), false, false});
    cloth.GetAttachedColliders().push_back(ClothAttachment{PPtr<Collider>(), true, true}); // skipped
    cloth.SetMesh(&MakeSheet());
    cloth.AfterLoad(0);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Two entries are listed, but the one without a collider adds nothing to the kit.
    EXPECT_EQ(cloth.GetKitCloth()->GetNbAttachments(), 1u);
    for (int i = 0; i < 60; ++i)
    {
        // The manager steps the physics scene first, then the component does its own work for the
        // step.
        manager->FixedUpdate();
        cloth.FixedUpdate();
    }
    cloth.ProcessMeshData();
    const Vector3f* shown = cloth.GetCurrentPositions();
    // Vertex 0 is held by the post, while vertex 8 at the opposite corner is free to swing down
    // from a height of 5.
    EXPECT_NEAR(shown[0].y, 5.0f, 0.01f) << "the pinned corner";
    EXPECT_LT(shown[8].y, 4.5f) << "the far corner hangs";
    // Deactivation has to release the kit cloth and its cooked mesh as well as the component's own
    // vertices.
    gameObject.SetActive(false);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);
    EXPECT_EQ(cloth.GetVertexCount(), 0u);
}
} // namespace

namespace
{
// Torn by a hard pull from its post: the component notes it, drops the pressure flag for good, and
// its current buffers stay whole (every index names a vertex shown where its simulation vertex is).
TEST_F(ClothTest, TearingMarksTheClothTornAndKeepsItsBuffersWhole)
{
    // Without a seam the simulation's own buffers are drawn; with one, a separate render buffer
    // has to follow the tear.
    for (const bool seam : {false, true})
    {
        InteractiveCloth& cloth = AddTearingSheet(seam);
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        // The sheet is built with a pressure of 1, so the flag is up before the tear and its loss
        // afterwards means something.
        EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);
        StepUntilTorn(cloth);
        // Takes in the vertices that tearing added before the counts and indices are compared.
        cloth.ProcessMeshData();
        ASSERT_TRUE(cloth.IsTorn()) << seam;
        // Each tear splits vertices, so the count has to rise above the 9 that the sheet welds to.
        EXPECT_GT(cloth.GetVertexCount(), 9u);
        EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);
        // On a whole cloth a positive pressure raises the flag again; on a torn one the value must
        // not reach it.
        cloth.SetPressure(2);
        EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u) << "stays down once torn";
        const uint16_t* indices = cloth.GetCurrentIndices();
        // An index past the vertex count would point at a vertex that the tear made but the
        // buffers do not show.
        for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
            EXPECT_LT(indices[i], cloth.GetRenderVertexCount()) << seam << " " << i;
        EXPECT_EQ(cloth.UsesRenderRemap(), seam);
        // Removes this pass's rail and cloth, which stand where the next pass places its own.
        ClearScene();
    }
}
} // namespace

namespace
{
// A level unload makes an empty main scene anew: one that holds a cloth is not empty.
TEST_F(ClothTest, TheMainSceneIsNotMadeAnewUnderALiveCloth)
{
    InteractiveCloth& cloth = AddCloth(&MakeSheet());
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Kept for comparison: a scene made anew would show as another address.
    PhysicsKit::Scene* scene = GetPhysicsScene();
    RecreatePhysicsSceneIfEmpty();
    EXPECT_EQ(GetPhysicsScene(), scene);
    EXPECT_EQ(&cloth.GetKitCloth()->GetScene(), scene);
    // One more step over the same scene and cloth, to exercise both after the request.
    manager->FixedUpdate();
    cloth.FixedUpdate();
}

// Torn vertices are named by 16-bit indices: a mesh whose room for tearing (twice its welded
// vertices) passes 65536 is refused by name, and one without tearing still makes its cloth's mesh.
TEST_F(ClothTest, ATearableClothBeyondSixteenBitIndicesIsRefusedByName)
{
    // A grid of rows × 200 vertices; copies of its first copiedRows rows at its end weld onto them.
    // With UVs of their own the copies need the render buffer, which holds the mesh's vertices and
    // room for tearing beside them.
    struct Case
    {
        const char* what;
        int rows, copiedRows;
        bool copiesDiffer;
        uint32_t welded;
        const char* needed;
    };
    // The first grid has 200 * 200 = 40,000 vertices, doubled to 80,000. The second welds to 150 *
    // 200 = 30,000, whose double of 60,000 would still fit. Its 50 * 200 = 10,000 differing copies
    // make 40,000 drawn vertices, and the 30,000 of room on top bring the render buffer to 70,000.
    const Case cases[] = {
        {"the simulation: 40,000 welded, 80,000 with room", 200, 0, false, 40000, "80000"},
        {"the render buffer: 40,000 drawn and 30,000 welded, 70,000 with room", 150, 50, true, 30000, "70000"},
    };
    constexpr int kColumns = 200;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Vector3f> positions;
        std::vector<Vector2f> uvs;
        for (int z = 0; z < c.rows; ++z)
            for (int x = 0; x < kColumns; ++x)
            {
                positions.emplace_back(float(x) * 0.01f, 0.0f, float(z) * 0.01f);
                uvs.emplace_back(float(x) / kColumns, float(z) / float(c.rows));
            }
        for (int i = 0; i < c.copiedRows * kColumns; ++i)
        {
            // The copy has exactly the position of its original, which is what makes the two weld.
            positions.push_back(positions[size_t(i)]);
            // Coordinates of (2, 2) lie outside the grid's range of 0 to 1, so they differ from
            // every original's.
            uvs.push_back(c.copiesDiffer ? Vector2f(2, 2) : uvs[size_t(i)]);
        }
        std::vector<uint32_t> indices;
        // Joins neighbouring vertices into two triangles per cell, counting from first. With no
        // rows the loop does not run, so the case without copies adds no indices.
        auto addQuads = [&](uint32_t first, int rows)
        {
            for (int z = 0; z + 1 < rows; ++z)
                for (int x = 0; x + 1 < kColumns; ++x)
                {
                    const uint32_t a = first + uint32_t(z * kColumns + x);
                    indices.insert(indices.end(), {a, a + kColumns, a + 1, a + 1, a + kColumns, a + kColumns + 1});
                }
        };
        addQuads(0, c.rows);
        // The copies follow the whole grid, so their first index is the grid's vertex count;
        // triangles of their own make them vertices that are really used.
        addQuads(uint32_t(c.rows * kColumns), c.copiedRows);
        // Started from a sheet so that the fixture deletes the mesh at the end; its contents are
        // then replaced by the grid.
        Mesh& big = MakeSheet();
        big.SetName("Big Sheet");
        big.SetVertices(positions.data(), uint32_t(positions.size()));
        big.SetUV(0, uvs.data(), uint32_t(uvs.size()));
        big.SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
        // Detached, so the mesh setup is called directly and no kit cloth is made.
        InteractiveCloth& cloth = Scene().MakeDetached<InteractiveCloth>();
        cloth.SetMesh(&big);
        ovrintest::LogCapture log;
        // The last argument is the factor of room: 2 leaves space for tearing, 1 below leaves
        // none.
        EXPECT_FALSE(cloth.SetupMeshData(false, false, 2));
        ASSERT_EQ(log.Entries().size(), 1u);
        // The message has to name the mesh and the count it would need, so that the user can find
        // which one to reduce.
        EXPECT_NE(log.Entries()[0].message.find("'Big Sheet'"), std::string::npos) << log.Entries()[0].message;
        EXPECT_NE(log.Entries()[0].message.find(c.needed), std::string::npos) << log.Entries()[0].message;
        // A refusal must leave no half-filled buffers behind.
        EXPECT_EQ(cloth.GetVertexCount(), 0u);
        // Tried on the component that was just refused, so the failure must not block a later
        // setup. Neither case goes beyond 40,000 vertices here, which 16-bit indices can name.
        EXPECT_TRUE(cloth.SetupMeshData(false, false, 1)) << "without tearing the indices reach every vertex";
        EXPECT_EQ(cloth.GetVertexCount(), c.welded);
    }
}
} // namespace
