/*
 * Instantiates the pooled heap for the low-level source of memory.
 */
#include "Runtime/ObjectModel/Memory/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;
