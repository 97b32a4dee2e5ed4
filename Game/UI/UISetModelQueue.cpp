/*
 * Gives this object's own renderer the render queue of a parent widget's draw call plus addDepth.
 * It works on the shared materials, so other renderers using the same materials change with it,
 * and children are left alone.
 */
#include "Game/UI/UISetModelQueue.tav.h"

#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"

namespace gameui
{
using ovrinengine::Object;

void UISetModelQueue::Start()
{
    // The search runs only here; if it finds no widget, Update does nothing until backWideget is
    // set some other way.
    if (!Object::op_Implicit(backWideget))
        backWideget = UIMethod::FindInParents<uikit::UIWidget>(get_transform()->get_parent());
}

void UISetModelQueue::Update()
{
    if (hasSet || !Object::op_Implicit(backWideget) || !Object::op_Implicit(backWideget->drawCall))
        return;
    recQueue = backWideget->drawCall->get_renderQueue() + addDepth;
    // A model without a renderer has nothing to draw: it waits, quietly, for one.
    if (Ref<ovrinengine::Renderer> renderer = uikit::ComponentOf<ovrinengine::Renderer>(this); Object::op_Implicit(renderer))
    {
        ArrayRef<ovrinengine::Material> materials = renderer->get_sharedMaterials();
        for (int32_t i = 0; materials.Get() != nullptr && i < materials->Length(); ++i)
            if (Ref<ovrinengine::Material> material = materials->Get(i); Object::op_Implicit(material))
                material->set_renderQueue(recQueue);
    }
    // With update on, hasSet stays clear and the queue is reapplied each frame, following a draw
    // call whose queue changes.
    if (!update)
        hasSet = true;
}

void UISetModelQueue::SetReset(int32_t depth, bool update)
{
    addDepth = depth;
    this->update = update;
    hasSet = false;
}

void UISetModelQueue::SetReset()
{
    hasSet = false;
}

void UISetModelQueue::SetUpdate(bool update)
{
    this->update = update;
    // Without clearing hasSet, Update would return early and the new mode would have no effect.
    if (update)
        hasSet = false;
}
}
