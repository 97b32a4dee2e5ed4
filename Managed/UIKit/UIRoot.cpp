#include "Managed/UIKit/UIRoot.tav.h"

#include "Managed/Engine/Application/Screen.h"
#include "Managed/UIKit/KitLookups.h"

namespace uikit
{
void UIRoot::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIRoot>>>();
}

float UIRoot::GetPixelSizeAdjustment(int32_t height)
{
    return height > 0 ? float(manualHeight) / float(height) : 1.0f;
}

void UIRoot::UpdateScale()
{
    if (manualHeight <= 0)
        return;
    const float size = 2.0f / float(manualHeight);
    Ref<ovrinengine::Transform> transform = get_transform();
    const ovrinengine::Vector3 scale = transform->get_localScale();
    if (scale.x != size || scale.y != size || scale.z != size)
        transform->set_localScale(ovrinengine::Vector3{size, size, size});
}

void UIRoot::Awake()
{
    UpdateScale();
}

void UIRoot::OnEnable()
{
    list->Add(this);
}

void UIRoot::OnDisable()
{
    RemoveSame(list, this);
}

void UIRoot::Update()
{
    UpdateScale();
}
}
