// Compute shader data: the serialized kernels and constant buffers, and their device side.

#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/FastPropertyName.h"

#include <algorithm>
#include <climits>

OVRIN_IMPLEMENT_OBJECT_CLASS(ComputeShader)

namespace
{
// A property name stored as its text.
template <class TransferFunction> void TransferPropertyName(TransferFunction& transfer, int32_t& id, const char* name)
{
    // IDs are numbered per process, so the text is what gets stored; reading interns it again, and
    // the ID may differ from the one that was written.
    std::string text;
    if constexpr (TransferFunction::IsWriting())
        text = Fragmora::FastPropertyName{id}.GetName();
    TransferAlignedString(transfer, text, name);
    if constexpr (TransferFunction::IsReading())
        id = Fragmora::PropertyID(text.c_str());
}

GfxDevice* ComputeDevice()
{
    // May be null, so callers test the result before they use it.
    return CurrentGfxDevice();
}
} // namespace

template <class TransferFunction> void ComputeShaderResource::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    TRANSFER(bindPoint);
}

template <class TransferFunction> void ComputeShaderBuiltinSampler::Transfer(TransferFunction& transfer)
{
    TRANSFER(sampler);
    TRANSFER(bindPoint);
}

template <class TransferFunction> void ComputeShaderKernel::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    TRANSFER(cbs);
    TRANSFER(textures);
    TRANSFER(builtinSamplers);
    TRANSFER(inBuffers);
    TRANSFER(outBuffers);
    transfer.Transfer(code, "code", kMetaHidden);
    // The code is a run of single bytes of any length, so the stream is aligned again before
    // whatever follows the kernel.
    if constexpr (!TransferFunction::IsBuildingTypeTree())
        transfer.Align();
}

template <class TransferFunction> void ComputeShaderParam::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    TRANSFER(type);
    TRANSFER(offset);
    TRANSFER(arraySize);
    TRANSFER(rowCount);
    TRANSFER(colCount);
}

template <class TransferFunction> void ComputeShaderCB::Transfer(TransferFunction& transfer)
{
    TransferPropertyName(transfer, name, "name");
    TRANSFER(byteSize);
    TRANSFER(params);
}

template <class TransferFunction> void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(kernels);
    TRANSFER(constantBuffers);
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ComputeShader)

ComputeShader::~ComputeShader()
{
    // The device programs and buffers are held as plain handles, which no member destructor gives
    // back.
    ReleaseDeviceData();
}

void ComputeShader::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    // Creation overwrites the tables and handles, so data from an earlier load has to be released
    // first. On a first load the buffer count is still -1 and no device call is made.
    ReleaseDeviceData();
    CreateDeviceData();
}

std::string ComputeShader::CheckLimits() const
{
    // CreateDeviceData uses positions in these lists as indices into 16-entry arrays without
    // further checks, so this has to pass before any table is filled.
    if (constantBuffers.size() > static_cast<size_t>(kMaxComputeBindings))
        return std::to_string(constantBuffers.size()) + " constant buffers";
    // The sizes come from the file and nothing there backs them with bytes: each is bounded on its own.
    for (const ComputeShaderCB& buffer : constantBuffers)
        if (buffer.byteSize < 0 || buffer.byteSize > kMaxComputeConstantBufferBytes)
            return "a constant buffer of " + std::to_string(buffer.byteSize) + " bytes";
    // Each kind is counted on its own: 16 textures with 16 input buffers pass, 17 textures alone
    // do not.
    for (const ComputeShaderKernel& kernel : kernels)
        for (size_t count : {kernel.cbs.size(), kernel.textures.size(), kernel.builtinSamplers.size(),
                             kernel.inBuffers.size(), kernel.outBuffers.size()})
            if (count > static_cast<size_t>(kMaxComputeBindings))
                return "a kernel binding " + std::to_string(count) + " resources of one kind";
    return std::string();
}

void ComputeShader::CreateDeviceData()
{
    m_PendingWord = 0;
    // When a limit is broken, the return below leaves the tables empty and the buffer count at -1,
    // so a later release has nothing to destroy.
    const std::string problem = CheckLimits();
    if (!problem.empty())
    {
        // The tables hold 16 of each kind: kept as data only.
        ErrorStringObjectFormat(GetInstanceID(), "Compute shader '%s' has %s (at most %d of each, constant buffers of 0 "
                                "to %d bytes): no device data is made",
                                GetName(), problem.c_str(), kMaxComputeBindings, kMaxComputeConstantBufferBytes);
        return;
    }
    GfxDevice* device = ComputeDevice();
    // Tables stand at the same index as their kernels. They are filled without a device too, just
    // with null programs.
    m_KernelTables.resize(kernels.size());
    for (size_t i = 0; i < kernels.size(); ++i)
    {
        const ComputeShaderKernel& kernel = kernels[i];
        ComputeKernelBindings& table = m_KernelTables[i];
        table.program = device != nullptr ? device->CreateComputeProgram(kernel.code.data(), kernel.code.size()) : nullptr;
        // The only array of the table without an initializer. Buffers the kernel does not name
        // keep the -1.
        std::fill(std::begin(table.constantBufferBindPoints), std::end(table.constantBufferBindPoints), -1);
        for (const ComputeShaderResource& used : kernel.cbs)
        {
            // The slot is the buffer's position in the shader's shared list, not in the kernel's
            // own. A kernel that names only the second shared buffer, at bind point 3, gets -1 in
            // slot 0 and 3 in slot 1. Names are compared as interned IDs, and one without a
            // matching buffer is skipped.
            const auto buffer = std::find_if(constantBuffers.begin(), constantBuffers.end(),
                                             [&](const ComputeShaderCB& cb) { return cb.name == used.name; });
            if (buffer != constantBuffers.end())
                table.constantBufferBindPoints[buffer - constantBuffers.begin()] = used.bindPoint;
        }
        // Textures, samplers and the in and out buffers are not shared between kernels, so their
        // slots follow the kernel's own lists.
        for (size_t t = 0; t < kernel.textures.size(); ++t)
            table.textureBindPoints[t] = kernel.textures[t].bindPoint;
        // The mask keeps a negative or large bind point out of the sampler's half. Sampler 2 at
        // bind point 5 becomes 0x00020005.
        for (size_t s = 0; s < kernel.builtinSamplers.size(); ++s)
            table.builtinSamplers[s] = static_cast<int32_t>(
                (static_cast<uint32_t>(kernel.builtinSamplers[s].bindPoint) & 0xFFFFu) |
                (static_cast<uint32_t>(kernel.builtinSamplers[s].sampler) << 16));
        for (size_t b = 0; b < kernel.inBuffers.size(); ++b)
            table.inBufferBindPoints[b] = kernel.inBuffers[b].bindPoint;
        for (size_t b = 0; b < kernel.outBuffers.size(); ++b)
            table.outBufferBindPoints[b] = kernel.outBuffers[b].bindPoint;
    }
    // The buffers lie back to back in one block, without padding: sizes 64, 0 and 32 give offsets
    // 0, 64 and 64 and a block of 96 bytes. CheckLimits holds the total to 16 * 65536 bytes, so
    // the sum cannot overflow and no negative size reaches the cast.
    uint32_t offset = 0;
    for (size_t i = 0; i < constantBuffers.size(); ++i)
    {
        m_ConstantBufferOffsets[i] = offset;
        m_ConstantBufferSizes[i] = static_cast<uint32_t>(constantBuffers[i].byteSize);
        offset += m_ConstantBufferSizes[i];
    }
    m_ConstantData.assign(offset, 0);
    // Kept apart from constantBuffers, because a release has to pass the count used at creation
    // even if that public list has changed since. Zero is a valid count and still marks the data
    // as built.
    m_DeviceBufferCount = static_cast<int>(constantBuffers.size());
    if (device != nullptr)
        device->CreateComputeConstantBuffers(m_DeviceBufferCount, m_ConstantBufferSizes, m_ConstantBufferHandles);
}

void ComputeShader::ReleaseDeviceData()
{
    GfxDevice* device = ComputeDevice();
    // A count of -1 covers data never built, refused by the limits or already released, so calling
    // this twice destroys nothing twice.
    if (device != nullptr && m_DeviceBufferCount >= 0)
    {
        // The tables hold the program handles, so they are walked before being cleared below.
        for (ComputeKernelBindings& table : m_KernelTables)
            device->DestroyComputeProgram(table.program);
        device->DestroyComputeConstantBuffers(m_DeviceBufferCount, m_ConstantBufferHandles);
    }
    // Back to the state before the first build, whether or not there was a device to call. The
    // offsets and sizes keep their old values until the next build writes them.
    m_DeviceBufferCount = -1;
    m_KernelTables.clear();
    m_ConstantData.clear();
    std::fill(std::begin(m_ConstantBufferHandles), std::end(m_ConstantBufferHandles), nullptr);
    m_PendingWord = 0;
}

void RegisterClassCallbacks_ComputeShader()
{
    RegisterClassCallbacks(ComputeShader::kClassID, &ComputeShader::RegisterClass, nullptr, nullptr, nullptr);
}
