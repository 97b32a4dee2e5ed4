// Engine textures shown by texture environments: the environment reads the texture's id, size and
// mip bias, the texture pushes later mip bias and UV scale changes to it, and a destroyed texture
// leaves its environments without a texture; a render texture set as a global texture, unscaled.

#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Follows one texture through assignment, later changes and destruction, with two environments so
// that a push has to reach more than one.
TEST(TextureEnvironments, EnvironmentsFollowTheEngineTextureUntilItIsDestroyed)
{
    ovrintest::StartEngineForTests();
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(64, 32, kTexFormatARGB32, 0, 1, 0));
    // Set before any environment exists, so the -0.5 read below was picked up on assignment, not
    // pushed.
    texture->SetMipBias(-0.5f);
    Fragmora::TexEnvTexture& view = Fragmora::TexEnvTextureOf(*texture);
    // The texture has one view, not a new one for each call; environments are compared by its
    // address.
    EXPECT_EQ(&Fragmora::TexEnvTextureOf(*texture), &view);
    Fragmora::TexEnv first(Fragmora::kTexDim2D), second(Fragmora::kTexDim2D);
    first.SetTexture(view.GetTextureID(), view.GetDimension(), &view, nullptr);
    second.SetTexture(view.GetTextureID(), view.GetDimension(), &view, nullptr);
    EXPECT_EQ(first.GetMipBias(), -0.5f);
    EXPECT_EQ(view.GetDataWidth(), 64);
    EXPECT_FLOAT_EQ(view.GetTexelSizeY(), 1.0f / 32);
    EXPECT_EQ(view.GetTexEnvUsers().Count(), 2);

    // Both environments are already attached, so these values must travel from the texture to
    // them.
    texture->SetMipBias(1.5f);
    texture->SetUVScale(0.5f, 2.0f);
    texture->UpdateTexEnvUsersSize();
    for (const Fragmora::TexEnv* environment : {&first, &second})
    {
        EXPECT_EQ(environment->GetMipBias(), 1.5f);
        EXPECT_EQ(environment->GetUVScaleX(), 0.5f);
        EXPECT_EQ(environment->GetUVScaleY(), 2.0f);
    }
    // From here second has no texture through its own detaching, while first is still attached and
    // loses its texture only when the object is deleted.
    second.DetachFromTexture();
    EXPECT_EQ(view.GetTexEnvUsers().Count(), 1);

    Object::DeleteObject(texture);
    EXPECT_EQ(first.GetTexture(), nullptr);
    EXPECT_EQ(second.GetTexture(), nullptr);
}

// A global texture may already have a scale and offset from an earlier use, and setting a render
// texture must reset them.
TEST(TextureEnvironments, ARenderTextureSetAsGlobalIsShownUnscaled)
{
    ovrintest::StartEngineForTests();
    Fragmora::InitializeGlobals();
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal();
    ASSERT_NE(global, nullptr);
    const int32_t id = Fragmora::PropertyID("_TestGrabTexture");
    // Puts a scale of 3 and an offset of 0.5 in place with no texture, so that the 1 and 0 below
    // prove a reset and not just untouched defaults.
    global->SetTextureWithScaleOffset(id, nullptr, 3.0f, 3.0f, 0.5f, 0.5f);
    texture->SetGlobalTexture("_TestGrabTexture");
    const Fragmora::TexEnv* environment = global->GetTexEnv(id);
    ASSERT_NE(environment, nullptr);
    EXPECT_EQ(environment->GetTexture(), &Fragmora::TexEnvTextureOf(*texture));
    EXPECT_EQ(environment->GetScaleOffsetElement(0), 1.0f);
    EXPECT_EQ(environment->GetScaleOffsetElement(1), 1.0f);
    EXPECT_EQ(environment->GetScaleOffsetElement(2), 0.0f);
    EXPECT_EQ(environment->GetScaleOffsetElement(3), 0.0f);
    Object::DeleteObject(texture);
    // The property stays in the global sheet after the texture is deleted, so its environment must
    // not keep pointing at it.
    EXPECT_EQ(global->GetTexEnv(id)->GetTexture(), nullptr);
}
}
