/*
 * Sorts program texts by their prefix and hands each one the real device can run to the maker
 * installed for its family. Classification is shared by two paths: a support check against the
 * current device, and creation against the real device. Creation returns null for whatever it
 * cannot make, and only texts of an unknown family leave an entry in the caller's info. The makers
 * must be installed before creation, since a missing one also gives null.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/ShaderNames/ShaderErrors.h"

#include <cstring>

namespace
{
GpuProgramMaker s_GlslMaker = nullptr;
GpuProgramMaker s_MetalMaker = nullptr;

// Compared over exactly their own length, in this order: "!!GLES3" before "!!GLES".
const char* const kOtherAPIPrefixesBeforeGLES[] = {"!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0",
                                                   "!!GLSL"};
// The order within this table does not matter, as each match gives the same kind.
const char* const kOtherAPIPrefixesAfterGLES[] = {
    "vs_1_1",      "vs_2_0",      "vs_3_0",  "ps_2_0",  "ps_3_0",  "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11",
    "vs_4_0",      "vs_5_0",      "ps_dx11", "ps_4_0",  "ps_5_0",  "gs_4_0",         "gs_5_0",         "hs_5_0",
    "ds_5_0",      "vs_360",      "ps_360",  "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps",     "sce_vp_psp2",
    "sce_fp_psp2", "sce_vs",      "sce_ps",  "sce_hs",  "sce_ds",  "sce_gs"};

// The first character rules out most prefixes without a call: a text is classified against all
// of them on each program made or checked.
bool StartsWith(const char* text, const char* prefix)
{
    // strncmp stops at the terminator of text, so a text shorter than the prefix, or an empty one,
    // simply does not match.
    return text[0] == prefix[0] && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
}

// The info owns all three objects, and since copying is deleted no second info can free them
// again. Code that wants to keep one must take the pointer out and leave null. The destructor is
// defined here because the header only forward-declares these types, and delete needs them
// complete.
GpuProgramParameterInfo::~GpuProgramParameterInfo()
{
    delete parameters;
    delete errors;
    delete channels;
}

// Allocates on first use, so a null pointer tells that no parameters were ever asked for. Later
// calls return the same object.
GpuProgramParameters& GpuProgramParameterInfo::GetOrCreateParameters()
{
    if (parameters == nullptr)
        parameters = new GpuProgramParameters();
    return *parameters;
}

VertexChannelAssigns& GpuProgramParameterInfo::GetOrCreateChannels()
{
    if (channels == nullptr)
        channels = new VertexChannelAssigns();
    return *channels;
}

// Writes prefixLength for the two GLES kinds only; for the others the caller's value stays, so it
// should be initialised. Null is accepted when the length is not needed.
GpuProgramSourceKind ClassifyGpuProgramSource(const char* source, size_t* prefixLength)
{
    for (const char* prefix : kOtherAPIPrefixesBeforeGLES)
        if (StartsWith(source, prefix))
            return kGpuSourceOtherAPI;
    // Must be tested before the shorter prefix, which also matches these texts: "!!GLES3" would
    // otherwise be taken for the older family with length 6, leaving a stray "3" at the head of
    // the source.
    if (StartsWith(source, "!!GLES3"))
    {
        if (prefixLength != nullptr)
            *prefixLength = 7;
        return kGpuSourceGLES3;
    }
    if (StartsWith(source, "!!GLES"))
    {
        if (prefixLength != nullptr)
            *prefixLength = 6;
        return kGpuSourceGLES;
    }
    if (StartsWith(source, "!!ATIfs1.0"))
        return kGpuSourceATIfs;
    for (const char* prefix : kOtherAPIPrefixesAfterGLES)
        if (StartsWith(source, prefix))
            return kGpuSourceOtherAPI;
    if (StartsWith(source, "metal_vs") || StartsWith(source, "metal_fs"))
        return kGpuSourceMetal;
    return kGpuSourceUnknown;
}

namespace
{
bool KindRuns(GpuProgramSourceKind kind, int renderer)
{
    switch (kind)
    {
    case kGpuSourceGLES3:
        return renderer == kRendererGLES30;
    case kGpuSourceGLES:
        return renderer == kRendererGLES20 || renderer == kRendererGLES20Desktop;
    case kGpuSourceMetal:
        return renderer == kRendererMetal;
    // Lets unknown texts pass the support check, so that they reach CreateGpuProgram and are
    // reported there.
    case kGpuSourceUnknown:
        return true;
    default:
        return false;
    }
}
}

// Without a current device everything counts as supported, including texts for which
// CreateGpuProgram returns null.
bool IsGpuProgramSourceSupported(const char* source)
{
    const int renderer = CurrentRendererKind();
    if (renderer == kRendererUnknown)
        return true;
    return KindRuns(ClassifyGpuProgramSource(source, nullptr), renderer);
}

GpuProgram* CreateGpuProgram(const char* source, GpuProgramParameterInfo& info)
{
    GfxDevice* device = RealGfxDevice();
    // With no device the kind is unknown, which KindRuns matches to no GLES or Metal text, so
    // those return null below.
    int renderer = device != nullptr ? device->GetRenderer() : kRendererUnknown;
    size_t prefixLength = 0;
    GpuProgramSourceKind kind = ClassifyGpuProgramSource(source, &prefixLength);
    switch (kind)
    {
    case kGpuSourceOtherAPI:
        return nullptr;
    case kGpuSourceATIfs:
        LogPrintf("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
        return nullptr;
    case kGpuSourceGLES3:
    case kGpuSourceGLES:
        if (!KindRuns(kind, renderer) || s_GlslMaker == nullptr)
            return nullptr;
        return s_GlslMaker(std::string(source + prefixLength), info);
    case kGpuSourceMetal:
        if (!KindRuns(kind, renderer) || s_MetalMaker == nullptr)
            return nullptr;
        return s_MetalMaker(std::string(source), info);
    case kGpuSourceUnknown:
        break;
    }
    // This exact text has no known prefix and so arrives as unknown. It is logged but not added to
    // info.errors, unlike the cases below.
    if (std::strcmp(source, "!!error") == 0)
    {
        LogPrintf("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    // An existing error list is kept and extended; a new one belongs to info, whose destructor
    // deletes it.
    if (info.errors == nullptr)
        info.errors = new Fragmora::ShaderErrors();
    if (source[0] == '\0')
        info.errors->AddError("Empty program string", -1, false, 0);
    else
        info.errors->AddError(FormatLogMessage("Unrecognized program string: %.10s ...", source), -1, false, 0);
    return nullptr;
}

void SetGlslGpuProgramMaker(GpuProgramMaker maker)
{
    s_GlslMaker = maker;
}

void SetMetalGpuProgramMaker(GpuProgramMaker maker)
{
    s_MetalMaker = maker;
}
