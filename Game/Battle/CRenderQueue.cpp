#include "Game/Battle/CRenderQueue.tav.h"

#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamebattle
{
using ovrinengine::Object;

void CRenderQueue::Start()
{
    SetRenderQueue(get_transform());
}

void CRenderQueue::SetRenderQueue(Ref<ovrinengine::Transform> target)
{
    if (!Object::op_Implicit(target))
        return;
    Ref<ovrinengine::Renderer> renderer = target->get_renderer();
    if (Object::op_Implicit(renderer) && Object::op_Implicit(renderer->get_material()))
    {
        ArrayRef<ovrinengine::Material> materials = renderer->get_materials();
        for (int32_t i = 0; i < materials->Length(); ++i)
            if (Ref<ovrinengine::Material> material = materials[i]; Object::op_Implicit(material))
                material->set_renderQueue(renderQueue);
    }
    for (int32_t i = 0; Object::op_Implicit(target) && i < target->get_childCount(); ++i)
        SetRenderQueue(target->GetChild(i));
}
}
