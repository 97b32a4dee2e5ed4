// Any bytes as the stored form of a procedural texture, material or archive (the first byte picks
// which): what loads holds no more than the bytes do, a texture's load uploads only bytes it holds,
// and what it writes reads back to the same bytes.
#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "tests/Support/FakeGfxDevice.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// Reads every byte it is handed, so an upload past the stored pixels is an ASan report.
class ReadingDevice : public ovrintest::FakeGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usage,
                         int colorSpace) override
    {
        uint32_t sum = 0;
        for (int i = 0; i < dataSize; ++i)
            sum += data[i];
        checksum = sum;
        FakeGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                       uploadFlags, skipMipLevels, usage, colorSpace);
    }
    volatile uint32_t checksum = 0;
};

struct Objects
{
    ProceduralTexture* texture;
    ProceduralMaterial* material;
    SubstanceArchive* archive;
};

Objects& TheObjects()
{
    static Objects objects = []
    {
        RunRuntimeInitEntries();
        SetCurrentGfxDevice(new ReadingDevice);
        return Objects{CreateObjectFromCode<ProceduralTexture>(), CreateObjectFromCode<ProceduralMaterial>(),
                       CreateObjectFromCode<SubstanceArchive>()};
    }();
    return objects;
}

void ReadBackExactly(Object& object)
{
    static std::vector<uint8_t> written, again;
    WriteObjectToBuffer(object, written, 0);
    ReadObjectFromBuffer(object, written, 0);
    WriteObjectToBuffer(object, again, 0);
    if (written != again)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetPrintfHook(DiscardConsoleOutput);
    Objects& objects = TheObjects();
    const uint8_t* stored = data + 1;
    const size_t storedSize = size - 1;
    switch (data[0] % 3)
    {
    case 0:
    {
        ProceduralTexture& texture = *objects.texture;
        ReadObjectFromBuffer(texture, stored, storedSize, 0);
        if (texture.GetBakedData().size() > storedSize || static_cast<uint32_t>(texture.GetOutputFormat()) >= 4)
            std::abort();
        texture.DeleteDeviceTexture();
        texture.AfterLoad(2);
        ReadBackExactly(texture);
        texture.SetBakedData({}, {});
        break;
    }
    case 1:
    {
        ProceduralMaterial& material = *objects.material;
        ReadObjectFromBuffer(material, stored, storedSize, 0);
        if (material.GetInputs().size() > storedSize || (material.GetFlags() & 0x10001u) != 0)
            std::abort();
        ReadBackExactly(material);
        break;
    }
    default:
        ReadObjectFromBuffer(*objects.archive, stored, storedSize, 0);
        if (objects.archive->GetPackageData().size() > storedSize)
            std::abort();
        ReadBackExactly(*objects.archive);
        break;
    }
    return 0;
}
