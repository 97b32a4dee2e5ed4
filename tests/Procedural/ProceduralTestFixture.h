#pragma once
// The procedural tests' fixture: the engine started over a fake device that also records each 2D
// upload with its pixels, the log captured, and the objects a test made destroyed after it, the
// last made first.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ovrintest
{
struct RecordedUpload
{
    TextureID texture = 0;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0, format = 0, mipCount = 0, skipped = 0;
    uint32_t flags = 0;
};

class UploadRecordingDevice : public FakeGfxDevice
{
public:
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int skipMipLevels, int usage,
                         int colorSpace) override
    {
        FakeGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                       uploadFlags, skipMipLevels, usage, colorSpace);
        uploads.push_back({texture, std::vector<uint8_t>(data, data + dataSize), width, height, format, mipCount,
                           skipMipLevels, uploadFlags});
    }
    std::vector<RecordedUpload> uploads;
};

class ProceduralEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
        StartEngineForTests();
    }
    void TearDown() override
    {
        for (auto id = m_Made.rbegin(); id != m_Made.rend(); ++id)
            if (Object* alive = ResolveInstanceID(*id))
                Object::DeleteObject(alive);
        m_Made.clear();
        SetCurrentGfxDevice(m_Previous);
    }
    template <class T>
    T* Make()
    {
        T* object = CreateObjectFromCode<T>();
        Adopt(object);
        return object;
    }
    // Destroys the object after the test.
    void Adopt(Object* object) { m_Made.push_back(object->GetInstanceID()); }

    LogCapture log;
    UploadRecordingDevice m_Device;

private:
    GfxDevice* m_Previous = nullptr;
    std::vector<int32_t> m_Made;
};
} // namespace ovrintest
