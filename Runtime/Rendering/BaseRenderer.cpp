#include "Runtime/Rendering/BaseRenderer.h"

#include "Runtime/Shaders/PropertyOverrideBlock.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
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

void BaseRenderer::ApplyCustomProperties(Material& material, Shader* shader, int) const
{
    if (m_CustomProperties == nullptr || m_CustomProperties->IsEmpty() || shader == nullptr)
        return;
    const Fragmora::Shader* parsed = shader->GetShaderLabShader();
    if (parsed == nullptr || parsed->GetStateProperties().empty())
        return;
    const std::vector<int32_t>& stateProperties = parsed->GetStateProperties();
    const uint32_t* values = m_CustomProperties->GetValues().begin();
    for (const PropertyOverrideRecord& record : m_CustomProperties->GetRecords())
    {
        if (record.textureDimension != 0 ||
            std::find(stateProperties.begin(), stateProperties.end(), record.nameID) == stateProperties.end())
            continue;
        const float* words = reinterpret_cast<const float*>(values + record.valueOffset);
        if (record.rows == 4 && record.columns == 4)
            material.SetMatrix(record.nameID, words);
        else if (record.rows == 1 && record.columns == 4)
            material.SetColor(record.nameID, ColorRGBAf(words[0], words[1], words[2], words[3]));
        else if (record.rows == 1 && record.columns == 1)
            material.SetFloat(record.nameID, words[0]);
    }
}

uint32_t BaseRenderer::ComputePropertyBlockHash()
{
    m_PropertyBlockHash = 0;
    if (m_CustomProperties != nullptr && m_CustomProperties->GetValues().Size() != 0)
        m_PropertyBlockHash = MurmurHash2A(m_CustomProperties->GetValues().begin(),
                                           m_CustomProperties->GetValues().Size() * sizeof(uint32_t), kRenderStateHashSeed);
    return m_PropertyBlockHash;
}
