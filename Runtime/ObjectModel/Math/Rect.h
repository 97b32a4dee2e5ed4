#pragma once
// Axis-aligned rectangle: x, y of its lower-left corner, then width and height.

#include "Runtime/ObjectModel/Math/Vector2.h"

#include <algorithm>

struct Rectf
{
    Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width / 2.0f, y + height / 2.0f); }
    bool IsEmpty() const { return width <= 0.0f || height <= 0.0f; }
    // Lower and left edges inclusive, upper and right edges exclusive.
    bool Contains(const Vector2f& p) const { return p.x >= x && p.x < GetXMax() && p.y >= y && p.y < GetYMax(); }

    // Clips this rectangle to other; disjoint rectangles leave a width or height of 0.
    void Intersect(const Rectf& other)
    {
        float right = std::min(GetXMax(), other.GetXMax());
        float top = std::min(GetYMax(), other.GetYMax());
        x = std::max(x, other.x);
        y = std::max(y, other.y);
        width = std::max(right - x, 0.0f);
        height = std::max(top - y, 0.0f);
    }

    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    static const char* GetTypeString() { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
    }

    float x;
    float y;
    float width;
    float height;
};
