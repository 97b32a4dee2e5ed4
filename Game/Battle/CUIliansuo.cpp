/*
 * Keeps one marker per side in step with that side's rune chain in the battle's main UI. Start
 * hides both markers and records the chains' flags; Update polls each chain and, when its flag
 * differs from the recorded one, opens or closes the marker. While the chain's pos object exists,
 * the marker also moves with it each frame.
 */
#include "Game/Battle/CUIliansuo.tav.h"

#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
Ref<CFuwenliangsou> ChainOf(bool left)
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    // Without a battle or its main UI there is no chain, and Follow then leaves the marker as it
    // is.
    if (battle == nullptr || !Object::op_Implicit(battle->mainui))
        return nullptr;
    return left ? Ref<CFuwenliangsou>(battle->mainui->c_fuwenliansuoL) : Ref<CFuwenliangsou>(battle->mainui->c_fuwenliansuoR);
}

bool HasParts(Ref<CUIliansuo::Cliansuo> marker)
{
    return marker != nullptr && Object::op_Implicit(marker->sprite) && Object::op_Implicit(marker->Canim);
}

// Three levels a width step: levels 0 to 2 give no width, 3 to 5 the normal one.
void Open(Ref<CUIliansuo::Cliansuo> marker)
{
    if (!HasParts(marker) || !Object::op_Implicit(marker->Object))
        return;
    // The division is between integers: level 4 gives 1 and a width of 0.85, level 6 gives 2 and
    // 1.7.
    marker->Object->set_localScale(Vector3{0.85f * float(marker->lv / 3), 0.85f, 1.0f});
    marker->Object->set_localPosition(marker->pos);
}

void Close(Ref<CUIliansuo::Cliansuo> marker)
{
    if (!HasParts(marker))
        return;
    // Only drawing and animation stop; scale and position stay, and Follow may go on moving the
    // hidden marker.
    marker->sprite->set_enabled(false);
    marker->Canim->set_enabled(false);
}

void Follow(Ref<CUIliansuo::Cliansuo> marker, Ref<CFuwenliangsou> chain, bool& seen)
{
    if (marker == nullptr || chain == nullptr)
        return;
    if (chain->Bm_fuwenliansuo != seen)
    {
        seen = chain->Bm_fuwenliansuo;
        if (seen)
        {
            // The level is read only when the flag turns on, and Open uses that value until the
            // next time.
            marker->lv = chain->LV;
            if (Object::op_Implicit(chain->pos))
                marker->pos = chain->pos->get_transform()->get_localPosition();
            if (HasParts(marker))
            {
                marker->sprite->set_enabled(true);
                marker->Canim->set_enabled(true);
            }
            Open(marker);
        }
        else
        {
            Close(marker);
        }
    }
    // A rune gone keeps the marker where it last was.
    if (Object::op_Implicit(chain->pos))
    {
        marker->pos = chain->pos->get_transform()->get_localPosition();
        Open(marker);
    }
}
}

void CUIliansuo::Start()
{
    Close(m_liansuoL);
    Close(m_liansuoR);
    Ref<CFuwenliangsou> left = ChainOf(true);
    Ref<CFuwenliangsou> right = ChainOf(false);
    // A flag already on here counts as seen, so Follow reacts to the next change.
    b_liansuoL = left != nullptr && left->Bm_fuwenliansuo;
    b_liansuoR = right != nullptr && right->Bm_fuwenliansuo;
}

void CUIliansuo::Update()
{
    // Follow writes its flag through a reference, so the field goes through a local and is stored
    // back.
    bool left = b_liansuoL;
    Follow(m_liansuoL, ChainOf(true), left);
    b_liansuoL = left;
    bool right = b_liansuoR;
    Follow(m_liansuoR, ChainOf(false), right);
    b_liansuoR = right;
}
}
