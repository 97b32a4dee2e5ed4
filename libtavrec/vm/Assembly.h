#pragma once
// The loaded-assembly list, in registration order. Written only during start-up, read afterwards.

#include "libtavrec/vm/Metadata.h"

#include <string>
#include <vector>

namespace tavrec::vm::Assembly
{
void AddToLoadedList(TavrecAssembly* assembly);
const std::vector<TavrecAssembly*>& GetLoadedList();
inline TavrecImage* GetImage(const TavrecAssembly* assembly) { return assembly->image; }
// The first loaded assembly whose name equals name (byte comparison, no extension), or null.
TavrecAssembly* FindLoaded(const char* name);
}

namespace tavrec::vm::Assembly
{
// By assembly name first; a name ending in ".dll" or ".exe" is then compared with the image file
// names; any other name is tried again with ".dll" and then ".exe" appended.
TavrecAssembly* FindByName(const char* name);
// "name, Version=a.b.c.d, Culture=neutral, PublicKeyToken=null[, Retargetable=Yes]"; empty for a
// null name.
std::string FormatFullName(const TavrecAssemblyName* name);
}
