#pragma once
// A component that handles the Animator's messages ("OnAnimatorMove", "OnAnimatorMoveBuiltin",
// "OnAnimatorIK") as a script would, and records each one it receives as "<game object>.<message>"
// with the IK layer index or the move record; a test may hook in to act on a message (move or
// destroy objects, say) after it is recorded. Which of the two script-facing messages its game
// object says it handles is the probe's to set.

#include "Runtime/Animation/Animator.h"
#include "Runtime/ObjectModel/GameObjects/Component.h"

#include <functional>
#include <string>
#include <vector>

class AnimatorMessageProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(AnimatorMessageProbe, Component, 174)
public:
    using Super::Super;
    uint32_t GetSupportedMessages() override { return m_Supported; }
    // A mask of kSupportsAnimatorMove and kSupportsAnimatorIK; the game object's mask follows.
    void SetSupported(uint32_t mask);
    // Whether a received "OnAnimatorMoveBuiltin" is marked consumed (the handler moved the object).
    bool m_ConsumeBuiltinMove = false;

private:
    uint32_t m_Supported = 0;
};

namespace animationtest
{
struct AnimatorMessage
{
    std::string receiver; // the game object's name
    std::string message;
    int32_t layer = -1;    // "OnAnimatorIK"'s layer index
    AnimatorMoveInfo move; // "OnAnimatorMoveBuiltin"'s record as it arrived
};
std::vector<AnimatorMessage>& AnimatorMessages();
std::vector<std::string> AnimatorMessageNames(); // "<receiver>.<message>", with "(<layer>)" for IK
std::function<void(AnimatorMessageProbe&, const AnimatorMessage&)>& OnAnimatorProbeMessage();
void RegisterAnimatorMessageProbe();
} // namespace animationtest
