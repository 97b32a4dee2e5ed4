#pragma once
// A logging device for applying passes, which frees the variants it is asked to destroy and can
// refuse texture combiner sets, and programs of one variant made for it.

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/Fragmora/Program.h"
#include "tests/GfxDevice/ArgumentLogDevice.h"

#include <cstring>

namespace ovrintest
{
// A combined GLSL program, failed when asked; owned by the variant it goes into.
class BuiltTestProgram final : public GpuProgram
{
public:
    explicit BuiltTestProgram(bool supported)
    {
        m_ProgramType = kGpuProgramCombinedGLSL;
        m_NotSupported = !supported;
    }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// Logs every call and frees the variants it is asked to destroy.
class ApplyLogDevice final : public ArgumentLogDevice
{
public:
    ApplyLogDevice() { m_RendererKind = kRendererGLES30; }
    void DestroySubProgram(Fragmora::SubProgram* variant) override
    {
        variant->DestroyParameterTables();
        delete variant->program;
        delete variant;
    }
    void SetRenderer(int kind) { m_RendererKind = kind; }
    void SetTextureCoordinates(bool openGL, bool invertProjection)
    {
        m_UsesOpenGLTextureCoords = openGL;
        m_InvertProjection = invertProjection;
    }
    TextureCombinersHandle* CreateTextureCombiners(int count, const Fragmora::TexEnvDescription* stages,
                                                   const Fragmora::DevicePropertySheet* sheet, bool primaryColor,
                                                   bool separateSpecular) override
    {
        TextureCombinersHandle* made =
            ArgumentLogDevice::CreateTextureCombiners(count, stages, sheet, primaryColor, separateSpecular);
        return refuseCombiners ? nullptr : made;
    }

    // A program of every text, failed when the text says FAIL.
    // With reflectedVector set, the program reports that vector at location 7, as GLSL programs
    // report their uniforms.
    GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info) override
    {
        Args("CreateGpuProgram");
        if (reflectedVector != nullptr)
            info.GetOrCreateParameters().AddVectorParam(7, 0, 4, reflectedVector, -1, nullptr);
        return new BuiltTestProgram(std::strstr(source, "FAIL") == nullptr);
    }

    bool refuseCombiners = false;
    const char* reflectedVector = nullptr;
};

// A program of one supported variant of the given GPU program type, whose first table (shared by
// every fog mode unless perFog) reads one vector property.
inline Fragmora::Program* MakeProgram(int slot, int gpuType, const char* vectorName, uint64_t keywords = 0, bool perFog = false)
{
    auto* program = new Fragmora::Program(1, slot);
    auto* variant = new Fragmora::SubProgram();
    variant->program = new StageProgram(gpuType);
    for (int mode = 0; mode < Fragmora::SubProgram::kFogVariantCount; ++mode)
    {
        if (mode == 0 || perFog)
        {
            variant->parameters[mode] = new GpuProgramParameters();
            if (vectorName != nullptr)
                variant->parameters[mode]->AddVectorParam(0, 0, 4, vectorName, -1, nullptr);
        }
        else
            variant->parameters[mode] = variant->parameters[0];
    }
    variant->channels.Bind(0, 1);
    program->AddSubProgram(variant, keywords);
    return program;
}
}
