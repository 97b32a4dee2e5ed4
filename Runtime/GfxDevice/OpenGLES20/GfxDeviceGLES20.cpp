// The OpenGL ES 2.0 device's creation, context ownership, lost context, transforms and recorded
// fixed-function state.

#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"

#include "Runtime/GfxDevice/GLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsResources.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/OpenGLES20/GLES2Caps.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace
{
// With opaque set, the input's alpha is ignored: (0.2, 0.4, 0.6, 0.5) is stored as (0.2, 0.4, 0.6,
// 1).
void CopyColor(float out[4], const float in[4], bool opaque)
{
    std::copy(in, in + 4, out);
    if (opaque)
        out[3] = 1.0f;
}
}

// Bases are built in declaration order, so m_Targets receives a reference to a device whose
// GfxDeviceGLES part exists but whose constructor body has not run yet.
GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES(kRendererGLES20), GfxDeviceGLES20State(*this)
{
    // The global points into this object, which is why the destructor has to withdraw it.
    gGLESDeviceState = &m_State;
    LogPrintf("Creating OpenGLES2.0 graphics device\n");
    InitCommonState();
    // The framebuffer bound now is the back buffer the render-target layer starts from.
    ResetStateShadows();
    m_RendererKind = kRendererGLES20;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_IsThreadable = true;
    m_BackBufferColorSurface = m_Targets.BackBufferColor();
    m_BackBufferDepthSurface = m_Targets.BackBufferDepth();
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    m_Immediate.Reset(true);
    // Cleared only while it still names this device's block, so a block published since by another
    // device stays in place.
    if (gGLESDeviceState == &m_State)
        gGLESDeviceState = nullptr;
}

GfxDevice* CreateGfxDeviceGLES20(bool)
{
    // The order matters: the capabilities are filled once the surface is set up, and the device's
    // constructor needs them filled.
    if (!InitRenderingSurfaceForGfxDevice(2))
        return nullptr;
    InitGLES20Caps(GetGraphicsCaps());
    return new GfxDeviceGLES20();
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    auto* buffer = new GLES2VBO();
    // Registration is what lets RestoreAfterContextLoss reach the buffer, so it must be given back
    // through DeleteVBO rather than deleted directly.
    RegisterVBO(*buffer);
    return buffer;
}

void GfxDeviceGLES20::DeleteVBO(VBO* buffer)
{
    if (buffer == nullptr)
        return;
    // Taken off the device's list while still alive; otherwise the next context loss would visit a
    // destroyed buffer.
    UnregisterVBO(*buffer);
    delete buffer;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = std::make_unique<DynamicGLES2VBO>();
    return *m_DynamicVBO;
}

void GfxDeviceGLES20::RestoreAfterContextLoss()
{
    // Nothing is bound in the new context, and the old buffers' names may come back for new ones.
    GLES2ForgetBufferBindings();
    // Buffers with CPU copies come back at once; the others report their loss to their meshes.
    ResetAllVBOBuffers();
    RecreateAllVBOs();
    TextureIdMap::Clear();
    GlslGpuProgramGLES::ForgetAllContextNames();
    // Runs after the texture map and program names are emptied, so the reload creates fresh names;
    // emptying them afterwards would throw away what was just loaded.
    ReloadGraphicsResources(kReloadAllGraphicsResources);
    // The generated programs died with the context; deleting their names now could delete objects
    // of the new context that reuse them.
    GetFixedFunctionProgramCacheGLES20().ForgetAll();
    // The quad index buffer died with the context; its name may belong to another buffer now.
    m_Immediate.Reset(false);
    m_Targets.ClearFramebufferCache();
    // Comes last because the steps above bind objects and change GL state, which the shadows must
    // not be taken to describe.
    InvalidateState();
}

void GfxDeviceGLES20::UpdateWorldView() const
{
    if ((m_TransformDirty & (kWorldDirty | kViewDirty)) == 0)
        return;
    // The product starts from the view and has the world multiplied in, so a vertex goes through
    // the world matrix first.
    m_WorldView = m_View;
    m_WorldView.MultiplyInPlace(m_World);
    // The projection bit is left for its own consumer: the initial mask 7 becomes 4 here.
    m_TransformDirty &= ~static_cast<uint32_t>(kWorldDirty | kViewDirty);
}

void GfxDeviceGLES20::SetWorldMatrix(const float matrix[16])
{
    m_World = Matrix4x4f(matrix);
    m_TransformDirty |= kWorldDirty;
}

void GfxDeviceGLES20::SetViewMatrix(const float matrix[16])
{
    NullGfxDevice::SetViewMatrix(matrix);
    m_TransformDirty |= kWorldDirty | kViewDirty;
}

void GfxDeviceGLES20::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetProjectionMatrix(matrix);
    m_TransformDirty |= kProjectionDirty;
}

void GfxDeviceGLES20::GetWorldViewMatrix(Matrix4x4f& out) const
{
    UpdateWorldView();
    out = m_WorldView;
}

void GfxDeviceGLES20::SetNormalizationBackface(int mode, bool backface)
{
    m_Values.normalizationMode = mode;
    m_RenderState.SetTransformBackface(backface);
}

void GfxDeviceGLES20::SetBackfaceMode(bool backface)
{
    m_RenderState.SetUserBackface(backface);
}

void GfxDeviceGLES20::SetLightingFlags(bool lighting, bool specular, bool colorMaterial)
{
    FixedFunctionDeviceState& state = m_State.fixedFunction;
    state.lighting = lighting;
    state.specular = specular;
    // The interface carries one colour-material flag: the ambient-and-diffuse mode or none.
    state.colorMaterial = colorMaterial ? 2 : 0;
}

void GfxDeviceGLES20::SetMaterial(const float ambient[4], const float diffuse[4], const float specular[4],
                                  const float emissive[4], float shininess)
{
    CopyColor(m_Values.ambient, ambient, true);
    // Diffuse alone keeps the caller's alpha; the other three colours are made opaque.
    CopyColor(m_Values.diffuse, diffuse, false);
    CopyColor(m_Values.specular, specular, true);
    CopyColor(m_Values.emission, emissive, true);
    // For example 0.5 gives 64, while 3 is clamped and gives 128.
    m_Values.shininess = std::clamp(shininess, 0.0f, 1.0f) * 128.0f;
}

void GfxDeviceGLES20::SetColor(const float color[4])
{
    CopyColor(m_Values.constantColor, color, false);
    // The colour is also handed to immediate mode, so its vertices and the recorded constant
    // colour agree.
    ImmediateColor(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::SetScissorRect(int x, int y, int width, int height)
{
    // The unknown value -1 differs from both 0 and 1, so after the shadow is invalidated the first
    // call of either kind reaches GL.
    if (m_ScissorShadow != 1)
    {
        glEnable(GL_SCISSOR_TEST);
        m_ScissorShadow = 1;
    }
    NullGfxDevice::SetScissorRect(x, y, width, height);
    m_Targets.SetScissorRect(x, y, width, height);
}

void GfxDeviceGLES20::DisableScissor()
{
    if (m_ScissorShadow != 0)
    {
        glDisable(GL_SCISSOR_TEST);
        m_ScissorShadow = 0;
    }
    m_ScissorEnabled = false;
}

void GfxDeviceGLES20::DisableLights(int startLight)
{
    FixedFunctionDeviceState& state = m_State.fixedFunction;
    state.lightCount = std::min(startLight, GetGraphicsCaps().maxLights);
    // A start of 2 with four lights allowed keeps slots 0 and 1 and resets 2 and 3; a start of 6
    // resets none. The lower bound of 0 keeps a negative start from indexing before the first
    // slot.
    for (int light = std::max(state.lightCount, 0); light < 4; ++light)
    {
        // Black makes the slot add nothing even in a shader that reads all four lights; the
        // position with w 0 is a plain direction along z. The slots are addressed by adding the
        // index, so the four constants of each kind must stay consecutive.
        m_BuiltinParamValues.vectors[kShaderVecLightColor0 + light] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        m_BuiltinParamValues.vectors[kShaderVecLightPosition0 + light] = Vector4f(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

void GfxDeviceGLES20::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light > 3)
        return;
    // The light count is not raised here; DisableLights sets it.
    m_State.fixedFunction.lightTypes[light] = data.type;
    ComputeVertexLightParams(light, data);
}

void GfxDeviceGLES20::SetAmbient(const float color[4])
{
    CopyColor(m_Values.ambientLight, color, false);
    // Stored a second time as a built-in shader parameter; both copies must change together, or
    // the two readers would see different ambient light.
    m_BuiltinParamValues.vectors[kShaderVecLightModelAmbient] = Vector4f(color[0], color[1], color[2], color[3]);
}

void GfxDeviceGLES20::DisableFog()
{
    if (m_FogParams.mode == 0)
        return;
    m_FogParams.mode = 0;
    m_FogParams.density = 0.0f;
}
