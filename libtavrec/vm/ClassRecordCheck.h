#pragma once
// The start-up check of every registered class record: what hand-written declarations can get
// wrong that the compiler does not see. Runtime::Initialize runs it and stops start-up at the
// first problem, naming the class and the member.

#include "libtavrec/vm/Metadata.h"

#include <initializer_list>
#include <string>

namespace tavrec::vm::ClassRecordCheck
{
// The first problem of an initialised class record ("Zoo.Dog: field name: ..."), or empty:
// methods and slots inside the vtable with their declaring class, overrides with their slot's
// signature, fields inside the instance, every word after the header declared, and a collector
// descriptor that traces exactly the reference words.
std::string FindProblem(TavrecClass* klass);
// The same result and parameter types (type records are shared, so compared by address).
bool SameSignature(const TavrecMethod* a, const TavrecMethod* b);
// Initialises and checks every class of every loaded assembly; fatal on the first problem.
void CheckLoadedClasses();
// Fatal unless each named assembly is loaded (a static library whose translation units nothing
// references loses its assembly silently).
void CheckAssembliesPresent(std::initializer_list<const char*> names);
}
