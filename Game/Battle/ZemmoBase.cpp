#include "Game/Battle/ZemmoBase.tav.h"

namespace gamebattle
{
ZemmopropertyType ZemmoBase::get_Zemmoproperty()
{
    return zemmoproperty;
}

ZemmoAt_property ZemmoBase::get_ZemmoAt_property()
{
    return zemmoAt_property;
}

ZemmoAttackType ZemmoBase::get_ZemmoAttack()
{
    return zemmoAttack;
}

StringRef ZemmoBase::get_Hero_name()
{
    return hero_name;
}

void ZemmoBase::set_Hero_name(StringRef value)
{
    hero_name = value;
}

ZemmoType ZemmoBase::get_Zemmotype()
{
    return zemmotype;
}

void ZemmoBase::set_Zemmotype(ZemmoType value)
{
    zemmotype = value;
}

uint32_t ZemmoBase::get_Quality()
{
    return quality;
}

void ZemmoBase::set_Quality(uint32_t value)
{
    quality = value;
}

float ZemmoBase::get_Lv()
{
    return lv;
}

void ZemmoBase::set_Lv(float value)
{
    lv = value;
}

float ZemmoBase::get_Coef()
{
    return coef;
}

void ZemmoBase::set_Coef(float value)
{
    coef = value;
}

uint32_t ZemmoBase::get_Stype()
{
    return stype;
}

void ZemmoBase::set_Stype(uint32_t value)
{
    stype = value;
}

float ZemmoBase::get_Str()
{
    return str;
}

void ZemmoBase::set_Str(float value)
{
    str = value;
}

float ZemmoBase::get_Dex()
{
    return dex;
}

void ZemmoBase::set_Dex(float value)
{
    dex = value;
}

float ZemmoBase::get_Inte()
{
    return inte;
}

void ZemmoBase::set_Inte(float value)
{
    inte = value;
}

float ZemmoBase::get_Life()
{
    return life;
}

void ZemmoBase::set_Life(float value)
{
    life = value;
}

float ZemmoBase::get_Attack()
{
    return attack;
}

void ZemmoBase::set_Attack(float value)
{
    attack = value;
}

float ZemmoBase::get_Phydef()
{
    return phydef;
}

void ZemmoBase::set_Phydef(float value)
{
    phydef = value;
}

float ZemmoBase::get_Magdef()
{
    return magdef;
}

void ZemmoBase::set_Magdef(float value)
{
    magdef = value;
}

float ZemmoBase::get_Hit()
{
    return hit;
}

void ZemmoBase::set_Hit(float value)
{
    hit = value;
}

float ZemmoBase::get_Rat()
{
    return rat;
}

void ZemmoBase::set_Rat(float value)
{
    rat = value;
}

float ZemmoBase::get_Cri()
{
    return cri;
}

void ZemmoBase::set_Cri(float value)
{
    cri = value;
}

float ZemmoBase::get_Criadd()
{
    return criadd;
}

void ZemmoBase::set_Criadd(float value)
{
    criadd = value;
}

float ZemmoBase::get_Res()
{
    return res;
}

void ZemmoBase::set_Res(float value)
{
    res = value;
}

float ZemmoBase::get_Blo()
{
    return blo;
}

void ZemmoBase::set_Blo(float value)
{
    blo = value;
}

float ZemmoBase::get_Pen()
{
    return pen;
}

void ZemmoBase::set_Pen(float value)
{
    pen = value;
}

uint32_t ZemmoBase::get_IDSkill()
{
    return ID_skill;
}

void ZemmoBase::set_IDSkill(uint32_t value)
{
    ID_skill = value;
}

StringRef ZemmoBase::get_Shouji_soundname()
{
    return shouji_soundname;
}

void ZemmoBase::set_Shouji_soundname(StringRef value)
{
    shouji_soundname = value;
}

uint32_t ZemmoBase::get_Aspect()
{
    return aspect;
}

void ZemmoBase::set_Aspect(uint32_t value)
{
    aspect = value;
}
}
