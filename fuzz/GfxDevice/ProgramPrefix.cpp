// Program texts of any bytes through the prefix table and the factory, on each device kind. No
// input may crash; an unknown text is recorded, a known one never is.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Shaders/ShaderErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    for (int kind : {kRendererGLES20, kRendererGLES30, kRendererMetal, kRendererUnknown})
    {
        KindDevice device(kind);
        SetCurrentGfxDevice(&device);
        GpuProgramParameterInfo info;
        if (CreateGpuProgram(text.c_str(), info) != nullptr)
            std::abort(); // no program makers are installed
        bool unknown = ClassifyGpuProgramSource(text.c_str(), nullptr) == kGpuSourceUnknown && text != "!!error";
        if (unknown != (info.errors != nullptr))
            std::abort();
        IsGpuProgramSourceSupported(text.c_str());
        SetCurrentGfxDevice(nullptr);
    }
    return 0;
}
