#include "Runtime/Text/TextMesh.h"

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/Math/AABB.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/UTF16String.h"

#include <vector>

OVRIN_IMPLEMENT_OBJECT_CLASS(TextMesh)

namespace
{
// TextMesh's own reference to the built-in font, looked up while empty.
PPtr<Font> s_TextMeshDefaultFont;

MeshRenderer* ExactMeshRenderer(const GameObject& gameObject)
{
    return static_cast<MeshRenderer*>(gameObject.FindComponentOfClassID(MeshRenderer::kClassID));
}

void OnTextMeshDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<TextMesh*>(receiver)->AttachMeshToRenderer();
}
} // namespace

TextMesh::TextMesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

TextMesh::~TextMesh() = default;

template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    TransferAlignedString(transfer, m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Color, "m_Color");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(TextMesh)

void TextMesh::Reset()
{
    Super::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

void TextMesh::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    // The hand-over may run code that destroys this component: look it up again.
    const int32_t id = GetInstanceID();
    AttachMeshToRenderer();
    if (TextMesh* alive = ResolveInstanceIDAs<TextMesh>(id))
        alive->RebuildMesh();
}

void TextMesh::SetText(const std::string& text)
{
    if (text == m_Text)
        return;
    m_Text = text;
    RebuildMesh();
}

void TextMesh::SetColor(ColorRGBA32 color)
{
    if (color == m_Color)
        return;
    m_Color = color;
    RebuildMesh();
}

void TextMesh::SetFont(Font* font)
{
    m_Font = font;
}

Font* TextMesh::GetFont() const
{
    return m_Font.Resolve();
}

Mesh* TextMesh::GetOrCreateMesh()
{
    if (Mesh* mesh = m_Mesh.Get())
        return mesh;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kMemGeometry, 4);
    mesh->SetHideFlags(kHideAndDontSave);
    m_Mesh.Reset(mesh);
    return mesh;
}

Font* TextMesh::FontOrDefault() const
{
    if (Font* font = m_Font.Resolve())
        return font;
    Font* font = s_TextMeshDefaultFont.Resolve();
    if (font == nullptr)
    {
        font = LookUpBuiltinFont();
        s_TextMeshDefaultFont = font;
    }
    return font;
}

void TextMesh::AttachMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (MeshRenderer* renderer = ExactMeshRenderer(*gameObject))
        renderer->SetCachedMesh(PPtr<Mesh>(GetOrCreateMesh()));
}

void TextMesh::RebuildMesh()
{
    GetOrCreateMesh();
    // Without a font there is nothing to lay out or scale by.
    Font* font = FontOrDefault();
    if (font == nullptr)
        return;
    UTF16String text;
    text.FromUTF8(m_Text.c_str());
    const int32_t textMeshID = GetInstanceID(), fontID = font->GetInstanceID();
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(text, font, m_Anchor, m_Alignment, 0.0f, m_TabSize, m_LineSpacing, m_RichText,
                               false, m_Color, m_FontSize, m_FontStyle);
    // Laying out may rebuild the font texture, whose notice runs scripts that may destroy this text
    // mesh, its font or its mesh: look each up again.
    if (ResolveInstanceIDAs<TextMesh>(textMeshID) != this)
        return;
    font = ResolveInstanceIDAs<Font>(fontID);
    if (font == nullptr || generator == nullptr || generator->GetMesh() == nullptr)
        return;
    Mesh* mesh = GetOrCreateMesh();
    const float W = generator->GetBounds().width, H = generator->GetBounds().height;
    Vector2f offset = TextMeshGenerator::GetTextOffset(*generator, Rectf(0, 0, -W, 2.0f * H));
    if (m_Alignment == 1)
        offset.x += W * 0.5f;
    else if (m_Alignment == 2)
        offset.x += W;
    const float s = font->GetPixelScale() * m_CharacterSize;
    Matrix4x4f placement;
    placement.SetTranslate(Vector3f(offset.x * s, offset.y * s, m_OffsetZ));
    placement.Get(0, 0) = s;
    placement.Get(1, 1) = -s;
    placement.Get(2, 2) = s;
    mesh->CopyTransformedFrom(*generator->GetMesh(), placement);
    AABB bounds;
    TransformAABB(generator->GetMesh()->GetBounds(), placement, bounds);
    mesh->SetBounds(bounds);

    const GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = ExactMeshRenderer(*gameObject))
        renderer->SetCachedMesh(PPtr<Mesh>(mesh));
}

void TextMesh::RebuildAll()
{
    // Rebuilding may request glyphs, which may rebuild the font texture again: walk the IDs.
    std::vector<int> ids;
    Object::FindInstanceIDsOfClassID(TextMesh::kClassID, &ids, false);
    for (int32_t id : ids)
        if (TextMesh* textMesh = ResolveInstanceIDAs<TextMesh>(id))
            textMesh->RebuildMesh();
}

void TextMesh::InitializeClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(TextMesh::kClassID, kMsgOnDidAddComponent, &OnTextMeshDidAddComponent, 0);
}

void AddClassCallbacks_TextMesh()
{
    RegisterClassCallbacks(TextMesh::kClassID, &TextMesh::RegisterClass, &TextMesh::InitializeClass, nullptr,
                           nullptr);
}
