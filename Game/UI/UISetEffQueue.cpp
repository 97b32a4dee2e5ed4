/*
 * Places an effect in the draw order relative to a widget above it in the hierarchy: every
 * renderer from this transform down gets the render queue of the widget's draw call plus addDepth.
 * Update does this once and then rests behind hasSet until SetReset clears it.
 */
#include "Game/UI/UISetEffQueue.tav.h"

#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
// The transform's renderer's own material copies, then its children's, depth first in child order.
void SetQueueOfInstances(Ref<ovrinengine::Transform> transform, int32_t queue)
{
    if (Ref<ovrinengine::Renderer> renderer = uikit::ComponentOf<ovrinengine::Renderer>(transform);
        Object::op_Implicit(renderer) && Object::op_Implicit(renderer->get_sharedMaterial()))
    {
        ArrayRef<ovrinengine::Material> materials = renderer->get_materials();
        for (int32_t i = 0; materials.Get() != nullptr && i < materials->Length(); ++i)
            if (Ref<ovrinengine::Material> material = materials->Get(i); Object::op_Implicit(material))
                material->set_renderQueue(queue);
    }
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetQueueOfInstances(transform->GetChild(i), queue);
}
}

void UISetEffQueue::Update()
{
    // The search repeats each frame until a widget is found, and starts at the parent, so this
    // object is not searched.
    if (!Object::op_Implicit(backWideget))
        backWideget = UIMethod::FindInParents<uikit::UIWidget>(get_transform()->get_parent());
    if (hasSet || !Object::op_Implicit(backWideget) || !Object::op_Implicit(backWideget->drawCall))
        return;
    // A draw call at queue 3000 with addDepth 2 gives 3002.
    recQueue = backWideget->drawCall->get_renderQueue() + addDepth;
    SetQueueOfInstances(get_transform(), recQueue);
    hasSet = true;
}

void UISetEffQueue::SetReset(int32_t depth)
{
    addDepth = depth;
    hasSet = false;
}

void UISetEffQueue::SetReset()
{
    // Keeps the current addDepth, so the next Update reapplies the same offset to children added
    // since.
    hasSet = false;
}
}
