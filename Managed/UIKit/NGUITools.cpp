#include "Managed/UIKit/NGUITools.tav.h"

#include "Managed/UIKit/KitTransforms.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/Engine/EngineAssembly.h"
#include "Managed/UIKit/UIRoot.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace uikit
{
using ovrinengine::Object;

float NGUITools::get_soundVolume()
{
    if (!mLoaded)
    {
        mLoaded = true;
        mGlobalVolume = ovrinengine::PlayerPrefs::GetFloat(u"Sound"_managed, 1.0f);
    }
    return mGlobalVolume;
}

void NGUITools::set_soundVolume(float value)
{
    if (mLoaded && mGlobalVolume == value)
        return;
    mLoaded = true;
    mGlobalVolume = value;
    ovrinengine::PlayerPrefs::SetFloat(u"Sound"_managed, value);
}

Ref<ovrinengine::GameObject> NGUITools::AddChildBody(Ref<ovrinengine::GameObject> parent, Ref<ovrinengine::GameObject> prefab)
{
    Ref<ovrinengine::GameObject> go = Object::op_Implicit(prefab) ? As<ovrinengine::GameObject>(Object::Instantiate(prefab))
                                                                  : New<ovrinengine::GameObject>();
    // Instantiating runs the copy's Awake, which may have destroyed it or the parent.
    if (!Object::op_Implicit(go) || !Object::op_Implicit(parent))
        return go;
    Ref<ovrinengine::Transform> transform = go->get_transform();
    transform->set_parent(parent->get_transform());
    // The three local values in one change: each set would walk the whole copy, and the notices
    // of a set run no script code, so nothing could read between them.
    if (::Transform* placed = EngineTransformOf(transform))
        placed->SetLocalTRS(Vector3f::zero, Quaternionf::identity, Vector3f::one);
    else
    {
        // Destroyed by a handler of the parent's change: the sets report it as they always did.
        transform->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
        transform->set_localRotation(ovrinengine::Quaternion::get_identity());
        transform->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
    }
    go->set_layer(parent->get_layer());
    return go;
}

Ref<ovrinengine::GameObject> NGUITools::AddChildBody(Ref<ovrinengine::GameObject> parent)
{
    return AddChild(parent, nullptr);
}

void NGUITools::MarkParentAsChangedBody(Ref<ovrinengine::GameObject> go)
{
    if (!Object::op_Implicit(go))
        return;
    // The enabled widgets at or below the object: their transforms lead up to it.
    Ref<ovrinengine::Transform> top = go->get_transform();
    for (int32_t i = 0; i < UIWidget::list->Count(); ++i)
    {
        Ref<UIWidget> widget = UIWidget::list->Get(i);
        if (!Object::op_Implicit(widget))
            continue;
        for (Ref<ovrinengine::Transform> at = widget->get_transform(); Object::op_Implicit(at); at = at->get_parent())
            if (ReferenceEquals(at, top))
            {
                widget->ParentHasChanged();
                break;
            }
    }
}

void NGUITools::SetActiveBody(Ref<ovrinengine::GameObject> go, bool state)
{
    if (Object::op_Implicit(go))
        go->SetActive(state);
}

void NGUITools::DestroyBody(Ref<ovrinengine::Object> obj)
{
    if (!Object::op_Implicit(obj))
        return;
    if (Ref<ovrinengine::GameObject> go = As<ovrinengine::GameObject>(obj); go.Get() != nullptr)
        go->get_transform()->set_parent(nullptr);
    Object::Destroy(obj);
}

Ref<ovrinengine::AudioSource> NGUITools::PlaySoundBody(Ref<ovrinengine::AudioClip> clip, float volume)
{
    return PlaySound(clip, volume, 1.0f);
}

Ref<ovrinengine::AudioSource> NGUITools::PlaySoundBody(Ref<ovrinengine::AudioClip> clip, float volume, float pitch)
{
    // Effects off (or all but off) play nothing, as a muted screen should.
    volume *= get_soundVolume();
    if (!Object::op_Implicit(clip) || !(volume > 0.01f) || UIRoot::list->Count() == 0)
        return nullptr;
    Ref<UIRoot> root = UIRoot::list->Get(0);
    if (!Object::op_Implicit(root))
        return nullptr;
    Ref<ovrinengine::GameObject> carrier = root->get_gameObject();
    Ref<ovrinengine::Camera> camera = ovrinengine::ComponentAs<ovrinengine::Camera>(
        root->GetComponentInChildren(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
    if (Object::op_Implicit(camera))
        carrier = camera->get_gameObject();
    Ref<ovrinengine::AudioSource> source = ovrinengine::ComponentAs<ovrinengine::AudioSource>(
        carrier->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::AudioSource>()).Get());
    if (!Object::op_Implicit(source))
        source = ovrinengine::ComponentAs<ovrinengine::AudioSource>(
            carrier->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::AudioSource>()).Get());
    // Adding runs the source's Awake, and a handler there may have destroyed what it stands on.
    if (!Object::op_Implicit(source))
        return nullptr;
    source->set_pitch(pitch);
    source->PlayOneShot(clip, volume);
    return source;
}
}
