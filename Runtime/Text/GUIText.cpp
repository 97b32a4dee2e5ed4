/*
 * Lays out a text and draws it over a camera's image, and computes the rectangle it covers for hit
 * tests. RenderGUIElement and GetScreenRect take the same path: pick a font, get a generator from
 * GetGenerator, then combine the block's offset with the transform's position. A placement change
 * in one must be made in the other, or hit tests miss the drawn text. With m_PixelCorrect the
 * origin is rounded to a whole pixel; without it, the text's size follows the transform's scale
 * and the viewport.
 */
#include "Runtime/Text/GUIText.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/DeviceMatrices.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/UTF16String.h"

#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(GUIText)

namespace
{
// The stored form's flags: the text and its placement fields, and the pixel offset.
constexpr uint32_t kMetaGUITextSetting = 0x800;
constexpr uint32_t kMetaPixelOffset = 0x200000;

PPtr<Font> s_GUITextDefaultFont;
// "Couldn't load default font!" is said once until the font loads, not on every request.
bool s_DefaultFontFailureLogged = false;

void LogPlain(const char* message)
{
    LogEngineMessage(message, 0, "", 0, kLogModeNote, 0);
}

float RoundHalfUp(float value)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would
    // give -3.
    return std::floor(value + 0.5f);
}

// A mesh vertex (x, y) lands at (tx + sx * x, ty + sy * y): the translation times the scale.
Matrix4x4f GUITextPlacement(float tx, float ty, float sx, float sy)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = sx;
    m.Get(1, 1) = sy;
    m.Get(0, 3) = tx;
    m.Get(1, 3) = ty;
    return m;
}
} // namespace

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TransferAlignedString(transfer, m_Text, "m_Text", kMetaGUITextSetting);
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaGUITextSetting);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaGUITextSetting);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset", kMetaPixelOffset);
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(GUIText)

void GUIText::Reset()
{
    Super::Reset();
    m_Alignment = 0;
    m_Anchor = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelCorrect = true;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

// The material falls back from the text's own to its font's and then to the default font's, so a
// font without a material still supplies the glyphs. A font may come back with a null material, so
// a caller that draws must test both.
std::pair<Font*, Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font.Resolve();
    Material* material = m_Material.Resolve();
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial().Resolve();
    if (font != nullptr && material != nullptr)
        return {font, material};

    // Held as a PPtr and resolved again whenever the default is needed, so a default font that has
    // gone away is looked up anew instead of being used through a stale pointer.
    Font* defaultFont = s_GUITextDefaultFont.Resolve();
    if (defaultFont == nullptr)
    {
        defaultFont = LookUpBuiltinFont();
        s_GUITextDefaultFont = defaultFont;
        if (defaultFont == nullptr)
        {
            if (!s_DefaultFontFailureLogged)
                LogPlain("Couldn't load default font!");
            s_DefaultFontFailureLogged = true;
            return {nullptr, nullptr};
        }
        s_DefaultFontFailureLogged = false;
        if (defaultFont->GetMaterial().Resolve() == nullptr)
        {
            LogPlain("Couldn't load default font material!");
            return {nullptr, nullptr};
        }
    }
    if (font == nullptr)
        font = defaultFont;
    if (material == nullptr)
        material = defaultFont->GetMaterial().Resolve();
    return {font, material};
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = material;
}

void GUIText::SetFont(Font* font)
{
    m_Font = font;
}

TextMeshGenerator* GUIText::GetGenerator(Font& font)
{
    UTF16String text;
    text.FromUTF8(m_Text.c_str());
    // The ID is taken before laying out, since scripts run there may destroy this element.
    // Afterwards the resolved pointer is compared with this and no member is read; on null the
    // callers return without touching the object.
    const int32_t elementID = GetInstanceID();
    TextMeshGenerator* generator = TextMeshGenerator::Get(text, &font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                                                          m_LineSpacing, m_RichText, m_PixelCorrect, m_Color,
                                                          m_FontSize, m_FontStyle);
    return ResolveInstanceIDAs<GUIText>(elementID) == this ? generator : nullptr;
}

Vector2f GUIText::GetBlockOffset(const TextMeshGenerator& generator) const
{
    // Bounds of 100 by 20 pass a rectangle of -100 by 40. Drawing and GetScreenRect share this
    // offset.
    const Rectf& bounds = generator.GetBounds();
    return TextMeshGenerator::GetTextOffset(generator, Rectf(0.0f, 0.0f, -bounds.width, 2.0f * bounds.height));
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    Font* font = GetFontAndMaterial().first;
    if (font == nullptr)
        return;
    TextMeshGenerator* generator = GetGenerator(*font);
    if (generator == nullptr || generator->GetMesh() == nullptr || generator->GetMesh()->GetIndexCount() == 0)
        return;
    // Taken after laying out, which may have run scripts that destroyed the material or changed the font.
    font = generator->GetFont();
    Material* material = GetFontAndMaterial().second;
    GfxDevice* device = CurrentGfxDevice();
    const Transform* transform = QueryComponent<Transform>();
    if (font == nullptr || material == nullptr || device == nullptr || transform == nullptr)
        return;
    DeviceMatricesSaver saver(*device);
    Vector2f offset = GetBlockOffset(*generator);
    const float w = generator->GetBounds().width;
    // Alignment 1 moves the text by half the block's width and 2 by all of it: a block 25 wide
    // moves 12.5, rounded to 13 when pixel correct, or 25.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundHalfUp(w * 0.5f) : w * 0.5f;
    else if (m_Alignment == 2)
        offset.x += w;
    const Vector3f p = transform->GetPosition();
    Matrix4x4f placement;
    if (m_PixelCorrect)
    {
        SetDeviceOrthoForRect(Rectf(0, 0, cameraRect.width, cameraRect.height), *device, true, false);
        // Position 0.5 on a camera 801 wide with a pixel offset of 3 is 403.5, which rounds to
        // 404.
        const float tx = RoundHalfUp(p.x * cameraRect.width + m_PixelOffset.x);
        const float ty = RoundHalfUp(p.y * cameraRect.height + m_PixelOffset.y);
        placement = GUITextPlacement(tx + offset.x, ty + offset.y, 1.0f, -1.0f);
    }
    else
    {
        Matrix4x4f projection;
        // Makes the viewport 1 by 1, so the transform's position is a fraction of it.
        projection.SetOrtho(0, 1, 0, 1, -1, 100);
        device->SetProjectionMatrix(projection);
        const Vector3f s = transform->GetLossyScale();
        // A pixel scale of 0.1 gives k 0.005, so at scale 1 a block 100 wide covers half the
        // viewport.
        const float k = font->GetPixelScale() * 0.05f;
        const float sx = s.x * k, sy = -s.y * k;
        // With a positive s.y, sy is negative, so subtracting offset.y * sy moves the text the
        // same way as adding offset.y does in the pixel-correct branch.
        placement = GUITextPlacement(p.x + offset.x * sx, p.y - offset.y * sy, sx, sy);
    }
    device->SetViewMatrix(placement.GetPtr());
    const int passCount = material->GetPassCount();
    // A pass for which SetPass returns null is skipped, and the later ones still draw.
    for (int pass = 0; pass < passCount; ++pass)
        if (const VertexChannelAssigns* channels = material->SetPass(pass))
            TextMeshGenerator::Render(*generator, *channels);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    if (m_Text.empty())
        return Rectf(0, 0, 0, 0);
    Font* font = GetFontAndMaterial().first;
    if (font == nullptr)
        return Rectf(0, 0, 0, 0);
    TextMeshGenerator* generator = GetGenerator(*font);
    if (generator == nullptr)
        return Rectf(0, 0, 0, 0);
    font = generator->GetFont();
    const Transform* transform = QueryComponent<Transform>();
    if (font == nullptr || transform == nullptr)
        return Rectf(0, 0, 0, 0);
    const Vector2f offset = GetBlockOffset(*generator);
    const float w = generator->GetBounds().width, h = generator->GetBounds().height;
    // Works from the window's size, not the rectangle passed in, to match GUILayer::HitTest, which
    // scales its point by the same window.
    const Rectf window = RenderManagerInstance().GetWindowRect();
    const Vector3f p = transform->GetPosition();
    Rectf rect;
    if (m_PixelCorrect)
    {
        const float tx = RoundHalfUp(window.width * p.x + m_PixelOffset.x);
        const float ty = RoundHalfUp(window.height * p.y + m_PixelOffset.y);
        rect = Rectf(tx + offset.x, ty + offset.y, w, -h);
    }
    else
    {
        const Vector3f s = transform->GetLossyScale();
        const float k = font->GetPixelScale() * 0.05f;
        const float sx = s.x * k, sy = -s.y * k;
        rect = Rectf(window.width * (p.x + offset.x * sx), window.height * (p.y - offset.y * sy),
                     window.width * w * sx, window.height * h * sy);
    }
    // HitTest finds nothing in a negative height, so the rectangle is turned over: y 50 with
    // height -20 becomes y 30 with height 20, the same area.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

void AddClassCallbacks_GUIText()
{
    RegisterClassCallbacks(GUIText::kClassID, &GUIText::RegisterClass, nullptr, nullptr, nullptr);
}
