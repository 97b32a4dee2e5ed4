#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/GfxDevice/ShaderRecords/PropertyOverrideBlock.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(uint8_t rendererType) : m_RendererType(rendererType)
{
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.worldAABB = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_TransformInfo.localAABB = m_TransformInfo.worldAABB;
}

const TransformInfo& BaseRenderer::GetUpdatedTransformInfo()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo;
}

const AABB& BaseRenderer::GetWorldAABB()
{
    return GetUpdatedTransformInfo().worldAABB;
}

void BaseRenderer::SetLightmapIndex(int index)
{
    if (index == -1)
        m_LightmapIndex = kNoLightmap;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = uint8_t(index);
    else
    {
        m_LightmapIndex = kNoLightmap;
        ErrorString("Lightmap index must be less than 256");
    }
}

uint32_t BaseRenderer::ComputePropertyBlockHash()
{
    m_PropertyBlockHash = 0;
    if (m_CustomProperties != nullptr && m_CustomProperties->values.Size() != 0)
        m_PropertyBlockHash = MurmurHash2A(m_CustomProperties->values.begin(),
                                           m_CustomProperties->values.Size() * sizeof(uint32_t), kRenderStateHashSeed);
    return m_PropertyBlockHash;
}
