// Any body under every id the answer dispatcher handles: the input's first byte picks the id, the
// rest is the body. No input may crash, and an answer whose body does not decode must leave the
// client's state exactly as it was (each handler decodes its whole body before it changes any
// holder): the holders' encodings before and after are compared.

#include "Game/Msg/Classes/AchievementData.tav.h"
#include "Game/Msg/Classes/ActivityInfo.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/Altar.tav.h"
#include "Game/Msg/Classes/CampFightInfo.tav.h"
#include "Game/Msg/Classes/CampFightLog.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/ChessBoard.tav.h"
#include "Game/Msg/Classes/EmailData.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Msg/Classes/Friends.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/HeroLoad.tav.h"
#include "Game/Msg/Classes/HeroTeam.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Msg/Classes/Liveness.tav.h"
#include "Game/Msg/Classes/MyCityData.tav.h"
#include "Game/Msg/Classes/OnLinePrize.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Msg/Classes/TaskData.tav.h"
#include "Game/Net/Answers/Answers.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Game/Net/HeadlessDispatcher.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// The runtime's start-up and its metadata stay for the process in the collector's heap, which the
// leak checker does not scan.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:tavrec::vm::Runtime::Initialize\nleak:tavrec::vm::Thread::AttachCurrent\nleak:tavrec::vm::MetadataCache::\n";
}

namespace
{
using namespace tavrec::vm;
using gameui::UIGlobal;

template <class Message>
std::string Encoding(Ref<Message> message)
{
    if (message.Get() == nullptr)
        return "none";
    Ref<ArrayOf<uint8_t>> bytes = Message::SerializeToBytes(message);
    return std::string(reinterpret_cast<const char*>(bytes->Data()), size_t(bytes->Length()));
}

// The number of lines a chat history holds.
std::string Lines(Ref<corlib::List<Ref<msg::Chat>>> history)
{
    return history.Get() == nullptr ? "none" : std::to_string(history->Count());
}

// The texts of the broadcasts waiting.
std::string Texts(Ref<corlib::List<StringRef>> texts)
{
    std::string all;
    for (int32_t i = 0; texts.Get() != nullptr && i < texts->Count(); ++i)
        all += (texts->Get(i) != nullptr ? String::ToUtf8(texts->Get(i)) : std::string("null")) + ",";
    return all;
}

// The guide, achievement and camp battle holders, as bytes.
std::string LaterHolders()
{
    std::string guides;
    Ref<corlib::List<uint32_t>> open = UIGlobal::UIGuideId;
    for (int32_t i = 0; open.Get() != nullptr && i < open->Count(); ++i)
        guides += std::to_string(open->Get(i)) + ",";
    return guides + "|" + std::to_string(UIGlobal::backGuide) + "|" +
           Encoding(Ref<msg::AchievementData>(UIGlobal::achievementData.Get())) + "|" +
           Encoding(Ref<msg::CampFightInfo>(UIGlobal::campFightInfo.Get())) + "|" +
           std::to_string(Ref<corlib::List<Ref<msg::CampFightLog>>>(UIGlobal::campFightLogs.Get())->Count()) + "|" +
           Encoding(Ref<msg::FriendPk>(UIGlobal::friendPK.Get())) + "|" + Texts(UIGlobal::broadcastList.Get());
}

// The friend, task, hero-road and battle holders, as bytes.
std::string SocialHolders()
{
    return Encoding(Ref<msg::Friends>(UIGlobal::freinds.Get())) + "|" +
           Encoding(Ref<msg::TaskData>(UIGlobal::taskData.Get())) + "|" +
           Encoding(Ref<msg::HeroLoad>(UIGlobal::herosRoad.Get())) + "|" +
           Encoding(Ref<msg::Section>(UIGlobal::curSection.Get())) + "|" + std::to_string(UIGlobal::warType);
}

// The activity holders, as bytes.
std::string ActivityHolders()
{
    return Encoding(Ref<msg::ActivityMonData>(UIGlobal::wantedData.Get())) + "|" +
           Encoding(Ref<msg::Liveness>(UIGlobal::LivenessData.Get())) + "|" +
           Encoding(Ref<msg::OnLinePrize>(UIGlobal::onlineData.Get())) + "|" +
           Encoding(Ref<msg::ChessBoard>(UIGlobal::CheckerboardData.Get())) + "|" +
           Encoding(Ref<msg::ActivityInfo>(UIGlobal::activityInfo.Get())) + "|" + std::to_string(UIGlobal::newRune) +
           "|" + std::to_string(UIGlobal::WantedMonster) + "|" + std::to_string(UIGlobal::Wantedintensity);
}

// The holders the handled answers change, as bytes.
std::string State()
{
    return Encoding(Ref<msg::PlayerData>(UIGlobal::playerdata.Get())) + "|" +
           Encoding(Ref<msg::ItemData>(UIGlobal::itemData.Get())) + "|" +
           Encoding(Ref<msg::HeroData>(UIGlobal::heroData.Get())) + "|" +
           Encoding(Ref<msg::HeroTeam>(UIGlobal::heroTeam.Get())) + "|" + std::to_string(UIGlobal::AccID) + "|" +
           std::to_string(UIGlobal::newHero) + "|" + std::to_string(UIGlobal::isLvUpNow) + "|" +
           Encoding(Ref<msg::EmailData>(UIGlobal::emailData.Get())) + "|" +
           Encoding(Ref<msg::Runes>(UIGlobal::runesData.Get())) + "|" +
           Encoding(Ref<msg::Altar>(UIGlobal::altar.Get())) + "|" +
           Encoding(Ref<msg::MyCityData>(UIGlobal::cityData.Get())) + "|" + Lines(UIGlobal::worldData.Get()) + "|" +
           LaterHolders() + "|" + SocialHolders() + "|" + ActivityHolders();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The fuzz target's process runs nothing else: its stand-ins stay for good.
    static const gamenettest::HeadlessStandIns standIns;
    gamenet::NetworkMgr* manager = gamenettest::HeadlessDispatcher(standIns);
    if (size < 1)
        return 0;
    const auto ids = gamenet::answers::HandledIds();
    const int32_t id = ids[data[0] % ids.size()];
    // Each input starts from an empty client, and the sends it makes are dropped.
    UIGlobal::Reset();
    Ref<pelloran::wexa::WexaSocket> sock = gamenet::NetworkMgr::sock;
    sock->Reset();
    gameui::ClearRecordedCalls();
    auto body = ArrayOf<uint8_t>::New(int32_t(size - 1));
    if (size > 1)
        std::memcpy(body->Data(), data + 1, size - 1);
    const std::string before = State();
    try
    {
        manager->AnsNetWork(id, New<corlib::MemoryStream>(body));
    }
    catch (const TavrecExceptionWrapper&)
    {
        if (State() != before)
            std::abort();
    }
    return 0;
}
