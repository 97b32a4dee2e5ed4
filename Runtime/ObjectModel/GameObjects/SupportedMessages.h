#pragma once
// Bits of a game object's supported-message mask (GameObject::GetSupportedMessages, the union of its
// components' Component::GetSupportedMessages) that more than one area reads.

#include <cstdint>

// Something on the game object takes the 2D collision messages (OnCollisionEnter2D,
// OnCollisionStay2D, OnCollisionExit2D): a script with one of them, or a native class with a handler
// of its own. The 2D contacts of pairs where no side has it are neither measured nor sent.
inline constexpr uint32_t kSupportsCollision2D = 0x100;
