/*
 * Publishes a camera as LocalData's uiCamera at start and clears that entry when this object is
 * destroyed.
 */
#include "Game/Battle/CameraUIMain.tav.h"

#include "Game/Data/LocalData.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

void CameraUIMain::Start()
{
    Ref<gamedata::LocalData> local = gamedata::LocalData::get_instance();
    // An assigned GameCamera wins over the camera on this object; with neither, uiCamera is left
    // as it was.
    if (Object::op_Implicit(GameCamera))
        local->uiCamera = GameCamera;
    else if (Ref<ovrinengine::Camera> own =
                 ovrinengine::ComponentAs<ovrinengine::Camera>(get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
             Object::op_Implicit(own))
        local->uiCamera = own;
}

void CameraUIMain::OnDestroy()
{
    gamedata::LocalData::get_instance()->uiCamera = nullptr;
}
}
