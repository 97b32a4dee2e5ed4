#pragma once
// The procedural tests' fixture: the engine started over a fake device that also records each 2D
// upload with its pixels, the log captured, and the objects a test made destroyed after it, the
// last made first.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "tools/ProceduralPackage/PackageDescription.h"
#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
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

// A material of two solid outputs: 1 coloured by the input "tint", 2 by "shade".
inline const char* kTintPackage = R"(input $outputsize int2 2 2
input tint float3 1 0.5 0.25
input shade float1 0.5
node wall solid : tint.0 tint.1 tint.2 1
node floor solid : shade shade shade 1
output wall wall id 1
output floor floor id 2
)";

class ProceduralTintTest : public ProceduralEngineTest
{
protected:
    void SetUp() override
    {
        ProceduralEngineTest::SetUp();
        m_System = GetSubstanceSystem(); // made by the archive class's initialisation
        ASSERT_NE(m_System, nullptr);
    }
    void TearDown() override
    {
        ProceduralEngineTest::TearDown();
        Texture::ReapplyMasterTextureLimit(0, false);
    }
    // Textures of outputs 1 (altered by "tint") and 2 (by "shade"), as their after-load left them.
    // The material's values are sent at the first step: a size of 2^sizeLog2, the package's tint
    // and shade.
    ProceduralMaterial* MakeMaterial(float sizeLog2 = 2)
    {
        auto* archive = Make<SubstanceArchive>();
        archive->SetPackageData(ProceduralPackage::PackageFromDescription(kTintPackage));
        ProceduralMaterial* material = Make<ProceduralMaterial>();
        material->SetPackage(PPtr<SubstanceArchive>(archive));
        material->SetPrototypeName("tiles");
        std::vector<PPtr<ProceduralTexture>> textures;
        for (uint32_t base : {1u, 2u})
        {
            ProceduralTexture* texture = Make<ProceduralTexture>();
            texture->SetSubstanceTextureUID64(uint64_t{base} << 32);
            texture->SetOutputFormat(1); // resolves to RGBA32
            texture->ResolveUploadFormat();
            texture->SetAlphaSourceGrayscale(false); // the alpha of its own output
            textures.push_back(PPtr<ProceduralTexture>(texture));
        }
        material->SetTextures(textures);
        const char* names[] = {"$outputsize", "tint", "shade"};
        const int32_t types[] = {8, 2, 0};
        for (uint32_t i = 0; i < 3; ++i)
        {
            SubstanceInput input;
            input.name = names[i];
            input.internalType = types[i];
            input.internalIndex = i;
            input.alteredTexturesUID = {i == 0 ? 1u : i};
            if (i == 0)
                input.alteredTexturesUID = {1, 2};
            material->GetInputs().push_back(input);
        }
        const float values[3][3] = {{sizeLog2, sizeLog2, 0}, {1.0f, 0.5f, 0.25f}, {0.5f, 0, 0}};
        for (uint32_t i = 0; i < 3; ++i)
        {
            std::copy(values[i], values[i] + 3, material->GetInputs()[i].value.scalar);
        }
        material->SetFlags(0);
        material->ResolveReferences(0);
        m_Device.uploads.clear();
        return material;
    }
    SubstanceSystem* m_System = nullptr;
};

} // namespace ovrintest
