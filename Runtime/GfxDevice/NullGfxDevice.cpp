/*
 * Keeps the state that callers can read back from a device that draws nothing, and copies the view
 * and projection into the built-in shader parameters as they are set. Matrices start as identity,
 * so reads before the first set are well defined.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

namespace
{
// A dynamic buffer that never has room: batches on the null device are skipped.
class NullDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t, uint32_t, uint32_t, int, void**, void**) override { return false; }
    void ReleaseChunk(uint32_t, uint32_t) override {}
    void DrawChunk(const VertexChannelAssigns&) override {}
    void Recreate() override {}
};
}

NullGfxDeviceState::NullGfxDeviceState()
{
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
}

NullGfxDevice::NullGfxDevice() = default;

NullGfxDevice::~NullGfxDevice() = default;

DynamicVBO& NullGfxDevice::GetDynamicVBO()
{
    // One instance serves every null device, since the buffer holds no state of its own.
    static NullDynamicVBO buffer;
    return buffer;
}

void NullGfxDevice::SetViewMatrix(const float matrix[16])
{
    m_View = Matrix4x4f(matrix);
    // A new view discards the world matrix, so callers set the view first and the world after it.
    m_World.SetIdentity();
    m_BuiltinParamValues.matrices[kShaderMatView] = m_View;
}

void NullGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_BuiltinParamValues.matrices[kShaderMatProj] = matrix;
}

void NullGfxDevice::GetWorldViewMatrix(Matrix4x4f& out) const
{
    out = m_View;
    out.MultiplyInPlace(m_World);
}

void NullGfxDevice::SetViewport(int x, int y, int width, int height)
{
    m_Viewport[0] = x;
    m_Viewport[1] = y;
    m_Viewport[2] = width;
    m_Viewport[3] = height;
}

void NullGfxDevice::GetViewport(int out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Viewport[i];
}

void NullGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    // Setting a rectangle also switches the scissor on; DisableScissor switches it off again.
    m_ScissorEnabled = true;
    m_Scissor[0] = x;
    m_Scissor[1] = y;
    m_Scissor[2] = width;
    m_Scissor[3] = height;
}

void NullGfxDevice::GetScissorRect(int out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = m_Scissor[i];
}

void NullGfxDevice::DisableFog()
{
    // Only mode and density are reset; the other fog fields keep their last values.
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}
