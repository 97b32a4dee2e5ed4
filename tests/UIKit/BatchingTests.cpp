// A panel's widgets batched into draw calls: one call per run of consecutive widgets (by depth,
// ties by creation) sharing a material, render queues consecutive from 3000 panel after panel.

#include "tests/UIKit/UIKitFixture.h"

#include "Managed/Engine/Canvas/RectTransform.tav.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace uikittest
{
namespace
{
using Calls = std::vector<std::pair<int, int>>;

class BatchingTest : public UIKitTest
{
};

::Mesh& MeshOf(uikit::UIDrawCall& call)
{
    auto* mesh = static_cast<::Mesh*>(ScriptingObjectGetNativePointer(ToScriptingObject(call.mMesh.Get())));
    EXPECT_NE(mesh, nullptr);
    return *mesh;
}

// The colour the call's mesh holds for a vertex.
ColorRGBA32 DrawnColour(uikit::UIDrawCall& call, int vertex)
{
    return MeshOf(call).GetVertexData().MakeStrideIterator<ColorRGBA32>(kVertexChannelColor)[vertex];
}

// The call's mesh holds its widgets' geometry, in order: each vertex where the widget's pose puts
// it, the widget's texture coordinates, its quad's colour faded by the panel; two triangles a quad;
// and the bounds of those vertices, for the mesh and its one submesh.
void ExpectMeshHoldsItsWidgets(uikit::UIDrawCall& call, const char* what)
{
    ::Mesh& mesh = MeshOf(call);
    int32_t count = 0;
    for (int32_t w = 0; w < call.widgets->Count(); ++w)
        count += call.widgets->Get(w)->mVertexCount;
    ASSERT_EQ(int32_t(mesh.GetVertexCount()), count) << what;
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    StrideIterator<Vector2f> uvs = data.MakeStrideIterator<Vector2f>(kVertexChannelUV);
    StrideIterator<ColorRGBA32> colours = data.MakeStrideIterator<ColorRGBA32>(kVertexChannelColor);
    const float alpha = call.panel->FinalAlpha();
    Vector3f low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
    int32_t at = 0;
    for (int32_t w = 0; w < call.widgets->Count(); ++w)
    {
        Ref<uikit::UIWidget> widget = call.widgets->Get(w);
        for (int32_t v = 0; v < widget->mVertexCount; ++v, ++at, ++positions, ++uvs, ++colours)
        {
            const engine::Vector3 position = widget->mDrawnPose.MultiplyPoint3x4(widget->mVerts->Data()[v]);
            const engine::Vector2 uv = widget->mUVs->Data()[v];
            engine::Color quad = widget->mCols->Data()[v / 4];
            quad.a *= alpha;
            const engine::Color32 colour = engine::Color32::op_Implicit(quad);
            EXPECT_EQ((*positions).x, position.x) << what << ", vertex " << at;
            EXPECT_EQ((*positions).y, position.y) << what << ", vertex " << at;
            EXPECT_EQ((*positions).z, position.z) << what << ", vertex " << at;
            EXPECT_EQ((*uvs).x, uv.x) << what << ", vertex " << at;
            EXPECT_EQ((*uvs).y, uv.y) << what << ", vertex " << at;
            EXPECT_EQ((*colours).r, colour.r) << what << ", vertex " << at;
            EXPECT_EQ((*colours).g, colour.g) << what << ", vertex " << at;
            EXPECT_EQ((*colours).b, colour.b) << what << ", vertex " << at;
            EXPECT_EQ((*colours).a, colour.a) << what << ", vertex " << at;
            low = Vector3f(std::min(low.x, position.x), std::min(low.y, position.y), std::min(low.z, position.z));
            high = Vector3f(std::max(high.x, position.x), std::max(high.y, position.y), std::max(high.z, position.z));
        }
    }
    std::vector<uint32_t> triangles;
    mesh.GetAllTriangles(triangles);
    ASSERT_EQ(triangles.size(), size_t(count / 4 * 6)) << what;
    for (int32_t quad = 0; quad < count / 4; ++quad)
    {
        const uint32_t first = uint32_t(quad) * 4;
        const std::vector<uint32_t> expected{first, first + 1, first + 2, first + 2, first + 3, first};
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), triangles.begin() + quad * 6)) << what << ", quad " << quad;
    }
    for (const AABB& bounds : {mesh.GetBounds(), mesh.GetSubMesh(0).localAABB})
    {
        EXPECT_FLOAT_EQ(bounds.GetCenter().x, (low.x + high.x) * 0.5f) << what;
        EXPECT_FLOAT_EQ(bounds.GetCenter().y, (low.y + high.y) * 0.5f) << what;
        EXPECT_FLOAT_EQ(bounds.GetExtent().x, (high.x - low.x) * 0.5f) << what;
        EXPECT_FLOAT_EQ(bounds.GetExtent().y, (high.y - low.y) * 0.5f) << what;
    }
}

TEST_F(BatchingTest, TenSpritesOfOneAtlasAreOneCall)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"a"});
    for (int i = 0; i < 10; ++i)
        MakeSprite(panel->get_gameObject(), atlas, "a", i);
    Frame();
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 10}}));
    EXPECT_EQ(panel->drawCalls->Get(0)->get_vertexCount(), 40);
    ExpectMeshHoldsItsWidgets(*panel->drawCalls->Get(0), "ten sprites");
}

// Depths interleave the atlases a, b, a, b, b, a: one call per run.
TEST_F(BatchingTest, TwoAtlasesInterleavedByDepthAreOneCallPerRun)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> a = MakeAtlas("A", {"s"});
    Ref<uikit::UIAtlas> b = MakeAtlas("B", {"s"});
    uikit::UIAtlas* byDepth[] = {a, b, a, b, b, a};
    // Made in reverse, so depth and not creation decides.
    for (int depth = 5; depth >= 0; --depth)
        MakeSprite(panel->get_gameObject(), byDepth[depth], "s", depth);
    Frame();
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}, {3003, 2}, {3004, 1}}));
    for (int32_t i = 0; i < panel->drawCalls->Count(); ++i)
    {
        uikit::UIAtlas* expected = i % 2 == 0 ? a.Get() : b.Get();
        EXPECT_EQ(panel->drawCalls->Get(i)->get_baseMaterial().Get(), expected->get_spriteMaterial().Get()) << i;
    }
}

TEST_F(BatchingTest, ALabelBetweenTwoSpritesOfOneAtlasMakesThreeCalls)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    // A texture widget stands for the third material here; labels are batched by the same rule.
    MakeSprite(panel->get_gameObject(), atlas, "s", 0);
    Ref<uikit::UITexture> middle = Add<uikit::UITexture>(MakeObject("Middle", panel->get_gameObject()));
    middle->set_mainTexture(MakeTexture(8, 8));
    middle->set_depth(1);
    MakeSprite(panel->get_gameObject(), atlas, "s", 2);
    Frame();
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}}));
}

// The parent panel's calls come first, then the child panel's (higher depth), each drawing only
// its own widgets; a third panel of lower depth goes before both.
TEST_F(BatchingTest, PanelsTakeConsecutiveQueuesByDepth)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIAtlas> other = MakeAtlas("Other", {"s"});
    Ref<uikit::UIPanel> parent = MakePanel("Parent", 1);
    Ref<uikit::UIPanel> child = MakePanel("Child", 5, parent->get_gameObject());
    Ref<uikit::UIPanel> low = MakePanel("Low", 0);
    MakeSprite(parent->get_gameObject(), atlas, "s", 0);
    MakeSprite(parent->get_gameObject(), other, "s", 1);
    MakeSprite(child->get_gameObject(), atlas, "s", 0);
    MakeSprite(child->get_gameObject(), atlas, "s", 1);
    MakeSprite(low->get_gameObject(), atlas, "s", 0);
    Frame();
    EXPECT_EQ(CallsOf(low), (Calls{{3000, 1}}));
    EXPECT_EQ(CallsOf(parent), (Calls{{3001, 1}, {3002, 1}}));
    EXPECT_EQ(CallsOf(child), (Calls{{3003, 2}}));
    // Raising the low panel moves every queue, without a rebuild of the others.
    const long written = uikit::UIDrawCall::verticesWritten;
    low->set_depth(9);
    Frame();
    EXPECT_EQ(CallsOf(parent), (Calls{{3000, 1}, {3001, 1}}));
    EXPECT_EQ(CallsOf(child), (Calls{{3002, 2}}));
    EXPECT_EQ(CallsOf(low), (Calls{{3003, 1}}));
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, 4) << "only the moved panel's call is filled again";
    EXPECT_EQ(parent->drawCalls->Get(0)->get_dynamicMaterial()->get_renderQueue(), 3000);
}

TEST_F(BatchingTest, HiddenAndTransparentWidgetsMakeNoCall)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> a = MakeAtlas("A", {"s"});
    Ref<uikit::UIAtlas> b = MakeAtlas("B", {"s"});
    MakeSprite(panel->get_gameObject(), a, "s", 0);
    Ref<uikit::UISprite> hidden = MakeSprite(panel->get_gameObject(), b, "s", 1);
    Ref<uikit::UISprite> clear = MakeSprite(panel->get_gameObject(), b, "s", 2);
    MakeSprite(panel->get_gameObject(), a, "s", 3);
    hidden->get_gameObject()->SetActive(false);
    clear->set_alpha(0.0f);
    Frame();
    // Neither splits the atlas a run: one call for both of a's sprites.
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 2}}));
    EXPECT_EQ(clear->drawCall.Get(), nullptr);
    EXPECT_EQ(hidden->drawCall.Get(), nullptr);
    // Shown again: b's sprites draw between a's.
    hidden->get_gameObject()->SetActive(true);
    clear->set_alpha(1.0f);
    Frame();
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 2}, {3002, 1}}));
    // A panel at alpha 0 draws nothing.
    panel->set_alpha(0.0f);
    Frame();
    EXPECT_EQ(CallsOf(panel), Calls{});
}

TEST_F(BatchingTest, DepthTiesGoByCreationOrder)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> a = MakeAtlas("A", {"s"});
    Ref<uikit::UIAtlas> b = MakeAtlas("B", {"s"});
    Ref<uikit::UISprite> first = MakeSprite(panel->get_gameObject(), a, "s", 3);
    Ref<uikit::UISprite> second = MakeSprite(panel->get_gameObject(), b, "s", 3);
    Ref<uikit::UISprite> third = MakeSprite(panel->get_gameObject(), a, "s", 3);
    Frame();
    ASSERT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}}));
    EXPECT_EQ(first->drawCall->get_renderQueue(), 3000);
    EXPECT_EQ(second->drawCall->get_renderQueue(), 3001);
    EXPECT_EQ(third->drawCall->get_renderQueue(), 3002);
    // Enough ties that a sort which does not look at the order would shuffle them.
    tavrec::gc::ScannedVector<uikit::UISprite*> more;
    for (int i = 0; i < 40; ++i)
        more.push_back(MakeSprite(panel->get_gameObject(), i % 2 == 0 ? b : a, "s", 4));
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 43);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(more[size_t(i)]->drawCall->get_renderQueue(), 3003 + i) << i;
}

// Nothing changed, nothing written; a changed widget rebuilds its own panel's calls only.
TEST_F(BatchingTest, OnlyAChangedPanelIsRebuilt)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s", "t"});
    Ref<uikit::UIPanel> one = MakePanel("One", 0);
    Ref<uikit::UIPanel> two = MakePanel("Two", 1);
    Ref<uikit::UISprite> changing = MakeSprite(one->get_gameObject(), atlas, "s", 0);
    MakeSprite(one->get_gameObject(), atlas, "s", 1);
    MakeSprite(two->get_gameObject(), atlas, "s", 0);
    Frame();
    long written = uikit::UIDrawCall::verticesWritten;
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten, written) << "a frame with no change writes no vertex";
    changing->set_spriteName(Text("t"));
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, 8) << "the changed panel's two sprites, not the other's";
    written = uikit::UIDrawCall::verticesWritten;
    changing->get_transform()->set_localPosition(engine::Vector3{10.0f, 0.0f, 0.0f});
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, 8) << "a moved widget redraws its panel";
}

// An unchanged frame skips the widgets; a move anywhere has them looked at again, and only a moved
// widget's panel is redrawn: a widget below a moved group, not one beside a moved unrelated object
// or a moved panel (whose calls follow it instead).
TEST_F(BatchingTest, MovesAfterUnchangedFramesRedrawOnlyWhatMovedInItsPanel)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<engine::GameObject> group = MakeObject("Group", panel->get_gameObject());
    MakeSprite(group, atlas, "s", 0);
    MakeSprite(panel->get_gameObject(), atlas, "s", 1);
    Ref<engine::GameObject> unrelated = MakeObject("Unrelated");
    Frame();
    Frame();
    Ref<engine::GameObject> objects[] = {group, unrelated, panel->get_gameObject()};
    struct Move
    {
        const char* what;
        int object; // of objects
        long verticesRedrawn;
    };
    const Move moves[] = {
        {"the group above a widget", 0, 8},
        {"an object outside the kit", 1, 0},
        {"the panel", 2, 0},
        {"the group again", 0, 8},
    };
    float x = 0.0f;
    for (const Move& move : moves)
    {
        const long written = uikit::UIDrawCall::verticesWritten;
        Frame();
        EXPECT_EQ(uikit::UIDrawCall::verticesWritten, written) << "before moving " << move.what;
        x += 5.0f;
        objects[move.object]->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f});
        Frame();
        Frame();
        EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, move.verticesRedrawn) << move.what;
    }
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    EXPECT_EQ(panel->drawCalls->Get(0)->get_transform()->get_position().x, panel->get_transform()->get_position().x)
        << "the panel's call follows it";
}

// A widget that only moves in an unclipped panel has its own call follow it, nothing written, the
// panel's other calls left as they are. A call destroyed from outside, or a clipped panel, has the
// whole panel rebuilt as before.
TEST_F(BatchingTest, AMovedWidgetRefillsOnlyItsOwnCall)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    struct Case
    {
        const char* what;
        bool clipped;
        bool destroyMiddleCall;
        long verticesRedrawn;
    };
    const Case cases[] = {
        {"unclipped", false, false, 0},
        {"a call destroyed from outside", false, true, 12},
        {"clipped", true, false, 12},
    };
    for (const Case& c : cases)
    {
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        if (c.clipped)
        {
            panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
            panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 1000.0f, 1000.0f});
        }
        Ref<uikit::UISprite> moving = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
        Ref<uikit::UITexture> middle = Add<uikit::UITexture>(MakeObject("Middle", panel->get_gameObject()));
        middle->set_mainTexture(MakeTexture(8, 8));
        middle->set_depth(1);
        MakeSprite(panel->get_gameObject(), atlas, "s", 2);
        Frame();
        ASSERT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}})) << c.what;
        Ref<uikit::UIDrawCall> first = panel->drawCalls->Get(0);
        const float xBefore = DrawnVertex(first, 0).x;
        if (c.destroyMiddleCall)
            engine::Object::DestroyImmediate(panel->drawCalls->Get(1)->get_gameObject());
        const long written = uikit::UIDrawCall::verticesWritten;
        moving->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f});
        Frame();
        EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, c.verticesRedrawn) << c.what;
        EXPECT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}})) << c.what;
        Ref<uikit::UIDrawCall> drawn = panel->drawCalls->Get(0);
        EXPECT_FLOAT_EQ(DrawnVertex(drawn, 0).x, xBefore + 30.0f) << c.what;
        EXPECT_EQ(drawn->widgets->Count(), 1) << c.what;
        EXPECT_EQ(moving->drawCall.Get(), drawn.Get()) << c.what;
        engine::Object::DestroyImmediate(panel->get_gameObject());
        Frame();
    }
}

// Moves that need no vertex written are drawn right when the panel is next rebuilt: the widgets of
// a turning panel (their place in it unchanged) and a widget that is not drawn (faded out) moved in
// an unclipped panel, which write nothing while they move, are drawn where they are once a change
// rebuilds the panel.
TEST_F(BatchingTest, MovesThatWriteNothingAreDrawnWhereTheyAreAtTheNextRebuild)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIPanel> panel = MakePanel("Wheel", 0);
    Ref<engine::GameObject> cell = MakeObject("Cell", panel->get_gameObject());
    cell->get_transform()->set_localPosition(engine::Vector3{40.0f, 0.0f, 0.0f});
    Ref<uikit::UISprite> onCell = MakeSprite(cell, atlas, "s", 0);
    Ref<uikit::UISprite> faded = MakeSprite(panel->get_gameObject(), atlas, "s", 1);
    faded->set_alpha(0.0f);
    Frame();
    ASSERT_EQ(CallsOf(panel), (Calls{{3000, 1}}));
    auto firstVertex = [&] { return panel->drawCalls->Get(0)->mMesh->get_vertices()->Data()[0]; };
    const engine::Vector3 before = firstVertex();

    const long written = uikit::UIDrawCall::verticesWritten;
    for (int step = 1; step <= 12; ++step)
    {
        panel->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, float(step) * 7.5f));
        faded->get_transform()->set_localPosition(engine::Vector3{float(step) * 10.0f, 0.0f, 0.0f});
        Frame();
    }
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten, written) << "the calls follow the panel; the faded widget is drawn nowhere";

    onCell->set_color(engine::Color{0.5f, 1.0f, 1.0f, 1.0f});
    faded->set_alpha(1.0f);
    Frame();
    ASSERT_EQ(CallsOf(panel), (Calls{{3000, 2}}));
    EXPECT_NEAR(firstVertex().x, before.x, 1e-3f) << "the cell's sprite is where it was in the panel";
    EXPECT_NEAR(firstVertex().y, before.y, 1e-3f);
    const engine::Vector3 moved = panel->drawCalls->Get(0)->mMesh->get_vertices()->Data()[4];
    EXPECT_NEAR(moved.x, faded->mVerts->Data()[0].x + 120.0f, 1e-3f) << "the faded widget is drawn where it was moved";
}

// Draw calls are game objects with a mesh filter and a mesh renderer drawing their material copy.
TEST_F(BatchingTest, ADrawCallIsAGameObjectWithAMeshAndItsMaterial)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    MakeSprite(panel->get_gameObject(), atlas, "s", 0);
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    Ref<uikit::UIDrawCall> call = panel->drawCalls->Get(0);
    Ref<engine::GameObject> go = call->get_gameObject();
    Ref<engine::MeshFilter> filter = engine::ComponentAs<engine::MeshFilter>(go->GetComponent(engine::TypeObjectOf<engine::MeshFilter>()).Get());
    ASSERT_TRUE(engine::Object::op_Implicit(filter));
    EXPECT_EQ(filter->get_sharedMesh()->get_vertexCount(), 4);
    Ref<engine::Renderer> renderer = go->get_renderer();
    ASSERT_TRUE(engine::Object::op_Implicit(renderer));
    EXPECT_EQ(renderer->get_sharedMaterial().Get(), call->get_dynamicMaterial().Get());
    EXPECT_EQ(call->get_dynamicMaterial()->get_renderQueue(), 3000);
    EXPECT_EQ(call->get_dynamicMaterial()->get_mainTexture().Get(), atlas->get_texture().Get());
    // A disabled panel takes its calls with it: they draw nothing more.
    panel->set_enabled(false);
    EXPECT_FALSE(engine::Object::op_Implicit(go) && go->get_activeInHierarchy());
    EXPECT_EQ(panel->drawCalls->Count(), 0);
    EXPECT_EQ(uikit::UIDrawCall::list->IndexOf(call), -1);
}

// A frame in which only transforms moved reads the widgets on the moved transforms alone: each moved
// widget's call is drawn where it went (its call follows it), and a widget moved by its transform
// alone from outside every panel into one is drawn by it.
TEST_F(BatchingTest, AFrameOfMovesAloneRedrawsEveryMovedWidget)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UISprite> first = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
    Ref<uikit::UITexture> middle = Add<uikit::UITexture>(MakeObject("Middle", panel->get_gameObject()));
    middle->set_mainTexture(MakeTexture(8, 8));
    middle->set_depth(1);
    Ref<uikit::UISprite> last = MakeSprite(panel->get_gameObject(), atlas, "s", 2);
    Ref<uikit::UISprite> outside = MakeSprite(MakeObject("Outside"), atlas, "s", 3);
    // Widgets enough that the pass looks up the moved ones rather than walking them all.
    for (int i = 0; i < 16; ++i)
        MakeSprite(MakeObject("Elsewhere"), atlas, "s", 0);
    Frame();
    Frame();
    ASSERT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 1}}));
    auto firstX = [&](int call) { return DrawnVertex(panel->drawCalls->Get(call), 0).x; };
    const float firstBefore = firstX(0), lastBefore = firstX(2);

    const long written = uikit::UIDrawCall::verticesWritten;
    first->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f});
    last->get_transform()->set_localPosition(engine::Vector3{0.0f, 20.0f, 0.0f});
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten, written) << "the calls of the two moved sprites follow them";
    EXPECT_FLOAT_EQ(firstX(0), firstBefore + 30.0f);
    EXPECT_FLOAT_EQ(firstX(2), lastBefore);

    outside->get_transform()->get_parent()->SetParent(panel->get_transform(), false);
    Frame();
    EXPECT_EQ(outside->panel.Get(), panel.Get());
    EXPECT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}, {3002, 2}})) << "drawn beside the last sprite, one atlas";
}

// Widgets sharing one game object (a card's sprite and its label) all follow its move, whether the
// pass walks every widget or looks up only those on moved transforms: the first one read must not
// hide the move from the rest.
// A widget moved in the frame its panel's transform was replaced by a rect transform: its place in
// the panel is read below the panel's new transform, not through the one the panel kept.
TEST_F(BatchingTest, AWidgetMovedAsItsPanelsTransformIsReplacedIsDrawnWhereItWent)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    panel->get_transform()->set_localPosition(engine::Vector3{100.0f, 50.0f, 0.0f});
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
    Frame();
    Frame();
    const engine::Vector3 before = DrawnVertex(sprite->drawCall, 0);

    ASSERT_TRUE(engine::Object::op_Implicit(Add<engine::RectTransform>(panel->get_gameObject().Get())));
    sprite->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f});
    Frame();

    const engine::Vector3 after = DrawnVertex(sprite->drawCall, 0);
    EXPECT_FLOAT_EQ(after.x, before.x + 30.0f);
    EXPECT_FLOAT_EQ(after.y, before.y);
}

TEST_F(BatchingTest, EveryWidgetOnAMovedObjectIsDrawnWhereItMoved)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<engine::Font> font = MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20);
    struct Case
    {
        const char* what;
        int widgetsElsewhere;
    };
    const Case cases[] = {
        {"the walk of every widget", 0},
        {"the pass over the moved transforms' widgets", 32},
    };
    for (const Case& c : cases)
    {
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        Ref<engine::GameObject> card = MakeObject("Card", panel->get_gameObject());
        Ref<uikit::UISprite> sprite = Add<uikit::UISprite>(card);
        sprite->set_atlas(atlas);
        sprite->set_spriteName(Text("s"));
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(card);
        label->set_trueTypeFont(font);
        label->set_fontSize(20);
        label->set_width(200);
        label->set_text(Text("card"));
        label->set_depth(1);
        Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
        for (int i = 0; i < c.widgetsElsewhere; ++i)
            MakeSprite(elsewhere, atlas, "s", 0);
        Frame();
        Frame();
        ASSERT_EQ(CallsOf(panel), (Calls{{3000, 1}, {3001, 1}})) << c.what;
        auto corner = [](uikit::UIWidget* widget) { return DrawnVertex(widget->drawCall, 0); };
        const engine::Vector3 spriteBefore = corner(sprite), labelBefore = corner(label);
        // Moved twice, the second time after a frame with nothing changed.
        const engine::Vector3 moves[] = {{30.0f, 0.0f, 0.0f}, {30.0f, 40.0f, 0.0f}};
        for (const engine::Vector3& to : moves)
        {
            card->get_transform()->set_localPosition(to);
            Frame();
            EXPECT_FLOAT_EQ(corner(sprite).x, spriteBefore.x + to.x) << c.what;
            EXPECT_FLOAT_EQ(corner(sprite).y, spriteBefore.y + to.y) << c.what;
            EXPECT_FLOAT_EQ(corner(label).x, labelBefore.x + to.x) << c.what;
            EXPECT_FLOAT_EQ(corner(label).y, labelBefore.y + to.y) << c.what;
            Frame();
        }
        engine::Object::DestroyImmediate(panel->get_gameObject());
        engine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A widget whose geometry changed, drawn before and after with its call's material, has its own call
// written again, the panel's other calls left as they are: a label's new text, a sprite's new colour,
// sprite or size. Its mesh then holds every channel as written, with the bounds of its vertices. A
// change of what is drawn or batched (a widget faded out, by itself or through its panel's alpha,
// another atlas) or a clipped panel has the whole panel rebuilt as before.
TEST_F(BatchingTest, AChangedWidgetRefillsOnlyItsOwnCall)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s", "t"});
    Ref<uikit::UIAtlas> other = MakeAtlas("Other", {"s"});
    Ref<engine::Font> font = MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20);
    struct Case
    {
        const char* what;
        bool clipped;
        // 0: the first sprite, 1: the label.
        int changed;
        std::function<void(uikit::UISprite*, uikit::UILabel*)> change;
        bool alone;
        Calls after;
        float panelAlpha = 1.0f;
    };
    const Calls three{{3000, 1}, {3001, 1}, {3002, 1}};
    const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    const Case cases[] = {
        {"a label's new text", false, 1, [](uikit::UISprite*, uikit::UILabel* label) { label->set_text(Text("cards")); }, true, three},
        {"a sprite's new colour", false, 0, [&](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_color(red); }, true, three},
        {"a sprite's other sprite of its size", false, 0,
         [](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_spriteName(Text("t")); }, true, three},
        {"a sprite made wider", false, 0, [](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_width(sprite->get_width() + 10); },
         true, three},
        {"a sprite faded out", false, 0, [](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_alpha(0.0f); }, false,
         Calls{{3000, 1}, {3001, 1}}},
        // Seen alone it would still be drawn; through its panel at half alpha it is not.
        {"a sprite faded out through its panel's alpha", false, 0,
         [](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_alpha(0.0015f); }, false, Calls{{3000, 1}, {3001, 1}}, 0.5f},
        {"a sprite on another atlas", false, 0, [&](uikit::UISprite* sprite, uikit::UILabel*) { sprite->set_atlas(other); }, false, three},
        {"a label's new text, clipped", true, 1, [](uikit::UISprite*, uikit::UILabel* label) { label->set_text(Text("cards")); }, false, three},
    };
    for (const Case& c : cases)
    {
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        panel->set_alpha(c.panelAlpha);
        if (c.clipped)
        {
            panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
            panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 1000.0f, 1000.0f});
        }
        Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
        label->set_trueTypeFont(font);
        label->set_fontSize(20);
        label->set_width(200);
        label->set_text(Text("card"));
        label->set_depth(1);
        Ref<uikit::UISprite> last = MakeSprite(panel->get_gameObject(), atlas, "s", 2);
        // Widgets enough that the pass reads the changed ones rather than walking them all.
        Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
        for (int i = 0; i < 32; ++i)
            MakeSprite(elsewhere, atlas, "s", 0);
        Frame();
        Frame();
        ASSERT_EQ(CallsOf(panel), three) << c.what;
        Ref<uikit::UIDrawCall> untouched = last->drawCall;
        const engine::Vector3 untouchedCorner = untouched->mMesh->get_vertices()->Data()[0];
        const std::vector<engine::Vector2> uvsBefore(sprite->mUVs->Data(), sprite->mUVs->Data() + sprite->mVertexCount);
        const engine::Vector3 cornerBefore = sprite->mVerts->Data()[2];

        const long written = uikit::UIDrawCall::verticesWritten;
        c.change(sprite, label);
        Frame();
        EXPECT_EQ(CallsOf(panel), c.after) << c.what;
        uikit::UIWidget* changed = c.changed == 0 ? static_cast<uikit::UIWidget*>(sprite.Get()) : label.Get();
        const long drawn = (sprite->drawCall.Get() != nullptr ? sprite->mVertexCount : 0) + label->mVertexCount + last->mVertexCount;
        EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, c.alone ? changed->mVertexCount : drawn) << c.what;
        if (c.alone)
        {
            EXPECT_EQ(changed->drawCall->get_vertexCount(), changed->mVertexCount) << c.what;
            EXPECT_EQ(last->drawCall.Get(), untouched.Get()) << c.what;
            EXPECT_EQ(untouched->mMesh->get_vertices()->Data()[0].x, untouchedCorner.x) << c.what;
        }
        if (c.alone)
            ExpectMeshHoldsItsWidgets(*changed->drawCall, c.what);
        if (c.changed == 0 && c.alone)
        {
            // Each change reaches the widget's geometry (and so the geometry the mesh is checked
            // against): its colour, its texture coordinates or its corners.
            const bool newColour = sprite->get_color().g == 0.0f;
            EXPECT_EQ(DrawnColour(*sprite->drawCall, 0).g == 0, newColour) << c.what;
            EXPECT_EQ(sprite->mUVs->Data()[0].x != uvsBefore[0].x, sprite->get_spriteName() == Text("t")) << c.what;
            EXPECT_EQ(sprite->mVerts->Data()[2].x != cornerBefore.x, !newColour && sprite->get_spriteName() == Text("s")) << c.what;
        }
        const long settled = uikit::UIDrawCall::verticesWritten;
        Frame();
        EXPECT_EQ(uikit::UIDrawCall::verticesWritten, settled) << c.what << ": nothing more once drawn";
        engine::Object::DestroyImmediate(panel->get_gameObject());
        engine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A dragged group whose widgets only moved has its call follow it, its vertices, colours and texture
// coordinates as they were; a widget of it filled again in the same frame has the call written
// again, and one filled again in the frame before it moves is drawn in its new colour: each drawn
// where the group moved.
TEST_F(BatchingTest, AMovedGroupKeepsItsColoursUnlessAWidgetOfItWasFilledAgain)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"a", "b"});
    const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* what;
        bool recolour;
        bool recolourAFrameBefore;
        long verticesWritten;
    };
    const Case cases[] = {
        {"moved only", false, false, 0},
        {"recoloured as it moves", true, false, 8},
        {"recoloured, then moved the next frame", true, true, 0},
    };
    for (const Case& c : cases)
    {
        Ref<uikit::UIPanel> panel = MakePanel("DragRoot", 10);
        Ref<engine::GameObject> card = MakeObject("Card", panel->get_gameObject());
        Ref<uikit::UISprite> head = MakeSprite(card, atlas, "a", 0);
        Ref<uikit::UISprite> frame = MakeSprite(card, atlas, "b", 1);
        frame->get_transform()->set_localPosition(engine::Vector3{0.0f, 40.0f, 0.0f});
        // Widgets enough that the pass reads the moved ones rather than walking them all.
        Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
        for (int i = 0; i < 32; ++i)
            MakeSprite(elsewhere, atlas, "a", 0);
        Frame();
        Frame();
        ASSERT_EQ(CallsOf(panel), (Calls{{3000, 2}})) << c.what;
        Ref<uikit::UIDrawCall> call = panel->drawCalls->Get(0);
        auto vertices = call->mMesh->get_vertices();
        ASSERT_EQ(vertices->Length(), 8) << c.what;
        std::vector<engine::Vector3> before;
        for (int v = 0; v < 8; ++v)
            before.push_back(DrawnVertex(call, v));
        if (c.recolourAFrameBefore)
        {
            head->set_color(red);
            Frame();
        }
        const long written = uikit::UIDrawCall::verticesWritten;
        for (int step = 1; step <= 3; ++step)
        {
            card->get_transform()->set_localPosition(engine::Vector3{10.0f * float(step), 0.0f, 0.0f});
            if (c.recolour && !c.recolourAFrameBefore && step == 2)
                head->set_color(red);
            Frame();
        }
        if (c.verticesWritten >= 0)
            EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, c.verticesWritten) << c.what;
        ASSERT_EQ(panel->drawCalls->Get(0).Get(), call.Get()) << c.what;
        for (int v = 0; v < 8; ++v)
        {
            EXPECT_FLOAT_EQ(DrawnVertex(call, v).x, before[size_t(v)].x + 30.0f) << c.what << ", vertex " << v;
            EXPECT_FLOAT_EQ(DrawnVertex(call, v).y, before[size_t(v)].y) << c.what << ", vertex " << v;
        }
        ExpectMeshHoldsItsWidgets(*call, c.what);
        // The mesh's texture coordinates are the widgets' own, head then frame.
        std::vector<Vector2f> uvs(8);
        ScriptingWrapperTo<::Mesh>(ToScriptingObject(call->mMesh.Get()))->CopyUVs(0, uvs.data());
        for (int v = 0; v < 8; ++v)
        {
            const engine::Vector2 expected = (v < 4 ? head : frame)->mUVs->Data()[v % 4];
            EXPECT_EQ(uvs[size_t(v)].x, expected.x) << c.what << ", vertex " << v;
            EXPECT_EQ(uvs[size_t(v)].y, expected.y) << c.what << ", vertex " << v;
        }
        EXPECT_EQ(DrawnColour(*call, 0).g, c.recolour ? 0 : 255) << c.what << ": the head's colour";
        EXPECT_EQ(DrawnColour(*call, 4).g, 255) << c.what << ": the frame's colour";
        engine::Object::DestroyImmediate(panel->get_gameObject());
        engine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A group's call that follows its move (nothing written) is drawn where every widget of it went, and
// so are the calls that cannot follow and write their positions instead: the group moved by its own
// transform or by a parent's, a widget of it moved within it as well, a clipped panel (its shader
// cuts by the vertices' own places). Where the call follows, a move of its panel afterwards or a
// rebuild keeps it where the group is, and the widgets' boxes, which the clip test and the bounds
// read, stand where they moved.
TEST_F(BatchingTest, AMovedGroupsCallIsDrawnWhereItsWidgetsWent)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"a", "b"});
    struct Group
    {
        tavrec::gc::Root<engine::GameObject> holder, card;
        tavrec::gc::Root<uikit::UISprite> head, frame;
        tavrec::gc::Root<uikit::UIPanel> panel;
    };
    struct Case
    {
        const char* what;
        bool clipped;
        std::function<void(Group&)> move;
        // What the move writes, and where the head and the frame went.
        long verticesWritten;
        engine::Vector3 headMoved, frameMoved;
        // Done in the frame after the move, changing nothing of where the group is.
        std::function<void(Group&)> after;
        // Done before the group is first drawn.
        std::function<void(Group&)> setUp = {};
    };
    const auto moveCard = [](Group& g) { g.card->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f}); };
    const auto nothing = [](Group&) {};
    const Case cases[] = {
        {"by its own transform", false, moveCard, 0, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, nothing},
        {"by a parent", false, [](Group& g) { g.holder->get_transform()->set_localPosition(engine::Vector3{0.0f, -20.0f, 0.0f}); }, 0,
         {0.0f, -20.0f, 0.0f}, {0.0f, -20.0f, 0.0f}, nothing},
        {"a widget moved within it as well", false,
         [](Group& g) {
             g.card->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f});
             g.frame->get_transform()->set_localPosition(engine::Vector3{0.0f, 45.0f, 0.0f});
         },
         8, {30.0f, 0.0f, 0.0f}, {30.0f, 5.0f, 0.0f}, nothing},
        {"a widget leaving it as it moves", false,
         [](Group& g) {
             g.frame->get_transform()->set_parent(g.holder->get_transform());
             g.card->get_transform()->set_localPosition(engine::Vector3{30.0f, 0.0f, 0.0f});
         },
         8, {30.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, nothing},
        // Under a turned and scaled parent, the move's vertices written or not as the poses' last
        // bits fall.
        {"under a turned and scaled parent", false, moveCard, -1, {0.0f, 60.0f, 0.0f}, {0.0f, 60.0f, 0.0f}, nothing,
         [](Group& g) {
             g.holder->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 90.0f));
             g.holder->get_transform()->set_localScale(engine::Vector3{2.0f, 2.0f, 1.0f});
         }},
        {"in a clipped panel", true, moveCard, 8, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}, nothing},
        {"then its panel moved", false, moveCard, 0, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f},
         [](Group& g) { g.panel->get_transform()->set_localPosition(engine::Vector3{7.0f, 100.0f, 0.0f}); }},
        {"then its panel turned", false, moveCard, 0, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f},
         [](Group& g) { g.panel->get_transform()->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 30.0f)); }},
        {"then a widget of it filled again", false, moveCard, 0, {30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f},
         [](Group& g) { g.head->set_color(engine::Color{1.0f, 0.0f, 0.0f, 1.0f}); }},
    };
    for (const Case& c : cases)
    {
        Group g;
        g.panel = MakePanel("DragRoot", 10).Get();
        if (c.clipped)
        {
            g.panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
            g.panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 1000.0f, 1000.0f});
        }
        g.holder = MakeObject("Holder", g.panel->get_gameObject()).Get();
        g.card = MakeObject("Card", g.holder).Get();
        g.head = MakeSprite(g.card, atlas, "a", 0).Get();
        g.frame = MakeSprite(g.card, atlas, "b", 1).Get();
        g.frame->get_transform()->set_localPosition(engine::Vector3{0.0f, 40.0f, 0.0f});
        // Widgets enough that the pass reads the moved ones rather than walking them all.
        Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
        for (int i = 0; i < 32; ++i)
            MakeSprite(elsewhere, atlas, "a", 0);
        if (c.setUp)
            c.setUp(g);
        Frame();
        Frame();
        ASSERT_EQ(CallsOf(g.panel), (Calls{{3000, 2}})) << c.what;
        std::vector<engine::Vector3> before;
        for (int v = 0; v < 8; ++v)
            before.push_back(DrawnVertex(g.panel->drawCalls->Get(0), v));
        g.head->KnowBoxes();
        const engine::Vector4 headBox = g.head->mRectBox;

        const long written = uikit::UIDrawCall::verticesWritten;
        c.move(g);
        Frame();
        if (c.verticesWritten >= 0)
            EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, c.verticesWritten) << c.what;
        c.after(g);
        Frame();
        ASSERT_EQ(CallsOf(g.panel), (Calls{{3000, 2}})) << c.what;
        Ref<uikit::UIDrawCall> call = g.panel->drawCalls->Get(0);
        for (int v = 0; v < 8; ++v)
        {
            const engine::Vector3 moved = v < 4 ? c.headMoved : c.frameMoved;
            const engine::Vector3 drawn = DrawnVertex(call, v);
            EXPECT_NEAR(drawn.x, before[size_t(v)].x + moved.x, 1e-3f) << c.what << ", vertex " << v;
            EXPECT_NEAR(drawn.y, before[size_t(v)].y + moved.y, 1e-3f) << c.what << ", vertex " << v;
        }
        g.head->KnowBoxes();
        EXPECT_NEAR(g.head->mRectBox.x, headBox.x + c.headMoved.x, 1e-3f) << c.what << ": the head's box";
        EXPECT_NEAR(g.head->mRectBox.y, headBox.y + c.headMoved.y, 1e-3f) << c.what << ": the head's box";
        engine::Object::DestroyImmediate(g.panel->get_gameObject());
        engine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A widget of a group that moved by translations alone, then turned or scaled in place (or its
// parent so): each frame's placement is made from its transform's values of that frame, never from
// those of the frames before, so it is drawn turned or scaled about its place, and drawn as before
// once the change is undone.
TEST_F(BatchingTest, AWidgetTurnedOrScaledInPlaceAfterItsGroupMovedIsDrawnSo)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"a", "b"});
    struct Case
    {
        const char* what;
        // The head's own transform or the card's.
        bool ofCard;
        std::function<void(engine::Transform*)> change, undo;
        // Where a vertex offset (x, y) from the card's place is drawn after the change.
        std::function<engine::Vector3(engine::Vector3)> changed;
    };
    const Case cases[] = {
        {"the head turned", false, [](engine::Transform* t) { t->set_localRotation(engine::Quaternion::Euler(0.0f, 0.0f, 90.0f)); },
         [](engine::Transform* t) { t->set_localRotation(engine::Quaternion::get_identity()); },
         [](engine::Vector3 v) { return engine::Vector3{-v.y, v.x, 0.0f}; }},
        {"the head scaled", false, [](engine::Transform* t) { t->set_localScale(engine::Vector3{2.0f, 3.0f, 1.0f}); },
         [](engine::Transform* t) { t->set_localScale(engine::Vector3{1.0f, 1.0f, 1.0f}); },
         [](engine::Vector3 v) { return engine::Vector3{2.0f * v.x, 3.0f * v.y, 0.0f}; }},
        {"the card scaled", true, [](engine::Transform* t) { t->set_localScale(engine::Vector3{0.5f, 0.5f, 1.0f}); },
         [](engine::Transform* t) { t->set_localScale(engine::Vector3{1.0f, 1.0f, 1.0f}); },
         [](engine::Vector3 v) { return engine::Vector3{0.5f * v.x, 0.5f * v.y, 0.0f}; }},
    };
    for (const Case& c : cases)
    {
        Ref<uikit::UIPanel> panel = MakePanel("DragRoot", 10);
        Ref<engine::GameObject> card = MakeObject("Card", panel->get_gameObject());
        Ref<uikit::UISprite> head = MakeSprite(card, atlas, "a", 0);
        MakeSprite(card, atlas, "b", 1)->get_transform()->set_localPosition(engine::Vector3{0.0f, 40.0f, 0.0f});
        // Widgets enough that the pass reads the moved ones rather than walking them all.
        Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
        for (int i = 0; i < 32; ++i)
            MakeSprite(elsewhere, atlas, "a", 0);
        Frame();
        // Moved by translations alone, frame after frame, as a drag moves it.
        float x = 0.0f;
        const auto step = [&] {
            x += 10.0f;
            card->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f});
            Frame();
        };
        step();
        step();
        const auto headVertices = [&] {
            std::vector<engine::Vector3> drawn;
            Ref<uikit::UIDrawCall> call = head->drawCall;
            for (int v = 0; v < 4; ++v)
                drawn.push_back(DrawnVertex(call, v));
            return drawn;
        };
        // Offsets from the card's place, before and after the next translation.
        std::vector<engine::Vector3> before = headVertices();
        for (engine::Vector3& v : before)
            v.x -= x;
        Ref<engine::Transform> changedTransform = c.ofCard ? card->get_transform() : head->get_transform();
        c.change(changedTransform);
        step();
        std::vector<engine::Vector3> after = headVertices();
        for (int v = 0; v < 4; ++v)
        {
            const engine::Vector3 expected = c.changed(before[size_t(v)]);
            EXPECT_NEAR(after[size_t(v)].x - x, expected.x, 1e-3f) << c.what << ", vertex " << v;
            EXPECT_NEAR(after[size_t(v)].y, expected.y, 1e-3f) << c.what << ", vertex " << v;
        }
        c.undo(changedTransform);
        step();
        after = headVertices();
        for (int v = 0; v < 4; ++v)
        {
            EXPECT_NEAR(after[size_t(v)].x - x, before[size_t(v)].x, 1e-3f) << c.what << " undone, vertex " << v;
            EXPECT_NEAR(after[size_t(v)].y, before[size_t(v)].y, 1e-3f) << c.what << " undone, vertex " << v;
        }
        engine::Object::DestroyImmediate(panel->get_gameObject());
        engine::Object::DestroyImmediate(elsewhere);
        Frame();
    }
}

// A panel's calls stand where it is however it moved: by its own transform, by a parent's, in the
// frame after a scroll of another panel (a pass of the panels alone), while another panel's widget
// changes, and after frames in which nothing moved; the panels that did not move keep their calls.
TEST_F(BatchingTest, APanelsCallsFollowItHoweverItMoved)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<engine::GameObject> holder = MakeObject("Holder");
    Ref<uikit::UIPanel> moving = MakePanel("Moving", 0, holder);
    MakeSprite(moving->get_gameObject(), atlas, "s", 0);
    Ref<uikit::UIPanel> still = MakePanel("Still", 1);
    Ref<uikit::UISprite> changing = MakeSprite(still->get_gameObject(), atlas, "s", 0);
    Ref<uikit::UIPanel> scrolled = MakePanel("Scrolled", 2);
    scrolled->set_clipping(uikit::UIPanel::Clipping::SoftClip);
    scrolled->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 1000.0f, 1000.0f});
    MakeSprite(scrolled->get_gameObject(), atlas, "s", 0);
    Ref<engine::GameObject> elsewhere = MakeObject("Elsewhere");
    for (int i = 0; i < 32; ++i)
        MakeSprite(elsewhere, atlas, "s", 0);
    Frame();
    Frame();
    auto callX = [](uikit::UIPanel* panel) { return panel->drawCalls->Get(0)->get_transform()->get_position().x; };
    const float stillX = callX(still);
    struct Step
    {
        const char* what;
        std::function<void(float)> move;
        std::function<void()> before;
    };
    const Step steps[] = {
        {"its own transform", [&](float x) { moving->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f}); }, [] {}},
        {"its parent", [&](float x) { holder->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f}); }, [] {}},
        {"after a scroll of another panel", [&](float x) { holder->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f}); },
         [&] {
             scrolled->Scroll(engine::Vector3{0.0f, 10.0f, 0.0f}, engine::Vector3{0.0f, 10.0f, 0.0f});
             Frame();
         }},
        {"while another panel's widget changes", [&](float x) {
             moving->get_transform()->set_localPosition(engine::Vector3{x, 0.0f, 0.0f});
             changing->set_color(engine::Color{1.0f, 0.0f, 0.0f, 1.0f});
         },
         [] {}},
    };
    float x = 0.0f;
    for (const Step& step : steps)
    {
        step.before();
        x += 25.0f;
        step.move(x);
        Frame();
        EXPECT_FLOAT_EQ(callX(moving), moving->get_transform()->get_position().x) << step.what;
        EXPECT_FLOAT_EQ(callX(still), stillX) << step.what;
        Frame();
        Frame();
    }
    // The scrolled panel's calls followed its scroll.
    EXPECT_FLOAT_EQ(scrolled->drawCalls->Get(0)->get_transform()->get_position().y, scrolled->get_transform()->get_position().y);
}

// A released call is kept, inactive and without its material copy, for the next call made: another
// panel's call takes its object and draws that panel's widgets with its own material. One destroyed
// while kept (a scene unloaded) is passed over.
TEST_F(BatchingTest, AReleasedCallIsTakenByTheNextCallMade)
{
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UIAtlas> other = MakeAtlas("Other", {"s"});
    Ref<uikit::UIPanel> first = MakePanel("First", 0);
    MakeSprite(first->get_gameObject(), atlas, "s", 0);
    Frame();
    ASSERT_EQ(first->drawCalls->Count(), 1);
    Ref<engine::GameObject> released = first->drawCalls->Get(0)->get_gameObject();
    Ref<engine::Material> copy = first->drawCalls->Get(0)->get_dynamicMaterial();
    engine::Object::DestroyImmediate(first->get_gameObject());
    Frame();
    EXPECT_FALSE(engine::Object::op_Implicit(copy)) << "the material copy goes with the release";

    Ref<uikit::UIPanel> second = MakePanel("Second", 0);
    MakeSprite(second->get_gameObject(), other, "s", 0);
    MakeSprite(second->get_gameObject(), other, "s", 1);
    Frame();
    ASSERT_EQ(CallsOf(second), (Calls{{3000, 2}}));
    Ref<uikit::UIDrawCall> call = second->drawCalls->Get(0);
    EXPECT_EQ(call->get_gameObject().Get(), released.Get());
    EXPECT_TRUE(released->get_activeInHierarchy());
    EXPECT_EQ(call->panel.Get(), second.Get());
    EXPECT_EQ(call->get_vertexCount(), 8);
    EXPECT_EQ(released->get_renderer()->get_sharedMaterial().Get(), call->get_dynamicMaterial().Get());
    EXPECT_EQ(call->get_dynamicMaterial()->get_mainTexture().Get(), other->get_texture().Get());
    EXPECT_NE(uikit::UIDrawCall::list->IndexOf(call), -1);

    engine::Object::DestroyImmediate(second->get_gameObject());
    Frame();
    engine::Object::DestroyImmediate(released);
    Ref<uikit::UIPanel> third = MakePanel("Third", 0);
    MakeSprite(third->get_gameObject(), atlas, "s", 0);
    Frame();
    ASSERT_EQ(CallsOf(third), (Calls{{3000, 1}}));
    EXPECT_TRUE(third->drawCalls->Get(0)->get_gameObject()->get_activeInHierarchy());
    EXPECT_EQ(third->drawCalls->Get(0)->get_vertexCount(), 4);
}
}
}
