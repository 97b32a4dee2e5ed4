#pragma once
// One-block copies of an Animator's evaluation memory. Every link of the tree below the avatar
// memory is an offset pointer, so the whole tree can be laid out depth first in one block that
// stays valid wherever it is put (at any 16-byte-aligned address): the recorder keeps frames that
// way, and an Animator may run on such a copy in place of its separate records.

#include "Runtime/Animation/StateMachine/AnimationAllocators.h"
#include "Runtime/Animation/StateMachine/AnimatorRuntime.h"
#include "Runtime/Animation/StateMachine/EvaluationMemory.h"

#include <cstdint>

namespace corvalt::animation
{
// A copy of root and every record below it in one block from allocator (16-byte aligned), its byte
// count in size; null (size 0) when the allocator cannot give the whole block. Null links stay null
// and add nothing, so a partly made tree copies smaller but valid. The source is not changed.
AvatarMemory* CloneMemoryBlob(const AvatarMemory& root, memory::Allocator& allocator, uint32_t& size);

// The bound runtime's memory becomes a one-block copy of source (its own live memory, or a copy kept
// earlier), freed as a whole when it unbinds. False, and the runtime unchanged, when it is unbound or
// the block cannot be had.
bool ReplaceAnimatorMemory(AnimatorRuntime& runtime, const AvatarMemory& source, memory::Allocator& allocator);
} // namespace corvalt::animation
