#include "Game/Battle/WarFuwenBase.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UISprite.tav.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;

void WarFuwenBase::setData(uint32_t p_id)
{
    Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(p_id);
    if (row == nullptr)
    {
        const std::string text = "Rune item " + std::to_string(p_id) + " has no rune-skill row";
        ovrinengine::Debug::LogWarning(tavrec::vm::String::New(text.c_str()));
        return;
    }
    id = p_id;
    ID = int32_t(p_id);
    target = row->target;
    mfx = int32_t(row->target);
    type = row->type;
    icon = row->icon;
    mofazhi = row->consumeValue;
    sprite = uikit::ComponentOf<uikit::UISprite>(this);
    if (Object::op_Implicit(sprite))
        sprite->set_spriteName(icon);
}

void WarFuwenBase::Update()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (m_ObjectFuwen2->Count() == 0 && battle != nullptr)
        battle->UPdataFuwen = true;
}

void WarFuwenBase::OnAddFuwen(ListOf<WarFuwenBase> group, uint32_t p_id, int32_t cost)
{
    m_ObjectFuwen2 = group;
    Useid = p_id;
    mofazhi = cost;
}

void WarFuwenBase::OnAddFuwen01()
{
    m_ObjectFuwen2 = New<corlib::List<Ref<WarFuwenBase>>>();
    if (Object::op_Implicit(sprite))
        sprite->set_color(ovrinengine::Color::get_black());
}

void WarFuwenBase::SetCanUse(bool usable)
{
    can_use = usable;
    if (usable && Object::op_Implicit(sprite))
        sprite->set_color(ovrinengine::Color::get_white());
}
}
