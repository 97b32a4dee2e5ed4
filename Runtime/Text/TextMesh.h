#pragma once
// TextMesh: a string as 3D geometry. The text is laid out through the text mesh cache, copied into
// a mesh of the component's own (placed by anchor, character size and z offset) and handed to the
// MeshRenderer of the same game object, which draws it like any mesh. It draws nothing itself.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Color.h"

#include <string>

class Font;
class Mesh;

class TextMesh : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(TextMesh, Component, 102)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    TextMesh(MemoryLabel label, ObjectCreationMode mode);
    ~TextMesh() override;

    void Reset() override;
    void AfterLoad(int mode) override;

    // Each rebuilds only when the value changes.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_Text; }
    void SetColor(ColorRGBA32 color);
    ColorRGBA32 GetColor() const { return m_Color; }

    void SetFont(Font* font);
    Font* GetFont() const;
    void SetAnchor(int anchor) { m_Anchor = int16_t(anchor); }
    int GetAnchor() const { return m_Anchor; }
    void SetAlignment(int alignment) { m_Alignment = int16_t(alignment); }
    int GetAlignment() const { return m_Alignment; }
    void SetOffsetZ(float z) { m_OffsetZ = z; }
    float GetOffsetZ() const { return m_OffsetZ; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetTabSize(float size) { m_TabSize = size; }
    float GetTabSize() const { return m_TabSize; }
    void SetFontSize(int size) { m_FontSize = size; }
    int GetFontSize() const { return m_FontSize; }
    void SetFontStyle(int style) { m_FontStyle = style; }
    int GetFontStyle() const { return m_FontStyle; }
    void SetRichText(bool richText) { m_RichText = richText; }
    bool GetRichText() const { return m_RichText; }

    // Lays the text out and refreshes the own mesh and the renderer's hand-over.
    void RebuildMesh();
    // Hands the own mesh to the MeshRenderer of an active game object.
    void AttachMeshToRenderer();
    Mesh* GetOrCreateMesh();
    // m_Font, else the built-in "Arial.ttf"; null when neither is there.
    Font* FontOrDefault() const;

    // Every TextMesh rebuilds (a font finished loading or rebuilt its texture).
    static void RebuildAll();
    static void InitializeClass();

private:
    std::string m_Text;
    PPtr<Font> m_Font;
    float m_OffsetZ = 0.0f;
    int16_t m_Alignment = 0;
    int16_t m_Anchor = 0;
    float m_CharacterSize = 1.0f;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    ColorRGBA32 m_Color{255, 255, 255, 255};
    bool m_RichText = true;
    // Its own hidden mesh, which a destroy of every object (or a script's) may take first.
    OwnedObject<Mesh> m_Mesh;
};

void AddClassCallbacks_TextMesh();
