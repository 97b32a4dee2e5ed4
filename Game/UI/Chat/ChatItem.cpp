#include "Game/UI/Chat/ChatItem.tav.h"

#include "Game/UI/Chat/ChatLayout.h"
#include "Managed/ClassLibrary/Regex.tav.h"

namespace gameui
{
namespace chatlayout
{
std::vector<Piece> SplitAtCodes(StringRef value)
{
    std::vector<Piece> pieces;
    const std::u16string_view text = uikit::ViewOf(value);
    if (text.empty())
        return pieces;
    // Compiled once; a function-local static is among the collector's roots.
    static Ref<tavrec::vm::corlib::Regex> s_Code =
        tavrec::vm::New<tavrec::vm::corlib::Regex>(tavrec::vm::String::New("\\{\\d\\d*\\}"));
    size_t rest = 0;
    for (Ref<tavrec::vm::corlib::Match> match = s_Code->Match(value); match->get_Success(); match = match->NextMatch())
    {
        // Matches do not overlap, so each lies at or after the rest's start.
        const size_t at = size_t(match->get_Index());
        if (at > rest)
            pieces.push_back({std::u16string(text.substr(rest, at - rest)), false});
        pieces.push_back({std::u16string(text.substr(at, size_t(match->get_Length()))), true});
        rest = at + size_t(match->get_Length());
    }
    if (rest == 0 && pieces.empty())
        pieces.push_back({std::u16string(text), false});
    else
        pieces.push_back({std::u16string(text.substr(rest)), false});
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
