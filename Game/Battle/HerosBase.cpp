#include "Game/Battle/HerosBase.tav.h"

#include "Managed/Engine/Animation/Animation.h"

namespace gamebattle
{
uint32_t HerosBase::get_Stype()
{
    return stype;
}

void HerosBase::set_Stype(uint32_t value)
{
    stype = value;
}

uint32_t HerosBase::get_Str()
{
    return str;
}

void HerosBase::set_Str(uint32_t value)
{
    str = value;
}

uint32_t HerosBase::get_Dex()
{
    return dex;
}

void HerosBase::set_Dex(uint32_t value)
{
    dex = value;
}

uint32_t HerosBase::get_Infe()
{
    return infe;
}

void HerosBase::set_Infe(uint32_t value)
{
    infe = value;
}

uint32_t HerosBase::get_Life()
{
    return life;
}

void HerosBase::set_Life(uint32_t value)
{
    life = value;
}

uint32_t HerosBase::get_Attack()
{
    return attack;
}

void HerosBase::set_Attack(uint32_t value)
{
    attack = value;
}

uint32_t HerosBase::get_Phyattack()
{
    return phyattack;
}

void HerosBase::set_Phyattack(uint32_t value)
{
    phyattack = value;
}

uint32_t HerosBase::get_Magattcak()
{
    return magattcak;
}

void HerosBase::set_Magattcak(uint32_t value)
{
    magattcak = value;
}

uint32_t HerosBase::get_Phydef()
{
    return phydef;
}

void HerosBase::set_Phydef(uint32_t value)
{
    phydef = value;
}

uint32_t HerosBase::get_Magdef()
{
    return magdef;
}

void HerosBase::set_Magdef(uint32_t value)
{
    magdef = value;
}

uint32_t HerosBase::get_Hit()
{
    return hit;
}

void HerosBase::set_Hit(uint32_t value)
{
    hit = value;
}

uint32_t HerosBase::get_Rat()
{
    return rat;
}

void HerosBase::set_Rat(uint32_t value)
{
    rat = value;
}

uint32_t HerosBase::get_Cri()
{
    return cri;
}

void HerosBase::set_Cri(uint32_t value)
{
    cri = value;
}

uint32_t HerosBase::get_Criadd()
{
    return criadd;
}

void HerosBase::set_Criadd(uint32_t value)
{
    criadd = value;
}

uint32_t HerosBase::get_Res()
{
    return res;
}

void HerosBase::set_Res(uint32_t value)
{
    res = value;
}

uint32_t HerosBase::get_Blo()
{
    return blo;
}

void HerosBase::set_Blo(uint32_t value)
{
    blo = value;
}

uint32_t HerosBase::get_Pen()
{
    return pen;
}

void HerosBase::set_Pen(uint32_t value)
{
    pen = value;
}

uint32_t HerosBase::get_Quality()
{
    return quality;
}

void HerosBase::set_Quality(uint32_t value)
{
    quality = value;
}

uint32_t HerosBase::get_Lv()
{
    return lv;
}

void HerosBase::set_Lv(uint32_t value)
{
    lv = value;
}

float HerosBase::get_Coef()
{
    return coef;
}

void HerosBase::set_Coef(float value)
{
    coef = value;
}

void HerosBase::InitData()
{
}

uint32_t HerosBase::Onattack()
{
    return 100;
}

uint32_t HerosBase::OnHarm()
{
    return 100;
}

bool HerosBase::OnRune()
{
    return false;
}

void HerosBase::OnPlayAnim(StringRef name)
{
    if (Ref<ovrinengine::Animation> animation = get_animation(); ovrinengine::Object::op_Implicit(animation))
        animation->Play(name);
}
}
