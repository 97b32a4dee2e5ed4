// Program binary cache files of any bytes. No input may crash, and a file split into format and
// binary accounts for every byte.

#include "Runtime/GfxDevice/GLES/ProgramBinaryCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t format = 0;
    const uint8_t* binary = nullptr;
    size_t length = 0;
    if (ParseProgramBinaryCacheFile(data, size, format, binary, length))
    {
        if (length + 4 != size || binary != data + 4 || length == 0)
            std::abort();
        volatile uint8_t last = binary[length - 1];
        (void)last;
    }
    return 0;
}
