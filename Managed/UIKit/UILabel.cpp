#include "Managed/UIKit/UILabel.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/KitText.h"
#include "Managed/UIKit/NGUIText.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include "Managed/UIKit/KitStrings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uikit
{
using ovrinengine::Object;

StringRef UILabel::get_text()
{
    return mText;
}

// Null reads as empty, as a label shows it.
void UILabel::set_text(StringRef value)
{
    if (value.Get() == nullptr)
        value = u""_managed;
    if (mText == value)
        return;
    mText = value;
    MarkAsChanged();
}

Ref<ovrinengine::Font> UILabel::get_trueTypeFont()
{
    return mTrueTypeFont;
}

void UILabel::set_trueTypeFont(Ref<ovrinengine::Font> value)
{
    if (ReferenceEquals(mTrueTypeFont, value))
        return;
    mTrueTypeFont = value;
    MarkAsChanged();
}

int32_t UILabel::get_fontSize()
{
    return mFontSize;
}

void UILabel::set_fontSize(int32_t value)
{
    value = value < 1 ? 1 : (value > 256 ? 256 : value);
    SetChanging(mFontSize, value);
}

int32_t UILabel::get_spacingY()
{
    return mSpacingY;
}

void UILabel::set_spacingY(int32_t value)
{
    SetChanging(mSpacingY, value);
}

int32_t UILabel::get_maxLineCount()
{
    return mMaxLineCount;
}

void UILabel::set_maxLineCount(int32_t value)
{
    value = value < 0 ? 0 : value;
    SetChanging(mMaxLineCount, value);
}

UILabel::Overflow UILabel::get_overflowMethod()
{
    return mOverflow;
}

void UILabel::set_overflowMethod(Overflow value)
{
    SetChanging(mOverflow, value);
}

StringRef UILabel::get_processedText()
{
    if (mChanged || mProcessedText.Get() == nullptr)
    {
        ApplyTextSettings();
        StringRef wrapped;
        NGUIText::WrapText(mText, wrapped);
        return wrapped;
    }
    return mProcessedText;
}

Ref<ovrinengine::Material> UILabel::get_materialBody()
{
    return Object::op_Implicit(mTrueTypeFont) ? mTrueTypeFont->get_material() : nullptr;
}

Ref<ovrinengine::Texture> UILabel::get_mainTextureBody()
{
    Ref<ovrinengine::Material> material = get_material();
    return Object::op_Implicit(material) ? material->get_mainTexture() : nullptr;
}

void UILabel::MarkAsChangedBody()
{
    UIWidget::MarkAsChangedBody();
    mProcessedText = nullptr;
}

void UILabel::MakePixelPerfectBody()
{
    // A label's pixel size is that of its text: the rectangle grows to hold it unwrapped.
    const Overflow kept = mOverflow;
    mOverflow = Overflow::ResizeFreely;
    ApplyTextSettings();
    mOverflow = kept;
    // Measured once: the wrap inserts only line breaks, so its characters are the text's.
    const GlyphTable& table = NGUIText::MeasureGlyphs(mText);
    float widest = 0.0f;
    int32_t lines = 1;
    // Storage kept from label to label, as OnFill's: a chat line sizes each of its labels.
    thread_local std::vector<ColouredRun> runs;
    const auto measure = [&](std::u16string_view text) {
        float line = 0.0f;
        widest = 0.0f;
        lines = 1;
        ColourRuns(text, runs);
        for (const ColouredRun& run : runs)
            for (char16_t c : text.substr(run.begin, run.end - run.begin))
                if (c == u'\n')
                {
                    widest = line > widest ? line : widest;
                    line = 0.0f;
                    ++lines;
                }
                else
                    line += table.Find(c).advance;
        widest = line > widest ? line : widest;
    };
    measure(ViewOf(mText));
    // The free rectangle wraps nothing unless a line is wider than it or the lines are more than
    // it or the line limit holds: only then does the wrapped text differ.
    const float lineHeight = float(mFontSize + mSpacingY);
    if (widest > float(int32_t(NGUIText::rectWidth)) || (mMaxLineCount > 0 && lines > mMaxLineCount) ||
        float(lines) * lineHeight > float(NGUIText::rectHeight) + float(mSpacingY))
    {
        StringRef wrapped;
        NGUIText::WrapMeasured(mText, table, wrapped, WrapMode::Words);
        measure(ViewOf(wrapped));
    }
    set_width(int32_t(widest + 0.999f));
    set_height(lines * (mFontSize + mSpacingY) - mSpacingY);
}

void UILabel::ApplyTextSettings()
{
    NGUIText::dynamicFont = mTrueTypeFont;
    NGUIText::fontSize = mFontSize;
    NGUIText::finalSize = mFontSize;
    NGUIText::fontStyle = ovrinengine::FontStyle::Normal;
    NGUIText::spacingY = mSpacingY;
    NGUIText::maxLines = mMaxLineCount;
    const bool freeWidth = mOverflow == Overflow::ResizeFreely;
    const bool freeHeight = freeWidth || mOverflow == Overflow::ResizeHeight;
    NGUIText::rectWidth = freeWidth ? 1000000 : mWidth;
    NGUIText::rectHeight = freeHeight ? 1000000 : mHeight;
}

void UILabel::MarkFontChangedBody(Ref<ovrinengine::Font> font)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if (Ref<UILabel> label = As<UILabel>(list->Get(i)); label.Get() != nullptr && ReferenceEquals(label->mTrueTypeFont, font))
            label->MarkAsChanged();
    UIPanel::NoteGlyphsMoved();
}

void UILabel::WatchFont()
{
    Ref<ovrinengine::Font> font = mTrueTypeFont;
    if (!Object::op_Implicit(font) || font->get_textureRebuildCallback().Get() != nullptr)
        return;
    auto watch = New<UIFontWatch>(font);
    font->set_textureRebuildCallback(ovrinengine::Font::FontTextureRebuildCallback::New<&UIFontWatch::OnRebuilt>(watch));
}

void UILabel::OnFillBody()
{
    if (!Object::op_Implicit(mTrueTypeFont))
    {
        if (!s_LoggedNoFont && mText.Get() != nullptr && mText->length > 0)
        {
            s_LoggedNoFont = true;
            ovrinengine::Debug::LogWarning(u"UILabel: a label without a font draws nothing"_managed, this);
        }
        return;
    }
    WatchFont();
    ApplyTextSettings();
    // Measured once: the wrap inserts only line breaks, so its characters are the text's.
    const GlyphTable& glyphs = NGUIText::MeasureGlyphs(mText);
    StringRef wrapped;
    NGUIText::WrapMeasured(mText, glyphs, wrapped, WrapMode::Words);
    mProcessedText = wrapped;
    const std::u16string_view text = ViewOf(wrapped);
    // Storage kept from label to label, as labels are laid out every frame; nothing from here on
    // runs scripts, which could lay out another label.
    thread_local std::vector<ColouredRun> runs;
    thread_local std::vector<float> lineWidths;
    ColourRuns(text, runs);
    // Each line's width first, for the alignment the pivot gives.
    lineWidths.assign(1, 0.0f);
    int32_t printed = 0;
    for (const ColouredRun& run : runs)
        for (char16_t c : text.substr(run.begin, run.end - run.begin))
        {
            if (c == u'\n')
                lineWidths.push_back(0.0f);
            else
            {
                lineWidths.back() += glyphs.Find(c).advance;
                ++printed;
            }
        }
    // At most a quad a character: the geometry grows once, not at every doubling.
    ReserveQuads(printed);
    const KitQuad rect = WidgetRect(int(mPivot), float(mWidth), float(mHeight));
    float alignX = 0.0f, ignored = 0.0f;
    PivotFractions(int(mPivot), alignX, ignored);
    const float lineHeight = float(mFontSize + mSpacingY);
    size_t line = 0;
    float penX = rect.x0 + (float(mWidth) - lineWidths[0]) * alignX;
    float baseline = rect.y1 - float(mFontSize);
    for (const ColouredRun& run : runs)
    {
        ovrinengine::Color colour = mColor;
        if (run.coloured)
        {
            colour.r *= float((run.rgb >> 16) & 0xFF) / 255.0f;
            colour.g *= float((run.rgb >> 8) & 0xFF) / 255.0f;
            colour.b *= float(run.rgb & 0xFF) / 255.0f;
        }
        for (char16_t c : text.substr(run.begin, run.end - run.begin))
        {
            if (c == u'\n')
            {
                ++line;
                penX = rect.x0 + (float(mWidth) - lineWidths[line]) * alignX;
                baseline -= lineHeight;
                continue;
            }
            const GlyphMetrics& info = glyphs.Find(c);
            if (info.drawn)
            {
                KitQuad glyph;
                glyph.x0 = penX + info.x;
                glyph.x1 = glyph.x0 + info.width;
                // Bottom to top, the glyph's texture rectangle the same way up: its top row at the
                // rectangle's high v, as the font's texture stores it.
                const float edge = baseline + info.y, otherEdge = edge + info.height;
                glyph.y0 = std::min(edge, otherEdge);
                glyph.y1 = std::max(edge, otherEdge);
                glyph.u0 = info.u;
                glyph.u1 = info.u + info.uWidth;
                glyph.v0 = info.v;
                glyph.v1 = info.v + info.vHeight;
                glyph.turned = info.flipped;
                if (glyph.x1 != glyph.x0 && glyph.y1 != glyph.y0)
                    AddQuad(glyph, colour);
            }
            penX += info.advance;
        }
    }
    if (mOverflow == Overflow::ResizeFreely || mOverflow == Overflow::ResizeHeight)
    {
        float widest = 0.0f;
        for (float width : lineWidths)
            widest = width > widest ? width : widest;
        if (mOverflow == Overflow::ResizeFreely)
            mWidth = int32_t(widest + 0.999f) < 2 ? 2 : int32_t(widest + 0.999f);
        mHeight = int32_t(lineWidths.size()) * (mFontSize + mSpacingY) - mSpacingY;
    }
}

void UIFontWatch::CtorBody(Ref<ovrinengine::Font> watched)
{
    font = watched;
}

void UIFontWatch::OnRebuilt()
{
    UILabel::MarkFontChanged(font);
}
}
