/*
 * Animates a tutorial hint: a hand sprite glides again and again from a start point to a target
 * cell while a ring sprite pulses. InitGuide sets the starting state, and Update then runs one
 * handler per frame, OntoFuwen or Ontuodong. OntoFuwen waits for a card to be dragged, and
 * Ontuodong goes back to it when the card is let go elsewhere. AimAtCell gives both the end point
 * of the glide. Ontuodong ends the guide when the cell position reads 0.
 */
#include "Game/Battle/CGameGuidelines.tav.h"

#include "Game/Battle/FuwenCell.tav.h"
#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/WarFuwenMove.tav.h"
#include "Game/Battle/WarScene.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Mathf.h"
#include "Managed/UIKit/UISprite.tav.h"

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
void SetScale(Ref<uikit::UISprite> sprite, Vector3 scale)
{
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_localScale(scale);
}

void SetPosition(Ref<uikit::UISprite> sprite, Vector3 position)
{
    if (Object::op_Implicit(sprite))
        sprite->get_transform()->set_position(position);
}

Ref<FuwenCell> GuideCell()
{
    Ref<ZemmoManager> battle = ZemmoManager::_instance;
    return battle != nullptr ? Ref<FuwenCell>(battle->m_GuidCell) : Ref<FuwenCell>();
}

bool CardDragged()
{
    return Object::op_Implicit(WarFuwenMove::_inst.Get());
}
}

void CGameGuidelines::AimAtCell()
{
    // The point goes from world to screen through the game camera, then from screen to world
    // through the UI camera, because the hand is placed in UI space. If the cell or a camera is
    // missing, screenPos2 keeps its last value.
    Ref<FuwenCell> cell = GuideCell();
    if (!Object::op_Implicit(cell) || !Object::op_Implicit(GameCamera) || !Object::op_Implicit(uiCamera))
        return;
    Vector3 above = cell->get_transform()->get_position();
    above.y += 80.0f;
    const Vector3 onUi = uiCamera->ScreenToWorldPoint(GameCamera->WorldToScreenPoint(above));
    screenPos2 = Vector3{onUi.x, onUi.y, screenPos1.z};
}

void CGameGuidelines::Start()
{
    if (Object::op_Implicit(uishouzhi))
        screenPos1 = uishouzhi->get_transform()->get_position();
}

void CGameGuidelines::InitGuide(int32_t team)
{
    guidetpye = GuideType::poin;
    m_PulseTime = 0.0f;
    SetScale(uishouzhi, Vector3::get_one());
    SetScale(uiquan, Vector3::get_one());
    // Must come before AimAtCell, which takes the depth of the end point from screenPos1.
    screenPos1 = m_posFuwen;
    // Lighting the side lets the tutorial's cell name itself the target.
    if (Ref<ZemmoManager> battle = ZemmoManager::_instance; battle != nullptr && Object::op_Implicit(battle->warscene))
        battle->warscene->OnShowfuwenkuang(team);
    if (Object::op_Implicit(GuideCell()))
    {
        SetScale(uiquan, Vector3::get_zero());
        AimAtCell();
        guidetpye = GuideType::tuodong;
    }
}

void CGameGuidelines::Update()
{
    if (guidetpye == GuideType::wanchang)
        return;
    utime += GameTime::get_deltaTime();
    if (guidetpye == GuideType::poin)
        OntoFuwen();
    else
        Ontuodong();
}

void CGameGuidelines::OntoFuwen()
{
    if (GameTime::get_cell_pos() == 0)
    {
        SetScale(uishouzhi, Vector3::get_zero());
        SetScale(uiquan, Vector3::get_zero());
        return;
    }
    SetPosition(uishouzhi, m_posFuwen);
    SetPosition(uiquan, m_posFuwen);
    if (CardDragged())
    {
        screenPos1 = WarFuwenMove::_inst->get_transform()->get_position();
        if (Object::op_Implicit(GuideCell()))
        {
            SetScale(uiquan, Vector3::get_zero());
            AimAtCell();
            guidetpye = GuideType::tuodong;
        }
        return;
    }
    m_PulseTime += ovrinengine::Time::get_deltaTime();
    // PingPong runs from 0 to 1 and back, so the ring grows from 1 to 1.5 and shrinks again in two
    // seconds; at 0.5 s its scale is 1.25.
    const float pulse = ovrinengine::Mathf::PingPong(m_PulseTime, 1.0f);
    SetScale(uiquan, Vector3::Lerp(Vector3::get_one(), Vector3{1.5f, 1.5f, 1.0f}, pulse));
    SetPosition(uishouzhi, Vector3::Lerp(screenPos1, screenPos2, utime));
    if (utime > 1.0f)
        utime = 0.0f;
}

void CGameGuidelines::Ontuodong()
{
    SetPosition(uishouzhi, Vector3::Lerp(screenPos1, screenPos2, utime));
    if (utime > 1.0f)
        utime = 0.0f;
    if (GameTime::get_cell_pos() != 0)
    {
        if (!CardDragged())
            guidetpye = GuideType::poin; // let go elsewhere
        return;
    }
    SetScale(uishouzhi, Vector3::get_zero());
    SetScale(uiquan, Vector3::get_zero());
    guidetpye = GuideType::wanchang;
}
}
