// What widgets put in their panel's draw calls: rectangles by size and pivot, filled sprites,
// pixel-perfect sizes, the texture rectangle, and quads dropped outside a clip region.

#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/UIColorRect.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/Shaders/Material.h"
#include "tests/UIKit/UIKitFixture.h"

#include <cmath>

namespace uikittest
{
namespace
{
class GeometryTest : public UIKitTest
{
protected:
    // The first call's vertices of the panel.
    std::vector<engine::Vector3> Vertices(uikit::UIPanel* panel)
    {
        std::vector<engine::Vector3> out;
        if (panel->drawCalls->Count() == 0)
            return out;
        Ref<engine::MeshFilter> filter = engine::ComponentAs<engine::MeshFilter>(
            panel->drawCalls->Get(0)->get_gameObject()->GetComponent(engine::TypeObjectOf<engine::MeshFilter>()).Get());
        auto vertices = filter->get_sharedMesh()->get_vertices();
        for (int32_t i = 0; i < vertices->Length(); ++i)
            out.push_back(vertices->Get(i));
        return out;
    }
    static void ExpectRect(const std::vector<engine::Vector3>& quad, float x0, float y0, float x1, float y1)
    {
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_FLOAT_EQ(quad[0].x, x0);
        EXPECT_FLOAT_EQ(quad[0].y, y0);
        EXPECT_FLOAT_EQ(quad[2].x, x1);
        EXPECT_FLOAT_EQ(quad[2].y, y1);
    }
};

// Fill amounts and directions on the pure rule: the quad and its texture rectangle shrink alike.
TEST(KitGeometry, FilledQuadsShrinkWithTheirTexture)
{
    struct Row
    {
        uikit::FillDirection direction;
        float amount;
        bool invert;
        bool shows;
        float x0, y0, x1, y1, u0, v0, u1, v1;
    };
    const Row rows[] = {
        {uikit::FillDirection::Horizontal, 0.0f, false, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {uikit::FillDirection::Horizontal, NAN, false, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {uikit::FillDirection::Horizontal, 0.25f, false, true, 0, 0, 25, 10, 0, 0, 0.25f, 1},
        {uikit::FillDirection::Horizontal, 0.25f, true, true, 75, 0, 100, 10, 0.75f, 0, 1, 1},
        {uikit::FillDirection::Horizontal, 1.0f, false, true, 0, 0, 100, 10, 0, 0, 1, 1},
        {uikit::FillDirection::Horizontal, 7.0f, true, true, 0, 0, 100, 10, 0, 0, 1, 1},
        {uikit::FillDirection::Vertical, 0.3f, false, true, 0, 0, 100, 3, 0, 0, 1, 0.3f},
        {uikit::FillDirection::Vertical, 0.3f, true, true, 0, 7, 100, 10, 0, 0.7f, 1, 1},
    };
    for (const Row& row : rows)
    {
        uikit::KitQuad quad{0, 0, 100, 10, 0, 0, 1, 1};
        SCOPED_TRACE(std::to_string(row.amount) + (row.invert ? " inverted" : ""));
        ASSERT_EQ(uikit::FillQuad(quad, row.direction, row.amount, row.invert), row.shows);
        if (!row.shows)
            continue;
        EXPECT_FLOAT_EQ(quad.x0, row.x0);
        EXPECT_FLOAT_EQ(quad.y0, row.y0);
        EXPECT_FLOAT_EQ(quad.x1, row.x1);
        EXPECT_FLOAT_EQ(quad.y1, row.y1);
        EXPECT_NEAR(quad.u0, row.u0, 1e-6f);
        EXPECT_NEAR(quad.v0, row.v0, 1e-6f);
        EXPECT_NEAR(quad.u1, row.u1, 1e-6f);
        EXPECT_NEAR(quad.v1, row.v1, 1e-6f);
    }
}

// The pivot moves the rectangle around the widget's origin; the transform stays where it was.
TEST_F(GeometryTest, ThePivotMovesGeometryNotTheTransform)
{
    struct Row
    {
        uikit::UIWidget::Pivot pivot;
        float x0, y0, x1, y1;
    };
    const Row rows[] = {
        {uikit::UIWidget::Pivot::Center, -20, -10, 20, 10},
        {uikit::UIWidget::Pivot::TopLeft, 0, -20, 40, 0},
        {uikit::UIWidget::Pivot::BottomRight, -40, 0, 0, 20},
        {uikit::UIWidget::Pivot::Left, 0, -10, 40, 10},
        {uikit::UIWidget::Pivot::Top, -20, -20, 20, 0},
    };
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), MakeAtlas("Atlas", {"s"}), "s", 0);
    sprite->set_width(40);
    sprite->set_height(20);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(int(row.pivot));
        sprite->set_pivot(row.pivot);
        Frame();
        ExpectRect(Vertices(panel), row.x0, row.y0, row.x1, row.y1);
        EXPECT_EQ(sprite->get_transform()->get_localPosition().x, 0.0f);
        EXPECT_EQ(sprite->get_transform()->get_localPosition().y, 0.0f);
    }
    // The widget's transform places it in its panel.
    sprite->set_pivot(uikit::UIWidget::Pivot::BottomLeft);
    sprite->get_transform()->set_localPosition(engine::Vector3{5.0f, 7.0f, 0.0f});
    Frame();
    ExpectRect(Vertices(panel), 5, 7, 45, 27);
}

TEST_F(GeometryTest, FilledSpritesAndPixelPerfectSizes)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s", "wide"});
    atlas->get_spriteList()->Get(1)->width = 48;
    atlas->get_spriteList()->Get(1)->height = 24;
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "wide", 0);
    sprite->MakePixelPerfect();
    EXPECT_EQ(sprite->get_width(), 48);
    EXPECT_EQ(sprite->get_height(), 24);
    sprite->set_pivot(uikit::UIWidget::Pivot::BottomLeft);
    sprite->set_type(uikit::UISprite::Type::Filled);
    sprite->set_fillAmount(0.25f);
    Frame();
    ExpectRect(Vertices(panel), 0, 0, 12, 24);
    sprite->set_invert(true);
    Frame();
    ExpectRect(Vertices(panel), 36, 0, 48, 24);
    sprite->set_fillAmount(1.0f);
    Frame();
    ExpectRect(Vertices(panel), 0, 0, 48, 24);
    // Empty: no quad, so no call.
    sprite->set_fillAmount(0.0f);
    Frame();
    EXPECT_EQ(panel->drawCalls->Count(), 0);
    EXPECT_EQ(sprite->get_fillAmount(), 0.0f);
    sprite->set_fillAmount(-3.0f);
    EXPECT_EQ(sprite->get_fillAmount(), 0.0f);
}

// The atlas's rows count from the top; the texture's from the bottom.
TEST_F(GeometryTest, SpriteAndTextureRectanglesMapToTextureCoordinates)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"a", "b"}, 64, 32);
    MakeSprite(panel->get_gameObject(), atlas, "b", 0);
    Frame();
    Ref<engine::MeshFilter> filter = engine::ComponentAs<engine::MeshFilter>(
        panel->drawCalls->Get(0)->get_gameObject()->GetComponent(engine::TypeObjectOf<engine::MeshFilter>()).Get());
    ASSERT_EQ(filter->get_sharedMesh()->get_vertexCount(), 4);

    Ref<uikit::UITexture> texture = Add<uikit::UITexture>(MakeObject("Cloud", panel->get_gameObject()));
    texture->set_mainTexture(MakeTexture(32, 16));
    texture->MakePixelPerfect();
    EXPECT_EQ(texture->get_width(), 32);
    EXPECT_EQ(texture->get_height(), 16);
    texture->set_uvRect(engine::Rect{0.5f, 0.0f, 1.0f, 1.0f});
    texture->MakePixelPerfect();
    EXPECT_EQ(texture->get_width(), 32);
    Frame();
    EXPECT_EQ(panel->drawCalls->Count(), 2);
    EXPECT_EQ(texture->drawCall->get_dynamicMaterial()->get_mainTexture().Get(), texture->get_mainTexture().Get());
}

// A clipped panel drops the quads wholly outside its region (offset included) and draws the rest
// with the soft-clip shader, whose range maps the region onto -1..1.
TEST_F(GeometryTest, ClippedPanelsDropQuadsOutsideTheRegion)
{
    Ref<uikit::UIPanel> panel = MakePanel("Clipped", 0);
    panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 300.0f, 200.0f});
    panel->set_clipSoftness(engine::Vector2{10.0f, 20.0f});
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    // Centres of 20 by 20 sprites: in, across the right edge, outside right, below, across the
    // left edge.
    const engine::Vector2 centres[] = {{0, 0}, {155, 0}, {175, 0}, {0, -115}, {-155, 95}};
    for (const engine::Vector2& centre : centres)
    {
        Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
        sprite->set_width(20);
        sprite->set_height(20);
        sprite->get_transform()->set_localPosition(engine::Vector3{centre.x, centre.y, 0.0f});
    }
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    Ref<uikit::UIDrawCall> call = panel->drawCalls->Get(0);
    EXPECT_EQ(call->widgets->Count(), 3);
    EXPECT_TRUE(call->get_isClipped());
    Ref<engine::Material> material = call->get_dynamicMaterial();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(material->get_shader()->get_name()), "Unlit/Transparent Colored (SoftClip)");
    // Scrolled by 100 to the right: the quad at 175 comes in, the one at -155 goes.
    panel->set_clipOffset(engine::Vector2{100.0f, 0.0f});
    Frame();
    EXPECT_EQ(panel->drawCalls->Get(0)->widgets->Count(), 3);
    // Vectors read back as colours of the same four values.
    const engine::Color range = panel->drawCalls->Get(0)->get_dynamicMaterial()->GetColor(Text("_ClipRange0"));
    EXPECT_FLOAT_EQ(range.r, -100.0f / 150.0f);
    EXPECT_FLOAT_EQ(range.b, 1.0f / 150.0f);
    EXPECT_FLOAT_EQ(range.a, 1.0f / 100.0f);
    const engine::Color soft = panel->drawCalls->Get(0)->get_dynamicMaterial()->GetColor(Text("_ClipArgs0"));
    EXPECT_FLOAT_EQ(soft.r, 15.0f);
    EXPECT_FLOAT_EQ(soft.g, 5.0f);
    // Unclipped again: the plain shader, every quad.
    panel->set_clipping(uikit::UIPanel::Clipping::None);
    Frame();
    EXPECT_EQ(panel->drawCalls->Get(0)->widgets->Count(), 5);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(panel->drawCalls->Get(0)->get_dynamicMaterial()->get_shader()->get_name()),
              "Unlit/Transparent Colored");
}

// The root scales its tree so that manualHeight virtual pixels are two world units (the UI
// camera's orthographic height).
TEST_F(GeometryTest, TheRootScalesToItsManualHeight)
{
    Ref<engine::GameObject> go = MakeObject("UI Root");
    Ref<uikit::UIRoot> root = Add<uikit::UIRoot>(go);
    root->manualHeight = 640;
    root->UpdateScale();
    EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().y, 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(root->GetPixelSizeAdjustment(720), 640.0f / 720.0f);
    EXPECT_EQ(uikit::UIRoot::list->Count(), 1);
    root->manualHeight = 0;
    root->UpdateScale();
    EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().y, 2.0f / 640.0f) << "a height of 0 keeps the last scale";
    EXPECT_EQ(engine::GameObject::Find(Text("UI Root")).Get(), go.Get());
}

// A draw call refilled with as many vertices as before keeps its triangles and takes new bounds;
// one of another count is built afresh. Either way the mesh's bounds are its vertices', and stand
// where they are drawn (a call that only follows its moved widget keeps both and moves instead).
TEST_F(GeometryTest, RefilledDrawCallsKeepTheirTrianglesAndFollowTheirVerticesBounds)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    Ref<uikit::UISprite> first = MakeSprite(panel->get_gameObject(), atlas, "s", 0);
    first->set_width(40);
    first->set_height(20);
    const struct
    {
        float x, y;
        bool second; // a second sprite joins the call: eight vertices
        float centreX, centreY, extentX, extentY;
        int triangles;
    } steps[] = {
        {0, 0, false, 0, 0, 20, 10, 2},
        {100, -30, false, 100, -30, 20, 10, 2}, // moved: the same count
        {100, -30, true, 50, -15, 70, 25, 4},   // another count
        {0, 0, true, 0, 0, 20, 10, 4},          // both at the origin
    };
    Ref<uikit::UISprite> second;
    for (const auto& step : steps)
    {
        first->get_transform()->set_localPosition(engine::Vector3{step.x, step.y, 0.0f});
        if (step.second && second.Get() == nullptr)
            second = MakeSprite(panel->get_gameObject(), atlas, "s", 1);
        if (second.Get() != nullptr)
        {
            second->set_width(40);
            second->set_height(20);
        }
        Frame();
        ASSERT_EQ(panel->drawCalls->Count(), 1);
        Ref<engine::MeshFilter> filter = engine::ComponentAs<engine::MeshFilter>(
            panel->drawCalls->Get(0)->get_gameObject()->GetComponent(engine::TypeObjectOf<engine::MeshFilter>()).Get());
        auto* mesh = static_cast<Mesh*>(ScriptingObjectGetNativePointer(ToScriptingObject(filter->get_sharedMesh().Get())));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(panel->drawCalls->Get(0)->get_triangleCount(), step.triangles) << step.x;
        const Vector3f centre = mesh->GetBounds().GetCenter();
        const engine::Vector3 drawnCentre = panel->get_transform()->get_worldToLocalMatrix().MultiplyPoint3x4(
            panel->drawCalls->Get(0)->get_transform()->get_localToWorldMatrix().MultiplyPoint3x4(engine::Vector3{centre.x, centre.y, centre.z}));
        EXPECT_FLOAT_EQ(drawnCentre.x, step.centreX) << step.x;
        EXPECT_FLOAT_EQ(drawnCentre.y, step.centreY) << step.x;
        EXPECT_FLOAT_EQ(mesh->GetBounds().GetExtent().x, step.extentX) << step.x;
        EXPECT_FLOAT_EQ(mesh->GetBounds().GetExtent().y, step.extentY) << step.x;
    }
}

// A panel that starts at zero size (a floating text popping in) has no inverse in its first
// frame: its widgets are drawn in their place once it grows, not left at the degenerate pose.
TEST_F(GeometryTest, APanelGrowingFromZeroSizeDrawsItsWidgetsInPlace)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UISprite> sprite = MakeSprite(panel->get_gameObject(), MakeAtlas("Atlas", {"s"}), "s", 0);
    sprite->set_width(40);
    sprite->set_height(20);
    sprite->get_transform()->set_localPosition(engine::Vector3{5.0f, 7.0f, 0.0f});
    panel->get_transform()->set_localScale(engine::Vector3{0, 0, 0});
    Frame();
    for (const float scale : {0.5f, 1.0f})
    {
        SCOPED_TRACE(scale);
        panel->get_transform()->set_localScale(engine::Vector3{scale, scale, scale});
        Frame();
        ExpectRect(Vertices(panel), -15, -3, 25, 17);
    }
}

// A colour rectangle fills its rectangle with its colour through the kit's shader of vertex
// colours, which samples no texture: its own call beside a sprite's, one material for every
// rectangle, and the soft-clip variant in a clipped panel.
TEST_F(GeometryTest, AColourRectangleDrawsItsColourWithoutATexture)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIColorRect> dim = Add<uikit::UIColorRect>(MakeObject("Dim", panel->get_gameObject()));
    dim->set_width(100);
    dim->set_height(50);
    dim->set_color(engine::Color{0.0f, 0.0f, 0.0f, 0.45f});
    Ref<uikit::UIAtlas> atlas = MakeAtlas("Atlas", {"s"});
    MakeSprite(panel->get_gameObject(), atlas, "s", 1);
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 2);
    Ref<uikit::UIDrawCall> call = panel->drawCalls->Get(0);
    ASSERT_EQ(call->widgets->Count(), 1);
    EXPECT_EQ(call->widgets->Get(0).Get(), dim.Get());
    ExpectRect(Vertices(panel), -50, -25, 50, 25);
    Ref<engine::Material> material = call->get_dynamicMaterial();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(material->get_shader()->get_name()), "Unlit/Transparent Vertex Colored");
    EXPECT_FALSE(engine::Object::op_Implicit(material->get_mainTexture()));

    // A second rectangle next in depth, as translucent, shares the call.
    Ref<uikit::UIColorRect> second = Add<uikit::UIColorRect>(MakeObject("Second", panel->get_gameObject()));
    second->set_depth(0);
    second->set_color(engine::Color{0.0f, 0.0f, 0.0f, 0.45f});
    Frame();
    EXPECT_EQ(panel->drawCalls->Get(0)->widgets->Count(), 2);
    EXPECT_EQ(dim->get_material().Get(), second->get_material().Get());

    panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 300.0f, 200.0f});
    Frame();
    EXPECT_EQ(tavrec::vm::String::ToUtf8(panel->drawCalls->Get(0)->get_dynamicMaterial()->get_shader()->get_name()),
              "Unlit/Transparent Vertex Colored (SoftClip)");
}

// An opaque rectangle (itself and its panels at full alpha, its panel not clipping) draws with
// blending off, the same pixels without reading the ones under it; one that lets anything through
// blends, and a change of either alpha or of the clipping moves it between the two.
TEST_F(GeometryTest, AnOpaqueColourRectangleDrawsWithoutBlending)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIColorRect> backdrop = Add<uikit::UIColorRect>(MakeObject("Backdrop", panel->get_gameObject()));
    backdrop->set_width(100);
    backdrop->set_height(50);
    backdrop->set_color(engine::Color{0.9f, 0.9f, 0.9f, 1.0f});
    auto blendingOf = [](Ref<engine::Material> managed) {
        ::Material* material = ScriptingWrapperTo<::Material>(ToScriptingObject(managed.Get()));
        return std::pair{material->GetFloat(engine::Shader::PropertyToID(tavrec::vm::String::New("_SrcBlend"))),
                         material->GetFloat(engine::Shader::PropertyToID(tavrec::vm::String::New("_DstBlend")))};
    };
    // What the panel's call draws with.
    auto blending = [&] { return blendingOf(panel->drawCalls->Get(0)->get_dynamicMaterial()); };
    const std::pair<float, float> off{1.0f, 0.0f}, alpha{5.0f, 10.0f};
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    EXPECT_EQ(blending(), off);

    struct Step
    {
        const char* what;
        float rectAlpha, panelAlpha;
        std::pair<float, float> blend;
    };
    const Step steps[] = {{"the rectangle translucent", 0.5f, 1.0f, alpha},
                          {"opaque again", 1.0f, 1.0f, off},
                          {"its panel fading", 1.0f, 0.5f, alpha},
                          {"its panel shown again", 1.0f, 1.0f, off}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        backdrop->set_color(engine::Color{0.9f, 0.9f, 0.9f, step.rectAlpha});
        panel->set_alpha(step.panelAlpha);
        Frame();
        ASSERT_EQ(panel->drawCalls->Count(), 1);
        EXPECT_EQ(blending(), step.blend);
    }

    // A clipping panel cuts through alpha: its opaque rectangle takes the blended material (the
    // clip shader, whose blending is fixed, in its call), and blends no more once the panel stops
    // clipping.
    panel->set_clipping(uikit::UIPanel::Clipping::SoftClip);
    panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 300.0f, 200.0f});
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(panel->drawCalls->Get(0)->get_dynamicMaterial()->get_shader()->get_name()),
              "Unlit/Transparent Vertex Colored (SoftClip)");
    EXPECT_EQ(blendingOf(panel->drawCalls->Get(0)->get_baseMaterial()), alpha);
    panel->set_clipping(uikit::UIPanel::Clipping::None);
    Frame();
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    EXPECT_EQ(blending(), off);
}

// A texture that lets nothing through (a format without alpha, the widget and its panels at full
// alpha, the panel not clipping: a screenshot behind a loading screen) draws through the kit's
// opaque shader, the same pixels without blending, and a white one (whose call writes 255 in each
// colour channel) through the opaque shader without the colour; anything else blends through the
// coloured shader, and a change of the texture, the tint, either alpha or the clipping moves it
// between them. A new texture shows at once, though the widget's batch keeps its material.
TEST_F(GeometryTest, AnOpaqueTextureDrawsWithoutBlending)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UITexture> picture = Add<uikit::UITexture>(MakeObject("Picture", panel->get_gameObject()));
    picture->set_width(100);
    picture->set_height(50);
    auto textureOf = [&](engine::TextureFormat format) {
        auto texture = tavrec::vm::New<engine::Texture2D>(8, 8, format, false);
        m_Made.push_back(texture.Get());
        return texture;
    };
    Ref<engine::Texture2D> shot = textureOf(engine::TextureFormat::RGB24), other = textureOf(engine::TextureFormat::RGB24);
    Ref<engine::Texture2D> translucent = textureOf(engine::TextureFormat::RGBA32), otherTranslucent = textureOf(engine::TextureFormat::RGBA32);
    // The table names the four textures by number.
    enum Picture { kShot, kOther, kTranslucent, kOtherTranslucent };
    const auto textureNamed = [&](Picture named) {
        switch (named)
        {
        case kShot: return shot;
        case kOther: return other;
        case kTranslucent: return translucent;
        case kOtherTranslucent: break;
        }
        return otherTranslucent;
    };
    struct Step
    {
        const char* what;
        Picture texture;
        float tint, widgetAlpha, panelAlpha;
        bool clipped;
        const char* shader;
    };
    const Step steps[] = {{"an opaque picture", kShot, 1.0f, 1.0f, 1.0f, false, "Unlit/Opaque Texture"},
                          {"another opaque picture", kOther, 1.0f, 1.0f, 1.0f, false, "Unlit/Opaque Texture"},
                          {"a picture with alpha", kTranslucent, 1.0f, 1.0f, 1.0f, false, "Unlit/Transparent Colored"},
                          {"another picture with alpha", kOtherTranslucent, 1.0f, 1.0f, 1.0f, false, "Unlit/Transparent Colored"},
                          {"opaque again", kShot, 1.0f, 1.0f, 1.0f, false, "Unlit/Opaque Texture"},
                          {"tinted", kShot, 0.5f, 1.0f, 1.0f, false, "Unlit/Opaque Colored"},
                          {"a tint just short of white", kShot, 0.999f, 1.0f, 1.0f, false, "Unlit/Opaque Colored"},
                          {"a colour past white", kShot, 1.5f, 1.0f, 1.0f, false, "Unlit/Opaque Texture"},
                          {"tinted and translucent", kShot, 0.5f, 0.5f, 1.0f, false, "Unlit/Transparent Colored"},
                          {"the widget translucent", kShot, 1.0f, 0.5f, 1.0f, false, "Unlit/Transparent Colored"},
                          {"its panel fading", kShot, 1.0f, 1.0f, 0.5f, false, "Unlit/Transparent Colored"},
                          {"its panel clipping", kShot, 1.0f, 1.0f, 1.0f, true, "Unlit/Transparent Colored (SoftClip)"},
                          {"shown whole again", kShot, 1.0f, 1.0f, 1.0f, false, "Unlit/Opaque Texture"}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        picture->set_mainTexture(textureNamed(step.texture));
        picture->set_color(engine::Color{step.tint, step.tint, step.tint, step.widgetAlpha});
        panel->set_alpha(step.panelAlpha);
        panel->set_clipping(step.clipped ? uikit::UIPanel::Clipping::SoftClip : uikit::UIPanel::Clipping::None);
        panel->set_baseClipRegion(engine::Vector4{0.0f, 0.0f, 300.0f, 200.0f});
        Frame();
        ASSERT_EQ(panel->drawCalls->Count(), 1);
        Ref<engine::Material> material = panel->drawCalls->Get(0)->get_dynamicMaterial();
        EXPECT_EQ(tavrec::vm::String::ToUtf8(material->get_shader()->get_name()), step.shader);
        EXPECT_EQ(material->get_mainTexture().Get(), textureNamed(step.texture).Get());
        ExpectRect(Vertices(panel), -50, -25, 50, 25);
    }
}
}
}
