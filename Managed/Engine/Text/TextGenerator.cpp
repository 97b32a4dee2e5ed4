/*
 * Generates text geometry through the native text generator and keeps the last result for reuse,
 * and wraps the native Font calls. Populate() compares the string and settings with those of the
 * previous run and regenerates only when they differ. Each run marks the vertex, character and
 * line lists as stale, and their getters refill them on the next read. The preferred size methods
 * use the same path, so measuring replaces the generator's current result. Settings that a font
 * cannot honour are removed just before the native call.
 */
#include "Managed/Engine/Text/TextGenerator.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Runtime/Text/TextGenerator.h"

#include <cstring>

namespace ovrinengine
{
namespace
{
// String equality: both null, or the same units.
bool SameString(const TavrecString* a, const TavrecString* b)
{
    // With at least one side null, the pointers match only if both are null; a null string and an
    // empty one therefore differ.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Lengths are compared first so that memcmp stays inside both strings. Its size is in bytes:
    // three UTF-16 units make six.
    return a->length == b->length &&
           std::memcmp(a->chars, b->chars, size_t(a->length) * sizeof(char16_t)) == 0;
}
} // namespace

// Compares what the generator receives: the colours as the bytes it writes (not the truncating
// Color32 conversion, which calls 127.4 and 127.6 equal), and generateOutOfBounds too.
bool TextGenerationSettings::Equals(TextGenerationSettings other)
{
    // Populate() relies on this to decide whether it can skip work, so a setting added to the
    // struct must be compared here too, or changing it alone would leave the old result in place.
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
           richText == other.richText && textAnchor == other.textAnchor &&
           resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
           horizontalOverflow == other.horizontalOverflow && verticalOverflow == other.verticalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           generateOutOfBounds == other.generateOutOfBounds && Object::op_Equality(font, other.font);
}
// Alpha counts like the other channels, so a fade that changes only alpha causes a new run once
// its byte changes.
bool TextGenerationSettings::CompareColors(Color left, Color right)
{
    return TextGeneratorColorChannel(left.r) == TextGeneratorColorChannel(right.r) &&
           TextGeneratorColorChannel(left.g) == TextGeneratorColorChannel(right.g) &&
           TextGeneratorColorChannel(left.b) == TextGeneratorColorChannel(right.b) &&
           TextGeneratorColorChannel(left.a) == TextGeneratorColorChannel(right.a);
}
// Approximate comparison keeps rounding noise in a layout size from forcing a new run.
bool TextGenerationSettings::CompareVector2(Vector2 left, Vector2 right)
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

void TextGenerator::CtorBody()
{
    CtorBody(50);
}
// Reserves four vertices per character plus one spare group: for the default of 50 that is (50 +
// 1) * 4 = 204 vertices and 51 characters. get_characterCountVisible() allows for the same extra
// four vertices.
void TextGenerator::CtorBody(int32_t initialCapacity)
{
    m_Verts = New<corlib::List<UIVertex>>();
    m_Verts->SetInitialCapacity((initialCapacity + 1) * 4);
    m_Characters = New<corlib::List<UICharInfo>>();
    m_Characters->SetInitialCapacity(initialCapacity + 1);
    m_Lines = New<corlib::List<UILineInfo>>();
    m_Lines->SetInitialCapacity(20);
    Init();
}
// What Dispose does, called directly: the finalizer needs no interface dispatch.
void TextGenerator::FinalizeBody()
{
    Dispose_cpp();
}
void TextGenerator::DisposeBody()
{
    Dispose_cpp();
}
void TextGenerator::Init()
{
    Calls::Init::Call(this);
}
void TextGenerator::Dispose_cpp()
{
    Calls::Dispose_cpp::Call(this);
}
// Makes the next Populate() run even with unchanged arguments. The cached list flags stay as they
// are, so until that run the getters go on returning what they last fetched.
void TextGenerator::Invalidate()
{
    m_HasGenerated = false;
}

// Returns the stored outcome when nothing has changed. That includes a failure: a false result is
// returned again without a retry until the input changes or Invalidate() is called.
bool TextGenerator::Populate(StringRef str, TextGenerationSettings settings)
{
    if (m_HasGenerated && SameString(str.Get(), m_LastString.Get()) && settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}
bool TextGenerator::PopulateAlways(StringRef str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    // The lists still hold the previous run's data; clearing the flags makes each getter fetch
    // again.
    m_CachedVerts = m_CachedCharacters = m_CachedLines = false;
    // Keeps the settings as requested, not as validated. If a static font were asked for size 20
    // and the corrected 0 were stored, the next identical request would never match, and every
    // call would regenerate and log the warning again.
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    // Vertical overflow goes before horizontal here. Both are cast to int32_t, so the compiler
    // would not notice a swap.
    m_LastValid = Populate_Internal_cpp(
        str, s.font, s.color, s.fontSize, s.lineSpacing, s.fontStyle, s.richText, s.resizeTextForBestFit,
        s.resizeTextMinSize, s.resizeTextMaxSize, static_cast<int32_t>(s.verticalOverflow),
        static_cast<int32_t>(s.horizontalOverflow), s.updateBounds, s.textAnchor, s.generationExtents.x,
        s.generationExtents.y, s.pivot.x, s.pivot.y, s.generateOutOfBounds);
    return m_LastValid;
}
// Works on its own copy, so the caller's settings keep their values. A static font asked for size
// 20 in bold logs one warning and continues with size 0 and Normal; with those values already set,
// nothing is logged.
TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    // The null test comes first, so get_dynamic() is called only on a usable font. A null or
    // destroyed font is treated like a static one.
    if (Object::op_Inequality(settings.font, nullptr) && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        Debug::LogWarning(
            StringRef(u"Font size and style overrides are only supported for dynamic fonts."_managed));
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.resizeTextForBestFit)
    {
        Debug::LogWarning(StringRef(u"BestFit is only suppoerted for dynamic fonts."_managed));
        settings.resizeTextForBestFit = false;
    }
    return settings;
}
// Takes typed enums and vectors and flattens them for the native call. It bypasses the bookkeeping
// in PopulateAlways(), so the last string, the settings and the cached list flags do not change.
bool TextGenerator::Populate_Internal(StringRef str, Ref<Font> font, Color color, int32_t fontSize,
                                      float lineSpacing, FontStyle style, bool richText,
                                      bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                      int32_t resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
                                      HorizontalWrapMode horizontalOverflow, bool updateBounds,
                                      TextAnchor anchor, Vector2 extents, Vector2 pivot,
                                      bool generateOutOfBounds)
{
    return Populate_Internal_cpp(
        str, font, color, fontSize, lineSpacing, style, richText, resizeTextForBestFit, resizeTextMinSize,
        resizeTextMaxSize, static_cast<int32_t>(verticalOverFlow), static_cast<int32_t>(horizontalOverflow),
        updateBounds, anchor, extents.x, extents.y, pivot.x, pivot.y, generateOutOfBounds);
}
bool TextGenerator::Populate_Internal_cpp(StringRef str, Ref<Font> font, Color color, int32_t fontSize,
                                          float lineSpacing, FontStyle style, bool richText,
                                          bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                          int32_t horizontalOverflow, bool updateBounds, TextAnchor anchor,
                                          float extentsX, float extentsY, float pivotX, float pivotY,
                                          bool generateOutOfBounds)
{
    return INTERNAL_CALL_Populate_Internal_cpp(this, str, font, color, fontSize, lineSpacing, style, richText,
                                               resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize,
                                               verticalOverFlow, horizontalOverflow, updateBounds, anchor,
                                               extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}
bool TextGenerator::INTERNAL_CALL_Populate_Internal_cppBody(
    Ref<TextGenerator> self, StringRef str, Ref<Font> font, Color& color, int32_t fontSize, float lineSpacing,
    FontStyle style, bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
    int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
    TextAnchor anchor, float extentsX, float extentsY, float pivotX, float pivotY, bool generateOutOfBounds)
{
    // The native call receives the address of a copy, so the caller's colour cannot be altered
    // through it.
    Color copy = color;
    return Calls::INTERNAL_CALL_Populate_Internal_cpp::Call(
        self, str, font, &copy, fontSize, lineSpacing, style, richText, resizeTextForBestFit,
        resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds, anchor,
        extentsX, extentsY, pivotX, pivotY, generateOutOfBounds);
}
// Overflow in both directions stops the extents from limiting the measurement, and the bounds are
// requested because the width is read from them. Afterwards the generator holds this measured
// text, so a caller that wants its normal layout must call Populate() again.
float TextGenerator::GetPreferredWidth(StringRef str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = HorizontalWrapMode::Overflow;
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_width();
}
// Horizontal overflow is left as the caller set it, because wrapping at the given width decides
// how many lines there are and so the height.
float TextGenerator::GetPreferredHeight(StringRef str, TextGenerationSettings settings)
{
    settings.verticalOverflow = VerticalWrapMode::Overflow;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().get_height();
}

// Fetches from the native side at most once per run, then returns the same list each time. A later
// run refills that list in place, so callers who need to keep the data should use GetVertices()
// with a list of their own.
ListOf<UIVertex> TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVerticesInternal(m_Verts);
        m_CachedVerts = true;
    }
    return m_Verts;
}
ListOf<UICharInfo> TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharactersInternal(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}
ListOf<UILineInfo> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLinesInternal(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}
// Fills the caller's list directly and leaves m_Verts and its cached flag alone.
void TextGenerator::GetVertices(ListOf<UIVertex> vertices)
{
    GetVerticesInternal(vertices);
}
void TextGenerator::GetCharacters(ListOf<UICharInfo> characters)
{
    GetCharactersInternal(characters);
}
void TextGenerator::GetLines(ListOf<UILineInfo> lines)
{
    GetLinesInternal(lines);
}
void TextGenerator::GetVerticesInternal(ObjectRef vertices)
{
    Calls::GetVerticesInternal::Call(this, vertices);
}
void TextGenerator::SetVerticesOf(Ref<CanvasRenderer> renderer)
{
    Calls::SetVerticesOf::Call(this, renderer.Get());
}
void TextGenerator::GetCharactersInternal(ObjectRef characters)
{
    Calls::GetCharactersInternal::Call(this, characters);
}
void TextGenerator::GetLinesInternal(ObjectRef lines)
{
    Calls::GetLinesInternal::Call(this, lines);
}
ArrayRef<UIVertex> TextGenerator::GetVerticesArray()
{
    return Calls::GetVerticesArray::Call(this);
}
ArrayRef<UICharInfo> TextGenerator::GetCharactersArray()
{
    return Calls::GetCharactersArray::Call(this);
}
ArrayRef<UILineInfo> TextGenerator::GetLinesArray()
{
    return Calls::GetLinesArray::Call(this);
}

// Derived from the vertex count at four per character, less the extra group of four: 44 vertices
// give (44 - 4) / 4 = 10. For a string of 12 the answer is 10, and for one of 8 it is capped at 8.
int32_t TextGenerator::get_characterCountVisible()
{
    if (m_LastString.Get() == nullptr || m_LastString->length == 0)
        return 0;
    // With no vertices the division gives -1, which the inner Max raises to 0.
    return Mathf::Min(m_LastString->length, Mathf::Max(0, (get_vertexCount() - 4) / 4));
}
Rect TextGenerator::get_rectExtents()
{
    return Calls::get_rectExtents::Call(this);
}
int32_t TextGenerator::get_vertexCount()
{
    return Calls::get_vertexCount::Call(this);
}
int32_t TextGenerator::get_characterCount()
{
    return Calls::get_characterCount::Call(this);
}
int32_t TextGenerator::get_lineCount()
{
    return Calls::get_lineCount::Call(this);
}
int32_t TextGenerator::get_fontSizeUsedForBestFit()
{
    return Calls::get_fontSizeUsedForBestFit::Call(this);
}

Ref<Material> Font::get_material()
{
    return Calls::get_material::Call(this);
}
ArrayRef<StringRef> Font::get_fontNames()
{
    return Calls::get_fontNames::Call(this);
}
bool Font::get_dynamic()
{
    return Calls::get_dynamic::Call(this);
}
int32_t Font::get_fontSize()
{
    return Calls::get_fontSize::Call(this);
}
// Tests a single UTF-16 unit, so a character that needs a surrogate pair cannot be asked about as
// a whole.
bool Font::HasCharacter(char16_t c)
{
    return Calls::HasCharacter::Call(this, c);
}
void Font::RequestCharactersInTexture(StringRef characters, int32_t size, FontStyle style)
{
    Calls::RequestCharactersInTexture::Call(this, characters, size, style);
}
bool Font::GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size, FontStyle style)
{
    return Calls::GetCharacterInfo::Call(this, ch, &info, size, style);
}
Ref<Font::FontTextureRebuildCallback> Font::get_textureRebuildCallback()
{
    return m_FontTextureRebuildCallback;
}
// Replaces the held callback rather than adding to it; a null value turns notification off.
void Font::set_textureRebuildCallback(Ref<FontTextureRebuildCallback> value)
{
    m_FontTextureRebuildCallback = value;
}
void Font::InvokeTextureRebuilt_Internal()
{
    // The local reference keeps the callback in hand while it runs, even if it assigns a new one
    // to the property. When none is set, nothing happens.
    if (Ref<FontTextureRebuildCallback> callback = m_FontTextureRebuildCallback)
        callback->Invoke();
}
}
