#pragma once
// Flare: what a lens flare looks like. Its elements are images cut from one texture and placed
// along the line from the source's screen position through the screen centre.

#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Texture;

struct FlareElement
{
    uint32_t m_ImageIndex = 0;
    float m_Position = 0.0f; // 0 at the source, 1 on the screen centre, 2 mirrored through it
    float m_Size = 0.5f;     // hundredths of the view depth
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    bool m_UseLightColor = true;
    bool m_Rotate = false;
    bool m_Zoom = true;
    bool m_Fade = true;

    static const char* GetTypeString() { return "FlareElement"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ImageIndex, "m_ImageIndex", 0x800);
        transfer.Transfer(m_Position, "m_Position", 0x800);
        transfer.Transfer(m_Size, "m_Size", 0x800);
        transfer.Transfer(m_Color, "m_Color", 0x800);
        transfer.Transfer(m_UseLightColor, "m_UseLightColor");
        transfer.Transfer(m_Rotate, "m_Rotate");
        transfer.Transfer(m_Zoom, "m_Zoom");
        transfer.Transfer(m_Fade, "m_Fade");
    }
};

// One vertex of the flare and halo chunks: position, colour and first texture coordinate.
struct FlareVertex
{
    Vector3f position; // view space
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(FlareVertex) == 24, "the dynamic buffer's layout for these channels");
inline constexpr uint32_t kFlareVertexChannels = 0xD; // position, colour, uv0

// A texture rectangle of the layout: u and v ranges.
struct FlareImageRect
{
    float uMin, uMax, vMin, vMax;
};

class Flare : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(Flare, NamedObject, 121)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;
    void AfterLoad(int mode) override;

    // The rectangle of image index in the layout, inset by the half texel; indices past the
    // layout's images fall outside [0, 1] unclamped.
    static FlareImageRect ImageRect(int layout, uint32_t index, float halfTexelU, float halfTexelV);
    // Writes four vertices per element for a flare at the view-space position with brightness and
    // source colour; vertices has room for 4 × the element count.
    void BuildVertices(const Vector3f& viewPosition, float brightness, const ColorRGBAf& sourceColor,
                       FlareVertex* vertices);

    std::vector<FlareElement> m_Elements;
    PPtr<Texture> m_FlareTexture;
    int32_t m_TextureLayout = 0;
    bool m_UseFog = true;

private:
    float m_HalfTexelU = -1.0f, m_HalfTexelV = -1.0f; // computed at the first draw after load
};

void RegisterClassCallbacks_Flare();
