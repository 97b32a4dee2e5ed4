// Graphics and masks: the vertices and materials a graphic hands its canvas renderer at the frame's
// rebuild, the dirty protocol, the raycast filters, cross-fades, the component rules of a graphic,
// and the stencil copies of nested masks.

#include "Managed/UI/Graphics/Graphic.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Masking.tav.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

namespace uitest
{
namespace
{
// Builds graphics through the fixture, runs the rebuild with Frame(), and reads back what the
// native renderer or the graphic then holds. Geometry checks put a Frame() between a change and
// its reading, while the checks on disabling, callbacks, raycasts, fades, registration and
// material copies read the result directly. The table-driven tests build new objects for each row,
// so no setting carries over from one row to the next. The mask tests build on a second fixture
// that nests masks, and tell a stencil copy from its base material by object identity, name and
// shader values.
TEST_F(GraphicTest, TheBaseQuadCoversTheRectangleInTheGraphicsColour)
{
    Ref<PlainGraphic> graphic = MakeGraphic("quad");
    graphic->set_color(engine::Color{1, 0, 0, 1});
    Frame();
    const CanvasRenderer& renderer = RendererOf(graphic.Get());
    ASSERT_EQ(renderer.GetVertexCount(), 4);
    // The corners run clockwise from the lower left, and each uv is the position over the size:
    // (100, 50) gives (1, 1). They also fix the fixture's default rectangle at 100 x 50 with the
    // origin in its lower-left corner.
    const struct
    {
        float x, y, u, v;
    } corners[] = {{0, 0, 0, 0}, {0, 50, 0, 1}, {100, 50, 1, 1}, {100, 0, 1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        const UIVertex& vertex = renderer.GetVertices()[i];
        EXPECT_EQ(vertex.position.x, corners[i].x) << i;
        EXPECT_EQ(vertex.position.y, corners[i].y) << i;
        EXPECT_EQ(vertex.position.z, 0) << i;
        EXPECT_EQ(vertex.uv0.x, corners[i].u) << i;
        EXPECT_EQ(vertex.uv0.y, corners[i].v) << i;
        // The float colour arrives as bytes, so 1 becomes 255.
        EXPECT_EQ(vertex.color.r, 255) << i;
        EXPECT_EQ(vertex.color.g, 0) << i;
        EXPECT_EQ(vertex.color.a, 255) << i;
    }
}

// The element's transform and destroyed test are the component's own, reached through the interface.
TEST_F(GraphicTest, AGraphicIsACanvasElementThroughTheMembersItInherits)
{
    Ref<PlainGraphic> graphic = MakeGraphic("element");
    // The same object seen through its interface. Both references are kept, so it can still be
    // asked after its destruction below.
    Ref<ui::ICanvasElement> element(static_cast<ui::ICanvasElement*>(graphic.Get()));
    EXPECT_EQ(element->get_transform().Get(), graphic->get_transform().Get());
    EXPECT_FALSE(element->IsDestroyed());
    // Destroying ends the engine object, not the managed one that the references hold, which is
    // why the next call through the interface is still valid.
    engine::Object::DestroyImmediate(graphic.Get());
    EXPECT_TRUE(element->IsDestroyed());
}

TEST_F(GraphicTest, ANegativeWidthHandsAnEmptyListAndDisablingClearsTheRenderer)
{
    // Only the width is negative. The height of 50 would be drawable, so one bad axis is enough to
    // empty the list.
    Ref<PlainGraphic> narrow = MakeGraphic("narrow", nullptr, -1, 50);
    Ref<PlainGraphic> shown = MakeGraphic("shown");
    Frame();
    EXPECT_EQ(RendererOf(narrow.Get()).GetVertexCount(), 0);
    // Asserted first, since the 0 read after disabling means something only if there were vertices
    // to clear.
    ASSERT_EQ(RendererOf(shown.Get()).GetVertexCount(), 4);
    shown->set_enabled(false);
    EXPECT_EQ(RendererOf(shown.Get()).GetVertexCount(), 0) << "at once, not at the next frame";
    shown->set_enabled(true);
    // Enabling is followed by a frame because the vertices come back with a rebuild, unlike the
    // clearing above.
    Frame();
    EXPECT_EQ(RendererOf(shown.Get()).GetVertexCount(), 4);
}

TEST_F(GraphicTest, OnlyAChangeMarksDirtyAndOnlyWhileActive)
{
    Ref<PlainGraphic> graphic = MakeGraphic("marks");
    // Uses up the marks left by creating the graphic. The counters are registered after it, so
    // they begin at 0 and count just the changes below.
    Frame();
    auto vertices = tavrec::vm::New<DirtyCounter>();
    auto material = tavrec::vm::New<DirtyCounter>();
    graphic->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(vertices));
    graphic->RegisterDirtyMaterialCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(material));
    Ref<engine::Material> own = MakeMaterial(kPlainShader);

    graphic->set_color(engine::Color{1, 1, 1, 1}); // the colour it has
    EXPECT_EQ(vertices->count, 0);
    graphic->set_color(engine::Color{0, 1, 1, 1});
    EXPECT_EQ(vertices->count, 1);
    graphic->set_material(own);
    // Repeats the material just set: two calls, one notice.
    graphic->set_material(own);
    EXPECT_EQ(material->count, 1);
    EXPECT_EQ(graphic->get_material().Get(), own.Get());
    // Null is a change like any other, so the count goes from 1 to 2, but the getter then answers
    // with the default material instead of null.
    graphic->set_material(nullptr);
    EXPECT_EQ(material->count, 2);
    EXPECT_EQ(graphic->get_material().Get(), ui::Graphic::get_defaultGraphicMaterial().Get());

    graphic->get_gameObject()->SetActive(false);
    graphic->set_color(engine::Color{0, 0, 1, 1}); // stored, but nothing is marked
    // Still the 1 from the change made while active. The blue read next shows that the setter
    // stored its value all the same.
    EXPECT_EQ(vertices->count, 1);
    EXPECT_EQ(graphic->get_color().b, 1);
}

TEST_F(GraphicTest, EnabledGraphicsAreRegisteredUnderTheirCanvas)
{
    Ref<engine::GameObject> root = MakeObject("canvas");
    Ref<engine::Canvas> canvas = Add<engine::Canvas>(root.Get());
    Ref<PlainGraphic> first = MakeGraphic("first", root.Get());
    Ref<PlainGraphic> second = MakeGraphic("second", root.Get());
    // The list is fetched once and read again after each change below, so the test relies on the
    // registry updating this same list and not handing out a snapshot.
    auto graphics = ui::GraphicRegistry::GetGraphicsForCanvas(canvas);
    ASSERT_EQ(graphics->get_Count(), 2);
    EXPECT_EQ(first->get_canvas().Get(), canvas.Get());
    first->set_enabled(false);
    EXPECT_EQ(graphics->get_Count(), 1);
    // With the first graphic gone, the second moves up to index 0; no gap is left.
    EXPECT_EQ(graphics->get_Item(0).Get(), second.Get());
    // Moved outside every canvas, a graphic keeps the canvas it had and registers with it again.
    second->get_transform()->SetParent(nullptr, false);
    EXPECT_EQ(second->get_canvas().Get(), canvas.Get());
    EXPECT_EQ(graphics->get_Count(), 1);
    // Asking for no canvas gives an empty list that can be counted, not null.
    EXPECT_EQ(ui::GraphicRegistry::GetGraphicsForCanvas(nullptr)->get_Count(), 0);
}

// Each row builds outer > inner > target. The outer object carries a group and a plain filter, the
// inner one a group that may ignore its parents. In the third row the outer group refuses but is
// cut off by the inner one, so the point hits; in the fourth the plain filter refuses from beyond
// the same cut and still counts.
TEST_F(GraphicTest, EveryFilterAboveMustAcceptButGroupsAboveOneThatIgnoresItsParents)
{
    struct Case
    {
        bool outerBlocks, innerIgnoresParents, filterAccepts, hit;
    } cases[] = {
        {true, false, true, true},
        {false, false, true, false}, // the outer group refuses
        {false, true, true, true},   // the inner group ignores the outer one
        {true, true, false, false},  // a plain filter is asked whatever the groups say
    };
    for (const Case& c : cases)
    {
        Ref<engine::GameObject> outer = MakeObject("outer");
        Ref<engine::GameObject> inner = MakeObject("inner", outer.Get());
        Native<CanvasGroup>(Add<engine::CanvasGroup>(outer.Get()).Get())->SetBlocksRaycasts(c.outerBlocks);
        Native<CanvasGroup>(Add<engine::CanvasGroup>(inner.Get()).Get())->SetIgnoreParentGroups(c.innerIgnoresParents);
        // Placed on the outer object, above the inner group, so that the last row can show that
        // ignoring parent groups does not shield the graphic from other filters.
        Add<FixedFilter>(outer.Get())->accept = c.filterAccepts;
        Ref<PlainGraphic> graphic = MakeGraphic("target", inner.Get());
        EXPECT_EQ(graphic->Raycast(engine::Vector2{1, 1}, nullptr), c.hit)
            << c.outerBlocks << c.innerIgnoresParents << c.filterAccepts;
    }
}

// The fade acts on the canvas renderer's colour, which starts at opaque white. A channel that was
// not asked for must therefore still read 1: fading alpha alone toward (0.5, 0.25, 0, 0.2) gives
// (1, 1, 1, 0.2).
TEST_F(GraphicTest, CrossFadesMoveTheRenderersColourInTheChannelsAsked)
{
    struct Case
    {
        bool useAlpha, useRGB;
        engine::Color expected;
    } cases[] = {
        {false, true, {0.5f, 0.25f, 0, 1}}, // RGB: the alpha stays, even toward a colour differing only there
        {true, true, {0.5f, 0.25f, 0, 0.2f}},
        {true, false, {1, 1, 1, 0.2f}},
        {false, false, {1, 1, 1, 1}}, // neither: no tween
    };
    for (const Case& c : cases)
    {
        Ref<PlainGraphic> graphic = MakeGraphic("fade");
        // Inactive, the runner applies the end at once.
        graphic->get_gameObject()->SetActive(false);
        graphic->CrossFadeColor(engine::Color{0.5f, 0.25f, 0, 0.2f}, 1, true, c.useAlpha, c.useRGB);
        const engine::Color got = graphic->get_canvasRenderer()->GetColor();
        EXPECT_FLOAT_EQ(got.r, c.expected.r);
        EXPECT_FLOAT_EQ(got.g, c.expected.g);
        EXPECT_FLOAT_EQ(got.a, c.expected.a);
        EXPECT_EQ(graphic->get_color().a, 1) << "the graphic's own colour never fades";
    }
}

// The limit of one is set on the shared base and not on the concrete class: OtherGraphic is
// refused beside a PlainGraphic and beside an Image alike. The RectTransform and CanvasRenderer
// checked here are not added by the test; they come with the graphic.
TEST_F(GraphicTest, AGraphicBringsItsComponentsAndIsTheOnlyGraphicOfItsObject)
{
    const struct
    {
        tavrec::vm::corlib::SystemType* (*first)(); // the type object is looked up in the row's turn
        const char* firstName;
    } cases[] = {{&engine::TypeObjectOf<PlainGraphic>, "PlainGraphic"}, {&engine::TypeObjectOf<ui::Image>, "Image"}};
    for (const auto& c : cases)
    {
        Ref<engine::GameObject> bare = MakeObject("Bare");
        ASSERT_TRUE(engine::Object::op_Implicit(bare->AddComponent(c.first()))) << c.firstName;
        EXPECT_TRUE(engine::Object::op_Implicit(bare->GetComponent(engine::TypeObjectOf<engine::RectTransform>())));
        EXPECT_TRUE(engine::Object::op_Implicit(bare->GetComponent(engine::TypeObjectOf<engine::CanvasRenderer>())));
        // Opened after the first component is in, so the message found below comes from the
        // refused one.
        ovrintest::LogCapture log;
        Ref<engine::Component> second = bare->AddComponent(engine::TypeObjectOf<OtherGraphic>());
        EXPECT_FALSE(engine::Object::op_Implicit(second));
        // The text names the refused class, the object, the component already there and the base
        // that carries the limit, so the middle name changes with the row.
        const std::string message = std::string("Can't add 'OtherGraphic' to Bare because a '") + c.firstName +
                                    "' is already added to the game object!\nA GameObject can only contain one 'Graphic' component";
        EXPECT_TRUE(log.HasMessageContaining(message)) << log.ConsoleText();
    }
}

// Adds a builder for nested masks to the graphic fixture. The chain it builds has no canvas unless
// the given parent brings one.
class MaskTest : public GraphicTest
{
protected:
    // A chain of depth masks, each with a graphic; the last one's game object.
    Ref<engine::GameObject> MakeMasks(int depth, engine::GameObject* parent = nullptr)
    {
        // Starts at the parent, so a depth of 0 would hand the parent itself back.
        Ref<engine::GameObject> place(parent);
        for (int i = 0; i < depth; ++i)
        {
            // Each new object becomes the parent of the next one. MakeMasks(2) thus returns the
            // inner mask, and the outer one is reached as its transform's parent.
            place = MakeGraphic("mask", place.Get())->get_gameObject();
            Add<ui::Mask>(place.Get());
        }
        return place;
    }
};

// Each mask adds one bit, so the reference is 2 to the depth, less 1: depth 3 gives 1 + 2 + 4 = 7.
// Eight masks fill all eight bits with 255, and a ninth has no bit left and stays at 255.
TEST_F(MaskTest, NestedMasksGiveTheStencilCopyOfTheirDepth)
{
    Ref<engine::Material> base = MakeMaterial(kMaskableShader);
    const struct
    {
        int masks;
        int reference;
    } cases[] = {{1, 1}, {2, 3}, {3, 7}, {8, 255}, {9, 255}};
    for (const auto& c : cases)
    {
        Ref<PlainGraphic> inside = MakeGraphic("inside", MakeMasks(c.masks).Get());
        inside->set_material(base);
        // The getter hands out the stencil copy and not the material just set, so all the checks
        // on the drawn material go through it.
        Ref<engine::Material> drawn = inside->get_material();
        const std::string name = "Stencil " + std::to_string(c.reference) + " (UI/Maskable)";
        EXPECT_EQ(NameOf(drawn.Get()), name);
        EXPECT_EQ(FloatOf(drawn.Get(), "_Stencil"), c.reference);
        EXPECT_EQ(FloatOf(drawn.Get(), "_StencilComp"), 3);
        EXPECT_EQ(FloatOf(base.Get(), "_Stencil"), 0) << "the base material is left alone";
    }
}

// Drawing masks (whose graphics have no material here), then destroying graphics and masks, alone or
// with their game objects, reports nothing.
TEST_F(MaskTest, DestroyingGraphicsAndMasksLogsNothing)
{
    Ref<engine::Material> base = MakeMaterial(kMaskableShader);
    // This is the inner of the two masks; the outer one is destroyed through it further down.
    Ref<engine::GameObject> masks = MakeMasks(2);
    Ref<PlainGraphic> inside = MakeGraphic("inside", masks.Get());
    inside->set_material(base);
    Ref<PlainGraphic> alone = MakeGraphic("alone");
    ovrintest::LogCapture log;
    Frame();
    // Removes the component alone and leaves its game object behind.
    engine::Object::DestroyImmediate(alone.Get());
    // Takes away the inner mask while its graphic and the graphic inside stay, so the depth falls
    // from 2 to 1. The frame that follows has to rebuild in that state.
    engine::Object::DestroyImmediate(engine::ComponentAs<ui::Mask>(masks->GetComponent(engine::TypeObjectOf<ui::Mask>()).Get()));
    Frame();
    // The parent is the outer mask's object, so this destroys the whole chain together with the
    // graphic inside it.
    engine::Object::DestroyImmediate(masks->get_transform()->get_parent()->get_gameObject());
    Frame();
    EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
}

// Copies are cached by base material and stencil value, with a count of holders. Two graphics at
// depth 1 share one copy, and destroying each gives back one count.
TEST_F(MaskTest, GraphicsOfOneMaterialAndDepthShareOneCountedCopy)
{
    Ref<engine::Material> base = MakeMaterial(kMaskableShader);
    Ref<engine::GameObject> mask = MakeMasks(1);
    Ref<PlainGraphic> first = MakeGraphic("first", mask.Get());
    Ref<PlainGraphic> second = MakeGraphic("second", mask.Get());
    first->set_material(base);
    second->set_material(base);
    Ref<engine::Material> shared = first->get_material();
    EXPECT_EQ(second->get_material().Get(), shared.Get());
    // Gives back the first of two counts; the second graphic must keep the very same copy.
    engine::Object::DestroyImmediate(first->get_gameObject());
    EXPECT_EQ(second->get_material().Get(), shared.Get()) << "one holder is left";
    engine::Object::DestroyImmediate(second->get_gameObject());
    // Both holders gone: the entry left the cache, so the next one is a new copy.
    Ref<engine::Material> again = ui::StencilMaterial::Add(base, 1);
    EXPECT_NE(again.Get(), shared.Get());
    // Balances the Add above and brings the new entry's count to 0.
    ui::StencilMaterial::Remove(again);
    ui::StencilMaterial::Remove(again); // no longer in the cache: nothing
}

TEST_F(MaskTest, TheMasksOwnCopyWritesColourOnlyWhileTheMaskGraphicShows)
{
    Ref<engine::Material> base = MakeMaterial(kMaskableShader);
    Ref<engine::GameObject> place = MakeMasks(1);
    // The mask sits on the same object as its graphic, so the graphic fetched next is the one
    // whose material the mask replaces.
    ui::Mask* mask = engine::ComponentAs<ui::Mask>(place->GetComponent(engine::TypeObjectOf<ui::Mask>()).Get()).Get();
    Ref<ui::Graphic> graphic = mask->get_graphic();
    graphic->set_material(base);
    EXPECT_TRUE(RendererOf(graphic.Get()).GetIsMask());
    EXPECT_EQ(FloatOf(graphic->get_materialForRendering().Get(), "_ColorMask"), 15);
    mask->set_showMaskGraphic(false);
    // Asked for again after the change, because the mask makes a different copy when its graphic
    // is hidden.
    Ref<engine::Material> hidden = graphic->get_materialForRendering();
    // The two spaces after "Mask" belong to the name; the comparison is exact.
    EXPECT_EQ(NameOf(hidden.Get()), "Mask  (UI/Maskable)");
    EXPECT_EQ(FloatOf(hidden.Get(), "_ColorMask"), 0);
    mask->set_enabled(false);
    // Disabling undoes both effects of the mask: the renderer's flag and the replaced material.
    EXPECT_FALSE(RendererOf(graphic.Get()).GetIsMask());
    EXPECT_EQ(graphic->get_materialForRendering().Get(), base.Get()) << "an inactive mask hands the material back";
}

TEST_F(MaskTest, DisabledMasksAndUnmaskableGraphicsDrawThePlainMaterial)
{
    Ref<engine::Material> base = MakeMaterial(kMaskableShader);
    Ref<engine::GameObject> place = MakeMasks(1);
    Ref<PlainGraphic> inside = MakeGraphic("inside", place.Get());
    inside->set_material(base);
    // Without this starting point, the later comparisons with the base could pass even if masking
    // had no effect at all.
    ASSERT_NE(inside->get_material().Get(), base.Get());
    inside->set_maskable(false);
    EXPECT_EQ(inside->get_material().Get(), base.Get());
    // Switching back must bring a copy again, so the plain material handed out in between is not
    // kept.
    inside->set_maskable(true);
    EXPECT_NE(inside->get_material().Get(), base.Get());
    engine::ComponentAs<ui::Mask>(place->GetComponent(engine::TypeObjectOf<ui::Mask>()).Get())->set_enabled(false);
    EXPECT_EQ(inside->get_material().Get(), base.Get()) << "depth 0 gives no stencil copy";
}

TEST_F(MaskTest, AMaterialWithoutStencilPropertiesIsWarnedAndDrawnPlain)
{
    Ref<engine::Material> plain = MakeMaterial(kPlainShader);
    Ref<PlainGraphic> inside = MakeGraphic("inside", MakeMasks(1).Get());
    // Opened before the material is set, so the warning is caught whether it comes from the setter
    // or from the getter.
    ovrintest::LogCapture log;
    inside->set_material(plain);
    // The same object comes back, not a copy of it, so the graphic is drawn as if it were outside
    // the mask.
    EXPECT_EQ(inside->get_material().Get(), plain.Get());
    EXPECT_TRUE(log.HasMessageContaining("Material UI/Plain doesn't have stencil properties")) << log.ConsoleText();
}
}
}
