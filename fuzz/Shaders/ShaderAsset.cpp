// Any bytes as a shader asset's text on the recording device, and as a compute shader's serialized
// fields through the object reader. No input may crash; a shader ends with a runtime form of its
// own or with the default one, and a compute shader keeps its data with or without device tables.
// Slow per input by nature (a few thousand a second): the seeds are whole shaders of up to 42 KB,
// each parsed and turned into its runtime form on the device.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "fuzz/Support/FuzzInput.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The recording device, freeing the variants it is asked to destroy as a real device does.
class FreeingFakeDevice final : public ovrintest::FakeGfxDevice
{
public:
    void DestroySubProgram(Fragmora::SubProgram* variant) override
    {
        variant->Destroy(*this);
        delete variant;
    }
};

static FreeingFakeDevice& TheDevice()
{
    static FreeingFakeDevice* device = [] {
        RunRuntimeInitEntries();
        auto* made = new FreeingFakeDevice();
        SetCurrentGfxDevice(made);
        Fragmora::InitializeGlobals();
        return made;
    }();
    return *device;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    FreeingFakeDevice& device = TheDevice();

    Shader* shader = CreateObjectFromCode<Shader>();
    shader->SetScript(std::string(reinterpret_cast<const char*>(data), size));
    const Shader* fallback = Shader::GetDefault();
    fuzzinput::Require(shader->IsSupported() ||
                       shader->GetShaderLabShader() == (fallback != nullptr ? fallback->GetShaderLabShader() : nullptr));
    Object::DeleteObject(shader);
    Shader::DeleteAllParsedShaders();

    ComputeShader* compute = CreateObjectFromCode<ComputeShader>();
    ReadObjectFromBuffer(*compute, data, size, 0);
    compute->AfterLoad(0);
    fuzzinput::Require(compute->GetKernelTableCount() == 0 ||
                       compute->GetKernelTableCount() == static_cast<int>(compute->kernels.size()));
    Object::DeleteObject(compute);

    device.log.clear();
    // The tag, keyword and property name tables would grow with every input's names.
    Fragmora::CleanupParserTables();
    return 0;
}
