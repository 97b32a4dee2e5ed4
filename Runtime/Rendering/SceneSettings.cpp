/*
 * Owns one scene's occlusion tome and tells the renderer scene when it changes. Reading passes the
 * stored bytes to SetOcclusionData, which replaces the tome, and AfterLoad then marks the data as
 * changed. Wherever a held tome is dropped, a renderer scene still using it is told first.
 */
#include "Runtime/Rendering/SceneSettings.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Rendering/Occlusion/OcclusionKit.h"
#include "Runtime/Rendering/OcclusionPortal.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Rendering/RendererScene.h"

OVRIN_IMPLEMENT_OBJECT_CLASS(SceneSettings)

SceneSettings* GetSceneSettings()
{
    return static_cast<SceneSettings*>(GetGameManagerBySlot(kSceneSettingsSlot));
}

SceneSettings::~SceneSettings()
{
    RendererScene* scene = GetRendererScenePtr();
    // The renderer scene may hold this same pointer, so it is told while the tome still exists; a
    // scene using another tome is left alone.
    if (scene != nullptr && m_Tome != nullptr && scene->GetOcclusionTome() == m_Tome)
        scene->MarkOcclusionDataChanged();
    FreeTome();
}

void SceneSettings::FreeTome()
{
    OcclusionTome::Free(m_Tome);
    m_Tome = nullptr;
}

void SceneSettings::SetOcclusionData(const uint8_t* bytes, size_t size)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr && m_Tome != nullptr && scene->GetOcclusionTome() == m_Tome)
        scene->MarkOcclusionDataChanged();
    FreeTome();
    // No bytes means a scene without baked data: the old tome is gone and no warning is logged.
    if (size == 0)
        return;
    OcclusionTome* tome = OcclusionTome::Load(bytes, size);
    if (tome->GetStatus() != kOcclusionTomeOK)
    {
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        // m_Tome has not taken the rejected tome over, so it is freed here.
        OcclusionTome::Free(tome);
        return;
    }
    m_Tome = tome;
}

void SceneSettings::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Marked even without a tome: SetOcclusionData marks nothing when no earlier tome was in use,
    // and the object and portal lists are read after it.
    if (RendererScene* scene = GetRendererScenePtr())
        scene->MarkOcclusionDataChanged();
}

template <class TransferFunction>
void SceneSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The kit's bytes pass through a buffer: read, they are checked by the kit before it keeps them;
    // written, only a usable tome's own bytes go out.
    std::vector<uint8_t> data;
    if constexpr (TransferFunction::IsWriting())
        if (m_Tome != nullptr)
            data.assign(m_Tome->GetData(), m_Tome->GetData() + m_Tome->GetSize());
    transfer.Transfer(data, "m_PVSData");
    // The byte array can have any length, so reading and writing both align before the next field.
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        SetOcclusionData(data.data(), data.size());
    transfer.Transfer(m_PVSObjectsArray, "m_PVSObjectsArray");
    transfer.Transfer(m_PVSPortalsArray, "m_PVSPortalsArray");
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(SceneSettings)

void RegisterClassCallbacks_SceneSettings()
{
    RegisterClassCallbacks(SceneSettings::kClassID, &SceneSettings::RegisterClass, &InitRendererScene, nullptr,
                           &CleanupRendererScene);
}
