/*
 * Turns a flare's element list into view-space quads for a vertex buffer. BuildVertices works out
 * the direction from the screen centre and the fog once, then for each element takes the texture
 * rectangle from ImageRect, the place and size from the view position and the colour from the
 * brightness. The half texel that insets the rectangles is cached in the object: AfterLoad marks
 * it unknown with a negative value and the next BuildVertices computes it from the texture.
 */
#include "Runtime/Rendering/Flare.h"

#include "Runtime/MeshTexture/Texture.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Rendering/RenderSettings.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(Flare)

namespace
{
// Each channel within 0..1 (a channel that is not a number counts as 0), to the nearest step.
ColorRGBA32 FlarePackColor(const ColorRGBAf& color)
{
    // fmax runs first because it returns the other operand for a value that is not a number.
    // Adding 0.5 before the cut rounds: 0.5 gives 127.5 + 0.5 = 128.
    auto channel = [](float value) { return uint8_t(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(channel(color.r), channel(color.g), channel(color.b), channel(color.a));
}

ColorRGBAf FlareScaledColor(const ColorRGBAf& color, float factor)
{
    return ColorRGBAf(color.r * factor, color.g * factor, color.b * factor, color.a * factor);
}
}

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", 0x800);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", 0x800);
    transfer.Transfer(m_Elements, "m_Elements", 0x800);
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Flare)

void Flare::Reset()
{
    Super::Reset();
    m_Elements.assign(1, FlareElement());
    m_FlareTexture = PPtr<Texture>();
    m_TextureLayout = 0;
    m_UseFog = true;
}

void Flare::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    m_HalfTexelU = m_HalfTexelV = -1.0f;
}

FlareImageRect Flare::ImageRect(int layout, uint32_t index, float hx, float hy)
{
    if (layout == 0)
    {
        if (index == 0)
            return {hx, 1.0f - hx, hy, 0.5f - hy};
        // Images 1 to 4 fill the second half of v as two columns and two rows: index 4 gives k =
        // 3, so column 1 and row 1, which is u 0.5 to 1 and v 0.75 to 1 before the inset.
        const uint32_t k = index - 1;
        const float column = float(k & 1u), row = float(k / 2);
        return {0.5f * column + hx, 0.5f * (column + 1.0f) - hx, 0.5f + 0.25f * row + hy,
                0.5f + 0.25f * (row + 1.0f) - hy};
    }
    if (layout == 1)
    {
        if (index == 0)
            return {0.0f, 1.0f - hx, 0.0f, 0.5f - hy};
        if (index == 1)
            return {0.0f, 0.5f - hx, 0.5f, 0.75f - hy};
        if (index == 2)
            return {0.0f, 0.5f - hx, 0.75f, 1.0f - hy};
        // From index 3 the cells are a quarter wide and an eighth high: index 6 gives k = 3, so u
        // 0.75 to 1 and v 0.625 to 0.75 before the inset.
        const uint32_t k = index - 3;
        const float column = float(k & 1u), row = float(k / 2);
        return {0.5f + 0.25f * column + hx, 0.5f + 0.25f * (column + 1.0f) - hx, 0.5f + 0.125f * row + hy,
                0.5f + 0.125f * (row + 1.0f) - hy};
    }
    // A grid of N × N cells; a negative layout reads as the whole texture.
    const uint32_t cells = layout >= 2 ? uint32_t(layout - 1) : 1u;
    const float size = 1.0f / float(cells);
    const float column = float(index % cells), row = float(index / cells);
    return {size * column + hx, size * (column + 1.0f) - hx, size * row + hy, size * (row + 1.0f) - hy};
}

void Flare::BuildVertices(const Vector3f& view, float brightness, const ColorRGBAf& source, FlareVertex* out)
{
    if (m_HalfTexelU < 0.0f)
    {
        const Texture* texture = m_FlareTexture.Resolve();
        m_HalfTexelU = texture != nullptr ? 0.5f * texture->GetTexelSizeX() : 0.0f;
        m_HalfTexelV = texture != nullptr ? 0.5f * texture->GetTexelSizeY() : 0.0f;
    }
    const float lengthSquared = view.x * view.x + view.y * view.y;
    const float length = std::sqrt(lengthSquared);
    // Within about 0.003 of the centre line the length is too small to divide by, so the fixed
    // direction (1, 0) stands in.
    const float dx = lengthSquared > 1e-5f ? view.x / length : 1.0f;
    const float dy = lengthSquared > 1e-5f ? view.y / length : 0.0f;
    if (const RenderSettings* settings = GetRenderSettingsPtr(); m_UseFog && settings != nullptr && settings->m_Fog)
    {
        const float fog = settings->m_FogDensity * view.z;
        brightness *= std::exp(-(fog * fog));
    }
    for (const FlareElement& element : m_Elements)
    {
        const FlareImageRect rect = ImageRect(m_TextureLayout, element.m_ImageIndex, m_HalfTexelU, m_HalfTexelV);
        const float along = 1.0f - element.m_Position;
        const float px = along * view.x, py = along * view.y, z = view.z;
        float half = element.m_Size * z * 0.01f;
        if (element.m_Zoom)
            half *= brightness;
        // b and a are the x and y of one corner; the other corners are its quarter turns. When
        // rotating, that corner points along the flare's direction, and 1.4, close to the square
        // root of 2, keeps the quad about as large as the upright one.
        const float a = element.m_Rotate ? 1.4f * half * dy : half;
        const float b = element.m_Rotate ? 1.4f * half * dx : half;
        ColorRGBAf color = FlareScaledColor(element.m_Color, brightness);
        if (element.m_UseLightColor)
        {
            color = ColorRGBAf(source.r * element.m_Color.r, source.g * element.m_Color.g,
                               source.b * element.m_Color.b, source.a * element.m_Color.a);
            if (element.m_Fade)
                color = FlareScaledColor(color, brightness);
        }
        const ColorRGBA32 packed = FlarePackColor(color);
        // A z below 0 makes half negative, so for an upright quad px - b is then the right edge
        // and takes uMax.
        out[0] = {Vector3f(px - b, py - a, z), packed, rect.uMax, 1.0f - rect.vMin};
        out[1] = {Vector3f(px + a, py - b, z), packed, rect.uMin, 1.0f - rect.vMin};
        out[2] = {Vector3f(px + b, py + a, z), packed, rect.uMin, 1.0f - rect.vMax};
        out[3] = {Vector3f(px - a, py + b, z), packed, rect.uMax, 1.0f - rect.vMax};
        out += 4;
    }
}

void RegisterClassCallbacks_Flare()
{
    RegisterClassCallbacks(Flare::kClassID, &Flare::RegisterClass, nullptr, nullptr, nullptr);
}
