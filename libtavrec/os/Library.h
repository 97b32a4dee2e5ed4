#pragma once
// Native libraries for platform invoke: loading by the name variants declarations use on every
// platform, entry-point lookup, and closing everything loaded at shut-down.

namespace tavrec::os::Library
{
// The name as given, then with ".so", ".dll", ".dylib", ".bundle", then "lib" before it with the
// same suffixes; for a name ending in ".dll" the same eight forms without ".dll". The first handle
// obtained is kept in the set of loaded libraries. Null when no form loads.
void* Load(const char* name);
// The entry point of that name, or null.
void* GetFunction(void* handle, const char* name);
// Closes every library Load kept.
void CloseAll();
}
