// A decoded video frame is uploaded with raw GL on the engine device's context, between the
// device's draws: the device records what each texture unit has bound and skips a bind it
// thinks done, so the upload must leave the unit as it found it.

#include "Classes/Ovrin/CMVideoSampling.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/TestPropertySheet.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>

namespace ovrintest
{
namespace
{
constexpr TextureID kVideoSamplingTestTexture = 900101;
// A combiner stage taking the texture alone (source 1, its colour, scale 1).
constexpr uint32_t kTextureAloneCombiner = 1u << 16 | 1u << 24;

void DrawVideoSamplingTestQuad(GfxDevice& device)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& corner : corners)
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    device.ImmediateEnd();
}

class VideoSamplingGLTest : public GLES30SceneTest
{
};
} // namespace

TEST_F(VideoSamplingGLTest, AnUploadedFrameLeavesTheTextureTheDeviceBound)
{
    // The engine's texture, made as an upload would and handed to the device by its ID.
    const uint8_t red[4] = {255, 0, 0, 255};
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
    TextureIdMap::Update(kVideoSamplingTestTexture, name);
    m_Device->SetTextureParams(kVideoSamplingTestTexture, 2, 0, 1, 1, false, 0);
    PrepareUnlitOpaqueFrame(*m_Device);
    const GfxRasterStateDescriptor noCulling = {0, 0, 0.0f};
    m_Device->SetRasterState(m_Device->CreateRasterState(&noCulling));
    TestPropertySheet sheet;
    TestTexEnv environment;
    environment.textureID = kVideoSamplingTestTexture;
    environment.dimension = 2;
    const int32_t property = Fragmora::PropertyID("_VideoSamplingTestTex");
    sheet.SetTexture(property, 2, environment);
    Fragmora::TexEnvDescription stage{};
    stage.textureProperty = property;
    stage.textureDimension = 2;
    stage.colorCombiner = stage.alphaCombiner = kTextureAloneCombiner;
    stage.constantColor.id = -1;
    TextureCombinersHandle* combiners = m_Device->CreateTextureCombiners(1, &stage, &sheet, false, false);
    ASSERT_NE(combiners, nullptr);
    const Pixel redPixel{255, 0, 0, 255};
    m_Device->SetTextureCombiners(combiners, &sheet);
    DrawVideoSamplingTestQuad(*m_Device);
    EXPECT_EQ(At(ReadFrame(), 8, 8), redPixel);

    CMVideoSampling sampling;
    CMVideoSampling_Initialize(&sampling);
    auto frame = std::make_shared<VideoFrame>();
    frame->width = frame->height = 1;
    frame->bytesPerRow = 4;
    frame->bgra = {0, 255, 0, 255};
    int width = 0, height = 0;
    EXPECT_NE(CMVideoSampling_SampleBuffer(&sampling, frame, &width, &height), 0);

    // The same texture again: the device binds nothing, as it bound it before.
    m_Device->SetTextureCombiners(combiners, &sheet);
    DrawVideoSamplingTestQuad(*m_Device);
    EXPECT_EQ(At(ReadFrame(), 8, 8), redPixel) << "drawn with the device's texture, not with none";

    m_Device->DeleteTextureCombiners(combiners);
    CMVideoSampling_Uninitialize(&sampling);
    m_Device->DeleteTexture(kVideoSamplingTestTexture);
}
}
