#pragma once
// One computation of every output a handle links, within a small memory budget (a package may
// ask for 4096 x 4096 outputs: the budget refuses what a fuzz run cannot afford), all pixels freed.
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Platform/ProceduralKit/ProceduralKitPackage.h"
#include "Platform/System/CRC32.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

inline void ComputeEveryOutput(ProceduralKit::Handle* handle)
{
    using namespace ProceduralKit;
    SubstanceHardwareResources resources;
    resources.SetMemoryBudget(8u << 20);
    HandleSetHardwareResources(handle, 0, &resources, nullptr, nullptr);
    std::vector<uint32_t> outputs;
    OutputDescription output;
    for (uint32_t i = 0; HandleGetOutputDesc(handle, i, &output) == kResultOk; ++i)
        outputs.push_back(output.identifier);
    InputDescription input;
    for (uint32_t i = 0; HandleGetInputDesc(handle, i, &input) == kResultOk; ++i)
        if (input.type != kInputImage)
        {
            const float value[4] = {input.maximum, input.minimum, input.defaultValue[2], 1.0f};
            HandleSetInput(handle, 0, i, input.type, value, nullptr);
        }
    HandlePushOutputs(handle, kFlagOutputs, outputs.data(), static_cast<uint32_t>(outputs.size()), nullptr);
    HandleStart(handle, 0);
    for (uint32_t identifier : outputs)
    {
        SubstanceTextureData data;
        if (HandleGetOutputTexture(handle, kFlagByIdentifier, identifier, 1, &data) == kResultOk)
            std::free(data.pixels);
    }
}

// The input's first byte chooses: odd, the rest with its size and checksum written afresh (so the
// body's parser is reached past the checksum); even, the rest as it is. Both header forms keep the
// size at byte 8 and the checksum of everything after the 24-byte header at byte 12.
inline std::vector<uint8_t> FuzzBytes(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) && bytes.size() >= 24)
    {
        const uint32_t total = static_cast<uint32_t>(bytes.size());
        const uint32_t crc = CRC32Of(bytes.data() + 24, bytes.size() - 24);
        std::memcpy(bytes.data() + 8, &total, 4);
        std::memcpy(bytes.data() + 12, &crc, 4);
    }
    return bytes;
}
