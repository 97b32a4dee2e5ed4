#include "Managed/UIKit/NGUIText.tav.h"

#include "Managed/UIKit/KitStrings.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "Runtime/Text/Font.h"

#include <array>
#include <cstdint>

#include <string>

namespace uikit
{
bool NGUIText::ParseSymbolBody(StringRef text, int32_t& index)
{
    if (index < 0)
        return false;
    const MarkupSymbol symbol = uikit::ParseSymbol(ViewOf(text), size_t(index));
    if (symbol.length == 0)
        return false;
    index += int32_t(symbol.length);
    return true;
}

StringRef NGUIText::StripSymbolsBody(StringRef text)
{
    if (text.Get() == nullptr)
        return nullptr;
    return ManagedOf(uikit::StripSymbols(ViewOf(text)));
}

int32_t NGUIText::LineHeight()
{
    const int32_t size = finalSize > 0 ? int32_t(finalSize) : int32_t(fontSize);
    return size + spacingY;
}

float NGUIText::GetGlyphWidthBody(char16_t ch)
{
    Ref<ovrinengine::Font> font = dynamicFont;
    if (!ovrinengine::Object::op_Implicit(font))
        return 0.0f;
    const int32_t size = finalSize > 0 ? int32_t(finalSize) : int32_t(fontSize);
    ovrinengine::CharacterInfo info{};
    if (!font->GetCharacterInfo(ch, info, size, fontStyle))
    {
        const char16_t one[] = {ch};
        font->RequestCharactersInTexture(String::NewFromUtf16(one, 1), size, fontStyle);
        if (!font->GetCharacterInfo(ch, info, size, fontStyle))
            return 0.0f;
    }
    return info.width;
}

namespace
{
// What the kit has read of a font's glyphs at one size and style, kept while the font's glyph
// records stay as they were: the font's layout version, which is unique to a font and a state of
// its records, and changes whenever its texture is rebuilt. A label laid out again then asks the
// font only for characters it has not seen.
struct KnownGlyphs
{
    uint64_t version = 0; // 0: no font's
    int32_t size = 0;
    int32_t style = 0;
    GlyphTable glyphs;
};
constexpr size_t kKnownFaces = 8;
std::array<KnownGlyphs, kKnownFaces> s_Known;
size_t s_NextReplaced = 0;

// The record of the key; made empty in place of the oldest when there is none (made set then).
KnownGlyphs& KnownFor(uint64_t version, int32_t size, int32_t style, bool& made)
{
    for (KnownGlyphs& known : s_Known)
        if (known.version == version && known.size == size && known.style == style)
        {
            made = false;
            return known;
        }
    KnownGlyphs& known = s_Known[s_NextReplaced];
    s_NextReplaced = (s_NextReplaced + 1) % kKnownFaces;
    known.version = version;
    known.size = size;
    known.style = style;
    known.glyphs.Clear();
    made = true;
    return known;
}

GlyphMetrics MetricsOf(ovrinengine::CharacterInfo info)
{
    GlyphMetrics glyph;
    glyph.advance = info.width;
    glyph.x = info.vert.get_x();
    glyph.y = info.vert.get_y();
    glyph.width = info.vert.get_width();
    glyph.height = info.vert.get_height();
    glyph.u = info.uv.get_x();
    glyph.v = info.uv.get_y();
    glyph.uWidth = info.uv.get_width();
    glyph.vHeight = info.uv.get_height();
    glyph.flipped = info.flipped;
    glyph.drawn = true;
    return glyph;
}

::Font* NativeFont(Ref<ovrinengine::Font> font)
{
    return ovrinengine::Object::op_Implicit(font) ? ScriptingWrapperTo<::Font>(ToScriptingObject(font.Get())) : nullptr;
}
}

const GlyphTable& NGUIText::MeasureGlyphs(StringRef text)
{
    static const GlyphTable kNone;
    Ref<ovrinengine::Font> font = dynamicFont;
    ::Font* native = NativeFont(font);
    if (native == nullptr || text.Get() == nullptr)
        return kNone;
    const int32_t size = finalSize > 0 ? int32_t(finalSize) : int32_t(fontSize);
    const ovrinengine::FontStyle style = fontStyle;
    bool made = false;
    const uint64_t version = native->GetLayoutVersion();
    KnownGlyphs* known = &KnownFor(version, size, int32_t(style), made);
    const std::u16string_view view = ViewOf(text);
    std::u16string missing;
    for (char16_t c : view)
        if (!known->glyphs.Has(c))
            missing.push_back(c);
    if (missing.empty())
        return known->glyphs;
    // The request may rebuild the texture and run the font's scripts, which may lay out other
    // text or destroy the font: everything is looked up again after it.
    font->RequestCharactersInTexture(ManagedOf(missing), size, style);
    native = NativeFont(font);
    if (native == nullptr)
        return kNone;
    if (native->GetLayoutVersion() != version)
    {
        // Rebuilt: the glyphs known before moved, and this text's that were not asked for may be
        // gone, so the whole text is asked for, as a text never seen.
        font->RequestCharactersInTexture(text, size, style);
        native = NativeFont(font);
        if (native == nullptr)
            return kNone;
        missing.assign(view);
    }
    known = &KnownFor(native->GetLayoutVersion(), size, int32_t(style), made);
    if (made)
        missing.assign(view);
    for (char16_t c : missing)
        if (!known->glyphs.Has(c))
        {
            ovrinengine::CharacterInfo info{};
            if (font->GetCharacterInfo(c, info, size, style))
                known->glyphs.Add(c, MetricsOf(info));
            else if (c <= 31)
                // A control character never has a glyph; anything else missing (a request that
                // failed) is asked for again at the next layout.
                known->glyphs.Add(c, GlyphMetrics{});
        }
    return known->glyphs;
}

bool NGUIText::Wrap(StringRef text, StringRef& finalText, WrapMode mode)
{
    return WrapMeasured(text, MeasureGlyphs(text), finalText, mode);
}

bool NGUIText::WrapMeasured(StringRef text, const GlyphTable& table, StringRef& finalText, WrapMode mode)
{
    if (text.Get() == nullptr || text->length == 0)
    {
        finalText = u""_managed;
        return true;
    }
    const int32_t lineHeight = LineHeight() > 0 ? LineHeight() : 1;
    int32_t lines = (int32_t(rectHeight) + spacingY) / lineHeight;
    lines = lines < 1 ? 1 : lines;
    if (maxLines > 0 && maxLines < lines)
        lines = maxLines;
    // Kept between wraps, which run for every label laid out.
    thread_local std::u16string wrapped;
    const bool fits = uikit::WrapText(ViewOf(text), float(int32_t(rectWidth)), lines, mode, &GlyphTable::Advance, &table, wrapped);
    // Most labels fit: their text is kept rather than copied.
    finalText = wrapped == ViewOf(text) ? text : ManagedOf(wrapped);
    return fits;
}

bool NGUIText::WrapTextBody(StringRef text, StringRef& finalText)
{
    return Wrap(text, finalText, WrapMode::Words);
}

bool NGUIText::LTWrapTextBody(StringRef text, StringRef& finalText)
{
    return Wrap(text, finalText, WrapMode::Characters);
}
}
