// Any bytes as a package (FuzzBytes): the loader, a link of it pushed twice (identifier collisions), an engine
// handle over the linked data and one computation of every output.
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "fuzz/Procedural/KitFuzzRun.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize)
{
    using namespace ProceduralKit;
    const std::vector<uint8_t> bytes = FuzzBytes(input, inputSize);
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    Context* context = nullptr;
    LinkerContext* linkerContext = nullptr;
    LinkerHandle* linker = nullptr;
    ContextInit(&context, nullptr, kEngineApiVersion, 0);
    LinkerContextInit(&linkerContext, kLinkerApiVersion, kLinkerTarget);
    LinkerHandleInit(&linker, linkerContext);
    if (LinkerHandlePushAssemblyMemory(linker, data, size) == kResultOk &&
        LinkerHandlePushAssemblyMemory(linker, data, size) == kResultOk)
    {
        const void* linked = nullptr;
        size_t linkedSize = 0;
        Handle* handle = nullptr;
        if (LinkerHandleLink(linker, &linked, &linkedSize) == kResultOk &&
            HandleInit(&handle, context, linked, linkedSize, nullptr) == kResultOk)
        {
            ComputeEveryOutput(handle);
            HandleRelease(handle);
        }
    }
    LinkerHandleRelease(linker);
    LinkerContextRelease(linkerContext);
    ContextRelease(context);
    return 0;
}
