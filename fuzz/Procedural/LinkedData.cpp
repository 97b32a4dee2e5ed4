// Any bytes as linked data (FuzzBytes), with the given size and with size 0 (the header's own size, read
// only after the data's length is known to hold it here), then one computation of every output.
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "fuzz/Procedural/KitFuzzRun.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    using namespace ProceduralKit;
    const std::vector<uint8_t> bytes = FuzzBytes(input, inputSize);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    Context* context = nullptr;
    ContextInit(&context, nullptr, kEngineApiVersion, 0);
    for (size_t given : {size, size_t{0}})
    {
        if (given == 0 && size >= 24)
        {
            // Size 0 trusts the header: only a header that fits the data may be trusted here.
            uint32_t total;
            std::memcpy(&total, data + 8, 4);
            if (total > size)
                continue;
        }
        else if (given == 0)
            continue;
        Handle* handle = nullptr;
        if (HandleInit(&handle, context, data, given, nullptr) == kResultOk)
        {
            ComputeEveryOutput(handle);
            HandleRelease(handle);
        }
    }
    ContextRelease(context);
    return 0;
}
