// Webcam devices as the shell lists them: names made unique in listing order, the facing flag, and
// the device index a webcam texture opens by name, with the errors for a missing camera.

#include "Runtime/Audio/WebCamDevices.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <utility>

namespace ovrintest
{
namespace
{
// What the fake shell lists: name and facing, in order.
std::vector<std::pair<const char*, int>> g_ListedCameras;

// Puts a fake camera list behind the process-wide capture hooks. The previous hooks are saved and
// put back, so tests that run later in the same process see them unchanged.
class WebCamDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Saved = GetWebCamCaptureHooks();
        // The list is read from the global at the time of the call, so a test can fill it after
        // SetUp and change it between enumerations.
        GetWebCamCaptureHooks().listDevices = [](void* userData, void (*callback)(void*, const char*, int)) {
            for (const auto& [name, front] : g_ListedCameras)
                callback(userData, name, front);
        };
    }
    void TearDown() override
    {
        GetWebCamCaptureHooks() = m_Saved;
        g_ListedCameras.clear();
    }
    WebCamCaptureHooks m_Saved{};
};

std::vector<std::string> Names(const std::vector<WebCamDevice>& devices)
{
    std::vector<std::string> names;
    for (const WebCamDevice& device : devices)
        names.push_back(device.m_Name);
    return names;
}

// Runs without the fixture, so no fake list is installed. The one log entry is the total over both
// calls: listing and searching together report the missing camera once.
TEST(WebCamDevices, WithoutTheShellsListThereIsNoCamera)
{
    LogCapture log;
    EXPECT_TRUE(EnumerateWebCamDevices().empty());
    EXPECT_EQ(FindWebCamDeviceIndex(""), -1);
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "No available webcams are found. Either there is no webcam connected, or they are all in use "
                                        "by other applications (like Skype).");
}

// A taken name gets a number appended, and if the result is taken too, the next number goes onto
// that result instead of replacing the first. In the third case the last "Cam" becomes "Cam 1",
// which a real camera already holds, and so ends as "Cam 1 2". An empty name follows the same rule
// and becomes " 1".
TEST_F(WebCamDeviceTest, NamesAreMadeUniqueInListingOrderWithAccumulatingSuffixes)
{
    const struct
    {
        std::vector<std::pair<const char*, int>> listed;
        std::vector<std::string> names;
    } cases[] = {
        {{{"Cam", 0}}, {"Cam"}},
        {{{"Cam", 0}, {"Cam", 1}}, {"Cam", "Cam 1"}},
        {{{"Cam", 0}, {"Cam 1", 0}, {"Cam", 0}}, {"Cam", "Cam 1", "Cam 1 2"}},
        {{{"Cam", 0}, {"Cam", 0}, {"Cam", 0}}, {"Cam", "Cam 1", "Cam 1 2"}},
        {{{"Back", 0}, {"Front", 1}}, {"Back", "Front"}},
        {{{"", 0}, {"", 0}}, {"", " 1"}},
    };
    for (const auto& c : cases)
    {
        g_ListedCameras = c.listed;
        EXPECT_EQ(Names(EnumerateWebCamDevices()), c.names) << c.names.back();
    }
}

TEST_F(WebCamDeviceTest, TheFacingIsBitZeroOfTheFlags)
{
    g_ListedCameras = {{"Back", 0}, {"Front", 1}};
    const std::vector<WebCamDevice> devices = EnumerateWebCamDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].m_Flags, 0);
    EXPECT_EQ(devices[1].m_Flags, kWebCamFrontFacing);
}

// The search runs over the names after they were made unique, so "Cam 1" finds the second camera
// listed as "Cam". Case and trailing spaces count, and an empty name takes index 0.
TEST_F(WebCamDeviceTest, TheIndexIsTheFirstCameraOfExactlyTheNameOrTheFirstForNone)
{
    g_ListedCameras = {{"Cam", 0}, {"Cam", 1}, {"Other", 0}};
    const struct
    {
        const char* name;
        int index;
        const char* error; // null: none logged
    } cases[] = {
        {"", 0, nullptr},
        {"Cam", 0, nullptr},
        {"Cam 1", 1, nullptr},
        {"Other", 2, nullptr},
        {"cam", -1, "Cannot find webcam device cam."},
        {"Cam ", -1, "Cannot find webcam device Cam ."},
        {"Missing", -1, "Cannot find webcam device Missing."},
    };
    for (const auto& c : cases)
    {
        // A capture for each row keeps the entry count to this one search.
        LogCapture log;
        EXPECT_EQ(FindWebCamDeviceIndex(c.name), c.index) << c.name;
        if (c.error == nullptr)
            EXPECT_TRUE(log.Entries().empty()) << c.name;
        else
        {
            ASSERT_EQ(log.Entries().size(), 1u) << c.name;
            EXPECT_EQ(log.Entries()[0].message, c.error);
            // The mode is a set of bits, so the error bit is tested by itself.
            EXPECT_NE(log.Entries()[0].mode & kLogModeError, 0);
        }
    }
}
}
}
