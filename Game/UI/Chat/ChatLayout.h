#pragma once
// The chat line layout ChatItem and CDialogueChatBase share: the text split at its emoticon codes,
// each piece placed after the last, a text piece too wide for the line continuing on the next one
// label per line, and labels and faces pooled for the next text. `kReveal` is the dialogue's form:
// its items are listed for the reveal and start hidden.

#include "Game/Login/Debuger.tav.h"
#include "Managed/ClassLibrary/CollectionAliases.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/KitStrings.h"
#include "Managed/UIKit/NGUIText.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gameui::chatlayout
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;

// Where a new text starts, and where the dialogue's continued lines start.
constexpr int32_t kStartX = 10;
constexpr int32_t kStartY = -6;
constexpr int32_t kIndent = 12;

struct Piece
{
    std::u16string_view info; // inside the text split, which the caller holds
    bool face;
};

// The codes are "{" digits "}" left to right; text before a code is a piece when not empty, and
// after the last code the rest is a piece even when empty. No code: the whole text, one piece.
std::vector<Piece> SplitAtCodes(StringRef value);

// The pools and lists a text needs, made when the text is set before Awake.
template <class Item> void EnsurePools(Item* item)
{
    using namespace tavrec::vm;
    if (item->labelCaches.Get() == nullptr)
        item->labelCaches = New<corlib::List<Ref<uikit::UILabel>>>();
    if (item->labelCur.Get() == nullptr)
        item->labelCur = New<corlib::List<Ref<uikit::UILabel>>>();
    if (item->prefabCeches.Get() == nullptr)
        item->prefabCeches = New<corlib::List<Ref<GameObject>>>();
    if (item->prefabCur.Get() == nullptr)
        item->prefabCur = New<corlib::List<Ref<GameObject>>>();
    if (Item::list.Get() == nullptr)
        Item::list = New<corlib::List<Ref<typename Item::LabelType>>>();
}

// Every label and face in use goes back to its pool; the layout starts again. They are hidden
// once the new text is laid out (HidePooled), so that the ones it reuses are not switched off and
// on again: a widget leaving and rejoining its panel is most of a relayout's cost.
template <class Item> void ResetLayout(Item* item)
{
    EnsurePools(item);
    item->positionX = kStartX;
    item->positionY = kStartY;
    item->labelNameWidth = 0;
    Item::list->Clear();
    auto labels = item->labelCur;
    for (int32_t i = 0; i < labels->Count(); ++i)
        if (Ref<uikit::UILabel> label = labels->Get(i); Object::op_Implicit(label))
            item->labelCaches->Add(label);
    labels->Clear();
    auto faces = item->prefabCur;
    for (int32_t i = 0; i < faces->Count(); ++i)
        if (Ref<GameObject> face = faces->Get(i); Object::op_Implicit(face))
            item->prefabCeches->Add(face);
    faces->Clear();
}

// What the new text left in the pools is hidden.
template <class Item> void HidePooled(Item* item)
{
    Ref<Item> self(item);
    for (int32_t i = 0; Object::op_Implicit(self) && i < item->labelCaches->Count(); ++i)
        if (Ref<uikit::UILabel> label = item->labelCaches->Get(i); Object::op_Implicit(label))
            label->get_gameObject()->SetActive(false);
    for (int32_t i = 0; Object::op_Implicit(self) && i < item->prefabCeches->Count(); ++i)
        if (Ref<GameObject> face = item->prefabCeches->Get(i); Object::op_Implicit(face))
            face->SetActive(false);
}

template <class Item> void ParsePieces(StringRef value)
{
    using namespace tavrec::vm;
    if (Item::list.Get() == nullptr)
        Item::list = New<corlib::List<Ref<typename Item::LabelType>>>();
    for (const Piece& piece : SplitAtCodes(value))
        Item::list->Add(New<typename Item::LabelType>(
            uikit::ManagedOf(piece.info), piece.face ? Item::InfoType::Face : Item::InfoType::Text));
}

// The first pooled object still alive, taken out of the pool; null when the pool is empty.
template <class T> Ref<T> TakePooled(tavrec::vm::ListOf<T> pool)
{
    while (pool->Count() > 0)
    {
        Ref<T> pooled = pool->Get(0);
        pool->RemoveAt(0);
        if (Object::op_Implicit(pooled))
            return pooled;
    }
    return nullptr;
}

template <bool kReveal, class Item> Ref<GameObject> CopyUnder(Item* item, Ref<GameObject> prefab, const char* what)
{
    if (!Object::op_Implicit(prefab))
    {
        const std::string owner = kReveal ? "CDialogueChatBase" : "ChatItem";
        gamelogin::Debuger::LogError(tavrec::vm::String::New((owner + ": no " + what + " prefab").c_str()));
        return nullptr;
    }
    return uikit::NGUITools::AddChild(item->get_gameObject(), prefab);
}

// Past the first label (the speaker's name); from the left edge when that leaves the line no room.
template <class Item> int32_t ContinuedX(Item* item)
{
    const int32_t x = item->labelNameWidth + kIndent;
    return x < item->MaxLineWidth ? x : kIndent;
}

// A label's text: the line's colour markup, the piece, and the markup's end, written straight into
// one managed string (a label is set once or twice a piece, on every line of every text).
template <class Item> StringRef Coloured(Item* item, std::u16string_view piece)
{
    const std::u16string_view colour = uikit::ViewOf(item->infoColor), end = u"[-]";
    const size_t length = colour.size() + piece.size() + end.size();
    TavrecString* text = tavrec::vm::String::NewSize(length <= size_t(INT32_MAX) ? int32_t(length) : -1);
    std::copy(end.begin(), end.end(), std::copy(piece.begin(), piece.end(), std::copy(colour.begin(), colour.end(), text->chars)));
    return text;
}

template <class Item, bool kReveal> void CreateTextLabel(Item* item, StringRef value)
{
    using namespace tavrec::vm;
    EnsurePools(item);
    Ref<Item> self(item);
    StringRef piece = value;
    for (;;)
    {
        Ref<uikit::UILabel> label = TakePooled<uikit::UILabel>(item->labelCaches);
        // The dialogue's items start hidden: a pooled one is left as it is until the reveal.
        if (label.Get() != nullptr)
            label->get_gameObject()->SetActive(!kReveal);
        else if (Ref<GameObject> copy = CopyUnder<kReveal>(item, item->Label, "label"); Object::op_Implicit(copy))
        {
            copy->get_transform()->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
            label = copy->template GetComponent<uikit::UILabel>();
        }
        // Making or showing the label may have run scripts that destroyed this line.
        if (!Object::op_Implicit(self) || !Object::op_Implicit(label))
            return;
        if constexpr (kReveal)
        {
            item->Onj->Add(label->get_gameObject());
            item->listType->Add(1);
        }
        // A piece of one line that fits the rest of the line is shown whole, measured once (by the
        // label's sizing). Longer than the room in units it cannot fit: it goes straight to the wrap.
        const int32_t room = item->MaxLineWidth - item->positionX;
        const std::u16string_view pieceText = uikit::ViewOf(piece);
        bool whole = pieceText.find(u'\n') == std::u16string_view::npos && pieceText.size() <= size_t(room > 0 ? room : 0);
        if (whole)
        {
            label->set_text(Coloured(item, pieceText));
            label->MakePixelPerfect();
            whole = label->get_width() <= room;
        }
        StringRef wrapped = piece;
        if (!whole)
        {
            uikit::NGUIText::fontSize = label->get_fontSize();
            uikit::NGUIText::finalSize = label->get_fontSize();
            uikit::NGUIText::dynamicFont = label->get_trueTypeFont();
            uikit::NGUIText::rectWidth = room;
            uikit::NGUIText::rectHeight = kReveal ? 300 : 10000;
            uikit::NGUIText::maxLines = kReveal ? 800 : 10000;
            if constexpr (kReveal)
                uikit::NGUIText::LTWrapText(piece, wrapped);
            else
                uikit::NGUIText::WrapText(piece, wrapped);
        }
        const std::u16string_view all = uikit::ViewOf(wrapped);
        const size_t end = whole ? std::u16string_view::npos : all.find(u'\n');
        if (!whole)
        {
            label->set_text(Coloured(item, all.substr(0, end)));
            // Sized to its line now: the next piece is placed after it.
            label->MakePixelPerfect();
        }
        label->get_transform()->set_localPosition(
            ovrinengine::Vector3{float(item->positionX), float(item->positionY), 0.0f});
        item->positionX += label->get_width();
        item->labelCur->Add(label);
        if constexpr (kReveal)
            label->get_gameObject()->SetActive(false);
        if (item->labelNameWidth == 0)
            item->labelNameWidth = label->get_width();
        if (end == std::u16string_view::npos)
            return;
        item->positionY -= item->cellHeight;
        item->positionX = kReveal ? kIndent : ContinuedX(item);
        std::u16string rest;
        for (char16_t c : all.substr(end))
            if (c != u'\n')
                rest.push_back(c);
        piece = uikit::ManagedOf(rest);
    }
}

template <class Item, bool kReveal> void CreateFace(Item* item, StringRef value)
{
    EnsurePools(item);
    if (item->Prefabs.Get() == nullptr || !item->Prefabs->Contains(value))
    {
        CreateTextLabel<Item, kReveal>(item, value);
        return;
    }
    Ref<Item> self(item);
    Ref<GameObject> face = TakePooled<GameObject>(item->prefabCeches);
    if (face.Get() != nullptr)
        face->SetActive(!kReveal);
    else if (Ref<GameObject> prefab = item->FacePrefab; (face = CopyUnder<kReveal>(item, prefab, "face")).Get() != nullptr &&
             Object::op_Implicit(face) && Object::op_Implicit(prefab))
        face->get_transform()->set_localScale(prefab->get_transform()->get_localScale());
    if (!Object::op_Implicit(self) || !Object::op_Implicit(face))
        return;
    if constexpr (kReveal)
    {
        item->Onj->Add(face);
        item->listType->Add(2);
    }
    int32_t width = 0;
    if (Ref<uikit::UISprite> sprite = face->template GetComponent<uikit::UISprite>(); Object::op_Implicit(sprite))
    {
        sprite->set_spriteName(value);
        sprite->set_pivot(uikit::UIWidget::Pivot::TopLeft);
        width = sprite->get_width();
    }
    if constexpr (kReveal)
        face->SetActive(false);
    if (item->MaxLineWidth < item->positionX + width)
    {
        item->positionX = ContinuedX(item);
        item->positionY -= item->cellHeight;
    }
    face->get_transform()->set_localPosition(ovrinengine::Vector3{float(item->positionX), float(item->positionY), 0.0f});
    item->positionX += width;
    item->prefabCur->Add(face);
}

// The pieces in order; a copy is walked, since laying a piece out may run scripts that set another
// line's text and so refill the class's list.
template <class Item, bool kReveal> void ShowPieces(Item* item, tavrec::vm::ListOf<typename Item::LabelType> pieces)
{
    if (pieces.Get() == nullptr)
        return;
    auto walk = tavrec::vm::New<tavrec::vm::corlib::List<Ref<typename Item::LabelType>>>();
    for (int32_t i = 0; i < pieces->Count(); ++i)
        walk->Add(pieces->Get(i));
    Ref<Item> self(item);
    for (int32_t i = 0; i < walk->Count(); ++i)
    {
        Ref<typename Item::LabelType> piece = walk->Get(i);
        if (!Object::op_Implicit(self))
            return;
        if (piece.Get() == nullptr)
            continue;
        if (piece->type == Item::InfoType::Face)
            CreateFace<Item, kReveal>(item, piece->info);
        else
            CreateTextLabel<Item, kReveal>(item, piece->info);
    }
}
}
