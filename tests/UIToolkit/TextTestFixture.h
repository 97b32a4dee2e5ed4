#pragma once
// What the text tests share: texts on their own game objects, dynamic fonts over the installed
// Liberation Sans and WenQuanYi faces with a texture behind their material, and a bitmap font whose
// glyphs are worked by hand.

#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "tests/Text/LayoutTestFont.h"
#include "tests/UIToolkit/GraphicTestFixture.h"

#include <fstream>
#include <iterator>
#include <string>

namespace uitest
{
inline constexpr char kLatinFontPath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline constexpr char kChineseFontPath[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

inline constexpr char kFontShader[] =
    "Shader \"UI/Font\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { ZTest [_ZT] } } }";

// A dynamic font of the face at path and its own size, drawing with material from a new glyph
// texture the material shows; its line metrics are Liberation Sans's.
inline ::Font* NewDynamicFont(const char* path, int size, Material* material)
{
    ::Font* font = CreateObjectFromCode<::Font>();
    ::Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(::Font::kDynamicConvertCase);
    font->SetFontSize(size);
    font->GetFontNames() = {path};
    // What the import stores: Liberation Sans's line height and ascender over its 2048 units.
    font->SetLineSpacing(static_cast<float>(size) * 2355.0f / 2048.0f);
    font->SetAscent(static_cast<float>(size) * 1854.0f / 2048.0f);
    font->SetTexture(texture);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(bytes.empty()) << path;
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    material->SetTexture(Fragmora::PropertyID("_MainTex"), texture);
    font->SetMaterial(material);
    font->AfterLoad(0);
    return font;
}

class TextTest : public GraphicTest
{
protected:
    // A dynamic font of the face at path, its own size given, drawing from its glyph texture.
    Ref<engine::Font> MakeDynamicFont(const char* path = kLatinFontPath, int size = 16)
    {
        Ref<engine::Material> material = MakeMaterial(kFontShader);
        ::Font* font = NewDynamicFont(path, size, Native<Material>(material.Get()));
        m_Made.push_back(static_cast<engine::Object*>(ToManagedObject(ObjectToScriptingWrapper(static_cast<::Texture*>(font->GetTexture())))));
        return Wrap(font);
    }
    // The hand-worked static font (tests/Text/LayoutTestFont.h) at its own size.
    Ref<engine::Font> MakeBitmapFont(int size = 10)
    {
        ::Font* font = layouttest::NewHandWorkedFont();
        font->SetFontSize(size);
        return Wrap(font);
    }
    // A text of the font on its own game object under parent, its rectangle (0, 0, width, height)
    // around its pivot.
    Ref<TextProbe> MakeText(engine::Font* font, const char* text, engine::GameObject* parent = nullptr, float width = 200,
                            float height = 50, engine::Vector2 pivot = engine::Vector2{0.5f, 0.5f})
    {
        Ref<TextProbe> label = MakeGraphicOf<TextProbe>("text", parent, width, height, pivot);
        label->set_font(font);
        label->set_text(Text(text));
        return label;
    }
    Ref<engine::Canvas> MakeCanvas(float scaleFactor)
    {
        Ref<engine::GameObject> root = MakeObject("canvas");
        Ref<engine::Canvas> canvas = Add<engine::Canvas>(root.Get());
        canvas->set_scaleFactor(scaleFactor);
        return canvas;
    }
    static ::Font& NativeFont(engine::Font* font) { return *Native<::Font>(font); }

private:
    Ref<engine::Font> Wrap(::Font* font)
    {
        auto managed = static_cast<engine::Font*>(ToManagedObject(ObjectToScriptingWrapper(font)));
        m_Made.push_back(managed);
        return managed;
    }
};
}
