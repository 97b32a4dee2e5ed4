#pragma once
// ComputeShader: compiled compute kernels with the resources each binds, and the layout of the
// constant buffers they share. Awake builds a device table per kernel and one zeroed block for all
// constant buffers; data that breaks the tables' limits is kept as data, with no device side.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ObjectModel/BaseClasses/NamedObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A constant buffer, texture or buffer a kernel binds, by name.
struct ComputeShaderResource
{
    int32_t name = -1; // property id, stored as its text
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderResource"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderBuiltinSampler
{
    int32_t sampler = 0;
    int32_t bindPoint = 0;

    static const char* GetTypeString() { return "ComputeShaderBuiltinSampler"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderKernel
{
    int32_t name = -1;
    std::vector<ComputeShaderResource> cbs;
    std::vector<ComputeShaderResource> textures;
    std::vector<ComputeShaderBuiltinSampler> builtinSamplers;
    std::vector<ComputeShaderResource> inBuffers;
    std::vector<ComputeShaderResource> outBuffers;
    std::vector<uint8_t> code;

    static const char* GetTypeString() { return "ComputeShaderKernel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderParam
{
    int32_t name = -1;
    int32_t type = 0;
    int32_t offset = 0;
    int32_t arraySize = 0;
    int32_t rowCount = 0;
    int32_t colCount = 0;

    static const char* GetTypeString() { return "ComputeShaderParam"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ComputeShaderCB
{
    int32_t name = -1;
    int32_t byteSize = 0;
    std::vector<ComputeShaderParam> params;

    static const char* GetTypeString() { return "ComputeShaderCB"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Fixed-size tables: a shader's constant buffers and each kind of a kernel's resources.
inline constexpr int kMaxComputeBindings = 16;
// The largest constant buffer a device binds (GL's uniform block, 4,096 vectors of 16 bytes): a stored size
// past it is refused before its CPU block is allocated.
inline constexpr int kMaxComputeConstantBufferBytes = 65536;

// A kernel's device program and where each of its resources binds (-1: a constant buffer it does
// not use); the bound objects start at 0.
struct ComputeKernelBindings
{
    ComputeProgramHandle program = nullptr;
    int32_t constantBufferBindPoints[kMaxComputeBindings];
    int32_t textureBindPoints[kMaxComputeBindings] = {};
    int32_t boundTextures[kMaxComputeBindings] = {};
    int32_t builtinSamplers[kMaxComputeBindings] = {}; // bind point low 16 bits, sampler high 16
    int32_t inBufferBindPoints[kMaxComputeBindings] = {};
    int32_t boundInBuffers[kMaxComputeBindings] = {};
    int32_t outBufferBindPoints[kMaxComputeBindings] = {};
    int32_t boundOutBuffers[kMaxComputeBindings] = {};
    int32_t outBufferValues[kMaxComputeBindings] = {};
};

class ComputeShader : public NamedObject
{
    OVRIN_DECLARE_OBJECT_CLASS(ComputeShader, NamedObject, 72)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    using Super::Super;
    ~ComputeShader() override;

    void AfterLoad(int mode) override;
    // The kernel tables, the constant data and the device handles; none when the data breaks a
    // table's limit (logged).
    void CreateDeviceData();
    void ReleaseDeviceData();

    std::vector<ComputeShaderKernel> kernels;
    std::vector<ComputeShaderCB> constantBuffers;

    int GetKernelTableCount() const { return static_cast<int>(m_KernelTables.size()); }
    const ComputeKernelBindings& GetKernelTable(int index) const { return m_KernelTables[index]; }
    const std::vector<uint8_t>& GetConstantData() const { return m_ConstantData; }
    uint32_t GetConstantBufferOffset(int index) const { return m_ConstantBufferOffsets[index]; }
    ComputeBufferHandle GetConstantBufferHandle(int index) const { return m_ConstantBufferHandles[index]; }

private:
    // Why the data cannot get device tables, or empty when it can.
    std::string CheckLimits() const;

    std::vector<ComputeKernelBindings> m_KernelTables;
    std::vector<uint8_t> m_ConstantData;
    uint32_t m_PendingWord = 0; // cleared with every build and release; nothing reads it
    uint32_t m_ConstantBufferOffsets[kMaxComputeBindings] = {};
    uint32_t m_ConstantBufferSizes[kMaxComputeBindings] = {};
    ComputeBufferHandle m_ConstantBufferHandles[kMaxComputeBindings] = {};
    int m_DeviceBufferCount = -1; // the buffers the device was asked for; -1 without device data
};

void RegisterClassCallbacks_ComputeShader();
