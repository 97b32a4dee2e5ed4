/*
 * Gives managed code its way to native memory: it allocates blocks, copies arrays, strings and
 * structures in and out, reads and writes single values, and turns delegates into function
 * pointers and back. A static registrar at the end pairs each managed signature with the function
 * that answers it, and that table is how the runtime finds them. Structures take one of two paths:
 * conversion code attached to the class when there is some, otherwise a plain copy of the class's
 * native size. Types that fit neither path are refused with an argument exception before any
 * memory is touched. Little state is kept here: blocks handed out belong to the caller, who must
 * give them back through the matching free call.
 */
#include "libtavrec/icalls/MarshalCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/InteropMemory.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Marshal.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/PlatformInvoke.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/vm/TypeTests.h"
#include "libtavrec/vm/corlib/Reflection.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using corlib::SystemType;

[[noreturn]] void ThrowArgument(const char* parameter, const std::string& message)
{
    Exception::Throw(Exception::CreateArgument(parameter, message.c_str()));
}

[[noreturn]] void ThrowArgumentNull(const char* parameter)
{
    Exception::Throw(Exception::CreateArgumentNull(parameter));
}

// Turns a managed type argument into its class and never returns null, so callers use the result
// unchecked. The parameter name is the one the exception reports, which is why each caller passes
// its own.
TavrecClass* ClassOfType(SystemType* type, const char* parameter)
{
    if (type == nullptr)
        ThrowArgumentNull(parameter);
    TavrecClass* klass = Reflection::ClassFromSystemType(type);
    if (klass == nullptr)
        ThrowArgument(parameter, "Type must be a type provided by the runtime.");
    return klass;
}

// The result is compared with the kType constants, which tell strings, arrays, void, booleans and
// characters apart from ordinary classes.
uint8_t KindOf(const TavrecClass* klass)
{
    return Type::GetKind(Class::GetType(klass));
}

// A native size of -1 means the class has none; 0 still counts as a size. The test has to come
// before a cast to size_t, where -1 would become an enormous length.
bool HasNativeSize(const TavrecClass* klass)
{
    return klass->nativeSize != -1;
}

// A class or struct copied byte for byte when it has no marshalling code of its own.
bool IsBlittableStructure(const TavrecClass* klass)
{
    // Enums and strings are ruled out even when they carry a native size, so SizeOf and the
    // structure copies refuse them unless the class has conversion code for the copy.
    return HasNativeSize(klass) && !klass->isEnum && klass != g_CoreClasses.stringClass;
}

// The object's value: the object itself for a class, its boxed bytes for a value type.
void* ValueOf(TavrecObjectHeader* object)
{
    // Only the conversion code of a class receives this pointer. The plain byte copies use
    // Object::UnboxedData for classes and value types alike.
    return object->klass->isValueType ? Object::UnboxedData(object) : object;
}

// Picks the message by the class: a generic definition (isGeneric) or an instance of one
// (genericClass set) is told apart from a type that merely lacks a layout.
[[noreturn]] void ThrowNotMarshalable(const TavrecClass* klass, const char* parameter)
{
    ThrowArgument(parameter, klass->isGeneric || klass->genericClass != nullptr
                                 ? "The specified object must not be an instance of a generic type."
                                 : "The specified structure must be blittable or have layout information.");
}

// Converts the native form into the object: through the class's marshalling code when it has
// some, else as the bytes of its native size (IsBlittableStructure).
void FillFromNative(const void* source, TavrecObjectHeader* object)
{
    // The caller must have checked that the class has marshalFromNative or passes
    // IsBlittableStructure. PtrToStructure and PtrToStructureObject both do so first; without it
    // the copy below could run with a native size of -1.
    const TavrecClass* klass = object->klass;
    if (klass->marshalFromNative != nullptr)
        Marshal::StructureFromNative(const_cast<void*>(source), ValueOf(object), klass);
    else
        std::memcpy(Object::UnboxedData(object), source, size_t(klass->nativeSize));
}

// Steps by the element size of the array's class, so index 3 in an array of 4-byte elements lies
// 12 bytes after the first. The index is not compared with the array's length: it must be valid
// already.
uint8_t* ElementAddress(TavrecArray* array, int64_t index)
{
    return static_cast<uint8_t*>(Array::GetElementAddress(array, array->klass->elementSize, size_t(index)));
}

// The offset counts bytes, not elements, and may be negative. Copying through memcpy lets the
// address be unaligned, such as a 4-byte read at offset 3, where dereferencing a cast pointer
// would be undefined.
template <class T>
T ReadAt(const uint8_t* address, int32_t offset)
{
    T value;
    std::memcpy(&value, address + offset, sizeof(value));
    return value;
}

// Mirror of ReadAt, with memcpy for the same reason: the target may have any alignment.
template <class T>
void WriteAt(uint8_t* address, int32_t offset, T value)
{
    std::memcpy(address + offset, &value, sizeof(value));
}

// Each width gets a named function with a fixed signature, so that its address can stand beside
// its key in the table at the end.
uint8_t ReadByte(const uint8_t* address, int32_t offset)
{
    return ReadAt<uint8_t>(address, offset);
}
int16_t ReadInt16(const uint8_t* address, int32_t offset)
{
    return ReadAt<int16_t>(address, offset);
}
int32_t ReadInt32(const uint8_t* address, int32_t offset)
{
    return ReadAt<int32_t>(address, offset);
}
// Moves as many bytes as a pointer has on the platform, 4 or 8, unlike the fixed widths around it.
intptr_t ReadIntPtr(const uint8_t* address, int32_t offset)
{
    return ReadAt<intptr_t>(address, offset);
}
int64_t ReadInt64(const uint8_t* address, int32_t offset)
{
    return ReadAt<int64_t>(address, offset);
}
void WriteByte(uint8_t* address, int32_t offset, uint8_t value)
{
    WriteAt(address, offset, value);
}
// Registered for both the Int16 and the Char overload: either way the same 16 bits are stored.
void WriteInt16(uint8_t* address, int32_t offset, int16_t value)
{
    WriteAt(address, offset, value);
}
void WriteInt32(uint8_t* address, int32_t offset, int32_t value)
{
    WriteAt(address, offset, value);
}
void WriteIntPtr(uint8_t* address, int32_t offset, intptr_t value)
{
    WriteAt(address, offset, value);
}
void WriteInt64(uint8_t* address, int32_t offset, int64_t value)
{
    WriteAt(address, offset, value);
}

// A negative size is taken as 0 before the cast; -1 would otherwise ask for the largest size_t
// there is.
void* AllocCoTaskMem(int32_t size)
{
    return MarshalAlloc::Allocate(size_t(size > 0 ? size : 0));
}
// A null block is passed on to the allocator here, whereas ReAllocHGlobal throws for one.
void* ReAllocCoTaskMem(void* block, int32_t size)
{
    return MarshalAlloc::Reallocate(block, size_t(size > 0 ? size : 0));
}
void FreeCoTaskMem(void* block)
{
    MarshalAlloc::Free(block);
}
// Counterpart of AllocHGlobal and also of the two StringToHGlobal functions, whose blocks come
// from the same allocator call.
void FreeHGlobal(void* block)
{
    MarshalAlloc::FreeHGlobal(block);
}
// Only reads the value LastError holds; nothing here sets it.
int32_t GetLastWin32Error()
{
    return LastError::Get();
}

// One function per refused call, so the message names the call made, with the source and line
// the class library's refusals are known by.
constexpr char kMarshalSource[] = "libtavrec/icalls/mscorlib/System.Runtime.InteropServices/Marshal";
constexpr char kRuntimeHelpersSource[] = "libtavrec/icalls/mscorlib/System.Runtime.CompilerServices/RuntimeHelpers";
constexpr char kNoCom[] = "COM icalls are not supported.";
constexpr char kNoBstr[] = "BSTR icalls are not supported.";
// Reason given for the pre-linking calls and the two refused RuntimeHelpers calls, which concern
// neither COM nor BSTR.
constexpr char kNotByTavrec[] = "This icall is not supported by tavrec.";
// A string literal cannot be a template argument, but a named array with static storage can, hence
// the constants around this template. Each set of arguments makes a separate function that needs
// no data at run time. The line numbers passed in the table are fixed parts of the message and do
// not follow the lines of this source.
template <const char* Source, int Line, const char* ShortName, const char* Reason>
[[noreturn]] void Refused()
{
    InternalCalls::RaiseUnsupported(Source, Line, ShortName, Reason);
}
// These short names hold class and method without namespace or parameters. They appear in the
// message only; lookup goes by the full key in the table.
constexpr char kAddRef[] = "Marshal::AddRefInternal";
constexpr char kFreeBSTR[] = "Marshal::FreeBSTR";
constexpr char kIsComObject[] = "Marshal::IsComObject";
constexpr char kGetCCW[] = "Marshal::GetCCW";
constexpr char kComSlot[] = "Marshal::GetComSlotForMethodInfoInternal";
constexpr char kIDispatch[] = "Marshal::GetIDispatchForObjectInternal";
constexpr char kIUnknown[] = "Marshal::GetIUnknownForObjectInternal";
constexpr char kObjectForCCW[] = "Marshal::GetObjectForCCW";
constexpr char kPtrToStringBSTR[] = "Marshal::PtrToStringBSTR";
constexpr char kQueryInterface[] = "Marshal::QueryInterfaceInternal";
constexpr char kRelease[] = "Marshal::ReleaseInternal";
constexpr char kReleaseComObject[] = "Marshal::ReleaseComObjectInternal";
constexpr char kStringToBSTR[] = "Marshal::StringToBSTR";
constexpr char kPrelink[] = "Marshal::Prelink";
constexpr char kPrelinkAll[] = "Marshal::PrelinkAll";
constexpr char kGetObjectValue[] = "RuntimeHelpers::GetObjectValue";
constexpr char kRunModuleConstructor[] = "RuntimeHelpers::RunModuleConstructor";
}

// Managed code adds this to a string reference to reach the characters, as compilers do for a
// fixed statement over a string, so it must agree with the real layout of TavrecString.
int32_t MarshalCalls::GetOffsetToStringData()
{
    return int32_t(kStringCharsOffset);
}

void MarshalCalls::InitializeArray(TavrecArray* array, const TavrecField* field)
{
    if (array == nullptr)
        ThrowArgumentNull("array");
    // For an enum array the check is made on the class behind the enum, so an array of an
    // int-based enum is judged as an array of int.
    TavrecClass* element = array->klass->elementClass;
    if (element != nullptr && element->isEnum && element->elementClass != nullptr)
        element = element->elementClass;
    // Raw bytes copied into reference slots would later be taken for object pointers, so reference
    // types and structs containing references are both refused.
    if (element == nullptr || !element->isValueType || element->hasReferences)
        ThrowArgument("array", "Cannot initialize array containing references");
    // A null field, a field without the RVA attribute and a field whose data is missing all end in
    // the same exception.
    const void* data = field != nullptr && (field->type->attributes & kFieldAttrHasRva) != 0 ? Field::GetDefaultValueData(field) : nullptr;
    if (data == nullptr)
        ThrowArgument("field_handle", "Field doesn't have an RVA");
    // The length comes from the array alone: 3 elements of 4 bytes copy 12. The field's data must
    // be at least that long, as its size is not consulted. The product is formed in 64 bits so
    // that it does not wrap at 32.
    const uint64_t bytes = uint64_t(array->klass->elementSize) * uint64_t(array->maxLength);
    std::memcpy(ElementAddress(array, 0), data, size_t(bytes));
}

void MarshalCalls::RunClassConstructor(const TavrecType* type)
{
    if (type == nullptr)
        ThrowArgumentNull("type.m_value");
    // A type record that yields no class is passed over without an error.
    if (TavrecClass* klass = Class::FromTypeRecord(type))
        Runtime::EnsureClassConstructorRan(klass);
}

// Negative sizes become 0, as in AllocCoTaskMem. The size is pointer-wide here, so it can exceed
// the 32-bit range.
void* MarshalCalls::AllocHGlobal(intptr_t size)
{
    return MarshalAlloc::AllocateHGlobal(size_t(size > 0 ? size : 0));
}

void* MarshalCalls::ReAllocHGlobal(void* block, intptr_t size)
{
    if (block == nullptr)
        Exception::Throw(Exception::CreateOutOfMemory());
    return MarshalAlloc::ReallocateHGlobal(block, size_t(size > 0 ? size : 0));
}

// Both startIndex and length count elements: 3 elements of 2 bytes move 6 bytes. The array, the
// range and the source must have been validated by the caller, since a negative length would
// become a huge size_t. The two regions must not overlap, as memcpy requires.
void MarshalCalls::CopyFromUnmanaged(const void* source, int32_t startIndex, TavrecArray* array, int32_t length)
{
    std::memcpy(ElementAddress(array, startIndex), source, size_t(length) * array->klass->elementSize);
}

// Same units and same preconditions as CopyFromUnmanaged, with the direction reversed.
void MarshalCalls::CopyToUnmanaged(TavrecArray* array, int32_t startIndex, void* destination, int32_t length)
{
    std::memcpy(destination, ElementAddress(array, startIndex), size_t(length) * array->klass->elementSize);
}

// The address points into the array object itself, so it holds only as long as the array stays
// alive and in place; pinning is the caller's duty.
void* MarshalCalls::UnsafeAddrOfPinnedArrayElement(TavrecArray* array, int32_t index)
{
    return ElementAddress(array, index);
}

// The bytes are read as UTF-8 up to the first zero byte. Null in gives null out, while the
// overload with a length throws for null.
TavrecString* MarshalCalls::PtrToStringAnsi(const char* text)
{
    return text != nullptr ? String::FromUtf8Length(text, std::strlen(text)) : nullptr;
}

// The count is in bytes, not characters: "é" needs 2. No terminator is looked for, and a negative
// count is taken as 0.
TavrecString* MarshalCalls::PtrToStringAnsiLength(const char* text, int32_t byteCount)
{
    if (text == nullptr)
        ThrowArgumentNull("ptr");
    return String::FromUtf8Length(text, size_t(byteCount > 0 ? byteCount : 0));
}

// Counts 16-bit units up to the first zero unit, so a character outside the basic plane counts as
// two.
TavrecString* MarshalCalls::PtrToStringUni(const char16_t* text)
{
    return text != nullptr ? String::NewFromUtf16(text, int32_t(std::char_traits<char16_t>::length(text))) : nullptr;
}

// As with PtrToStringAnsiLength, null throws and a negative count is taken as 0, but the count is
// in UTF-16 units.
TavrecString* MarshalCalls::PtrToStringUniLength(const char16_t* text, int32_t unitCount)
{
    if (text == nullptr)
        ThrowArgumentNull("ptr");
    return String::NewFromUtf16(text, unitCount > 0 ? unitCount : 0);
}

// Writes UTF-8, so the block can be longer than the string: "é" is one unit but takes 3 bytes with
// its terminator. The caller owns the block and releases it with FreeHGlobal.
void* MarshalCalls::StringToHGlobalAnsi(TavrecString* string)
{
    if (string == nullptr)
        return nullptr;
    const std::string text = String::ToUtf8(string);
    // The extra byte is for the terminator, which c_str() guarantees and the copy below includes.
    // A failed allocation reaches the caller as null.
    auto* block = static_cast<char*>(MarshalAlloc::AllocateHGlobal(text.size() + 1));
    if (block != nullptr)
        std::memcpy(block, text.c_str(), text.size() + 1);
    return block;
}

void* MarshalCalls::StringToHGlobalUni(TavrecString* string)
{
    if (string == nullptr)
        return nullptr;
    // Two bytes per UTF-16 unit, plus two for the terminator: "ab" takes 4 + 2 = 6 bytes.
    const size_t bytes = size_t(string->length) * 2;
    auto* block = static_cast<char*>(MarshalAlloc::AllocateHGlobal(bytes + 2));
    if (block != nullptr)
    {
        // The length comes from the string, so zero units inside it are copied too, although
        // PtrToStringUni would stop at the first of them.
        std::memcpy(block, string->chars, bytes);
        std::memset(block + bytes, 0, 2);
    }
    return block;
}

void MarshalCalls::StructureToPtr(TavrecObjectHeader* structure, void* destination, bool deleteOld)
{
    if (structure == nullptr)
        ThrowArgumentNull("structure");
    if (destination == nullptr)
        ThrowArgumentNull("ptr");
    const TavrecClass* klass = structure->klass;
    if (klass->marshalToNative != nullptr)
    {
        // The old structure must be cleaned up before it is overwritten, because afterwards its
        // pointers to further native memory are lost. The caller may therefore pass deleteOld only
        // when the destination already holds a valid structure of this class; on fresh memory the
        // cleanup would follow garbage.
        if (deleteOld)
            Marshal::CleanupNativeStructure(destination, klass);
        Marshal::StructureToNative(ValueOf(structure), destination, klass);
        return;
    }
    // Without conversion code the managed bytes serve as the native form, and deleteOld has no
    // effect on this path.
    if (IsBlittableStructure(klass))
    {
        std::memcpy(destination, Object::UnboxedData(structure), size_t(klass->nativeSize));
        return;
    }
    ThrowNotMarshalable(klass, "structure");
}

TavrecObjectHeader* MarshalCalls::PtrToStructure(const void* source, SystemType* type)
{
    // A null source gives null before the type is looked at, so even a null type raises nothing in
    // that case.
    if (source == nullptr)
        return nullptr;
    TavrecClass* klass = ClassOfType(type, "structureType");
    const uint8_t kind = KindOf(klass);
    // Strings, arrays and classes without a parameterless constructor are refused up front. For a
    // class this holds even on the byte-copy path, where no constructor is run later.
    if (kind == kTypeString || kind == kTypeSzArray || (kind == kTypeClass && !Class::HasDefaultConstructor(klass)))
        Exception::Throw(Exception::CreateMissingMethod("No parameterless constructor defined for this object."));
    // Must come before the next check: a void type with a native size is neither an enum nor a
    // string, so it would pass as blittable and be allocated.
    if (klass->marshalFromNative == nullptr && HasNativeSize(klass) && kind == kTypeVoid)
        Exception::Throw(Exception::CreateNotSupported("Cannot dynamically create an instance of System.Void."));
    if (klass->marshalFromNative == nullptr && !IsBlittableStructure(klass))
        ThrowNotMarshalable(klass, "structure");
    // Allocation waits until the checks are done, so FillFromNative always finds conversion code
    // or a usable native size.
    TavrecObjectHeader* object = Object::Allocate(klass);
    // The constructor goes before the conversion, so that native values overwrite what it set and
    // not the other way round. Value types and byte-copied classes skip it.
    if (klass->marshalFromNative != nullptr && !klass->isValueType)
        Object::RunDefaultConstructor(object);
    FillFromNative(source, object);
    return object;
}

void MarshalCalls::PtrToStructureObject(const void* source, TavrecObjectHeader* structure)
{
    // A null source leaves the object as it is, and since this test comes first, a null structure
    // is then not reported either.
    if (source == nullptr)
        return;
    if (structure == nullptr)
        ThrowArgumentNull("structure");
    const TavrecClass* klass = structure->klass;
    // A boxed value type is refused because filling the box would not change the caller's own copy
    // of the value.
    if (klass->isValueType)
        ThrowArgument("structure", "The specified structure must be an instance of a formattable class.");
    if (klass->marshalFromNative == nullptr && !IsBlittableStructure(klass))
        ThrowNotMarshalable(klass, "structure");
    FillFromNative(source, structure);
}

void MarshalCalls::DestroyStructure(void* pointer, SystemType* type)
{
    if (pointer == nullptr)
        ThrowArgumentNull("ptr");
    const TavrecClass* klass = ClassOfType(type, "structureType");
    // Cleanup code is tried first, so a generic instance that has some is handled and not refused
    // below. The block holding the structure stays the caller's to free.
    if (klass->marshalCleanup != nullptr)
    {
        Marshal::CleanupNativeStructure(pointer, klass);
        return;
    }
    if (klass->isGeneric || klass->genericClass != nullptr)
        ThrowArgument("structureType", "The specified type must not be an instance of a generic type.");
    const uint8_t kind = KindOf(klass);
    // A type with a layout but no cleanup code has nothing to release, so the call succeeds and
    // does nothing. Booleans and characters are accepted in the same way.
    if (klass->hasLayout || kind == kTypeBoolean || kind == kTypeChar)
        return;
    ThrowArgument("structureType", "The specified type must be blittable or have layout information.");
}

int32_t MarshalCalls::SizeOf(SystemType* type)
{
    const TavrecClass* klass = ClassOfType(type, "t");
    // Only the blittable test decides here, and conversion code is not considered: a class that
    // has some but whose native size is -1 still ends in an exception.
    if (IsBlittableStructure(klass))
        return klass->nativeSize;
    if (klass->isGeneric || klass->genericClass != nullptr)
        ThrowArgument("t", "The t parameter is a generic type.");
    const std::string message = "Type '" + Type::GetName(Class::GetType(klass), kTypeNameFull) +
                                "' cannot be marshaled as an unmanaged structure; no meaningful size or offset can be computed.";
    // The null parameter name leaves the exception without one, unlike the generic case just
    // above.
    Exception::Throw(Exception::CreateArgument(nullptr, message.c_str()));
}

int32_t MarshalCalls::OffsetOf(SystemType* type, TavrecString* fieldName)
{
    TavrecClass* klass = ClassOfType(type, "t");
    // A null name is searched for as an empty one, so it ends in the same "not a marshaled member"
    // error as an unknown name.
    const std::string name = fieldName != nullptr ? String::ToUtf8(fieldName) : std::string();
    const TavrecField* found = nullptr;
    // The search begins at the type itself and climbs to its parents, and the first match decides.
    // If that match is static the call is refused, even if a parent has an instance field of the
    // same name.
    for (const TavrecClass* owner = klass; owner != nullptr && found == nullptr; owner = owner->parent)
        found = Class::GetFieldFromName(owner, name.c_str());
    if (found == nullptr || (found->type->attributes & kFieldAttrStatic) != 0)
        ThrowArgument("fieldName", "Field '" + name + "' is not a marshaled member of the type '" + klass->name + "'");
    // Native offsets follow the managed order: each field after the one before it, a value type
    // taking its native size (at least its managed distance) and anything else the distance.
    std::vector<const TavrecClass*> chain;
    // Each parent is inserted in front, so the chain runs from the root class down and inherited
    // fields are counted before the type's own.
    for (const TavrecClass* owner = klass; owner != nullptr; owner = owner->parent)
        chain.insert(chain.begin(), owner);
    // Worked example, with managed offsets: a byte at 16, an int at 20, a struct of native size 16
    // at 24 and a long at 32. The byte is at 0, the int at 4 and the struct at 8. The long follows
    // at 8 + max(16, 8) = 24, although its managed distance from the byte is only 16.
    int32_t sum = 0;
    const TavrecField* previous = nullptr;
    for (const TavrecClass* owner : chain)
        for (uint16_t i = 0; i < owner->fieldCount; ++i)
        {
            const TavrecField* field = owner->fields[i];
            // Static fields have no place in the object, so they neither add to the sum nor become
            // the previous field.
            if ((field->type->attributes & kFieldAttrStatic) != 0)
                continue;
            if (previous != nullptr)
            {
                // A struct field takes its native size, but never less than its managed distance:
                // the padding after it is native padding too (and a struct without a native size
                // has only the distance).
                const int32_t distance = field->offset - previous->offset;
                // The -1 for other kinds of field always loses to the distance in the max below,
                // so a single expression covers both cases.
                const int32_t previousNativeSize =
                    previous->type->kind == kTypeValueType ? Class::FromTypeRecord(previous->type)->nativeSize : -1;
                sum += std::max(previousNativeSize, distance);
            }
            // The sum already covers everything up to this field's start, so it is returned before
            // the field's own size is added.
            if (field == found)
                return sum;
            previous = field;
        }
    return sum;
}

void* MarshalCalls::GetFunctionPointerForDelegate(TavrecDelegate* delegate)
{
    return reinterpret_cast<void*>(PlatformInvoke::FunctionPointerForDelegate(delegate));
}

TavrecDelegate* MarshalCalls::GetDelegateForFunctionPointer(void* pointer, SystemType* type)
{
    if (pointer == nullptr)
        ThrowArgumentNull("ptr");
    TavrecClass* klass = ClassOfType(type, "t");
    // The multicast base class is refused as well as unrelated types, because it declares no
    // signature of its own through which a native function could be called.
    if (klass == g_CoreClasses.multicastDelegateClass || !Class::HasParent(klass, g_CoreClasses.multicastDelegateClass))
        ThrowArgument("t", "Type is not a delegate type.");
    // Its invoke code is what a call of the delegate runs: without it the delegate could not be called.
    if (klass->nativeInvokeCode == nullptr)
    {
        const std::string message = "The delegate type '" + Type::GetName(Class::GetType(klass), kTypeNameFull) +
                                    "' cannot call a native function: it has no native invoke code.";
        Exception::Throw(Exception::CreateNotSupported(message.c_str()));
    }
    return PlatformInvoke::DelegateForFunctionPointer(reinterpret_cast<TavrecMethodPointer>(pointer), klass);
}

// Keys are matched as exact text, parameter types included, which keeps overloads such as the two
// PtrToStructure forms apart; a stray space would make a call unfindable. Call() drops the
// function's type, so nothing checks that a function's parameters agree with its key: change both
// together. If a key is registered twice, the earlier entry wins the lookup. Registration happens
// when this object is constructed, during static initialisation.
static const ImplementedCalls s_MarshalCalls{
    {"System.Runtime.CompilerServices.RuntimeHelpers::get_OffsetToStringData()", Call(&MarshalCalls::GetOffsetToStringData)},
    {"System.Runtime.CompilerServices.RuntimeHelpers::InitializeArray(System.Array,System.IntPtr)", Call(&MarshalCalls::InitializeArray)},
    {"System.Runtime.CompilerServices.RuntimeHelpers::RunClassConstructor(System.IntPtr)", Call(&MarshalCalls::RunClassConstructor)},
    {"System.Runtime.InteropServices.Marshal::AllocCoTaskMem(System.Int32)", Call(&AllocCoTaskMem)},
    {"System.Runtime.InteropServices.Marshal::ReAllocCoTaskMem(System.IntPtr,System.Int32)", Call(&ReAllocCoTaskMem)},
    {"System.Runtime.InteropServices.Marshal::FreeCoTaskMem(System.IntPtr)", Call(&FreeCoTaskMem)},
    {"System.Runtime.InteropServices.Marshal::AllocHGlobal(System.IntPtr)", Call(&MarshalCalls::AllocHGlobal)},
    {"System.Runtime.InteropServices.Marshal::ReAllocHGlobal(System.IntPtr,System.IntPtr)", Call(&MarshalCalls::ReAllocHGlobal)},
    {"System.Runtime.InteropServices.Marshal::FreeHGlobal(System.IntPtr)", Call(&FreeHGlobal)},
    {"System.Runtime.InteropServices.Marshal::copy_from_unmanaged(System.IntPtr,System.Int32,System.Array,System.Int32)", Call(&MarshalCalls::CopyFromUnmanaged)},
    {"System.Runtime.InteropServices.Marshal::copy_to_unmanaged(System.Array,System.Int32,System.IntPtr,System.Int32)", Call(&MarshalCalls::CopyToUnmanaged)},
    {"System.Runtime.InteropServices.Marshal::UnsafeAddrOfPinnedArrayElement(System.Array,System.Int32)", Call(&MarshalCalls::UnsafeAddrOfPinnedArrayElement)},
    {"System.Runtime.InteropServices.Marshal::ReadByte(System.IntPtr,System.Int32)", Call(&ReadByte)},
    {"System.Runtime.InteropServices.Marshal::ReadInt16(System.IntPtr,System.Int32)", Call(&ReadInt16)},
    {"System.Runtime.InteropServices.Marshal::ReadInt32(System.IntPtr,System.Int32)", Call(&ReadInt32)},
    {"System.Runtime.InteropServices.Marshal::ReadIntPtr(System.IntPtr,System.Int32)", Call(&ReadIntPtr)},
    {"System.Runtime.InteropServices.Marshal::ReadInt64(System.IntPtr,System.Int32)", Call(&ReadInt64)},
    {"System.Runtime.InteropServices.Marshal::WriteByte(System.IntPtr,System.Int32,System.Byte)", Call(&WriteByte)},
    {"System.Runtime.InteropServices.Marshal::WriteInt16(System.IntPtr,System.Int32,System.Int16)", Call(&WriteInt16)},
    {"System.Runtime.InteropServices.Marshal::WriteInt16(System.IntPtr,System.Int32,System.Char)", Call(&WriteInt16)},
    {"System.Runtime.InteropServices.Marshal::WriteInt32(System.IntPtr,System.Int32,System.Int32)", Call(&WriteInt32)},
    {"System.Runtime.InteropServices.Marshal::WriteIntPtr(System.IntPtr,System.Int32,System.IntPtr)", Call(&WriteIntPtr)},
    {"System.Runtime.InteropServices.Marshal::WriteInt64(System.IntPtr,System.Int32,System.Int64)", Call(&WriteInt64)},
    {"System.Runtime.InteropServices.Marshal::PtrToStringAnsi(System.IntPtr)", Call(&MarshalCalls::PtrToStringAnsi)},
    {"System.Runtime.InteropServices.Marshal::PtrToStringAnsi(System.IntPtr,System.Int32)", Call(&MarshalCalls::PtrToStringAnsiLength)},
    {"System.Runtime.InteropServices.Marshal::PtrToStringUni(System.IntPtr)", Call(&MarshalCalls::PtrToStringUni)},
    {"System.Runtime.InteropServices.Marshal::PtrToStringUni(System.IntPtr,System.Int32)", Call(&MarshalCalls::PtrToStringUniLength)},
    {"System.Runtime.InteropServices.Marshal::StringToHGlobalAnsi(System.String)", Call(&MarshalCalls::StringToHGlobalAnsi)},
    {"System.Runtime.InteropServices.Marshal::StringToHGlobalUni(System.String)", Call(&MarshalCalls::StringToHGlobalUni)},
    {"System.Runtime.InteropServices.Marshal::StructureToPtr(System.Object,System.IntPtr,System.Boolean)", Call(&MarshalCalls::StructureToPtr)},
    {"System.Runtime.InteropServices.Marshal::PtrToStructure(System.IntPtr,System.Type)", Call(&MarshalCalls::PtrToStructure)},
    {"System.Runtime.InteropServices.Marshal::PtrToStructure(System.IntPtr,System.Object)", Call(&MarshalCalls::PtrToStructureObject)},
    {"System.Runtime.InteropServices.Marshal::DestroyStructure(System.IntPtr,System.Type)", Call(&MarshalCalls::DestroyStructure)},
    {"System.Runtime.InteropServices.Marshal::SizeOf(System.Type)", Call(&MarshalCalls::SizeOf)},
    {"System.Runtime.InteropServices.Marshal::OffsetOf(System.Type,System.String)", Call(&MarshalCalls::OffsetOf)},
    {"System.Runtime.InteropServices.Marshal::GetFunctionPointerForDelegateInternal(System.Delegate)", Call(&MarshalCalls::GetFunctionPointerForDelegate)},
    {"System.Runtime.InteropServices.Marshal::GetDelegateForFunctionPointerInternal(System.IntPtr,System.Type)", Call(&MarshalCalls::GetDelegateForFunctionPointer)},
    {"System.Runtime.InteropServices.Marshal::GetLastWin32Error()", Call(&GetLastWin32Error)},
    {"System.Runtime.InteropServices.Marshal::AddRefInternal(System.IntPtr)", Call(&Refused<kMarshalSource, 43, kAddRef, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::FreeBSTR(System.IntPtr)", Call(&Refused<kMarshalSource, 75, kFreeBSTR, kNoBstr>)},
    {"System.Runtime.InteropServices.Marshal::IsComObject(System.Object)", Call(&Refused<kMarshalSource, 90, kIsComObject, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::GetCCW(System.Object,System.Type)", Call(&Refused<kMarshalSource, 96, kGetCCW, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::GetComSlotForMethodInfoInternal(System.Reflection.MemberInfo)",
     Call(&Refused<kMarshalSource, 102, kComSlot, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::GetIDispatchForObjectInternal(System.Object)", Call(&Refused<kMarshalSource, 119, kIDispatch, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::GetIUnknownForObjectInternal(System.Object)", Call(&Refused<kMarshalSource, 125, kIUnknown, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::GetObjectForCCW(System.IntPtr)", Call(&Refused<kMarshalSource, 131, kObjectForCCW, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::PtrToStringBSTR(System.IntPtr)", Call(&Refused<kMarshalSource, 137, kPtrToStringBSTR, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::QueryInterfaceInternal(System.IntPtr,System.Guid&,System.IntPtr&)",
     Call(&Refused<kMarshalSource, 273, kQueryInterface, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::ReleaseInternal(System.IntPtr)", Call(&Refused<kMarshalSource, 310, kRelease, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::ReleaseComObjectInternal(System.Object)", Call(&Refused<kMarshalSource, 316, kReleaseComObject, kNoCom>)},
    {"System.Runtime.InteropServices.Marshal::StringToBSTR(System.String)", Call(&Refused<kMarshalSource, 349, kStringToBSTR, kNoBstr>)},
    {"System.Runtime.InteropServices.Marshal::Prelink(System.Reflection.MethodInfo)", Call(&Refused<kMarshalSource, 556, kPrelink, kNotByTavrec>)},
    {"System.Runtime.InteropServices.Marshal::PrelinkAll(System.Type)", Call(&Refused<kMarshalSource, 561, kPrelinkAll, kNotByTavrec>)},
    {"System.Runtime.CompilerServices.RuntimeHelpers::GetObjectValue(System.Object)",
     Call(&Refused<kRuntimeHelpersSource, 72, kGetObjectValue, kNotByTavrec>)},
    {"System.Runtime.CompilerServices.RuntimeHelpers::RunModuleConstructor(System.IntPtr)",
     Call(&Refused<kRuntimeHelpersSource, 89, kRunModuleConstructor, kNotByTavrec>)},
};
}
