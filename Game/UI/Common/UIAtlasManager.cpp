/*
 * Fills the manager's missing atlas fields from asset bundles and raises finish once the loads it
 * began have ended, well or badly. Awake counts the empty fields, then starts one LoadAtlas
 * coroutine for each. LoadSteps tries a first path, then a second, and hands its result to
 * LoadEnded, which fills the field and the lists and counts the load. A failed load counts too, so
 * whoever waits on finish is not held up by a missing bundle.
 */
#include "Game/UI/Common/UIAtlasManager.tav.h"

#include "Game/Data/ResourcePaths.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/TipText.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "libtavrec/vm/Exception.h"

#include <string>

namespace gameui
{
using ovrinengine::Object;
using uikit::UIAtlas;

namespace
{
// The bundles in load order: the field each fills and whether it is searched for item icons.
struct AtlasRow
{
    const char* bundle;
    Ref<UIAtlas> UIAtlasManager::*field;
    bool itemIcons;
};
// LoadEnded finds its row by the bundle name, so each name must stay unique: a repeated one would
// fill both fields and add the atlas to the lists twice.
const AtlasRow kAtlases[] = {
    {"HeroIconAtlas", &UIAtlasManager::heroAtlas, false},   {"HeroIcon_bingAtlas", &UIAtlasManager::heroAtlas_bing, true},
    {"Item_EqAtlas", &UIAtlasManager::item_equip, true},    {"Item_GemAtlas", &UIAtlasManager::item_gem, true},
    {"Item_OtherAtlas", &UIAtlasManager::item_other, true},
};

bool Failed(Ref<ovrinengine::WWW> request)
{
    StringRef error = request->get_error();
    return error.Get() != nullptr && String::GetLength(error.Get()) > 0;
}

Ref<UIAtlas> AtlasOf(Ref<ovrinengine::WWW> request)
{
    if (Failed(request))
        return nullptr;
    Ref<ovrinengine::AssetBundle> bundle = request->get_assetBundle();
    if (!Object::op_Implicit(bundle))
        return nullptr;
    // The bundle's main asset is expected to be a game object carrying the UIAtlas; another asset
    // type gives null, and the load ends as a failed one.
    Ref<ovrinengine::GameObject> go = tavrec::vm::As<ovrinengine::GameObject>(bundle->get_mainAsset().Get());
    return Object::op_Implicit(go) ? go->GetComponent<UIAtlas>() : Ref<UIAtlas>();
}
}

void UIAtlasManager::Awake()
{
    finish = false;
    if (Ref<UIAtlasManager> earlier = instance; Object::op_Implicit(earlier))
        gamelogin::Debuger::LogError(tavrec::vm::corlib::Concat(
            {u"UIAtlasManager"_managed, u" more than one! at GameObject:"_managed, get_gameObject()->get_name().Get()}));
    // The newest manager takes over even after the error above.
    instance = this;
    m_Started = 0;
    m_Ended = 0;
    // Counted in full before a coroutine starts, because StartCoroutine can run the first step at
    // once. Were the two loops one, a first load that failed immediately would see 1 ended of 1
    // started and set finish with others still to come.
    for (const AtlasRow& row : kAtlases)
        if (!Object::op_Implicit(this->*row.field))
            ++m_Started;
    // A prefab that holds every atlas has nothing to wait for.
    if (m_Started == 0)
        finish = true;
    for (const AtlasRow& row : kAtlases)
        if (Object::op_Implicit(this) && !Object::op_Implicit(this->*row.field))
            StartCoroutine(LoadAtlas(String::New(row.bundle)));
}

void UIAtlasManager::OnDestroy()
{
    // The static instance stays: readers keep the atlases of the last manager that woke.
}

Ref<corlib::IEnumerator> UIAtlasManager::LoadAtlas(StringRef name)
{
    return New<LoadSteps>(this, name);
}

void UIAtlasManager::LoadEnded(StringRef name, Ref<UIAtlas> atlas)
{
    const std::string bundle = Utf8Of(name);
    if (!Object::op_Implicit(atlas))
        LogLine("UIAtlasManager: neither copy of " + bundle + " could be loaded; its widgets show the empty atlas");
    for (const AtlasRow& row : kAtlases)
    {
        if (bundle != row.bundle || !Object::op_Implicit(atlas))
            continue;
        this->*row.field = atlas;
        if (row.itemIcons)
            itemAtlas->Add(atlas);
        allAtlas->Add(atlas);
    }
    // Counted after the field is filled, so finish is not raised before the last atlas is in
    // place.
    m_Ended = m_Ended + 1;
    if (m_Ended >= m_Started)
        finish = true;
}

void UIAtlasManager::LoadSteps::CtorBody(Ref<UIAtlasManager> owner, StringRef name)
{
    m_Owner = owner;
    m_Name = name;
}

bool UIAtlasManager::LoadSteps::MoveNextBody()
{
    // A manager destroyed while the request ran ends the coroutine without a LoadEnded.
    if (!Object::op_Implicit(m_Owner))
        return false;
    try
    {
        return Step();
    }
    catch (const TavrecExceptionWrapper& error)
    {
        // A request that cannot even be made ends the load as a failed one: finish still comes.
        Ref<TavrecException> exception = error.GetException();
        LogLine("UIAtlasManager: loading " + Utf8Of(m_Name) + " failed: " +
                (exception.Get() != nullptr ? Utf8Of(StringRef(exception->message)) : std::string("an error")));
        m_State = 3;
        m_Current = nullptr;
        if (Object::op_Implicit(m_Owner))
            m_Owner->LoadEnded(m_Name, nullptr);
        return false;
    }
}

bool UIAtlasManager::LoadSteps::Step()
{
    // Each call runs up to the next wait: 0 asks for the first copy, 1 checks it and may ask for
    // the second, 2 takes the result, 3 is done. A good first copy falls from 1 into 2 without
    // another wait.
    switch (m_State)
    {
    case 0:
        m_State = 1;
        m_Request = New<ovrinengine::WWW>(gamedata::L_wwwLoad::WGetReadPath(m_Name, gamedata::LoadType::AL_HEROICON));
        m_Current = m_Request;
        return true;
    case 1:
        if (Failed(m_Request))
        {
            // The failed request's transfer is let go before the shipped copy is asked for.
            m_Request->Dispose();
            m_State = 2;
            m_Request = New<ovrinengine::WWW>(gamedata::L_wwwLoad::GetPath(m_Name, gamedata::LoadType::AL_HEROICON));
            m_Current = m_Request;
            return true;
        }
        [[fallthrough]];
    case 2:
        // The bundle stays loaded: the atlas draws from its textures.
        m_State = 3;
        m_Current = nullptr;
        m_Owner->LoadEnded(m_Name, AtlasOf(m_Request));
        return false;
    default: return false;
    }
}

ObjectRef UIAtlasManager::LoadSteps::get_CurrentBody()
{
    return m_Current;
}

void UIAtlasManager::LoadSteps::ResetBody()
{
}
}
