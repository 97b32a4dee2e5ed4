#pragma once
// What the text tests share: texts on their own game objects, dynamic fonts over the installed
// Liberation Sans and WenQuanYi faces with a texture behind their material, and a bitmap font whose
// glyphs are worked by hand.

#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Text/Font.h"
#include "tests/Text/DynamicTestFont.h"
#include "tests/Text/LayoutTestFont.h"
#include "tests/UIToolkit/GraphicTestFixture.h"


namespace uitest
{
using fonttest::kChineseFacePath;
using fonttest::kLatinFacePath;

inline constexpr char kFontShader[] =
    "Shader \"UI/Font\" { Properties { _MainTex (\"t\", 2D) = \"white\" {} } SubShader { Pass { ZTest [_ZT] } } }";

class TextTest : public GraphicTest
{
protected:
    // A dynamic font of the face at path, its own size given, drawing from its glyph texture.
    Ref<engine::Font> MakeDynamicFont(const char* path = kLatinFacePath, int size = 16)
    {
        Ref<engine::Material> material = MakeMaterial(kFontShader);
        ::Font* font = fonttest::NewDynamicTestFont(path, size, Native<Material>(material.Get()));
        EXPECT_NE(font, nullptr) << path;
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
