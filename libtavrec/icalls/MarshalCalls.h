#pragma once
// The native side of System.Runtime.CompilerServices.RuntimeHelpers and
// System.Runtime.InteropServices.Marshal: arrays from constant data, class constructors on demand,
// native memory, texts and structures to and from native memory, and raw reads and writes. COM,
// BSTR and pre-linking are refused.

#include <cstdint>

struct TavrecArray;
struct TavrecDelegate;
struct TavrecField;
struct TavrecObjectHeader;
struct TavrecString;
struct TavrecType;

namespace tavrec::vm::corlib
{
struct SystemType;
}

namespace tavrec::icalls::MarshalCalls
{
using tavrec::vm::corlib::SystemType;

// Where the first UTF-16 unit of a string lies in the object.
int32_t GetOffsetToStringData();
// Copies the field's constant data over the array's elements; arrays holding references are refused.
void InitializeArray(TavrecArray* array, const TavrecField* field);
void RunClassConstructor(const TavrecType* type);

void* AllocHGlobal(intptr_t size);
// A null block throws System.OutOfMemoryException.
void* ReAllocHGlobal(void* block, intptr_t size);
void CopyFromUnmanaged(const void* source, int32_t startIndex, TavrecArray* array, int32_t length);
void CopyToUnmanaged(TavrecArray* array, int32_t startIndex, void* destination, int32_t length);
void* UnsafeAddrOfPinnedArrayElement(TavrecArray* array, int32_t index);

TavrecString* PtrToStringAnsi(const char* text);
TavrecString* PtrToStringAnsiLength(const char* text, int32_t byteCount);
TavrecString* PtrToStringUni(const char16_t* text);
TavrecString* PtrToStringUniLength(const char16_t* text, int32_t unitCount);
void* StringToHGlobalAnsi(TavrecString* string);
void* StringToHGlobalUni(TavrecString* string);

void StructureToPtr(TavrecObjectHeader* structure, void* destination, bool deleteOld);
// A new object of the type from the native form: through the class's marshalling code (a class's
// parameterless constructor runs first), else the bytes of a blittable structure.
TavrecObjectHeader* PtrToStructure(const void* source, SystemType* type);
// Fills an existing object of a class (not a value type) the same way.
void PtrToStructureObject(const void* source, TavrecObjectHeader* structure);
void DestroyStructure(void* pointer, SystemType* type);
int32_t SizeOf(SystemType* type);
int32_t OffsetOf(SystemType* type, TavrecString* fieldName);
// The method's native-callable entry; a method without one throws System.NotSupportedException.
void* GetFunctionPointerForDelegate(TavrecDelegate* delegate);
// A new delegate of the type calling the native function (one method record per pointer). A type
// that is no delegate, or whose class has no native invoke code to make the call, is refused.
TavrecDelegate* GetDelegateForFunctionPointer(void* pointer, SystemType* type);
}
