// Layout inputs from outside: markup text, sizes, extents, tab size, alignment and best-fit bounds,
// through TextGenerator::Populate and the text mesh cache, over a dynamic font on Liberation Sans.
// Nothing crashes, and finite settings give finite vertices, cursors and bounds.
// Slow per input by nature (about seven thousand a second): each input lays its text out twice (the
// generator and the text mesh cache) over a real face, FreeType rasterising the glyphs at the sizes
// it reads.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/UTF16String.h"
#include "fuzz/Text/TextFuzzStart.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The settings header: fixed-size fields read in order, the rest of the input is the text.
struct LayoutInput
{
    int16_t fontSize;
    int16_t minSize;
    int16_t maxSize;
    int8_t tabSize;
    uint8_t alignment;
    uint8_t anchor;
    uint8_t flags; // 1 rich text, 2 best fit, 4 vertical overflow, 8 horizontal overflow, 16 update bounds, 32 out of bounds, 64 pixel correct
    uint8_t style;
    uint8_t padding;
    float lineSpacing;
    float extentsX;
    float extentsY;
    float pivotX;
    float pivotY;
    float wrapWidth;
};

bool Finite(float v)
{
    return std::isfinite(v);
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Font* font = [] {
        StartTextAreasForFuzzing();
        InstallDynamicFontServices();
        static NullGfxDevice device;
        SetCurrentGfxDevice(&device);
        Font* made = CreateObjectFromCode<Font>();
        made->SetConvertCase(Font::kDynamicConvertCase);
        made->SetFontSize(16);
        // Held here too: the leak check cannot see the font's reference to it.
        static Texture2D* const texture = NewTexture2DObject(0, kMemTexture);
        made->SetTexture(PPtr<Texture>(texture));
        std::string bytes;
        ReadFileToString(&bytes, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
        made->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
        made->GetFontNames().push_back("Arial");
        made->AfterLoad(1);
        DynamicFontTextureHooks hooks = GetDynamicFontTextureHooks();
        hooks.rebuildTextMeshes = &TextMeshGenerator::Flush;
        SetDynamicFontTextureHooks(hooks);
        return made;
    }();
    SetPrintfHook(DiscardConsoleOutput);
    LayoutInput in{};
    if (size < sizeof(in))
        return 0;
    std::memcpy(&in, data, sizeof(in));
    const std::string text(reinterpret_cast<const char*>(data + sizeof(in)), size - sizeof(in));
    // Sizes beyond a few hundred pixels only make each run slow.
    in.fontSize = int16_t(in.fontSize % 200);
    in.minSize = int16_t(in.minSize % 200);
    in.maxSize = int16_t(in.maxSize % 200);
    const bool finite = Finite(in.lineSpacing) && Finite(in.extentsX) && Finite(in.extentsY) && Finite(in.pivotX) &&
                        Finite(in.pivotY) && Finite(in.wrapWidth) && std::fabs(in.lineSpacing) < 1e6f &&
                        std::fabs(in.extentsX) < 1e6f && std::fabs(in.extentsY) < 1e6f &&
                        std::fabs(in.pivotX) < 1e6f && std::fabs(in.pivotY) < 1e6f && std::fabs(in.wrapWidth) < 1e6f &&
                        in.lineSpacing != 0.0f;

    TextGenerator record;
    TextGenerator::Populate(record, text.c_str(), font, ColorRGBA32(255, 255, 255, 255), in.fontSize, in.lineSpacing,
                            in.style & 3, in.flags & 1, in.flags & 2, in.minSize, in.maxSize, (in.flags >> 2) & 1,
                            (in.flags >> 3) & 1, in.flags & 16, in.anchor % 10, Vector2f(in.extentsX, in.extentsY),
                            Vector2f(in.pivotX, in.pivotY), in.flags & 32);
    Check(record.valid);
    Check(record.vertices.Size() == uint32_t(record.vertexCount));
    if (finite)
    {
        for (const UIVertex& vertex : record.vertices)
            Check(Finite(vertex.position.x) && Finite(vertex.position.y) && Finite(vertex.uv0.x) &&
                  Finite(vertex.uv0.y));
        for (const UICharInfo& character : record.characters)
            Check(Finite(character.cursorPos.x) && Finite(character.cursorPos.y) && Finite(character.charWidth));
    }

    UTF16String units;
    units.FromUTF8(text.c_str());
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(units, font, in.anchor % 10, in.alignment % 5, in.wrapWidth, float(in.tabSize),
                               in.lineSpacing, in.flags & 1, in.flags & 64, ColorRGBA32(255, 255, 255, 255),
                               in.fontSize, in.style & 3);
    Check(generator != nullptr);
    if (finite)
    {
        const Rectf& bounds = generator->GetBounds();
        Check(Finite(bounds.x) && Finite(bounds.y) && Finite(bounds.width) && Finite(bounds.height));
        for (const Vector2f& cursor : generator->GetCursorPositions())
            Check(Finite(cursor.x) && Finite(cursor.y));
        const Vector2f at = TextMeshGenerator::GetCursorPosition(*generator, Rectf(0, 0, 100, 100), int32_t(in.padding) - 8);
        Check(Finite(at.x) && Finite(at.y));
    }
    TextMeshGenerator::Flush();
    return 0;
}
