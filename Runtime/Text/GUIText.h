#pragma once
// GUIText: a screen-space text placed by its game object's transform in the viewport of every camera
// whose GUI layer draws it, laid out through the text mesh cache, and hit-tested by the rectangle its
// text covers.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector2.h"
#include "Runtime/Text/GUIElement.h"

#include <string>
#include <utility>

class Font;
class Material;
class TextMeshGenerator;

class GUIText : public GUIElement
{
    OVRIN_DECLARE_OBJECT_CLASS(GUIText, GUIElement, 132)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;

    void Reset() override;

    // The element's font and material, each falling back to the font's material and the built-in
    // "Arial.ttf" font; either may be null.
    std::pair<Font*, Material*> GetFontAndMaterial();
    Material* GetMaterial() { return GetFontAndMaterial().second; }
    void SetMaterial(Material* material);

    void RenderGUIElement(const Rectf& cameraRect) override;
    // The text's rectangle in window pixels; empty without text or font.
    Rectf GetScreenRect(const Rectf& cameraRect) override;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    void SetFont(Font* font);

private:
    // The cached generator of the element's text and settings; null without text or font. Laying
    // out may rebuild the font texture, whose notice runs scripts: null too when they destroyed this
    // element, and the caller looks up again whatever else it holds.
    TextMeshGenerator* GetGenerator(Font& font);
    // The anchored offset of the laid-out block, before the alignment shift.
    Vector2f GetBlockOffset(const TextMeshGenerator& generator) const;

    std::string m_Text;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_PixelCorrect = true;
    bool m_RichText = true;
    Vector2f m_PixelOffset{0.0f, 0.0f};
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    PPtr<Font> m_Font;
    PPtr<Material> m_Material;
};

void AddClassCallbacks_GUIText();
