#include "libtavrec/vm/Assembly.h"

#include <cstring>

namespace tavrec::vm::Assembly
{
namespace
{
std::vector<TavrecAssembly*>& LoadedList()
{
    static std::vector<TavrecAssembly*> list;
    return list;
}
}

void AddToLoadedList(TavrecAssembly* assembly)
{
    LoadedList().push_back(assembly);
}

const std::vector<TavrecAssembly*>& GetLoadedList()
{
    return LoadedList();
}

TavrecAssembly* FindLoaded(const char* name)
{
    for (TavrecAssembly* assembly : LoadedList())
        if (std::strcmp(assembly->name.name, name) == 0)
            return assembly;
    return nullptr;
}
}
