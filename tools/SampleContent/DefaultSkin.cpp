#include "tools/SampleContent/DefaultSkin.h"

#include "Managed/Engine/GUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kImageSize = 16;

bool Contains(const std::string& name, const char* part)
{
    return name.find(part) != std::string::npos;
}

// One fixed style: its images per state (none: no background), text colours, offsets (left, right,
// top, bottom), alignment (TextAnchor) and sizes.
struct StyleLook
{
    const char* name;
    const char* images[GUIStyle::kStateCount];
    bool whiteText;
    int border[4];
    int padding[4];
    int margin[4];
    int overflow[4];
    int alignment;
    bool wordWrap;
    float fixedWidth, fixedHeight;
    bool stretchWidth, stretchHeight;
    float contentOffsetY;
};

constexpr int kUpperLeft = 0, kUpperCenter = 1, kMiddleLeft = 3, kMiddleCenter = 4;

// States in stored order: normal, hover, active, focused, on normal, on hover, on active, on focused.
const StyleLook kLooks[] = {
    {"box", {"box.png"}, false, {6, 6, 6, 6}, {6, 6, 4, 4}, {4, 4, 4, 4}, {}, kUpperCenter, false, 0, 0, true, false, 0},
    {"button",
     {"button.png", "button hover.png", "button active.png", nullptr, "button on.png", "button on hover.png",
      "button active.png"},
     false, {6, 6, 6, 6}, {8, 8, 4, 4}, {4, 4, 4, 4}, {}, kMiddleCenter, false, 0, 0, true, false, 0},
    {"toggle",
     {"toggle.png", "toggle hover.png", "toggle active.png", nullptr, "toggle on.png", "toggle on hover.png",
      "toggle on active.png"},
     false, {14, 0, 14, 0}, {15, 0, 3, 0}, {4, 4, 4, 4}, {-1, 0, -4, 0}, kUpperLeft, false, 0, 0, true, false, 0},
    {"label", {}, false, {}, {4, 4, 3, 3}, {4, 4, 4, 4}, {}, kUpperLeft, true, 0, 0, true, false, 0},
    {"window", {"window.png", nullptr, nullptr, nullptr, "window on.png"}, true, {8, 8, 18, 8}, {8, 8, 20, 5},
     {}, {}, kUpperCenter, false, 0, 0, true, false, -18},
    {"textfield", {"textfield.png", "textfield hover.png", nullptr, "textfield on.png"}, false, {3, 3, 3, 3},
     {3, 3, 3, 3}, {4, 4, 4, 4}, {}, kUpperLeft, false, 0, 0, true, false, 0},
    {"textarea", {"textfield.png", "textfield hover.png", nullptr, "textfield on.png"}, false, {3, 3, 3, 3},
     {3, 3, 3, 3}, {4, 4, 4, 4}, {}, kUpperLeft, true, 0, 0, true, false, 0},
    {"horizontalslider", {"horizontalslider.png"}, false, {3, 3, 0, 0}, {-1, -1, 0, 0}, {4, 4, 4, 4}, {},
     kMiddleLeft, false, 0, 12, true, false, 0},
    {"horizontalsliderthumb", {"slider thumb.png", "slidert humb hover.png", "slider thumb active.png"}, false,
     {4, 4, 0, 0}, {7, 7, 0, 0}, {}, {-1, -1, 0, 0}, kUpperLeft, false, 0, 12, false, false, 0},
    {"verticalslider", {"verticalslider.png"}, false, {0, 0, 3, 3}, {0, 0, -1, -1}, {4, 4, 4, 4}, {}, kUpperLeft,
     false, 12, 0, false, true, 0},
    {"verticalsliderthumb", {"slider thumb.png", "slidert humb hover.png", "slider thumb active.png"}, false,
     {0, 0, 4, 4}, {0, 0, 7, 7}, {}, {0, 0, -1, -1}, kUpperLeft, false, 12, 0, false, false, 0},
    {"horizontalscrollbar", {"horizontal scrollbar.png"}, false, {9, 9, 0, 0}, {}, {4, 4, 1, 4}, {}, kUpperLeft,
     false, 0, 15, true, false, 0},
    {"horizontalscrollbarthumb", {"horizontal scrollbar thumb.png"}, false, {6, 6, 0, 0}, {6, 6, 0, 0}, {},
     {}, kUpperLeft, false, 0, 13, true, false, 0},
    {"horizontalscrollbarleftbutton", {}, false, {}, {}, {}, {}, kUpperLeft, false, 0, 0, false, false, 0},
    {"horizontalscrollbarrightbutton", {}, false, {}, {}, {}, {}, kUpperLeft, false, 0, 0, false, false, 0},
    {"verticalscrollbar", {"vertical scrollbar.png"}, false, {0, 0, 9, 9}, {}, {1, 4, 4, 4}, {}, kUpperLeft,
     false, 15, 0, false, true, 0},
    {"verticalscrollbarthumb", {"vertical scrollbar thumb.png"}, false, {0, 0, 6, 6}, {0, 0, 6, 6}, {}, {},
     kUpperLeft, false, 15, 0, false, true, 0},
    {"verticalscrollbarupbutton", {}, false, {}, {}, {}, {}, kUpperLeft, false, 0, 0, false, false, 0},
    {"verticalscrollbardownbutton", {}, false, {}, {}, {}, {}, kUpperLeft, false, 0, 0, false, false, 0},
    {"scrollview", {}, false, {}, {}, {}, {}, kUpperLeft, false, 0, 0, true, false, 0},
};

RectOffset Offset(const int (&sides)[4])
{
    RectOffset offset;
    offset.m_Left = sides[0];
    offset.m_Right = sides[1];
    offset.m_Top = sides[2];
    offset.m_Bottom = sides[3];
    return offset;
}

void Fill(GUIStyle& style, const StyleLook& look, const std::map<std::string, Texture2D*>& images)
{
    const ColorRGBAf grey(0.9f, 0.9f, 0.9f, 1), white(1, 1, 1, 1);
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
    {
        GUIStyleState& target = style.m_States[state];
        // Hover text is white on every style, as the pointer's highlight.
        target.m_TextColor = look.whiteText || state == GUIStyle::kHover || state == GUIStyle::kOnHover ? white : grey;
        if (look.images[state] == nullptr)
            continue;
        const auto found = images.find(std::string("GameSkin/") + look.images[state]);
        if (found != images.end())
            target.m_Background = PPtr<Texture2D>(found->second);
    }
    style.m_Border = Offset(look.border);
    style.m_Padding = Offset(look.padding);
    style.m_Margin = Offset(look.margin);
    style.m_Overflow = Offset(look.overflow);
    style.m_Alignment = look.alignment;
    style.m_WordWrap = look.wordWrap;
    style.m_FixedWidth = look.fixedWidth;
    style.m_FixedHeight = look.fixedHeight;
    style.m_StretchWidth = look.stretchWidth;
    style.m_StretchHeight = look.stretchHeight;
    style.m_ContentOffset = Vector2f(0, look.contentOffsetY);
}
}

void DrawSkinImage(Texture2D& texture)
{
    const std::string name = texture.GetName();
    if (!texture.InitTexture(kImageSize, kImageSize, kTexFormatARGB32, 0, 1, 0))
        return;
    float shade = 0.5f;
    if (Contains(name, "hover"))
        shade += 0.15f;
    if (Contains(name, "active"))
        shade -= 0.15f;
    if (Contains(name, " on"))
        shade -= 0.1f;
    const bool warning = name == "WarningSign.psd";
    uint8_t* pixels = texture.GetRawImageData();
    for (int y = 0; y < kImageSize; ++y)
        for (int x = 0; x < kImageSize; ++x)
        {
            const bool rimX = x == 0 || x == kImageSize - 1, rimY = y == 0 || y == kImageSize - 1;
            const float value = rimX || rimY ? shade * 0.6f : shade;
            const auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            uint8_t* argb = pixels + 4 * (y * kImageSize + x);
            argb[0] = rimX && rimY ? 0 : 255;
            // The warning sign is amber; the panels grey.
            argb[1] = byte(warning ? 1.0f : value);
            argb[2] = byte(warning ? 0.75f : value);
            argb[3] = byte(warning ? 0.0f : value);
        }
}

void FillDefaultSkin(MonoBehaviour& host, MonoScript& skinScript, const std::map<std::string, Texture2D*>& images)
{
    host.SetScript(&skinScript);
    if (!host.IsInstanceBound())
        return;
    auto* skin = static_cast<ovrinengine::GUISkin*>(ToManagedObject(host.GetInstance()));
    // The cache makes the fixed styles the styles are then found by.
    skin->Apply();
    for (const StyleLook& look : kLooks)
    {
        tavrec::vm::Ref<ovrinengine::GUIStyle> style = skin->FindStyle(tavrec::vm::String::New(look.name));
        if (style.Get() != nullptr && style->m_Ptr != nullptr)
            Fill(*style->m_Ptr, look, images);
    }
}
