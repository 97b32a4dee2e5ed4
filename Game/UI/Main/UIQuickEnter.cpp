#include "Game/UI/Main/UIQuickEnter.tav.h"

#include "Game/UI/StandInCalls.h"

#include <string>

namespace gameui
{
namespace
{
Ref<corlib::IEnumerator> Navigation(const char* member, float delay)
{
    return New<UIQuickEnter::Recorded>(String::New(CallText(member, {ArgText(delay)}).c_str()));
}
}

void UIQuickEnter::LoadMainGame()
{
    RecordCall("UIQuickEnter.LoadMainGame");
}

Ref<corlib::IEnumerator> UIQuickEnter::EnterArenaBody(float delay)
{
    return Navigation("UIQuickEnter.EnterArena", delay);
}

Ref<corlib::IEnumerator> UIQuickEnter::EnterWantedBody(float delay)
{
    return Navigation("UIQuickEnter.EnterWanted", delay);
}

Ref<corlib::IEnumerator> UIQuickEnter::EnterActivityFBBody(float delay)
{
    return Navigation("UIQuickEnter.EnterActivityFB", delay);
}

Ref<corlib::IEnumerator> UIQuickEnter::EnterHerosArmsBody(float delay)
{
    return Navigation("UIQuickEnter.EnterHerosArms", delay);
}

void UIQuickEnter::EnterDungeonSectionBody(Ref<msg::Section> section)
{
    RecordCall(CallText("UIQuickEnter.EnterDungeonSection", {ArgText(section)}));
}

void UIQuickEnter::Recorded::CtorBody(StringRef call)
{
    m_Call = call;
}

bool UIQuickEnter::Recorded::MoveNextBody()
{
    if (m_Call.Get() != nullptr)
        RecordCall(ArgText(StringRef(m_Call)));
    m_Call = nullptr;
    return false;
}

ObjectRef UIQuickEnter::Recorded::get_CurrentBody()
{
    return nullptr;
}

void UIQuickEnter::Recorded::ResetBody()
{
}
}
