#pragma once
// A fixture whose device of the given type is the current device for each test, with the shader
// system's global objects made.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"

#include <gtest/gtest.h>

template <class Device>
class ShaderDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetCurrentGfxDevice(&m_Device);
        Fragmora::InitializeGlobals();
    }
    void TearDown() override { SetCurrentGfxDevice(nullptr); }

    Device m_Device;
};
