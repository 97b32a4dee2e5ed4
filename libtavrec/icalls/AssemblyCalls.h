#pragma once
// The native side of System.Reflection.Assembly and AssemblyName: names, the executing and
// calling assemblies, type lookup in an assembly, its types, and assembly names filled from the
// compiled records or parsed from text. No file stands behind an assembly: locations, code bases,
// modules, resources and permissions answer empty.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::vm::corlib
{
struct ReflectionAssembly;
struct SystemType;
}

namespace tavrec::icalls::AssemblyCalls
{
using tavrec::vm::corlib::ReflectionAssembly;
using tavrec::vm::corlib::SystemType;

TavrecString* GetFullName(ReflectionAssembly* self);
TavrecString* GetLocation(ReflectionAssembly* self);
ReflectionAssembly* GetExecutingAssembly();
ReflectionAssembly* GetCallingAssembly();
// A name naming no assembly is looked up in this one; ignoreCase is not used. Null, or
// System.TypeLoadException with throwOnError, when the name does not parse or names no type.
SystemType* InternalGetType(ReflectionAssembly* self, TavrecObjectHeader* module, TavrecString* name, bool throwOnError, bool ignoreCase);
ReflectionAssembly* LoadWithPartialName(TavrecString* name, TavrecObjectHeader* evidence);
// Sets each field of the name object's class that has one of the assembly-name field names.
void FillName(ReflectionAssembly* assembly, TavrecObjectHeader* nameObject);
// Every type of the image but "<Module>", in the image's order.
TavrecArray* GetTypes(ReflectionAssembly* self, bool exportedOnly);
// False, the object unchanged, for text that is not an assembly name.
bool ParseName(TavrecObjectHeader* nameObject, TavrecString* text);
}
