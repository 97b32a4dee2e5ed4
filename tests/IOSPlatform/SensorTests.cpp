// Motion sensors, location and game controllers through fakes that the tests drive: samples from
// another thread, per-frame lists, orientation remaps, headings, and controller axes and buttons.

#include "Runtime/IOSPlatform/GameControllers.h"
#include "Runtime/IOSPlatform/MotionSensors.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/KeyNames.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <gtest/gtest.h>

#include <thread>

namespace ovrintest
{
namespace
{
// A motion manager whose accelerometer samples a test sends from a thread of its own.
class FakeMotionHardware : public MotionHardware
{
public:
    bool IsAccelerometerAvailable() const override { return true; }
    bool IsGyroscopeAvailable() const override { return true; }
    bool IsDeviceMotionAvailable() const override { return true; }
    void StartAccelerometer(double interval, AccelerometerHandler handler) override
    {
        accelerometerInterval = interval;
        // The handler stays empty until the accelerometer is started, which is how a test sees
        // whether it was.
        accelerometer = std::move(handler);
    }
    void StartGyroscope(double) override { gyroscopeStarted = true; }
    void StartDeviceMotion(double) override { deviceMotionStarted = true; }
    // Only the handler is dropped; the two started flags stay as they are. Send calls the handler
    // unchecked, so it may be used only after a start and before a stop.
    void StopAll() override { accelerometer = nullptr; }
    // The comma operator copies the sample first and then returns hasData, so with hasData false
    // the caller's variable is filled but the reading is declared missing.
    bool ReadGyroscope(Vector3Sample& rate) override { return rate = gyroscope, hasData; }
    bool ReadDeviceMotion(DeviceMotionState& state) override { return state = motion, hasData; }
    // Delivers a sample on another thread, as the sensor's queue does.
    void Send(Vector3Sample sample, double time)
    {
        // Joining before the return keeps the captured references valid and means the handler has
        // finished with the sample when the test reads the results.
        std::thread([&] { accelerometer(sample, time); }).join();
    }

    AccelerometerHandler accelerometer;
    double accelerometerInterval = 0;
    bool gyroscopeStarted = false, deviceMotionStarted = false, hasData = true;
    Vector3Sample gyroscope;
    DeviceMotionState motion;
};

class SensorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetMotionSensors();
        StartTouchInput();
    }
    // Runs while the fake still exists, since the fixture's members are destroyed after TearDown.
    void TearDown() override { ResetMotionSensors(); }
    FakeMotionHardware hardware;
};
}

TEST_F(SensorTest, WithoutHardwareNothingIsAvailable)
{
    StartMotionSensors(60);
    PollMotionSensors();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    // Without hardware the attitude is still a usable rotation: the last component, w, is 1 as in
    // the identity quaternion.
    EXPECT_EQ(GetDeviceMotionState().attitude[3], 1.0f);
    EXPECT_EQ(GetLocationState().status, kLocationStopped);
    EXPECT_EQ(GetHeadingState().status, kLocationStopped);
}

TEST_F(SensorTest, AccelerometerSamplesFromTheirThreadCollectPerFrameAndFollowTheOrientation)
{
    SetMotionHardware(&hardware);
    StartMotionSensors(0);
    EXPECT_FALSE(hardware.accelerometer) << "a frequency below 1 leaves the accelerometer off";
    StopMotionSensors();
    StartMotionSensors(50);
    ASSERT_TRUE(hardware.accelerometer);
    // The frequency of 50 per second is handed to the hardware as an interval: 1 / 50 = 0.02 s.
    EXPECT_DOUBLE_EQ(hardware.accelerometerInterval, 0.02);
    EXPECT_FALSE(hardware.gyroscopeStarted) << "the gyroscope switch is off at start";

    // The same raw sample (1, 0, 0) is sent under each content orientation, so the stored value
    // shows the remap alone: orientation 3 turns it to (0, 1, 0), orientation 1 leaves it as it
    // is.
    const struct
    {
        int orientation;
        Vector3Sample stored;
    } cases[] = {{3, {0, 1, 0}}, {4, {0, -1, 0}}, {2, {-1, 0, 0}}, {1, {1, 0, 0}}};
    double time = 10.0;
    for (const auto& c : cases)
    {
        SetMotionContentOrientation(c.orientation);
        hardware.Send({1, 0, 0}, time += 0.5);
        const Vector3Sample last = GetLastAcceleration();
        EXPECT_EQ(last.x, c.stored.x) << c.orientation;
        EXPECT_EQ(last.y, c.stored.y) << c.orientation;
    }
    ASSERT_EQ(GetAccelerationEvents().size(), 4u) << "all in the same input frame";
    // The samples are stamped 10.5, 11.0, 11.5 and 12.0, so the second follows the first by 0.5.
    EXPECT_FLOAT_EQ(GetAccelerationEvents()[1].deltaTime, 0.5f);

    // The touch input's frame step also ends the frame for the acceleration list. The time of the
    // last sample outlives the list: the next delta is 12.016 - 12.0 = 0.016.
    UpdateTouchesForFrame();
    hardware.Send({0, 0, 1}, time + 0.016);
    const std::vector<AccelerationEvent> next = GetAccelerationEvents();
    ASSERT_EQ(next.size(), 1u) << "a new frame starts a new list";
    EXPECT_FLOAT_EQ(next[0].deltaTime, 0.016f);
}

TEST_F(SensorTest, TheFirstSampleHasNoDeltaAndDeviceMotionIsTurnedWithTheView)
{
    SetMotionHardware(&hardware);
    // Switched on before the start, because it is the start that turns on the gyroscope and device
    // motion here.
    SetGyroscopeEnabled(true);
    SetGyroscopeUpdateInterval(0.1f);
    StartMotionSensors(60);
    EXPECT_TRUE(hardware.gyroscopeStarted);
    EXPECT_TRUE(hardware.deviceMotionStarted);
    hardware.Send({1, 2, 3}, 5.0);
    // The first sample has no predecessor, so its delta is 0 and not its time stamp of 5.
    EXPECT_EQ(GetAccelerationEvents().at(0).deltaTime, 0.0f);

    hardware.gyroscope = {1, 0, 0};
    hardware.motion.gravity = {0, -1, 0};
    hardware.motion.attitude[0] = 0, hardware.motion.attitude[3] = 1;
    // Orientation 3 maps (x, y) to (-y, x), the same turn as for the accelerometer: the rotation
    // rate (1, 0, 0) becomes (0, 1, 0) and gravity (0, -1, 0) becomes (1, 0, 0).
    SetMotionContentOrientation(3);
    PollMotionSensors();
    const DeviceMotionState& state = GetDeviceMotionState();
    EXPECT_EQ(state.rotationRate.y, 1.0f);
    EXPECT_EQ(state.gravity.x, 1.0f);
    // A quarter turn about z has half-angle sine and cosine of 0.7071 in size, which is what z and
    // w hold after the correction.
    EXPECT_FLOAT_EQ(state.attitude[2], 0.70710677f) << "identity times the landscape correction";
    EXPECT_FLOAT_EQ(state.attitude[3], -0.70710677f);
    // The fake still copies its old values out, so the zeros below show that the returned false is
    // respected.
    hardware.hasData = false;
    PollMotionSensors();
    EXPECT_EQ(GetDeviceMotionState().rotationRate.y, 0.0f) << "missing data reads as zero";
    // Missing attitude is replaced by the identity and then turned like any other, so the
    // landscape correction remains.
    EXPECT_EQ(GetDeviceMotionState().attitude[2], 1.0f * 0.70710677f);
}

TEST_F(SensorTest, LocationAndHeadingKeepTheirLastReports)
{
    SetMotionContentOrientation(3);
    HeadingState heading;
    heading.magneticHeading = 10;
    heading.trueHeading = 350;
    heading.rawX = 1;
    HeadingDidUpdate(heading);
    EXPECT_FLOAT_EQ(GetHeadingState().magneticHeading, 100.0f);
    // Orientation 3 adds 90 degrees and wraps at 360: 10 becomes 100, and 350 becomes 440 - 360 =
    // 80. The raw vector turns as well, from x to y.
    EXPECT_FLOAT_EQ(GetHeadingState().trueHeading, 80.0f);
    EXPECT_EQ(GetHeadingState().rawY, 1.0f);
    EXPECT_EQ(GetHeadingState().status, kLocationRunning);
    LocationState location;
    location.latitude = 52.5f;
    LocationDidUpdate(location);
    EXPECT_EQ(GetLocationState().status, kLocationRunning);
    // One failure marks both location and heading as failed.
    LocationDidFail();
    EXPECT_EQ(GetLocationState().status, kLocationFailed);
    EXPECT_EQ(GetHeadingState().status, kLocationFailed);
    EXPECT_EQ(GetLocationState().latitude, 52.5f) << "the values stay";
}

namespace
{
class FakeControllers : public GameControllerSource
{
public:
    int GetControllerCount() override { return static_cast<int>(states.size()); }
    bool ReadController(int index, GameControllerState& state) override
    {
        state = states[static_cast<size_t>(index)];
        // The presses are used up by the read, so one press is reported to one poll only. The
        // index is not checked and has to be below GetControllerCount().
        states[static_cast<size_t>(index)].pausePresses = 0;
        return true;
    }
    std::vector<GameControllerState> states;
};

class GameControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static bool s_Started = false;
        if (!s_Started)
        {
            s_Started = true;
            InitEngineRuntimeOnce();
            InitializeEngine();
        }
        input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(1, input);
        SetGameControllerSource(&controllers);
        // Pause flags are kept outside the fixture, so a press in one test could otherwise show up
        // in the next.
        ResetGameControllerPauseFlags();
    }
    void TearDown() override
    {
        SetGameControllerSource(nullptr);
        // The slot is emptied before the manager is destroyed, so it does not go on pointing to a
        // dead object.
        SetGameManagerSlot(1, nullptr);
        Object::DestroyByInstanceID(input->GetInstanceID());
    }
    bool Key(const char* name) { return input->GetKey(KeyNameToKeyCode(name)); }
    void Frame()
    {
        // The input frame is ended before the poll, so what the controllers report stays readable
        // until the next Frame.
        input->InputEndFrame();
        UpdateGameControllers();
    }

    InputManager* input = nullptr;
    FakeControllers controllers;
};
}

TEST_F(GameControllerTest, AxesAndButtonsReachTheirJoystickAndTheMergedNames)
{
    GameControllerState extended;
    extended.extended = true;
    extended.leftX = 0.5f;
    extended.leftY = 0.25f;
    extended.rightY = -1;
    extended.a = true;
    extended.rightTrigger = true;
    GameControllerState basic;
    basic.dpadY = 1;
    basic.left = true;
    // The position in the list sets the joystick number: index 0 is joystick 1 and index 1 is
    // joystick 2.
    controllers.states = {extended, basic};
    Frame();
    EXPECT_EQ(input->GetJoystickAxisValue(1, 0), 0.5f);
    EXPECT_EQ(input->GetJoystickAxisValue(1, 1), -0.25f) << "vertical axes flip";
    EXPECT_EQ(input->GetJoystickAxisValue(1, 3), 1.0f);
    EXPECT_EQ(input->GetJoystickAxisValue(2, 1), -1.0f) << "the basic profile's d-pad";
    EXPECT_TRUE(Key("joystick 1 button 14"));
    EXPECT_TRUE(Key("joystick 1 button 11"));
    EXPECT_TRUE(Key("joystick 2 button 7"));
    // The name without a number answers for all joysticks: button 14 is down on joystick 1 only,
    // yet it reads as pressed here.
    EXPECT_TRUE(Key("joystick button 14"));
    EXPECT_FALSE(Key("joystick 2 button 14"));
}

TEST_F(GameControllerTest, APausePressShowsAsButtonZeroForOneFrameAndNotBeyondTheFourthController)
{
    // Five controllers put one past the limit: index 4 would be joystick 5, and its press must not
    // appear.
    controllers.states.resize(5);
    controllers.states[0].pausePresses = 1;
    controllers.states[4].pausePresses = 1;
    Frame();
    EXPECT_TRUE(Key("joystick 1 button 0"));
    EXPECT_FALSE(Key("joystick 5 button 0"));
    // The source's press count is already back to 0, so this poll finds no new press.
    Frame();
    input->InputEndFrame();
    EXPECT_FALSE(Key("joystick 1 button 0")) << "cleared after one frame";
}

TEST_F(GameControllerTest, WithoutASourceNothingIsPolled)
{
    // Takes away the source that SetUp installed, so the poll runs with none and has to leave the
    // axes at 0.
    SetGameControllerSource(nullptr);
    Frame();
    EXPECT_EQ(input->GetJoystickAxisValue(1, 0), 0.0f);
}
}
