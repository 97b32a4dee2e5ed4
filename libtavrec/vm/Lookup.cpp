// Class, member and type lookup.

#include "libtavrec/vm/Lookup.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/StackTrace.h"
#include "libtavrec/vm/Type.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavrec::vm
{
namespace
{
// Serves records whose data is null: FromTypeRecord falls back to this table for the primitive
// kinds. kTypeObject is missing here because FromTypeRecord handles it itself, and any other kind
// gives null.
TavrecClass* CoreClassOfCode(uint8_t kind)
{
    const CoreClassTable& core = g_CoreClasses;
    switch (kind)
    {
    case kTypeVoid: return core.voidClass;
    case kTypeBoolean: return core.booleanClass;
    case kTypeChar: return core.charClass;
    case kTypeI1: return core.sbyteClass;
    case kTypeU1: return core.byteClass;
    case kTypeI2: return core.int16Class;
    case kTypeU2: return core.uint16Class;
    case kTypeI4: return core.int32Class;
    case kTypeU4: return core.uint32Class;
    case kTypeI8: return core.int64Class;
    case kTypeU8: return core.uint64Class;
    case kTypeR4: return core.singleClass;
    case kTypeR8: return core.doubleClass;
    case kTypeString: return core.stringClass;
    case kTypeTypedByRef: return core.typedReferenceClass;
    case kTypeI: return core.intPtrClass;
    case kTypeU: return core.uintPtrClass;
    default: return nullptr;
    }
}

// Valid only for kinds whose data is a class record. The same field holds an element's type record
// for pointers and vectors, a TavrecArrayType for arrays and a TavrecGenericParameter for type
// variables, so check the kind before calling.
TavrecClass* DataClass(const TavrecType* type)
{
    return static_cast<TavrecClass*>(const_cast<void*>(type->data));
}

// Records made here live for the process; their texts too.
const char* KeepText(const std::string& text)
{
    // One byte more than the length, so the terminator is copied too: "Int32*" takes 7 bytes. The
    // caller's string may be a temporary, while a class record keeps the bare pointer.
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Keyed by the target's address. Read and change it only under TypeCreationLock, as
// GetPointerClass does.
std::unordered_map<const TavrecClass*, TavrecClass*>& PointerClasses()
{
    static std::unordered_map<const TavrecClass*, TavrecClass*> classes;
    return classes;
}

// Guards GenericParameterClasses, from the search through the insertion.
std::recursive_mutex s_GenericParameterClassLock;
std::unordered_map<const TavrecGenericParameter*, TavrecClass*>& GenericParameterClasses()
{
    static std::unordered_map<const TavrecGenericParameter*, TavrecClass*> classes;
    return classes;
}

// The owner is an untyped pointer: IsMethod decides whether it is read as a method, whose image is
// that of its declaring class, or as a class. Null when the container, its owner or the method's
// declaring class is null.
const TavrecImage* ImageOfContainerOwner(const TavrecGenericContainer* container)
{
    if (container == nullptr || container->owner == nullptr)
        return nullptr;
    if (container->IsMethod())
    {
        const TavrecClass* declaring = static_cast<const TavrecMethod*>(container->owner)->declaringClass;
        return declaring != nullptr ? declaring->image : nullptr;
    }
    return static_cast<const TavrecClass*>(container->owner)->image;
}

// Call this last, once every other field of the record is filled: the release store makes those
// writes visible to a thread that sees initialized set through an acquire load.
void MarkInitialized(TavrecClass* klass)
{
    klass->fieldsSetUp = 1;
    std::atomic_ref<uint8_t>(klass->initialized).store(1, std::memory_order_release);
}

[[noreturn]] void ThrowTypeLoad()
{
    Exception::Throw(Exception::CreateTypeLoad());
}

// Has a return value so that callers can write `return FailLookup(...)` for both outcomes: the
// exception leaves from here, otherwise null goes back.
const TavrecType* FailLookup(bool throwOnError)
{
    if (throwOnError)
        ThrowTypeLoad();
    return nullptr;
}

bool IsCorlib(const TavrecImage* image)
{
    return image == Image::GetCorlib();
}

const TavrecImage* ImageOf(const TavrecMethod* method)
{
    return method->declaringClass != nullptr ? method->declaringClass->image : nullptr;
}

// The images of managed methods outside the core library, innermost first.
std::vector<const TavrecImage*> NonCorlibImagesOnStack()
{
    // The trace ends with the innermost method, hence the reverse walk. There is one entry per
    // method, not per distinct image: if two methods of image A are on the stack, A appears twice,
    // and GetCallingImage counts on that.
    std::vector<const TavrecMethod*> trace = StackTrace::CaptureCurrent();
    std::vector<const TavrecImage*> images;
    for (auto method = trace.rbegin(); method != trace.rend(); ++method)
        if (const TavrecImage* image = ImageOf(*method); image != nullptr && !IsCorlib(image))
            images.push_back(image);
    return images;
}
}

// Switches on the kind alone and ignores the byReference bit, so a by-reference record gives the
// same class as its by-value twin. Element types are resolved by recursion, and a null from an
// inner step makes the whole result null.
TavrecClass* Class::FromTypeRecord(const TavrecType* type)
{
    switch (type->kind)
    {
    case kTypeVoid:
    case kTypeBoolean:
    case kTypeChar:
    case kTypeI1:
    case kTypeU1:
    case kTypeI2:
    case kTypeU2:
    case kTypeI4:
    case kTypeU4:
    case kTypeI8:
    case kTypeU8:
    case kTypeR4:
    case kTypeR8:
    case kTypeString:
    case kTypeTypedByRef:
    case kTypeI:
    case kTypeU:
        // A class stored in the record wins; the core table is only for records that carry none.
        return type->data != nullptr ? DataClass(type) : CoreClassOfCode(type->kind);
    case kTypePointer:
        return GetPointerClassOfType(static_cast<const TavrecType*>(type->data));
    case kTypeValueType:
    case kTypeClass:
        return DataClass(type);
    case kTypeVar:
    case kTypeMethodVar:
        return GetGenericParameterClass(static_cast<const TavrecGenericParameter*>(type->data));
    case kTypeArray:
    {
        const auto* array = static_cast<const TavrecArrayType*>(type->data);
        TavrecClass* element = FromTypeRecord(array->elementType);
        // The last argument keeps a general array apart from a vector: a kTypeArray record of rank
        // 1 asks for (element, 1, true), a kTypeSzArray record for (element, 1, false).
        return element != nullptr ? Array::GetArrayClass(element, array->rank, true) : nullptr;
    }
    case kTypeGenericInst:
        return Type::GetGenericClass(type)->cachedClass;
    case kTypeObject:
        return type->data != nullptr ? DataClass(type) : g_CoreClasses.objectClass;
    case kTypeSzArray:
    {
        TavrecClass* element = FromTypeRecord(static_cast<const TavrecType*>(type->data));
        return element != nullptr ? Array::GetArrayClass(element, 1, false) : nullptr;
    }
    default:
        return nullptr;
    }
}

TavrecClass* Class::GetPointerClassOfType(const TavrecType* type)
{
    TavrecClass* target = FromTypeRecord(type);
    return target != nullptr ? GetPointerClass(target) : nullptr;
}

TavrecClass* Class::GetPointerClass(TavrecClass* target)
{
    // Search and insertion share one lock, so two threads asking for the same target get one class
    // rather than two that compare unequal.
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    auto found = PointerClasses().find(target);
    if (found != PointerClasses().end())
        return found->second;
    auto* klass = new TavrecClass{};
    // Names build up with each level: the target Int32 gives "Int32*", and that class as target
    // gives "Int32**".
    klass->name = KeepText(std::string(target->name) + "*");
    klass->nameSpace = target->nameSpace;
    klass->image = target->image;
    klass->flags = target->flags & 7;
    klass->instanceSize = sizeof(void*); // a pointer's value
    klass->nativeSize = -1;
    klass->threadStaticIndex = -1;
    klass->elementClass = target;
    klass->castClass = target;
    // The data is the target's by-value type record, not its class, because the kTypePointer case
    // of FromTypeRecord reads it as a type.
    klass->byValueType = TavrecType{&target->byValueType, 0, kTypePointer, 0, 0, 0};
    klass->thisType = klass->byValueType;
    klass->thisType.byReference = 1;
    MarkInitialized(klass);
    // Entered in the map only when complete, so a later search never finds a half-filled class.
    PointerClasses().emplace(target, klass);
    return klass;
}

TavrecClass* Class::GetGenericParameterClass(const TavrecGenericParameter* parameter)
{
    std::lock_guard<std::recursive_mutex> lock(s_GenericParameterClassLock);
    auto found = GenericParameterClasses().find(parameter);
    if (found != GenericParameterClasses().end())
        return found->second;
    auto* klass = new TavrecClass{};
    // The parameter record's own text is used, not a copy, so that text must live as long as the
    // class, which is never freed here.
    klass->name = parameter->name != nullptr ? parameter->name : "";
    klass->nameSpace = "";
    klass->parent = g_CoreClasses.objectClass;
    klass->image = ImageOfContainerOwner(parameter->owner);
    klass->elementClass = klass;
    klass->castClass = klass;
    klass->flags = kTypeAttrPublic;
    klass->instanceSize = sizeof(void*);
    klass->nativeSize = -1;
    klass->threadStaticIndex = -1;
    // The kind follows the owner: a method's parameter becomes kTypeMethodVar, a type's kTypeVar.
    // A parameter without an owner counts as a type's.
    bool ofMethod = parameter->owner != nullptr && parameter->owner->IsMethod();
    klass->byValueType = TavrecType{parameter, 0, static_cast<uint32_t>(ofMethod ? kTypeMethodVar : kTypeVar), 0, 0, 0};
    klass->thisType = klass->byValueType;
    klass->thisType.byReference = 1;
    MarkInitialized(klass);
    GenericParameterClasses().emplace(parameter, klass);
    return klass;
}

TavrecClass* Class::FindByTypeNameInfo(const TavrecImage* image, const TavrecTypeNameInfo& info)
{
    // The parse ends each piece of text with a NUL.
    TavrecClass* klass = FindByName(image, info.NameSpace().data(), info.Name().data());
    // Each round goes one level deeper, with the class just found as the encloser. For
    // Outer+Inner+Leaf, Inner must be declared in Outer and Leaf in that Inner, so an Inner of
    // another class does not match. A missing level ends the search with null.
    for (std::string_view nested : info.Nested())
    {
        if (klass == nullptr)
            return nullptr;
        TavrecClass* enclosing = klass;
        klass = nullptr;
        for (TavrecClass** c = image->classes; *c != nullptr; ++c)
            if ((*c)->declaringClass == enclosing && (*c)->nameSpace[0] == '\0' && nested == (*c)->name)
            {
                klass = *c;
                break;
            }
    }
    return klass;
}

// Works in a fixed order: find the definition, apply the generic arguments, then wrap it in
// pointers, arrays or a by-reference. Each stage reports failure as null, which FailLookup turns
// into the outcome the caller asked for.
const TavrecType* Class::GetTypeFromTypeNameInfo(const TavrecTypeNameInfo& info, bool throwOnError)
{
    TavrecClass* klass = nullptr;
    if (!info.Assembly().name.empty())
    {
        const TavrecAssembly* assembly = TypeNameParser::FindAssembly(info.Assembly().name);
        if (assembly == nullptr || assembly->image == nullptr)
            return FailLookup(throwOnError);
        // A named assembly is the only place searched; there is no fallback to the core library.
        klass = FindByTypeNameInfo(assembly->image, info);
    }
    else
    {
        const TavrecImage* executing = Image::GetExecutingImage();
        klass = FindByTypeNameInfo(executing, info);
        // The core library is tried second, so a class of the executing image hides one of the
        // same name there. The test avoids searching the core library twice.
        if (klass == nullptr && !IsCorlib(executing))
            klass = FindByTypeNameInfo(Image::GetCorlib(), info);
    }
    if (klass == nullptr)
        return FailLookup(throwOnError);
    klass = ApplyTypeNameArguments(klass, info, throwOnError);
    if (klass == nullptr)
        return FailLookup(throwOnError);
    const TavrecType* type = ApplyTypeNameModifiers(klass, info);
    return type != nullptr ? type : FailLookup(throwOnError);
}

TavrecClass* Class::ApplyTypeNameArguments(TavrecClass* klass, const TavrecTypeNameInfo& info, bool throwOnError)
{
    // A name without arguments stands for the definition itself, even when the class is generic.
    if (info.GenericArguments().empty())
    {
        EnsureInitialized(klass);
        return klass;
    }
    std::vector<const TavrecType*> arguments;
    for (TavrecTypeNameInfo argument : info.GenericArguments())
    {
        // Each argument is a full type name of its own, resolved with its own assembly or, lacking
        // one, the executing image.
        const TavrecType* type = GetTypeFromTypeNameInfo(argument, throwOnError);
        if (type == nullptr)
            return nullptr;
        arguments.push_back(type);
    }
    // A class that is not generic counts as having 0 parameters, so one argument given to it
    // throws, just as one argument for a definition with two parameters does.
    uint32_t parameterCount = klass->genericContainer != nullptr ? klass->genericContainer->ParameterCount() : 0;
    if (arguments.size() != parameterCount)
        Exception::Throw(Exception::CreateArgument(
            "name", "The number of generic arguments provided doesn't equal the arity of the generic type definition."));
    if (!info.Assembly().name.empty())
    {
        const TavrecAssembly* assembly = TypeNameParser::FindAssembly(info.Assembly().name);
        if (assembly == nullptr || assembly->image == nullptr)
        {
            if (throwOnError)
                ThrowTypeLoad();
            return nullptr;
        }
    }
    TavrecClass* instance = MetadataCache::FindGenericClassInstance(klass, arguments.data(), static_cast<uint32_t>(arguments.size()));
    if (instance == nullptr)
    {
        if (throwOnError)
            ThrowTypeLoad();
        return nullptr;
    }
    EnsureInitialized(instance);
    return instance;
}

const TavrecType* Class::ApplyTypeNameModifiers(TavrecClass* klass, const TavrecTypeNameInfo& info)
{
    if (klass != nullptr && klass->genericContainer != nullptr)
        klass = ApplyTypeNameArguments(klass, info, false);
    // Set by the bounded marker and used up by the next rank: the marker followed by 1 asks for
    // GetArrayClass(klass, 1, true), a plain 1 for (klass, 1, false).
    bool bounded = false;
    for (int32_t modifier : info.Modifiers())
    {
        if (klass == nullptr)
            return nullptr;
        if (modifier == kModifierBoundedArray)
            bounded = true;
        else if (modifier == kModifierPointer)
            klass = GetPointerClass(klass);
        else if (modifier == kModifierByReference)
            return &klass->thisType;
        else
        {
            klass = Array::GetArrayClass(klass, static_cast<uint32_t>(modifier), bounded);
            bounded = false;
        }
    }
    return klass != nullptr ? &klass->byValueType : nullptr;
}

const TavrecMethod* Class::GetMethods(const TavrecClass* klass, void** iterator)
{
    auto* next = static_cast<const TavrecMethod* const*>(*iterator);
    if (next == nullptr)
        next = klass->methods;
    // The iterator holds the address of the next slot. With two methods it stands at methods + 1,
    // then methods + 2, and the third call returns null without moving it, so further calls return
    // null too.
    if (next == nullptr || next >= klass->methods + klass->methodCount)
        return nullptr;
    *iterator = const_cast<const TavrecMethod**>(next + 1);
    return *next;
}

const TavrecField* Class::GetFields(const TavrecClass* klass, void** iterator)
{
    auto* next = static_cast<const TavrecField* const*>(*iterator);
    if (next == nullptr)
        next = klass->fields;
    if (next == nullptr || next >= klass->fields + klass->fieldCount)
        return nullptr;
    *iterator = const_cast<const TavrecField**>(next + 1);
    return *next;
}

const TavrecMethod* Class::GetMethodFromNameFlags(TavrecClass* klass, const char* name, int32_t parameterCount, uint32_t flagMask)
{
    // Must come before the walk, which reads the method table.
    EnsureInitialized(klass);
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->methodCount; ++i)
        {
            const TavrecMethod* method = c->methods[i];
            // A flagMask of 0 accepts any flags. Among overloads that pass, the one earliest in
            // the table wins, so pass the parameter count where overloads exist.
            if (std::strcmp(method->name, name) == 0 && (parameterCount < 0 || method->parameterCount == parameterCount) &&
                (method->flags & flagMask) == flagMask)
                return method;
        }
    return nullptr;
}

const TavrecMethod* Class::GetStaticConstructor(TavrecClass* klass)
{
    // Without this test the search below would climb to the parents and could return a base
    // class's static constructor as this class's own.
    if (!klass->hasStaticConstructor)
        return nullptr;
    return GetMethodFromNameFlags(klass, ".cctor", -1, kMethodAttrSpecialName);
}

const TavrecImage* Image::GetCorlib()
{
    // Needs the core class table filled first, as objectClass is dereferenced unchecked.
    return g_CoreClasses.objectClass->image;
}

const TavrecImage* Image::GetExecutingImage()
{
    std::vector<const TavrecImage*> images = NonCorlibImagesOnStack();
    return images.empty() ? GetCorlib() : images[0];
}

const TavrecImage* Image::GetCallingImage()
{
    std::vector<const TavrecImage*> images = NonCorlibImagesOnStack();
    // The second entry may be the same image as the first, when a method was called from its own
    // assembly. With fewer than two entries there is no outer caller, and the core library stands
    // in.
    return images.size() < 2 ? GetCorlib() : images[1];
}
}
