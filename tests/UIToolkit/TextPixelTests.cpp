// Texts drawn by the canvas manager through the OpenGL ES 3.0 device on Mesa with the content
// folder's "UI/Default Font": a Latin label in Liberation Sans and a Chinese one in WenQuanYi Micro
// Hei, each with a shadow and an outline. Each frame is written as PNG, clean under pngcheck, and
// ImageMagick's compare finds no pixel that differs by more than 1% from the same glyph quads drawn
// in raw GL from the font texture's own coverage.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Managed/UI/Graphics/VertexEffects.tav.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "Runtime/Text/Font.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "tests/Text/DynamicTestFont.h"
#include "tests/UIToolkit/ToolkitPixelTest.h"

#include <array>
#include <string>
#include <vector>

namespace
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;

constexpr ovrintest::FrameSize kFrame{96, 32};

class TextPixelTest : public uitest::ToolkitPixelTest
{
protected:
    void SetUp() override
    {
        m_Frame = kFrame;
        ToolkitPixelTest::SetUp();
        m_FontShader = CreateObjectFromCode<Shader>();
        m_Tree->scene.Track(*m_FontShader);
        ASSERT_TRUE(m_FontShader->SetScript(FindContentShaderText("UI-DefaultFont.shader")));
    }
    // A label of the face at path, centred at canvas x, white over a shadow and a black outline.
    Ref<ui::Text> MakeLabel(const char* path, const char* text, float x)
    {
        Ref<ui::Text> label = MakePlainLabel(path, text, x, m_Canvas.Get());
        Ref<engine::GameObject> go = label->get_gameObject();
        Ref<ui::Shadow> shadow = engine::ComponentAs<ui::Shadow>(go->AddComponent(engine::TypeObjectOf<ui::Shadow>()).Get());
        shadow->set_effectColor(engine::Color{0, 0, 1, 0.5f});
        shadow->set_effectDistance(engine::Vector2{2, -2});
        Ref<ui::Outline> outline = engine::ComponentAs<ui::Outline>(go->AddComponent(engine::TypeObjectOf<ui::Outline>()).Get());
        outline->set_effectColor(engine::Color{1, 0, 0, 1});
        return label;
    }
    // A 48 x 32 label of the face at path under parent, centred at its x, in white.
    Ref<ui::Text> MakePlainLabel(const char* path, const char* text, float x, engine::GameObject* parent)
    {
        Material* material = Material::CreateMaterialForShader(m_FontShader, 0);
        m_Tree->scene.Track(*material);
        ::Font* font = fonttest::NewDynamicTestFont(path, 16, material);
        EXPECT_NE(font, nullptr) << path;
        m_Made.push_back(static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(font))));
        m_Made.push_back(static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(static_cast<::Texture*>(font->GetTexture())))));
        auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("label"));
        go->get_transform()->SetParent(parent->get_transform(), false);
        m_Made.push_back(go.Get());
        Ref<ui::Text> label = engine::ComponentAs<ui::Text>(go->AddComponent(engine::TypeObjectOf<ui::Text>()).Get());
        Ref<engine::RectTransform> rect = label->get_rectTransform();
        rect->set_anchorMin(engine::Vector2{0.5f, 0.5f});
        rect->set_anchorMax(engine::Vector2{0.5f, 0.5f});
        rect->set_anchoredPosition(engine::Vector2{x, 0});
        rect->set_sizeDelta(engine::Vector2{48, 32});
        label->set_font(engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(font))));
        label->set_material(static_cast<engine::Material*>(ToManagedObject(ObjectToScriptingWrapper(material))));
        label->set_alignment(engine::TextAnchor::MiddleCenter);
        label->set_text(tavrec::vm::String::New(text));
        return label;
    }

    // The label's quads as its renderer holds them (effects' copies first), each drawn from the
    // font texture's bytes at the quad's corners, in the frame's pixels.
    void AddRawQuads(ui::Text* label, std::vector<ovrintest::RawTexturedQuad>& quads, ovrintest::RawTexture& texture)
    {
        ::Font* font = static_cast<::Font*>(ScriptingObjectGetNativePointer(ToScriptingObject(label->get_font().Get())));
        ::Texture2D* glyphs = static_cast<::Texture2D*>(static_cast<::Texture*>(font->GetTexture()));
        texture.width = glyphs->GetDataWidth();
        texture.height = glyphs->GetDataHeight();
        // The glyphs live only in the device's texture: its coverage, as white of that alpha.
        texture.rgba = ReadTexture(glyphs->GetTextureID(), texture.width, texture.height);
        for (size_t texel = 0; texel < texture.rgba.size(); texel += 4)
            texture.rgba[texel] = texture.rgba[texel + 1] = texture.rgba[texel + 2] = 255;
        const CanvasRenderer& renderer =
            *static_cast<CanvasRenderer*>(ScriptingObjectGetNativePointer(ToScriptingObject(label->get_canvasRenderer().Get())));
        const UIVertex* vertices = renderer.GetVertices();
        // The vertices are in the label's space: its centre sits at its anchored position.
        const float centreX = kFrame.width / 2.0f + label->get_rectTransform()->get_anchoredPosition().x;
        ASSERT_GT(renderer.GetVertexCount(), 0);
        ASSERT_EQ(renderer.GetVertexCount() % 4, 0);
        for (int i = 0; i < renderer.GetVertexCount(); i += 4)
        {
            // Corners: upper left, upper right, lower right, lower left.
            const UIVertex& upperLeft = vertices[i];
            const UIVertex& lowerRight = vertices[i + 2];
            ASSERT_EQ(upperLeft.uv0.y, vertices[i + 1].uv0.y) << "a glyph stored turned in the texture at quad " << i / 4;
            ovrintest::RawTexturedQuad quad;
            quad.texture = &texture;
            quad.left = upperLeft.position.x + centreX;
            quad.right = lowerRight.position.x + centreX;
            quad.top = kFrame.height / 2.0f - upperLeft.position.y;
            quad.bottom = kFrame.height / 2.0f - lowerRight.position.y;
            quad.uLeft = upperLeft.uv0.x, quad.uRight = lowerRight.uv0.x;
            quad.vTop = upperLeft.uv0.y, quad.vBottom = lowerRight.uv0.y;
            const ColorRGBA32 colour = upperLeft.color;
            quad.color[0] = colour.r / 255.0f, quad.color[1] = colour.g / 255.0f, quad.color[2] = colour.b / 255.0f;
            quad.color[3] = colour.a / 255.0f;
            quads.push_back(quad);
        }
    }

    Shader* m_FontShader = nullptr;
};

TEST_F(TextPixelTest, ALatinAndAChineseLabelWithAShadowAndAnOutline)
{
    Ref<ui::Text> latin = MakeLabel(fonttest::kLatinFacePath, "Ab", -24);
    Ref<ui::Text> chinese = MakeLabel(fonttest::kChineseFacePath, "\xE4\xBD\xA0\xE5\xA5\xBD", 24); // 你好
    engine::Canvas::SendWillRenderCanvases();
    const std::vector<uint8_t> drawn = DrawOverlays();
    std::vector<ovrintest::RawTexturedQuad> quads;
    ovrintest::RawTexture latinGlyphs, chineseGlyphs;
    AddRawQuads(latin.Get(), quads, latinGlyphs);
    AddRawQuads(chinese.Get(), quads, chineseGlyphs);
    // Ten copies of every quad: the outline's four offsets of the shadowed list, then that list
    // (each quad's shadow, then the quad).
    EXPECT_EQ(quads.size() % 10, 0u);
    ovrintest::ExpectSceneMatches(drawn, ovrintest::RawTexturedQuadsFrame(quads.data(), int(quads.size()), kFrame), m_Folder,
                                  "labels-latin-chinese", kFrame);
    EXPECT_EQ(GLErrorCount(), 0);
}

// An input field over a white image, edited in place (a desktop platform): its caret is one
// pixel wide in the text's colour, and its selection over white is the selection colour blended
// at its alpha, (190, 218, 255).
TEST_F(TextPixelTest, AnInputFieldsCaretAndSelectionOverWhite)
{
    SetRuntimePlatformForTesting(2);
    auto host = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("event system"));
    m_Made.push_back(host.Get());
    Ref<engine::eventsystems::EventSystem> system =
        engine::ComponentAs<engine::eventsystems::EventSystem>(host->AddComponent(engine::TypeObjectOf<engine::eventsystems::EventSystem>()).Get());
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("field"));
    go->get_transform()->SetParent(m_Canvas->get_transform(), false);
    m_Made.push_back(go.Get());
    Ref<ui::Image> body = engine::ComponentAs<ui::Image>(go->AddComponent(engine::TypeObjectOf<ui::Image>()).Get());
    body->get_rectTransform()->set_sizeDelta(engine::Vector2{static_cast<float>(kFrame.width), static_cast<float>(kFrame.height)});
    body->set_material(m_Material.Get());
    Ref<ui::Text> label = MakePlainLabel(fonttest::kLatinFacePath, "", 0, go.Get());
    label->set_color(engine::Color{0, 0, 0, 1});
    Ref<ui::InputField> field = engine::ComponentAs<ui::InputField>(go->AddComponent(engine::TypeObjectOf<ui::InputField>()).Get());
    field->set_textComponent(label);
    field->set_caretBlinkRate(0);
    // The body stays white: the field's colour tint would fade it toward the selected colour at
    // whatever pace the clock, which earlier tests of the program leave set, gives.
    field->set_transition(ui::Selectable::Transition::None);
    field->ActivateInputField();
    GetLateBehaviourManager()->Update();
    ASSERT_TRUE(field->get_isFocused());

    // Pixels of a row (bottom row first), as RGB; both quads hang from the label's top edge, 16
    // canvas units above the middle.
    auto row = [&](const std::vector<uint8_t>& frame, int y) {
        std::vector<std::array<int, 3>> pixels;
        for (int x = 0; x < kFrame.width; ++x)
        {
            const uint8_t* p = &frame[(static_cast<size_t>(y) * kFrame.width + x) * 4];
            pixels.push_back({p[0], p[1], p[2]});
        }
        return pixels;
    };
    engine::Canvas::SendWillRenderCanvases();
    // The fixture's built-in default material has no shader: the caret object draws with the
    // fixture's "UI/Default", as the body does.
    Ref<engine::CanvasRenderer> caretRenderer = field->m_CachedInputRenderer;
    ASSERT_NE(caretRenderer.Get(), nullptr);
    caretRenderer->SetMaterial(m_Material.Get(), engine::Texture2D::get_whiteTexture());
    const std::vector<uint8_t> caret = DrawOverlays();
    int dark = 0;
    for (const auto& pixel : row(caret, kFrame.height / 2 + 8))
    {

        if (pixel != std::array<int, 3>{255, 255, 255})
        {
            ++dark;
            EXPECT_LE(pixel[0] + pixel[1] + pixel[2], 3) << "the caret is the text's black";
        }
    }
    EXPECT_EQ(dark, 1) << "the caret is one pixel wide";

    // A selected value whose glyphs are clear: only the selection shows over the white body.
    label->set_color(engine::Color{0, 0, 0, 0});
    field->set_text(tavrec::vm::String::New("MMMM"));
    field->MoveTextStart(false);
    field->MoveTextEnd(true);
    engine::Canvas::SendWillRenderCanvases();
    const std::vector<uint8_t> selection = DrawOverlays();
    int selected = 0;
    for (const auto& pixel : row(selection, kFrame.height / 2 + 8))
    {
        if (pixel == std::array<int, 3>{255, 255, 255})
            continue;
        ++selected;
        EXPECT_NEAR(pixel[0], 190, 1);
        EXPECT_NEAR(pixel[1], 218, 1);
        EXPECT_NEAR(pixel[2], 255, 1);
    }
    EXPECT_GT(selected, 8) << "four selected letters";
    EXPECT_EQ(GLErrorCount(), 0);
    SetRuntimePlatformForTesting(-1);
}
}
