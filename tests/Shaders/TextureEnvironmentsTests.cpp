// Engine textures shown by texture environments: the environment reads the texture's id, size and
// mip bias, the texture pushes later mip bias and UV scale changes to it, and a destroyed texture
// leaves its environments without a texture.

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(TextureEnvironments, EnvironmentsFollowTheEngineTextureUntilItIsDestroyed)
{
    ovrintest::StartEngineForTests();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatARGB32, 0, 1, 0));
    texture->SetMipBias(-0.5f);
    Fragmora::TexEnvTexture& view = Fragmora::TexEnvTextureOf(*texture);
    EXPECT_EQ(&Fragmora::TexEnvTextureOf(*texture), &view);
    Fragmora::TexEnv first(Fragmora::kTexDim2D), second(Fragmora::kTexDim2D);
    first.SetTexture(view.GetTextureID(), view.GetDimension(), &view, nullptr);
    second.SetTexture(view.GetTextureID(), view.GetDimension(), &view, nullptr);
    EXPECT_EQ(first.GetMipBias(), -0.5f);
    EXPECT_EQ(view.GetDataWidth(), 64);
    EXPECT_FLOAT_EQ(view.GetTexelSizeY(), 1.0f / 32);
    EXPECT_EQ(view.GetTexEnvUsers().Count(), 2);

    texture->SetMipBias(1.5f);
    texture->SetUVScale(0.5f, 2.0f);
    texture->UpdateTexEnvUsersSize();
    for (const Fragmora::TexEnv* environment : {&first, &second})
    {
        EXPECT_EQ(environment->GetMipBias(), 1.5f);
        EXPECT_EQ(environment->GetUVScaleX(), 0.5f);
        EXPECT_EQ(environment->GetUVScaleY(), 2.0f);
    }
    second.DetachFromTexture();
    EXPECT_EQ(view.GetTexEnvUsers().Count(), 1);

    Object::DeleteObject(texture);
    EXPECT_EQ(first.GetTexture(), nullptr);
    EXPECT_EQ(second.GetTexture(), nullptr);
}
}
