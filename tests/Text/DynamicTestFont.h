#pragma once
// A dynamic font over an installed face, as the import would make it, for tests, benchmarks and
// fuzz targets: a new glyph texture, the face's bytes, and Liberation Sans's line metrics (its
// line height and ascender over its 2048 units) at the font's size.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

#include <fstream>
#include <iterator>
#include <string>

namespace fonttest
{
inline constexpr char kLatinFacePath[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";
inline constexpr char kChineseFacePath[] = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Null when the face's file cannot be read. A material given draws the font and shows its texture.
inline Font* NewDynamicTestFont(const char* path, int size, Material* material = nullptr)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return nullptr;
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(size);
    font->GetFontNames() = {path};
    font->SetLineSpacing(static_cast<float>(size) * 2355.0f / 2048.0f);
    font->SetAscent(static_cast<float>(size) * 1854.0f / 2048.0f);
    font->SetTexture(texture);
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    if (material != nullptr)
    {
        material->SetTexture(Fragmora::PropertyID("_MainTex"), texture);
        font->SetMaterial(material);
    }
    font->AfterLoad(0);
    return font;
}
}
