#include "Game/UI/Guide/UIGuide.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/Data/TableText.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Chapter.tav.h"
#include "Game/Msg/Classes/DungeonData.tav.h"
#include "Game/Msg/Classes/Hero.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/Runes.tav.h"
#include "Game/Msg/Classes/Section.tav.h"
#include "Game/Net/DeveloperBuild.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/Common/Typewriter.h"
#include "Game/UI/Common/UIDestroySelf.tav.h"
#include "Game/UI/Common/UISoundEffectManager.tav.h"
#include "Game/UI/Guide/GuideShared.h"
#include "Game/UI/Guide/UIMove.tav.h"
#include "Game/UI/Hero/UIHeroCardBase.tav.h"
#include "Game/UI/Main/OpenLevels.h"
#include "Game/UI/Main/UIEnterButton.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/UIKit/EventDelegate.tav.h"
#include "Managed/UIKit/NGUIText.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/RealTime.tav.h"
#include "Managed/UIKit/TweenPosition.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIDragScrollView.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Input;
using ovrinengine::KeyCode;
using ovrinengine::Object;
using ovrinengine::Transform;
using ovrinengine::Vector3;
using uikit::EventDelegate;
namespace String = tavrec::vm::String;
using Callback = EventDelegate::Callback;

using namespace guide;

namespace
{

// Seconds: no screen's opening animation runs longer.
constexpr float kLongestOpening = 1.0f;

bool Listed(Ref<corlib::List<uint32_t>> ids, uint32_t id)
{
    return ids.Get() != nullptr && ids->Contains(id);
}

// Pending on the server and not passed over for a missing GuideTask row.
bool Pending(uint32_t id)
{
    return Listed(UIGlobal::UIGuideId, id) && !Listed(UIGuide::unlistedIds, id);
}

// The common condition of every trigger: pending and not already running.
bool Due(uint32_t id)
{
    return Pending(id) && UIGlobal::curGuideId != id;
}

// A trigger's answer: a yes asks the main city for a dispatch.
bool Answer(bool due)
{
    if (due)
        UIGlobal::isChechGuide = true;
    return due;
}

uint32_t PlayerLevel()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Lv() : 0;
}

uint32_t PlayerSilver()
{
    Ref<msg::PlayerData> player = UIGlobal::playerdata;
    return player.Get() != nullptr ? player->get_Silver() : 0;
}

// The level a feature opens at (OpenLv by action); a feature without a row stays closed.
bool ReachedOpenLevel(uint32_t action)
{
    Ref<ConfigsData::TxtOpenLv> row = OpenLevelRow(action, "UIGuide");
    return row.Get() != nullptr && PlayerLevel() >= row->lv;
}

bool SectionReached(uint32_t sectionId)
{
    Ref<msg::DungeonData> dungeon = UIGlobal::dungeronData;
    if (dungeon.Get() == nullptr)
        return false;
    ListOf<msg::Section> sections = dungeon->get_Sections();
    for (int32_t i = 0; i < sections->Count(); ++i)
        if (Ref<msg::Section> section = sections->Get(i); section.Get() != nullptr && section->get_SectionId() == sectionId)
            return true;
    return false;
}

void SortInPlace(Ref<corlib::List<uint32_t>> ids)
{
    std::vector<uint32_t> sorted;
    for (int32_t i = 0; i < ids->Count(); ++i)
        sorted.push_back(ids->Get(i));
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < ids->Count(); ++i)
        ids->Set(i, sorted[size_t(i)]);
}

bool Shown(Ref<GameObject> go)
{
    return Object::op_Implicit(go) && go->get_activeSelf();
}

void SetLocalPosition(Ref<GameObject> go, Vector3 at)
{
    if (Object::op_Implicit(go))
        go->get_transform()->set_localPosition(at);
}

// The first component of the kind on the finger or below it (the prefab bobs the hand inside it),
// shown or not: the guide's layer is hidden when the guide wakes.
template <class T> Ref<T> FingerPart(Ref<GameObject> finger)
{
    tavrec::vm::ArrayRef<T> found = finger->GetComponentsInChildren<T>(true);
    return found.Get() != nullptr && found->Length() > 0 ? Ref<T>(found->Get(0)) : Ref<T>();
}

// Half the widget's size in whole units; zero without a widget.
Vector3 HalfSize(Ref<GameObject> go)
{
    Ref<uikit::UIWidget> widget = go->GetComponent<uikit::UIWidget>();
    if (!Object::op_Implicit(widget))
        return kZero;
    return Vector3{float(widget->get_width() / 2), float(widget->get_height() / 2), 0.0f};
}

// Where the finger goes on a lifted button, and the frame's half size: the button's position plus
// the step's offset, its half size plus the step's margin. The steps' offsets into the main city's
// buttons were drawn for building art far larger than a button; one that would leave the button's
// own rectangle points beside what the player must press, so then the button itself is framed.
std::pair<Vector3, Vector3> FingerOnLifted(Ref<GameObject> go, Vector3 offset, Vector3 scal)
{
    const Vector3 half = HalfSize(go);
    const Vector3 at = go->get_transform()->get_localPosition();
    if (std::abs(offset.x) > half.x || std::abs(offset.y) > half.y)
        return {at, half};
    return {Vector3{at.x + offset.x, at.y + offset.y, at.z + offset.z}, Vector3{half.x + scal.x, half.y + scal.y, half.z + scal.z}};
}

void EnableDrag(Ref<GameObject> go, bool enable)
{
    if (Ref<uikit::UIDragScrollView> drag = go->GetComponent<uikit::UIDragScrollView>(); Object::op_Implicit(drag))
    {
        if (!enable)
            Log("hasDragscrollview");
        drag->set_enabled(enable);
    }
}

bool ChildOf(Ref<GameObject> go, Ref<GameObject> parent)
{
    if (!Object::op_Implicit(parent))
        return false;
    Ref<Transform> above = go->get_transform()->get_parent();
    return Object::op_Implicit(above) && above.Get() == parent->get_transform().Get();
}

// The game object at a path of child names below a transform, or null.
Ref<GameObject> ChildAt(Ref<Transform> from, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        Ref<Transform> next;
        for (int32_t i = 0; Object::op_Implicit(from) && i < from->get_childCount() && next.Get() == nullptr; ++i)
            if (Ref<Transform> child = from->GetChild(i); tavrec::vm::String::ToUtf8(child->get_name()) == name)
                next = child;
        from = next;
    }
    return Object::op_Implicit(from) ? from->get_gameObject() : Ref<GameObject>();
}

// Whether the owned hero can advance: its level, the player's silver and every material held.
bool CanAdvance(uint32_t actorId)
{
    Ref<msg::HeroData> heroes = UIGlobal::heroData;
    if (heroes.Get() == nullptr)
        return false;
    Ref<msg::Hero> owned;
    ListOf<msg::Hero> list = heroes->get_Hero();
    for (int32_t i = 0; i < list->Count() && owned.Get() == nullptr; ++i)
        if (Ref<msg::Hero> hero = list->Get(i); hero.Get() != nullptr && hero->get_ActorId() == actorId)
            owned = hero;
    if (owned.Get() == nullptr)
        return false;
    Ref<ConfigsData::Hero> row = gamedata::TableRowOf(ConfigsData::cfg_hero.Get(), actorId);
    if (row.Get() == nullptr || owned->get_Lv() < row->advanced_Lv || PlayerSilver() < row->advanced_money)
        return false;
    Ref<corlib::Dictionary<uint32_t, Ref<msg::Item>>> bag = UIBackSack::items;
    Ref<corlib::List<Ref<ConfigsData::TxtAdvanced_item>>> needed = row->advanced_items;
    for (int32_t i = 0; needed.Get() != nullptr && i < needed->Count(); ++i)
    {
        Ref<ConfigsData::TxtAdvanced_item> material = needed->Get(i);
        // The table's unused material pairs read as item 0: no material, as the hero sign counts them.
        if (material.Get() == nullptr || material->itemId == 0)
            continue;
        Ref<msg::Item> held;
        if (bag.Get() == nullptr || !bag->TryGetValue(material->itemId, &held) || held.Get() == nullptr || held->get_Num() < material->itemNum)
            return false;
    }
    return true;
}

// How a feature step's first sub-step and the go button depend on the screen in front.
enum class Seed
{
    Plain,       // 0; go shown unless on the main city
    Sweep,       // 3024
    Compound,    // 3028
    Runes,       // 3018
    Section,     // 3010, 3011: −2 on the section screen, else 0 with go shown, go untouched on the city
    HeroCompound // 3017
};

struct FeatureStep
{
    uint32_t id;
    bool (UIGuide::*due)();
    bool scrolls;
    float menuX;
    Seed seed;
    bool goButtonFirst;
    const char* log; // nullptr for none
};

// In dispatch order. The menu positions are the city layout's (its menu drags across all of
// them): the hero road stands left of the centre, beside the arena, so its step moves the menu
// right by as much as a layout with the road on the right would move it left.
constexpr FeatureStep kFeatureSteps[] = {
    {3032, &UIGuide::CheckID3032, true, 350.0f, Seed::Plain, true, "英雄之路"},
    {3020, &UIGuide::CheckID3020, true, 400.0f, Seed::Plain, false, "组队pvp引导"},
    {3029, &UIGuide::CheckID3029, false, 0.0f, Seed::Plain, true, "夺城"},
    {3030, &UIGuide::CheckID3030, true, -176.0f, Seed::Plain, true, "通缉令"},
    {3031, &UIGuide::CheckID3031, false, 0.0f, Seed::Plain, true, "签到"},
    {3024, &UIGuide::CheckID3024, false, 0.0f, Seed::Sweep, false, nullptr},
    {3035, &UIGuide::CheckID3035, false, 0.0f, Seed::Plain, true, nullptr},
    {3034, &UIGuide::CheckID3034, false, 0.0f, Seed::Plain, true, nullptr},
    {3019, &UIGuide::CheckID3019, true, 472.42f, Seed::Plain, true, nullptr},
    {3028, &UIGuide::CheckID3028, false, 0.0f, Seed::Compound, true, "checkID3028"},
    {3018, &UIGuide::CheckID3018, false, 0.0f, Seed::Runes, false, nullptr},
    {3012, &UIGuide::CheckID3012, true, 400.0f, Seed::Plain, false, "竞技场引导"},
    {3011, &UIGuide::CheckID3011, false, 0.0f, Seed::Section, false, "宝石镶嵌引导"},
    {3010, &UIGuide::CheckID3010, false, 0.0f, Seed::Section, false, "强化引导"},
    {3017, &UIGuide::CheckID3017, false, 0.0f, Seed::HeroCompound, false, "英雄之魂合成引导"},
};

constexpr uint32_t kStorySteps[] = {3001, 3002, 3003, 3004, 3008, 3009, 3013, 3026, 3027, 3025};

struct SeedOf
{
    int32_t step;
    enum { Hidden, Visible, Untouched } go;
};

SeedOf SeedFor(Seed seed)
{
    const UI front = UIGlobal::currentUI;
    const auto shownUnlessMain = front == UI::MAIN ? SeedOf{0, SeedOf::Hidden} : SeedOf{0, SeedOf::Visible};
    switch (seed)
    {
    case Seed::Plain:
        return shownUnlessMain;
    case Seed::Sweep:
        if (front == UI::DUNGEON)
            return {-5, SeedOf::Hidden};
        if (Ref<corlib::List<UI>> open = UIGlobal::openUI; front == UI::DUNGEONSECTION && open.Get() != nullptr && open->Contains(UI::DUNGEON))
            return {-3, SeedOf::Hidden};
        return shownUnlessMain;
    case Seed::Compound:
        if (front == UI::MAIN)
            return {0, SeedOf::Hidden};
        if (front == UI::DUNGEONSECTION)
            return {-5, SeedOf::Hidden};
        return {0, SeedOf::Visible};
    case Seed::Runes:
        if (front == UI::DUNGEON)
            return {-5, SeedOf::Hidden};
        if (front == UI::DUNGEONSECTION)
            return {-2, SeedOf::Hidden};
        return shownUnlessMain;
    case Seed::Section:
        if (front == UI::DUNGEONSECTION)
            return {-2, SeedOf::Hidden};
        return {0, front == UI::MAIN ? SeedOf::Untouched : SeedOf::Visible};
    case Seed::HeroCompound:
        if (front == UI::HERO)
            return {0, SeedOf::Hidden};
        return {-2, front == UI::MAIN ? SeedOf::Untouched : SeedOf::Visible};
    }
    return shownUnlessMain;
}

void SetGoButton(Ref<uikit::UIButton> go, SeedOf seed)
{
    if (seed.go != SeedOf::Untouched && Object::op_Implicit(go))
        go->get_gameObject()->SetActive(seed.go == SeedOf::Visible);
}

// The scene references a step needs: all present, or the guide stays off.
std::string MissingReferences(UIGuide* guide)
{
    std::string missing;
    auto need = [&missing](bool present, const char* name) {
        if (!present)
            missing += missing.empty() ? name : std::string(", ") + name;
    };
    need(Object::op_Implicit(guide->go_dialogue), "go_dialogue");
    need(Object::op_Implicit(guide->lb_desc), "lb_desc");
    need(Object::op_Implicit(guide->bt_dialogueExit), "bt_dialogueExit");
    need(Object::op_Implicit(guide->heroCard), "heroCard");
    need(Object::op_Implicit(guide->go_heroEff), "go_heroEff");
    need(Object::op_Implicit(guide->bt_heroButton), "bt_heroButton");
    need(Object::op_Implicit(guide->go_group), "go_group");
    need(Object::op_Implicit(guide->go_finger), "go_finger");
    need(Object::op_Implicit(guide->uimove), "uimove");
    need(Object::op_Implicit(guide->go_collider), "go_collider");
    need(Object::op_Implicit(guide->go_panel), "go_panel");
    need(Object::op_Implicit(guide->bt_go), "bt_go");
    need(Object::op_Implicit(guide->go_finishDialogue), "go_finishDialogue");
    need(Object::op_Implicit(guide->buttons), "UIEnterButton of \"UI Root\" or of the prefab holding the guide");
    return missing;
}

bool IsFeatureOrStoryStep(uint32_t id)
{
    switch (id)
    {
    case 3002: case 3003: case 3004: case 3008: case 3009: case 3010: case 3011: case 3012: case 3013: case 3015:
    case 3017: case 3018: case 3019: case 3020: case 3021: case 3022: case 3023: case 3024: case 3025: case 3026:
    case 3027: case 3028: case 3029: case 3030: case 3031: case 3032: case 3034: case 3035:
        return true;
    default:
        return false;
    }
}

bool RestartsOnGo(uint32_t id)
{
    return id != 3022 && id >= 3010 && id <= 3035 && id != 3014 && id != 3015 && id != 3016 && id != 3033;
}
}

void UIGuide::Awake()
{
    instance = this;
    if (Ref<GameObject> root = GameObject::Find(u"UI Root"_managed); Object::op_Implicit(root))
        buttons = root->GetComponent<UIEnterButton>();
    // Laid out in the city's prefab, the layer wakes before the prefab is placed under "UI Root":
    // the feature buttons are then the prefab's own.
    for (Ref<Transform> above = get_transform(); !Object::op_Implicit(buttons) && Object::op_Implicit(above); above = above->get_parent())
        buttons = above->GetComponent<UIEnterButton>();
    Ref<GameObject> menu = GameObject::Find(u"UI Root/Main/Main/menu"_managed);
    // Likewise the city's menu, below the prefab's root.
    if (!Object::op_Implicit(menu) && Object::op_Implicit(buttons))
        menu = ChildAt(buttons->get_transform(), {"Main", "menu"});
    if (Object::op_Implicit(menu))
        mainPanel = menu->GetComponent<uikit::UIPanel>();
    const std::string missing = MissingReferences(this);
    if (!missing.empty())
    {
        isOff = true;
        LogError("UIGuide: the guide prefab lacks " + missing + "; the tutorial stays off");
        return;
    }
    tw_pos = FingerPart<uikit::TweenPosition>(go_finger);
    clone = uikit::NGUITools::AddChild(go_group, go_finger);
    SetLocalPosition(clone, kParked);
    Show(clone, false);
}

void UIGuide::Start()
{
    if (isOff)
        return;
    EventDelegate::Add(bt_dialogueExit->onClick, Callback::New<&UIGuide::OnDialogueExit>(this));
    EventDelegate::Add(bt_go->onClick, Callback::New<&UIGuide::OnGo>(this));
}

void UIGuide::Update()
{
    if (isOff)
        return;
    TypewriterEffect();
    if constexpr (gamenet::kDeveloperBuild)
    {
        if (Input::GetKeyDown(KeyCode::F5))
        {
            // A button on the layer would be hidden with it.
            ReturnLifted();
            Show(go_group, false);
            UIGlobal::curGuideId = 0;
            UIGlobal::isGuideDialouge = false;
        }
        if (Input::GetKeyDown(KeyCode::F4))
            if (Ref<corlib::List<uint32_t>> ids = UIGlobal::UIGuideId; ids.Get() != nullptr)
                for (int32_t i = 0; i < ids->Count(); ++i)
                    Log(std::to_string(ids->Get(i)));
    }
    if (!start)
        return;
    if (UIGlobal::isPlayAnimation)
    {
        // A screen without an opening animation never clears the flag: rather than leave the
        // player with nothing to press, the lift comes once the longest opening would be over.
        m_AnimationWaited += uikit::RealTime::get_deltaTime();
        if (m_AnimationWaited < kLongestOpening)
            return;
        UIGlobal::isPlayAnimation = false;
    }
    if (state0)
    {
        state0 = false;
        if (Ref<uikit::UIButton> bt = bt0; Object::op_Implicit(bt))
        {
            Ref<GameObject> go = bt->get_gameObject();
            oldparent = go->get_transform()->get_parent();
            go->get_transform()->set_parent(go_group->get_transform());
            uikit::NGUITools::MarkParentAsChanged(go);
            if (Ref<uikit::UIDragScrollView> drag = go->GetComponent<uikit::UIDragScrollView>(); Object::op_Implicit(drag))
                drag->set_enabled(false);
            const auto [at, frame] = FingerOnLifted(go, offset0, scal0);
            SetMove(at, frame);
        }
    }
    if (state1)
    {
        state1 = false;
        if (Ref<GameObject> go = go1; Object::op_Implicit(go))
        {
            go->get_transform()->set_parent(go_group->get_transform());
            go->get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
            uikit::NGUITools::MarkParentAsChanged(go);
            if (Ref<uikit::UIDragScrollView> drag = go->GetComponent<uikit::UIDragScrollView>(); Object::op_Implicit(drag))
                drag->set_enabled(false);
        }
    }
    waitting = false;
}

void UIGuide::OnDestroy()
{
    if (Ref<UIGuide> live = instance; live.Get() == this)
        instance = nullptr;
    SetNull();
}

void UIGuide::SetNull()
{
    go_dialogue = go_group = go_finger = go_collider = go_panel = go1 = go_finishDialogue = nullptr;
    bt_dialogueExit = bt_go = bt_team_HeroButton = bt0 = m_CityTeamEntry = nullptr;
    heroCard = nullptr;
    buttons = nullptr;
    oldparent = oldparent2 = oldParent3 = nullptr;
    tw_pos = nullptr;
    mainPanel = nullptr;
    rq = nullptr;
    heroMsg = nullptr;
    newRune = nullptr;
    tc = nullptr;
}

// Dispatch.

void UIGuide::OnGuide()
{
    Ref<corlib::List<uint32_t>> pending = UIGlobal::UIGuideId;
    if (isOff || pending.Get() == nullptr || pending->Count() == 0)
        return;
    SortInPlace(pending);
    // An id the table does not know would block every later one: reported once, then passed over.
    Ref<corlib::List<uint32_t>> unlisted = unlistedIds;
    for (int32_t i = 0; i < pending->Count(); ++i)
    {
        const uint32_t id = pending->Get(i);
        if (!unlisted->Contains(id) && gamedata::TableRowOf(ConfigsData::cfg_guideTask.Get(), id).Get() == nullptr)
        {
            LogError("UIGuide: guide id " + std::to_string(id) + " has no GuideTask row; passed over this session");
            unlisted->Add(id);
        }
    }
    for (uint32_t id : kStorySteps)
        if (Pending(id))
        {
            if (id == 3001)
                ID3001();
            else
                StartCoroutine(StepOf(id));
            return;
        }
    for (const FeatureStep& feature : kFeatureSteps)
    {
        // A handler run by the step just started may have destroyed the guide.
        if (!Object::op_Implicit(this))
            return;
        if (!(this->*feature.due)())
            continue;
        UIGlobal::curGuideId = feature.id;
        if (feature.scrolls && Object::op_Implicit(mainPanel))
        {
            mainPanel->get_transform()->set_localPosition(Vector3{feature.menuX, 0.0f, 0.0f});
            mainPanel->set_clipOffset(ovrinengine::Vector2{-feature.menuX, 0.0f});
        }
        const SeedOf seed = SeedFor(feature.seed);
        step = seed.step;
        if (feature.goButtonFirst)
            SetGoButton(bt_go, seed);
        StartCoroutine(StepOf(feature.id));
        if (!Object::op_Implicit(this))
            return;
        if (!feature.goButtonFirst)
            SetGoButton(bt_go, seed);
        if (feature.log != nullptr)
            Log(feature.log);
        if (feature.id != 3035 && feature.id != 3034)
            return;
    }
}

bool UIGuide::CheckID3010()
{
    RecordCall("UIGuide.CheckID3010");
    return Answer(Due(3010) && PlayerLevel() >= 5);
}

bool UIGuide::CheckID3011()
{
    RecordCall("UIGuide.CheckID3011");
    bool holds = false;
    if (Ref<corlib::List<Ref<msg::Item>>> gems = UIGlobal::gemData; gems.Get() != nullptr)
        for (int32_t i = 0; i < gems->Count() && !holds; ++i)
            holds = gems->Get(i).Get() != nullptr && gems->Get(i)->get_ItemId() == 125001;
    return Answer(Due(3011) && holds);
}

bool UIGuide::CheckID3012()
{
    RecordCall("UIGuide.CheckID3012");
    return Answer(Due(3012) && PlayerLevel() >= 10);
}

bool UIGuide::CheckID3017()
{
    RecordCall("UIGuide.CheckID3017");
    return Answer(Due(3017) && UIMethod::HasAdamWarCompound());
}

bool UIGuide::CheckID3018()
{
    RecordCall("UIGuide.CheckID3018");
    if (!Due(3018) || !SectionReached(10007))
        return false;
    Ref<msg::Runes> runes = UIGlobal::runesData;
    if (runes.Get() == nullptr)
        return false;
    Ref<corlib::List<uint32_t>> opened = runes->get_Openrune();
    int32_t aimed = 0;
    for (int32_t i = 0; i < opened->Count(); ++i)
    {
        Ref<ConfigsData::TxtRuneSkill> row = gamedata::TableRowOf(ConfigsData::cfg_runeSkill.Get(), opened->Get(i));
        if (row.Get() == nullptr)
        {
            // Counted as no aim; once a rune, for the check reruns on every dungeon update.
            static std::set<uint32_t> reported;
            if (reported.insert(opened->Get(i)).second)
                LogError("UIGuide: rune " + std::to_string(opened->Get(i)) + " has no rune skill row");
            continue;
        }
        aimed += row->target == 1 ? 1 : 0;
    }
    return Answer(aimed >= 4);
}

bool UIGuide::CheckID3019()
{
    RecordCall("UIGuide.CheckID3019");
    return Answer(Due(3019) && PlayerLevel() >= 15 && SectionReached(10021));
}

bool UIGuide::CheckID3020()
{
    RecordCall("UIGuide.CheckID3020");
    return Answer(Due(3020) && PlayerLevel() >= 20);
}

bool UIGuide::CheckID3015(Ref<msg::Hero> he)
{
    RecordCall(CallText("UIGuide.CheckID3015", {he.Get() != nullptr ? ArgText(he->get_ActorId()) : std::string("null")}));
    return false;
}

bool UIGuide::CheckID3021()
{
    RecordCall("UIGuide.CheckID3021");
    return Answer(Due(3021) && SectionReached(10041));
}

bool UIGuide::CheckID3023()
{
    RecordCall("UIGuide.CheckID3023");
    return false;
}

bool UIGuide::CheckID3022(Ref<msg::Chapter> chapter)
{
    RecordCall(CallText("UIGuide.CheckID3022", {chapter.Get() != nullptr ? ArgText(chapter->get_ChapterId()) : std::string("null")}));
    // A guide off, or never placed in the scene, starts nothing.
    if (isOff || !Object::op_Implicit(this) || !Pending(3022) || UIGlobal::curGuideId != 0 || UIGlobal::isLvUpNow || chapter.Get() == nullptr)
        return false;
    Ref<ConfigsData::FB_Chapter> row = gamedata::TableRowOf(ConfigsData::cfg_FB_Chapter.Get(), chapter->get_ChapterId());
    if (row.Get() == nullptr || UIMethod::CurChapterAllScore(chapter->get_ChapterId()) < int64_t(row->demand10))
        return false;
    step = 0;
    StartCoroutine(ID3022());
    return true;
}

bool UIGuide::CheckID3024()
{
    RecordCall("UIGuide.CheckID3024");
    return Answer(Due(3024) && ReachedOpenLevel(25));
}

bool UIGuide::CheckID3028()
{
    RecordCall("UIGuide.CheckID3028");
    if (!Due(3028))
        return false;
    Ref<corlib::List<Ref<msg::Item>>> gems = UIGlobal::gemData;
    for (int32_t i = 0; gems.Get() != nullptr && i < gems->Count(); ++i)
    {
        Ref<msg::Item> gem = gems->Get(i);
        if (gem.Get() == nullptr || gem->get_Num() < 3)
            continue;
        Ref<ConfigsData::ItemDateTxt> row = ConfigsData::GetItemData(gem->get_ItemId());
        if (row.Get() != nullptr && PlayerSilver() >= row->composeMoney)
        {
            compoundItemId = gem->get_ItemId();
            return Answer(true);
        }
    }
    return false;
}

bool UIGuide::CheckID3029()
{
    RecordCall("UIGuide.CheckID3029");
    return Answer(Due(3029) && ReachedOpenLevel(8));
}

bool UIGuide::CheckID3030()
{
    RecordCall("UIGuide.CheckID3030");
    return Answer(Due(3030) && ReachedOpenLevel(12));
}

bool UIGuide::CheckID3031()
{
    RecordCall("UIGuide.CheckID3031");
    return Answer(Due(3031) && UIMethod::HasMonCheckIn());
}

bool UIGuide::CheckID3032()
{
    RecordCall("UIGuide.CheckID3032");
    return Answer(Due(3032) && ReachedOpenLevel(7));
}

bool UIGuide::CheckID3034()
{
    RecordCall("UIGuide.CheckID3034");
    return Answer(Due(3034) && CanAdvance(203602));
}

bool UIGuide::CheckID3035()
{
    RecordCall("UIGuide.CheckID3035");
    return Answer(Due(3035) && CanAdvance(203603));
}

// The controller's handlers.

void UIGuide::OnDialogueExit()
{
    if (isOff)
        return;
    if (!showAll)
    {
        ShowAllText();
        return;
    }
    const uint32_t id = UIGlobal::curGuideId;
    if (id == 3001)
    {
        if (step == 3)
        {
            HideFinger();
            gamenet::NetworkMgr::m_pSend->SEND_CG_REQ_REQ_FINISH_GUIDE(3001);
        }
        ID3001();
    }
    else if (id == kBackFromBattle)
    {
        HideFinger();
        ID3008_Back();
    }
    else if (IsFeatureOrStoryStep(id))
    {
        HideFinger();
        StartCoroutine(StepOf(id));
    }
}

void UIGuide::OnGo()
{
    if (isOff)
        return;
    // A lifted button outlives its screen on the guide layer: it goes home before the screens close.
    ReturnLifted();
    UIMethod::CloseAllUI();
    // Closing the screens may have destroyed the guide.
    if (!Object::op_Implicit(this))
        return;
    if (const uint32_t id = UIGlobal::curGuideId; RestartsOnGo(id))
        StartCoroutine(StepOf(id));
}

void UIGuide::OnFinished()
{
    UIGlobal::isPlayAnimation = false;
}

// The steps.

Ref<corlib::IEnumerator> UIGuide::StepOf(uint32_t id)
{
    return New<StepRun>(this, id);
}

void UIGuide::ID3001()
{
    if (isOff)
        return;
    Show(go_group, true);
    UIGlobal::curGuideId = 3001;
    switch (step)
    {
    case 0:
        step = 1;
        SetDialogue(3001001);
        break;
    case 1:
        step = 2;
        SetDialogue(3001002);
        break;
    case 2:
        step = 3;
        SetDialogue(3001003);
        EventDelegate::Add(bt_heroButton->onClick, Callback::New<&UIGuide::OnHero>(this));
        break;
    case 4:
        Show(heroCard->get_gameObject(), false);
        HideDialouge();
        step = 0;
        StartCoroutine(ID3002());
        break;
    default:
        break;
    }
}

void UIGuide::ShowHero(uint32_t actorId)
{
    if (isOff)
        return;
    HideDialouge();
    Show(heroCard->get_gameObject(), true);
    heroCard->Init(actorId);
    Ref<GameObject> effect = tavrec::vm::As<GameObject>(Object::Instantiate(go_heroEff));
    if (Object::op_Implicit(effect))
        effect->AddComponent<UIDestroySelf>()->delayTime = 5.0f;
    HideFinger();
    step = 4;
    uikit::NGUITools::PlaySound(UISoundEffectManager::get_S_getHero(), 1.0f);
}

void UIGuide::OnHero()
{
    ID3001();
    if (Object::op_Implicit(this) && Object::op_Implicit(bt_heroButton))
        EventDelegate::Remove(bt_heroButton->onClick, Callback::New<&UIGuide::OnHero>(this));
}

int32_t UIGuide::StopRun(uint32_t id, int32_t subStep)
{
    // The player must not be left behind the layer with nothing to press: give the lifted buttons
    // back and show the step's dialogue again, so the next tap continues from `step`.
    ReturnLifted();
    if (StringRef last = m_LastDialogue; last.Get() != nullptr && !isOff)
        ShowDialogue(last);
    const uint32_t key = id * 100 + uint32_t(subStep);
    if (Ref<corlib::List<uint32_t>> reported = m_ReportedStops; !reported->Contains(key))
    {
        reported->Add(key);
        LogError("UIGuide: step " + std::to_string(id) + " stopped at sub-step " + std::to_string(subStep) +
                 ": its screen, or a button or entry of it, is missing");
    }
    return 0;
}

// The dialogue.

void UIGuide::SetDialogue(uint32_t id)
{
    if (isOff)
        return;
    Ref<ConfigsData::TxtGuideDialouge> row = gamedata::TableRowOf(ConfigsData::cfg_guideDialouge.Get(), id);
    if (row.Get() == nullptr)
    {
        // Once an id: a step rerun on every tap would flood the log.
        static std::set<uint32_t> reported;
        if (reported.insert(id).second)
            LogError("UIGuide: dialogue " + std::to_string(id) + " has no GuideDialouge row");
    }
    // Without its row the dialogue shows empty: its tap still carries the step on, where nothing
    // shown would leave the player behind the guide layer with nothing to press.
    ShowDialogue(row.Get() != nullptr ? row->desc.Get() : String::New(""));
}

void UIGuide::ShowDialogue(StringRef desc)
{
    lb_desc->set_text(String::New(""));
    UIGlobal::isGuideDialouge = true;
    m_LastDialogue = desc;
    RestText(corlib::Concat(u"       [000000]"_managed, desc.Get()));
    Show(go_dialogue, true);
    HideFinger();
    SetMove(kParked, Vector3{5.0f, 5.0f, 5.0f});
}

Ref<corlib::IEnumerator> UIGuide::SetDialogue(uint32_t id, float time)
{
    return New<DialogueAfter>(this, id, nullptr, time);
}

Ref<corlib::IEnumerator> UIGuide::SetDialogue(StringRef desc, float time)
{
    return New<DialogueAfter>(this, 0u, desc, time);
}

void UIGuide::HideDialouge()
{
    if (Shown(go_dialogue) && Object::op_Implicit(bt_go))
        bt_go->get_gameObject()->SetActive(false);
    Show(go_dialogue, false);
    UIGlobal::isGuideDialouge = false;
    HideFinger();
}

void UIGuide::RestText(StringRef desc)
{
    lb_desc->set_text(String::New(""));
    mText = desc;
    mReset = true;
    showAll = false;
    Show(go_finishDialogue, false);
}

void UIGuide::TypewriterEffect()
{
    if (!Object::op_Implicit(lb_desc))
        return;
    StringRef text = mText;
    const int32_t length = text.Get() != nullptr ? text->length : 0;
    if (mReset)
    {
        mOffset = 0;
        mTypedTime = mNextChar = 0.0f;
        mReset = false;
        lb_desc->set_text(String::New(""));
    }
    if (mOffset < length)
    {
        if (TypeDueCharacter(text, charsPerSecond, mOffset, mTypedTime, mNextChar))
            lb_desc->set_text(String::FromUtf16(text->chars, mOffset));
        return;
    }
    if (!showAll)
    {
        Show(go_finishDialogue, true);
        showAll = true;
    }
}

void UIGuide::ShowAllText()
{
    showAll = true;
    StringRef text = mText;
    mOffset = text.Get() != nullptr ? text->length : 0;
    if (Object::op_Implicit(lb_desc))
        lb_desc->set_text(text);
}

// The finger and its frame.

Ref<GameObject> UIGuide::get_GetFinger()
{
    if (Object::op_Implicit(go_finger))
        return go_finger;
    Ref<GameObject> finger = uikit::NGUITools::AddChild(go_group, clone);
    finger->SetActive(true);
    go_finger = finger;
    tw_pos = FingerPart<uikit::TweenPosition>(finger);
    // The frame went with the old finger: the new one's is the one to move.
    if (Ref<UIMove> frame = FingerPart<UIMove>(finger); Object::op_Implicit(frame))
        uimove = frame;
    SetLocalPosition(finger, kParked);
    return finger;
}

void UIGuide::set_GetFinger(Ref<GameObject> value)
{
    go_finger = value;
}

void UIGuide::HideFinger()
{
    if (Object::op_Implicit(uimove))
        uimove->SetparticleSystem(false);
    if (Object::op_Implicit(go_group))
        SetLocalPosition(get_GetFinger(), kParked);
}

void UIGuide::SetMove(Vector3 to, Vector3 scale)
{
    if (isOff)
        return;
    // A finger gone with a screen is rebuilt first, with its own frame.
    Ref<GameObject> finger = get_GetFinger();
    if (!Object::op_Implicit(uimove))
        return;
    uimove->SetparticleSystem(true);
    SetLocalPosition(finger, to);
    uimove->SetXandY(scale.x, scale.y);
    const bool large = std::abs(scale.x * scale.y) >= 10000.0f;
    Show(uimove->obj2, large);
    Show(uimove->obj4, large);
    // The hand's bob and the tracers start over on each target, so the finger looks the same a
    // given number of frames after it is put there, however long the tutorial ran before.
    uimove->Restart();
    if (Object::op_Implicit(tw_pos))
    {
        // Forward first: a ping-pong caught on its way back would otherwise reset to its far end.
        tw_pos->PlayForward();
        tw_pos->ResetToBeginning();
    }
}

void UIGuide::SetMove(Ref<GameObject> to, Vector3 offset, Vector3 scal)
{
    const Vector3 half = HalfSize(to);
    const Vector3 at = to->get_transform()->get_localPosition();
    SetMove(Vector3{at.x + offset.x, at.y + offset.y, at.z + offset.z}, Vector3{half.x + scal.x, half.y + scal.y, half.z + scal.z});
}

void UIGuide::SetMove(Ref<GameObject> to)
{
    SetMove(to, kZero, kZero);
}

// Lifting.

void UIGuide::SetButtonPanel(Ref<uikit::UIButton> bt, Ref<Callback> CB, Vector3 offset, Vector3 scal)
{
    if (isOff)
        return;
    if (!Object::op_Implicit(bt))
    {
        // With nothing lifted and no dialogue the player would face the bare layer. The lift an
        // opening animation was awaited for does not come either.
        if (m_RunningStep != 0)
        {
            waitting = false;
            StopRun(m_RunningStep, m_RunningSub);
        }
        return;
    }
    Ref<GameObject> go = bt->get_gameObject();
    if (ChildOf(go, go_group))
        return;
    EventDelegate::Add(bt->onClick, CB);
    m_Lifted->Add(bt);
    m_LiftedRelays->Add(CB);
    m_LiftedFrom->Add(go->get_transform()->get_parent());
    if (waitting)
    {
        bt0 = bt;
        offset0 = offset;
        scal0 = scal;
        state0 = true;
        start = true;
        waitting = false;
        return;
    }
    oldparent = go->get_transform()->get_parent();
    go->get_transform()->set_parent(go_group->get_transform());
    uikit::NGUITools::MarkParentAsChanged(go);
    EnableDrag(go, false);
    const auto [at, frame] = FingerOnLifted(go, offset, scal);
    SetMove(at, frame);
}

void UIGuide::SetButtonPanel(Ref<uikit::UIButton> bt, Ref<Callback> CB)
{
    SetButtonPanel(bt, CB, kZero, kZero);
}

void UIGuide::SetButtonBack(Ref<uikit::UIButton> bt, Ref<Callback> CB)
{
    if (Object::op_Implicit(uimove))
        uimove->SetparticleSystem(false);
    if (!Object::op_Implicit(bt))
        return;
    Ref<GameObject> go = bt->get_gameObject();
    // Only a lifted button goes back: another screen's button, or one already home, stays put.
    const bool deferred = state0 && bt0.Get() == bt.Get();
    if (!ChildOf(go, go_group) && !deferred)
        return;
    int32_t record = m_Lifted->Count() - 1;
    while (record >= 0 && m_Lifted->Get(record).Get() != bt.Get())
        --record;
    if (deferred)
        state0 = false; // the lift waiting for an animation is called off
    else
    {
        // To the parent it was lifted from: oldparent holds only the latest lift's.
        Ref<Transform> home = oldparent;
        if (record >= 0)
            home = m_LiftedFrom->Get(record);
        go->get_transform()->set_parent(home);
        uikit::NGUITools::MarkParentAsChanged(go);
    }
    EventDelegate::Remove(bt->onClick, CB);
    for (int32_t i = m_Lifted->Count() - 1; i >= 0; --i)
        if (m_Lifted->Get(i).Get() == bt.Get())
        {
            m_Lifted->RemoveAt(i);
            m_LiftedRelays->RemoveAt(i);
            m_LiftedFrom->RemoveAt(i);
        }
    if (Ref<uikit::UIDragScrollView> drag = go->GetComponent<uikit::UIDragScrollView>(); Object::op_Implicit(drag))
        drag->set_enabled(true);
}

void UIGuide::SetGameOjectPanel(Ref<GameObject> go, Ref<Transform>& parent)
{
    if (!Object::op_Implicit(go) || isOff || ChildOf(go, go_group))
        return;
    parent = go->get_transform()->get_parent();
    m_LiftedObjects->Add(go);
    m_LiftedObjectsFrom->Add(parent);
    if (waitting)
    {
        go1 = go;
        state1 = true;
        start = true;
        waitting = false;
        return;
    }
    go->get_transform()->set_parent(go_group->get_transform());
    go->get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    uikit::NGUITools::MarkParentAsChanged(go);
    EnableDrag(go, false);
}

void UIGuide::ReturnLifted()
{
    // A lift still waiting for an animation is called off with the rest.
    state0 = state1 = false;
    for (int32_t i = m_Lifted->Count() - 1; i >= 0; --i)
    {
        Ref<uikit::UIButton> bt = m_Lifted->Get(i);
        if (Object::op_Implicit(bt) && !ChildOf(bt->get_gameObject(), go_group))
            EventDelegate::Remove(bt->onClick, m_LiftedRelays->Get(i));
        SetButtonBack(bt, m_LiftedRelays->Get(i));
    }
    // A button gone with its screen cannot be given back: the record is dropped.
    m_Lifted->Clear();
    m_LiftedRelays->Clear();
    m_LiftedFrom->Clear();
    // The steps give their objects back themselves; one a stopped or left step still has on the
    // layer goes home too, the latest lift's parent first.
    for (int32_t i = m_LiftedObjects->Count() - 1; i >= 0; --i)
        if (Ref<GameObject> go = m_LiftedObjects->Get(i); Object::op_Implicit(go) && ChildOf(go, go_group))
            GiveBack(go, m_LiftedObjectsFrom->Get(i));
    m_LiftedObjects->Clear();
    m_LiftedObjectsFrom->Clear();
}

void UIGuide::WaittingAnimation()
{
    if (Object::op_Implicit(uimove))
        uimove->SetparticleSystem(false);
    UIGlobal::isPlayAnimation = true;
    m_AnimationWaited = 0.0f;
    waitting = true;
}

// The relays: each fires once from its button, then reruns its step.

void UIGuide::ReleaseRelay(Ref<Callback> relay)
{
    for (int32_t i = 0; i < m_Lifted->Count(); ++i)
        if (Ref<uikit::UIButton> bt = m_Lifted->Get(i); Object::op_Implicit(bt))
            EventDelegate::Remove(bt->onClick, relay);
}

void UIGuide::ContinueAfterRelay(Ref<Callback> relay, uint32_t id)
{
    ReleaseRelay(relay);
    HideFinger();
    StartCoroutine(StepOf(id));
}

// The coroutines.

void UIGuide::StepRun::CtorBody(Ref<UIGuide> guide, uint32_t id)
{
    m_Guide = guide;
    m_Id = id;
}

bool UIGuide::StepRun::MoveNextBody()
{
    m_Current = nullptr;
    Ref<UIGuide> guide = m_Guide;
    if (!Object::op_Implicit(guide))
        return false;
    if (!m_Ran)
    {
        m_Ran = true;
        m_Part = guide->RunStep(m_Id);
        if (m_Part == 0)
            return false;
        m_Current = New<ovrinengine::WaitForSeconds>(guide->m_PartWait);
        return true;
    }
    const int32_t part = m_Part;
    m_Part = 0;
    if (part != 0)
        guide->ContinueStep(m_Id, part);
    return false;
}

ObjectRef UIGuide::StepRun::get_CurrentBody()
{
    return m_Current;
}

void UIGuide::StepRun::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("A guide step's run cannot be started over."));
}

void UIGuide::DialogueAfter::CtorBody(Ref<UIGuide> guide, uint32_t id, StringRef desc, float time)
{
    m_Guide = guide;
    m_Id = id;
    m_Desc = desc;
    m_Time = time;
}

bool UIGuide::DialogueAfter::MoveNextBody()
{
    m_Current = nullptr;
    Ref<UIGuide> guide = m_Guide;
    if (!Object::op_Implicit(guide) || !Object::op_Implicit(guide->lb_desc))
        return false;
    if (m_State == 0)
    {
        m_State = 1;
        guide->lb_desc->set_text(String::New(""));
        m_Current = New<ovrinengine::WaitForSeconds>(m_Time);
        return true;
    }
    if (m_State == 1)
    {
        m_State = 2;
        if (StringRef desc = m_Desc; desc.Get() == nullptr)
            guide->SetDialogue(m_Id);
        else
            guide->ShowDialogue(desc);
    }
    return false;
}

ObjectRef UIGuide::DialogueAfter::get_CurrentBody()
{
    return m_Current;
}

void UIGuide::DialogueAfter::ResetBody()
{
    tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateNotSupported("A timed guide dialogue cannot be started over."));
}
}
