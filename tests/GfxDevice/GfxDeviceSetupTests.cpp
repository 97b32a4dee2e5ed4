/*
 * Checks how the global current and real devices are created, looked up and destroyed. SetUp
 * registers a creator for three renderer kinds; CreateGfxDeviceForPlayer turns an interface number
 * into a kind and has its creator build a fake, which s_Made remembers. The pointers and creators
 * are process-wide, so TearDown resets them for the next test.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/Support/FakeGfxDevice.h"

#include <gtest/gtest.h>


namespace ovrintest
{
namespace
{
FakeGfxDevice* s_Made = nullptr;

template <int Kind> GfxDevice* MakeFake(bool)
{
    s_Made = new FakeGfxDevice(Kind);
    return s_Made;
}

class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDeviceCreator(kRendererGLES20, MakeFake<kRendererGLES20>);
        SetGfxDeviceCreator(kRendererGLES30, MakeFake<kRendererGLES30>);
        SetGfxDeviceCreator(kRendererMetal, MakeFake<kRendererMetal>);
    }
    void TearDown() override
    {
        // Cleared before the delete, so the global never points at a freed device. Tests that made
        // no device leave s_Made null, and deleting null does nothing.
        SetCurrentGfxDevice(nullptr);
        delete s_Made;
        s_Made = nullptr;
        for (int kind : {kRendererGLES20, kRendererGLES30, kRendererMetal})
            SetGfxDeviceCreator(kind, nullptr);
    }
};

TEST_F(GfxDeviceSetupTest, NoDeviceBeforeCreation)
{
    EXPECT_EQ(RealGfxDevice(), nullptr);
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
    EXPECT_FALSE(IsGfxDeviceCreated());
    DestroyRealGfxDevice();
    EXPECT_EQ(CurrentGfxDevice(), nullptr);
}

TEST_F(GfxDeviceSetupTest, TheFactoryMapsEachRenderingInterfaceToItsDeviceKind)
{
    const struct
    {
        int api;
        int kind;
    } cases[] = {{2, 8}, {3, 11}, {4, 16}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(CreateGfxDeviceForPlayer(c.api)) << c.api;
        EXPECT_EQ(CurrentGfxDevice(), s_Made);
        EXPECT_EQ(RealGfxDevice(), s_Made) << "no client: the current device is the real one";
        EXPECT_EQ(GfxDeviceGlobal(), s_Made);
        EXPECT_EQ(CurrentGfxDevice()->GetRenderer(), c.kind);
        EXPECT_EQ(GetGfxDeviceRendererValue(), 0);
        // TearDown deletes only the last device, so each round frees its own and nulls the pointer
        // against a second delete.
        SetCurrentGfxDevice(nullptr);
        delete s_Made;
        s_Made = nullptr;
    }
}

TEST_F(GfxDeviceSetupTest, AnUnknownRenderingInterfaceGivesNoDevice)
{
    // Each of these maps to kind 4, for which SetUp registers no creator.
    for (int api : {0, 1, 5, -1})
    {
        EXPECT_EQ(RendererKindForRenderingAPI(api), 4);
        EXPECT_FALSE(CreateGfxDeviceForPlayer(api));
        EXPECT_EQ(CurrentGfxDevice(), nullptr);
    }
}

TEST_F(GfxDeviceSetupTest, TheThreadedChoiceIsComputedButTheRealDeviceIsMadeDirectly)
{
    // With a first argument of 0, both the flag and a count above 1 are needed in these cases; 1
    // gives threaded and 2 gives direct, whatever the rest says.
    EXPECT_TRUE(ShouldUseThreadedGfxDevice(0, true, 4));
    EXPECT_FALSE(ShouldUseThreadedGfxDevice(0, true, 1));
    EXPECT_FALSE(ShouldUseThreadedGfxDevice(0, false, 4));
    EXPECT_TRUE(ShouldUseThreadedGfxDevice(1, false, 1));
    EXPECT_FALSE(ShouldUseThreadedGfxDevice(2, true, 4));
    ASSERT_TRUE(CreateGfxDeviceForPlayer(3));
    EXPECT_EQ(RealGfxDevice(), CurrentGfxDevice());
}

TEST_F(GfxDeviceSetupTest, TheRealDeviceBehindAClientIsDestroyedAlone)
{
    FakeGfxDevice client;
    SetCurrentGfxDevice(&client);
    // Not noted in s_Made, so DestroyRealGfxDevice is what frees it. Afterwards the real device
    // falls back to the current one.
    SetRealGfxDevice(new FakeGfxDevice(kRendererGLES30));
    EXPECT_NE(RealGfxDevice(), CurrentGfxDevice());
    EXPECT_EQ(GetRealGfxDeviceForResources(), RealGfxDevice());
    EXPECT_TRUE(IsGfxRenderThread());
    DestroyRealGfxDevice();
    EXPECT_EQ(RealGfxDevice(), &client);
    EXPECT_EQ(CurrentGfxDevice(), &client);
}
}
}
