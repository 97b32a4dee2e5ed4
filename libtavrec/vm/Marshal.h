#pragma once
// Conversions between managed values and their native forms for platform-invoke stubs: strings
// (native UTF-8 on the C heap, so native code may free them), string and character arrays, and
// structures through their class's compiled marshalling functions.

#include "libtavrec/vm/Object.h"

namespace tavrec::vm::Marshal
{
// The units up to the first 0 unit as a new NUL-terminated UTF-8 copy (malloc), or null.
char* StringToNativeUtf8(const TavrecString* string);
// For path arguments: as StringToNativeUtf8, but a string with a 0 unit before its end raises
// System.ArgumentException ("Illegal characters in path.", parameter "path"), so native code never
// opens a shorter path than the one managed code checked.
char* PathToNativeUtf8(const TavrecString* path);
TavrecString* NativeUtf8ToString(const char* text);
void FreeNativeString(char* text);
// Fills vector[i] with the native copy of element i.
void StringArrayToNative(TavrecArray* strings, char** vector);
void FreeNativeStringArray(char** vector, int32_t count);
// Byte i is the low 8 bits of unit i; no terminator.
void CharArrayToNativeBytes(TavrecArray* chars, uint8_t* bytes);
// Element i is byte i widened with its sign (0xE9 gives U+FFE9); null bytes give null.
TavrecArray* NativeBytesToCharArray(const uint8_t* bytes, int32_t count);
// value: the address of a struct's value, or the object of a class.
void StructureToNative(void* value, void* native, const TavrecClass* klass);
void StructureFromNative(void* native, void* value, const TavrecClass* klass);
// A class without its to-native or from-native function raises System.ArgumentException.
// Frees what the native form owns: 1, or 0 when the class has no clean-up function.
int32_t CleanupNativeStructure(void* native, const TavrecClass* klass);
}
