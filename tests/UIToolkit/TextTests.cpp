// Texts: the generator's pixels per unit and settings from the font and the canvas, the vertices
// scaled back to units, which sets mark what, the font tracking that regenerates the texts of a
// rebuilt font texture, the sizes offered to layout, loaded sizes, and text no input can break.

#include "Managed/UI/Graphics/FontData.h"
#include "Managed/UI/Graphics/VertexEffects.tav.h"
#include "Managed/UI/Layout/LayoutCore.tav.h"
#include "Runtime/Mono/ScriptingHooks.h"
#include "libtavrec/gc/Root.h"
#include "tests/UIToolkit/TextTestFixture.h"

#include <cmath>
#include <string>

namespace uitest
{
namespace
{
using engine::FontStyle;
using engine::HorizontalWrapMode;
using engine::TextAnchor;
using engine::VerticalWrapMode;

// The fonts of a table's rows, by kind (a row holds no managed reference).
enum class FontKind
{
    None,
    Dynamic,
    Bitmap
};

// Dirty marks of one text, counted by kind.
struct DirtyMarks
{
    tavrec::gc::Root<DirtyCounter> vertices{tavrec::vm::New<DirtyCounter>().Get()};
    tavrec::gc::Root<DirtyCounter> layout{tavrec::vm::New<DirtyCounter>().Get()};

    explicit DirtyMarks(ui::Graphic* graphic)
    {
        graphic->RegisterDirtyVerticesCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(Ref<DirtyCounter>(vertices.Get())));
        graphic->RegisterDirtyLayoutCallback(engine::events::OvrinAction::New<&DirtyCounter::Count>(Ref<DirtyCounter>(layout.Get())));
    }
};

TEST_F(TextTest, PixelsPerUnitFollowTheCanvasForDynamicFontsAndTheFontSizeForBitmapOnes)
{
    Ref<engine::Font> dynamicFont = MakeDynamicFont();
    Ref<engine::Font> bitmapFont = MakeBitmapFont(32);
    ASSERT_TRUE(dynamicFont->get_dynamic());
    ASSERT_FALSE(bitmapFont->get_dynamic());
    auto fontOf = [&](FontKind kind) { return kind == FontKind::Dynamic ? dynamicFont.Get() : kind == FontKind::Bitmap ? bitmapFont.Get() : nullptr; };
    const struct
    {
        FontKind font;
        bool onCanvas;
        int fontSize;
        float expected;
    } cases[] = {
        {FontKind::Dynamic, true, 14, 2}, {FontKind::Dynamic, false, 14, 1}, {FontKind::None, true, 14, 2},
        {FontKind::Bitmap, true, 16, 2},  {FontKind::Bitmap, true, 0, 1},    {FontKind::Bitmap, true, -4, 1},
        {FontKind::Bitmap, false, 16, 1}, {FontKind::Bitmap, true, 64, 0.5f},
    };
    Ref<engine::Canvas> canvas = MakeCanvas(2);
    for (const auto& c : cases)
    {
        engine::Font* font = fontOf(c.font);
        Ref<TextProbe> text = MakeText(font, "A", c.onCanvas ? canvas->get_gameObject().Get() : nullptr);
        text->set_fontSize(c.fontSize);
        EXPECT_EQ(text->get_pixelsPerUnit(), c.expected) << "font kind " << int(c.font) << " size " << c.fontSize;
    }
}

TEST_F(TextTest, DynamicFontsAreGeneratedAtTheCanvasScaleCappedAt1000)
{
    Ref<engine::Canvas> canvas = MakeCanvas(2);
    Ref<engine::Font> dynamicFont = MakeDynamicFont();
    Ref<engine::Font> bitmapFont = MakeBitmapFont(32);
    const struct
    {
        FontKind font;
        int fontSize, minSize, maxSize;
        int generated, generatedMin, generatedMax;
    } cases[] = {
        {FontKind::Dynamic, 14, 10, 40, 28, 20, 80},
        {FontKind::Dynamic, 600, 499, 501, 1000, 998, 1000},
        {FontKind::Dynamic, -3, 0, 300, -6, 0, 600},
        {FontKind::Bitmap, 16, 10, 40, 0, 0, 0}, // a bitmap font is drawn at its own size
    };
    for (const auto& c : cases)
    {
        engine::Font* font = c.font == FontKind::Dynamic ? dynamicFont.Get() : bitmapFont.Get();
        Ref<TextProbe> text = MakeText(font, "A", canvas->get_gameObject().Get(), 100, 40, engine::Vector2{0.25f, 0.75f});
        text->set_fontSize(c.fontSize);
        text->set_resizeTextMinSize(c.minSize);
        text->set_resizeTextMaxSize(c.maxSize);
        text->set_alignment(TextAnchor::LowerRight);
        text->set_color(engine::Color{1, 0, 0, 1});
        text->set_lineSpacing(1.5f);
        text->set_fontStyle(FontStyle::Italic);
        text->set_resizeTextForBestFit(true);
        text->set_horizontalOverflow(HorizontalWrapMode::Overflow);
        text->set_verticalOverflow(VerticalWrapMode::Overflow);
        text->set_supportRichText(false);
        engine::TextGenerationSettings settings = text->GetGenerationSettings(engine::Vector2{100, 40});
        const float ppu = text->get_pixelsPerUnit();
        EXPECT_EQ(settings.fontSize, c.generated) << c.fontSize;
        EXPECT_EQ(settings.resizeTextMinSize, c.generatedMin) << c.fontSize;
        EXPECT_EQ(settings.resizeTextMaxSize, c.generatedMax) << c.fontSize;
        EXPECT_FLOAT_EQ(settings.generationExtents.x, 100 * ppu + 0.0001f);
        EXPECT_FLOAT_EQ(settings.generationExtents.y, 40 * ppu + 0.0001f);
        EXPECT_TRUE(settings.font == font);
        EXPECT_EQ(settings.textAnchor, TextAnchor::LowerRight);
        EXPECT_EQ(settings.color.r, 1);
        EXPECT_EQ(settings.color.g, 0);
        EXPECT_EQ(settings.pivot.x, 0.25f);
        EXPECT_EQ(settings.pivot.y, 0.75f);
        EXPECT_EQ(settings.lineSpacing, 1.5f);
        EXPECT_EQ(settings.fontStyle, FontStyle::Italic);
        EXPECT_TRUE(settings.resizeTextForBestFit);
        EXPECT_EQ(settings.horizontalOverflow, HorizontalWrapMode::Overflow);
        EXPECT_EQ(settings.verticalOverflow, VerticalWrapMode::Overflow);
        EXPECT_FALSE(settings.richText);
        EXPECT_FALSE(settings.updateBounds);
        EXPECT_FALSE(settings.generateOutOfBounds);
    }
}

// The drawn vertices are the generator's, scaled from its pixels to units.
TEST_F(TextTest, TheVerticesAreTheGeneratorsOverThePixelsPerUnit)
{
    for (float scale : {1.0f, 2.0f})
    {
        Ref<engine::Canvas> canvas = MakeCanvas(scale);
        Ref<TextProbe> text = MakeText(MakeDynamicFont().Get(), "Hello", canvas->get_gameObject().Get());
        text->set_color(engine::Color{0, 1, 0, 1});
        const CanvasRenderer& drawn = Drawn(text.Get());
        tavrec::vm::ListOf<engine::UIVertex> generated = text->get_cachedTextGenerator()->get_verts();
        ASSERT_GE(generated->Count(), 20) << "a quad for each of the five glyphs at least";
        ASSERT_EQ(drawn.GetVertexCount(), generated->Count());
        for (int i = 0; i < generated->Count(); ++i)
        {
            const UIVertex& vertex = drawn.GetVertices()[i];
            engine::UIVertex source = generated->Get(i);
            EXPECT_FLOAT_EQ(vertex.position.x, source.position.x / scale) << i;
            EXPECT_FLOAT_EQ(vertex.position.y, source.position.y / scale) << i;
            EXPECT_FLOAT_EQ(vertex.uv0.x, source.uv0.x) << i;
            EXPECT_EQ(vertex.color.g, 255);
            EXPECT_EQ(vertex.color.r, 0);
        }
        // The glyphs sit in the upper left of the rectangle (-100, -25, 200, 50) whatever the scale.
        EXPECT_GE(drawn.GetVertices()[0].position.x, -100);
        EXPECT_LT(drawn.GetVertices()[0].position.x, -95);
        EXPECT_LE(drawn.GetVertices()[1].position.y, 25);
        EXPECT_GT(drawn.GetVertices()[1].position.y, 10);
    }
}

// A text of the toolkit's own class with nothing to change its vertices hands the generator's to
// the renderer directly; a scale or an effect still takes the list. Each draws what the list would.
TEST_F(TextTest, APlainTextDrawsTheGeneratorsVerticesAndAScaleOrAnEffectStillApplies)
{
    struct Case
    {
        float scale;
        bool shadow;
    };
    for (const Case& c : {Case{1, false}, Case{2, false}, Case{1, true}})
    {
        Ref<engine::Canvas> canvas = MakeCanvas(c.scale);
        Ref<ui::Text> text = MakeGraphicOf<ui::Text>("text", canvas->get_gameObject().Get(), 200, 50, engine::Vector2{0.5f, 0.5f});
        text->set_font(MakeDynamicFont().Get());
        if (c.shadow)
            Add<ui::Shadow>(text->get_gameObject().Get());
        for (const char* shown : {"Hello", "Hi there"})
        {
            text->set_text(Text(shown));
            const CanvasRenderer& drawn = Drawn(text.Get());
            tavrec::vm::ListOf<engine::UIVertex> generated = text->get_cachedTextGenerator()->get_verts();
            ASSERT_GE(generated->Count(), 8) << shown;
            const int copies = c.shadow ? 2 : 1;
            ASSERT_EQ(drawn.GetVertexCount(), copies * generated->Count()) << shown << " at " << c.scale;
            // The text's own vertices come last, after any shadow's.
            const int first = (copies - 1) * generated->Count();
            for (int i = 0; i < generated->Count(); ++i)
            {
                const UIVertex& vertex = drawn.GetVertices()[first + i];
                engine::UIVertex source = generated->Get(i);
                EXPECT_FLOAT_EQ(vertex.position.x, source.position.x / c.scale) << shown << " " << i;
                EXPECT_FLOAT_EQ(vertex.position.y, source.position.y / c.scale) << shown << " " << i;
                EXPECT_FLOAT_EQ(vertex.uv0.y, source.uv0.y) << shown << " " << i;
                EXPECT_EQ(vertex.color.a, source.color.a) << shown << " " << i;
            }
        }
    }
}

TEST_F(TextTest, AnchorPivotsAndTheirReferenceEdges)
{
    const struct
    {
        int anchor;
        float x, y;
    } cases[] = {{0, 0, 1}, {1, 0.5f, 1}, {2, 1, 1}, {3, 0, 0.5f}, {4, 0.5f, 0.5f}, {5, 1, 0.5f},
                 {6, 0, 0},  {7, 0.5f, 0}, {8, 1, 0}, {9, 0, 0},    {-1, 0, 0}};
    for (const auto& c : cases)
    {
        engine::Vector2 pivot = ui::Text::GetTextAnchorPivot(static_cast<TextAnchor>(c.anchor));
        EXPECT_EQ(pivot.x, c.x) << c.anchor;
        EXPECT_EQ(pivot.y, c.y) << c.anchor;
    }
    // A middle-centred text in (-50, -20, 100, 40) is placed by the generator around the pivot: its
    // one line is centred on x 0 and y 0, whatever edge the snapping refers to.
    Ref<TextProbe> text = MakeText(MakeDynamicFont().Get(), "WW", nullptr, 100, 40);
    text->set_alignment(TextAnchor::MiddleCenter);
    const CanvasRenderer& drawn = Drawn(text.Get());
    ASSERT_GE(drawn.GetVertexCount(), 8);
    const float left = drawn.GetVertices()[0].position.x, right = drawn.GetVertices()[6].position.x;
    EXPECT_NEAR(left + right, 0, 2);
    EXPECT_GT(left, -50);
}

TEST_F(TextTest, ClearingTheTextMarksOnlyTheVerticesAndEqualValuesMarkNothing)
{
    Ref<TextProbe> text = MakeText(MakeBitmapFont().Get(), "AB");
    Frame();
    DirtyMarks marks(text.Get());
    const struct
    {
        const char* value; // null: a null string
        int vertices, layout;
        const char* stored;
    } cases[] = {
        {"AB", 0, 0, "AB"}, {"BA", 1, 1, "BA"}, {"", 1, 0, ""}, {nullptr, 0, 0, ""}, {"", 0, 0, ""}, {"A", 1, 1, "A"}, {nullptr, 1, 0, ""},
    };
    for (const auto& c : cases)
    {
        marks.vertices->count = marks.layout->count = 0;
        text->set_text(c.value == nullptr ? StringRef() : Text(c.value));
        EXPECT_EQ(marks.vertices->count, c.vertices) << (c.value ? c.value : "null");
        EXPECT_EQ(marks.layout->count, c.layout) << (c.value ? c.value : "null");
        ASSERT_TRUE(text->get_text().Get() != nullptr);
        EXPECT_EQ(tavrec::vm::String::ToUtf8(text->get_text()), c.stored);
    }
}

TEST_F(TextTest, EachSettingMarksVerticesAndLayoutOnlyWhenItChanges)
{
    Ref<TextProbe> text = MakeText(MakeBitmapFont().Get(), "AB");
    Frame();
    DirtyMarks marks(text.Get());
    using Set = void (*)(TextProbe&, int);
    const struct
    {
        const char* name;
        Set set;
        int initial, changed;
    } cases[] = {
        {"richText", [](TextProbe& t, int v) { t.set_supportRichText(v != 0); }, 1, 0},
        {"bestFit", [](TextProbe& t, int v) { t.set_resizeTextForBestFit(v != 0); }, 0, 1},
        {"minSize", [](TextProbe& t, int v) { t.set_resizeTextMinSize(v); }, 10, 11},
        {"maxSize", [](TextProbe& t, int v) { t.set_resizeTextMaxSize(v); }, 40, 12},
        {"alignment", [](TextProbe& t, int v) { t.set_alignment(static_cast<TextAnchor>(v)); }, 0, 8},
        {"fontSize", [](TextProbe& t, int v) { t.set_fontSize(v); }, 14, 15},
        {"horizontal", [](TextProbe& t, int v) { t.set_horizontalOverflow(static_cast<HorizontalWrapMode>(v)); }, 0, 1},
        {"vertical", [](TextProbe& t, int v) { t.set_verticalOverflow(static_cast<VerticalWrapMode>(v)); }, 0, 1},
        {"lineSpacing", [](TextProbe& t, int v) { t.set_lineSpacing(static_cast<float>(v)); }, 1, 3},
        {"fontStyle", [](TextProbe& t, int v) { t.set_fontStyle(static_cast<FontStyle>(v)); }, 0, 3},
    };
    for (const auto& c : cases)
    {
        marks.vertices->count = marks.layout->count = 0;
        c.set(*text, c.initial);
        EXPECT_EQ(marks.vertices->count + marks.layout->count, 0) << c.name << ": the default again";
        c.set(*text, c.changed);
        EXPECT_EQ(marks.vertices->count, 1) << c.name;
        EXPECT_EQ(marks.layout->count, 1) << c.name;
    }
}

// A rebuilt font texture reaches every enabled text of the font once, through one callback per font
// however often texts leave and rejoin its list, after the callbacks the font already had.
TEST_F(TextTest, AFontTextureRebuildRegeneratesEachEnabledTextOfTheFontOnce)
{
    Ref<engine::Font> font = MakeDynamicFont();
    Ref<engine::Font> other = MakeDynamicFont();
    auto earlier = tavrec::vm::New<DirtyCounter>();
    font->set_textureRebuildCallback(engine::Font::FontTextureRebuildCallback::New<&DirtyCounter::Count>(earlier));
    Ref<TextProbe> first = MakeText(font.Get(), "one");
    Ref<TextProbe> second = MakeText(font.Get(), "two");
    Ref<TextProbe> disabled = MakeText(font.Get(), "three");
    Ref<TextProbe> moved = MakeText(font.Get(), "four");
    for (int i = 0; i < 5; ++i)
    {
        first->set_enabled(false);
        first->set_enabled(true);
    }
    disabled->set_enabled(false);
    moved->set_font(other);
    Frame();
    DirtyMarks firstMarks(first.Get()), secondMarks(second.Get()), disabledMarks(disabled.Get()), movedMarks(moved.Get());
    const int drawnBefore = first->geometryUpdates;

    InvokeFontTextureRebuilt(NativeFont(font.Get()));
    EXPECT_EQ(earlier->count, 1) << "the font's own callback stays";
    EXPECT_EQ(firstMarks.vertices->count, 1);
    EXPECT_EQ(firstMarks.layout->count, 1);
    EXPECT_EQ(secondMarks.vertices->count, 1);
    EXPECT_EQ(disabledMarks.vertices->count, 0) << "a disabled text is not tracked";
    EXPECT_EQ(movedMarks.vertices->count, 0) << "a text moves to its new font's list";
    Frame();
    EXPECT_EQ(first->geometryUpdates, drawnBefore + 1);

    InvokeFontTextureRebuilt(NativeFont(other.Get()));
    EXPECT_EQ(movedMarks.vertices->count, 1);
    EXPECT_EQ(firstMarks.vertices->count, 1);
}

// The generator is invalidated by a rebuild: an unchanged text generates again, and a text enabled
// after a rebuild it missed generates again too.
TEST_F(TextTest, ARebuildOrAnEnableInvalidatesTheDrawingGenerator)
{
    Ref<engine::Font> font = MakeDynamicFont();
    Ref<TextProbe> text = MakeText(font.Get(), "same");
    Frame(); // the new glyphs rebuild the texture, which marks the text for the next frame
    Frame();
    Ref<engine::TextGenerator> generator = text->get_cachedTextGenerator();
    const engine::TextGenerationSettings settings = text->GetGenerationSettings(text->get_rectTransform()->get_rect().get_size());
    ASSERT_TRUE(generator->m_HasGenerated);
    generator->Populate(text->get_text(), settings);
    EXPECT_TRUE(ReferenceEquals(generator->m_LastString, text->get_text()));
    InvokeFontTextureRebuilt(NativeFont(font.Get()));
    EXPECT_FALSE(generator->m_HasGenerated) << "the next Populate generates again";
    Frame();
    EXPECT_TRUE(generator->m_HasGenerated);
    text->set_enabled(false);
    InvokeFontTextureRebuilt(NativeFont(font.Get()));
    EXPECT_TRUE(generator->m_HasGenerated) << "a disabled text is not told";
    text->set_enabled(true);
    EXPECT_FALSE(generator->m_HasGenerated) << "but enabling it invalidates";
}

// Inside a canvas update the rebuilt text updates its geometry at once: the graphic stage running
// could not take it in again.
TEST_F(TextTest, ARebuildDuringACanvasUpdateRegeneratesAtOnce)
{
    Ref<engine::Font> font = MakeDynamicFont();
    Ref<TextProbe> text = MakeText(font.Get(), "abc");
    Ref<TextProbe> reporter = MakeText(font.Get(), "def");
    Frame();
    const int before = text->geometryUpdates;
    // The reporter's geometry update, in the graphic stage, reports a rebuild of the font.
    reporter->reportRebuildOf = font;
    reporter->set_color(engine::Color{0, 0, 1, 1});
    Frame();
    EXPECT_TRUE(reporter->reportRebuildOf.Get() == nullptr);
    EXPECT_EQ(text->geometryUpdates, before + 1) << "updated inside the graphic stage";
    Frame();
    EXPECT_EQ(text->geometryUpdates, before + 1) << "and not marked for the next frame";
}

// The population of a text's glyphs rebuilds its font's texture, whose notice runs scripts: one may
// destroy the text, its game object, renderer, font or canvas. The text then draws with what still
// lives and throws nothing, on the direct path and through the vertex list (a subclass), and a
// text that stays hears the next rebuild.
TEST_F(TextTest, ARebuildNoticeDuringThePopulationMayDestroyWhatTheTextDrawsWith)
{
    using Victim = engine::Object* (*)(ui::Text&, engine::Canvas&, engine::Font&);
    const struct
    {
        const char* name;
        Victim victim;
        bool textStays;
    } cases[] = {
        {"the text's game object", [](ui::Text& t, engine::Canvas&, engine::Font&) -> engine::Object* { return t.get_gameObject().Get(); }, false},
        {"the text", [](ui::Text& t, engine::Canvas&, engine::Font&) -> engine::Object* { return &t; }, false},
        {"its canvas renderer", [](ui::Text& t, engine::Canvas&, engine::Font&) -> engine::Object* { return t.get_canvasRenderer().Get(); }, true},
        {"its font", [](ui::Text&, engine::Canvas&, engine::Font& f) -> engine::Object* { return &f; }, true},
        {"its canvas", [](ui::Text&, engine::Canvas& c, engine::Font&) -> engine::Object* { return &c; }, true},
        {"the canvas's game object", [](ui::Text&, engine::Canvas& c, engine::Font&) -> engine::Object* { return c.get_gameObject().Get(); }, false},
    };
    for (const bool direct : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (direct ? ", direct path" : ", vertex list"));
            // Large glyphs of a fresh font: the alphabet overflows its texture, which is rebuilt.
            Ref<engine::Font> font = MakeDynamicFont(kLatinFacePath, 120);
            Ref<engine::Canvas> canvas = MakeCanvas(1);
            auto destroyer = tavrec::vm::New<VictimDestroyer>();
            // Before the text is tracked: the font's callbacks run in order, this one first.
            font->set_textureRebuildCallback(engine::Font::FontTextureRebuildCallback::New<&VictimDestroyer::Destroy>(destroyer));
            constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
            Ref<ui::Text> text;
            if (direct)
            {
                text = MakeGraphicOf<ui::Text>("text", canvas->get_gameObject().Get(), 200, 50);
                text->set_font(font);
                text->set_text(Text(kAlphabet));
            }
            else
                text = MakeText(font.Get(), kAlphabet, canvas->get_gameObject().Get());
            text->set_fontSize(120);
            destroyer->victim = c.victim(*text, *canvas, *font);
            ASSERT_TRUE(engine::Object::op_Implicit(destroyer->victim));
            ovrintest::LogCapture log;
            Frame();
            ASSERT_EQ(destroyer->told, 1) << "the population rebuilt the texture";
            EXPECT_TRUE(destroyer->duringGraphicRebuild);
            EXPECT_FALSE(engine::Object::op_Implicit(destroyer->victim));
            EXPECT_EQ(engine::Object::op_Implicit(text), c.textStays);
            // A text going inside the graphic stage leaves the stage's queue as the registry says.
            for (const ovrintest::CapturedLogEntry& entry : log.Entries())
                if (c.textStays || entry.message.find("from rebuild list while we are already inside a rebuild loop") == std::string::npos)
                    ADD_FAILURE() << "logged: " << entry.message;
            if (!c.textStays)
                continue;
            // Not left deaf to its font's notices by the population that was cut short.
            if (engine::Object::op_Implicit(font))
            {
                DirtyMarks marks(text.Get());
                InvokeFontTextureRebuilt(NativeFont(font.Get()));
                EXPECT_EQ(marks.vertices->count, 1);
            }
            Frame();
            EXPECT_TRUE(log.Entries().empty());
        }
}

TEST_F(TextTest, PreferredSizesAreTheUnwrappedWidthAndTheHeightWrappedAtTheWidth)
{
    // The hand-worked font: A 7, B 4, space 3 wide, lines 12 apart.
    const struct
    {
        const char* text;
        float width, preferredWidth, preferredHeight;
    } cases[] = {
        {"AB", 100, 11, 12},
        {"AB AB", 100, 25, 12},
        {"AB AB", 12, 25, 24}, // wrapped at 12: two lines
        {"", 100, 0, 12},
    };
    for (const auto& c : cases)
    {
        Ref<TextProbe> text = MakeText(MakeBitmapFont().Get(), c.text, nullptr, c.width, 20);
        text->set_fontSize(10);
        EXPECT_FLOAT_EQ(text->get_preferredWidth(), c.preferredWidth) << c.text;
        EXPECT_FLOAT_EQ(text->get_preferredHeight(), c.preferredHeight) << c.text << " at " << c.width;
        EXPECT_FLOAT_EQ(ui::LayoutUtility::GetPreferredWidth(text->get_rectTransform()), c.preferredWidth) << c.text;
        EXPECT_EQ(text->get_minWidth(), 0);
        EXPECT_EQ(text->get_minHeight(), 0);
        EXPECT_EQ(text->get_flexibleWidth(), -1);
        EXPECT_EQ(text->get_flexibleHeight(), -1);
        EXPECT_EQ(text->get_layoutPriority(), 0);
    }
    // On a canvas of scale 2 the bitmap font's 20 pixels at size 10 for a font of 20 are 10 units.
    Ref<engine::Canvas> canvas = MakeCanvas(2);
    Ref<TextProbe> scaled = MakeText(MakeBitmapFont(20).Get(), "AB", canvas->get_gameObject().Get());
    scaled->set_fontSize(10);
    EXPECT_FLOAT_EQ(scaled->get_preferredWidth(), 5.5f);
    // A measurement never replaces the drawn geometry.
    Frame();
    const int drawn = RendererOf(scaled.Get()).GetVertexCount();
    scaled->set_text(Text("ABABAB"));
    (void)scaled->get_preferredWidth();
    EXPECT_EQ(scaled->get_cachedTextGenerator()->get_verts()->Count(), drawn);
}

// Without a font nothing is drawn or uploaded; the main texture is the font material's, else the
// own material's, else the white one.
TEST_F(TextTest, WithoutAFontNothingIsDrawnAndTheMainTextureFallsBack)
{
    Ref<TextProbe> text = MakeText(nullptr, "lost");
    auto list = tavrec::vm::New<tavrec::vm::corlib::List<engine::UIVertex>>();
    text->Fill(list);
    EXPECT_EQ(list->Count(), 0);
    Frame();
    EXPECT_EQ(RendererOf(text.Get()).GetVertexCount(), 0);
    EXPECT_TRUE(text->get_mainTexture() == ui::Graphic::Statics()->s_WhiteTexture.Get());
    Ref<engine::Material> own = MakeMaterial(kPlainShader);
    text->set_material(own);
    EXPECT_TRUE(text->get_mainTexture() == own->get_mainTexture());
    Ref<engine::Font> font = MakeDynamicFont();
    text->set_font(font);
    EXPECT_TRUE(text->get_mainTexture().Get() != nullptr);
    EXPECT_TRUE(font->get_material()->get_mainTexture().Get() != nullptr);
    EXPECT_TRUE(text->get_mainTexture() == font->get_material()->get_mainTexture()) << NameOf(text->get_mainTexture().Get());
    EXPECT_TRUE(text->get_defaultMaterial() == engine::Canvas::GetDefaultCanvasTextMaterial());
    // A destroyed font counts as none.
    engine::Object::DestroyImmediate(font.Get());
    text->Fill(list);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(TextTest, LoadedSizesAreClampedAndTheDefaultsAreTheFontDatas)
{
    ui::FontData defaults = ui::FontData::get_defaultFontData();
    EXPECT_EQ(defaults.get_fontSize(), 14);
    EXPECT_EQ(defaults.get_minSize(), 10);
    EXPECT_EQ(defaults.get_maxSize(), 40);
    EXPECT_EQ(defaults.get_alignment(), TextAnchor::UpperLeft);
    EXPECT_TRUE(defaults.get_richText());
    EXPECT_FALSE(defaults.get_bestFit());
    EXPECT_EQ(defaults.get_lineSpacing(), 1.0f);
    EXPECT_EQ(defaults.get_horizontalOverflow(), HorizontalWrapMode::Wrap);
    EXPECT_EQ(defaults.get_verticalOverflow(), VerticalWrapMode::Truncate);
    Ref<TextProbe> text = MakeText(nullptr, "x");
    EXPECT_EQ(text->get_fontSize(), 14);
    EXPECT_EQ(text->get_alignment(), TextAnchor::UpperLeft);

    const struct
    {
        int fontSize, minSize, maxSize;
        int fontSizeLoaded, minSizeLoaded, maxSizeLoaded;
    } cases[] = {{14, 10, 500, 14, 10, 300}, {-3, -1, 40, 0, 0, 40}, {301, 300, 0, 300, 300, 0}, {INT32_MIN, INT32_MAX, 7, 0, 300, 7}};
    for (const auto& c : cases)
    {
        ui::FontData data = ui::FontData::get_defaultFontData();
        data.set_fontSize(c.fontSize);
        data.set_minSize(c.minSize);
        data.set_maxSize(c.maxSize);
        data.OnBeforeSerialize();
        EXPECT_EQ(data.get_maxSize(), c.maxSize) << "saving changes nothing";
        data.OnAfterDeserialize();
        EXPECT_EQ(data.get_fontSize(), c.fontSizeLoaded);
        EXPECT_EQ(data.get_minSize(), c.minSizeLoaded);
        EXPECT_EQ(data.get_maxSize(), c.maxSizeLoaded);
    }
}

// Long text, lone surrogates and control characters draw without a crash; no vertex is not finite.
TEST_F(TextTest, AnyStringDrawsWithFiniteVertices)
{
    Ref<engine::Canvas> canvas = MakeCanvas(1);
    std::u16string longText(100000, u'a');
    for (size_t i = 0; i < longText.size(); i += 37)
        longText[i] = u' ';
    const std::u16string cases[] = {
        longText,
        std::u16string(u"a\xD800" u"b\xDC00" u"c"),
        std::u16string(u"\x01\x02\t\r\n\x1B\x7F\x0B\x0C"),
        std::u16string(u"<b><i>open</color><size=-5>x</size><size=999999999>y"),
        std::u16string(u"\xFFFF\xFEFF\x200B"),
    };
    for (const std::u16string& value : cases)
        for (bool bestFit : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "case of " << value.size() << " units, best fit " << bestFit);
            Ref<TextProbe> text = MakeGraphicOf<TextProbe>("text", canvas->get_gameObject().Get(), 300, 200);
            text->set_font(MakeDynamicFont());
            text->set_resizeTextForBestFit(bestFit);
            text->set_text(tavrec::vm::String::NewFromUtf16(value.data(), static_cast<int32_t>(value.size())));
            const CanvasRenderer& drawn = Drawn(text.Get());
            for (int i = 0; i < drawn.GetVertexCount(); ++i)
            {
                ASSERT_TRUE(std::isfinite(drawn.GetVertices()[i].position.x)) << i;
                ASSERT_TRUE(std::isfinite(drawn.GetVertices()[i].position.y)) << i;
            }
            EXPECT_TRUE(std::isfinite(text->get_preferredWidth()));
            EXPECT_TRUE(std::isfinite(text->get_preferredHeight()));
        }
}

// A plain text keeps drawing the generator's vertices directly only while no vertex modifier is on
// its game object: one added between rebuilds applies at the next, and one destroyed stops.
TEST_F(TextTest, AVertexModifierAddedOrRemovedBetweenRebuildsTakesEffectAtTheNext)
{
    Ref<engine::Canvas> canvas = MakeCanvas(1);
    Ref<ui::Text> text = MakeGraphicOf<ui::Text>("text", canvas->get_gameObject().Get(), 200, 50, engine::Vector2{0.5f, 0.5f});
    text->set_font(MakeDynamicFont().Get());
    text->set_text(Text("Hello"));
    const int32_t plain = Drawn(text.Get()).GetVertexCount();
    ASSERT_GE(plain, 8);
    text->set_text(Text("Hallo"));
    ASSERT_EQ(Drawn(text.Get()).GetVertexCount(), plain);
    Ref<ui::Shadow> shadow = Add<ui::Shadow>(text->get_gameObject().Get());
    text->set_text(Text("Hello"));
    EXPECT_EQ(Drawn(text.Get()).GetVertexCount(), 2 * plain);
    engine::Object::DestroyImmediate(shadow);
    text->set_text(Text("Hallo"));
    EXPECT_EQ(Drawn(text.Get()).GetVertexCount(), plain);
}
}
}
