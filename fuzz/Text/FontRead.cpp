// A font read from arbitrary bytes: no input may crash, leak or allocate beyond its bytes. What is
// read writes the same bytes again after a second read; woken, a dynamic one opens its data with
// FreeType and renders what a few requests ask into a texture of its own, on a device that draws
// nothing.
// Slow per input by nature (about eight thousand a second): each input reads and writes the font
// twice, and a dynamic one opens its data with FreeType and rasterises glyphs at three sizes into
// its texture.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontEngine.h"

#include <cstdlib>
#include <vector>

namespace
{
Texture2D* StartOnce()
{
    static Texture2D* texture = [] {
        RunRuntimeInitEntries();
        InstallDynamicFontServices();
        InitializeFontEngine();
        static NullGfxDevice device;
        SetCurrentGfxDevice(&device);
        return NewTexture2DObject(0, kMemTexture);
    }();
    return texture;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Texture2D* texture = StartOnce();
    SetPrintfHook(DiscardConsoleOutput);

    Font* font = CreateObjectFromCode<Font>();
    ReadObjectFromBuffer(*font, data, size, 0);
    if (font->GetCharacterRects().Capacity() * kStoredCharacterInfoSize > size + kStoredCharacterInfoSize ||
        font->GetFontData().Capacity() > size)
        std::abort();

    static std::vector<uint8_t> written, again;
    WriteObjectToBuffer(*font, written, 0);
    Font* copy = CreateObjectFromCode<Font>();
    ReadObjectFromBuffer(*copy, written, 0);
    WriteObjectToBuffer(*copy, again, 0);
    Object::DeleteObject(copy);
    if (written != again)
        std::abort();

    // The stored texture reference names nothing here: the font draws into the target's texture.
    font->SetTexture(PPtr<Texture>(texture));
    font->AfterLoad(1);
    static const uint16_t kText[] = {'A', 'g', ' ', 0x4E2D, 0x6587, 0xFFFF, '\t', 0xD83D, 0xDE00};
    for (int32_t requestSize : {0, 12, 32})
        font->RequestCharactersInTexture(kText, requestSize, requestSize == 32 ? 3 : 0);
    for (uint16_t c : kText)
    {
        Rectf vert, uv;
        bool flipped = false;
        font->HasCharacterInTexture(c, 0, 0);
        font->GetCharacterRenderInfo(c, 12, 1, vert, uv, flipped);
        font->GetCharacterAdvance(c, 0, 0);
    }
    font->GetLineSpacing(24);
    Object::DeleteObject(font);
    return 0;
}
