/*
 * Checks the table of device operations and the answers the device interface gives by itself, with
 * no graphics API behind it. The table tests read kGfxDeviceOperations directly. The fixture tests
 * call a FakeGfxDevice made new for each test, then look at the names in its log or at the values
 * it kept. The plugin event test also changes the global current device and callback list, so it
 * resets both before it ends.
 */
#include "Runtime/GfxDevice/GfxDeviceCommands.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ShaderRecords/PropertySheet.h"
#include "tests/Support/FakeGfxDevice.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace ovrintest
{
namespace
{
// Compares the characters, not the pointers, and returns the first match. An unknown name gives
// -1, which must not be used to index the table.
int OperationIndex(const char* name)
{
    for (int i = 0; i < kGfxDeviceOperationCount; ++i)
        if (std::strcmp(kGfxDeviceOperations[i].name, name) == 0)
            return i;
    return -1;
}

TEST(GfxDeviceCommandTable, HoldsTheOperationsInTheirOrderWithTheirCommands)
{
    // Stops the test on a mismatch, because the rows below index the table directly, up to 182,
    // the last of 183 entries.
    ASSERT_EQ(kGfxDeviceOperationCount, 183);
    EXPECT_EQ(sizeof(kGfxThreadableOperations) / sizeof(kGfxThreadableOperations[0]), 6u);
    struct Row
    {
        int index;
        const char* name;
        int command;
        bool sync;
    };
    // Command numbers do not follow the table order: entry 75 has 10055 and entry 76 has 10054.
    // Entries 12 and 13 hold the same number, as a recording form and its plain form.
    const Row rows[] = {
        {0, "Destroy", 0, false},
        {2, "InvalidateState", 10001, false},
        {12, "RecordSetBlendState", 10012, false},
        {13, "SetBlendState", 10012, false},
        {19, "SetBackfaceMode", 10005, false},
        {53, "SetShadersMainThread", 10037, false},
        {75, "EndDynamicBatching", 10055, false},
        {76, "DynamicBatchSprite", 10054, false},
        {110, "ReservedSyncQuery", 10071, true},
        {124, "AcquireThreadOwnership", 10127, false},
        {125, "ReleaseThreadOwnership", 10126, false},
        {134, "CaptureScreenshot", 10086, true},
        {164, "ComputeGetData", 10139, true},
        {182, "ReservedCameraHook", 10163, false},
    };
    for (const Row& row : rows)
    {
        EXPECT_STREQ(kGfxDeviceOperations[row.index].name, row.name);
        EXPECT_EQ(kGfxDeviceOperations[row.index].command, row.command) << row.name;
        EXPECT_EQ(kGfxDeviceOperations[row.index].sync, row.sync) << row.name;
    }
    EXPECT_STREQ(kGfxThreadableOperations[4].name, "CreateProgramForVariant");
    EXPECT_EQ(kGfxThreadableOperations[4].command, 10038);
    EXPECT_TRUE(kGfxThreadableOperations[4].sync);
    EXPECT_EQ(kGfxCmd_SetTextureCombinersThreadable, kGfxCmd_SetTextureCombiners);
}

TEST(GfxDeviceCommandTable, NamesAreUniqueAndOnlyRecordingFormsShareACommand)
{
    std::set<std::string> names;
    std::set<int> commands;
    std::set<std::string> sharing;
    for (const GfxDeviceOperation& operation : kGfxDeviceOperations)
    {
        EXPECT_TRUE(names.insert(operation.name).second) << operation.name;
        // Number 0, which Destroy has, is left out. A failed insert means the number was seen
        // earlier, so only the later holder is noted: RecordSetBlendState at 12 puts in 10012,
        // then SetBlendState at 13 finds it taken and lands in sharing.
        if (operation.command != 0 && !commands.insert(operation.command).second)
            sharing.insert(operation.name);
    }
    EXPECT_EQ(sharing, (std::set<std::string>{"SetBlendState", "SetMaterial", "SetColor", "EnableFog"}));
    EXPECT_LT(OperationIndex("RecordEnableFog"), OperationIndex("EnableFog"));
}

class GfxDeviceInterfaceTest : public ::testing::Test
{
protected:
    FakeGfxDevice m_Device;
};

TEST_F(GfxDeviceInterfaceTest, WorldMatrixAndTypeSplitsTheTypeIntoNormalizationAndBackface)
{
    // In these cases the type is the mode plus 4 when backfaces are flipped: 5 is 4 + 1, so mode 1
    // with the flip, and 3 is mode 3 without it.
    const struct
    {
        int type;
        int mode;
        bool flip;
    } cases[] = {{0, 0, false}, {1, 1, false}, {3, 3, false}, {4, 0, true}, {5, 1, true}, {7, 3, true}};
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    for (const auto& c : cases)
    {
        m_Device.log.clear();
        m_Device.SetWorldMatrixAndType(matrix.GetPtr(), c.type);
        EXPECT_EQ(m_Device.log[0], "SetWorldMatrix");
        EXPECT_EQ(m_Device.normalization, c.mode) << c.type;
        EXPECT_EQ(m_Device.backfaceFlip, c.flip) << c.type;
        // Elements 12 to 14 of a column-major matrix hold the translation, so 13 is its y, set to
        // 2 above.
        EXPECT_EQ(m_Device.world[13], 2.0f);
    }
}

TEST_F(GfxDeviceInterfaceTest, BaseAnswersAndStoredValues)
{
    EXPECT_EQ(m_Device.GetBackBufferColorSurface(), nullptr);
    // Made-up addresses, only stored and compared here. They differ, so a mix-up of the color and
    // depth slots would show.
    RenderSurfaceHandle color = reinterpret_cast<RenderSurfaceHandle>(0x10);
    RenderSurfaceHandle depth = reinterpret_cast<RenderSurfaceHandle>(0x20);
    m_Device.SetBackBufferColorSurface(color);
    m_Device.SetBackBufferDepthSurface(depth);
    EXPECT_EQ(m_Device.GetBackBufferColorSurface(), color);
    EXPECT_EQ(m_Device.GetBackBufferDepthSurface(), depth);
    GfxDevice::IntPair pair = m_Device.ReservedSyncQuery(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(pair.first, 1);
    EXPECT_EQ(pair.second, 1);
    EXPECT_EQ(m_Device.GetDefaultHDRRenderTextureFormat(), 2);
    EXPECT_EQ(m_Device.GetDefaultRenderTextureFormat(), 0);
    EXPECT_EQ(m_Device.GetCurrentTargetWidth(), 0);
    EXPECT_EQ(m_Device.GetCurrentTargetHeight(), 0);
    EXPECT_EQ(m_Device.AdoptNativeTexture(1234), 1234);
    EXPECT_TRUE(m_Device.IsThreadable());
    m_Device.SetDeviceParameter(7);
    EXPECT_EQ(m_Device.GetDeviceParameter(), 7);
    // The width limit is inclusive: 4096 passes and 4097 fails.
    EXPECT_TRUE(m_Device.IsRenderTargetSizeSupported(4096, 16));
    EXPECT_FALSE(m_Device.IsRenderTargetSizeSupported(4097, 16));
    // Any non-null pointer will do as a handle here. The call has to set the caller's variable to
    // null, and the device it points at must live on, as it belongs to the fixture.
    ComputeProgramHandle program = &m_Device;
    m_Device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}

TEST_F(GfxDeviceInterfaceTest, SetRenderTargetPassesItsLeadingArgumentsOn)
{
    RenderSurfaceHandle colors[1] = {nullptr};
    m_Device.SetRenderTarget(1, colors, nullptr, 2, 3, 0xFFFF);
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"SetRenderTargets"}));
}

TEST_F(GfxDeviceInterfaceTest, PresentFrameGoesThroughTheImplementationAndPluginEventsInvalidateAround)
{
    m_Device.PresentFrame(nullptr);
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"PresentFrame"}));
    m_Device.log.clear();
    SetCurrentGfxDevice(&m_Device);
    static int s_Event = 0;
    RegisterRenderPluginEventCallback([](int eventID) { s_Event = eventID; });
    m_Device.InvokePluginEvent(42);
    EXPECT_EQ(s_Event, 42);
    EXPECT_EQ(m_Device.log, (std::vector<std::string>{"InvalidateState", "InvalidateState"}));
    // The callback list and the current device outlive the fixture. Left set, a later test would
    // meet this callback and a pointer to a destroyed m_Device.
    ClearRenderPluginEventCallbacks();
    SetCurrentGfxDevice(nullptr);
}

TEST_F(GfxDeviceInterfaceTest, RecordingFormsAndMainThreadShadersAreRefusedWithTheirErrors)
{
    LogCapture capture;
    Fragmora::FloatPropertyRef alpha = {0.5f, -1};
    Fragmora::ColorPropertyRef color = {{{0, -1}, {0, -1}, {0, -1}, {0, -1}}, -1};
    m_Device.RecordSetBlendState(nullptr, alpha, nullptr);
    m_Device.RecordSetMaterial(color, color, color, color, alpha, nullptr);
    m_Device.RecordSetColor(color, nullptr);
    m_Device.RecordEnableFog(1, alpha, alpha, alpha, color, nullptr);
    Fragmora::SubProgram* programs[6] = {};
    m_Device.SetShadersMainThread(programs, nullptr);
    std::vector<CapturedLogEntry> entries = capture.Entries();
    ASSERT_EQ(entries.size(), 5u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i].message, "GfxDevice does not support recording");
    // Entries stand in call order: 0 to 3 come from the recording calls, 4 from
    // SetShadersMainThread.
    EXPECT_EQ(entries[4].message, "Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
    EXPECT_TRUE(m_Device.log.empty());
}
}
}
