// Class initialisation: reference flags, static blocks, array classes and collector descriptors,
// plus assignability and lookups by name.

#include "libtavrec/vm/Class.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/ThreadStatics.h"
#include "libtavrec/vm/Type.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>

namespace tavrec::vm
{
namespace
{
// One recursive lock for the whole slow path: initialising a class initialises its element
// class, parent and value-type field classes under the same lock.
std::recursive_mutex s_InitializationLock;
// Guarded by s_InitializationLock. SetupFields adds a class once, when its static block is
// assigned.
std::vector<TavrecClass*> s_ClassesWithStatics;
// The vtable slot of Finalize in the object class, or -1 until that class has been initialised.
int32_t s_FinalizerSlot = -1;

constexpr size_t kWordSize = sizeof(void*);
constexpr int32_t kDescriptorBitmapWords = 4; // enough bits for every descriptor the collector takes

bool IsArrayKind(const TavrecClass* klass)
{
    uint8_t kind = Type::GetKind(&klass->byValueType);
    return kind == kTypeArray || kind == kTypeSzArray;
}

// A field's type with enums replaced by their underlying type.
const TavrecType* FieldStorageType(const TavrecType* type)
{
    return Type::GetUnderlyingType(type);
}

// The class of a value stored inline in its holder, which may itself contain references. Null for
// references and for primitive kinds such as Int32, which have nothing inside to look at.
TavrecClass* EmbeddedValueClass(const TavrecType* type)
{
    uint8_t kind = Type::GetKind(type);
    if (kind == kTypeValueType || kind == kTypeTypedByRef || (kind == kTypeGenericInst && Type::IsGenericInstanceOfValueType(type)))
        return Type::GetClass(type);
    return nullptr;
}

// A reference typed so that it admits only objects that hold no references.
bool IsPointerFreeReferenceType(const TavrecType* type)
{
    // A string or an int[] qualifies. A string[] does not, because its elements are references
    // themselves.
    const uint8_t kind = Type::GetKind(type);
    if (kind == kTypeString)
        return true;
    if (kind != kTypeSzArray && kind != kTypeArray)
        return false;
    TavrecClass* element = Type::GetClassOrElementClass(type);
    if (element == nullptr || !element->isValueType || element->initializationPending)
        return false; // a cycle through the element's fields: assume references
    Class::EnsureInitialized(element);
    return element->hasReferences == 0;
}

// Works out whether instances hold references and whether those lead only to pointer-free objects,
// then sets up static and thread-static storage. The parent must be initialised already, since its
// two flags are the starting point. InitializeSlow runs this once per class; a second run would
// list the class twice and could replace its static block.
void SetupFields(TavrecClass* klass)
{
    bool onlyToPointerFree = true;
    if (klass->parent != nullptr)
    {
        klass->hasReferences |= klass->parent->hasReferences;
        // A parent without references puts no limit on the result; one with references passes its
        // own answer down.
        onlyToPointerFree = !klass->parent->hasReferences || klass->parent->referencesOnlyToPointerFree;
    }
    // A definition has no instances: its fields are laid out per instance.
    if (klass->genericContainer != nullptr)
        return;
    for (uint16_t i = 0; i < klass->fieldCount; ++i)
    {
        const TavrecField* field = klass->fields[i];
        if (field->type->attributes & kFieldAttrStatic)
            continue;
        const TavrecType* type = FieldStorageType(field->type);
        bool holdsReferences = Type::IsReference(type);
        // An instance holding only text is carved from a region (Object::AllocateForClass), where a
        // dead one keeps what it holds while the region lives: text stays small, where an array of
        // numbers (a list's storage, a stream's buffer) may not.
        if (holdsReferences)
            onlyToPointerFree = onlyToPointerFree && Type::GetKind(type) == kTypeString;
        else
        {
            TavrecClass* valueClass = EmbeddedValueClass(type);
            // A value type with a field of its own type would otherwise start initialising itself
            // again.
            if (valueClass != nullptr && valueClass != klass)
            {
                if (valueClass->initializationPending)
                {
                    holdsReferences = true; // a cycle through value-type fields: assume references
                    onlyToPointerFree = false;
                }
                else
                {
                    Class::EnsureInitialized(valueClass);
                    holdsReferences = valueClass->hasReferences != 0;
                    onlyToPointerFree = onlyToPointerFree && (!holdsReferences || valueClass->referencesOnlyToPointerFree);
                }
            }
        }
        if (holdsReferences)
            klass->hasReferences = 1;
    }
    // Set only together with hasReferences: a class without references leaves it 0, although
    // onlyToPointerFree is still true for it.
    klass->referencesOnlyToPointerFree = klass->hasReferences && onlyToPointerFree;
    if (klass->staticFieldsSize > 0)
    {
        // Storage supplied with the record is used when there is some. Otherwise the block is
        // uncollectable, so it stays allocated without any managed reference to it.
        klass->staticFields =
            klass->staticFieldsStorage != nullptr ? klass->staticFieldsStorage : gc::AllocateUncollectable(klass->staticFieldsSize);
        s_ClassesWithStatics.push_back(klass);
    }
    if (klass->threadStaticFieldsSize > 0)
        klass->threadStaticIndex = ThreadStatics::Register(klass->threadStaticFieldsSize);
}

// The class by which array casts compare elements. Enums are replaced by their underlying type and
// unsigned integers by signed ones, with SByte going to Byte, so UInt32[] and an array of an Int32
// enum both compare as Int32.
TavrecClass* CastClassOf(TavrecClass* element)
{
    TavrecClass* start = element->isEnum ? element->elementClass : element;
    const CoreClassTable& core = g_CoreClasses;
    if (start == core.sbyteClass)
        return core.byteClass;
    if (start == core.uint16Class)
        return core.int16Class;
    if (start == core.uint32Class)
        return core.int32Class;
    if (start == core.uint64Class)
        return core.int64Class;
    if (start == core.intPtrClass || start == core.uintPtrClass)
        return core.int32Class;
    return start;
}

// Completes an array class from its element class. It runs after SetupFields and overwrites the
// reference flags found there, because what an array holds depends on its elements and not on its
// fields.
void SetupArrayClass(TavrecClass* klass)
{
    TavrecClass* element = klass->elementClass;
    // Records made at run time have their name already; a second would lose the first.
    if (klass->name == nullptr)
        klass->name = Array::MakeArrayClassName(element, klass->rank);
    klass->castClass = CastClassOf(element);
    if (element->isEnum && element->rank == 0)
        klass->elementSize = element->elementSize;
    Class::EnsureInitialized(element);
    // For example, string[] gets both flags, object[] only hasReferences, and int[] neither.
    if (Type::IsReference(&element->byValueType))
    {
        klass->hasReferences = 1;
        klass->referencesOnlyToPointerFree = IsPointerFreeReferenceType(&element->byValueType);
    }
    else
    {
        klass->hasReferences = element->hasReferences;
        klass->referencesOnlyToPointerFree = element->hasReferences && element->referencesOnlyToPointerFree;
    }
}

// Sets one bit for each word of an instance that holds a reference, following parents and
// descending into embedded values. base is added to every field offset. highest ends as the
// largest word index seen and must start at -1.
void MarkReferenceWords(const TavrecClass* klass, uintptr_t* bitmap, int32_t& highest, int32_t base)
{
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
    {
        for (uint16_t i = 0; i < c->fieldCount; ++i)
        {
            const TavrecField* field = c->fields[i];
            if (field->type->attributes & (kFieldAttrStatic | kFieldAttrHasRva))
                continue;
            int32_t offset = field->offset + base;
            const TavrecType* type = FieldStorageType(field->type);
            if (Type::GetKind(type) > kTypeSzArray)
                continue;
            if (Type::IsReference(type))
            {
                int32_t word = offset / static_cast<int32_t>(kWordSize);
                // Words beyond the bitmap are not marked but still raise highest, so the caller's
                // length shows that the object reaches further than the bits do.
                if (word < kDescriptorBitmapWords * 64)
                    bitmap[word / 64] |= uintptr_t{1} << (word % 64);
                if (word > highest)
                    highest = word;
            }
            else if (TavrecClass* valueClass = EmbeddedValueClass(type))
            {
                Class::EnsureInitialized(valueClass);
                // Offsets in a value class count an object header that embedded data lacks, so the
                // header is taken off the base. With a 16-byte header and 8-byte words, a
                // reference at offset 16 of a value stored at offset 24 is at 16 + 24 - 16 = 24,
                // word 3.
                if (valueClass->hasReferences)
                    MarkReferenceWords(valueClass, bitmap, highest, offset - static_cast<int32_t>(kObjectHeaderSize));
            }
        }
    }
}
}

uintptr_t Class::ComputeCollectorDescriptor(TavrecClass* klass)
{
    uintptr_t bitmap[kDescriptorBitmapWords] = {};
    int32_t highest = -1;
    MarkReferenceWords(klass, bitmap, highest, 0);
    // The layout of strings and arrays depends on their length, so no fixed bitmap of the class
    // can describe them.
    if (klass == g_CoreClasses.stringClass || klass->rank != 0)
        return 0;
    // highest + 1 is the number of words covered, which is 0 when no reference was found.
    return gc::MakeDescriptorForObject(bitmap, highest + 1);
}

// Brings a class to its usable state in dependency order: element class, parent, fields, array
// data, collector descriptor. Each step reads flags or sizes that the earlier ones wrote. Returns
// 1 whenever it returns; a record without a name ends the process.
int32_t Class::InitializeSlow(TavrecClass* klass)
{
    std::lock_guard<std::recursive_mutex> lock(s_InitializationLock);
    // Tested again under the lock, since another thread may have finished the class while this one
    // waited.
    if (IsInitialized(klass))
        return 1;
    if (klass->name == nullptr)
    {
        // The zero record of a C++ type no ManagedClass declares: a fault of the managed code.
        std::fprintf(stderr, "managed code uses a class that was never declared (record %p)\n", static_cast<void*>(klass));
        std::abort();
    }
    // The recursive lock lets this thread back in, so it does not stop cycles. SetupFields and
    // IsPointerFreeReferenceType test this mark before they initialise a class they come across,
    // and assume references when it is set.
    klass->initializationPending = 1;
    if (IsArrayKind(klass) && klass->elementClass != nullptr)
        EnsureInitialized(klass->elementClass);
    if (klass->parent != nullptr)
        EnsureInitialized(klass->parent);
    if (!klass->fieldsSetUp)
    {
        SetupFields(klass);
        klass->fieldsSetUp = 1;
    }
    if (klass->rank != 0)
        SetupArrayClass(klass);
    if (klass == g_CoreClasses.objectClass)
    {
        // Other classes reach the object class through their parents, so the slot is known before
        // a derived class finishes initialising.
        for (uint16_t slot = 0; slot < klass->vtableCount; ++slot)
            if (std::strcmp(klass->vtable[slot]->name, "Finalize") == 0)
                s_FinalizerSlot = slot;
    }
    // A generic definition has no instances and so gets no descriptor.
    if (klass->genericContainer == nullptr)
        klass->collectorDescriptor = ComputeCollectorDescriptor(klass);
    klass->initializationPending = 0;
    // Publishes every field written above to the lock-free fast path.
    std::atomic_ref<uint8_t>(klass->initialized).store(1, std::memory_order_release);
    return 1;
}

const TavrecMethod* Class::GetFinalizer(TavrecClass* klass)
{
    // Also initialises the parents, which is what sets s_FinalizerSlot.
    EnsureInitialized(klass);
    if (!klass->hasFinalizer || s_FinalizerSlot < 0 || s_FinalizerSlot >= klass->vtableCount)
        return nullptr;
    // Relies on derived vtables keeping the object class's slots in place, so the same index gives
    // the most derived override.
    return klass->vtable[s_FinalizerSlot];
}

std::vector<TavrecClass*> Class::GetClassesWithStatics()
{
    // The list is copied under the lock, so the caller can walk its copy while other threads go on
    // initialising classes.
    std::lock_guard<std::recursive_mutex> lock(s_InitializationLock);
    return s_ClassesWithStatics;
}

const char* Class::GetImageName(const TavrecClass* klass)
{
    return klass->image != nullptr ? klass->image->name : "";
}

const TavrecType* Class::GetElementType(const TavrecClass* klass)
{
    // A class that names itself as its element class has no separate element, and gives null like
    // one with none.
    if (klass->elementClass == klass || klass->elementClass == nullptr)
        return nullptr;
    return &klass->elementClass->byValueType;
}

uint32_t Class::GetValueDataSize(const TavrecClass* klass)
{
    // instanceSize includes the object header: 20 bytes with a 16-byte header leave 4 bytes of
    // data. Meant for value types, whose data is stored without a header in fields and arrays.
    return klass->instanceSize - static_cast<uint32_t>(kObjectHeaderSize);
}

bool Class::IsUIntPtr(const TavrecClass* klass)
{
    return klass != nullptr && klass == g_CoreClasses.uintPtrClass;
}

bool Class::HasParent(const TavrecClass* klass, const TavrecClass* candidate)
{
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        if (c == candidate)
            return true;
    return false;
}

bool Class::IsNullable(const TavrecClass* klass)
{
    // The table entry is tested for null first, so an unfilled table makes nothing nullable.
    return klass->genericClass != nullptr && g_CoreClasses.nullableClass != nullptr &&
           klass->genericClass->typeDefinition == g_CoreClasses.nullableClass;
}

TavrecClass* Class::GetNullableArgument(const TavrecClass* klass)
{
    // Call only when IsNullable holds: genericClass is followed without a check.
    return Type::GetClass(klass->genericClass->context.classInstance->typeArguments[0]);
}

int32_t Class::GetInterfaceOffset(const TavrecClass* klass, const TavrecClass* interfaceClass)
{
    for (uint16_t i = 0; i < klass->interfaceOffsetCount; ++i)
        if (klass->interfaceOffsets[i].interfaceClass == interfaceClass)
            return klass->interfaceOffsets[i].offset;
    return -1;
}

namespace
{
// Maps an integer kind to the signed class of the same width, so that arrays differing only in
// sign compare equal. Other kinds, such as floating point, give null and must match exactly.
TavrecClass* NormalizedIntegerClass(uint8_t kind)
{
    const CoreClassTable& core = g_CoreClasses;
    switch (kind)
    {
    case kTypeI1:
    case kTypeU1:
        return core.sbyteClass;
    case kTypeI2:
    case kTypeU2:
        return core.int16Class;
    case kTypeI4:
    case kTypeU4:
        return core.int32Class;
    case kTypeI8:
    case kTypeU8:
        return core.int64Class;
    case kTypeI:
    case kTypeU:
        return core.intPtrClass;
    default:
        return nullptr;
    }
}

// Looks only at the class's own list; CanAssignFrom visits the parents itself.
bool ListsInterface(const TavrecClass* klass, const TavrecClass* interfaceClass)
{
    for (uint16_t i = 0; i < klass->interfaceCount; ++i)
        if (klass->interfaces[i] == interfaceClass)
            return true;
    return false;
}
}

// Whether a source reference can be stored as target. Each pass either decides or peels one layer
// from the classes, an array rank or a Nullable, and goes round again. Nested arrays are therefore
// compared level by level without recursion.
bool Class::CanAssignFrom(TavrecClass* target, TavrecClass* source)
{
    for (;;)
    {
        if (target == source)
            return true;
        if (!target->isInterface)
        {
            if (target->rank > 0)
            {
                if (source->rank != target->rank)
                    return false;
                // Ranks match, so the elements decide. string[] to object[] continues with string
                // and object and succeeds; int[] to object[] stops at the value-type comparison
                // below and fails, because its elements are not references.
                target = target->castClass;
                source = source->castClass;
                if (target == nullptr || source == nullptr)
                    return false;
                if (!source->isValueType)
                    continue;
                TavrecClass* normalizedTarget = NormalizedIntegerClass(Type::GetKind(&target->byValueType));
                if (normalizedTarget != nullptr)
                    target = normalizedTarget;
                TavrecClass* expected = NormalizedIntegerClass(Type::GetKind(&source->byValueType));
                // Value elements need the same class after normalising: UInt32 and Int32 agree,
                // Int32 and Int64 do not.
                return target == (expected != nullptr ? expected : source);
            }
            // Decided before the parent walk, because an interface as source need not have the
            // object class among its parents.
            if (target == g_CoreClasses.objectClass)
                return true;
            // A nullable target accepts what its argument accepts, so Int32 can be assigned to
            // Nullable<Int32>.
            if (IsNullable(target))
            {
                target = GetNullableArgument(target);
                continue;
            }
        }
        // Likewise a nullable source counts as its argument, which is how Nullable<Int32> matches
        // an interface of Int32.
        if (IsNullable(source))
        {
            source = GetNullableArgument(source);
            continue;
        }
        // A class is never among a class's interfaces: only an interface target needs their lists.
        if (!target->isInterface)
        {
            for (const TavrecClass* c = source; c != nullptr; c = c->parent)
                if (c == target)
                    return true;
            return false;
        }
        // Interfaces are listed per class, so one implemented by a base class is found only by
        // walking up.
        for (const TavrecClass* c = source; c != nullptr; c = c->parent)
            if (c == target || ListsInterface(c, target))
                return true;
        return false;
    }
}

namespace
{
// FromName's index of an image's top-level classes by namespace and name, made at the image's first
// lookup from its class list (final once the image is registered; the first of a name wins, as in
// the search it replaces). The content writer looks up every component's class by name, and
// searching the lists was a twentieth of its time.
struct ClassNameKey
{
    // Views, not copies. Keys kept in the index point at the names in the class records, which
    // must outlive it; a key made for a lookup points at the caller's text.
    std::string_view nameSpace, name;
    bool operator==(const ClassNameKey&) const = default;
};
struct ClassNameHash
{
    size_t operator()(const ClassNameKey& key) const
    {
        // Multiplying one half keeps the order significant, so swapping namespace and name
        // generally gives another hash. Overflow wraps harmlessly.
        return std::hash<std::string_view>{}(key.name) * 31 + std::hash<std::string_view>{}(key.nameSpace);
    }
};
struct ClassNameIndex
{
    TavrecClass* const* classes = nullptr; // the list indexed: another is indexed afresh
    gc::ScannedMap<ClassNameKey, TavrecClass*, ClassNameHash> byName;
};
// Never destroyed: a lookup may come from another static's destructor.
std::shared_mutex& NameIndexLock()
{
    static auto* lock = new std::shared_mutex;
    return *lock;
}
gc::ScannedMap<const TavrecImage*, ClassNameIndex>& NameIndexes()
{
    static auto* indexes = new gc::ScannedMap<const TavrecImage*, ClassNameIndex>;
    return *indexes;
}

// Looks a class up under the shared lock when the image's index is current, else builds the index
// under the exclusive lock and searches it there.
TavrecClass* FindInNameIndex(const TavrecImage* image, const char* nameSpace, const char* name)
{
    const ClassNameKey key{nameSpace, name};
    auto& indexes = NameIndexes();
    {
        // The block ends the shared lock before the exclusive one is taken; asking for both on one
        // thread would deadlock.
        std::shared_lock lock(NameIndexLock());
        const auto index = indexes.find(image);
        if (index != indexes.end() && index->second.classes == image->classes)
        {
            const auto found = index->second.byName.find(key);
            return found != index->second.byName.end() ? found->second : nullptr;
        }
    }
    std::unique_lock lock(NameIndexLock());
    ClassNameIndex& index = indexes[image];
    // Tested again, because another thread may have built the index between the two locks. A new
    // entry has classes null and so always differs here, as FromName turns away images without a
    // list.
    if (index.classes != image->classes)
    {
        index.classes = image->classes;
        // Entries from a replaced list must go, or emplace would keep the old class for a name
        // present in both.
        index.byName.clear();
        // The list ends with a null entry. Nested classes are left out, so looking one up by its
        // own name gives null.
        for (TavrecClass** c = image->classes; *c != nullptr; ++c)
            if ((*c)->declaringClass == nullptr)
                index.byName.emplace(ClassNameKey{(*c)->nameSpace, (*c)->name}, *c);
    }
    const auto found = index.byName.find(key);
    return found != index.byName.end() ? found->second : nullptr;
}
}

TavrecClass* Class::FromName(const TavrecImage* image, const char* nameSpace, const char* name)
{
    // nameSpace and name must not be null, as views are made from them; a class without a
    // namespace is looked up with "".
    if (image == nullptr || image->classes == nullptr)
        return nullptr;
    return FindInNameIndex(image, nameSpace, name);
}

// Searches the class and then its parents, so an override is found before the method it overrides.
// A negative parameterCount accepts any number of parameters; among overloads the first in the
// class's list wins.
const TavrecMethod* Class::GetMethodFromName(const TavrecClass* klass, const char* name, int32_t parameterCount)
{
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->methodCount; ++i)
        {
            const TavrecMethod* method = c->methods[i];
            if (std::strcmp(method->name, name) == 0 && (parameterCount < 0 || method->parameterCount == parameterCount))
                return method;
        }
    return nullptr;
}

const TavrecField* Class::GetFieldFromName(const TavrecClass* klass, const char* name)
{
    // The most derived field of a name hides those of its parents. Static and instance fields are
    // found alike.
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->fieldCount; ++i)
            if (std::strcmp(c->fields[i]->name, name) == 0)
                return c->fields[i];
    return nullptr;
}

const TavrecType* Method::GetParamType(const TavrecMethod* method, uint32_t index)
{
    if (index >= method->parameterCount)
        return nullptr;
    return method->parameters[index].type;
}

const TavrecGenericContext* Method::GetGenericContext(const TavrecMethod* method)
{
    // genericMethodOrContainer is a single pointer with two uses: a generic method record when
    // isInflated is set, a container when the method is generic. The flag must be tested before
    // the cast.
    if (!method->isInflated)
        return nullptr;
    return &static_cast<const TavrecGenericMethod*>(method->genericMethodOrContainer)->context;
}

const TavrecMethod* Method::GetGenericDefinition(const TavrecMethod* method)
{
    if (!method->isInflated)
        return nullptr;
    return static_cast<const TavrecGenericMethod*>(method->genericMethodOrContainer)->methodDefinition;
}

const TavrecGenericContainer* Method::GetGenericContainer(const TavrecMethod* method)
{
    if (!method->isGeneric)
        return nullptr;
    return static_cast<const TavrecGenericContainer*>(method->genericMethodOrContainer);
}
}
