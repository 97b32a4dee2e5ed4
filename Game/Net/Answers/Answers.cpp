/*
 * Gathers the handler groups into one table indexed by message id, and provides the screen checks,
 * tips, popups and battle entry that handlers share. The table is built on the first lookup and
 * only read afterwards. Screen state is read from UIGlobal at the moment of the call, so whether a
 * gain tip or item popup appears depends on the screen in front and on the last request. Helpers
 * that need a manager or screen object look up its live instance and skip the call when there is
 * none.
 */
#include "Game/Net/Answers/Answers.h"

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Net/SharedValue.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Equipment/UIEquiptment.tav.h"
#include "Game/UI/Main/UIQuickEnter.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"

#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace gamenet::answers
{
namespace
{
// Exclusive bound: ids 0 to 1023 have a slot, and FindAnswer returns null for 1024.
constexpr int32_t kLargestId = 1024;

struct Table
{
    // Value-initialised, so an id that no group lists stays null.
    std::array<Handler, kLargestId> byId{};
    std::vector<int32_t> ids;

    Table()
    {
        for (auto group : {AccountAnswers(), HeroAnswers(), FormationAnswers(), MailAnswers(), BossAnswers(), CampFightAnswers(),
                           FriendAnswers(), ActivityAnswers()})
            for (const Answer& answer : group)
            {
                // Indexed without a check, so each group's ids must lie in 0 to 1023. If two
                // groups listed one id, the later handler would stay here and ids would hold the
                // id twice.
                byId[size_t(answer.id)] = answer.handle;
                ids.push_back(answer.id);
            }
        std::sort(ids.begin(), ids.end());
    }
};

const Table& Answers()
{
    static const Table table;
    return table;
}
}

Handler FindAnswer(int32_t id)
{
    return id >= 0 && id < kLargestId ? Answers().byId[size_t(id)] : nullptr;
}

std::span<const int32_t> HandledIds()
{
    // The span views the static table's vector, which does not change after construction, so
    // callers may keep it.
    return Answers().ids;
}

void Log(const std::string& text)
{
    // The switch spares only the managed string: a caller that concatenates its text has already
    // paid for that.
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(String::New(text.c_str()));
}

void Log(const char* literal)
{
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(FixedText(literal));
}

StringRef FixedText(const char* literal)
{
    // By address, the text kept beside it: an address that came to hold another text is made again.
    static auto* made = new tavrec::gc::ScannedMap<const char*, TavrecString*>();
    static auto* texts = new std::unordered_map<const char*, std::string>();
    // The pointer finds the entry, then the characters are compared: a buffer reused at the same
    // address for other text fails the second test and gets a new string.
    if (auto found = made->find(literal); found != made->end() && (*texts)[literal] == literal)
        return found->second;
    StringRef text = String::New(literal);
    (*made)[literal] = text.Get();
    (*texts)[literal] = literal;
    return text;
}

bool IsOpen(gameui::UI screen)
{
    Ref<corlib::List<gameui::UI>> open = gameui::UIGlobal::openUI;
    return open.Get() != nullptr && open->Contains(screen);
}

bool InFront(gameui::UI screen)
{
    return gameui::UIGlobal::currentUI == screen;
}

int32_t LastRequest()
{
    return LoadShared(NetworkMgr::msgId.Get());
}

void GainTip(uint32_t before, uint32_t after, const char* unit)
{
    // Keeps the unsigned subtraction below from wrapping: 100 to 150 shows 50, while 150 to 120
    // shows nothing.
    if (after <= before)
        return;
    Ref<corlib::List<gameui::UI>> screens = gameui::UIGlobal::NoTops_Money;
    Ref<corlib::List<int32_t>> requests = gameui::UIGlobal::NoTops_Money_Msg;
    if (screens->Contains(gameui::UIGlobal::currentUI) || requests->Contains(LastRequest()))
        return;
    Tip("[00ff66]获得" + std::to_string(after - before) + unit);
}

void ShowObtainedItems(ListOf<msg::Item> items)
{
    Ref<corlib::List<gameui::UI>> screens = gameui::UIGlobal::NoTips;
    Ref<corlib::List<int32_t>> requests = gameui::UIGlobal::NoTips_Msg;
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // The null test on local must come before LoadRun is read; an empty item list opens no popup.
    if (screens->Contains(gameui::UIGlobal::currentUI) || local.Get() == nullptr || !local->LoadRun ||
        requests->Contains(LastRequest()) || items->Count() < 1)
        return;
    gameui::UIPopupManager::ShowGetItems(items);
}

void Tip(const std::string& text)
{
    // Without a live box manager the tip is dropped, not queued.
    if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
        box->CommonTips(String::New(text.c_str()));
}

void Tip(uint32_t row, const std::string& value)
{
    if (Ref<gameui::UIBoxManager> box = Instance<gameui::UIBoxManager>(); box.Get() != nullptr)
        box->CommonTips(row, String::New(value.c_str()));
}

void TeamSigns(Ref<gameui::UITeamManager> team)
{
    team->UpdateTeamHeroSign();
    team->UpdateJewelInlaySign();
    team->UpdataHeroAdvancedSign();
}

// The formation refresh of the team screen after a bag change.
void FormationRefresh()
{
    Ref<gameui::UITeamManager> team = OpenScreen<gameui::UITeamManager>(gameui::UI::TEAM);
    if (team.Get() == nullptr)
        return;
    if (Ref<gameui::UIEquiptment> equipment = Instance<gameui::UIEquiptment>(); equipment.Get() != nullptr)
        equipment->UpdateEqSlot();
    TeamSigns(team);
    // Looked up afresh because the refreshes above may have changed the screens; ui_moreInfo must
    // exist before its active state is asked.
    if (Ref<gameui::UIEquiptment> equipment = Instance<gameui::UIEquiptment>();
        equipment.Get() != nullptr && ovrinengine::Object::op_Implicit(equipment->ui_moreInfo) &&
        equipment->ui_moreInfo->get_activeSelf())
        equipment->UpdateEvolutionIcon();
}

void EnterBattle(int32_t warType, int32_t backUI)
{
    // The battle kind and return screen are stored before loading starts, and stay stored even
    // when no UIQuickEnter exists to load the scene.
    gameui::UIGlobal::warType = warType;
    gameui::UIBackMainScene::RecUI(backUI);
    if (auto enter = Instance<gameui::UIQuickEnter>(); enter.Get() != nullptr)
        enter->LoadMainGame();
}
}
