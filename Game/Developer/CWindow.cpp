#include "Game/Developer/CWindow.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Battle/ZemmoTeam.tav.h"
#include "Game/Developer/CWindowHero.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/GUI/GUI.tav.h"
#include "Managed/Engine/GUI/GUILayout.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamedeveloper
{
using gamebattle::ZemmoHero;
using ovrinengine::Object;
using ovrinengine::Rect;

namespace
{
// The word the log gives each hit kind.
const char* HitWord(int32_t state)
{
    static const char* const kWords[] = {"无敌", "免疫物理", "免疫法术", "闪避", "格挡", "暴击", "加血", "一般攻击", "吸收"};
    return state >= 1 && state <= 9 ? kWords[state - 1] : nullptr;
}
}

void CWindow::Awake()
{
    Statics()->_inc = this;
}

void CWindow::Start()
{
}

void CWindow::Update()
{
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::W))
        Is_ShowWindow = !Is_ShowWindow;
    if (ovrinengine::Input::GetKeyDown(ovrinengine::KeyCode::Q))
        gamelogin::Debuger::EnableLog = !gamelogin::Debuger::EnableLog;
}

void CWindow::OnGUI()
{
}

void CWindow::OnDestroy()
{
    if (Statics()->_inc.Get() == this)
        Statics()->_inc = nullptr;
}

void CWindow::doMyWindow(int32_t)
{
    ovrinengine::GUI::DragWindow(Rect{0, 0, 300, 20});
    if (ovrinengine::GUI::Button(Rect{20, 20, 80, 20}, u"Close"_managed))
        Is_ShowWindow = !Is_ShowWindow;
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    float y = 45;
    for (int32_t side = 1; side <= 2 && battle.Get() != nullptr; ++side)
    {
        Ref<gamebattle::ZemmoTeam> team = side == 1 ? battle->ZemmoTeamLeft : battle->ZemmoTeamRight;
        for (int32_t i = 0; i <= 9 && team.Get() != nullptr; ++i)
        {
            Ref<ZemmoHero> hero = team->Find(i);
            if (!Object::op_Implicit(hero))
                continue;
            const std::string label = (side == 1 ? "Lheri" : "Rheri") + std::to_string(i);
            if (ovrinengine::GUI::Button(Rect{20, y, 80, 20}, String::New(label.c_str())))
                SetFF(hero, win++);
            y += 22;
        }
    }
    auto size = ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(2);
    size->Set(0, ovrinengine::GUILayout::Width(300));
    size->Set(1, ovrinengine::GUILayout::Height(200));
    scrollPosition = ovrinengine::GUILayout::BeginScrollView(scrollPosition, size);
    ovrinengine::GUILayout::Label(longString, ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(0));
    ovrinengine::GUILayout::EndScrollView();
    if (ovrinengine::GUI::Button(Rect{20, y + 205, 80, 20}, u"clear"_managed))
        longString = u""_managed;
    if (ovrinengine::GUI::Button(Rect{110, y + 205, 120, 20}, u"add more text"_managed))
        longString = corlib::Concat(longString, u"\nhere is anoter line"_managed);
}

void CWindow::SetFF(Ref<ZemmoHero> hero, int32_t wid)
{
    auto go = New<ovrinengine::GameObject>(u"LL"_managed);
    Ref<CWindowHero> window = ovrinengine::ComponentAs<CWindowHero>(go->AddComponent(ovrinengine::TypeObjectOf<CWindowHero>()).Get());
    if (Object::op_Implicit(window))
        window->Init(hero, wid);
}

void CWindow::Onwrite(StringRef str)
{
    if (Is_ShowWindow)
        longString = corlib::Concat(longString, corlib::Concat(str, u"\n"_managed));
}

void CWindow::OnHurtHp(int32_t state, int32_t hurt, Ref<ZemmoHero> heroone, Ref<ZemmoHero> herotwn)
{
    if (!Object::op_Implicit(heroone) || !Object::op_Implicit(herotwn))
        return;
    std::string line = "队伍" + std::to_string(herotwn->TeamID) + "位置" + std::to_string(herotwn->m_pos_ID) + "攻击队伍" +
                       std::to_string(heroone->TeamID) + "位置" + std::to_string(heroone->m_pos_ID);
    if (const char* word = HitWord(state))
        line += std::string(word) + std::to_string(hurt);
    Onwrite(String::New(line.c_str()));
}

void CWindow::Onfangtan(int32_t n)
{
    Onwrite(String::New(("反弹=" + std::to_string(n)).c_str()));
}

void CWindow::Onxixue(int32_t n)
{
    Onwrite(String::New(("吸血=" + std::to_string(n)).c_str()));
}
}
