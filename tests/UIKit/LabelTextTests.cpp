// The kit's text: colour codes and style symbols, the two wrapping routines, and labels drawing
// them in a dynamic font, Chinese through the OS font lookup's fallback.

#include "Managed/UIKit/KitStrings.h"
#include "Managed/UIKit/KitText.h"
#include "Managed/UIKit/NGUIText.tav.h"
#include "tests/UIKit/UIKitFixture.h"

#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"

#include <vector>

namespace uikittest
{
namespace
{
using uikit::ColouredRun;

std::string Utf8(std::u16string_view text)
{
    return tavrec::vm::String::ToUtf8(uikit::ManagedOf(text).Get());
}

// Each run as "text@rrggbb", or "text" in the label's own colour.
std::vector<std::string> Runs(std::u16string_view text)
{
    std::vector<std::string> out;
    for (const ColouredRun& run : uikit::ColourRuns(text))
    {
        char colour[16] = "";
        if (run.coloured)
            std::snprintf(colour, sizeof colour, "@%06x", run.rgb);
        out.push_back(Utf8(text.substr(run.begin, run.end - run.begin)) + colour);
    }
    return out;
}

// The texts are shown through managed strings: the runtime is started.
class KitText : public UIKitTest
{
};

TEST_F(KitText, ColourCodesOpenAndCloseRuns)
{
    struct Row
    {
        std::u16string_view text;
        std::vector<std::string> runs;
    };
    const Row rows[] = {
        {u"[ff0000]red[-] plain", {"red@ff0000", " plain"}},
        {u"[00FF66]Lv.5[-]", {"Lv.5@00ff66"}},
        // Nested: the inner colour, then back to the outer one.
        {u"[ff0000]a[00ff00]b[-]c[-]d", {"a@ff0000", "b@00ff00", "c@ff0000", "d"}},
        // Unclosed: to the end.
        {u"x[0000ff]blue", {"x", "blue@0000ff"}},
        // "[-]" with nothing open is a symbol that changes nothing.
        {u"[-]plain[-]", {"plain"}},
        // Not hex, too short, unterminated: printed as they stand.
        {u"[zzzzzz]lit", {"[zzzzzz]lit"}},
        {u"[ff00]x", {"[ff00]x"}},
        {u"[ff0000", {"[ff0000"}},
        {u"[", {"["}},
        // Style codes print nothing.
        {u"[b]bold[/b] [i]it[/i]", {"bold", " ", "it"}},
        {u"", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Runs(row.text), row.runs) << Utf8(row.text);
    EXPECT_EQ(Utf8(uikit::StripSymbols(u"[ff0000]red[-] [zzzzzz]")), "red [zzzzzz]");
}

float FixedAdvance(const void*, char16_t c)
{
    return c == u'W' ? 30.0f : 10.0f;
}

TEST_F(KitText, WrappingBreaksLinesNoWiderThanTheWidth)
{
    struct Row
    {
        std::u16string_view text;
        float width;
        int maxLines;
        uikit::WrapMode mode;
        std::u16string_view wrapped;
        bool fits;
    };
    using uikit::WrapMode;
    const Row rows[] = {
        {u"one two three", 70, 0, WrapMode::Words, u"one two \nthree", true},
        {u"one two three", 40, 0, WrapMode::Words, u"one \ntwo \nthre\ne", true},
        // A word longer than the line is split.
        {u"abcdefgh", 30, 0, WrapMode::Words, u"abc\ndef\ngh", true},
        // Trailing spaces stay on their line and take no room.
        {u"one two three", 70, 0, WrapMode::Characters, u"one two \nthree", true},
        // Symbols take no room.
        {u"[ff0000]abc[-]de", 50, 0, WrapMode::Words, u"[ff0000]abc[-]de", true},
        {u"[ff0000]abc[-]def", 50, 0, WrapMode::Characters, u"[ff0000]abc[-]de\nf", true},
        // A "\n" of the text ends a line.
        {u"ab\ncd", 100, 0, WrapMode::Words, u"ab\ncd", true},
        // Wide characters break anywhere; "W" is wider than the line and stands alone.
        {u"天地玄黄宇宙", 30, 0, WrapMode::Words, u"天地玄\n黄宇宙", true},
        {u"aWb", 20, 0, WrapMode::Characters, u"a\nW\nb", true},
        // Out of lines: the part that fitted.
        {u"one two three", 40, 2, WrapMode::Words, u"one \ntwo ", false},
        {u"ab\ncd\nef", 100, 2, WrapMode::Characters, u"ab\ncd", false},
        // No line needs a break: kept whole, or cut at the line limit, whatever the mode.
        {u"abcde", 50, 0, WrapMode::Words, u"abcde", true},
        {u"[ff0000]ab[-]\ncde\nfg", 30, 2, WrapMode::Words, u"[ff0000]ab[-]\ncde", false},
        {u"a\U0001F600b", 30, 0, WrapMode::Characters, u"a\U0001F600b", true},
        // A short line first, then one that breaks, then one that does not.
        {u"ab\nabcdef\nab", 50, 0, WrapMode::Words, u"ab\nabcde\nf\nab", true},
        // Spaces past the width at the end of a line break nothing.
        {u"abcde  \nab", 50, 0, WrapMode::Words, u"abcde  \nab", true},
        {u"", 10, 1, WrapMode::Words, u"", true},
    };
    for (const Row& row : rows)
    {
        std::u16string wrapped;
        EXPECT_EQ(uikit::WrapText(row.text, row.width, row.maxLines, row.mode, &FixedAdvance, nullptr, wrapped), row.fits)
            << Utf8(row.text);
        EXPECT_EQ(Utf8(wrapped), Utf8(row.wrapped)) << Utf8(row.text) << " at " << row.width;
    }
}

class LabelTest : public UIKitTest
{
};

// The kit's ParseSymbol moves past a symbol, as the typewriters skip them.
TEST_F(LabelTest, ParseSymbolMovesPastASymbol)
{
    struct Row
    {
        const char* text;
        int32_t index;
        bool symbol;
        int32_t after;
    };
    const Row rows[] = {{"[000000]x", 0, true, 8}, {"a[-]", 1, true, 4}, {"[zzzzzz]", 0, false, 0},
                        {"abc", 5, false, 5},      {"[b]", -1, false, -1}, {"[sup]x", 0, true, 5}};
    for (const Row& row : rows)
    {
        int32_t index = row.index;
        EXPECT_EQ(uikit::NGUIText::ParseSymbol(Text(row.text), index), row.symbol) << row.text;
        EXPECT_EQ(index, row.after) << row.text;
    }
    int32_t index = 0;
    EXPECT_FALSE(uikit::NGUIText::ParseSymbol(nullptr, index));
    EXPECT_EQ(tavrec::vm::String::ToUtf8(uikit::NGUIText::StripSymbols(Text("[00ff66]Lv.5[-]"))), "Lv.5");
}

class FontLabelTest : public UIKitTest
{
protected:
    // The label's quads' colours as 0xRRGGBB, one per printed glyph.
    std::vector<uint32_t> QuadColours(uikit::UILabel* label)
    {
        std::vector<uint32_t> out;
        for (int32_t quad = 0; quad < label->mVertexCount / 4; ++quad)
        {
            const engine::Color c = label->mCols->Get(quad);
            out.push_back(uint32_t(c.r * 255.0f + 0.5f) << 16 | uint32_t(c.g * 255.0f + 0.5f) << 8 | uint32_t(c.b * 255.0f + 0.5f));
        }
        return out;
    }

    // A quad per printed character (each at its font's size 16), at the texture rectangle the
    // label's font holds for it now.
    void ExpectQuadsWhereTheFontHoldsThem(uikit::UILabel* label, std::u16string_view printed)
    {
        Ref<engine::Font> font = label->get_trueTypeFont();
        ASSERT_EQ(label->mVertexCount, int32_t(4 * printed.size()));
        for (size_t i = 0; i < printed.size(); ++i)
        {
            engine::CharacterInfo info{};
            ASSERT_TRUE(font->GetCharacterInfo(printed[i], info, 16, engine::FontStyle::Normal)) << i;
            const engine::Vector2 low = label->mUVs->Get(int32_t(4 * i)), high = label->mUVs->Get(int32_t(4 * i + 2));
            ASSERT_EQ(low.x, info.uv.get_x()) << i;
            ASSERT_EQ(low.y, info.uv.get_y()) << i;
            ASSERT_EQ(high.x, info.uv.get_x() + info.uv.get_width()) << i;
            ASSERT_EQ(high.y, info.uv.get_y() + info.uv.get_height()) << i;
        }
    }
};

TEST_F(FontLabelTest, ColourCodesColourTheGlyphsTheyCover)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
    label->set_trueTypeFont(MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20));
    label->set_fontSize(20);
    label->set_width(400);
    label->set_text(Text("[ff0000]red[-] plain"));
    Frame();
    // Spaces print no quad.
    EXPECT_EQ(QuadColours(label), (std::vector<uint32_t>{0xff0000, 0xff0000, 0xff0000, 0xffffff, 0xffffff, 0xffffff,
                                                          0xffffff, 0xffffff}));
    ASSERT_EQ(panel->drawCalls->Count(), 1);
    EXPECT_EQ(panel->drawCalls->Get(0)->get_baseMaterial().Get(), label->get_trueTypeFont()->get_material().Get());
    // A script sets the text and sees it drawn in the next frame.
    label->set_text(Text("[00ff66]Lv.5[-]"));
    Frame();
    EXPECT_EQ(QuadColours(label), (std::vector<uint32_t>{0x00ff66, 0x00ff66, 0x00ff66, 0x00ff66}));
    EXPECT_EQ(tavrec::vm::String::ToUtf8(label->get_text()), "[00ff66]Lv.5[-]");
}

TEST_F(FontLabelTest, LabelsWrapAtTheirWidthAndDrawChineseThroughTheFallback)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
    label->set_trueTypeFont(MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 20));
    label->set_fontSize(20);
    label->set_width(120);
    label->set_height(200);
    label->set_text(Text("the quick brown fox jumps over the lazy dog"));
    Frame();
    const std::string wrapped = tavrec::vm::String::ToUtf8(label->get_processedText());
    EXPECT_NE(wrapped.find('\n'), std::string::npos) << wrapped;
    // Every line fits the width as the font measures it.
    uikit::NGUIText::dynamicFont = label->get_trueTypeFont();
    uikit::NGUIText::finalSize = 20;
    size_t start = 0;
    while (start <= wrapped.size())
    {
        const size_t end = std::min(wrapped.find('\n', start), wrapped.size());
        std::string line = wrapped.substr(start, end - start);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        float width = 0.0f;
        for (char c : line)
            width += uikit::NGUIText::GetGlyphWidth(char16_t(c));
        EXPECT_LE(width, 120.0f) << line;
        start = end + 1;
    }
    // Chinese from the screens' texts: no face of the font has it, the OS lookup's fallback does.
    label->set_width(400);
    label->set_text(Text("取消参战"));
    Frame();
    EXPECT_EQ(label->mVertexCount, 16) << "a quad per character";
}

// A rebuild of the font's glyph texture (here: more Chinese than the texture held) moves every
// glyph, so every label of that font is drawn again in the next frame, and only those.
TEST_F(FontLabelTest, AGlyphTextureRebuildRedrawsTheFontsLabels)
{
    Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
    Ref<uikit::UIPanel> otherPanel = MakePanel("Other", 1);
    Ref<engine::Font> font = MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16);
    Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
    label->set_trueTypeFont(font);
    label->set_text(Text("Lv.5"));
    Ref<uikit::UILabel> other = Add<uikit::UILabel>(MakeObject("Other", otherPanel->get_gameObject()));
    other->set_trueTypeFont(MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16));
    other->set_text(Text("abc"));
    Frame();
    ASSERT_NE(font->get_textureRebuildCallback().Get(), nullptr) << "the label watches its font";
    const long written = uikit::UIDrawCall::verticesWritten;
    Frame();
    ASSERT_EQ(uikit::UIDrawCall::verticesWritten, written);
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 1500; ++c)
        many.push_back(c);
    font->RequestCharactersInTexture(uikit::ManagedOf(many), 40, engine::FontStyle::Normal);
    Frame();
    EXPECT_EQ(uikit::UIDrawCall::verticesWritten - written, 16) << "the four glyphs of the rebuilt font's label only";
}

// What a label draws after its font's glyphs moved or were first asked for: each printed character
// a quad at the texture rectangle the font holds for it now, however the label learnt of it.
TEST_F(FontLabelTest, EachGlyphIsDrawnWhereItsFontNowHoldsIt)
{
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 1500; ++c)
        many.push_back(c);
    struct Row
    {
        const char* name;
        std::u16string text;          // set after a first frame of "Lv.5"
        bool othersRebuild;           // another text rebuilds the texture first
        std::u16string printed;
    };
    const Row rows[] = {
        {"the characters after a NUL", std::u16string(u"x\0yz", 4), false, u"xyz"},
        {"the texture rebuilt for another text", u"Lv.6", true, u"Lv.6"},
        // The label's own new characters fill the texture: the glyphs it knew are gone from it.
        {"the texture rebuilt for its own text", u"Lv.5" + many, false, u"Lv.5" + many},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Ref<uikit::UIPanel> panel = MakePanel("Panel", 0);
        Ref<engine::Font> font = MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16);
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject("Label", panel->get_gameObject()));
        label->set_trueTypeFont(font);
        label->set_fontSize(16);
        label->set_overflowMethod(uikit::UILabel::Overflow::ResizeFreely);
        label->set_text(Text("Lv.5"));
        Frame();
        if (row.othersRebuild)
            font->RequestCharactersInTexture(uikit::ManagedOf(many), 40, engine::FontStyle::Normal);
        label->set_text(uikit::ManagedOf(row.text));
        Frame();
        ASSERT_NO_FATAL_FAILURE(ExpectQuadsWhereTheFontHoldsThem(label, row.printed));
    }
}

// A label whose own new characters rebuild the font's texture moves the glyphs of every label of
// that font, those laid out earlier in the same frame and those not laid out in it too: what the
// frame draws samples each glyph where the font holds it now, from the font's current texture.
TEST_F(FontLabelTest, AGlyphTextureRebuildMidFrameRedrawsTheLabelsLaidOutBeforeIt)
{
    std::u16string many;
    for (char16_t c = 0x4E00; c < 0x4E00 + 1500; ++c)
        many.push_back(c);
    Ref<engine::Font> font = MakeFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", 16);
    const auto addLabel = [&](Ref<uikit::UIPanel> panel, const char* name, const char* text) {
        Ref<uikit::UILabel> label = Add<uikit::UILabel>(MakeObject(name, panel->get_gameObject()));
        label->set_trueTypeFont(font);
        label->set_fontSize(16);
        label->set_overflowMethod(uikit::UILabel::Overflow::ResizeFreely);
        label->set_text(Text(text));
        return label;
    };
    Ref<uikit::UIPanel> first = MakePanel("First", 0);
    Ref<uikit::UIPanel> second = MakePanel("Second", 1);
    // Laid out before the rebuilding label in the pass: one with a new text, one unchanged.
    Ref<uikit::UILabel> before = addLabel(first, "Before", "Lv.5");
    Ref<uikit::UILabel> still = addLabel(first, "Still", "abc");
    Ref<uikit::UILabel> rebuilding = addLabel(second, "Rebuilding", "x");
    Frame();
    before->set_text(Text("Lv.3"));
    rebuilding->set_text(uikit::ManagedOf(u"y" + many));
    Frame();
    const auto drawnWhereTheFontHoldsIt = [&](Ref<uikit::UILabel> label, std::u16string_view printed) {
        SCOPED_TRACE(tavrec::vm::String::ToUtf8(label->get_name()));
        ASSERT_NO_FATAL_FAILURE(ExpectQuadsWhereTheFontHoldsThem(label, printed));
        // Its call draws those quads, with the font's texture.
        Ref<uikit::UIDrawCall> call = label->drawCall;
        ASSERT_NE(call.Get(), nullptr);
        EXPECT_EQ(call->get_dynamicMaterial()->get_mainTexture().Get(), font->get_material()->get_mainTexture().Get());
        int32_t at = 0;
        for (int32_t w = 0; w < call->widgets->Count() && call->widgets->Get(w).Get() != label.Get(); ++w)
            at += call->widgets->Get(w)->mVertexCount;
        ::Mesh* mesh = ScriptingWrapperTo<::Mesh>(ToScriptingObject(call->mMesh.Get()));
        ASSERT_NE(mesh, nullptr);
        ASSERT_LE(uint32_t(at + label->mVertexCount), mesh->GetVertexCount());
        std::vector<Vector2f> uvs(mesh->GetVertexCount());
        mesh->CopyUVs(0, uvs.data());
        for (int32_t v = 0; v < label->mVertexCount; ++v)
        {
            ASSERT_EQ(uvs[size_t(at + v)].x, label->mUVs->Get(v).x) << v;
            ASSERT_EQ(uvs[size_t(at + v)].y, label->mUVs->Get(v).y) << v;
        }
    };
    drawnWhereTheFontHoldsIt(before, u"Lv.3");
    drawnWhereTheFontHoldsIt(still, u"abc");
    drawnWhereTheFontHoldsIt(rebuilding, u"y" + many);
}
}
}
