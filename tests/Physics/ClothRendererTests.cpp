// The cloth renderer: its stored form, the vertex buffer filled with the channels the material asks
// for and the cloth has (the others reported missing, colours made white), refilled only when
// something changed, growing after tearing, the bounds it keeps, and the pause while unseen.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "Runtime/Physics/ClothRenderer.h"
#include "tests/Physics/ClothTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Drives a cloth renderer against a fake graphics device that records its calls, then checks the
// log lines and the vertex bytes that come out. The fake device has to be current before a
// renderer is made and has to stay current until the scene is cleared, because the vertex buffers
// belong to it. Tests add a cloth with its renderer, draw with a mask of channel bits, and search
// the log by line prefix. The log grows through a whole test, so checks take the newest matching
// line or compare counts taken before and after a step.
class ClothRendererTest : public physicstest::ClothTest
{
protected:
    void SetUp() override
    {
        ClothTest::SetUp();
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&device);
    }
    void TearDown() override
    {
        // The renderers go while the fake device is still current; the base TearDown clears the
        // scene again, after the real device is back.
        ClearScene();
        SetCurrentGfxDevice(m_Previous);
        ClothTest::TearDown();
    }
    // An interactive cloth of the mesh with its renderer.
    ClothRenderer& AddDrawnCloth(Mesh* mesh, const Vector3f& position = Vector3f(0, 5, 0))
    {
        // AddCloth has already run AfterLoad, so the cloth's buffers exist by the time the
        // renderer joins the same game object.
        InteractiveCloth& cloth = AddCloth(mesh, position);
        return AddTo<ClothRenderer>(cloth.GetGameObject());
    }
    static InteractiveCloth& ClothOf(ClothRenderer& renderer)
    {
        // Dereferenced unchecked: the renderer's game object must carry an InteractiveCloth.
        return *renderer.QueryComponent<InteractiveCloth>();
    }
    void Draw(ClothRenderer& renderer, uint32_t channels)
    {
        VertexChannelAssigns assigns;
        assigns.sourceMask = channels;
        renderer.Render(0, assigns);
    }
    int Count(const std::string& prefix) const
    {
        // Searching backwards from position 0 can match nowhere but at the start of the line, so
        // this is a prefix test.
        return int(std::count_if(device.log.begin(), device.log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    std::string Last(const std::string& prefix) const
    {
        // Newest first, so a draw made for an earlier row of a table does not answer for the
        // current one.
        for (auto line = device.log.rbegin(); line != device.log.rend(); ++line)
            if (line->rfind(prefix, 0) == 0)
                return *line;
        // An empty result makes the comparison fail and print the line that was expected.
        return "";
    }
    static ovrintest::FakeVBO& BufferOf(ClothRenderer& renderer)
    {
        // The unchecked cast holds because the fake device was current when the buffer was made;
        // the buffer must not be null.
        return *static_cast<ovrintest::FakeVBO*>(renderer.GetVertexBuffer());
    }

    ovrintest::FakeGfxDevice device;

private:
    GfxDevice* m_Previous = nullptr;
};

TEST_F(ClothRendererTest, TheStoredFormEndsWithThePauseFlag)
{
    ClothRenderer& stored = Scene().MakeDetached<ClothRenderer>();
    EXPECT_TRUE(stored.GetPauseWhenNotVisible());
    TypeTreeNode tree;
    GenerateObjectTypeTree(stored, tree, 0);
    EXPECT_EQ(tree.m_Type, "ClothRenderer");
    ASSERT_FALSE(tree.m_Children.empty());
    EXPECT_EQ(tree.m_Children.back().m_Name, "m_PauseWhenNotVisible");
    EXPECT_EQ(tree.m_Children.back().m_Type, "bool");
    EXPECT_EQ(tree.m_Children.back().m_MetaFlags, 0u) << "no alignment step after it";
    // False differs from the default, so reading it back proves that the flag was stored and not
    // just left as constructed.
    stored.SetPauseWhenNotVisible(false);
    const std::vector<uint8_t> bytes = ovrintest::WriteObject(stored);
    ClothRenderer& read = Scene().MakeDetached<ClothRenderer>();
    ovrintest::ReadObject(read, bytes);
    EXPECT_FALSE(read.GetPauseWhenNotVisible());
    // Reset has to bring back the default over the false just read.
    read.Reset();
    EXPECT_TRUE(read.GetPauseWhenNotVisible());
}

TEST_F(ClothRendererTest, TheBufferHoldsTheRequestedChannelsTheClothHas)
{
    struct Row
    {
        const char* what;
        bool withUV;
        uint32_t requested;
        uint32_t used;
        uint32_t missing;
        uint32_t stride;
    };
    // The stride adds up the channels used: 0xB is position 12, normal 12 and texture coordinates
    // 8, so 32. The sheet has no colours, yet 0x4 counts as used in the rows that ask for it, at 4
    // bytes: 0xF without texture coordinates gives 12 + 12 + 4 = 28 and reports 0x8 missing.
    const Row rows[] = {
        {"position and normal", true, 0x3, 0x3, 0, 24},
        {"with texture coordinates", true, 0xB, 0xB, 0, 32},
        {"texture coordinates the mesh lacks", false, 0xF, 0x7, 0x8, 28},
        {"colours only, made white", false, 0x4, 0x4, 0, 4},
        {"second coordinates and tangents it lacks", true, 0x31, 0x1, 0x30, 12},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Cloths of earlier rows stay in the scene; each row draws its own renderer alone.
        ClothRenderer& renderer = AddDrawnCloth(&MakeSheet(true, false, false, row.withUV));
        InteractiveCloth& cloth = ClothOf(renderer);
        ASSERT_NE(renderer.GetVertexBuffer(), nullptr) << "made at after-load";
        // Three by three vertices without a seam; the expected log lines below rely on this 9.
        ASSERT_EQ(cloth.GetRenderVertexCount(), 9u);
        Draw(renderer, row.requested);
        EXPECT_EQ(renderer.GetBufferChannels(), row.used);
        EXPECT_EQ(renderer.GetMissingChannels(), row.missing);
        // Vertex count, then bytes: the first row expects 9 * 24 = 216.
        EXPECT_EQ(Last("VBO::UpdateVertexData"), "VBO::UpdateVertexData 9 " + std::to_string(9 * row.stride) + " 0");
        // The logged line ends with the sum of the indices, so their contents are checked as well
        // as their number.
        EXPECT_EQ(Last("VBO::UpdateIndexData"),
                  "VBO::UpdateIndexData " + std::to_string(cloth.GetRenderIndexCount()) + " 1 " + [&] {
                      uint32_t sum = 0;
                      for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
                          sum += cloth.GetCurrentIndices()[i];
                      return std::to_string(sum);
                  }());
        EXPECT_EQ(Last("VBO::DrawVBO"), "VBO::DrawVBO 0 " + std::to_string(cloth.GetRenderIndexCount()) + " 0 0 9");
        // Each vertex in the channels' order: the position first where it is used.
        const std::vector<uint8_t>& written = BufferOf(renderer).stream0;
        for (uint32_t i = 0; i < 9; ++i)
        {
            const uint8_t* vertex = written.data() + i * row.stride;
            // The position is the first channel of a vertex, so where it is used it sits at offset
            // 0 whatever follows. Copying it out avoids reading a Vector3f through a byte pointer.
            if (row.used & 0x1)
            {
                Vector3f position;
                std::memcpy(&position, vertex, sizeof(position));
                EXPECT_EQ(position, cloth.GetCurrentPositions()[i]) << i;
            }
            // Colours are checked where they stand alone, since there they start at offset 0.
            if (row.used == 0x4)
                EXPECT_EQ((std::vector<uint8_t>(vertex, vertex + 4)), (std::vector<uint8_t>(4, 0xFF))) << i;
        }
        EXPECT_EQ(cloth.GetColors().size(), cloth.GetCurrentCapacity()) << "a colour for every slot";
    }
}

TEST_F(ClothRendererTest, TheBufferIsRefilledOnlyWhenSomethingChanged)
{
    ClothRenderer& renderer = AddDrawnCloth(&MakeSheet());
    InteractiveCloth& cloth = ClothOf(renderer);
    Draw(renderer, 0x3);
    // Marks the first delivery as taken, so the draws below have no new simulation output to react
    // to.
    cloth.ClearReceivedVertexCount();
    const int fills = Count("VBO::MapVertexStream");
    Draw(renderer, 0x3);
    // 0x1 is a subset of the 0x3 already in the buffer, so narrowing the mask must not cause a
    // refill.
    Draw(renderer, 0x1);
    EXPECT_EQ(Count("VBO::MapVertexStream"), fills) << "nothing new, nothing more asked for";
    // 0xB adds bit 0x8 to what the buffer holds, which forces exactly one refill.
    Draw(renderer, 0xB);
    EXPECT_EQ(Count("VBO::MapVertexStream"), fills + 1) << "more channels asked for";
    // Copied by value, because the step below changes the cloth's current positions.
    const Vector3f before = cloth.GetCurrentPositions()[0];
    manager->FixedUpdate();
    ASSERT_NE(cloth.GetReceivedVertexCount(), 0u);
    Draw(renderer, 0xB);
    EXPECT_EQ(Count("VBO::MapVertexStream"), fills + 2) << "the simulation delivered";
    EXPECT_EQ(cloth.GetReceivedVertexCount(), 0u) << "taken, so that the next step's output is new";
    EXPECT_LT(cloth.GetCurrentPositions()[0].y, before.y);
    EXPECT_LE(renderer.GetBounds().GetMin().y, cloth.GetCurrentPositions()[0].y);
    // A failed map keeps the buffer's channels.
    BufferOf(renderer).mapSucceeds = false;
    // New simulation output and the wider mask below each call for a refill, so the failing map is
    // really attempted.
    manager->FixedUpdate();
    Draw(renderer, 0x3F);
    EXPECT_EQ(renderer.GetBufferChannels(), 0xBu);
}

TEST_F(ClothRendererTest, AnEmptyClothDrawsNothingAndHasAZeroBoxAtTheOrigin)
{
    // Placed away from the origin, so that a zero box at the origin cannot be mistaken for one at
    // the object's position.
    ClothRenderer& renderer = AddDrawnCloth(nullptr, Vector3f(3, 4, 5));
    Draw(renderer, 0x3);
    EXPECT_EQ(Count("VBO::DrawVBO"), 0);
    renderer.UpdateTransformInfo();
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.GetCenter(), Vector3f(0, 0, 0));
    EXPECT_EQ(renderer.GetTransformInfo().worldAABB.GetExtent(), Vector3f(0, 0, 0));
}

TEST_F(ClothRendererTest, BoundsAreTheClothsWorldBoxAndTheLocalBoxFollowsTheObject)
{
    ClothRenderer& renderer = AddDrawnCloth(&MakeSheet(), Vector3f(3, 4, 5));
    renderer.UpdateTransformInfo();
    const TransformInfo& info = renderer.GetTransformInfo();
    // Every fifth element of the sixteen is the diagonal (0, 5, 10, 15). The matrix is identity
    // although the object stands at (3, 4, 5), because the cloth's vertices are already in world
    // space.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(info.worldMatrix.GetPtr()[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(info.transformType, 0);
    EXPECT_EQ(info.invScale, 1.0f);
    EXPECT_EQ(info.worldAABB.GetCenter(), Vector3f(3, 4, 5));
    // The flat sheet runs from -1 to 1 in x and z, hence half sizes of 1 and a height of 0.
    EXPECT_EQ(info.worldAABB.GetExtent(), Vector3f(1, 0, 1));
    EXPECT_EQ(info.localAABB.GetCenter(), Vector3f(0, 0, 0));
    // Turned a quarter about y, the local box turns with the object; scale plays no part.
    Transform& transform = *renderer.QueryComponent<Transform>();
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    renderer.UpdateTransformInfo();
    // A square sheet turned a quarter keeps its half size of 1; had the scale of 2 been applied it
    // would differ. The tolerance covers rounding in the rotation.
    EXPECT_NEAR(renderer.GetTransformInfo().localAABB.GetExtent().x, 1.0f, 1e-5f);
    EXPECT_NEAR(renderer.GetTransformInfo().localAABB.GetCenter().y, 0.0f, 1e-5f);
}

TEST_F(ClothRendererTest, TearingGrowsTheBufferAndTheBounds)
{
    for (const bool seam : {false, true})
    {
        SCOPED_TRACE(seam ? "with a render remap" : "simulation buffers drawn");
        InteractiveCloth& cloth = AddTearingSheet(seam);
        ClothRenderer& renderer = AddTo<ClothRenderer>(cloth.GetGameObject());
        // Drawn once before tearing, so that the buffer first exists at the untorn size and has to
        // grow.
        Draw(renderer, 0xB);
        const uint32_t before = cloth.GetRenderVertexCount();
        StepUntilTorn(cloth);
        // StepUntilTorn gives up after 20 steps, so the tear itself has to be confirmed.
        ASSERT_TRUE(cloth.IsTorn());
        Draw(renderer, 0xB);
        EXPECT_GT(cloth.GetRenderVertexCount(), before);
        EXPECT_EQ(Last("VBO::DrawVBO"), "VBO::DrawVBO 0 " + std::to_string(cloth.GetRenderIndexCount()) + " 0 0 " +
                                            std::to_string(cloth.GetRenderVertexCount()));
        // An index at or past the vertex count would make the draw read beyond the vertices
        // written.
        for (uint32_t i = 0; i < cloth.GetRenderIndexCount(); ++i)
            EXPECT_LT(cloth.GetCurrentIndices()[i], cloth.GetRenderVertexCount()) << i;
        // The bounds are held as centre and extent; turning them into corners can round, hence the
        // 1e-4 slack.
        MinMaxAABB box(renderer.GetBounds());
        for (uint32_t i = 0; i < cloth.GetRenderVertexCount(); ++i)
        {
            const Vector3f p = cloth.GetCurrentPositions()[i];
            EXPECT_TRUE(p.x >= box.GetMin().x - 1e-4f && p.y >= box.GetMin().y - 1e-4f &&
                        p.x <= box.GetMax().x + 1e-4f && p.y <= box.GetMax().y + 1e-4f)
                << "vertex " << i << " inside the bounds";
        }
        // The next pass puts its rail and cloth in the same place, where the old ones would
        // collide with them.
        ClearScene();
    }
}

TEST_F(ClothRendererTest, AClothUnseenIsPausedUntilSeenAgain)
{
    struct Row
    {
        const char* what;
        bool pause;
        bool clearWhilePaused;
        bool suspendedWhileUnseen;
    };
    // The last row clears the flag after the pause has begun: the cloth stays suspended until it
    // is seen.
    const Row rows[] = {
        {"pausing", true, false, true},
        {"not pausing", false, false, false},
        {"the flag cleared while paused does not resume", true, true, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ClothRenderer& renderer = AddDrawnCloth(&MakeSheet());
        InteractiveCloth& cloth = ClothOf(renderer);
        renderer.SetPauseWhenNotVisible(row.pause);
        renderer.RendererBecameVisible();
        renderer.RendererBecameInvisible();
        if (row.clearWhilePaused)
            renderer.SetPauseWhenNotVisible(false);
        // The cloth counts its suspend requests, so a second one here would leave it asleep after
        // the single release below.
        renderer.RendererBecameInvisible(); // counted once
        EXPECT_EQ(renderer.IsPausedByVisibility(), row.suspendedWhileUnseen);
        EXPECT_EQ(cloth.GetKitCloth()->IsSleeping(), row.suspendedWhileUnseen);
        const uint32_t stillFlags = PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision;
        EXPECT_EQ((cloth.GetKitCloth()->GetFlags() & stillFlags) == stillFlags, row.suspendedWhileUnseen);
        renderer.RendererBecameVisible();
        EXPECT_FALSE(renderer.IsPausedByVisibility());
        EXPECT_FALSE(cloth.GetKitCloth()->IsSleeping()) << "awake once seen";
        EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & stillFlags, 0u);
    }
    // A renderer destroyed while it holds the cloth suspended lets it go.
    ClothRenderer& renderer = AddDrawnCloth(&MakeSheet());
    InteractiveCloth& cloth = ClothOf(renderer);
    renderer.RendererBecameInvisible();
    ASSERT_TRUE(cloth.GetKitCloth()->IsSleeping());
    // The cloth outlives its renderer, and nobody else would give back the outstanding suspend
    // request.
    DestroyObjectImmediate(&renderer);
    EXPECT_FALSE(cloth.GetKitCloth()->IsSleeping());
}
} // namespace
