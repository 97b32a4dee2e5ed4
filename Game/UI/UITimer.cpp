/*
 * Keeps a running copy of the server's clock between the server's own time messages.
 * GetServerTimeBody sets the clock and starts a repeating call of UpdateTime, which adds one
 * second at a time. UpdateLocalTimeBody makes up the seconds those calls missed, then asks the
 * server for its time again. The fields second and ServerTime hold the same moment in two forms
 * and have to move together.
 */
#include "Game/UI/UITimer.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/MsgServerTime.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/Engine/Application/Time.tav.h"

namespace gameui
{
using ovrinengine::Object;
using tavrec::vm::corlib::DateTime;

namespace
{
constexpr int32_t kServerTimeRequest = 6;

int32_t RealSeconds()
{
    return int32_t(ovrinengine::Time::get_realtimeSinceStartup());
}
}

void UITimer::Awake()
{
    instance = this;
}

void UITimer::OnDestroy()
{
    // A newer timer may have taken the place of this one, and its registration must survive.
    if (instance.Get() == this)
        instance = nullptr;
}

void UITimer::GetServerTimeBody(uint32_t seconds)
{
    second = seconds;
    // The server's time less the engine's running time: 1000 received at 40 real seconds stores
    // 960.
    recTime = int32_t(seconds) - RealSeconds();
    Ref<UITimer> clock = instance;
    // The earlier repeat is cancelled first, since two running together would advance the clock
    // twice a second.
    if (Object::op_Implicit(clock))
        clock->CancelInvoke(u"UpdateTime"_managed);
    ServerTime = TimeChange(seconds);
    DateTime now = ServerTime;
    gamelogin::Debuger::Log(tavrec::vm::corlib::Concat({u"服务器当前时间:"_managed, now.ToStringBody()}));
    if (Object::op_Implicit(clock))
        clock->InvokeRepeating(u"UpdateTime"_managed, 1.0f, 1.0f);
}

void UITimer::UpdateTime()
{
    DateTime now = ServerTime;
    ServerTime = now.AddSeconds(1.0);
    second = second + 1;
}

void UITimer::UpdateLocalTimeBody()
{
    // With recTime 960, 100 real seconds and second at 1030, 960 + 100 - 1030 = 30 seconds were
    // missed.
    const int32_t missed = recTime + RealSeconds() - int32_t(second);
    second = uint32_t(int32_t(second) + missed);
    DateTime now = ServerTime;
    ServerTime = now.AddSeconds(double(missed));
    recTime = int32_t(second) - RealSeconds();
    CheckTime();
}

void UITimer::CheckTimeBody()
{
    Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend;
    if (send.Get() != nullptr)
        send->Send(kServerTimeRequest);
}

DateTime UITimer::TimeChangeBody(uint32_t seconds)
{
    using namespace tavrec::vm::corlib;
    DateTime epoch{};
    // The base lies eight hours past the Unix epoch, so ServerTime reads as UTC+8 clock time.
    epoch.CtorBody((kDaysToUnixEpoch * 86400 + 8 * 3600) * kTicksPerSecond, DateTimeKind::Utc);
    return epoch.AddSeconds(double(seconds));
}
}
