#pragma once
// Motion sensors and location: accelerometer samples arrive on the sensor's own thread and collect,
// under a lock, into the current input frame's list; gyroscope and device motion are polled once
// per frame; location and heading keep their last reports. Vectors and headings follow the main
// view's content orientation. The hardware is reached through MotionHardware: this machine has
// none (everything reads as not available) unless a test installs a fake.

#include <cstdint>
#include <functional>
#include <vector>

struct Vector3Sample
{
    float x = 0, y = 0, z = 0;
};

struct AccelerationEvent
{
    float x, y, z;  // g
    float deltaTime; // seconds since the previous sample, 0 for the first
};

struct DeviceMotionState
{
    Vector3Sample rotationRate;
    Vector3Sample gravity;
    Vector3Sample unbiasedRotationRate;
    Vector3Sample userAcceleration;
    float attitude[4] = {0, 0, 0, 1}; // x, y, z, w
};

// The platform's motion manager.
class MotionHardware
{
public:
    using AccelerometerHandler = std::function<void(const Vector3Sample& acceleration, double timestamp)>;
    virtual ~MotionHardware() = default;
    virtual bool IsAccelerometerAvailable() const = 0;
    virtual bool IsGyroscopeAvailable() const = 0;
    virtual bool IsDeviceMotionAvailable() const = 0;
    // Samples go to handler on the hardware's own thread every interval seconds.
    virtual void StartAccelerometer(double interval, AccelerometerHandler handler) = 0;
    virtual void StartGyroscope(double interval) = 0;
    virtual void StartDeviceMotion(double interval) = 0;
    virtual void StopAll() = 0;
    // False while there is no data.
    virtual bool ReadGyroscope(Vector3Sample& rotationRate) = 0;
    virtual bool ReadDeviceMotion(DeviceMotionState& motion) = 0;
};

// Null restores this machine's (none).
void SetMotionHardware(MotionHardware* hardware);
void SetGyroscopeEnabled(bool enabled);
void SetGyroscopeUpdateInterval(float seconds);
// Any thread reads it; the main thread sets it when the content orientation changes (1..4).
void SetMotionContentOrientation(int orientation);

void StartMotionSensors(int accelerometerFrequency);
void StopMotionSensors();
// Any thread (the sensor's).
void AddAccelerationEvent(const Vector3Sample& acceleration, double time);
void ClearAccelerationEvents();
std::vector<AccelerationEvent> GetAccelerationEvents();
Vector3Sample GetLastAcceleration();
// The frame's device motion into GetDeviceMotionState.
void PollMotionSensors();
const DeviceMotionState& GetDeviceMotionState();

// Orientation remaps.
Vector3Sample RemapVectorForOrientation(const Vector3Sample& v, int orientation);
float RemapHeadingForOrientation(float degrees, int orientation);

enum LocationStatus
{
    kLocationStopped = 0,
    kLocationRunning = 2,
    kLocationFailed = 3,
};

struct LocationState
{
    int status = kLocationStopped;
    double timestamp = 0; // seconds since 1970
    float latitude = 0, longitude = 0, altitude = 0;
    float horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct HeadingState
{
    int status = kLocationStopped;
    float magneticHeading = 0, trueHeading = 0;
    float rawX = 0, rawY = 0, rawZ = 0;
    double timestamp = 0;
};

// The location service's reports (the platform's delegate calls these).
void LocationDidUpdate(const LocationState& location);
void HeadingDidUpdate(const HeadingState& heading);
void LocationDidFail();
const LocationState& GetLocationState();
const HeadingState& GetHeadingState();
// Everything back to the state at start (tests).
void ResetMotionSensors();
