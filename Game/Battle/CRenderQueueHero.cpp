#include "Game/Battle/CRenderQueueHero.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamebattle
{
using ovrinengine::Object;

bool CRenderQueueHero::SetSharedBody(Ref<ovrinengine::Renderer> renderer, int32_t queue)
{
    if (!Object::op_Implicit(renderer) || !Object::op_Implicit(renderer->get_sharedMaterial()))
        return false;
    ArrayRef<ovrinengine::Material> materials = renderer->get_sharedMaterials();
    for (int32_t i = 0; i < materials->Length(); ++i)
        if (Ref<ovrinengine::Material> material = materials[i]; Object::op_Implicit(material))
            material->set_renderQueue(queue);
    return true;
}

void CRenderQueueHero::Start()
{
    if (!Object::op_Implicit(boneAnimation))
    {
        Ref<ZemmoHero> hero = ovrinengine::ComponentAs<ZemmoHero>(get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ZemmoHero>()).Get());
        if (Object::op_Implicit(hero))
            boneAnimation = hero->boneAnimation;
    }
    // Each step goes on without what it lacks; a hero with nothing to order says so once.
    const bool set = Object::op_Implicit(boneAnimation) ? SetShared(boneAnimation->get_renderer(), renderQueue)
                                                        : SetShared(get_renderer(), renderQueue);
    if (!set)
        ovrinengine::Debug::LogWarning(
            u"CRenderQueueHero: neither a bone animation's renderer nor a renderer with a material to order"_managed, this);
}
}
