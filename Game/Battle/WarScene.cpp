#include "Game/Battle/WarScene.tav.h"

#include "Game/Battle/SceneSprite.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstdint>
#include <string>

namespace gamebattle
{
using ovrinengine::Object;

namespace
{
// The wait before the first entry and before each pass.
constexpr float kDecorationStep = 0.01f;
// How long an entry waits for its layer before it is given up.
constexpr float kDecorationPatience = 5.0f;

Ref<ovrinengine::GameObject> SceneLayerObject(Ref<SceneSprite> layer)
{
    return Object::op_Implicit(layer) ? layer->GetObject_Scene() : Ref<ovrinengine::GameObject>();
}
}

void WarScene::Start() {}

void WarScene::OnPlayAnim() {}

void WarScene::Update()
{
    if (!Is_huanju)
        return;
    SetCellPos();
    Is_huanju = false;
}

void WarScene::SetCellPos()
{
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t r = 0; r < 3; ++r)
        {
            const int32_t index = 3 * c + r;
            const float y = init_hight - float(r) * hight;
            for (int32_t side : {1, 2})
            {
                Ref<ovrinengine::GameObject> marker = CellOf(side, index + 1);
                if (marker.Get() == nullptr)
                    continue;
                Ref<ovrinengine::Transform> at = marker->get_transform();
                ovrinengine::Vector3 local = at->get_localPosition();
                local.x = side == 1 ? Init_wide - float(c) * wide - float(r) * xiedu : float(c) * wide - Init_wide + float(r) * xiedu;
                local.y = y;
                at->set_localPosition(local);
            }
        }
}

void WarScene::OnScenejian()
{
    m_pos_qian.x += 512;
    m_pos_hou.x += m_hou;
}

Ref<tavrec::vm::corlib::IEnumerator> WarScene::EFFminEffmap(ListOf<gamedata::ConfigsData::minEffmap> list)
{
    return New<DecorationSteps>(this, list);
}

Ref<ovrinengine::GameObject> WarScene::CellOf(int32_t side, int32_t cell)
{
    auto cells = side == 1 ? CellLeft : CellRight;
    if (cells.Get() == nullptr || cell < 1 || cell > cells->Count())
        return {};
    Ref<ovrinengine::GameObject> found = cells->Get(cell - 1);
    return Object::op_Implicit(found) ? found : Ref<ovrinengine::GameObject>();
}

void WarScene::DecorationSteps::CtorBody(Ref<WarScene> owner, ListOf<gamedata::ConfigsData::minEffmap> list)
{
    m_Owner = owner;
    m_List = list;
}

ObjectRef WarScene::DecorationSteps::get_CurrentBody()
{
    return m_Current;
}

void WarScene::DecorationSteps::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("the decorations cannot be placed again"));
}

bool WarScene::DecorationSteps::MoveNextBody()
{
    Ref<WarScene> scene = m_Owner;
    if (!Object::op_Implicit(scene))
        return false;
    const int32_t count = m_List.Get() != nullptr ? m_List->Count() : 0;
    // The first wait, then one before each pass: the first entry is placed after two waits.
    if (!m_Started || (m_Index < count && !m_PassWaited))
    {
        m_PassWaited = m_Started;
        m_Started = true;
        m_Current = New<ovrinengine::WaitForSeconds>(kDecorationStep);
        return true;
    }
    if (m_Index < count)
    {
        m_PassWaited = false;
        PlaceEntry(scene, m_List->Get(m_Index));
        if (m_Index < count)
        {
            m_PassWaited = true;
            m_Current = New<ovrinengine::WaitForSeconds>(kDecorationStep);
            return true;
        }
    }
    m_Current = nullptr;
    if (Ref<SceneSprite> front = scene->m_SSceneSpriteqian; Object::op_Implicit(front))
        front->SetStartpos(scene->start_pos);
    if (Ref<SceneSprite> back = scene->m_SSceneSpritehou; Object::op_Implicit(back))
        back->SetStartpos(scene->start_pos);
    return false;
}

void WarScene::DecorationSteps::PlaceEntry(Ref<WarScene> scene, Ref<gamedata::ConfigsData::minEffmap> entry)
{
    const std::string name = entry.Get() != nullptr && entry->effname.Get() != nullptr ? tavrec::vm::String::ToUtf8(entry->effname) : "";
    Ref<ovrinengine::GameObject> prefab;
    if (entry.Get() != nullptr)
        prefab = tavrec::vm::As<ovrinengine::GameObject>(
            ovrinengine::Resources::Load(tavrec::vm::String::New(("Effects/EFF_Scene/" + name).c_str())));
    if (!Object::op_Implicit(prefab))
    {
        gamelogin::Debuger::Log(tavrec::vm::String::New(name.c_str()));
        ++m_Index;
        m_Waited = 0;
        return;
    }
    Ref<ovrinengine::GameObject> front = SceneLayerObject(scene->m_SSceneSpriteqian);
    Ref<ovrinengine::GameObject> back = SceneLayerObject(scene->m_SSceneSpritehou);
    if (front.Get() == nullptr || back.Get() == nullptr)
    {
        // A layer that never gets its scene object would keep the scene retrying for its life.
        m_Waited += kDecorationStep;
        if (m_Waited + kDecorationStep / 2 < kDecorationPatience)
            return;
        gamelogin::Debuger::LogError(tavrec::vm::String::New(
            ("WarScene: a scenery layer has no scene object after 5 s: the decoration " + name + " and those after it are left out")
                .c_str()));
        m_Index = m_List->Count();
        return;
    }
    Ref<ovrinengine::GameObject> made = tavrec::vm::As<ovrinengine::GameObject>(Object::Instantiate(prefab));
    if (Object::op_Implicit(made))
    {
        Ref<ovrinengine::Transform> at = made->get_transform();
        at->set_parent((entry->maptype == 1 ? front : back)->get_transform());
        at->set_localPosition(ovrinengine::Vector3{float(entry->X), float(entry->Y), float(entry->Z)});
        at->set_localRotation(ovrinengine::Quaternion::get_identity());
    }
    ++m_Index;
    m_Waited = 0;
}

void WarScene::FitUnit(Ref<ovrinengine::Transform> unit)
{
    if (!Object::op_Implicit(unit))
        return;
    const ovrinengine::Vector3 scale = unit->get_localScale();
    const float size = unitScale;
    unit->set_localScale(ovrinengine::Vector3{scale.x < 0 ? -size : size, scale.y < 0 ? -size : size, scale.z < 0 ? -size : size});
}

namespace
{
void TellCells(ListOf<ovrinengine::GameObject> cells, const char* message)
{
    if (cells == nullptr)
        return;
    for (int32_t i = cells->Count() - 1; i >= 0; --i)
        if (Ref<ovrinengine::GameObject> cell = cells->Get(i); Object::op_Implicit(cell))
            cell->SendMessage(tavrec::vm::String::New(message), nullptr, ovrinengine::SendMessageOptions::DontRequireReceiver);
}
}

void WarScene::OnShowfuwenkuang(int32_t n)
{
    TellCells(n == 1 ? CellLeft : CellRight, "OnSetInitFuwenColor");
}

void WarScene::OnHitfuwenkuang()
{
    TellCells(CellRight, "OnSetInitFuwenEnd");
    TellCells(CellLeft, "OnSetInitFuwenEnd");
}
}
