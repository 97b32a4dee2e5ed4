#include "Game/Battle/ZemmoHero.tav.h"

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace gamebattle
{
void ZemmoHero::Playanmshouji()
{
    ++hitReactions;
}

void ZemmoHero::OnShow(Ref<HurtHero> hurt, Ref<ZemmoHero>, int32_t)
{
    shown->Add(hurt);
}
}

namespace gamebattle
{
namespace
{
// The hero's buff manager: the one bound to it, else the one on its object.
Ref<CBuffManager> BuffsOf(ZemmoHero* hero)
{
    if (hero->c_buffmanager.Get() == nullptr)
        hero->c_buffmanager = ovrinengine::ComponentAs<CBuffManager>(
            hero->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<CBuffManager>()).Get());
    return hero->c_buffmanager;
}

std::string Signed(int32_t amount)
{
    return (amount >= 0 ? "+" : "") + std::to_string(amount);
}
}

void ZemmoHero::ShowOnBar(StringRef what, int32_t amount)
{
    barShown->Add(tavrec::vm::String::New((tavrec::vm::String::ToUtf8(what) + " " + Signed(amount)).c_str()));
}

int32_t ZemmoHero::get_getMamlift()
{
    return Mam_lift;
}

bool ZemmoHero::get_Is_nofury()
{
    Ref<CBuffManager> buffs = BuffsOf(this);
    return buffs.Get() != nullptr && buffs->Ljinnu->GetBout();
}

int32_t ZemmoHero::OnHpData()
{
    const int32_t most = get_getMamlift();
    if (Cur_lift > most)
        Cur_lift = most;
    return most;
}

void ZemmoHero::OnAddFury(int32_t amount)
{
    if (get_Is_nofury())
        return;
    m_fury = std::clamp(m_fury + amount, 0, 100);
}

void ZemmoHero::OnBuffHP(int32_t a, int32_t)
{
    Cur_lift -= a;
    ShowOnBar(u"hp"_managed, -a);
}

void ZemmoHero::Onreplyhp(int32_t a)
{
    if (Cur_lift < 1)
        return;
    Cur_lift += a;
    OnHpData();
    ShowOnBar(u"hp"_managed, a);
}

void ZemmoHero::OnShowFury(int32_t a)
{
    if (get_Is_nofury())
        return;
    OnAddFury(a);
    ShowOnBar(u"fury"_managed, a);
}

void ZemmoHero::OnHurtPoision(int32_t a)
{
    if (Cur_lift < 1)
        return;
    Cur_lift += a;
    OnHpData();
    Onreplyhp(a);
    ShowOnBar(u"poison"_managed, a);
    if (Cur_lift <= 0)
        if (Ref<CBuffManager> buffs = BuffsOf(this); buffs.Get() != nullptr)
            buffs->OnDeatEnd();
}

void ZemmoHero::OnHurtHp(int32_t a)
{
    if (Cur_lift < 1)
        return;
    Cur_lift += a;
    OnHpData();
    ShowOnBar(u"hp"_managed, a);
    Ref<CBuffManager> buffs = BuffsOf(this);
    if (buffs.Get() == nullptr)
        return;
    if (a <= 0)
        buffs->OnSeTakeALast();
    if (Cur_lift <= 0)
        buffs->OnDeatEnd();
}
}
