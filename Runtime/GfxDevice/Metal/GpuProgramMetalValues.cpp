// The fixed-function programs' constants, written from the built-in values on every draw that
// uses them. Their tables are the generator's own: the compares here are of table entries and
// block sizes, never of an input's bytes.

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Metal/MetalConstantEntries.h"

void GpuProgramMetal::WriteConstantsFromValues(const GpuProgramParameters& parameters,
                                               const BuiltinShaderParamValues& values)
{
    if (m_NotSupported)
        return;
    const DynamicArray<ConstantBufferParams>& buffers = parameters.GetConstantBuffers();
    if (buffers.size() == 0)
        return;
    const ConstantBufferParams& block = buffers[0];
    GfxDeviceMetal* device = CurrentMetalDevice();
    uint8_t* base = device != nullptr ? device->GetConstantRing().StageData(m_ProgramType) : nullptr;
    // Static: a local array the writes take the address of costs a frame off the sanitizer's stack.
    static constexpr float kZeros[kMatrixFloats] = {};
    for (const ValueParameter& entry : block.valueParams)
    {
        if (!EntryFitsBlock(entry, block.size))
        {
            RefuseConstant(entry, block.size);
            return;
        }
        const void* from = kZeros;
        if (IsVectorEntry(entry) && BuiltinVectorOfProperty(entry.nameID) >= 0)
            from = &values.vectors[BuiltinVectorOfProperty(entry.nameID)];
        else if (!IsVectorEntry(entry) && BuiltinMatrixOfProperty(entry.nameID) >= 0)
            from = values.matrices[BuiltinMatrixOfProperty(entry.nameID)].GetPtr();
        if (base != nullptr)
            WriteEntry(base, entry, from);
    }
}
