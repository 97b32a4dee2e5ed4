/*
 * Fills a hero card from the hero's table row and flips it between its picture and its description
 * on a click. OnClick starts the rotation tween, a delayed SetBg or HideBg switches the
 * description part during the turn, and OnFinished allows the next click. Two flags carry the
 * state: isBg tells which side was last chosen, and turnNext blocks clicks while a flip runs.
 */
#include "Game/UI/Hero/UIHeroCardBase.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/TweenRotation.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include <cstdint>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
constexpr float kCardFlipSeconds = 0.5f;

// The table's descriptions write a line break as the two characters "/n".
std::string CardBrokenLines(std::string text)
{
    // The replacement is one character long, so the search goes on right behind it: "a/nb" matches
    // at 1, becomes a, line break, b, and the next search starts at 2.
    for (size_t at = text.find("/n"); at != std::string::npos; at = text.find("/n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

}

void UIHeroCardBase::Start()
{
    if (!Object::op_Implicit(tw))
        return;
    uikit::EventDelegate::Add(tw->onFinished, uikit::EventDelegate::Callback::New<&UIHeroCardBase::OnFinished>(this));
    tw->duration = kCardFlipSeconds;
}

void UIHeroCardBase::Init(uint32_t heroId)
{
    // A card that can turn may still show its description from the previous hero, so it goes back
    // to the front before the new data is filled in.
    if (canTurn)
        Reset();
    Ref<ConfigsData::Hero> row = HeroRowOrLog(heroId);
    if (Object::op_Implicit(lb_name))
        lb_name->set_text(UIMethod::SetHeroNameAndColor(heroId));
    if (Object::op_Implicit(sp_quality))
        sp_quality->set_spriteName(row.Get() != nullptr ? UIMethod::SetHeroStar(row->quality) : u""_managed);
    if (Object::op_Implicit(lb_heroDesc))
        SetLabelText(lb_heroDesc, row.Get() != nullptr ? CardBrokenLines(Utf8Of(row->about)) : std::string());
    Ref<gamedata::DownLoadManager> downloads = gamedata::DownLoadManager::instance;
    if (Object::op_Implicit(te_heroColor) && Object::op_Implicit(downloads))
        downloads->SetHeroColor(te_heroColor, heroId);
    if (Object::op_Implicit(te_heroCard))
    {
        // Without a table row there is no position or scale to apply, so just the texture is
        // looked up by id.
        if (row.Get() == nullptr)
            te_heroCard->set_mainTexture(UIMethod::SearchHeroTexture(heroId));
        else
        {
            if (Object::op_Implicit(downloads))
                downloads->SetHeroCard(te_heroCard, heroId);
            te_heroCard->get_transform()->set_localPosition(row->pos);
            te_heroCard->get_transform()->set_localScale(row->scale);
        }
    }
    if (stars.Get() == nullptr)
        return;
    const int32_t count = stars->Count();
    // Hides the stars first, so a card reused for a hero with fewer stars keeps none from the last
    // one.
    for (int32_t i = 0; i < count; ++i)
        ShowPart(stars->Get(i), false);
    // A prefab with fewer than three star objects shows none.
    if (row.Get() == nullptr || count < 3)
        return;
    // Maps quality to 1 to 3 stars in a repeating cycle: 4 % 3 gives 1 star, 5 gives 2, and 6
    // leaves no remainder and gives 3.
    const int32_t shown = row->quality % 3 == 0 ? 3 : int32_t(row->quality % 3);
    for (int32_t i = 0; i < shown; ++i)
        ShowPart(stars->Get(i), true);
}

void UIHeroCardBase::SetDesc(StringRef desc)
{
    if (Object::op_Implicit(lb_desc))
        lb_desc->set_text(desc);
}

void UIHeroCardBase::Reset()
{
    // Drops a pending SetBg or HideBg from an interrupted flip, which would otherwise switch the
    // description part after the reset.
    CancelInvoke();
    if (isBg && Object::op_Implicit(tw))
        tw->ResetToBeginning();
    ShowPart(go_descBg, false);
    isBg = false;
    // Set here as well as in OnFinished, so that clicks work again even when the reset cuts a flip
    // short.
    turnNext = true;
    get_transform()->set_localRotation(ovrinengine::Quaternion::get_identity());
}

void UIHeroCardBase::OnClick()
{
    if (!canTurn || !turnNext || !Object::op_Implicit(tw))
        return;
    LogLine("OnClick");
    turnNext = false;
    // The side changes when the card stands edge-on, half way through the flip.
    const float edgeOn = tw->duration * 0.5f - 0.1f;
    if (isBg)
    {
        tw->PlayReverse();
        Invoke(u"HideBg"_managed, edgeOn);
        // Changed at the click, not when the tween ends, so a Reset in mid-flip already sees the
        // side being turned to.
        isBg = false;
    }
    else
    {
        tw->PlayForward();
        Invoke(u"SetBg"_managed, edgeOn);
        isBg = true;
    }
}

void UIHeroCardBase::OnFinished()
{
    // Runs after a flip in either direction, since both use the same tween.
    turnNext = true;
}

void UIHeroCardBase::SetBg()
{
    ShowPart(go_descBg, true);
}

void UIHeroCardBase::HideBg()
{
    ShowPart(go_descBg, false);
}

void UIHeroCardBase::OnDestroy()
{
    stars = nullptr;
    te_heroColor = nullptr;
    te_heroCard = nullptr;
    sp_quality = nullptr;
    lb_name = nullptr;
}
}
