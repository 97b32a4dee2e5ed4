/*
 * Draws GUI textures and text cut to the current clip rectangle without a scissor: a matrix maps
 * positions onto a small alpha mask whose border is transparent. Setting the clip only writes that
 * matrix to the device, and the draws that follow use the clip materials. Mask, materials and
 * default font are found through instance IDs on each request and made again if they have gone.
 * The style drawing reaches all of this through the hooks installed at the end, which name
 * textures by ID.
 */
#include "Runtime/IMGUI/GUISkinDrawing.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

#include <cstring>

namespace
{
constexpr unsigned kHiddenDontSave = 13;
constexpr int kFilterPoint = 0;
constexpr int kWrapClamp = 1;

// Instance IDs: an object unloaded behind them is looked up again.
PPtr<Texture2D> s_ClipTexture;
PPtr<Material> s_TextureClipMaterial;
PPtr<Material> s_TextClipMaterial;
PPtr<Font> s_DefaultFont;
Font* s_DefaultFontFound = nullptr;
uint64_t s_DefaultFontFoundAt = 0;
bool s_DefaultFontFailureLogged = false;

void FillClipTexturePixel(uint8_t* pixel, int x, int y, int width, int height)
{
    *pixel = x != 0 && y != 0 && x != width - 1 && y != height - 1 ? 255 : 0;
}

// Answers from the slot while its material is alive. When the shader is not found the slot stays
// empty, so the next call tries again.
Material* MaterialOfBuiltinShader(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot.Resolve())
        return material;
    Shader* shader = FindBuiltinShader(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterialForShader(shader, kHiddenDontSave);
    slot = material;
    // Makes sure the mask exists and is bound as soon as there is a material that samples it.
    GetGUIClipTexture();
    return material;
}

int ClipMatrixSlot()
{
    // The name is searched for once and the index kept for the rest of the run. A result of -1
    // makes SetGUIClipRect do nothing.
    static const int slot = []
    {
        for (int i = 0; i < kBuiltinMatrixCount; ++i)
            if (const char* name = BuiltinMatrixParamName(i);
                name != nullptr && std::strcmp(name, "_GUIClipTextureMatrix") == 0)
                return i;
        return -1;
    }();
    return slot;
}

Texture* TextureOfID(int32_t textureID)
{
    return ResolveInstanceIDAs<Texture>(textureID);
}
} // namespace

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* mask = s_ClipTexture.Resolve())
        return mask;
    Texture2D* mask = CreateBuiltinTexture2D(16, 16, kTexFormatAlpha8, false, &FillClipTexturePixel);
    // The slot is left empty on failure, so a later call tries again.
    if (mask == nullptr)
        return nullptr;
    mask->SetFilterMode(kFilterPoint);
    // With clamping, a coordinate beyond 0 to 1 reads the transparent frame, so everything outside
    // the clip rectangle disappears however far away it is. Repeating would show the opaque inside
    // again.
    mask->SetWrapMode(kWrapClamp);
    s_ClipTexture = mask;
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetTexture(Fragmora::PropertyID("_GUIClipTexture"), Fragmora::TexEnvTextureOrNull(mask));
    return mask;
}

Material* GetGUITextureClipMaterial()
{
    return MaterialOfBuiltinShader(s_TextureClipMaterial, "Internal-GUITextureClip.shader");
}

Material* GetGUITextClipMaterial()
{
    return MaterialOfBuiltinShader(s_TextClipMaterial, "Internal-GUITextureClipText.shader");
}

// Scales and shifts x and y separately. For x = 100 and width = 200 the scale is 0.875 / 200 =
// 0.004375 and the shift 0.0625 - 0.4375 = -0.375, so 100 lands on 0.0625 and 300 on 0.9375, the
// inner edges of the one-texel frame.
Matrix4x4f BuildGUIClipMatrix(const Rectf& clip)
{
    Matrix4x4f m;
    std::memset(&m, 0, sizeof(m));
    m.Get(2, 3) = 1;
    m.Get(3, 3) = 1;
    // Not (w > 0) also catches NaN: such a rectangle shows nothing, all of it on texel (0, 0).
    if (!(clip.width > 0) || !(clip.height > 0))
        return m;
    m.Get(0, 0) = 0.875f / clip.width;
    m.Get(1, 1) = 0.875f / clip.height;
    m.Get(0, 3) = 0.0625f - m.Get(0, 0) * clip.x;
    m.Get(1, 3) = 0.0625f - m.Get(1, 1) * clip.y;
    return m;
}

void SetGUIClipRect(const Rectf& clip)
{
    GfxDevice* device = CurrentGfxDevice();
    const int slot = ClipMatrixSlot();
    // Only the device's parameter value changes here, so the clip applies to draws made afterwards
    // and must be set before them.
    if (device != nullptr && slot >= 0)
        device->GetBuiltinParamValues().matrices[slot] = BuildGUIClipMatrix(clip);
}

void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBAf& colour, float left,
                           float right, float top, float bottom)
{
    ColorRGBA32 colour32;
    Object::ColorToRGBA32(colour32, colour);
    Material* material = GetGUITextureClipMaterial();
    if (material == nullptr)
        return;
    DrawGUITextureBordered(rect, texture, int32_t(left), int32_t(right), int32_t(top), int32_t(bottom),
                           colour32, material);
}

void DrawGUITextClipped(const GUIStyle& style, const Rectf& rect, TextMeshGenerator& generator)
{
    GfxDevice* device = CurrentGfxDevice();
    Material* material = GetGUITextClipMaterial();
    if (device == nullptr || material == nullptr)
        return;
    // The style's font comes first; a style without one uses the font the generator was made with.
    Font* font = GetGUIStyleFont(style);
    if (font == nullptr)
        font = generator.GetFont();
    static const int32_t colorID = Fragmora::PropertyID("_Color");
    static const int32_t mainTexID = Fragmora::PropertyID("_MainTex");
    Fragmora::PropertySheet* sheet = material->GetProperties();
    if (sheet == nullptr)
        return;
    material->SetPropertiesChanged();
    // White, so that the material colour does not tint the colours in the text's vertices.
    sheet->SetVectorComponents(colorID, 1, 1, 1, 1);
    Texture* texture = nullptr;
    if (font != nullptr)
    {
        // The font's own texture is preferred, then the main texture of its material. With
        // neither, a null texture is handed on and the draw still goes ahead.
        texture = font->GetTexture().Resolve();
        if (texture == nullptr)
            if (Material* fontMaterial = font->GetMaterial().Resolve())
                texture = fontMaterial->GetTexture(mainTexID);
    }
    sheet->SetTexture(mainTexID, Fragmora::TexEnvTextureOrNull(texture));

    // Copies, taken before the view is replaced and put back at the end, so that whatever is drawn
    // next finds the matrices it had.
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    // The text is placed by a translation in the view matrix, which leaves the vertices alone, so
    // one generator can serve several positions.
    const Vector2f offset = TextMeshGenerator::GetTextOffset(generator, rect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0));
    device->SetViewMatrix(view.GetPtr());
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const VertexChannelAssigns* channels = material->SetPass(pass))
            TextMeshGenerator::Render(generator, *channels);
    device->SetViewMatrix(savedView.GetPtr());
    device->SetWorldMatrix(savedWorld.GetPtr());
}

Font* GetBuiltinDefaultFont()
{
    // Every measure and draw of text in a style without a font asks for it: the font found last is
    // alive while no font was destroyed since (a destroyed font bumps the count), so it is answered
    // without resolving its ID again.
    if (s_DefaultFontFound != nullptr && Font::GetLayoutChangeCount() == s_DefaultFontFoundAt)
        return s_DefaultFontFound;
    // Reached on the first call, after a font was destroyed, or while no font has been found. The
    // ID is tried before the costlier look-up by name.
    Font* font = s_DefaultFont.Resolve();
    if (font == nullptr)
    {
        font = LookUpBuiltinFont();
        s_DefaultFont = font;
    }
    // A null stored here never satisfies the shortcut above, so a missing font is looked for again
    // on each call.
    s_DefaultFontFound = font;
    // Taken after the look-up, which may have read the font.
    s_DefaultFontFoundAt = Font::GetLayoutChangeCount();
    if (font == nullptr)
    {
        // Said once until the font loads.
        if (!s_DefaultFontFailureLogged)
            LogEngineMessage("Couldn't load default font or font material!", 0, "", 0, kLogModeNote, 0);
        s_DefaultFontFailureLogged = true;
        return nullptr;
    }
    s_DefaultFontFailureLogged = false;
    return font;
}

// Must run before styles can draw through these functions. The lambdas capture nothing, so they
// hold no state of their own.
void InstallGUISkinDrawing()
{
    GUIDrawingHooks hooks;
    hooks.setClipRect = &SetGUIClipRect;
    hooks.drawTexture = [](const Rectf& rect, int32_t textureID, const ColorRGBAf& colour, int left,
                           int right, int top, int bottom)
    {
        // The ID is resolved at each draw, so a texture destroyed since the style was set up draws
        // nothing.
        if (Texture* texture = TextureOfID(textureID))
            DrawGUITextureClipped(rect, texture, colour, float(left), float(right), float(top),
                                  float(bottom));
    };
    // Null means there is nothing to draw, for want of text, font or generator, and boundsSize is
    // then left untouched. The pointer is handed out untyped, and the drawText hook casts it back.
    hooks.getTextGenerator = [](const GUITextRequest& request, Vector2f& boundsSize) -> const void*
    {
        Font* font = request.font != nullptr ? request.font : GetBuiltinDefaultFont();
        if (request.text == nullptr || font == nullptr)
            return nullptr;
        TextMeshGenerator* generator = TextMeshGenerator::Get(
            *request.text, font, request.anchor, TextMeshGenerator::kAlignmentFromAnchor, request.wrapWidth,
            16.0f, 1.0f, request.richText, true, ColorRGBA32::FromPacked(request.colour), request.fontSize,
            request.fontStyle);
        if (generator == nullptr)
            return nullptr;
        boundsSize = Vector2f(generator->GetBounds().width, generator->GetBounds().height);
        return generator;
    };
    // The pointer must be a non-null one from getTextGenerator, as it is cast and dereferenced
    // without a test.
    hooks.drawText = [](const GUIStyle& style, const Rectf& rect, const void* generator)
    { DrawGUITextClipped(style, rect, *static_cast<TextMeshGenerator*>(const_cast<void*>(generator))); };
    // On false the size has not been written, so the caller must look at the result first.
    hooks.getImageSize = [](int32_t textureID, Vector2f& size)
    {
        const Texture* texture = TextureOfID(textureID);
        if (texture == nullptr)
            return false;
        size = Vector2f(float(texture->GetDataWidth()), float(texture->GetDataHeight()));
        return true;
    };
    hooks.isTextureAlive = [](int32_t textureID) { return TextureOfID(textureID) != nullptr; };
    // A null font means the built-in one; if that is missing too, the height is 0.
    hooks.getLineHeight = [](Font* font, int32_t fontSize)
    {
        if (font == nullptr)
            font = GetBuiltinDefaultFont();
        return font != nullptr ? font->GetLineSpacing(fontSize) : 0.0f;
    };
    SetGUIDrawingHooks(hooks);
}
