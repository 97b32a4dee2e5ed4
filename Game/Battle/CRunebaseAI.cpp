#include "Game/Battle/CRunebaseAI.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Battle/RuneAIPlacement.tav.h"
#include "Game/Battle/WarFuwenBase.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarMainUI.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoRuneField.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <cstdint>

namespace gamebattle
{
// Named, not anonymous: the battle's files share unity batches.
namespace runebaseai
{
using ovrinengine::Object;
using ovrinengine::Vector3;

// The lowest level of a rune that deals its side more cards when dropped: 3 on the left, 2 on the
// right.
constexpr uint32_t kRefillLevelLeft = 3;
constexpr uint32_t kRefillLevelRight = 2;

bool AutoPlayOn()
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    return local != nullptr && local->m_IaAIplay;
}

Vector3 PositionOf(Ref<ovrinengine::Component> component)
{
    return component->get_transform()->get_position();
}
}

using namespace runebaseai;

void CRunebaseAI::SetAIplay(bool P_Aiplay)
{
    AIPlay_Fuwen = P_Aiplay;
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local != nullptr)
        local->m_IaAIplay = P_Aiplay;
    if (P_Aiplay)
        GetFuwen();
    else
        CleatFuwen();
}

bool CRunebaseAI::GetAIPlay()
{
    return AIPlay_Fuwen;
}

void CRunebaseAI::GetFuwen()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mainui == nullptr)
        return;
    m_ObjectFuwenLeft = battle->mainui->m_ObjectFuwenLeft;
    m_ObjectFuwenRight = battle->mainui->m_ObjectFuwenRight;
}

void CRunebaseAI::CleatFuwen()
{
    if (Object::op_Implicit(fuwenmove))
        Release(Ref<FuwenCell>());
    Movetime = 0.0f;
}

void CRunebaseAI::Awake()
{
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local != nullptr)
        local->cRunebaseAI = this;
}

void CRunebaseAI::Start()
{
    if (Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance(); local != nullptr)
        GameCamera = local->GameCamera;
}

void CRunebaseAI::OnDestroy()
{
    m_ObjectFuwenLeft = nullptr;
    m_ObjectFuwenRight = nullptr;
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    if (local != nullptr && local->cRunebaseAI.Get() == this)
        local->cRunebaseAI = nullptr;
}

void CRunebaseAI::Update()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (!AutoPlayOn() || battle == nullptr || battle->warstate != ZemmoManager::War)
        return;
    F_time += GameTime::get_deltaTime();
    bool completed = true;
    if (!Object::op_Implicit(WarFuwenMove::_inst.Get()))
    {
        if (F_time > WatiTime)
        {
            completed = Rune();
            F_time = fuwen == nullptr ? WatiTimeNull : 0.0f;
        }
    }
    else
        OnMove();
    if (completed)
        return;
    // A failed attempt abandons its move and restarts the wait.
    if (Object::op_Implicit(fuwenmove))
        Object::Destroy(fuwenmove->get_gameObject());
    fuwenmove = nullptr;
    WarFuwenMove::_inst = nullptr;
    placement->m_cell = nullptr;
    F_time = 0.0f;
    if (failureLoggedIn.Get() == battle.Get())
        return;
    failureLoggedIn = battle;
    gamelogin::Debuger::Log(u"CRunebaseAI报错"_managed);
}

bool CRunebaseAI::Rune()
{
    fuwen = nullptr;
    placement->RunAI = nullptr;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    if (battle == nullptr || battle->mainui == nullptr || !battle->mainui->Is_showFuwen)
        return true;
    const bool left = RandomLR;
    RandomLR = !RandomLR;
    return left ? RuneLeft() : RuneRight();
}

bool CRunebaseAI::RuneLeft()
{
    return TakeItem(m_ObjectFuwenLeft, false);
}

bool CRunebaseAI::RuneRight()
{
    return TakeItem(m_ObjectFuwenRight, true);
}

bool CRunebaseAI::TakeItem(ListOf<WarFuwenBase> bar, bool rowOrFirst)
{
    if (bar == nullptr || bar->Count() < 1)
        return true;
    Ref<WarFuwenBase> item = bar->Get(ovrinengine::Random::Range(0, bar->Count()));
    if (!Object::op_Implicit(item))
        return false;
    fuwen = item;
    // The right bar falls back on the table's first row; the left bar's id must have its own.
    Ref<gamedata::ConfigsData::TxtRuneAI> row;
    if (rowOrFirst)
        row = gamedata::ConfigsData::GetRuneAI(item->id);
    else if (gamedata::ConfigsData::cfg_RuneAI != nullptr)
        gamedata::ConfigsData::cfg_RuneAI->TryGetValue(item->id, &row);
    if (row == nullptr)
        return false;
    placement->fuwenID = item->id;
    placement->LR = int32_t(item->target);
    placement->RunAI = row;
    if (!placement->FindCellPos())
        return false;
    if (placement->m_cell == nullptr || !Object::op_Implicit(placement->m_cell->Cell))
        return true;
    fuwenmove = PressItem(item);
    if (!Object::op_Implicit(fuwenmove))
        return true;
    screenPos1 = PositionOf(fuwenmove);
    Vector3 end = PositionOf(placement->m_cell->Cell);
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    if (!Object::op_Implicit(GameCamera) && local != nullptr)
        GameCamera = local->GameCamera;
    if (!Object::op_Implicit(UICamera) && local != nullptr)
        UICamera = local->uiCamera;
    // The cell is seen by the battle camera, the proxy by the interface's; without both cameras the
    // proxy moves in world space.
    if (Object::op_Implicit(GameCamera) && Object::op_Implicit(UICamera))
    {
        const Vector3 onScreen = GameCamera->WorldToScreenPoint(end);
        end = UICamera->ScreenToWorldPoint(onScreen);
    }
    screenPos2 = Vector3{end.x, end.y, screenPos1.z};
    m_movetimexs = Vector3::Distance(screenPos2, screenPos1) * 0.5f;
    Movetime = 0.0f;
    return true;
}

Ref<WarFuwenMove> CRunebaseAI::PressItem(Ref<WarFuwenBase> item)
{
    if (!item->can_use || item->m_ObjectFuwen2 == nullptr || item->m_ObjectFuwen2->Count() == 0)
        return Ref<WarFuwenMove>();
    if (Object::op_Implicit(WarFuwenMove::_inst.Get()))
        Object::Destroy(WarFuwenMove::_inst->get_gameObject());
    Ref<ovrinengine::GameObject> go = New<ovrinengine::GameObject>(u"rune drag"_managed);
    Ref<WarFuwenMove> proxy = ovrinengine::ComponentAs<WarFuwenMove>(go->AddComponent(ovrinengine::TypeObjectOf<WarFuwenMove>()).Get());
    go->get_transform()->set_position(PositionOf(item));
    proxy->m_fuwenID = item->Useid;
    proxy->icon_name = item->icon;
    proxy->fuwenlist = item->m_ObjectFuwen2;
    proxy->m_fangxiang = item->mfx;
    proxy->m_Show = item->mfx == 1 ? 1 : 2;
    WarFuwenMove::_inst = proxy;
    return proxy;
}

void CRunebaseAI::OnMove()
{
    if (!Object::op_Implicit(fuwenmove))
    {
        WarFuwenMove::_inst = nullptr;
        return;
    }
    Movetime += m_movetimexs > 0.0f ? GameTime::get_deltaTime() / m_movetimexs : 1.0f;
    if (Movetime < 1.0f)
    {
        fuwenmove->get_transform()->set_position(Vector3::Lerp(screenPos1, screenPos2, Movetime));
        return;
    }
    Ref<FuwenCell> cell = placement->m_cell != nullptr ? Ref<FuwenCell>(placement->m_cell->Cell) : Ref<FuwenCell>();
    Release(cell);
    Movetime = 0.0f;
    F_time = 0.0f;
}

void CRunebaseAI::Release(Ref<FuwenCell> cell)
{
    Ref<WarFuwenMove> proxy = fuwenmove;
    fuwenmove = nullptr;
    if (WarFuwenMove::_inst.Get() == proxy.Get())
        WarFuwenMove::_inst = nullptr;
    if (!Object::op_Implicit(proxy))
        return;
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    const int32_t side = proxy->m_fangxiang == 1 ? 1 : 2;
    const bool takes = Object::op_Implicit(cell) && battle != nullptr && battle->warstate == ZemmoManager::War && cell->GetCell() &&
                       cell->TeamID == side;
    if (takes)
    {
        cell->OnCreatfuwen(proxy->m_fuwenID, proxy->icon_name, proxy->fuwenlist);
        Ref<gamedata::ConfigsData::TxtRuneSkill> row = gamedata::ConfigsData::Getcfg_runeSkill(proxy->m_fuwenID);
        // The drop may have ended the battle: it is looked up again.
        battle = ZemmoManager::_instance;
        if (row != nullptr && battle != nullptr && row->lv >= (side == 1 ? kRefillLevelLeft : kRefillLevelRight))
        {
            if (battle->mainui != nullptr)
                (side == 1 ? battle->mainui->c_fuwenliansuoL : battle->mainui->c_fuwenliansuoR)->Bm_fuwenliansuo = false;
            if (battle->wartype != WarType::Guide && battle->runefield != nullptr)
                battle->runefield->Onliangji(side);
        }
    }
    Object::Destroy(proxy->get_gameObject());
}
}
