#pragma once
// TEMPORARY: the memory manager and the engine mutex have landed; this file only forwards to them.
// Include the two headers directly and delete this file.

#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
