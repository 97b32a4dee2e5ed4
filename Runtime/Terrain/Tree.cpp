/*
 * Just before an object is drawn, asks the wind for the force on its renderer's world bounds,
 * turns that into the object's axes and writes it to the renderer's property block. Two parts have
 * to agree for this to run: the supported-message bit has the renderer send the message, and the
 * handler registered at class set-up leads it to OnWillRenderObject. No wind value is kept in the
 * component between draws.
 */
#include "Runtime/Terrain/Tree.h"

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshRenderers/MessageForwarding.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/Terrain/TreeWind.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(Tree)

namespace
{
// The game object's bit that has the renderer deliver "OnWillRenderObject".
constexpr uint32_t kTreeSupportsWillRenderObject = 16;

void InitializeTreeClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(Tree::kClassID, kMsgOnWillRenderObject,
                                  &ForwardMessage<Tree, &Tree::OnWillRenderObject>, 0);
}
} // namespace

template <class TransferFunction> void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(Tree)

uint32_t Tree::GetSupportedMessages()
{
    return kTreeSupportsWillRenderObject;
}

void Tree::OnWillRenderObject()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto* renderer = static_cast<MeshRenderer*>(gameObject->FindComponentOfClassID(MeshRenderer::kClassID));
    if (renderer == nullptr)
        return;
    // Read while both pointers still hold: after the wind query, the IDs are the only way to learn
    // whether the objects survived it.
    const int32_t gameObjectID = gameObject->GetInstanceID(), rendererID = renderer->GetInstanceID();
    const Vector4f force = ComputeWindForce(renderer->GetWorldAABB());
    // The wind's query may run code that destroys objects, this one included: only IDs from here.
    gameObject = ResolveInstanceIDAs<GameObject>(gameObjectID);
    renderer = ResolveInstanceIDAs<MeshRenderer>(rendererID);
    if (gameObject == nullptr || renderer == nullptr)
        return;
    Vector3f direction(force.x, force.y, force.z);
    // The inverse rotation takes the world direction into object axes: for an object turned 180
    // degrees about y, (1, 0, 0) becomes (-1, 0, 0). Scale is not undone, force.w passes
    // unchanged, and without a transform the world direction goes out as it is.
    if (const Transform* transform = gameObject->FindTransform())
        direction = RotateVectorByQuat(Inverse(transform->GetRotation()), direction);
    PropertyOverrideBlock& block = renderer->GetPropertyBlockForEdit();
    block.Clear();
    const float wind[4] = {direction.x, direction.y, direction.z, force.w};
    // Interned on each use: the name table may be cleared and filled again between engine runs.
    block.AddVector(Fragmora::PropertyID("_Wind"), wind);
    renderer->PropertyBlockChanged();
}

void RegisterClassCallbacks_Tree()
{
    RegisterClassCallbacks(Tree::kClassID, &Tree::RegisterClass, &InitializeTreeClass, nullptr, nullptr);
}
