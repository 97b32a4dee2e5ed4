/*
 * Keeps a stack of nested clip rectangles and rewrites the event's mouse values into the top
 * clip's coordinates. BeginOnGUI saves the absolute mouse values and lays down a base clip, pushes
 * and pops must then balance, and EndOnGUI removes the base and puts the absolute values back.
 * Accepted changes go through Apply, which starts again from the saved absolute values, so nothing
 * accumulates across nested clips.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
GUIClipRepaintHook s_RepaintHook = nullptr;

// The scroll offset cancels the corner, so content (0, 0) lies at screen (0, 0): under the
// identity matrix a mouse x of 50 stays 50 - (-10000) - 10000 = 50.
const GUIClipEntry kBaseClip{Rectf(-10000, -10000, 40000, 40000), Vector2f(10000, 10000), Vector2f(0, 0)};

void LogClipError(const char* message)
{
    LogEngineMessage(message, 0, "", 0, kLogModeError);
}
}

void SetGUIClipRepaintHook(GUIClipRepaintHook hook)
{
    s_RepaintHook = hook;
}

Vector2f ProjectGUIPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f(x / w, y / w);
}

Matrix4x4f BuildGUIPixelProjection(const Matrix4x4f& m, const GUIClipEntry& top, float targetWidth, float targetHeight)
{
    const Rectf& rect = top.physicalRect;
    const Vector2f corner(std::floor(rect.x - top.renderOffset.x + 0.5f), std::floor(rect.y - top.renderOffset.y + 0.5f));
    const float w = std::max(0.0f, std::floor(rect.width + 0.5f));
    const float h = std::max(0.0f, std::floor(rect.height + 0.5f));
    Matrix4x4f projection;
    // The negated comparisons send a NaN target size down this branch too.
    if (w == 0 || h == 0 || !(targetWidth > 0) || !(targetHeight > 0))
    {
        // Every point to x = 2, outside the clip volume.
        projection.SetZero();
        projection.Get(0, 3) = 2;
        projection.Get(3, 3) = 1;
        return projection;
    }
    // This factor cancels the ortho box being only as wide as the clip: with w 200 on a target of
    // 800, x 100 becomes 25, and 2 * 25 / 200 - 1 = -0.75 equals 2 * 100 / 800 - 1.
    const Vector3f scale(w / targetWidth, h / targetHeight, 1);
    const Vector2f origin = ProjectGUIPoint(m, corner);
    Matrix4x4f trs;
    trs.SetTRS(Vector3f(scale.x * origin.x, scale.y * origin.y, 0), Quaternionf::identity, scale);
    Matrix4x4f placed;
    MultiplyMatrices4x4(trs, m, placed);
    // An affine matrix's translation enters both origin and placed; subtracting this point as the
    // box's left and top edge removes one of them and adds the scroll.
    const Vector2f scroll = ProjectGUIPoint(m, -top.scrollOffset);
    const Vector2f left(scale.x * scroll.x, scale.y * scroll.y);
    // Left, right, bottom, top: y runs down the target.
    const Matrix4x4f ortho = BuildOrthoMatrixForRect(Rectf(left.x, left.y + h, w, -h));
    MultiplyMatrices4x4(ortho, placed, projection);
    return projection;
}

GUIClipState::GUIClipState()
{
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
}

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    // Saved before Apply below overwrites the event's position and delta with local values.
    m_AbsoluteMousePosition = event.mousePosition;
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_Stack.clear();
    m_Stack.push_back(kBaseClip);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (m_Stack.size() != 1 && event.type != kGUIEventIgnore && event.type != kGUIEventUsed)
    {
        if (m_Stack.empty())
        {
            LogClipError("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        LogClipError("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    // Removes a single entry; after surplus pushes the others stay until the stack is next
    // cleared.
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.mousePosition = m_AbsoluteMousePosition;
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        LogClipError("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipEntry& top = m_Stack.back();
    const Rectf& parent = top.physicalRect;
    // For a parent at x 100 without scroll, a rect at x -20 of width 50 spans 80 to 130. It is cut
    // to 100 to 130 and its scroll becomes -20, so content 0 still lies at 80.
    float x0 = parent.x + top.scrollOffset.x + screenRect.x;
    float y0 = parent.y + top.scrollOffset.y + screenRect.y;
    float x1 = x0 + screenRect.width;
    float y1 = y0 + screenRect.height;
    Vector2f scroll = scrollOffset;
    // Cutting the near edges moves the content origin with them, so content keeps its place.
    if (x0 < parent.x)
    {
        scroll.x += x0 - parent.x;
        x0 = parent.x;
    }
    if (y0 < parent.y)
    {
        scroll.y += y0 - parent.y;
        y0 = parent.y;
    }
    x1 = std::min(x1, parent.x + parent.width);
    y1 = std::min(y1, parent.y + parent.height);
    GUIClipEntry entry;
    // A rect wholly outside the parent gets size zero instead of a negative one, and no point
    // tests as inside it.
    entry.physicalRect = Rectf(x0, y0, std::max(x1, x0) - x0, std::max(y1, y0) - y0);
    entry.scrollOffset = scroll;
    // With a reset, drawing subtracts the content origin itself, so content (0, 0) is drawn at
    // minus the renderOffset argument; otherwise offsets add up through the nesting.
    entry.renderOffset = resetOffset ? Vector2f(x0 + scroll.x + renderOffset.x, y0 + scroll.y + renderOffset.y)
                                     : top.renderOffset + renderOffset;
    // May reallocate the stack, so top and parent must not be read after this.
    m_Stack.push_back(entry);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The base clip stays until EndOnGUI, because Apply needs an entry to read.
    if (m_Stack.size() <= 1)
    {
        LogClipError("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    if (!matrix.InvertGeneral(inverse))
    {
        LogClipError("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                     "scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_Stack.empty())
        Apply(event);
}

Vector2f GUIClipState::ThroughInverse(const Vector2f& point) const
{
    return ProjectGUIPoint(m_InverseMatrix, point);
}

Vector2f GUIClipState::AbsoluteToLocal(const Vector2f& point) const
{
    if (m_Stack.empty())
        return Vector2f(0, 0);
    const GUIClipEntry& top = m_Stack.back();
    return ThroughInverse(point) - top.physicalRect.GetPosition() - top.scrollOffset;
}

void GUIClipState::Apply(InputEvent& event)
{
    const GUIClipEntry& top = m_Stack.back();
    const Rectf& rect = top.physicalRect;
    event.mousePosition = AbsoluteToLocal(m_AbsoluteMousePosition);
    const Vector2f q = ThroughInverse(m_AbsoluteMousePosition);
    // Tested before the clip's offsets are taken off, since physicalRect is in screen GUI
    // coordinates.
    m_MouseInsideClip = IsInsideGUIRect(q, rect);
    // A scroll wheel event keeps its own delta; for others it is the mouse's movement measured in
    // this clip's coordinates.
    if (event.type != kGUIEventScrollWheel)
        event.delta = event.mousePosition - AbsoluteToLocal(m_AbsoluteLastMousePosition);
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, rect.width, rect.height);
    if (event.type == kGUIEventRepaint && s_RepaintHook != nullptr)
        s_RepaintHook(m_Matrix, top, m_VisibleRect);
}
