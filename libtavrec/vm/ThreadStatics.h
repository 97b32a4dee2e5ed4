#pragma once
// Per-thread static blocks: one zero-filled uncollectable block per registered size and thread,
// made on the thread's first access (the collector scans them; thread_local storage it does not).

#include <cstdint>

namespace tavrec::vm::ThreadStatics
{
int32_t Register(uint32_t size);
void* Get(int32_t index);
}
