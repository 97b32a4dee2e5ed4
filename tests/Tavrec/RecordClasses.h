#pragma once
// Class records written out by hand, for what no .tav declaration gives: a malformed record, or
// members set up one by one (indexers, events without a remove accessor).

#include "libtavrec/vm/Class.h"

namespace ovrintest
{
// A completed reference class of the core library's image; records are cached by address, so
// they live for the process.
inline void DescribeRecordClass(TavrecClass& klass, const char* nameSpace, const char* name, TavrecClass* parent, uint32_t instanceSize)
{
    klass.image = tavrec::vm::g_CoreClasses.objectClass->image;
    klass.name = name;
    klass.nameSpace = nameSpace;
    klass.parent = parent;
    klass.byValueType = {&klass, 0, tavrec::vm::kTypeClass, 0, 0, 0};
    klass.thisType = {&klass, 0, tavrec::vm::kTypeClass, 0, 1, 0};
    klass.instanceSize = instanceSize;
    klass.initialized = 1;
    klass.fieldsSetUp = 1;
}
}
