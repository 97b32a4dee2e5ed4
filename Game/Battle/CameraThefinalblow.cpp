/*
 * Narrows the camera's orthographic size once at start on screens wider than 1.6, which keeps the
 * visible width constant: aspect 2.0 gives 160. Other screens keep the size already set.
 */
#include "Game/Battle/CameraThefinalblow.tav.h"

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

namespace gamebattle
{
void CameraThefinalblow::Start()
{
    Ref<ovrinengine::Camera> camera =
        ovrinengine::ComponentAs<ovrinengine::Camera>(get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
    if (ovrinengine::Object::op_Implicit(camera) && camera->get_aspect() > 1.6f)
        camera->set_orthographicSize(200.0f * 1.6f / camera->get_aspect());
}
}
