#include "Game/Developer/test.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Screen.tav.h"

namespace gamedeveloper
{
void test::Start()
{
    ovrinengine::Application::set_runInBackground(false);
    // Read only to see that the device answers.
    (void)ovrinengine::SystemInfo::get_deviceUniqueIdentifier();
}

void test::Update()
{
}

void test::OnApplicationPause(bool pause)
{
    ovrinengine::Debug::Log(pause ? u"从前台到后台执行的操作"_managed : u"从后台到前台执行的操作"_managed);
}
}
