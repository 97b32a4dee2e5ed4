#pragma once
// The GUI's clip stack: the groups, scroll views and windows GUI code draws inside, and the GUI
// matrix. Every change of the top rewrites the current event's mouse values into the top clip's
// coordinates; a repaint also hands the top clip to the drawing layer.

#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ObjectModel/Math/Matrix4x4.h"
#include "Runtime/ObjectModel/Math/Rect.h"

#include <vector>

struct GUIClipEntry
{
    // In screen GUI coordinates (y down), already clamped to the parent.
    Rectf physicalRect;
    // Content (0, 0) lies at physicalRect's corner plus this.
    Vector2f scrollOffset{0, 0};
    // Subtracted from the physical position when drawing.
    Vector2f renderOffset{0, 0};
};

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // After an exception in OnGUI.
    void ClearStack() { m_Stack.clear(); }
    void Push(InputEvent& event, const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    // A matrix without inverse is refused with an error; the previous one stays.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    // A screen point in the top clip's coordinates; (0, 0) with an empty stack.
    Vector2f AbsoluteToLocal(const Vector2f& point) const;

    const std::vector<GUIClipEntry>& GetStack() const { return m_Stack; }
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInsideClip() const { return m_MouseInsideClip; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

private:
    void Apply(InputEvent& event);
    Vector2f ThroughInverse(const Vector2f& point) const;

    std::vector<GUIClipEntry> m_Stack;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition{0, 0};
    Vector2f m_AbsoluteLastMousePosition{0, 0};
    Rectf m_VisibleRect{0, 0, 0, 0};
    bool m_MouseInsideClip = false;
};

// The GUI's inside test: left and top edges in, right and bottom edges out.
inline bool IsInsideGUIRect(const Vector2f& p, const Rectf& r)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

// A point through matrix with projective division; (0, 0) when w is (nearly) zero.
Vector2f ProjectGUIPoint(const Matrix4x4f& matrix, const Vector2f& point);

// The projection that puts a point p of the top clip's content on target pixel
// M(O + scrollOffset + p), y counted down from the target's top edge, O being the clip's corner less
// its render offset, rounded; M the GUI matrix. A clip of no pixels maps everything outside the view.
Matrix4x4f BuildGUIPixelProjection(const Matrix4x4f& guiMatrix, const GUIClipEntry& top, float targetWidth,
                                   float targetHeight);

// The drawing layer's part of a repaint's clip change: the device's pixel projection for the top
// clip and the clip rectangle (visibleRect) drawing is cut to. Installed by the drawing code; null
// outside a device.
using GUIClipRepaintHook = void (*)(const Matrix4x4f& guiMatrix, const GUIClipEntry& top, const Rectf& visibleRect);
void SetGUIClipRepaintHook(GUIClipRepaintHook hook);
