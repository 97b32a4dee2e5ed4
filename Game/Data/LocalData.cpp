// The local data store: the LocalData table's texts by key, the volumes and the prefab caches.
#include "Game/Data/LocalData.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/UIKit/UITexture.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gamedata
{
namespace
{
using tavrec::vm::corlib::List;

// The length is counted up to the terminating zero, so the text must not be null and cannot hold
// an embedded zero.
StringRef Managed(const char16_t* text)
{
    return String::NewFromUtf16(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text)));
}

// A strict getter: the key must be in the table.
StringRef Stored(const char16_t* key)
{
    return ConfigsData::Statics()->cfg_LocalData->Get(Managed(key));
}

// A text getter: the table's text, else the built-in one.
StringRef TextOr(const char16_t* key, const char16_t* builtIn)
{
    StringRef text = ConfigsData::Getcfg_LocalData(Managed(key));
    // An empty table text counts as missing here, so a row cannot blank out a label.
    // GetLocalString differs: it hands an empty text back as it is.
    return text.Get() == nullptr || text->length == 0 ? Managed(builtIn) : text;
}

// Exact, case-sensitive names.
bool SameName(StringRef a, StringRef b)
{
    // Two null names match each other, but a null name does not match an empty one. Contents are
    // compared only once both are known to be non-null.
    return a.Get() == nullptr || b.Get() == nullptr ? a.Get() == b.Get() : ViewOf(a) == ViewOf(b);
}

// The first entry of the name in the cache, its use counted.
Ref<ovrinengine::Object> Fetch(const Ref<List<Ref<GameHero>>>& cache, StringRef name, bool& found)
{
    // The flag is separate from the result because an entry may hold a null object. A null return
    // with found set means a load that already failed, not a missing entry.
    found = false;
    for (int32_t i = 0; cache.Get() != nullptr && i < cache->Count(); i++)
        if (Ref<GameHero> entry = cache->Get(i); SameName(entry->name, name))
        {
            found = true;
            entry->num = entry->num + 1;
            return entry->obj;
        }
    return nullptr;
}

// Unlike Fetch this does not accept a null cache, so callers create the list first. It leaves the
// use counts alone.
bool Holds(const Ref<List<Ref<GameHero>>>& cache, StringRef name)
{
    for (int32_t i = 0; i < cache->Count(); i++)
        if (SameName(cache->Get(i)->name, name))
            return true;
    return false;
}

// The local bundle of the kind, else the first packaged resource of the folders that has it.
Ref<ovrinengine::Object> LoadPrefab(StringRef name, LoadType kind, std::initializer_list<const char*> folders)
{
    // Folders are tried in the order given, and the first hit stops further loads. With
    // "Effects/eff/" and "Effects/Eff_buff/", the second is asked only when the bundle and the
    // first folder both gave null. The name is appended directly, so each folder must end in a
    // slash.
    Ref<ovrinengine::Object> found = ResLoad::get_Instance()->StarLoad(L_wwwLoad::WGetReadPath(name, kind));
    for (const char* folder : folders)
        if (found.Get() == nullptr)
            found = ovrinengine::Resources::Load(tavrec::vm::corlib::Concat(StringRef(String::New(folder)), name));
    return found;
}
}

Ref<LocalData> LocalData::get_instance()
{
    if (Statics()->_instance.Get() == nullptr)
    {
        Statics()->_instance = New<LocalData>();
        gamelogin::Debuger::Log(String::New("LocalData:1.0.1"));
    }
    return Statics()->_instance;
}

float LocalData::get_Music()
{
    // The volume is read anew on every call; the field is only a copy of the last value read or
    // set.
    music = uikit::NGUITools::get_soundVolume();
    return music;
}

void LocalData::set_Music(float value)
{
    uikit::NGUITools::set_soundVolume(value);
    music = value;
}

float LocalData::get_BG_Music()
{
    // The preference is read once, on first use, with 1.0 when nothing is stored. Later calls
    // answer from the field.
    if (!mLoaded)
    {
        mLoaded = true;
        mBG_Music = ovrinengine::PlayerPrefs::GetFloat(String::New("Music"), 1.0f);
    }
    return mBG_Music;
}

void LocalData::set_BG_Music(float value)
{
    // The stored value first: compared with the field's start value a fresh install's first
    // setting of 0.5 would be lost.
    if (value == get_BG_Music())
        return;
    // The field must change before SoundBase is called. Its call back into this setter would
    // otherwise still see the old value, miss the early return and recurse.
    mBG_Music = value;
    ovrinengine::PlayerPrefs::SetFloat(String::New("Music"), value);
    // The sound singleton stores the volume back through this setter, which then returns at once.
    gameui::SoundBase::OpensourceBG(value);
}

bool LocalData::get_IsPlay()
{
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    // No battle manager counts as playing. That test comes first because the other two dereference
    // the pointer.
    return battle.Get() == nullptr || battle->IsPlay || battle->warstate == gamebattle::ZemmoManager::War;
}

// Nothing is loaded here; the work starts with the first MoveNext on the returned enumerator.
Ref<tavrec::vm::corlib::IEnumerator> LocalData::LoadTexture(Ref<uikit::UITexture> te, StringRef name)
{
    return New<CardLoad>(Ref<LocalData>(this), te, name);
}

void LocalData::CardLoad::CtorBody(Ref<LocalData> owner, Ref<uikit::UITexture> te, StringRef name)
{
    m_Owner = owner;
    m_Widget = te;
    m_Name = name;
}

// Runs one step per call, and true asks to be called again. Step 0 looks in the cache or starts a
// request, 1 waits for the first path, 2 waits for the fallback path, and 3 is finished. Steps 1
// and 2 fall out of the switch into the shared completion code.
bool LocalData::CardLoad::MoveNextBody()
{
    Ref<LocalData> owner = m_Owner;
    auto cards = owner->Tex_HeroHead;
    switch (m_Step)
    {
    case 0: {
        Ref<ovrinengine::Texture> held;
        if (cards->TryGetValue(m_Name, &held))
        {
            if (ovrinengine::Object::op_Implicit(m_Widget))
                m_Widget->set_mainTexture(held);
            m_Step = 3;
            return false;
        }
        m_Request = New<ovrinengine::WWW>(L_wwwLoad::WGetReadPath(m_Name, LoadType::TE_HeroCard));
        m_Step = 1;
        return true;
    }
    case 1:
        if (!m_Request->get_isDone())
            return true;
        if (m_Request->get_error().Get() != nullptr)
        {
            // The failed request is disposed before its replacement takes the field. Step 2 does
            // not look at the error itself; the completion code below does.
            m_Request->Dispose();
            m_Request = New<ovrinengine::WWW>(L_wwwLoad::GetPath(m_Name, LoadType::TE_HeroCard));
            m_Step = 2;
            return true;
        }
        break;
    case 2:
        if (!m_Request->get_isDone())
            return true;
        break;
    default:
        return false;
    }
    // Marked finished before the result is used, so any further call goes to the default case and
    // returns false.
    m_Step = 3;
    Ref<ovrinengine::WWW> request = m_Request;
    m_Request = nullptr;
    Ref<ovrinengine::AssetBundle> bundle = request->get_error().Get() == nullptr ? request->get_assetBundle() : nullptr;
    // A card found in neither copy leaves the widget as it was.
    if (bundle.Get() != nullptr)
        if (Ref<ovrinengine::Texture> card = As<ovrinengine::Texture>(bundle->Load(m_Name, ovrinengine::TypeObjectOf<ovrinengine::Texture>()));
            card.Get() != nullptr)
        {
            if (ovrinengine::Object::op_Implicit(m_Widget))
                m_Widget->set_mainTexture(card);
            cards->Set(m_Name, card);
        }
    // Counted after the new card is stored, and run even when the load failed. With five cards
    // held, a sixth new one is shown, stored and then cleared with the rest, so its next request
    // loads it again. The widget keeps its own reference.
    if (cards->Count() >= 6)
    {
        cards->Clear();
        gameui::SoundBase::GameGCCollect();
    }
    if (ovrinengine::Object::op_Implicit(m_Widget))
        m_Widget->set_alpha(1.0f);
    // False frees the bundle but keeps the objects loaded from it; true would destroy the texture
    // the widget is showing.
    if (bundle.Get() != nullptr)
        bundle->Unload(false);
    request->Dispose();
    ovrinengine::Resources::UnloadUnusedAssets();
    return false;
}

ObjectRef LocalData::CardLoad::get_CurrentBody()
{
    return nullptr;
}

void LocalData::CardLoad::ResetBody() {}

// A first request leaves num at 2: the entry is added with 1 and the second Fetch counts one more.
// The next request makes it 3.
Ref<ovrinengine::Object> LocalData::FinGetObj(StringRef car)
{
    bool found = false;
    Ref<ovrinengine::Object> obj = Fetch(heros, car, found);
    if (found)
        return obj;
    AddHeromoxing(car, 1);
    return Fetch(heros, car, found);
}

void LocalData::AddHeromoxing(StringRef car, int32_t num)
{
    if (heros.Get() == nullptr)
        heros = New<List<Ref<GameHero>>>();
    // A name already held keeps its entry and count, and num is ignored.
    if (Holds(heros, car))
        return;
    Ref<ovrinengine::Object> obj = LoadPrefab(car, LoadType::HERO_MODE, {"Zemmo/"});
    Ref<GameHero> entry = New<GameHero>();
    entry->name = car;
    entry->obj = obj;
    entry->num = num;
    // A model found nowhere is kept as null: later fetches do not load again.
    heros->Add(entry);
}

// When the effect cannot be loaded nothing is added, so the second Fetch returns null and the next
// request tries the load again.
Ref<ovrinengine::Object> LocalData::FindFinGetObjEff(StringRef car)
{
    bool found = false;
    Ref<ovrinengine::Object> obj = Fetch(Effhe, car, found);
    if (found)
        return obj;
    AddHeroEff(car, 1);
    return Fetch(Effhe, car, found);
}

// The count argument is unused. Entries start at 0, so the first fetch through FindFinGetObjEff
// makes it 1.
void LocalData::AddHeroEff(StringRef car, int32_t)
{
    if (Effhe.Get() == nullptr)
        Effhe = New<List<Ref<GameHero>>>();
    if (Holds(Effhe, car))
        return;
    Ref<ovrinengine::Object> obj = LoadPrefab(car, LoadType::HERO_EFF, {"Effects/eff/", "Effects/Eff_buff/"});
    if (obj.Get() == nullptr)
        return;
    Ref<GameHero> entry = New<GameHero>();
    entry->name = car;
    entry->obj = obj;
    entry->num = 0;
    Effhe->Add(entry);
}

// Each list is emptied before it is dropped, so anyone else holding the same list sees it empty
// too. The unload comes last, once the references are gone.
void LocalData::OnCleat()
{
    for (Ref<List<Ref<GameHero>>>* cache : {&heros, &Effhe, &Efffuwen})
    {
        if (cache->Get() != nullptr)
            (*cache)->Clear();
        *cache = nullptr;
    }
    ovrinengine::Resources::UnloadUnusedAssets();
}

// Only the hero models are dropped, and the list itself stays for reuse. The argument is unused.
void LocalData::OnCleat2(int32_t)
{
    if (heros.Get() != nullptr)
        heros->Clear();
    ovrinengine::Resources::UnloadUnusedAssets();
}

// The lists are released without being emptied, unlike in OnCleat.
void LocalData::OnDestroy()
{
    heros = nullptr;
    Effhe = nullptr;
    Efffuwen = nullptr;
    ovrinengine::Resources::UnloadUnusedAssets();
}

void LocalData::OnClear() {}
void LocalData::InitAndroid() {}

StringRef LocalData::get_SoundWarChapter()
{
    return Stored(u"SoundWarChapter");
}
StringRef LocalData::get_SoundWarContend()
{
    return Stored(u"SoundWarContend");
}
StringRef LocalData::get_SoundWarArena()
{
    return Stored(u"SoundWarArena");
}
StringRef LocalData::get_SoundWin()
{
    return Stored(u"SoundWin");
}
StringRef LocalData::get_SoundFail()
{
    return Stored(u"SoundFail");
}
uint32_t LocalData::get_ArenaID()
{
    return uintParse(Stored(u"ArenaID"));
}
uint32_t LocalData::get_BossMapID()
{
    return uintParse(Stored(u"BossMapID"));
}
uint32_t LocalData::get_GuideMapID()
{
    return uintParse(Stored(u"GuideMapID"));
}

uint32_t LocalData::CityMapID(uint32_t id)
{
    static const char16_t* const kKeys[] = {u"CityMap1ID", u"CityMap2ID", u"CityMap3ID", u"CityMap4ID", u"CityMap5ID", u"CityMap6ID"};
    // The range test must precede the subtraction, which would wrap for smaller unsigned ids. For
    // example, 10003 gives index 2, "CityMap3ID"; 0 and 10007 both use "CityMap7ID".
    return uintParse(Stored(id >= 10001 && id <= 10006 ? kKeys[id - 10001] : u"CityMap7ID"));
}

StringRef LocalData::get_Speed_Swar()
{
    return TextOr(u"Speed_Swar", u"快速结束");
}
StringRef LocalData::get_AI_AIWar()
{
    return TextOr(u"AI_AIWar", u"自动战斗");
}
StringRef LocalData::get_Speed_Swar2()
{
    return TextOr(u"Speed_Swar2", u"加速战斗  ×2");
}
StringRef LocalData::get_exitgame()
{
    return TextOr(u"exitgame", u"退出游戏");
}
StringRef LocalData::get_Continue()
{
    return TextOr(u"Continue", u"继续游戏");
}
StringRef LocalData::get_PASS()
{
    return TextOr(u"PASS", u"跳过");
}
StringRef LocalData::get_OnWaitplayer()
{
    return TextOr(u"OnWaitplayer", u"等带其他玩家。。。");
}
StringRef LocalData::get_OnWait()
{
    return TextOr(u"OnWait", u"对方有人掉线了");
}
StringRef LocalData::get_PASSyou()
{
    return TextOr(u"PASSyou", u"你已经掉线");
}

StringRef LocalData::GetLocalString(StringRef Str)
{
    StringRef text = ConfigsData::Getcfg_LocalData(Str);
    // A missing key gives an empty string, so callers need no null test.
    return text.Get() == nullptr ? Managed(u"") : text;
}

float LocalData::GetLocalUint(StringRef Str)
{
    uint32_t value = 0;
    StringRef text = ConfigsData::Getcfg_LocalData(Str);
    if (text.Get() == nullptr || !TryParseUInt32(ViewOf(text), value))
        return 0;
    // A float holds whole numbers exactly only up to 16777216, so 16777217 comes back as 16777216.
    // A result of 0 may mean a stored zero, a missing key or text that did not parse.
    return static_cast<float>(value);
}

uint32_t LocalData::uintParse(StringRef s)
{
    return ConfigsData::uintParse(s);
}

double LocalData::getMemory()
{
    return 0.0;
}
double LocalData::getUseMemory()
{
    return 0.0;
}
double LocalData::getInactiveMemory()
{
    return 0.0;
}
}
