// A text mesh, a GUI text and a GUI texture read from arbitrary bytes as a downloaded bundle's
// file brings them, woken, then laid out and drawn: the text mesh's mesh rebuilt, the two GUI
// elements placed in a camera rectangle from the input and drawn on the null device, with the
// font they read or a real one. No input may crash. Slow per input by nature (hundreds to a few
// thousand a second): each input lays its texts out and rasterises their glyphs anew at the sizes
// it reads, large ones included, as the laid-out texts are dropped after it so that inputs do not
// pile them up.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMesh.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/FuzzScene.h"
#include "fuzz/Text/TextFuzzStart.h"

#include <string>

namespace
{
using fuzzscene::AddTo;
using fuzzscene::MakeActive;
using fuzzscene::ReadPiece;

struct Objects
{
    Font* font;
    Texture2D* fontTexture;
    TextMesh* mesh;
    GUIText* text;
    GUITexture* texture;
};

const Objects& StartOnce()
{
    static const Objects objects = [] {
        SetPrintfHook(DiscardConsoleOutput);
        StartTextAreasForFuzzing();
        InstallDynamicFontServices();
        static NullGfxDevice device;
        SetCurrentGfxDevice(&device);
        Objects made;
        made.font = CreateObjectFromCode<Font>();
        made.font->SetConvertCase(Font::kDynamicConvertCase);
        made.font->SetFontSize(16);
        made.fontTexture = NewTexture2DObject(0, kMemTexture);
        made.font->SetTexture(PPtr<Texture>(made.fontTexture));
        std::string bytes;
        ReadFileToString(&bytes, "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
        made.font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
        made.font->GetFontNames().push_back("Arial");
        made.font->AfterLoad(1);
        made.mesh = &AddTo<TextMesh>(MakeActive("mesh"));
        made.text = &AddTo<GUIText>(MakeActive("text"));
        made.texture = &AddTo<GUITexture>(MakeActive("texture"));
        return made;
    }();
    return objects;
}

float TakeCoordinate(const uint8_t*& data, size_t& size)
{
    return float(fuzzinput::Take<int16_t>(data, size)) / 4.0f;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Objects& objects = StartOnce();
    // Which of the three keep the font they read, the others the real one.
    const uint8_t keepReadFont = fuzzinput::Take<uint8_t>(data, size);
    ReadPiece(*objects.mesh, data, size, 0);
    if ((keepReadFont & 1) == 0)
        objects.mesh->SetFont(objects.font);
    objects.mesh->RebuildMesh();

    ReadPiece(*objects.text, data, size, 0);
    if ((keepReadFont & 2) == 0)
        objects.text->SetFont(objects.font);
    ReadPiece(*objects.texture, data, size, 0);
    const Rectf camera(TakeCoordinate(data, size), TakeCoordinate(data, size), TakeCoordinate(data, size),
                       TakeCoordinate(data, size));
    for (GUIElement* element : {static_cast<GUIElement*>(objects.text), static_cast<GUIElement*>(objects.texture)})
    {
        element->GetScreenRect(camera);
        element->HitTest(Vector2f(TakeCoordinate(data, size), TakeCoordinate(data, size)), camera);
        element->RenderGUIElement(camera);
    }
    // The laid-out texts are cached across frames: each input starts from none.
    TextMeshGenerator::Flush();
    return 0;
}
