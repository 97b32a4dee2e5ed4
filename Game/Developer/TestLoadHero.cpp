#include "Game/Developer/TestLoadHero.tav.h"

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Assets/AssetBundle.h"
#include "Managed/Engine/Assets/WWW.h"
#include "Managed/Engine/EngineAssembly.tav.h"

namespace gamedeveloper
{
using ovrinengine::Object;
using ovrinengine::RuntimePlatform;

void TestLoadHero::Start()
{
    const RuntimePlatform platform = ovrinengine::Application::get_platform();
    if (platform == RuntimePlatform::WindowsPlayer || platform == RuntimePlatform::WindowsEditor || platform == RuntimePlatform::WP8Player)
        PathURL = corlib::Concat(u"file://"_managed, ovrinengine::Application::get_dataPath(), u"/StreamingAssets/Windows32/"_managed);
    StartCoroutine(LoadMainCacheGameObject(u"hero_fuwan_24"_managed));
}

void TestLoadHero::Update()
{
}

Ref<corlib::IEnumerator> TestLoadHero::LoadMainCacheGameObject(StringRef Scene)
{
    return New<LoadSteps>(this, Scene);
}

void TestLoadHero::LoadSteps::CtorBody(Ref<TestLoadHero> owner, StringRef scene)
{
    m_Owner = owner;
    m_Scene = scene;
}

bool TestLoadHero::LoadSteps::MoveNextBody()
{
    if (!Object::op_Implicit(m_Owner))
        return false;
    if (m_Request.Get() == nullptr)
    {
        m_Request = New<ovrinengine::WWW>(corlib::Concat(m_Owner->PathURL, u"Assets.Zhero."_managed, m_Scene, u".assetbundle"_managed));
        m_Current = m_Request;
        return true;
    }
    if (!m_Request->get_isDone())
        return true;
    Ref<ovrinengine::AssetBundle> bundle = m_Request->get_assetBundle();
    if (!Object::op_Implicit(bundle))
    {
        ovrinengine::Debug::LogError(corlib::Concat(u"TestLoadHero: no bundle for "_managed, m_Scene));
        return false;
    }
    if (Ref<ovrinengine::Object> model = bundle->Load(m_Scene, ovrinengine::TypeObjectOf<ovrinengine::GameObject>()); Object::op_Implicit(model))
        Object::Instantiate(model);
    bundle->Unload(false);
    ovrinengine::Resources::UnloadUnusedAssets();
    return false;
}

ObjectRef TestLoadHero::LoadSteps::get_CurrentBody()
{
    return m_Current;
}

void TestLoadHero::LoadSteps::ResetBody()
{
}
}
