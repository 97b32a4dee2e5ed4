// Vertex effects on a graphic's quad as the frame's rebuild hands it over: shadow and outline copies
// with their offsets, colours and alphas, uv1 from positions, the distance's bounds, and which
// changes ask the graphic for new vertices.

#include "Managed/UI/Graphics/VertexEffects.tav.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <cmath>
#include <limits>

namespace uitest
{
namespace
{
// The base quad's corners (a 100 × 50 graphic from the origin), in its vertex order.
constexpr float kQuad[4][2] = {{0, 0}, {0, 50}, {100, 50}, {100, 0}};

// Compares the vertices a canvas renderer ends up with against kQuad. The corners and offsets are
// small whole numbers, so the sums are exact and can be compared without a tolerance.
class VertexEffectTest : public GraphicTest
{
protected:
    // Vertices [first, first + 4) are the quad offset by (dx, dy) in the colour (r, g, b, a).
    static void ExpectQuad(const CanvasRenderer& drawn, int first, float dx, float dy, const engine::Color32& colour)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Nothing here checks the range, so callers assert the vertex count before they call.
            const UIVertex& vertex = drawn.GetVertices()[first + i];
            EXPECT_EQ(vertex.position.x, kQuad[i][0] + dx) << "vertex " << first + i;
            EXPECT_EQ(vertex.position.y, kQuad[i][1] + dy) << "vertex " << first + i;
            EXPECT_EQ(vertex.color.r, colour.r) << "vertex " << first + i;
            EXPECT_EQ(vertex.color.g, colour.g) << "vertex " << first + i;
            EXPECT_EQ(vertex.color.b, colour.b) << "vertex " << first + i;
            EXPECT_EQ(vertex.color.a, colour.a) << "vertex " << first + i;
            // The offset is left out on purpose: a moved copy still maps the same part of the
            // texture, with u at 0 or 1.
            EXPECT_EQ(vertex.uv0.x, kQuad[i][0] / 100) << "uv0 stays, vertex " << first + i;
        }
    }
};

TEST_F(VertexEffectTest, AShadowDrawsATintedOffsetCopyBehindTheGraphic)
{
    // The default colour's alpha 0.5 is 127; the graphic's own alpha scales it while useGraphicAlpha holds.
    const struct
    {
        float graphicAlpha;
        bool useGraphicAlpha;
        // Alphas are cut, not rounded: 0.5 × 255 = 127.5 gives 127, and 127 × 128 / 255 = 63.75
        // gives 63. Without the flag the 127 stays whatever the graphic's alpha is.
        uint8_t sourceAlpha, shadowAlpha;
    } cases[] = {{1, true, 255, 127}, {128.0f / 255, true, 128, 63}, {128.0f / 255, false, 128, 127}, {0, true, 0, 0}};
    for (const auto& c : cases)
    {
        // A new graphic for each case, so that shadows do not add up on one object.
        Ref<PlainGraphic> graphic = MakeGraphic("shadowed");
        graphic->set_color(engine::Color{0.2f, 0.4f, 1, c.graphicAlpha});
        Ref<ui::Shadow> shadow = Add<ui::Shadow>(graphic->get_gameObject().Get());
        shadow->set_useGraphicAlpha(c.useGraphicAlpha);
        const CanvasRenderer& drawn = Drawn(graphic.Get());
        ASSERT_EQ(drawn.GetVertexCount(), 8) << c.sourceAlpha;
        // The copy comes first in the list and is therefore drawn first, behind the graphic. Its
        // offset (1, -1) is the default distance.
        ExpectQuad(drawn, 0, 1, -1, engine::Color32{0, 0, 0, c.shadowAlpha});
        // The graphic's own quad follows unmoved, its colour as bytes: 0.2 × 255 = 51 and 0.4 ×
        // 255 = 102.
        ExpectQuad(drawn, 4, 0, 0, engine::Color32{51, 102, 255, c.sourceAlpha});
    }
}

TEST_F(VertexEffectTest, AnOutlineDrawsFourCopiesToTheDiagonalsInPassOrder)
{
    Ref<PlainGraphic> graphic = MakeGraphic("outlined");
    Ref<ui::Outline> outline = Add<ui::Outline>(graphic->get_gameObject().Get());
    outline->set_effectColor(engine::Color{1, 0, 0, 1});
    const struct
    {
        // For a distance (x, y) the passes go (x, y), (x, -y), (-x, y), (-x, -y), so (3, 2) ends
        // with (-3, -2).
        engine::Vector2 distance;
        float offsets[4][2];
    } cases[] = {{{1, -1}, {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}}}, {{3, 2}, {{3, 2}, {3, -2}, {-3, 2}, {-3, -2}}}};
    for (const auto& c : cases)
    {
        outline->set_effectDistance(c.distance);
        const CanvasRenderer& drawn = Drawn(graphic.Get());
        // Four copies and the original, at four vertices each. The second case gives 20 as well,
        // so copies from the first are not kept.
        ASSERT_EQ(drawn.GetVertexCount(), 20);
        for (int pass = 0; pass < 4; ++pass)
            ExpectQuad(drawn, pass * 4, c.offsets[pass][0], c.offsets[pass][1], engine::Color32{255, 0, 0, 255});
        ExpectQuad(drawn, 16, 0, 0, engine::Color32{255, 255, 255, 255});
    }
}

TEST_F(VertexEffectTest, PositionAsUV1AfterAnOutlineKeepsTheOffsetPositions)
{
    Ref<PlainGraphic> graphic = MakeGraphic("uv1");
    Add<ui::Outline>(graphic->get_gameObject().Get());
    // Added after the outline, so it works on all 20 vertices with their offsets already applied.
    Add<ui::PositionAsUV1>(graphic->get_gameObject().Get());
    const CanvasRenderer& drawn = Drawn(graphic.Get());
    ASSERT_EQ(drawn.GetVertexCount(), 20);
    for (int i = 0; i < 20; ++i)
    {
        const UIVertex& vertex = drawn.GetVertices()[i];
        EXPECT_EQ(vertex.uv1.x, vertex.position.x) << i;
        EXPECT_EQ(vertex.uv1.y, vertex.position.y) << i;
    }
    // Vertex 0 is the corner (0, 0) of the first copy, so its uv1 is the offset alone.
    EXPECT_EQ(drawn.GetVertices()[0].uv1.x, 1) << "the first copy is offset by (1, -1)";
    EXPECT_EQ(drawn.GetVertices()[0].uv1.y, -1);
}

TEST_F(VertexEffectTest, AnInactiveEffectPassesTheListAndEnablingAsksForNewVertices)
{
    Ref<PlainGraphic> graphic = MakeGraphic("host");
    Ref<engine::GameObject> host = graphic->get_gameObject();
    Ref<ui::Shadow> shadow = Add<ui::Shadow>(host.Get());
    Ref<ui::Outline> outline = Add<ui::Outline>(host.Get());
    Ref<ui::PositionAsUV1> uv1 = Add<ui::PositionAsUV1>(host.Get());
    Frame();
    auto vertices = tavrec::vm::New<DirtyCounter>();
    // Registered once the effects are in place and a frame has run, so the count holds only what
    // the toggles below cause.
    graphic->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(vertices));
    ui::BaseVertexEffect* effects[] = {shadow.Get(), outline.Get(), uv1.Get()};
    for (ui::BaseVertexEffect* effect : effects)
        effect->set_enabled(false);
    EXPECT_EQ(vertices->count, 3) << "each disable asks once";
    const CanvasRenderer& plain = Drawn(graphic.Get());
    ASSERT_EQ(plain.GetVertexCount(), 4);
    ExpectQuad(plain, 0, 0, 0, engine::Color32{255, 255, 255, 255});
    // Vertex 2 lies at x = 100, so a 0 here shows that the disabled effect wrote no uv1.
    EXPECT_EQ(plain.GetVertices()[2].uv1.x, 0);
    shadow->set_enabled(true);
    EXPECT_EQ(vertices->count, 4);
    // The shadow's four vertices and the graphic's four; the outline is still disabled and adds
    // none.
    EXPECT_EQ(Drawn(graphic.Get()).GetVertexCount(), 8);

    // An empty list stays empty; an effect without a graphic beside it does nothing when toggled.
    Ref<PlainGraphic> empty = MakeGraphic("empty", nullptr, -1, 50);
    Add<ui::Outline>(empty->get_gameObject().Get());
    EXPECT_EQ(Drawn(empty.Get()).GetVertexCount(), 0);
    Ref<ui::Shadow> alone = Add<ui::Shadow>(MakeObject("alone").Get());
    alone->set_enabled(false);
    alone->set_enabled(true);
    // With no graphic to ask for vertices, the setter must still store the value.
    alone->set_effectDistance(engine::Vector2{2, 2});
    EXPECT_EQ(alone->get_effectDistance().x, 2);
}

TEST_F(VertexEffectTest, TheDistanceIsBoundedAndOnlyAChangedOneAsksForNewVertices)
{
    Ref<PlainGraphic> graphic = MakeGraphic("bounded");
    Ref<ui::Shadow> shadow = Add<ui::Shadow>(graphic->get_gameObject().Get());
    Frame();
    auto vertices = tavrec::vm::New<DirtyCounter>();
    graphic->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(vertices));
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        // The rows depend on their order, since each is compared with the distance the row before
        // it left. The bound is applied before that comparison: (700, -601) becomes (600, -600),
        // which is already stored, so no new vertices are asked for. NaN becomes the lower bound,
        // which changes x from 600 to -600 and counts once.
        engine::Vector2 set, stored;
        int marks;
    } cases[] = {
        {{1, -1}, {1, -1}, 0},         // the default
        {{1, -1.000001f}, {1, -1}, 0}, // within the vector equality's tolerance
        {{1000, -1000}, {600, -600}, 1},
        {{700, -601}, {600, -600}, 0}, // the same once bounded
        {{inf, -inf}, {600, -600}, 0},
        {{nan, nan}, {-600, -600}, 1}, // no NaN reaches a vertex
    };
    // A running total, because the counter is never reset between rows; the table brings it to 2.
    int marks = 0;
    for (const auto& c : cases)
    {
        shadow->set_effectDistance(c.set);
        marks += c.marks;
        EXPECT_EQ(shadow->get_effectDistance().x, c.stored.x) << c.set.x;
        EXPECT_EQ(shadow->get_effectDistance().y, c.stored.y) << c.set.y;
        EXPECT_EQ(vertices->count, marks) << c.set.x;
    }
    // The colour and the alpha flag ask every time, their current values too.
    shadow->set_effectColor(shadow->get_effectColor());
    shadow->set_useGraphicAlpha(shadow->get_useGraphicAlpha());
    // Two more requests for two unchanged values, 4 in all.
    EXPECT_EQ(vertices->count, marks + 2);
    const CanvasRenderer& drawn = Drawn(graphic.Get());
    ASSERT_EQ(drawn.GetVertexCount(), 8);
    // The shadow's first corner is (0, 0) plus the -600 that the NaN row stored, so the bounded
    // value is what reaches the renderer.
    EXPECT_EQ(drawn.GetVertices()[0].position.x, -600);
}
}
}
