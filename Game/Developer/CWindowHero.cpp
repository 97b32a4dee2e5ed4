#include "Game/Developer/CWindowHero.tav.h"

#include "Game/Battle/Rules/CBuffManager.tav.h"
#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/GUI/GUI.tav.h"
#include "Managed/Engine/GUI/GUILayout.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamedeveloper
{
using gamebattle::ZemmoHero;
using ovrinengine::Object;

namespace
{
std::string Utf8(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text) : std::string();
}

std::string Number(float value)
{
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}
}

void CWindowHero::Init(Ref<ZemmoHero> her, int32_t wid)
{
    WinID = wid;
    hero = her;
    IS_init = true;
}

void CWindowHero::Start()
{
}

void CWindowHero::Update()
{
}

void CWindowHero::OnGUI()
{
    if (!IS_init)
        return;
    if (!Object::op_Implicit(hero))
    {
        Object::Destroy(get_gameObject());
        return;
    }
    windowDialogi = ovrinengine::GUI::Window(WinID, windowDialogi, ovrinengine::GUI::WindowFunction::New<&CWindowHero::doMyWindow1>(this),
                                             u"这是"_managed);
}

ListOf<StringRef> CWindowHero::Lines()
{
    auto lines = New<corlib::List<StringRef>>();
    Ref<ZemmoHero> shown = hero;
    if (!Object::op_Implicit(shown))
        return lines;
    auto add = [&lines](const std::string& line) { lines->Add(String::New(line.c_str())); };
    add("名字 " + Utf8(shown->In_name));
    add("卡牌 " + Utf8(shown->hero_name));
    add("类型 " + std::to_string(shown->stype));
    add("等级 " + Number(shown->lv));
    add("生命 " + Number(shown->life));
    add("攻击 " + Number(shown->attack));
    add("物防 " + Number(shown->phydef));
    add("魔防 " + Number(shown->magdef));
    add("命中 " + Number(shown->hit));
    add("闪避 " + Number(shown->rat));
    add("暴击 " + Number(shown->cri));
    add("韧性 " + Number(shown->res));
    add("格挡 " + Number(shown->blo));
    add("穿透 " + Number(shown->pen));
    add("普攻 " + std::to_string(shown->ID_pugong));
    add("技能 " + std::to_string(shown->ID_skill));
    add("当前生命 " + std::to_string(shown->Cur_lift));
    add("当前攻击 " + std::to_string(shown->get_getAttacak()));
    add("当前物防 " + std::to_string(shown->get_getPhydef()));
    add("当前魔防 " + std::to_string(shown->get_getMagdef()));
    add("当前命中 " + std::to_string(shown->get_getHit()));
    add("当前闪避 " + std::to_string(shown->get_getRat()));
    add("当前暴击 " + std::to_string(shown->get_getCri()));
    add("当前韧性 " + std::to_string(shown->get_getRes()));
    add("当前格挡 " + std::to_string(shown->get_getBlo()));
    add("当前穿透 " + std::to_string(shown->get_getPen()));
    if (Ref<gamebattle::CBuffManager> buffs = shown->c_buffmanager; buffs.Get() != nullptr)
        for (int32_t i = 0; i < buffs->Carrier->Count(); ++i)
            if (Ref<gamebattle::CBuffBase> buff = buffs->Carrier->Get(i); buff.Get() != nullptr)
                add("buff " + std::to_string(buff->ID) + " 回合 " + std::to_string(buff->bout));
    return lines;
}

void CWindowHero::doMyWindow1(int32_t)
{
    ovrinengine::GUI::DragWindow(ovrinengine::Rect{0, 0, 300, 20});
    auto size = ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(2);
    size->Set(0, ovrinengine::GUILayout::Width(280));
    size->Set(1, ovrinengine::GUILayout::Height(250));
    scrollPosition = ovrinengine::GUILayout::BeginScrollView(scrollPosition, size);
    auto none = ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(0);
    ListOf<StringRef> lines = Lines();
    for (int32_t i = 0; i < lines->Count(); ++i)
        ovrinengine::GUILayout::Label(lines->Get(i), none);
    ovrinengine::GUILayout::EndScrollView();
    if (ovrinengine::GUILayout::Button(u"Close"_managed, none))
        Object::Destroy(get_gameObject());
}
}
