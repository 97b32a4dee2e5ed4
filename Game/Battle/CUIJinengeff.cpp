/*
 * Runs a skill banner: Seidata fills in the hero's skill name and head texture, resets the clock
 * and makes the banner visible, Update slides two parts along a curve, and a caller polls
 * GetPlayOK, which also hides the banner once its time has passed. The playing flag links them:
 * Seidata raises it, Update does nothing without it, and GetPlayOK drops it. The current banner is
 * reachable through _inc.
 */
#include "Game/Battle/CUIJinengeff.tav.h"

#include "Game/Battle/CSprite2DAnim.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoAtSkill.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

#include <algorithm>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
void Slide(Ref<ovrinengine::GameObject> part, Ref<CUIJinengeff::canshu> places, float t)
{
    // Curve values outside 0 to 1 are held at the ends, so 1.2 leaves the part at Vec3_end.
    if (Object::op_Implicit(part) && places != nullptr)
        part->get_transform()->set_localPosition(Vector3::Lerp(places->Vec3_start, places->Vec3_end, std::clamp(t, 0.0f, 1.0f)));
}
}

void CUIJinengeff::Awake()
{
    _inc = this;
}

void CUIJinengeff::OnDestroy()
{
    // A banner that woke later has already replaced _inc, so a banner clears it only while it is
    // still the holder.
    if (_inc.Get() == this)
        _inc = nullptr;
}

void CUIJinengeff::Seidata(Ref<ZemmoHero> phero, Vector3 v_pos)
{
    if (Object::op_Implicit(phero))
    {
        if (Object::op_Implicit(m_jinengname) && phero->useSkill != nullptr)
            m_jinengname->set_text(phero->useSkill->name);
        Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
        if (Object::op_Implicit(m_Texture) && local != nullptr && phero->hero_name.Get() != nullptr)
        {
            // A texture cached under hero_name is set at once; on a miss a coroutine loads it, so
            // the picture may come after the banner.
            Ref<ovrinengine::Texture> cached;
            if (local->Tex_HeroHead->TryGetValue(phero->hero_name, &cached) && Object::op_Implicit(cached))
                m_Texture->set_mainTexture(cached);
            else
                StartCoroutine(local->LoadTexture(m_Texture, phero->hero_name));
        }
    }
    if (Object::op_Implicit(Eff_baoji))
        Object::Instantiate(Eff_baoji, v_pos, ovrinengine::Quaternion::get_identity());
    CUI_time = 0.0f;
    m_waitime = 0.0f;
    if (Object::op_Implicit(uiwindget))
        uiwindget->set_alpha(1.0f);
    m_isPlaying = true;
    if (Object::op_Implicit(canim))
        canim->set_enabled(true);
}

void CUIJinengeff::Update()
{
    if (!m_isPlaying)
        return;
    // The battle's clock: the banner holds while the battle is paused.
    m_waitime += GameTime::get_deltaTime() * m_rate;
    // Without a curve both parts rest at Vec3_start.
    CUI_time = curve != nullptr ? curve->Evaluate(m_waitime) : 0.0f;
    Slide(TOnject, CS_m_TOnject, CUI_time);
    Slide(LOnject, CS_m_LOnject, CUI_time);
}

bool CUIJinengeff::GetPlayOK()
{
    if (m_waitime <= kPlayedAt)
        return false;
    // m_waitime stays past kPlayedAt until the next Seidata, so further calls return true as well.
    m_isPlaying = false;
    if (Object::op_Implicit(uiwindget))
        uiwindget->set_alpha(0.0f);
    if (Object::op_Implicit(canim))
        canim->set_enabled(false);
    return true;
}
}
