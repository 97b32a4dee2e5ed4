#pragma once
// Animation events reach the scripts here: the method an event names is called on every script
// behaviour of the animated game object that has it, enabled or not, with the one argument its
// parameter asks for. Installed as the animation layer's event fire function.

class AnimationState;
class Component;
struct AnimationEvent;

// False when the target's game object is not active in the hierarchy.
bool FireAnimationEvent(const AnimationEvent& event, AnimationState* state, Component* target);
// A state that goes while its events are delivered is no longer named by their records.
void ForgetDeliveredState(const AnimationState& state);
