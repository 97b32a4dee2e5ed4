#include "Managed/UIKit/NGUITools.tav.h"

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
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
    transform->set_localPosition(ovrinengine::Vector3{0.0f, 0.0f, 0.0f});
    transform->set_localRotation(ovrinengine::Quaternion::get_identity());
    transform->set_localScale(ovrinengine::Vector3{1.0f, 1.0f, 1.0f});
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
}
