#pragma once
// LODGroup: one object drawn at up to eight levels of detail, finest first. Each level lists the
// renderers that draw it and the screen-relative height below which the next level takes over.
// While its game object is active the group owns an entry of the LOD group manager, and it claims
// its renderers: each claimed renderer's scene node carries the group's entry index and the mask of
// the levels that list it, so culling tests a renderer with one byte of the camera's masks.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Renderer;

struct LODRenderer
{
    PPtr<Renderer> renderer;
    static const char* GetTypeString() { return "LODRenderer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(renderer, "renderer");
    }
};

struct LOD
{
    float screenRelativeHeight = 0.0f;
    std::vector<LODRenderer> renderers;
    static const char* GetTypeString() { return "LOD"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
        transfer.Transfer(renderers, "renderers");
    }
};

class LODGroup : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(LODGroup, Component, 205)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr int kMaximumLODLevels = 8;
    // Manager index of a group that is not registered; 0 is a registered group that is disabled.
    static constexpr int kNotRegistered = -1;

    using Super::Super;
    ~LODGroup() override;

    // Rebuilds the manager entry and the claims from the current fields while active.
    void AfterLoad(int mode) override;
    // Keeps the first eight levels.
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(int mode) override;
    // Three levels at 0.6, 0.3 and 0.1 without renderers (a group added at run time).
    void SetDefaultLODs();

    void Register();
    void Unregister();
    // Forgets a destroyed renderer.
    void RemoveRenderer(Renderer& renderer);
    // The group's manager index and the mask of the levels that list renderer.
    void GetLODIndexAndMask(const Renderer& renderer, int32_t& index, uint32_t& mask) const;
    // The manager moved the group's entry; the claimed renderers' nodes follow.
    void SetManagerIndex(int index);
    int GetManagerIndex() const { return m_ManagerIndex; }
    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceSize() const;
    // Moves the entry's reference point, or with a scale change recomputes the whole entry.
    void OnTransformChanged(int changeMask);

    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    void SetLODs(std::vector<LOD> lods) { m_LODs = std::move(lods); }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    float GetScreenRelativeTransitionHeight() const { return m_ScreenRelativeTransitionHeight; }
    void SetScreenRelativeTransitionHeight(float height) { m_ScreenRelativeTransitionHeight = height; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }
    const std::vector<Renderer*>& GetClaimedRenderers() const { return m_ClaimedRenderers; }

private:
    Vector3f m_LocalReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    float m_Size = 1.0f;
    std::vector<LOD> m_LODs;
    int32_t m_ManagerIndex = kNotRegistered;
    bool m_Enabled = true;
    float m_ScreenRelativeTransitionHeight = 0.0f;
    std::vector<Renderer*> m_ClaimedRenderers;
};

void RegisterClassCallbacks_LODGroup();
