/*
 * Caches asset requests by kind and name, and puts loaded textures on widgets. Init fills the
 * shared wwws with one dictionary for each cached kind; GetWWWAsset returns the entry for a name
 * or starts its request, and coroutines poll get_IsLoaded before they take the asset. The entry's
 * class decides how the asset is loaded and what clearing releases. Removal through the manager
 * unloads the bundles but keeps the objects taken from them, which UnloadUnusedAssets frees once
 * nothing refers to them.
 */
#include "Game/Login/DownLoadManager.tav.h"
#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/UIKit/UITexture.tav.h"

#include "libtavrec/vm/String.h"

#include <string>

namespace gamedata
{
namespace
{
// Init and OnDestroy loop over all values between these two, so the kinds in between must stay
// consecutive.
constexpr int32_t kFirstKind = static_cast<int32_t>(LoadType::TE_HeroCard);
constexpr int32_t kLastKind = static_cast<int32_t>(LoadType::AL_HEROICON);

std::string CacheText(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

StringRef CacheLine(const std::string& text)
{
    return String::FromUtf8Length(text.data(), text.size());
}

// The kind's entries; null for a kind the cache does not hold.
Ref<tavrec::vm::corlib::Dictionary<StringRef, Ref<WWWData>>> EntriesOf(LoadType type)
{
    Ref<tavrec::vm::corlib::Dictionary<StringRef, Ref<WWWData>>> entries;
    DownLoadManager::Statics()->wwws->TryGetValue(static_cast<int32_t>(type), &entries);
    return entries;
}

// Clears every entry of the kind (keeping what was taken from the bundles) and forgets them.
void ClearKind(LoadType type)
{
    if (auto entries = EntriesOf(type); entries.Get() != nullptr)
    {
        entries->ForEach([](StringRef, Ref<WWWData> entry) {
            if (entry.Get() != nullptr)
                entry->Clear(false);
        });
        entries->Clear();
    }
}

// Whether the request finished without an error.
bool Succeeded(Ref<ovrinengine::WWW> request)
{
    return request.Get() != nullptr && request->get_isDone() && request->get_error().Get() == nullptr;
}

// Null both when the table is not loaded yet and when the id is unknown; the callers handle the
// two alike.
Ref<ConfigsData::Hero> HeroOf(uint32_t id)
{
    Ref<ConfigsData::Hero> hero;
    if (auto table = ConfigsData::Statics()->cfg_hero; table.Get() != nullptr)
        table->TryGetValue(id, &hero);
    return hero;
}
}

Ref<WWWData> WWWData::getElementByTypeBody(LoadType type)
{
    if (type == LoadType::GO_UI)
        return New<GameObjectElement>();
    return New<WWWData>();
}

// True once the request has ended, with or without an error, so a coroutine polling it does not
// wait on a failed download for ever. Success is a separate question, answered by Succeeded.
bool WWWData::get_IsLoadedBody()
{
    Ref<ovrinengine::WWW> request = www;
    if (request.Get() == nullptr || !request->get_isDone())
        return false;
    if (StringRef error = request->get_error(); error.Get() != nullptr)
        gamelogin::Debuger::LogError(CacheLine("DownLoad " + CacheText(name) + " Error:" + CacheText(error)));
    return true;
}

Ref<ovrinengine::Object> WWWData::GetAssetBody()
{
    Ref<ovrinengine::WWW> request = www;
    if (!Succeeded(request))
        return nullptr;
    Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
    return bundle.Get() != nullptr ? bundle->get_mainAsset() : nullptr;
}

void WWWData::ClearBody(bool unloadAllLoadedObjects)
{
    Ref<ovrinengine::WWW> request = www;
    if (request.Get() == nullptr)
        return;
    // The bundle is asked for only when the request is done, and unloaded before the request that
    // supplies it is disposed. With false, objects already loaded from it stay valid.
    if (request->get_isDone())
        if (Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle(); bundle.Get() != nullptr)
            bundle->Unload(unloadAllLoadedObjects);
    // A second Clear finds null here and returns at once.
    www = nullptr;
    request->Dispose();
}

// Loads in two stages: the download, then an asynchronous load out of the bundle. The second stage
// is started by this very call, so the entry has to be polled to make headway; GetAssetBody alone
// does not start it.
bool GameObjectElement::get_IsLoadedBody()
{
    if (!WWWData::get_IsLoadedBody())
        return false;
    if (gameObjectRequest.Get() == nullptr)
    {
        Ref<ovrinengine::AssetBundle> bundle = Succeeded(www) ? www->get_assetBundle() : nullptr;
        // A bundle that failed or holds nothing has nothing to load: it counts as loaded, as the base says.
        if (bundle.Get() == nullptr)
            return true;
        gameObjectRequest = bundle->LoadAsync(name, ovrinengine::TypeObjectOf<ovrinengine::GameObject>());
        if (gameObjectRequest.Get() == nullptr)
            return true;
    }
    return gameObjectRequest->get_isDone();
}

// Each call instantiates a new object named after the entry, so two calls leave two objects. The
// result is null until get_IsLoaded has seen the second stage through, and also when the bundle
// failed.
Ref<ovrinengine::Object> GameObjectElement::GetAssetBody()
{
    Ref<ovrinengine::AssetBundleRequest> request = gameObjectRequest;
    if (request.Get() == nullptr || !request->get_isDone())
        return nullptr;
    Ref<ovrinengine::Object> loaded = request->get_asset();
    if (loaded.Get() == nullptr)
        return nullptr;
    Ref<ovrinengine::Object> instance = ovrinengine::Object::Instantiate(loaded);
    if (instance.Get() != nullptr)
        instance->set_name(name);
    return instance;
}

void GameObjectElement::ClearBody(bool unloadAllLoadedObjects)
{
    WWWData::ClearBody(unloadAllLoadedObjects);
    gameObjectRequest = nullptr;
}

// Does not ask the request for a bundle, so there is nothing to unload and the flag has no effect.
void NotAssetBoundleElement::ClearBody(bool)
{
    Ref<ovrinengine::WWW> request = www;
    www = nullptr;
    if (request.Get() != nullptr)
        request->Dispose();
}

void DownLoadManager::Awake()
{
    // op_Implicit also rejects an object that the engine has destroyed. A second live manager is
    // logged, and the newer one still takes over the instance.
    if (Ref<DownLoadManager> live = instance; ovrinengine::Object::op_Implicit(live))
        gamelogin::Debuger::LogError(CacheLine("DownLoadManager more than one! at GameObject:" + CacheText(get_gameObject()->get_name())));
    instance = Ref<DownLoadManager>(this);
}

void DownLoadManager::Start()
{
    Init();
}

void DownLoadManager::InitBody()
{
    auto cache = wwws.Get();
    // A filled cache is left alone, so GetWWWAsset can call this on each request. After OnDestroy
    // has emptied it, the next call fills it again.
    if (cache->Count() > 0)
        return;
    for (int32_t kind = kFirstKind; kind <= kLastKind; ++kind)
        cache->Set(kind, New<tavrec::vm::corlib::Dictionary<StringRef, Ref<WWWData>>>());
    gamelogin::Debuger::Log(u"InitDownLoadManager"_managed);
}

// Returns without waiting, so the entry may still be loading and the caller polls get_IsLoaded.
// The third argument is not used.
Ref<WWWData> DownLoadManager::GetWWWAssetBody(StringRef name, LoadType type, int32_t)
{
    Init();
    auto entries = EntriesOf(type);
    Ref<WWWData> entry;
    // Returned in whatever state it is, so two widgets asking for the same name share one request.
    if (entries.Get() != nullptr && entries->TryGetValue(name, &entry))
        return entry;
    entry = WWWData::getElementByType(type);
    entry->www = New<ovrinengine::WWW>(L_wwwLoad::GetPath(name, type));
    entry->name = name;
    entry->type = type;
    // A kind outside 1 to 7 is not cached: each request gets an entry of its own.
    if (entries.Get() != nullptr)
        entries->Set(name, entry);
    return entry;
}

void DownLoadManager::RemoveWWWAssetBody(Ref<WWWData> data)
{
    if (data.Get() != nullptr)
        RemoveWWWAsset(data->name, data->type);
}

void DownLoadManager::RemoveWWWAssetBody(StringRef name, LoadType type)
{
    auto entries = EntriesOf(type);
    Ref<WWWData> entry;
    if (entries.Get() != nullptr && name.Get() != nullptr && entries->TryGetValue(name, &entry))
    {
        // Forgotten before it is cleared, so a later request for the name gets a new entry and not
        // one without its request.
        entries->Remove(name);
        if (entry.Get() != nullptr)
            entry->Clear(false);
    }
    // The delayed unload is started even when no entry was found. It needs a live component to run
    // on; without one it is left out.
    if (Ref<DownLoadManager> live = instance; ovrinengine::Object::op_Implicit(live))
        live->StartCoroutine(live->UnloadDelay());
}

void DownLoadManager::RemoveWWWAssetsBody(LoadType type)
{
    if (wwws->Count() == 0)
        return;
    ClearKind(type);
    // Tex_HeroHead is a second holder of hero textures. It is emptied before the unload below,
    // which frees only what nothing refers to.
    if (type == LoadType::TE_HeroCard)
        LocalData::get_instance()->Tex_HeroHead->Clear();
    ovrinengine::Resources::UnloadUnusedAssets();
}

void DownLoadManager::unloadunuse()
{
    StartCoroutine(UnloadDelay());
}

Ref<tavrec::vm::corlib::IEnumerator> DownLoadManager::UnloadDelay()
{
    return New<DelaySteps>();
}

Ref<tavrec::vm::corlib::IEnumerator> DownLoadManager::LoadTexture(Ref<uikit::UITexture> te, StringRef name, LoadType type)
{
    return New<TextureSteps>(te, name, type);
}

void DownLoadManager::SetHeroCard(Ref<uikit::UITexture> te, uint32_t heroId)
{
    Ref<ConfigsData::Hero> hero = HeroOf(heroId);
    // An unknown hero leaves the widget's texture as it was, unlike the frame and the background
    // below, which are replaced.
    if (hero.Get() == nullptr)
    {
        gamelogin::Debuger::Log(CacheLine("HeroId" + std::to_string(heroId) + "No Texture!"));
        return;
    }
    StartCoroutine(LocalData::get_instance()->LoadTexture(te, hero->card));
}

StringRef DownLoadManager::ColorFrameBody(uint32_t color)
{
    static const char* const kFrames[] = {"ui_kp_l", "ui_kp_ls", "ui_kp_z", "ui_kp_c"};
    // Colours 2 to 5 map to places 0 to 3: colour 4 gives kFrames[2], "ui_kp_z". Other values give
    // an empty name and stay out of the array.
    return CacheLine(color >= 2 && color <= 5 ? kFrames[color - 2] : "");
}

StringRef DownLoadManager::ColorBackgroundBody(uint32_t color)
{
    static const char* const kBackgrounds[] = {"herobg_lv_01", "herobg_lan_02", "herobg_zi_03", "herobg_cheng_04"};
    return CacheLine(color >= 2 && color <= 5 ? kBackgrounds[color - 2] : "");
}

void DownLoadManager::SetHeroColor(Ref<uikit::UITexture> te, uint32_t heroId)
{
    // An unknown hero has no colour: its frame is cleared, as one outside 2 to 5.
    Ref<ConfigsData::Hero> hero = HeroOf(heroId);
    StartCoroutine(LoadTexture(te, ColorFrame(hero.Get() != nullptr ? hero->color : 0), LoadType::TE_HeroColor));
}

void DownLoadManager::SetHeroBg(Ref<uikit::UITexture> te, uint32_t heroId)
{
    Ref<ConfigsData::Hero> hero = HeroOf(heroId);
    // Colour 0 lies outside 2 to 5, so an unknown hero asks for an empty name.
    StartCoroutine(LoadTexture(te, ColorBackground(hero.Get() != nullptr ? hero->color : 0), LoadType::TE_HeroBg));
}

void DownLoadManager::SetCityBg(Ref<uikit::UITexture> te, uint32_t cityId)
{
    Ref<ConfigsData::TxtCity> city;
    if (auto table = ConfigsData::Statics()->cfg_city; table.Get() != nullptr)
        table->TryGetValue(cityId, &city);
    StartCoroutine(LoadTexture(te, city.Get() != nullptr ? city->cityIcon : u""_managed, LoadType::TE_City));
}

void DownLoadManager::OnDestroy()
{
    instance = nullptr;
    // The kinds are cleared while wwws still holds them; after wwws->Clear() their entries could
    // no longer be found and their bundles would stay loaded.
    for (int32_t kind = kFirstKind; kind <= kLastKind; ++kind)
        ClearKind(static_cast<LoadType>(kind));
    wwws->Clear();
    LocalData::get_instance()->Tex_HeroHead->Clear();
    ovrinengine::Resources::UnloadUnusedAssets();
}

void DownLoadManager::TextureSteps::CtorBody(Ref<uikit::UITexture> te, StringRef name, LoadType type)
{
    m_Widget = te;
    m_Name = name;
    m_Type = type;
}

// Step 0 asks for the entry, 1 waits for it, 2 waits for the fallback card, and 3 means done. A
// wait returns true and is resumed at the same step.
bool DownLoadManager::TextureSteps::MoveNextBody()
{
    switch (m_Step)
    {
    case 0:
        m_Entry = GetWWWAsset(m_Name, m_Type, 0);
        m_Step = 1;
        [[fallthrough]];
    case 1:
        if (!m_Entry->get_IsLoaded())
            return true;
        if (!Succeeded(m_Entry->www))
        {
            gamelogin::Debuger::Log(u"没有此资源!!"_managed);
            // Dropped, not cleared: the next request for the name asks again.
            if (auto entries = EntriesOf(m_Type); entries.Get() != nullptr)
                entries->Remove(m_Name);
            if (m_Type == LoadType::TE_HeroCard)
            {
                m_Entry = GetWWWAsset(u"hero_nvjing_09"_managed, LoadType::TE_HeroCard, 0); // the fallback card
                m_Step = 2;
                // Goes on at step 2 without losing a frame, as the fallback may already be loaded.
                // Step 2 does not test for success, so a missing fallback is not replaced in turn
                // and this call goes one level deep.
                return MoveNextBody();
            }
        }
        // A failed request of another kind also gets here. Its asset is null, so the widget's
        // texture is cleared.
        m_Step = 3;
        break;
    case 2:
        if (!m_Entry->get_IsLoaded())
            return true;
        m_Step = 3;
        break;
    default:
        return false;
    }
    // The widget may have gone with its screen while the bundle came.
    if (Ref<uikit::UITexture> widget = m_Widget; ovrinengine::Object::op_Implicit(widget))
        widget->set_mainTexture(tavrec::vm::As<ovrinengine::Texture>(m_Entry->GetAsset()));
    return false;
}

ObjectRef DownLoadManager::TextureSteps::get_CurrentBody()
{
    return nullptr;
}

void DownLoadManager::TextureSteps::ResetBody() {}

bool DownLoadManager::DelaySteps::MoveNextBody()
{
    // The first two calls only count and yield; the third unloads and ends the coroutine.
    if (m_Frames < 2)
    {
        ++m_Frames;
        return true;
    }
    ovrinengine::Resources::UnloadUnusedAssets();
    return false;
}

ObjectRef DownLoadManager::DelaySteps::get_CurrentBody()
{
    return nullptr;
}

void DownLoadManager::DelaySteps::ResetBody() {}
}
