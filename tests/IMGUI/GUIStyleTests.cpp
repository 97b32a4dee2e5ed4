// A style's state choice, pixel snapping, culling, content placement and measuring, drawn through
// recording drawing hooks: textures 1 to 99 are alive and 16 x 8 pixels, a text is 7 pixels a unit
// and 10 high.

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// One entry for each hook call, in call order. For "texture" the colour is the tint the drawing
// code passed, for "text" it is the text colour of the style's state 0, and a "clip" entry fills
// in only its rectangle.
struct DrawCall
{
    std::string what; // "texture", "text" or "clip"
    Rectf rect;
    int32_t texture = 0;
    ColorRGBAf colour{0, 0, 0, 0};
};
// The hooks capture nothing, so what they see goes into these three variables. SetUp clears only
// the calls: a test that reads the last wrap width or text colour must first make a call that asks
// for text.
std::vector<DrawCall> s_Calls;
float s_LastWrapWidth = -1;
uint32_t s_LastTextColour = 0;

const GUIDrawingHooks kRecordingHooks = [] {
    GUIDrawingHooks hooks;
    hooks.setClipRect = [](const Rectf& rect) { s_Calls.push_back({"clip", rect}); };
    hooks.drawTexture = [](const Rectf& rect, int32_t id, const ColorRGBAf& colour, int, int, int, int) {
        s_Calls.push_back({"texture", rect, id, colour});
    };
    // The handle it returns is the request's own text pointer, so it is good only while the
    // content lives. Length 2 gives 14 x 10; an empty text gives null but still has its size
    // written as 0 x 10.
    hooks.getTextGenerator = [](const GUITextRequest& request, Vector2f& size) -> const void* {
        s_LastWrapWidth = request.wrapWidth;
        s_LastTextColour = request.colour;
        size = Vector2f(7.0f * static_cast<float>(request.text->length), 10);
        return request.text->length != 0 ? request.text : nullptr;
    };
    hooks.drawText = [](const GUIStyle& style, const Rectf& rect, const void*) {
        s_Calls.push_back({"text", rect, 0, style.m_States[0].m_TextColor});
    };
    // The size is written for a dead id too, and only the return value tells that there is no
    // image. Content with image 0 therefore counts as having none.
    hooks.getImageSize = [](int32_t id, Vector2f& size) {
        size = Vector2f(16, 8);
        return id > 0 && id < 100;
    };
    hooks.isTextureAlive = [](int32_t id) { return id > 0 && id < 100; };
    // Differs from the text height of 10, so a measured height shows which of the two was used.
    hooks.getLineHeight = [](Font*, int32_t) { return 13.0f; };
    return hooks;
}();

GUIContent Text(const char* text, int32_t image = 0)
{
    GUIContent content;
    content.m_Text.FromUTF8(text);
    content.m_Image = image;
    return content;
}

class GUIStyleTest : public ::testing::Test
{
protected:
    // The event must already be a repaint when BeginOnGUI gets it. The calls are cleared before
    // that, so a clip rectangle set from here on stays in the list.
    void SetUp() override
    {
        SetGUIDrawingHooks(kRecordingHooks);
        s_Calls.clear();
        InputEvent repaint;
        repaint.type = kGUIEventRepaint;
        m_State.SetEvent(&m_Event);
        m_Event = repaint;
        m_State.m_Clip.BeginOnGUI(m_Event);
    }
    // Empty hooks replace the recording ones, so nothing drawn after the test ends up in its list.
    void TearDown() override { SetGUIDrawingHooks({}); }

    // Leaves out the clip calls and keeps the order of the rest, so a test can count draws without
    // depending on how often the clip rectangle is set.
    std::vector<DrawCall> Drawn() const
    {
        std::vector<DrawCall> drawn;
        for (const DrawCall& call : s_Calls)
            if (call.what != "clip")
                drawn.push_back(call);
        return drawn;
    }

    InputEvent m_Event;
    GUIState m_State;
};
}

TEST_F(GUIStyleTest, ANewRecordHasTheDefaults)
{
    const GUIStyle style;
    EXPECT_TRUE(style.m_RichText);
    EXPECT_TRUE(style.m_StretchWidth);
    EXPECT_FALSE(style.m_StretchHeight);
    EXPECT_FALSE(style.m_WordWrap);
    EXPECT_EQ(style.m_ImagePosition, GUIStyle::kImageLeft);
    EXPECT_EQ(style.m_States[GUIStyle::kOnFocused].m_TextColor, ColorRGBAf(0, 0, 0, 1));
}

TEST_F(GUIStyleTest, StateChoice)
{
    // Backgrounds by state: 0 none, else a live texture 1 + index.
    struct Case
    {
        const char* name;
        // Indexes into m_States. The rows below use 0 for normal, 1 hover, 2 active, 3 focused, 4
        // on normal and 5 on hover.
        std::vector<int> withBackground;
        bool hover, active, on, focus, enabled;
        int expected;
    };
    const Case cases[] = {
        {"fresh style: normal", {}, true, true, false, true, true, GUIStyle::kNormal},
        {"only normal: normal for hover", {0}, true, false, false, false, true, GUIStyle::kNormal},
        {"only normal: normal for active", {0}, true, true, true, true, true, GUIStyle::kNormal},
        {"hover", {0, 1, 2}, true, false, false, false, true, GUIStyle::kHover},
        {"active while hovered", {0, 1, 2}, true, true, false, false, true, GUIStyle::kActive},
        {"active without hover", {0, 1, 2}, false, true, false, false, true, GUIStyle::kNormal},
        {"focus falls back to hover", {0, 1}, false, false, false, true, true, GUIStyle::kHover},
        {"focus", {0, 1, 3}, false, false, false, true, true, GUIStyle::kFocused},
        {"disabled: normal", {0, 1, 2}, true, true, false, false, false, GUIStyle::kNormal},
        {"on, disabled: on normal", {0, 4, 5}, true, false, true, false, false, GUIStyle::kOnNormal},
        {"on, disabled, no on normal: normal", {0, 5}, true, false, true, false, false, GUIStyle::kNormal},
        {"on hover", {0, 4, 5}, true, false, true, false, true, GUIStyle::kOnHover},
        {"on without candidate", {0, 4}, true, true, true, true, true, GUIStyle::kOnNormal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle style;
        // Adding 1 keeps state 0 off texture id 0, which the hooks report as dead. Index 5 gets
        // texture 6, still in the live range.
        for (int index : c.withBackground)
            style.m_States[index].m_Background = PPtr<Texture2D>(1 + index);
        // Set for each case, as the GUI state is shared by the whole loop and a disabled case
        // would otherwise carry over into the next one.
        m_State.m_Enabled = c.enabled ? 1 : 0;
        const GUIStyleState& chosen = GetStateForDrawing(style, m_State, c.hover, c.active, c.on, c.focus);
        // The subtraction gives an index only because the chosen state is a reference into this
        // style's own array. Returning a copy or a shared default state would make it meaningless.
        EXPECT_EQ(&chosen - style.m_States, c.expected);
    }
}

TEST_F(GUIStyleTest, DrawSnapsCullsVerticallyAndTintsWhenDisabled)
{
    GUIStyle style;
    style.m_States[GUIStyle::kNormal].m_Background = PPtr<Texture2D>(5);
    // The edges are rounded, not the size. Left 10.4 becomes 10 and right 30.6 becomes 31, so the
    // width is 21 although 20.2 alone would round to 20; top 10.6 becomes 11 and bottom 16.1
    // becomes 16, so the height is 5.
    DrawGUIStyle(style, m_State, Rectf(10.4f, 10.6f, 20.2f, 5.5f), GUIContent(), false, false, false, false);
    ASSERT_EQ(Drawn().size(), 1u);
    const Rectf r = Drawn()[0].rect;
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 11);
    EXPECT_EQ(r.width, 21);
    EXPECT_EQ(r.height, 5);

    // The view is now 100 x 50. A style from 60 to 70 lies below it and one from -30 to -20 above
    // it, so both are dropped, while one at x 500 is still drawn.
    m_State.m_Clip.Push(m_Event, Rectf(0, 0, 100, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    s_Calls.clear();
    DrawGUIStyle(style, m_State, Rectf(0, 60, 10, 10), GUIContent(), false, false, false, false);
    DrawGUIStyle(style, m_State, Rectf(0, -30, 10, 10), GUIContent(), false, false, false, false);
    EXPECT_TRUE(Drawn().empty());
    DrawGUIStyle(style, m_State, Rectf(500, 10, 10, 10), GUIContent(), false, false, false, false);
    EXPECT_EQ(Drawn().size(), 1u) << "no horizontal culling";

    s_Calls.clear();
    m_State.m_Enabled = 0;
    // The background 5 and the content image 7 are both live textures, so the alpha check applies
    // to either. Text is left out of it, because its entry holds the style's own colour and not a
    // tint.
    DrawGUIStyle(style, m_State, Rectf(0, 0, 10, 10), Text("ab", 7), false, false, false, false);
    for (const DrawCall& call : Drawn())
        if (call.what == "texture")
            EXPECT_EQ(call.colour.a, 0.5f);
}

TEST_F(GUIStyleTest, ImagePositions)
{
    struct Case
    {
        const char* name;
        int position;
        // With the image on the left, the 8 high image is centred against the 10 high text: (10 -
        // 8) / 2 = 1 down. With the image above, the 14 wide text is centred under the 16 wide
        // image: (16 - 14) / 2 = 1 across, and it starts at the image's bottom, 8.
        Rectf image;
        Rectf text;
    };
    // Content rect 100 x 40 at (0, 0); image 16 x 8; text "ab" 14 x 10; upper left.
    const Case cases[] = {
        {"image left: the text one pixel after it", GUIStyle::kImageLeft, Rectf(0, 1, 16, 8), Rectf(17, 0, 14, 10)},
        {"image above", GUIStyle::kImageAbove, Rectf(0, 0, 16, 8), Rectf(1, 8, 14, 10)},
        {"image only", GUIStyle::kImageOnly, Rectf(0, 0, 16, 8), Rectf(0, 0, 0, 0)},
        {"text only", GUIStyle::kTextOnly, Rectf(0, 0, 0, 0), Rectf(0, 0, 14, 10)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIStyle style;
        style.m_ImagePosition = c.position;
        const GUIContentRects rects = CalcContentRects(style, Rectf(0, 0, 100, 40), Vector2f(16, 8), Vector2f(14, 10));
        EXPECT_EQ(rects.image.x, c.image.x);
        EXPECT_EQ(rects.image.y, c.image.y);
        EXPECT_EQ(rects.image.width, c.image.width);
        EXPECT_EQ(rects.text.x, c.text.x);
        EXPECT_EQ(rects.text.y, c.text.y);
        EXPECT_EQ(rects.text.width, c.text.width);
    }
    GUIStyle centred;
    // Alignment 4 centres both ways: (100 - 14) / 2 = 43 and (40 - 10) / 2 = 15.
    centred.m_Alignment = 4;
    centred.m_ImagePosition = GUIStyle::kTextOnly;
    const GUIContentRects rects = CalcContentRects(centred, Rectf(0, 0, 100, 40), Vector2f(0, 0), Vector2f(14, 10));
    EXPECT_EQ(rects.text.x, 43);
    EXPECT_EQ(rects.text.y, 15);
}

TEST_F(GUIStyleTest, Measuring)
{
    GUIStyle style;
    // The first two values are horizontal and the last two vertical, so padding adds 5 to each
    // width and 9 to each height below.
    style.m_Padding = RectOffset{2, 3, 4, 5};
    const Vector2f empty = CalcGUIStyleSize(style, m_State, GUIContent());
    EXPECT_EQ(empty, Vector2f(5, 13 + 9)) << "padding and the line height";
    // The width is the sum of text and image, 14 + 16, and the height the larger of 10 and 8, each
    // plus padding: 35 x 19. Drawing does put a pixel between the two, so the measured size is one
    // less than the placed content.
    const Vector2f imageLeft = CalcGUIStyleSize(style, m_State, Text("ab", 7));
    EXPECT_EQ(imageLeft, Vector2f(14 + 16 + 5, 10 + 9)) << "no extra pixel between image and text";

    float minWidth = 0, maxWidth = 0;
    style.m_WordWrap = true;
    GUIContent hundred = Text("0123456789abcd"); // 14 units: 98 pixels
    // With word wrap the minimum is 32 pixels of content plus padding, 37, far below the unwrapped
    // text. The maximum is the whole text on one line, 98 + 5 = 103.
    CalcGUIStyleMinMaxWidth(style, hundred, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32 + 5);
    EXPECT_EQ(maxWidth, 98 + 5);

    EXPECT_EQ(CalcGUIStyleHeight(style, m_State, Text("ab", 7), 60), 10 + 9);
    // 60 - 5 - 16 leaves 39 for the text. Each text request overwrites the recorded width, so it
    // has to be read before anything else is measured.
    EXPECT_EQ(s_LastWrapWidth, 60 - 5 - 16) << "wrapped at the padded width less the fitted image";

    // Fixed sizes replace the measured ones outright and padding is not added on top: the 98 pixel
    // text still gives 40 x 20.
    style.m_FixedWidth = 40;
    style.m_FixedHeight = 20;
    EXPECT_EQ(CalcGUIStyleSize(style, m_State, hundred), Vector2f(40, 20));
}

// A measure asks for its text in the normal state's colour packed a byte a channel (red lowest),
// rounded to nearest, clamped, a NaN as 0 and the alpha halved when the GUI is disabled.
TEST_F(GUIStyleTest, MeasuringPacksTheNormalTextColour)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        ColorRGBAf colour;
        bool enabled;
        // For the second row, 0.5 x 255 = 127.5 rounds to 0x80, 0.25 x 255 = 63.75 to 0x40 and
        // 0.001 x 255 = 0.255 to 0, which gives 0xFF004080. In the disabled row alpha 1 is halved
        // to 0.5 and packs as 0x80.
        uint32_t packed;
    };
    for (const Case& c : {Case{ColorRGBAf(1, 0, 0, 1), true, 0xFF0000FFu},
                          Case{ColorRGBAf(0.5f, 0.25f, 0.001f, 1), true, 0xFF004080u},
                          Case{ColorRGBAf(1.5f, -0.5f, nan, 1), true, 0xFF0000FFu},
                          Case{ColorRGBAf(0, 0, 1, 1), false, 0x80FF0000u}})
    {
        GUIStyle style;
        style.m_States[GUIStyle::kNormal].m_TextColor = c.colour;
        m_State.m_Enabled = c.enabled ? 1 : 0;
        // No expected value is 0, so a measure that never asks for the text fails instead of
        // passing on the previous case's colour.
        s_LastTextColour = 0;
        CalcGUIStyleSize(style, m_State, Text("ab"));
        EXPECT_EQ(s_LastTextColour, c.packed) << std::hex << c.packed;
    }
}

TEST_F(GUIStyleTest, TextClippingNarrowsOnlyOverflowingContentAndDropsContentOutsideTheView)
{
    GUIStyle style;
    style.m_TextClipping = 1;
    style.m_ImagePosition = GUIStyle::kTextOnly;
    // The text is 14 wide in a 100 wide style and so fits: any clip rectangle set must still have
    // the full width of the view.
    DrawGUIStyle(style, m_State, Rectf(0, 0, 100, 20), Text("ab"), false, false, false, false);
    ASSERT_EQ(Drawn().size(), 1u);
    for (const DrawCall& call : s_Calls)
        if (call.what == "clip")
            EXPECT_EQ(call.rect.width, m_State.m_Clip.GetVisibleRect().width);

    m_State.m_Clip.Push(m_Event, Rectf(0, 0, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
    s_Calls.clear();
    // The style's own rectangle, 0 to 5, stays inside the 50 wide view; only the content moves out
    // to x 200. The style has no background, so an empty list means that the text was dropped.
    style.m_ContentOffset = Vector2f(200, 0);
    DrawGUIStyle(style, m_State, Rectf(0, 0, 5, 20), Text("abcdef"), false, false, false, false);
    EXPECT_TRUE(Drawn().empty());
}
