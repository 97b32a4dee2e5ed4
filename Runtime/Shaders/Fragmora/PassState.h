#pragma once
// The render state of a runtime pass: the values its shader text gave it (literals or material
// properties), and one cached block of device state objects per combination of the property
// values the device states read (a state key).

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/Fragmora/ParserPassState.h"
#include "Runtime/Shaders/Fragmora/Program.h"

#include <cstdint>
#include <vector>

class GfxDevice;
struct GraphicsCaps;
struct VertexChannelAssigns;
class Shader;

namespace Fragmora
{
class DevicePropertySheet;
class PropertySheet;

// The user properties a pass reads and the bytes their values take: the record the GPU program
// parameter tables fill too.
using PropertyUse = PropertyUsageSet;

// Records that a pass reads the property: nothing for -1 or a built-in; the weight counts once per
// pass, and the subshader's list gains the id once.
void RegisterPropertyUse(std::vector<int32_t>& subShaderProperties, PropertyUse& use, int32_t id, int weight);

// State objects belong to the device that made them (a device client's are its own records, not
// the real device's): a block is made once per key and device, the later ones from the first
// block's descriptors so every device draws the same states.
struct PassStateBlock
{
    int32_t key;
    uint64_t device; // the serial of the device the objects were made on; 0 when none was current
    GfxBlendStateDescriptor blendDescriptor;
    GfxDepthStateDescriptor depthDescriptor;
    GfxRasterStateDescriptor rasterDescriptor;
    GfxStencilStateDescriptor stencilDescriptor;
    DeviceBlendState* blend;
    DeviceDepthState* depth;
    DeviceRasterState* raster;
    DeviceStencilState* stencil;
};

// Stencil values in the device's order: compare, pass, fail, zFail.
struct PassStencilFace
{
    FloatOrProperty comp, pass, fail, zFail;
};

class PassState
{
public:
    // The state of a pass made without a parsed one (a grab pass).
    PassState();

    // Copies the parsed state, registers the values Apply resolves itself and prepares the block
    // of key 0 against the global sheet.
    void CopyFromParsed(const ParserPassState& parsed, std::vector<int32_t>& subShaderProperties, PropertyUse& use);
    // Makes sure a block with this key exists for the current device, its states built from values
    // resolved in sheet (or taken from the key's block of another device).
    void PrepareStateBlock(int32_t key, const DevicePropertySheet& sheet);
    // The user properties the device states read; dependsOnUndeclaredProperty when the shader's
    // declared sheet holds no float of one. The shader's list gains the new ones.
    void CollectStateProperties(const PropertySheet& declared, std::vector<int32_t>& shaderStateProperties);
    // Takes a reference to a usable program into the slot of its type and answers its channel
    // mask for the pass; an unusable one is refused (0) and marks the state unsupported.
    uint32_t AttachProgram(int programType, Program* program);
    void ReleasePrograms();
    bool HasShadowProgram() const;
    Program* GetProgram(int programType) const;
    // Whether the device can run it, from the first block's blend values.
    bool IsSupported(const GraphicsCaps& caps) const;
    // Drives the current device: fog, the variants chosen for the enabled keywords with their
    // values from sheet, lighting, material, constant colour, then the block of the key (the
    // state's own key when it reads undeclared properties; the first block when none matches).
    // Answers the vertex variant's channel bindings, or null. A pass whose only program is a
    // GLSL program in the fragment slot draws with the error shader's programs and puts owner on
    // the reset list.
    const VertexChannelAssigns* Apply(int32_t key, const DevicePropertySheet& sheet, ::Shader* owner);

    // The key's block of the current device, else of any device.
    const PassStateBlock* FindBlock(int32_t key) const;
    const PassStateBlock* FindBlock(int32_t key, const GfxDevice* device) const;
    // Forgets the blocks made on the device of the serial, which is going (its state objects go
    // with it); a key's descriptors stay for the next device.
    void ReleaseBlocksOf(uint64_t deviceSerial);
    const std::vector<PassStateBlock>& GetBlocks() const { return stateBlocks; }
    // The descriptors a block of these values gets; exposed for the device-order tests.
    void BuildDescriptors(const DevicePropertySheet& sheet, GfxBlendStateDescriptor& blend,
                          GfxDepthStateDescriptor& depth, GfxRasterStateDescriptor& raster,
                          GfxStencilStateDescriptor& stencil) const;

    std::vector<PassStateBlock> stateBlocks;
    FloatOrProperty alphaTestRef, shininess;
    ColorOrProperty color, diffuse, ambient, specular, emission;
    FloatOrProperty stencilRef;
    bool lighting = false;
    bool separateSpecular = false;
    FloatOrProperty fogStart, fogEnd, fogDensity;
    ColorOrProperty fogColor;
    int32_t fogMode = kFogOff;
    int32_t colorMaterial = kColorMaterialNone;
    ProgramReference programs[kProgramSlotCount]; // by program type; slot 0 stays empty
    bool hasUnusableProgram = false;
    std::vector<int32_t> stateProperties;
    bool dependsOnUndeclaredProperty = false;
    FloatOrProperty srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, blendOp, blendOpAlpha, colorMask,
        alphaTestFunc, alphaToMask;
    FloatOrProperty zWrite, zTest;
    FloatOrProperty cull, offsetUnits, offsetFactor;
    FloatOrProperty stencilReadMask, stencilWriteMask;
    PassStencilFace stencilGeneral, stencilFront, stencilBack;

private:
    // The key's block of device, made from the key's block of another device (or the first
    // block when the key has none) when device has none yet.
    const PassStateBlock* BlockForDevice(int32_t key, GfxDevice* device);
    const PassStateBlock* FindAnyBlock(int32_t key) const;
    // Appends the key's block for device, its objects made there from the descriptors' values.
    const PassStateBlock* AddBlock(int32_t key, GfxDevice* device, PassStateBlock descriptors);
    // The device-state values in the order their properties are collected.
    template <class Visit> void ForEachDeviceStateValue(Visit visit) const;
};

// The state key of a sheet's values: the render-state hash of the floats LookupFloat finds for the
// ids, in list order; 0 for an empty list.
uint32_t ComputeStateValuesHash(const std::vector<int32_t>& ids, const DevicePropertySheet& sheet);

// The fog mode of passes that name none: the render settings' (0 when fog is off).
int GetGlobalFogMode();
void SetGlobalFogMode(int mode);
// Whether passes set their stencil state; the light pre-pass switches it off for its own passes.
bool IsShaderStencilStateEnabled();
void SetShaderStencilStateEnabled(bool enabled);
// The pass state whose programs stand in for those a device cannot draw with (the first pass of
// the error shader's active subshader); null until that shader exists.
const PassState* GetErrorShaderPassState();
void SetErrorShaderPassState(const PassState* state);
// The instance IDs of shaders whose passes fell back to the error shader's programs, in order,
// once each; the shader asset replaces their runtime shaders and empties the list.
const std::vector<int32_t>& GetShaderResetList();
void AddShaderToResetList(int32_t instanceID);
void ClearShaderResetList();

// A value against a sheet: the literal, or the property's float (a colour: the whole-colour
// property's vector, else each component).
float ResolveFloat(const FloatOrProperty& value, const DevicePropertySheet& sheet);
void ResolveColor(const ColorOrProperty& value, const DevicePropertySheet& sheet, float out[4]);
}
