#include "Game/UI/Chat/ChatItem.tav.h"

#include "Game/UI/Chat/ChatLayout.h"
#include "Managed/ClassLibrary/Regex.tav.h"

#include <algorithm>

namespace gameui
{
namespace chatlayout
{
namespace
{
// The text before each code (when not empty), each code, and the rest after the last code.
template <class Codes> std::vector<Piece> PiecesAt(std::u16string_view text, size_t braces, Codes forEachCode)
{
    std::vector<Piece> pieces;
    pieces.reserve(2 * braces + 1);
    size_t rest = 0;
    forEachCode([&](size_t at, size_t length) {
        if (at > rest)
            pieces.push_back({text.substr(rest, at - rest), false});
        pieces.push_back({text.substr(at, length), true});
        rest = at + length;
    });
    pieces.push_back({text.substr(rest), false});
    return pieces;
}

// Where the ASCII digits after the brace at `at` end.
size_t DigitsEnd(std::u16string_view text, size_t at)
{
    size_t end = at + 1;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    return end;
}

// A brace followed by digits then any character past ASCII (which may be a digit of another
// script) leaves the whole text to the Unicode-aware pattern.
bool NeedsUnicodeDigits(std::u16string_view text)
{
    for (size_t at = text.find(u'{'); at != std::u16string_view::npos; at = text.find(u'{', at + 1))
        if (const size_t end = DigitsEnd(text, at); end < text.size() && text[end] >= 0x80)
            return true;
    return false;
}
}

std::vector<Piece> SplitAtCodes(StringRef value)
{
    const std::u16string_view text = uikit::ViewOf(value);
    if (text.empty())
        return {};
    const size_t braces = size_t(std::count(text.begin(), text.end(), u'{'));
    if (NeedsUnicodeDigits(text))
        return PiecesAt(text, braces, [&](auto code) {
            // Compiled once; a function-local static is among the collector's roots.
            static Ref<tavrec::vm::corlib::Regex> s_Code =
                tavrec::vm::New<tavrec::vm::corlib::Regex>(tavrec::vm::String::New(R"(\{\d\d*\})"));
            for (Ref<tavrec::vm::corlib::Match> match = s_Code->Match(value); match->get_Success(); match = match->NextMatch())
                code(size_t(match->get_Index()), size_t(match->get_Length()));
        });
    // ASCII digits are told here, codes left to right and not overlapping.
    return PiecesAt(text, braces, [&](auto code) {
        for (size_t at = text.find(u'{'); at != std::u16string_view::npos; at = text.find(u'{', at + 1))
        {
            const size_t end = DigitsEnd(text, at);
            if (end > at + 1 && end < text.size() && text[end] == u'}')
            {
                code(at, end + 1 - at);
                at = end;
            }
        }
    });
}
}

void ChatItem::LabelType::CtorBody(StringRef pieceInfo, InfoType pieceType)
{
    info = pieceInfo;
    type = pieceType;
}

StringRef ChatItem::get_text()
{
    return m_text;
}

void ChatItem::set_text(StringRef value)
{
    m_text = value;
    Reset();
    ParseSymbol(value);
    ShowSymbol(list);
    if (ovrinengine::Object::op_Implicit(Ref<ChatItem>(this)))
        chatlayout::HidePooled(this);
}

void ChatItem::Awake()
{
    labelCaches = New<corlib::List<Ref<uikit::UILabel>>>();
    labelCur = New<corlib::List<Ref<uikit::UILabel>>>();
    prefabCeches = New<corlib::List<Ref<ovrinengine::GameObject>>>();
    prefabCur = New<corlib::List<Ref<ovrinengine::GameObject>>>();
    list = New<corlib::List<Ref<LabelType>>>();
}

void ChatItem::Start()
{
}

void ChatItem::Update()
{
}

void ChatItem::Reset()
{
    chatlayout::ResetLayout(this);
}

void ChatItem::ParseSymbolBody(StringRef value)
{
    chatlayout::ParsePieces<ChatItem>(value);
}

void ChatItem::ShowSymbol(Ref<corlib::List<Ref<LabelType>>> pieces)
{
    chatlayout::ShowPieces<ChatItem, false>(this, pieces);
}

void ChatItem::CreateTextLabel(StringRef value)
{
    chatlayout::CreateTextLabel<ChatItem, false>(this, value);
}

void ChatItem::CreateFace(StringRef value)
{
    chatlayout::CreateFace<ChatItem, false>(this, value);
}
}
