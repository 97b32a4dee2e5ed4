#pragma once
// The loaded-assembly list, in registration order. Written only during start-up, read afterwards.

#include "libtavrec/vm/Metadata.h"

#include <vector>

namespace tavrec::vm::Assembly
{
void AddToLoadedList(TavrecAssembly* assembly);
const std::vector<TavrecAssembly*>& GetLoadedList();
inline TavrecImage* GetImage(const TavrecAssembly* assembly) { return assembly->image; }
// The first loaded assembly of that name (without extension), or null.
TavrecAssembly* FindLoaded(const char* name);
}
