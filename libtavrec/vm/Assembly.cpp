/*
 * Keeps the list of loaded assemblies and finds entries in it by name or image file name.
 * FindByName drives the lookup: it tries the name as given through FindByNameOrFile, then with
 * each extension added. Searches run in registration order, so the first match wins. No lock is
 * taken, so registration must be over before other threads search.
 */
#include "libtavrec/vm/Assembly.h"

#include <cstring>

namespace tavrec::vm::Assembly
{
namespace
{
std::vector<TavrecAssembly*>& LoadedList()
{
    // Made at first use, so an assembly registered from another file's static initialiser finds a
    // constructed list.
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
        if (assembly->name.name != nullptr && std::strcmp(assembly->name.name, name) == 0)
            return assembly;
    return nullptr;
}
}

namespace tavrec::vm::Assembly
{
namespace
{
bool EndsWith(const char* text, size_t length, const char* suffix)
{
    // Compares exactly the last four characters, case included, so suffix must be four characters
    // long and length must be the length of text.
    return length >= 4 && std::strcmp(text + length - 4, suffix) == 0;
}

TavrecAssembly* FindByImageFileName(const char* name)
{
    for (TavrecAssembly* assembly : LoadedList())
        if (assembly->image != nullptr && assembly->image->name != nullptr && std::strcmp(assembly->image->name, name) == 0)
            return assembly;
    return nullptr;
}

TavrecAssembly* FindByNameOrFile(const char* name)
{
    if (TavrecAssembly* assembly = FindLoaded(name))
        return assembly;
    const size_t length = std::strlen(name);
    if (EndsWith(name, length, ".dll") || EndsWith(name, length, ".exe"))
        return FindByImageFileName(name);
    return nullptr;
}
}

TavrecAssembly* FindByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (TavrecAssembly* assembly = FindByNameOrFile(name))
        return assembly;
    const size_t length = std::strlen(name);
    // A name that already has an extension is not extended, so "A.dll" never leads to a search for
    // "A.dll.dll".
    if (EndsWith(name, length, ".dll") || EndsWith(name, length, ".exe"))
        return nullptr;
    // "A" is tried as "A.dll" before "A.exe", each against assembly names and then file names. The
    // temporary string lives until the call returns.
    for (const char* suffix : {".dll", ".exe"})
        if (TavrecAssembly* assembly = FindByNameOrFile((std::string(name) + suffix).c_str()))
            return assembly;
    return nullptr;
}

std::string FormatFullName(const TavrecAssemblyName* name)
{
    if (name == nullptr || name->name == nullptr)
        return {};
    std::string text = name->name;
    text += ", Version=" + std::to_string(name->major) + "." + std::to_string(name->minor) + "." + std::to_string(name->build) + "." +
            std::to_string(name->revision);
    text += ", Culture=";
    // An empty culture is written like a missing one.
    text += name->culture != nullptr && name->culture[0] != 0 ? name->culture : "neutral";
    text += ", PublicKeyToken=";
    if (name->publicKeyToken[0] == 0)
        text += "null";
    static const char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < sizeof(name->publicKeyToken) && name->publicKeyToken[i] != 0; ++i)
    {
        // High half first: the byte 0xB7 is written as "b7".
        text += kHex[name->publicKeyToken[i] >> 4];
        text += kHex[name->publicKeyToken[i] & 0xF];
    }
    if (name->flags & 0x100)
        text += ", Retargetable=Yes";
    return text;
}
}
