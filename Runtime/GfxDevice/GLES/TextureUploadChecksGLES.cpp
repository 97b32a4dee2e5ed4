#include "Runtime/GfxDevice/GLES/TextureUploadChecksGLES.h"

#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>

namespace
{
// Beyond this many pixels the byte count of a mip chain of 16-byte pixels could wrap; no device
// reports such a limit, but the caps are the driver's word.
constexpr uint64_t kMaxCountablePixels = uint64_t(1) << 54;
}

int LargestTopLevelFitting(int limit, int halvings)
{
    if (limit < 1)
        return 0;
    // A level of size s at index k is max(1, s >> k): it fits while s < (limit + 1) << k.
    const int64_t largest = ((static_cast<int64_t>(limit) + 1) << std::clamp(halvings, 0, 30)) - 1;
    return static_cast<int>(std::min<int64_t>(largest, INT_MAX));
}

bool CheckTextureUploadSize(int width, int height, int limit, size_t needed, size_t dataSize,
                            const uint8_t* data)
{
    if (width <= 0 || height <= 0 || needed == 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxCountablePixels)
    {
        ErrorStringFormat("Texture upload of %d x %d refused: not a texture size", width, height);
        return false;
    }
    if (width > limit || height > limit)
    {
        ErrorStringFormat("Texture upload of %d x %d refused: larger than the device's limit of %d", width,
                          height, limit);
        return false;
    }
    if (data == nullptr || dataSize < needed)
    {
        ErrorStringFormat("Texture upload refused: %zu bytes given, %zu needed",
                          data == nullptr ? 0 : dataSize, needed);
        return false;
    }
    return true;
}
