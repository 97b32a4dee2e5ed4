// The GUI clip stack: mouse values follow the top clip, clamping keeps content in place, and
// unbalanced pushes and pops are reported.

#include "Runtime/IMGUI/GUIClip.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Expected log texts are compared letter for letter, closing parenthesis included, so a change of
// wording in the clip code has to be repeated here.
const char kPushingMore[] = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
const char kPoppingMore[] = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";

// Sets only the type, position and delta; the other fields keep what InputEvent's constructor
// gives them. The tests use it for repaint and scroll wheel events too.
InputEvent MouseEvent(int32_t type, Vector2f position, Vector2f delta)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = position;
    event.delta = delta;
    return event;
}

// EXPECT_FLOAT_EQ allows for rounding and lets the test go on, so one run reports each field that
// differs. The failure names a line in here; the caller's SCOPED_TRACE, where there is one, tells
// which case it was.
void ExpectRect(const Rectf& actual, const Rectf& expected)
{
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.width, expected.width);
    EXPECT_FLOAT_EQ(actual.height, expected.height);
}
}

TEST(GUIClipStateTest, MouseValuesFollowTheTopClipAndComeBackAtTheEnd)
{
    ovrintest::LogCapture log;
    GUIClipState clip;
    InputEvent event = MouseEvent(kGUIEventMouseDown, Vector2f(50, 60), Vector2f(5, 5));
    clip.BeginOnGUI(event);
    EXPECT_EQ(event.mousePosition, Vector2f(50, 60));
    EXPECT_EQ(event.delta, Vector2f(5, 5));
    EXPECT_TRUE(clip.IsMouseInsideClip());
    // The clip's corner is taken off the position: (50 - 10, 60 - 10) = (40, 50). The delta is a
    // difference of two positions, so moving the origin leaves it at (5, 5).
    clip.Push(event, Rectf(10, 10, 100, 100), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(event.mousePosition, Vector2f(40, 50));
    EXPECT_EQ(event.delta, Vector2f(5, 5));
    clip.Pop(event);
    clip.EndOnGUI(event);
    EXPECT_EQ(event.mousePosition, Vector2f(50, 60));
    EXPECT_EQ(event.delta, Vector2f(5, 5));
    // Counts every captured entry, so a balance error from Pop or EndOnGUI would fail the test
    // even though no message is named.
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST(GUIClipStateTest, PushClampsToTheParentAndKeepsContentInPlace)
{
    // The expected fields describe the entry on top of the stack after the push: the rect left
    // after clamping, and the scroll offset that makes up for what was cut on the left or top.
    struct Case
    {
        const char* name;
        Rectf parent; // null size: pushed straight into the base entry
        Rectf pushed;
        Vector2f scroll;
        Rectf physical;
        Vector2f scrollAfter;
    };
    // Cut on the left: x runs from -20 to 30, the parent starts at 0, so 30 of the 50 units stay
    // and the lost 20 become a scroll of -20. Cut on the right and bottom: 130 and 140 are brought
    // back to 100, leaving 20 by 10 and no scroll, because the corner has not moved. The first
    // case shows that the base entry does not cut at 0.
    const Case cases[] = {
        {"inside the base", Rectf(0, 0, 0, 0), Rectf(-20, 0, 100, 100), Vector2f(0, 0), Rectf(-20, 0, 100, 100),
         Vector2f(0, 0)},
        {"cut on the left", Rectf(0, 0, 100, 100), Rectf(-20, 5, 50, 50), Vector2f(0, 0), Rectf(0, 5, 30, 50),
         Vector2f(-20, 0)},
        {"cut on the right and bottom", Rectf(0, 0, 100, 100), Rectf(80, 90, 50, 50), Vector2f(0, 0),
         Rectf(80, 90, 20, 10), Vector2f(0, 0)},
        {"entirely outside", Rectf(0, 0, 100, 100), Rectf(200, 10, 50, 50), Vector2f(0, 0), Rectf(200, 10, 0, 50),
         Vector2f(0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GUIClipState clip;
        // This position lies within the rect asked for by the "entirely outside" case (x 200 to
        // 250, y 10 to 60), so the mouse check there can only fail because of the clamped width of
        // 0.
        InputEvent event = MouseEvent(kGUIEventMouseDown, Vector2f(220, 20), Vector2f(0, 0));
        clip.BeginOnGUI(event);
        if (c.parent.width > 0)
            clip.Push(event, c.parent, Vector2f(0, 0), Vector2f(0, 0), false);
        clip.Push(event, c.pushed, c.scroll, Vector2f(0, 0), false);
        const GUIClipEntry& top = clip.GetStack().back();
        // The parents start at (0, 0), so these rects read the same relative to the parent and to
        // the screen.
        ExpectRect(top.physicalRect, c.physical);
        EXPECT_EQ(top.scrollOffset, c.scrollAfter);
        if (top.physicalRect.width == 0 || top.physicalRect.height == 0)
            EXPECT_FALSE(clip.IsMouseInsideClip());
        // Content (0, 0) keeps its screen place: parent corner + scroll + pushed corner.
        const Vector2f contentOrigin = top.physicalRect.GetPosition() + top.scrollOffset;
        // For the left cut, (0, 5) plus the scroll (-20, 0) gives (-20, 5), the corner that was
        // pushed. Without the scroll correction the content would jump 20 units to the right.
        const Vector2f expectedOrigin = (c.parent.width > 0 ? c.parent.GetPosition() : Vector2f(0, 0)) +
                                        c.pushed.GetPosition() + c.scroll;
        EXPECT_EQ(contentOrigin, expectedOrigin);
    }
}

TEST(GUIClipStateTest, VisibleRectRenderOffsetAndScrollWheelDelta)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(kGUIEventScrollWheel, Vector2f(30, 30), Vector2f(0, 3));
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10, 10, 100, 80), Vector2f(0, -30), Vector2f(0, 0), false);
    // The visible rect is in content coordinates: a scroll of -30 moves the content up, so the
    // clip shows it from y = 30 on, at the clip's own size.
    ExpectRect(clip.GetVisibleRect(), Rectf(0, 30, 100, 80));
    EXPECT_EQ(event.delta, Vector2f(0, 3));
    EXPECT_EQ(clip.GetStack().back().renderOffset, Vector2f(0, 0));
    clip.Push(event, Rectf(5, 5, 20, 20), Vector2f(0, 0), Vector2f(1, 2), true);
    // With the last argument true, the offset adds up the outer clip's corner and scroll, the new
    // corner and the offset passed in: x is 10 + 0 + 5 + 1 = 16 and y is 10 - 30 + 5 + 2 = -13.
    // The push before it passed false and kept a zero offset.
    EXPECT_EQ(clip.GetStack().back().renderOffset, Vector2f(16, -13));
    clip.Pop(event);
    clip.Pop(event);
    EXPECT_EQ(event.delta, Vector2f(0, 3));
}

TEST(GUIClipStateTest, UnbalancedStacksAndBadMatricesAreReported)
{
    ovrintest::LogCapture log;
    GUIClipState clip;
    InputEvent event = MouseEvent(kGUIEventRepaint, Vector2f(1, 1), Vector2f(0, 0));
    // No BeginOnGUI has run yet, so there is no base entry to clamp against: the push is refused
    // and the stack stays empty.
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    EXPECT_EQ(log.CountMessagesContaining("GUIClip pushing empty stack not allowed."), 1u);
    EXPECT_TRUE(clip.GetStack().empty());

    clip.BeginOnGUI(event);
    // Only the base entry is on the stack here, and Pop must not take it.
    clip.Pop(event);
    EXPECT_EQ(log.CountMessagesContaining("Invalid GUIClip stack popping"), 1u);
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    clip.Pop(event);
    // Two pushes and one pop leave a clip open. That this counts as pushing more also shows that
    // the base entry outlived the refused pop, since without it both pushes would have been
    // refused.
    clip.EndOnGUI(event);
    EXPECT_EQ(log.CountMessagesContaining(kPushingMore), 1u);
    EXPECT_EQ(event.mousePosition, Vector2f(1, 1));

    clip.ClearStack();
    // Differs from the (1, 1) the pass began with, so restoring an outdated position from the
    // cleared stack would show up below.
    event.mousePosition = Vector2f(7, 7);
    clip.EndOnGUI(event);
    EXPECT_EQ(log.CountMessagesContaining(kPoppingMore), 1u);
    EXPECT_EQ(event.mousePosition, Vector2f(7, 7));

    // A used event ends quietly whatever the stack holds.
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(0, 0, 10, 10), Vector2f(0, 0), Vector2f(0, 0), false);
    event.type = kGUIEventUsed;
    clip.EndOnGUI(event);
    // The log is never cleared, so this is still the one report from above; a second one would
    // make it 2.
    EXPECT_EQ(log.CountMessagesContaining(kPushingMore), 1u);

    Matrix4x4f flat;
    // A scale of 0 on z makes the matrix singular, so it has no inverse to take the mouse into GUI
    // space.
    flat.SetScale(Vector3f(1, 1, 0));
    clip.BeginOnGUI(event);
    clip.SetMatrix(event, flat);
    EXPECT_EQ(log.CountMessagesContaining("Ignoring invalid matrix assinged to GUI.matrix"), 1u);
    // The refused matrix has 0 in this place, so reading 1 shows that it was not stored.
    EXPECT_EQ(clip.GetMatrix().Get(2, 2), 1.0f);
}

TEST(GUIClipStateTest, TheGUIMatrixMapsTheMouseIntoItsSpace)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(kGUIEventMouseDown, Vector2f(40, 60), Vector2f(0, 0));
    clip.BeginOnGUI(event);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 2, 1));
    clip.SetMatrix(event, scale);
    // The mouse goes through the inverse of the matrix: (40, 60) at a scale of 2 becomes (20, 30).
    EXPECT_EQ(event.mousePosition, Vector2f(20, 30));

    // The far-away release lies outside every clip.
    InputEvent away = MouseEvent(kGUIEventMouseUp, Vector2f(std::numeric_limits<float>::max(),
                                                             std::numeric_limits<float>::max()),
                                 Vector2f(0, 0));
    clip.BeginOnGUI(away);
    EXPECT_FALSE(clip.IsMouseInsideClip());
}

TEST(GUIClipStateTest, ThePixelProjectionPutsContentOnItsTargetPixels)
{
    // A scrolled clip: content (0, 0) at screen (10 + 0, 20 - 30); a 2x GUI matrix doubles it all.
    struct Case
    {
        const char* name;
        float guiScale;
        Vector2f point;
        Vector2f pixel; // from the target's top-left corner
    };
    // Inside: (25 + 10, 40 - 10) = (35, 30). Scaled: the matrix applies after the clip's offset,
    // so the whole sum doubles to (70, 60). The origin lands at y = -10, above the target, because
    // the projection moves points without clamping them.
    const Case cases[] = {
        {"origin", 1, Vector2f(0, 0), Vector2f(10, -10)},
        {"inside", 1, Vector2f(25, 40), Vector2f(35, 30)},
        {"scaled", 2, Vector2f(25, 40), Vector2f(70, 60)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix4x4f matrix;
        matrix.SetScale(Vector3f(c.guiScale, c.guiScale, 1));
        GUIClipEntry top{Rectf(10, 20, 100, 80), Vector2f(0, -30), Vector2f(0, 0)};
        const Matrix4x4f projection = BuildGUIPixelProjection(matrix, top, 320, 240);
        const Vector2f ndc = ProjectGUIPoint(projection, c.point);
        // Turns normalized device coordinates, -1 to 1 with y up, into pixels counted from the top
        // left; that is why y is subtracted from 1. For pixel (35, 30) they are (-0.78125, 0.75).
        EXPECT_NEAR((ndc.x + 1) * 0.5f * 320, c.pixel.x, 1e-3);
        EXPECT_NEAR((1 - ndc.y) * 0.5f * 240, c.pixel.y, 1e-3);
    }
    // A clip of no pixels shows nothing, finitely.
    GUIClipEntry empty{Rectf(10, 20, 0, 80), Vector2f(0, 0), Vector2f(0, 0)};
    Matrix4x4f identity;
    identity.SetIdentity();
    const Vector2f away = ProjectGUIPoint(BuildGUIPixelProjection(identity, empty, 320, 240), Vector2f(5, 5));
    // At full size the point would land on pixel (15, 25), well inside the target. An x above 1 is
    // past the right edge of clip space, and a NaN from dividing by the zero width would fail this
    // comparison too.
    EXPECT_GT(away.x, 1);
}
