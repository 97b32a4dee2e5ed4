// The native halves of OvrinEngine.TextGenerator (the generation record its wrapper owns) and of
// OvrinEngine.Font.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Canvas/Canvas.h"
#include "Managed/Engine/OwnedNative.h"
#include "Managed/Engine/Text/TextGenerator.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextFormatter.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/utils/Utf8.h"

#include <algorithm>
#include <bit>
#include <deque>
#include <span>

#include <cstring>

namespace TextGeneratorBindings
{
using Managed = ovrinengine::TextGenerator;
using tavrec::vm::ArrayOf;

// Runs text layout for scripts, hands out its results, and answers glyph queries on fonts. A
// generator's wrapper owns one engine record: Init creates it, the populate call fills it, the
// getters and copy functions read it, and Dispose_cpp releases it. Readers reach it through
// Record, which raises when there is none. Vertices, characters and lines leave as raw memory
// blocks, so the managed and engine structs must agree in size, or the elements after the first
// would be read from the wrong offsets. The font functions further down keep no state and forward
// to the engine font.
static_assert(sizeof(ovrinengine::UIVertex) == sizeof(UIVertex), "UIVertex crosses as a block");
static_assert(sizeof(ovrinengine::UICharInfo) == sizeof(UICharInfo), "UICharInfo crosses as a block");
static_assert(sizeof(ovrinengine::UILineInfo) == sizeof(UILineInfo), "UILineInfo crosses as a block");

// A string's UTF-8 bytes in a buffer this thread reuses at the same call depth, so that populating
// an unchanged-length text allocates nothing once warm. A font rebuild's callback may populate
// another generator inside a Populate: each depth has its own buffer, and a deque keeps the outer
// ones in place while it grows.
class ReusedUtf8
{
public:
    // Takes the buffer at the current depth: the outermost text uses index 0, and one made while
    // it is alive uses index 1. Depth rises by one at a time, so adding a single buffer is enough
    // to make the index exist.
    explicit ReusedUtf8(TavrecString* str)
    {
        std::deque<std::string>& buffers = Buffers();
        if (buffers.size() <= s_Depth)
            buffers.emplace_back();
        m_Text = &buffers[s_Depth++];
        // Clearing drops the previous text but leaves the string its storage for reuse. A null
        // string appends nothing, so c_str() then yields an empty text.
        m_Text->clear();
        if (str != nullptr)
            tavrec::utils::Utf8::AppendUtf16(*m_Text, tavrec::api::StringChars(str), tavrec::api::StringLength(str));
    }
    // Instances must end in the reverse order of their creation, as scoped locals do. Ending an
    // outer one first would let the next instance take a buffer that is still in use.
    ~ReusedUtf8() { --s_Depth; }
    // A copy would lower the depth a second time for a single increase, so copying is ruled out.
    ReusedUtf8(const ReusedUtf8&) = delete;
    ReusedUtf8& operator=(const ReusedUtf8&) = delete;
    const char* c_str() const { return m_Text->c_str(); }

private:
    static std::deque<std::string>& Buffers()
    {
        thread_local std::deque<std::string> buffers;
        return buffers;
    }
    // Depth and buffers are both per thread, so threads laying out text at the same time need no
    // lock.
    static thread_local size_t s_Depth;
    std::string* m_Text;
};
thread_local size_t ReusedUtf8::s_Depth = 0;

// The record of a live generator; "GetRef" for none.
::TextGenerator& Record(Managed* self)
{
    ::TextGenerator* record = self != nullptr ? self->m_Ptr.Get() : nullptr;
    // A null wrapper and a wrapper whose record was released end in the same exception.
    if (record == nullptr)
        ScriptingThrowNullReferenceFormat("GetRef");
    return *record;
}

void Init(Managed* self)
{
    if (self == nullptr)
        ScriptingThrowNullReference(nullptr);
    ovrinengine::CreateOwnedNative(self->m_Ptr);
}

// Dispose and the finalizer may both run: the record is taken atomically and freed once.
void Dispose_cpp(Managed* self)
{
    // A null wrapper is ignored here, where Init raises, because there is nothing to release.
    if (self != nullptr)
        ovrinengine::ReleaseOwnedNative(self->m_Ptr);
}

// Lays the text out and reports whether the resulting record is valid. The record is looked up
// three times on purpose: to refuse a dead generator early, to take its buffers, and to find it
// again after scripts may have run.
bool INTERNAL_CALL_Populate_Internal_cpp(Managed* self, TavrecString* str, ovrinengine::Font* font,
                                         ovrinengine::Color* color, int32_t fontSize, float lineSpacing,
                                         ovrinengine::FontStyle style, ManagedBoolean richText,
                                         ManagedBoolean resizeTextForBestFit, int32_t resizeTextMinSize,
                                         int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                         int32_t horizontalOverflow, ManagedBoolean updateBounds,
                                         ovrinengine::TextAnchor anchor, float extentsX, float extentsY,
                                         float pivotX, float pivotY, ManagedBoolean generateOutOfBounds)
{
    // Called only for its exception: a generator without a record is refused before the text is
    // converted.
    Record(self);
    // Lives until the function returns, so the pointer given to the layout stays good even when a
    // nested populate converts its own text.
    const ReusedUtf8 text(str);
    ::Font* engineFont = ScriptingWrapperTo<::Font>(Wrapper(font));
    // A null colour pointer means transparent black, not an error.
    const ColorRGBA32 color32 =
        color != nullptr
            ? ColorRGBA32(TextGeneratorColorChannel(color->r), TextGeneratorColorChannel(color->g),
                          TextGeneratorColorChannel(color->b), TextGeneratorColorChannel(color->a))
            : ColorRGBA32(0, 0, 0, 0);
    // The layout may run scripts (a font rebuild's callback) that dispose the generator: it lays out
    // into a record of its own, its buffers taken from the generator's and given back if it lives.
    ::TextGenerator result;
    // From here until the swap back, the generator holds a blank record. A callback that reads it
    // sees that one and not a half-finished layout.
    std::swap(result, Record(self));
    ::TextGenerator::Populate(result, text.c_str(), engineFont, color32, fontSize, lineSpacing,
                              static_cast<int32_t>(style), richText, resizeTextForBestFit, resizeTextMinSize,
                              resizeTextMaxSize, verticalOverFlow, horizontalOverflow, updateBounds,
                              static_cast<int32_t>(anchor), Vector2f(extentsX, extentsY),
                              Vector2f(pivotX, pivotY), generateOutOfBounds);
    ::TextGenerator& record = Record(self);
    // If a callback disposed the generator, the lookup above has raised and the buffers go away
    // with the local. If a callback populated this same generator, its result is replaced by this
    // outer one.
    std::swap(record, result);
    return record.valid;
}

ovrinengine::Rect get_rectExtents(Managed* self)
{
    const ::TextGenerator& record = Record(self);
    // The record keeps only a size, so the origin is zero: extents of (200, 50) come back as the
    // rectangle (0, 0, 200, 50).
    return std::bit_cast<ovrinengine::Rect>(Rectf(0, 0, record.rectExtents.x, record.rectExtents.y));
}

int32_t get_vertexCount(Managed* self)
{
    const ::TextGenerator& record = Record(self);
    // A record that is not valid counts as empty, whatever its buffers still hold; the character
    // and line counts follow the same rule.
    return record.valid ? record.vertexCount : 0;
}

int32_t get_characterCount(Managed* self)
{
    const ::TextGenerator& record = Record(self);
    return record.valid ? int32_t(record.characters.Size()) : 0;
}

int32_t get_lineCount(Managed* self)
{
    const ::TextGenerator& record = Record(self);
    return record.valid ? int32_t(record.lines.Size()) : 0;
}

int32_t get_fontSizeUsedForBestFit(Managed* self)
{
    return Record(self).fontSizeUsedForBestFit;
}

// The native elements into the caller's List<Managed>: its storage reused when long enough, the
// count set and the version moved on. Anything but that list class is refused.
template <class ManagedElement, class NativeElement>
void CopyIntoList(Managed* self, TavrecObjectHeader* list,
                  const DynamicArray<NativeElement>& (*elements)(Managed*))
{
    using List = tavrec::vm::corlib::List<ManagedElement>;
    // The list is checked before the generator, so a null list raises the argument error even when
    // the generator has no record.
    if (list == nullptr)
        ScriptingThrowArgument("The results list cannot be null");
    const DynamicArray<NativeElement>& source = elements(self);
    // The class must match exactly, since the cast below relies on it; a class derived from the
    // list is refused as well.
    if (list->klass != tavrec::vm::ManagedClassOf<List>())
        ScriptingThrowArgument("The results list has the wrong element type");
    List& target = *static_cast<List*>(list);
    const int32_t count = int32_t(source.Size());
    // The length comes from the engine array itself, not from the counts that consult the valid
    // flag.
    target.SetResults(source.Data(), count);
}

const DynamicArray<UIVertex>& Vertices(Managed* self)
{
    // The reference points into the generator's own record and is good only until the next
    // populate or dispose, so callers use it at once.
    return Record(self).vertices;
}
const DynamicArray<UICharInfo>& Characters(Managed* self)
{
    return Record(self).characters;
}
const DynamicArray<UILineInfo>& Lines(Managed* self)
{
    return Record(self).lines;
}

void GetVerticesInternal(Managed* self, TavrecObjectHeader* list)
{
    CopyIntoList<ovrinengine::UIVertex>(self, list, &Vertices);
}
// A generation never reaches the renderers' vertex limit, past which the managed setter warns.
static_assert(TextFormatter::kMaxCharacters * 4 <= 65535);
// Hands the vertices straight to the renderer without building a managed list. The limit above
// allows at most 16383 characters, which at four vertices each make 65532.
void SetVerticesOf(Managed* self, ovrinengine::CanvasRenderer* renderer)
{
    const DynamicArray<UIVertex>& vertices = Vertices(self);
    Self<CanvasRenderer>(renderer).SetVertices(vertices.Data(), int32_t(vertices.Size()));
}
void GetCharactersInternal(Managed* self, TavrecObjectHeader* list)
{
    CopyIntoList<ovrinengine::UICharInfo>(self, list, &Characters);
}
void GetLinesInternal(Managed* self, TavrecObjectHeader* list)
{
    CopyIntoList<ovrinengine::UILineInfo>(self, list, &Lines);
}

template <class ManagedElement, class NativeElement>
ArrayOf<ManagedElement>* NewArray(const DynamicArray<NativeElement>& source, int32_t count)
{
    // Keeps the copy inside the source: a count of 10 over 6 elements gives 6, and a negative
    // count gives an empty array.
    count = std::clamp(count, 0, int32_t(source.Size()));
    ArrayOf<ManagedElement>* array = ArrayOf<ManagedElement>::New(count);
    // An empty source may have no storage, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (count > 0)
        std::memcpy(array->Data(), source.Data(), size_t(count) * sizeof(NativeElement));
    return array;
}

ArrayOf<ovrinengine::UIVertex>* GetVerticesArray(Managed* self)
{
    // The count drops to zero for a record that is not valid, so the script then gets an empty
    // array, not null.
    return NewArray<ovrinengine::UIVertex>(Vertices(self), get_vertexCount(self));
}
ArrayOf<ovrinengine::UICharInfo>* GetCharactersArray(Managed* self)
{
    return NewArray<ovrinengine::UICharInfo>(Characters(self), get_characterCount(self));
}
ArrayOf<ovrinengine::UILineInfo>* GetLinesArray(Managed* self)
{
    return NewArray<ovrinengine::UILineInfo>(Lines(self), get_lineCount(self));
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::Init>(&Init),
    Bind<Managed::Calls::Dispose_cpp>(&Dispose_cpp),
    Bind<Managed::Calls::INTERNAL_CALL_Populate_Internal_cpp>(&INTERNAL_CALL_Populate_Internal_cpp),
    Bind<Managed::Calls::get_rectExtents>(&get_rectExtents),
    Bind<Managed::Calls::get_vertexCount>(&get_vertexCount),
    Bind<Managed::Calls::get_characterCount>(&get_characterCount),
    Bind<Managed::Calls::get_lineCount>(&get_lineCount),
    Bind<Managed::Calls::get_fontSizeUsedForBestFit>(&get_fontSizeUsedForBestFit),
    Bind<Managed::Calls::GetVerticesInternal>(&GetVerticesInternal),
    Bind<Managed::Calls::SetVerticesOf>(&SetVerticesOf),
    Bind<Managed::Calls::GetCharactersInternal>(&GetCharactersInternal),
    Bind<Managed::Calls::GetLinesInternal>(&GetLinesInternal),
    Bind<Managed::Calls::GetVerticesArray>(&GetVerticesArray),
    Bind<Managed::Calls::GetCharactersArray>(&GetCharactersArray),
    Bind<Managed::Calls::GetLinesArray>(&GetLinesArray),
};
} // namespace TextGeneratorBindings

namespace FontBindings
{
using Managed = ovrinengine::Font;

ovrinengine::Material* get_material(Managed* self)
{
    // This is the font's own material; no copy is made for the caller, unlike the material getter
    // of GUIText.
    Material* material = Self<::Font>(self).GetMaterial().Resolve();
    return ManagedAs<ovrinengine::Material>(ObjectToScriptingWrapper(material));
}

tavrec::vm::ArrayOf<tavrec::vm::StringRef>* get_fontNames(Managed* self)
{
    // A new array is built on each call, so a script that changes its entries leaves the font's
    // names alone.
    const std::vector<std::string>& names = Self<::Font>(self).GetFontNames();
    auto array = tavrec::vm::ArrayOf<tavrec::vm::StringRef>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        array->Set(static_cast<int32_t>(i), ScriptingStringNew(names[i].c_str()));
    return array;
}

bool get_dynamic(Managed* self)
{
    return Self<::Font>(self).IsDynamic();
}

int32_t get_fontSize(Managed* self)
{
    return Self<::Font>(self).GetFontSize();
}

bool HasCharacter(Managed* self, char16_t c)
{
    // The last two arguments are fixed at 0, so the script cannot ask for a particular size or
    // style here.
    return Self<::Font>(self).HasCharacter(c, 0, 0);
}

void RequestCharactersInTexture(Managed* self, TavrecString* characters, int32_t size,
                                ovrinengine::FontStyle style)
{
    ::Font& font = Self<::Font>(self);
    // The string's own UTF-16 units, every one of them: a trip through UTF-8 would cost two
    // conversions a layout and end the request at the first NUL, leaving what follows it unrendered.
    const std::span<const uint16_t> units =
        characters != nullptr
            ? std::span<const uint16_t>(reinterpret_cast<const uint16_t*>(tavrec::api::StringChars(characters)),
                                        size_t(std::max(tavrec::api::StringLength(characters), 0)))
            : std::span<const uint16_t>();
    // A null string arrives as an empty span. A negative length is raised to 0 first, because
    // converting -1 to size_t would give an enormous span.
    font.RequestCharactersInTexture(units, size, static_cast<int32_t>(style));
}

bool GetCharacterInfo(Managed* self, char16_t ch, ovrinengine::CharacterInfo* info, int32_t size,
                      ovrinengine::FontStyle style)
{
    ::Font& font = Self<::Font>(self);
    if (info == nullptr)
        ScriptingThrowNullReference(nullptr);
    // The answer is for this exact size and style. On false, the caller's struct is left
    // untouched.
    if (!font.HasCharacterInTexture(ch, size, static_cast<int32_t>(style)))
        return false;
    info->index = ch;
    info->size = size;
    info->style = style;
    Rectf vert, uv;
    bool flipped = false;
    // Fills the engine's rectangle types in locals, which are then copied bit for bit into the
    // managed struct.
    font.GetCharacterRenderInfo(ch, size, static_cast<int32_t>(style), vert, uv, flipped);
    info->vert = std::bit_cast<ovrinengine::Rect>(vert);
    info->uv = std::bit_cast<ovrinengine::Rect>(uv);
    info->flipped = flipped;
    // The advance comes from a query of its own, not from the width of either rectangle.
    info->width = font.GetCharacterAdvance(ch, size, static_cast<int32_t>(style));
    return true;
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_material>(&get_material),
    Bind<Managed::Calls::get_fontNames>(&get_fontNames),
    Bind<Managed::Calls::get_dynamic>(&get_dynamic),
    Bind<Managed::Calls::get_fontSize>(&get_fontSize),
    Bind<Managed::Calls::HasCharacter>(&HasCharacter),
    Bind<Managed::Calls::RequestCharactersInTexture>(&RequestCharactersInTexture),
    Bind<Managed::Calls::GetCharacterInfo>(&GetCharacterInfo),
};
} // namespace FontBindings
