/*
 * Puts the game's shared boxes on screen: floating tips, the purchase box, the reconnect box, the
 * level-up box, broadcasts and the boss result. The CommonTips overloads resolve their text at
 * once and add it to the UIGlobal::commonTips queue; Update calls Tips, which shows one at a time.
 * Tips, purchase, broadcast and result boxes are made under boxPanel, which Start finds; until
 * then they cannot be shown. Level-up and broadcast work is returned as coroutine steps that the
 * caller has to start.
 */
#include "Game/UI/Common/UIBoxManager.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ItemList.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Common/UIBossFinish.tav.h"
#include "Game/UI/Common/UICommonShop.tav.h"
#include "Game/UI/Popups/UIPlayerLvUpBox.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/Engine/Application/Time.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"

#include <algorithm>
#include <string>
#include <vector>

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
constexpr int32_t kEnterBossRequest = 130;
// In seconds. tipsInterval stops growing once it reaches this, so after a quiet spell the next tip
// shows at once.
constexpr float kTipSpacing = 1.0f;
constexpr float kLvUpDelay = 0.02f;
constexpr float kBroadcastSpacing = 10.0f;
// The main city's guide layer (its panel at depth 100) masks every tap but the lifted button's: the
// reconnect box goes above it, or a player disconnected mid-step could press neither.
constexpr int32_t kAboveGuideLayer = 101;

// Set and not destroyed; a reference never set asks nothing of the engine (a manager outside a
// scene, as the answers' tests make it, calls none).
bool Live(Ref<Object> object)
{
    return object.Get() != nullptr && Object::op_Implicit(object);
}

void RaisePanel(Ref<uikit::UIPanel> panel, int32_t above)
{
    // Depth is counted from UIGlobal::curDepth, so the boxes draw over what stands at that depth:
    // with curDepth 20 and above 40 the panel goes to 60.
    if (Live(panel))
        panel->set_depth(UIGlobal::curDepth + above);
}

// The row's text of the tips table, or null when the table lacks the id (both logs written).
StringRef TipRowText(uint32_t tip)
{
    Ref<corlib::Dictionary<uint32_t, Ref<gamedata::ConfigsData::UIBoxTips>>> rows = gamedata::ConfigsData::cfg_boxTip;
    Ref<gamedata::ConfigsData::UIBoxTips> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(tip, &row) || row.Get() == nullptr)
    {
        const std::string missing = "Can't Find The TipsId:" + std::to_string(tip);
        gamelogin::Debuger::LogWarning(String::New(missing.c_str()));
        LogLine(missing);
        return nullptr;
    }
    // A row without text gives an empty string, not null, because callers take null to mean that
    // the id is unknown and queue nothing.
    return row->cncontent.Get() != nullptr ? StringRef(row->cncontent) : StringRef(String::New(""));
}

void Queue(StringRef text)
{
    // The queue is held by UIGlobal, not by a manager, so waiting tips outlast a change of
    // manager.
    Ref<corlib::List<StringRef>> pending = UIGlobal::commonTips;
    pending->Add(text);
}

Ref<uikit::UILabel> LabelOf(Ref<GameObject> go)
{
    Ref<uikit::UILabel> label = go->GetComponent<uikit::UILabel>();
    return Object::op_Implicit(label) ? label : go->GetComponentInChildren<uikit::UILabel>();
}
}

void UIBoxManager::Awake()
{
    if (Ref<UIBoxManager> earlier = instance; Object::op_Implicit(earlier))
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat(
            {u"UIBoxManager"_managed, u" more than one! at GameObject:"_managed, get_gameObject()->get_name().Get()}));
    instance = this;
}

void UIBoxManager::Start()
{
    // Find sees active objects only. If the box panel is inactive at this point it is not found,
    // and the boxes made under it are not shown.
    boxPanel = GameObject::Find(u"UIMessageBox/BoxPanel"_managed);
    if (Object::op_Implicit(boxPanel))
        panel = boxPanel->GetComponent<uikit::UIPanel>();
}

void UIBoxManager::Update()
{
    if (UIGlobal::isReconnect)
    {
        // Cleared before the box is shown, so one raised flag opens it once; a box closed
        // afterwards does not come back on the next frame.
        UIGlobal::isReconnect = false;
        ShowReconnect(true);
    }
    Tips();
}

void UIBoxManager::Tips()
{
    Ref<corlib::List<StringRef>> pending = UIGlobal::commonTips;
    // A guide dialogue holds tips back without dropping them, and the timer below keeps running
    // meanwhile.
    if (pending->Count() > 0 && tipsInterval >= kTipSpacing && !UIGlobal::isGuideDialouge)
    {
        RaisePanel(panel, 40);
        StringRef text = pending->Get(0);
        // Taken off the queue even when the prefab or panel is missing, or the same tip would be
        // tried, and logged, again and again.
        pending->RemoveAt(0);
        tipsInterval = 0.0f;
        // commonTips here is the manager's prefab; the queue of the same name belongs to UIGlobal.
        if (Object::op_Implicit(commonTips) && Object::op_Implicit(boxPanel))
        {
            Ref<GameObject> tip = uikit::NGUITools::AddChild(boxPanel, commonTips);
            tip->get_transform()->set_localPosition(Vector3{1.0f, 1.0f, 1.0f});
            tip->get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
            if (Ref<uikit::UILabel> label = LabelOf(tip); Object::op_Implicit(label))
                label->set_text(text);
        }
        else
            LogLine("UIBoxManager: no tip prefab or box panel; the tip \"" + Utf8Of(text) + "\" is not shown");
    }
    // The frame that shows a tip also counts towards the wait. At 0.25 s a frame the timer ends
    // that frame at 0.25, reaches 1.0 three frames later, and the next tip comes on the fourth.
    if (tipsInterval < kTipSpacing)
        tipsInterval = tipsInterval + ovrinengine::Time::get_deltaTime();
}

void UIBoxManager::CommonTips(StringRef text)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(text)}));
    if (text.Get() != nullptr)
        Queue(text);
}

void UIBoxManager::CommonTips(uint32_t tip)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(tip)}));
    if (StringRef text = TipRowText(tip); text.Get() != nullptr)
        Queue(text);
}

void UIBoxManager::CommonTips(uint32_t tip, StringRef value)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(tip), ArgText(value)}));
    StringRef text = TipRowText(tip);
    if (text.Get() == nullptr)
        return;
    // A null value still counts as one empty value, so {0} vanishes from the tip instead of being
    // left as written.
    Queue(String::New(FillPlaceholders(tip, Utf8Of(text), {value.Get() != nullptr ? Utf8Of(value) : std::string()}).c_str()));
}

void UIBoxManager::CommonTips(uint32_t tip, ArrayRef<TavrecString> values)
{
    RecordCall(CallText("UIBoxManager.CommonTips", {ArgText(tip), ArgText(values)}));
    StringRef text = TipRowText(tip);
    if (text.Get() == nullptr)
        return;
    std::vector<std::string> filled;
    // Null entries become empty texts and keep their position, so later indexes still match. A
    // null array gives no values at all, and the placeholders stay as written.
    for (int32_t i = 0; values.Get() != nullptr && i < values->Length(); ++i)
        filled.push_back(Utf8Of(StringRef(values->Get(i))));
    Queue(String::New(FillPlaceholders(tip, Utf8Of(text), filled).c_str()));
}

void UIBoxManager::CommonBuy(int32_t kind)
{
    RecordCall(CallText("UIBoxManager.CommonBuy", {ArgText(kind)}));
    if (!Live(go_conmonBuy) || !Live(boxPanel))
    {
        LogLine("UIBoxManager: no purchase box prefab; CommonBuy " + std::to_string(kind) + " shows nothing");
        return;
    }
    RaisePanel(panel, 40);
    Ref<GameObject> box = uikit::NGUITools::AddChild(boxPanel, go_conmonBuy);
    if (Ref<UICommonShop> shop = box->GetComponent<UICommonShop>(); Object::op_Implicit(shop))
    {
        shop->shopType = UICommonShop::ShopType(kind);
        shop->Init();
    }
}

bool UIBoxManager::IsReconnectShowing()
{
    return Live(reconnectGo) && reconnectGo->get_activeSelf();
}

void UIBoxManager::ShowReconnect(bool show)
{
    RecordCall(CallText("UIBoxManager.ShowReconnect", {ArgText(show)}));
    if (!Live(reconnectGo))
        return;
    // With curDepth 30 the box goes to 101, the floor set by the guide layer; with 60 it goes to
    // 110. The depth is set before the box is activated, so it does not first appear underneath.
    if (Ref<uikit::UIPanel> box = reconnectGo->GetComponent<uikit::UIPanel>(); Live(box))
        box->set_depth(std::max(UIGlobal::curDepth + 50, kAboveGuideLayer));
    reconnectGo->SetActive(show);
}

// Only builds the steps; the box appears when the caller runs them as a coroutine. The call is
// recorded here, even if they are never run.
Ref<corlib::IEnumerator> UIBoxManager::PlayerLvUp()
{
    RecordCall("UIBoxManager.PlayerLvUp");
    return New<LvUpSteps>(this);
}

Ref<corlib::IEnumerator> UIBoxManager::Broadcast()
{
    return New<BroadcastSteps>(this);
}

void UIBoxManager::BossFinish(uint32_t damage, uint32_t slot, ListOf<msg::ItemList> items)
{
    std::string rewards;
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::ItemList> item = items->Get(i);
        // Builds id/number pairs joined by semicolons for the call record; a null item is written
        // as null, so positions are kept.
        rewards += (i > 0 ? ";" : "") +
            (item.Get() == nullptr ? std::string("null") : ArgText(item->get_Id()) + "/" + ArgText(item->get_Num()));
    }
    RecordCall(CallText("UIBoxManager.BossFinish", {ArgText(damage), ArgText(slot), rewards}));

    // A manager outside a scene (no box panel found) has nowhere to show the box.
    if (!Live(boxPanel))
    {
        LogLine("UIBoxManager: no box panel; the boss result box is not shown");
        return;
    }
    RaisePanel(panel, 40);
    Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(u"UIPrefabs/BossFinish"_managed).Get());
    if (!Object::op_Implicit(prefab))
    {
        LogLine("找不到BossFinish");
        return;
    }
    Ref<GameObject> box = uikit::NGUITools::AddChild(boxPanel, prefab);
    if (Ref<UIBossFinish> result = box->GetComponent<UIBossFinish>(); Object::op_Implicit(result))
        result->Init(damage, slot, items);
    // Init may run handlers that close screens: the open list is read after it.
    Ref<corlib::List<UI>> open = UIGlobal::openUI;
    if (open->Contains(UI::BOSS))
        if (Ref<networksendhandler::SendHandler> send = gamenet::NetworkMgr::m_pSend; send.Get() != nullptr)
            send->Send(kEnterBossRequest);
}

void UIBoxManager::LvUpSteps::CtorBody(Ref<UIBoxManager> owner)
{
    m_Owner = owner;
}

bool UIBoxManager::LvUpSteps::MoveNextBody()
{
    if (!Object::op_Implicit(m_Owner))
        return false;
    if (m_State == 0)
    {
        m_State = 1;
        // The engine adds "(Clone)" to the name of an instance, so this finds a level-up box made
        // earlier and uses it again instead of stacking a second.
        m_Box = GameObject::Find(u"UIMessageBox/PlayerLvUp(Clone)"_managed);
        if (!Object::op_Implicit(m_Box))
        {
            Ref<GameObject> prefab = tavrec::vm::As<GameObject>(ovrinengine::Resources::Load(u"UIPrefabs/PlayerLvUp"_managed).Get());
            if (!Object::op_Implicit(prefab))
            {
                LogLine("UIBoxManager: the level-up box \"UIPrefabs/PlayerLvUp\" is missing");
                return false;
            }
            m_Box = uikit::NGUITools::AddChild(m_Owner->get_gameObject(), prefab);
        }
        if (Ref<UIPlayerLvUpBox> box = m_Box->GetComponent<UIPlayerLvUpBox>(); Object::op_Implicit(box))
            box->Init();
        m_Current = New<ovrinengine::WaitForSeconds>(kLvUpDelay);
        return true;
    }
    // The box may be destroyed during the wait, so it is tested again before use.
    if (m_State == 1 && Object::op_Implicit(m_Box))
        m_Box->SetActive(true);
    m_State = 2;
    m_Current = nullptr;
    return false;
}

ObjectRef UIBoxManager::LvUpSteps::get_CurrentBody()
{
    return m_Current;
}

void UIBoxManager::LvUpSteps::ResetBody()
{
}

void UIBoxManager::BroadcastSteps::CtorBody(Ref<UIBoxManager> owner)
{
    m_Owner = owner;
}

// Each coroutine shows one line, waits ten seconds and starts a fresh Broadcast for the next, so
// three pending lines take three coroutines and a fourth that finds the list empty and ends the
// chain.
bool UIBoxManager::BroadcastSteps::MoveNextBody()
{
    if (m_State == 0)
    {
        m_State = 1;
        Ref<corlib::List<StringRef>> pending = UIGlobal::broadcastList;
        const int32_t count = pending.Get() != nullptr ? pending->Count() : 0;
        // The line is built only for a log that is on: the chain takes a step every 10 s all game.
        if (gamelogin::Debuger::EnableLog)
            LogLine("broadcast count: " + std::to_string(count));
        if (count == 0 || m_Owner.Get() == nullptr)
            return false;
        StringRef next = pending->Get(0);
        pending->RemoveAt(0);
        RecordCall(CallText("UIBoxManager.Broadcast", {ArgText(next)}));
        if (Object::op_Implicit(m_Owner->broadcastTips) && Object::op_Implicit(m_Owner->boxPanel))
        {
            Ref<GameObject> line = uikit::NGUITools::AddChild(m_Owner->boxPanel, m_Owner->broadcastTips);
            Object::DontDestroyOnLoad(line);
            if (Ref<uikit::UILabel> label = LabelOf(line); Object::op_Implicit(label))
                label->set_text(next.Get() != nullptr ? next : StringRef(String::New("")));
        }
        m_Current = New<ovrinengine::WaitForSeconds>(kBroadcastSpacing);
        return true;
    }
    // A manager destroyed during the wait starts no successor; the lines left stay in
    // UIGlobal::broadcastList.
    if (m_State == 1 && Object::op_Implicit(m_Owner))
        m_Owner->StartCoroutine(m_Owner->Broadcast());
    m_State = 2;
    return false;
}

ObjectRef UIBoxManager::BroadcastSteps::get_CurrentBody()
{
    return m_Current;
}

void UIBoxManager::BroadcastSteps::ResetBody()
{
}
}
