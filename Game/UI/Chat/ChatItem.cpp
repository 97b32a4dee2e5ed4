#include "Game/UI/Chat/ChatItem.tav.h"

#include "Game/UI/Chat/ChatLayout.h"
#include "Managed/ClassLibrary/Regex.tav.h"

namespace gameui
{
namespace chatlayout
{
namespace
{
// Where each code is (its start and length), left to right, not overlapping. ASCII digits are told
// here; a brace followed by digits then any character past ASCII (which may be a digit of another
// script) leaves the whole text to the Unicode-aware pattern.
std::vector<std::pair<size_t, size_t>> CodesOf(StringRef value, std::u16string_view text)
{
    std::vector<std::pair<size_t, size_t>> codes;
    for (size_t at = text.find(u'{'); at != std::u16string_view::npos; at = text.find(u'{', at + 1))
    {
        size_t end = at + 1;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        if (end < text.size() && text[end] >= 0x80)
        {
            codes.clear();
            // Compiled once; a function-local static is among the collector's roots.
            static Ref<tavrec::vm::corlib::Regex> s_Code =
                tavrec::vm::New<tavrec::vm::corlib::Regex>(tavrec::vm::String::New("\\{\\d\\d*\\}"));
            for (Ref<tavrec::vm::corlib::Match> match = s_Code->Match(value); match->get_Success(); match = match->NextMatch())
                codes.emplace_back(size_t(match->get_Index()), size_t(match->get_Length()));
            return codes;
        }
        if (end > at + 1 && end < text.size() && text[end] == u'}')
        {
            codes.emplace_back(at, end + 1 - at);
            at = end;
        }
    }
    return codes;
}
}

std::vector<Piece> SplitAtCodes(StringRef value)
{
    std::vector<Piece> pieces;
    const std::u16string_view text = uikit::ViewOf(value);
    if (text.empty())
        return pieces;
    size_t rest = 0;
    for (const auto& [at, length] : CodesOf(value, text))
    {
        if (at > rest)
            pieces.push_back({text.substr(rest, at - rest), false});
        pieces.push_back({text.substr(at, length), true});
        rest = at + length;
    }
    if (rest == 0 && pieces.empty())
        pieces.push_back({text, false});
    else
        pieces.push_back({text.substr(rest), false});
    return pieces;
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
