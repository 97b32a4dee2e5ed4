/*
 * Leads a new player through choosing a camp, naming the character and creating it, then loads the
 * main screen. Start picks a random camp, wires the controls and registers AnsNetWork, which
 * receives the server's answers until OnDestroy removes it. The camp button ends the first step
 * through OnSetName, and the create button sends the name and camp. An accepted creation sets
 * created, and the player data that follows starts the loading. IsRunend, created and cityLoading
 * keep these steps in order and stop repeats.
 */
#include "Game/UI/Guide/CUIGuide.tav.h"

#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/GetRandName.tav.h"
#include "Game/Msg/MsgId.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIToggle.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
// Shown for a blank name too, since OnCreatePlayer handles both cases in one test.
constexpr const char* kNameTooLong = "名字不能超过7个字或14个字符";
constexpr const char* kNameUsed = "名字已被使用";
constexpr const char* kCreateFailed = "创建角色失败，请重试";

void GuideSay(const char* line)
{
    gamelogin::Debuger::Log(String::New(line));
}

// Without a box manager the tip is dropped and the caller carries on.
void GuideTip(const char* text)
{
    if (Ref<UIBoxManager> boxes = UIBoxManager::instance; boxes.Get() != nullptr)
        boxes->CommonTips(String::New(text));
}

// Keeps the panel's camp and the battle manager's copy equal, so a change of camp should go
// through here. Without a battle manager only the panel's value is set.
void SetGuideCamp(Ref<CUIGuide> guide, uint32_t camp)
{
    guide->selectCamp = camp;
    if (Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance; battle != nullptr)
        battle->lianmengVSbuluo = camp;
}

// A missing toggle reads as off.
bool IsToggleOn(Ref<uikit::UIToggle> toggle)
{
    return Object::op_Implicit(toggle) && toggle->get_value();
}

void SwitchToggle(Ref<uikit::UIToggle> toggle, bool on)
{
    if (Object::op_Implicit(toggle))
        toggle->set_value(on);
}

// White space as the class library's char.IsWhiteSpace counts it: a pasted no-break space or line
// break makes no name either.
bool IsWhiteSpaceUnit(char16_t unit)
{
    return unit == u' ' || (unit >= u'\t' && unit <= u'\r') || unit == u'\u0085' || unit == u'\u00a0' ||
           unit == u'\u1680' || (unit >= u'\u2000' && unit <= u'\u200a') || unit == u'\u2028' || unit == u'\u2029' ||
           unit == u'\u202f' || unit == u'\u205f' || unit == u'\u3000';
}

// Null, empty and all-white-space names are blank; with length 0 the loop is not entered. One
// other character is enough to make a name. OnCreatePlayer relies on the null case, because it
// reads the length right after this test.
bool IsBlankName(StringRef name)
{
    if (name == nullptr)
        return true;
    for (int32_t i = 0; i < name->length; ++i)
        if (!IsWhiteSpaceUnit(name->chars[i]))
            return false;
    return true;
}

Ref<networksendhandler::SendHandler> GuideSender()
{
    return gamenet::NetworkMgr::m_pSend;
}

// Start and OnDestroy both build the handler here, so the one removed names the same object and
// method as the one added.
pelloran::wexa::PacketProc* GuideAnswers(CUIGuide* guide)
{
    return pelloran::wexa::PacketProc::New<&CUIGuide::AnsNetWork>(guide);
}

void AddGuideClick(Ref<uikit::UIButton> button, uikit::EventDelegate::Callback* callback)
{
    if (Object::op_Implicit(button))
        uikit::EventDelegate::Add(button->onClick, callback);
}

void AddGuideChange(Ref<uikit::UIToggle> toggle, uikit::EventDelegate::Callback* callback)
{
    if (Object::op_Implicit(toggle))
        uikit::EventDelegate::Add(toggle->onChange, callback);
}
}

void CUIGuide::Start()
{
    RandomCamp();
    gamenet::NetworkMgr::AddDelegatePacketProc(GuideAnswers(this));
    AddGuideClick(bt_selectcamp, uikit::EventDelegate::Callback::New<&CUIGuide::OnSetName>(this));
    AddGuideClick(bt_creatPlayer, uikit::EventDelegate::Callback::New<&CUIGuide::OnCreatePlayer>(this));
    // Both toggles report to SelectCamp, so one change of camp may run it twice. It reads the
    // toggle afresh, and the last run stands.
    AddGuideChange(toggle_hundun, uikit::EventDelegate::Callback::New<&CUIGuide::SelectCamp>(this));
    AddGuideChange(toggle_lianmen, uikit::EventDelegate::Callback::New<&CUIGuide::SelectCamp>(this));
    AddGuideClick(bt_randomName, uikit::EventDelegate::Callback::New<&CUIGuide::OnRandomName>(this));
    ovrinengine::Resources::UnloadUnusedAssets();
    if (Object::op_Implicit(camp))
        camp->SetActive(true);
    IsRunend = false;
}

// Without this the network would go on holding a handler of a destroyed panel.
void CUIGuide::OnDestroy()
{
    gamenet::NetworkMgr::DelDelegatePacketProc(GuideAnswers(this));
}

bool CUIGuide::GetIsRunend()
{
    return IsRunend;
}

// The answer does more than fill in a name: AnsNetWork also shows the name panel if it is hidden.
void CUIGuide::SetPlayHero()
{
    GuideSender()->SEND_CG_REQ_RAND_NAME();
}

void CUIGuide::RandomCamp()
{
    // The integer Range leaves out its upper bound, so this gives 1 or 2.
    const int32_t a = ovrinengine::Random::Range(1, 3);
    GuideSay(("Random:" + std::to_string(a)).c_str());
    // The toggles' change handlers are not wired yet: the random pick is the camp.
    SwitchToggle(a == 1 ? toggle_lianmen : toggle_hundun, false);
    SwitchToggle(a == 1 ? toggle_hundun : toggle_lianmen, true);
    SetGuideCamp(this, a == 1 ? 1u : 2u);
}

// Only toggle_hundun is read: on gives 2, off gives 1. With both toggles off for a moment during a
// switch the camp is therefore 1.
void CUIGuide::SelectCamp()
{
    SetGuideCamp(this, IsToggleOn(toggle_hundun) ? 2u : 1u);
}

void CUIGuide::OnSetName()
{
    if (Object::op_Implicit(camp))
    {
        // Destroy takes effect at the end of the frame, so the camp step is hidden first to vanish
        // at once.
        camp->SetActive(false);
        Object::Destroy(camp);
    }
    // From here on AnsNetWork accepts a creation answer. It is set before OnStory, so code run by
    // the story already sees the camp step as over.
    IsRunend = true;
    if (Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance; battle != nullptr)
        battle->OnStory();
    ovrinengine::Resources::UnloadUnusedAssets();
}

// Nothing changes on the press itself. The name arrives later in AnsNetWork and replaces whatever
// is in the input.
void CUIGuide::OnRandomName()
{
    GuideSender()->SEND_CG_REQ_RAND_NAME();
}

void CUIGuide::OnCreatePlayer()
{
    StringRef name = Object::op_Implicit(input_name) ? input_name->get_value() : nullptr;
    // Only characters are counted, whatever the tip says of bytes; a blank name never reaches the
    // server.
    if (IsBlankName(name) || name->length > kMaxNameLength)
    {
        GuideTip(kNameTooLong);
        return;
    }
    // Set only by an accepted answer, so presses made before that each send a request, and a
    // second acceptance is ignored in AnsNetWork.
    if (created)
        return;
    GuideSender()->SEND_CG_REQ_CREATE_PLAYER(UIGlobal::AccID, name, selectCamp);
}

// Sorts packets by id: a random name, player data and the creation answer are handled, and other
// ids are left alone without reading the body.
void CUIGuide::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    if (id == static_cast<int32_t>(msg::MsgId::ID_GetRandName))
    {
        Ref<msg::GetRandName> answer = msg::GetRandName::Deserialize(body);
        if (Object::op_Implicit(input_name))
            input_name->set_value(answer->get_Name());
        // The first name opens the panel; later ones only replace the text.
        if (Object::op_Implicit(setName) && !setName->get_activeSelf())
            setName->SetActive(true);
        return;
    }
    if (id == static_cast<int32_t>(msg::MsgId::ID_PlayerData))
    {
        // The server follows a creation with the new player's data: the story level is done.
        if (created && !cityLoading)
        {
            // Set before the load starts, so further player data does not start a second one.
            // Player data that comes before an accepted creation starts none.
            cityLoading = true;
            UIGlobal::OnLoade2(String::New("MainUI"));
        }
        return;
    }
    if (id != static_cast<int32_t>(msg::MsgId::ID_CreatePlayer))
        return;
    Ref<msg::CreatePlayer> answer = msg::CreatePlayer::Deserialize(body);
    const auto flag = answer->get_Flag();
    if (flag == 1)
    {
        // Before the camp step, or a second answer to one request: nothing more is created.
        if (!IsRunend || created)
            return;
        // Has to be set before the player data arrives, since that packet loads the main screen
        // only when it finds this true.
        created = true;
        GuideSay("create player!!");
        GuideSay("Test 待改");
        GuideSender()->SEND_CG_REQ_RAND_NAME();
        return;
    }
    // created stays false, so the player can send another name.
    if (flag == 2)
    {
        GuideTip(kNameUsed);
        GuideSay("name is used!!");
        return;
    }
    // The player hears of the refusal too, and the panel stays for another try.
    GuideTip(kCreateFailed);
    GuideSay("system error!!");
}
}
