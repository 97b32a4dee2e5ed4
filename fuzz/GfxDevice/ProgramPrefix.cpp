// Program texts of any bytes through the prefix table and the factory, on each device kind. No
// input may crash; an unknown text is recorded, a known one never is.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ShaderNames/ShaderErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
class KindDevice : public NullGfxDevice
{
public:
    explicit KindDevice(int kind) { m_RendererKind = kind; }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetPrintfHook(DiscardConsoleOutput);
    // The text up to the first zero byte.
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, strnlen(bytes, size));
    // Made once: making a device cost more than the classification, and the factory only reads
    // the device's kind.
    static KindDevice gles20(kRendererGLES20), gles30(kRendererGLES30), metal(kRendererMetal),
        unknownKind(kRendererUnknown);
    // The kind does not depend on the device.
    const bool unknown = ClassifyGpuProgramSource(text.c_str(), nullptr) == kGpuSourceUnknown && text != "!!error";
    for (KindDevice* device : {&gles20, &gles30, &metal, &unknownKind})
    {
        SetCurrentGfxDevice(device);
        GpuProgramParameterInfo info;
        if (CreateGpuProgram(text.c_str(), info) != nullptr)
            std::abort(); // no program makers are installed
        if (unknown != (info.errors != nullptr))
            std::abort();
        IsGpuProgramSourceSupported(text.c_str());
        SetCurrentGfxDevice(nullptr);
    }
    return 0;
}
