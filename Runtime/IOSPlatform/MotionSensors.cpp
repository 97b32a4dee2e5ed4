#include "Runtime/IOSPlatform/MotionSensors.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "Runtime/IOSPlatform/TouchInput.h"

namespace
{
MotionHardware* s_Hardware = nullptr;
bool s_Started = false;
bool s_GyroscopeEnabled = false;
float s_GyroscopeInterval = 0;
std::atomic<int> s_ContentOrientation{1};

struct AccelerationState
{
    std::recursive_mutex mutex;
    std::vector<AccelerationEvent> events;
    Vector3Sample last;
    uint32_t lastFrame = 0;
    double lastTime = -1;
};

AccelerationState& Acceleration()
{
    static AccelerationState s_State;
    return s_State;
}

DeviceMotionState s_Motion;
LocationState s_Location;
HeadingState s_Heading;

// Hamilton product q ⊗ c.
void MultiplyQuaternion(const float q[4], const float c[4], float out[4])
{
    out[0] = q[3] * c[0] + q[0] * c[3] + q[1] * c[2] - q[2] * c[1];
    out[1] = q[3] * c[1] - q[0] * c[2] + q[1] * c[3] + q[2] * c[0];
    out[2] = q[3] * c[2] + q[0] * c[1] - q[1] * c[0] + q[2] * c[3];
    out[3] = q[3] * c[3] - q[0] * c[0] - q[1] * c[1] - q[2] * c[2];
}
}

void SetMotionHardware(MotionHardware* hardware)
{
    s_Hardware = hardware;
}

void SetGyroscopeEnabled(bool enabled)
{
    s_GyroscopeEnabled = enabled;
}

void SetGyroscopeUpdateInterval(float seconds)
{
    s_GyroscopeInterval = seconds;
}

void SetMotionContentOrientation(int orientation)
{
    s_ContentOrientation.store(orientation);
}

Vector3Sample RemapVectorForOrientation(const Vector3Sample& v, int orientation)
{
    switch (orientation)
    {
    case 2: return {-v.x, -v.y, v.z};
    case 3: return {-v.y, v.x, v.z};
    case 4: return {v.y, -v.x, v.z};
    default: return v;
    }
}

float RemapHeadingForOrientation(float degrees, int orientation)
{
    const float turn = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
    return std::fmod(degrees + 360.0f + turn, 360.0f);
}

void StartMotionSensors(int accelerometerFrequency)
{
    if (s_Hardware == nullptr)
        return;
    const bool created = !s_Started;
    s_Started = true;
    if (s_GyroscopeEnabled && s_Hardware->IsGyroscopeAvailable())
        s_Hardware->StartGyroscope(s_GyroscopeInterval);
    if (s_GyroscopeEnabled && s_Hardware->IsDeviceMotionAvailable())
        s_Hardware->StartDeviceMotion(s_GyroscopeInterval);
    if (created && s_Hardware->IsAccelerometerAvailable() && accelerometerFrequency >= 1)
        s_Hardware->StartAccelerometer(1.0 / accelerometerFrequency,
                                       [](const Vector3Sample& sample, double timestamp)
                                       {
                                           AddAccelerationEvent(RemapVectorForOrientation(sample, s_ContentOrientation.load()),
                                                                timestamp);
                                       });
}

void StopMotionSensors()
{
    if (s_Hardware != nullptr && s_Started)
        s_Hardware->StopAll();
    s_Started = false;
}

void AddAccelerationEvent(const Vector3Sample& acceleration, double time)
{
    AccelerationState& state = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    const uint32_t frame = GetInputFrameNumber();
    if (frame != state.lastFrame)
        ClearAccelerationEvents();
    const float delta = state.lastTime > 0 ? static_cast<float>(time - state.lastTime) : 0.0f;
    state.events.push_back({acceleration.x, acceleration.y, acceleration.z, delta});
    state.last = acceleration;
    state.lastTime = time;
    state.lastFrame = frame;
}

void ClearAccelerationEvents()
{
    AccelerationState& state = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    state.events.clear();
    state.last = {};
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    AccelerationState& state = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.events;
}

Vector3Sample GetLastAcceleration()
{
    AccelerationState& state = Acceleration();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    return state.last;
}

void PollMotionSensors()
{
    Vector3Sample gyroscope;
    DeviceMotionState motion;
    if (s_Hardware != nullptr && s_Started)
    {
        if (!s_Hardware->ReadGyroscope(gyroscope))
            gyroscope = {};
        if (!s_Hardware->ReadDeviceMotion(motion))
            motion = DeviceMotionState{};
    }
    const int orientation = s_ContentOrientation.load();
    s_Motion.rotationRate = RemapVectorForOrientation(gyroscope, orientation);
    s_Motion.unbiasedRotationRate = RemapVectorForOrientation(motion.rotationRate, orientation);
    s_Motion.userAcceleration = RemapVectorForOrientation(motion.userAcceleration, orientation);
    s_Motion.gravity = RemapVectorForOrientation(motion.gravity, orientation);
    static const float kCorrections[5][4] = {
        {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, 0.70710677f, -0.70710677f}, {0, 0, -0.70710677f, -0.70710677f}};
    if (orientation >= 2 && orientation <= 4)
        MultiplyQuaternion(motion.attitude, kCorrections[orientation], s_Motion.attitude);
    else
        std::copy(motion.attitude, motion.attitude + 4, s_Motion.attitude);
}

const DeviceMotionState& GetDeviceMotionState()
{
    return s_Motion;
}

void LocationDidUpdate(const LocationState& location)
{
    s_Location = location;
    s_Location.status = kLocationRunning;
}

void HeadingDidUpdate(const HeadingState& heading)
{
    const int orientation = s_ContentOrientation.load();
    s_Heading = heading;
    s_Heading.status = kLocationRunning;
    s_Heading.magneticHeading = RemapHeadingForOrientation(heading.magneticHeading, orientation);
    s_Heading.trueHeading = RemapHeadingForOrientation(heading.trueHeading, orientation);
    const Vector3Sample raw = RemapVectorForOrientation({heading.rawX, heading.rawY, heading.rawZ}, orientation);
    s_Heading.rawX = raw.x;
    s_Heading.rawY = raw.y;
}

void LocationDidFail()
{
    s_Location.status = kLocationFailed;
    s_Heading.status = kLocationFailed;
}

const LocationState& GetLocationState()
{
    return s_Location;
}

const HeadingState& GetHeadingState()
{
    return s_Heading;
}

void ResetMotionSensors()
{
    StopMotionSensors();
    s_Hardware = nullptr;
    s_GyroscopeEnabled = false;
    s_GyroscopeInterval = 0;
    s_ContentOrientation.store(1);
    ClearAccelerationEvents();
    Acceleration().lastTime = -1;
    Acceleration().lastFrame = 0;
    s_Motion = DeviceMotionState{};
    s_Location = LocationState{};
    s_Heading = HeadingState{};
}
