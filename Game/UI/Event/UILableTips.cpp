#include "Game/UI/Event/UILableTips.tav.h"

#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/UILabel.tav.h"

namespace gameui
{
using ovrinengine::Object;

void UILableTips::Start()
{
    Ref<uikit::UILabel> own = get_gameObject()->GetComponent<uikit::UILabel>();
    // The tip id is the prefab's signed field; the table's ids are its unsigned reading.
    if (Object::op_Implicit(own))
        own->set_text(UIMethod::Tips(uint32_t(tipsId)));
}

void UILableTips::OnDestroy()
{
    label = nullptr;
}
}
