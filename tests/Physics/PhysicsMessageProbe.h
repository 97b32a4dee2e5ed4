#pragma once
// A component that handles the physics messages and records each one it receives, with what it
// carried, as "<game object>.<message>(<detail>)"; a test may hook in to act on a message (destroy
// objects, say) before it is recorded.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "tests/Physics/PhysicsTestSupport.h"

#include <functional>
#include <string>
#include <vector>

struct Collision;

class PhysicsMessageProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(PhysicsMessageProbe, Component, 187)
public:
    using Super::Super;
    // Enter, exit and stay of collisions, so its body's actor reports them all.
    uint32_t GetSupportedMessages() override { return 3; }
};

namespace physicstest
{
struct ProbeMessage
{
    std::string receiver; // the game object's name
    std::string message;
    std::string other;    // the collider (trigger) or other collider (collision) game object's name; a float's value
    const Collision* collision = nullptr; // valid only inside the hook
};
std::vector<ProbeMessage>& ProbeMessages();
std::vector<std::string> ProbeMessageNames(); // "<receiver>.<message>(<other>)"
std::function<void(PhysicsMessageProbe&, const ProbeMessage&)>& OnPhysicsProbeMessage();
void RegisterPhysicsTestProbes();

// A physics test that starts and ends with no recorded probe message and no hook.
class ProbedPhysicsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        ProbeMessages().clear();
        OnPhysicsProbeMessage() = nullptr;
    }
    void TearDown() override
    {
        OnPhysicsProbeMessage() = nullptr;
        PhysicsTest::TearDown();
    }
};
}
