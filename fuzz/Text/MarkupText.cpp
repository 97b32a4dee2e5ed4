// Rich-text markup over arbitrary UTF-16 text (the input's byte pairs, or its bytes as UTF-8): the
// changes nest, lie inside the text and bring sizes within the texture limit, the format stack
// never empties, and a dynamic font over Liberation Sans renders what the request asks for.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"
#include "Runtime/Text/RichText.h"
#include "Runtime/Text/UTF16String.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Reads each input's text twice, first as raw UTF-16 units and then as UTF-8 converted to them,
// and puts both through the same check. The check parses the tags, aborts if a change breaks a
// rule, replays the changes on a format stack, and only then hands the same list to the font. The
// font is built on the first call and shared by every later one.
void CheckMarkup(TextUnits text, Font& font, float scale)
{
    static std::vector<FormatChange> changes;
    RichText::ParseTags(text, changes, scale);
    if (!changes.empty() && !RichText::ValidateNesting(changes))
        std::abort();
    FormatStack stack(ColorRGBA32(255, 255, 255, 255), 16, 0);
    int32_t previousStart = 0;
    for (const FormatChange& change : changes)
    {
        // Starts may repeat but not go back, and the end may lie one past the text: with 5 units,
        // start 4 and length 2 pass, length 3 aborts. A negative start already fails against
        // previousStart, which begins at 0, so the casts to size_t see no negative number.
        if (change.start < previousStart || size_t(change.start) >= text.size() || change.length < 0 ||
            size_t(change.start) + size_t(change.length) > text.size() + 1)
            std::abort();
        if (change.format.size < 0 || change.format.size > kLargestTextPixelSize)
            std::abort();
        previousStart = change.start;
        stack.Apply(change);
        if (stack.Depth() == 0)
            std::abort();
    }
    // Depth 1 leaves just the base format the stack was built with.
    if (!changes.empty() && stack.Depth() != 1)
        std::abort();
    font.RequestCharactersInTexture(text, 0, 0, changes);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Font* font = [] {
        RunRuntimeInitEntries();
        InstallDynamicFontServices();
        InitializeFontEngine();
        // Static because its address stays set as the current device after the lambda returns.
        static NullGfxDevice device;
        SetCurrentGfxDevice(&device);
        Font* made = CreateObjectFromCode<Font>();
        made->SetConvertCase(Font::kDynamicConvertCase);
        made->SetFontSize(16);
        made->SetTexture(PPtr<Texture>(NewTexture2DObject(0, kMemTexture)));
        std::string bytes;
        ReadFileToString(&bytes, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
        made->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
        made->GetFontNames().push_back("Arial");
        // Comes last, once the size, texture, data and name are in place.
        made->AfterLoad(1);
        return made;
    }();
    SetPrintfHook(DiscardConsoleOutput);
    if (size < 1)
        return 0;
    // The first byte picks the size tags' scale.
    const float scale = float(data[0]) / 64.0f;
    // The scale runs from 0 to about 3.98, with 64 giving 1.
    ++data;
    --size;

    // An odd last byte is dropped: 7 bytes give 3 units.
    std::vector<uint16_t> units(size / 2);
    if (!units.empty())
        std::memcpy(units.data(), data, units.size() * 2);
    CheckMarkup(units, *font, scale);

    const std::string utf8(reinterpret_cast<const char*>(data), size);
    UTF16String converted;
    converted.FromUTF8(utf8.c_str());
    // The conversion stops at the first zero byte, hence strlen and not size. A UTF-8 byte gives
    // at most one unit: four bytes give two.
    if (size_t(converted.length) > std::strlen(utf8.c_str()))
        std::abort();
    CheckMarkup(TextUnits(converted.data, size_t(converted.length)), *font, scale);
    return 0;
}
