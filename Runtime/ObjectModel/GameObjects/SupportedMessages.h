#pragma once
// Bits of a game object's supported-message mask (GameObject::GetSupportedMessages, the union of its
// components' Component::GetSupportedMessages) that more than one area reads.

#include <cstdint>

// Something on the game object takes the 2D collision messages (OnCollisionEnter2D,
// OnCollisionStay2D, OnCollisionExit2D): a script with one of them, or a native class with a handler
// of its own. The 2D contacts of pairs where no side has it are neither measured nor sent.
inline constexpr uint32_t kSupportsCollision2D = 0x100;
// A script on the game object takes "OnAnimatorMove" (its Animator then moves nothing itself) or
// "OnAnimatorIK" (the Animator's IK passes call it).
inline constexpr uint32_t kSupportsAnimatorMove = 0x40;
inline constexpr uint32_t kSupportsAnimatorIK = 0x80;
