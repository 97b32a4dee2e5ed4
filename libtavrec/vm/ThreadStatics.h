#pragma once
// Per-thread static blocks for class initialisation: one zeroed, collector-scanned block per
// registered size and attached thread (the managed thread registry keeps them).

#include <cstdint>

namespace tavrec::vm::ThreadStatics
{
int32_t Register(uint32_t size);
void* Get(int32_t index);
}
