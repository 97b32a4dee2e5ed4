#include "Runtime/Rendering/LODGroup.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/LODGroupManager.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"

#include <algorithm>
#include <cmath>

OVRIN_IMPLEMENT_OBJECT_CLASS(LODGroup)

namespace
{
constexpr uint32_t kMetaLODReferencePoint = 0x200000;
constexpr uint32_t kMetaLODHidden = 1;
constexpr int kTransformScaleChanged = 8;

void OnLODGroupTransformChanged(Object* receiver, int, MessageData& data)
{
    static_cast<LODGroup*>(receiver)->OnTransformChanged(int(data.data));
}

void InitializeLODGroupClass()
{
    InitLODGroupManager();
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(LODGroup::kClassID, kMsgOnTransformChanged, &OnLODGroupTransformChanged, 0);
}

// The renderer's node in the renderer scene, or null.
SceneNode* SceneNodeOf(const Renderer& renderer)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene == nullptr || !renderer.IsInScene() || renderer.GetSceneHandle() >= scene->GetNodeCount())
        return nullptr;
    return &scene->EditNode(renderer.GetSceneHandle());
}
}

LODGroup::~LODGroup()
{
    // Deactivation has normally unregistered the group; one destroyed without it must leave no
    // manager entry or renderer pointing at it.
    Unregister();
}

template <class TransferFunction>
void LODGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalReferencePoint, "m_LocalReferencePoint", kMetaLODReferencePoint);
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_ScreenRelativeTransitionHeight, "m_ScreenRelativeTransitionHeight");
    transfer.Transfer(m_LODs, "m_LODs");
    transfer.Transfer(m_Enabled, "m_Enabled", kMetaLODHidden);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(LODGroup)

void LODGroup::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    Unregister();
    if (GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Register();
}

void LODGroup::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_LODs.size() > size_t(kMaximumLODLevels))
        m_LODs.resize(size_t(kMaximumLODLevels));
}

void LODGroup::Reset()
{
    Super::Reset();
    m_ScreenRelativeTransitionHeight = 0.0f;
    m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    m_Size = 1.0f;
    m_LODs.clear();
}

void LODGroup::SetDefaultLODs()
{
    for (float height : {0.6f, 0.3f, 0.1f})
    {
        LOD lod;
        lod.screenRelativeHeight = height;
        m_LODs.push_back(lod);
    }
}

void LODGroup::Deactivate(int mode)
{
    Super::Deactivate(mode);
    Unregister();
}

void LODGroup::Register()
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_Enabled && manager != nullptr)
        manager->AddLODGroup(*this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        m_ManagerIndex = 0;
    const int32_t selfID = GetInstanceID();
    for (size_t level = 0; level < m_LODs.size() && level < size_t(kMaximumLODLevels); ++level)
    {
        const uint32_t bit = 1u << level;
        // Resolving may load a renderer, whose awakening may touch this group's lists: index anew.
        for (size_t i = 0; i < m_LODs[level].renderers.size(); ++i)
        {
            Renderer* renderer = m_LODs[level].renderers[i].renderer.Resolve();
            if (ResolveInstanceIDAs<LODGroup>(selfID) != this)
                return;
            if (renderer == nullptr || level >= m_LODs.size() || i >= m_LODs[level].renderers.size())
                continue;
            LODGroup* claiming = renderer->GetLODGroup();
            if (claiming == nullptr)
            {
                renderer->SetLODGroup(this);
                if (SceneNode* node = SceneNodeOf(*renderer))
                {
                    node->lodGroupIndex = m_ManagerIndex;
                    node->lodMask = bit;
                }
                m_ClaimedRenderers.push_back(renderer);
            }
            else if (claiming == this)
            {
                if (SceneNode* node = SceneNodeOf(*renderer))
                    node->lodMask |= bit;
            }
            else
                WarningStringObjectFormat(renderer->GetInstanceID(),
                                          "Renderer '%s' is registered with more than one LODGroup ('%s' and '%s').",
                                          renderer->GetName(), GetName(), claiming->GetName());
        }
    }
}

void LODGroup::Unregister()
{
    if (m_ManagerIndex == kNotRegistered)
        return;
    for (Renderer* renderer : m_ClaimedRenderers)
    {
        renderer->SetLODGroup(nullptr);
        if (SceneNode* node = SceneNodeOf(*renderer))
        {
            node->lodGroupIndex = 0;
            node->lodMask = 0;
        }
    }
    m_ClaimedRenderers.clear();
    if (m_ManagerIndex >= 1)
        if (LODGroupManager* manager = GetLODGroupManagerPtr())
        {
            manager->RemoveLODGroup(*this);
            return;
        }
    m_ManagerIndex = kNotRegistered;
}

void LODGroup::RemoveRenderer(Renderer& renderer)
{
    auto it = std::find(m_ClaimedRenderers.begin(), m_ClaimedRenderers.end(), &renderer);
    if (it == m_ClaimedRenderers.end())
        return;
    *it = m_ClaimedRenderers.back();
    m_ClaimedRenderers.pop_back();
}

void LODGroup::GetLODIndexAndMask(const Renderer& renderer, int32_t& index, uint32_t& mask) const
{
    mask = 0;
    const int32_t id = renderer.GetInstanceID();
    for (size_t level = 0; level < m_LODs.size() && level < size_t(kMaximumLODLevels); ++level)
        for (const LODRenderer& listed : m_LODs[level].renderers)
            if (listed.renderer.GetInstanceID() == id)
                mask |= 1u << level;
    index = m_ManagerIndex;
}

void LODGroup::SetManagerIndex(int index)
{
    m_ManagerIndex = index;
    for (Renderer* renderer : m_ClaimedRenderers)
        if (SceneNode* node = SceneNodeOf(*renderer))
            node->lodGroupIndex = index;
}

Vector3f LODGroup::GetWorldReferencePoint() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    return transform != nullptr ? transform->TransformPoint(m_LocalReferencePoint) : m_LocalReferencePoint;
}

float LODGroup::GetWorldSpaceSize() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (transform == nullptr)
        return m_Size;
    const Vector3f scale = transform->GetLossyScale();
    return m_Size * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
}

void LODGroup::OnTransformChanged(int changeMask)
{
    LODGroupManager* manager = GetLODGroupManagerPtr();
    if (m_ManagerIndex < 1 || manager == nullptr)
        return;
    if ((changeMask & kTransformScaleChanged) != 0)
        manager->UpdateLODGroupParameters(m_ManagerIndex, *this, GetWorldReferencePoint(), GetWorldSpaceSize());
    else
        manager->UpdateReferencePoint(m_ManagerIndex, GetWorldReferencePoint());
}

void RegisterClassCallbacks_LODGroup()
{
    RegisterClassCallbacks(LODGroup::kClassID, &LODGroup::RegisterClass, &InitializeLODGroupClass, nullptr,
                           &CleanupLODGroupManager);
}
