#include "Managed/UIKit/NGUIText.tav.h"

#include "Managed/UIKit/KitStrings.h"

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

void NGUIText::MeasureGlyphs(StringRef text, GlyphWidthTable& table)
{
    Ref<ovrinengine::Font> font = dynamicFont;
    if (!ovrinengine::Object::op_Implicit(font) || text.Get() == nullptr)
        return;
    const int32_t size = finalSize > 0 ? int32_t(finalSize) : int32_t(fontSize);
    font->RequestCharactersInTexture(text, size, fontStyle);
    for (char16_t c : ViewOf(text))
        if (!table.Has(c))
        {
            ovrinengine::CharacterInfo info{};
            table.Add(c, font->GetCharacterInfo(c, info, size, fontStyle) ? info.width : 0.0f);
        }
}

bool NGUIText::Wrap(StringRef text, StringRef& finalText, WrapMode mode)
{
    GlyphWidthTable table;
    MeasureGlyphs(text, table);
    return WrapMeasured(text, table, finalText, mode);
}

bool NGUIText::WrapMeasured(StringRef text, const GlyphWidthTable& table, StringRef& finalText, WrapMode mode)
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
    std::u16string wrapped;
    const bool fits = uikit::WrapText(ViewOf(text), float(int32_t(rectWidth)), lines, mode, &GlyphWidthTable::Advance, &table, wrapped);
    finalText = ManagedOf(wrapped);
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
