// Structural hashes, the process-wide metadata caches and the method address table.

#include "libtavrec/vm/MetadataCache.h"

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/utils/StringUtils.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace tavrec::vm
{
namespace
{
// Hash arithmetic is on uint32_t, so products wrap modulo 2^32 by definition and overflow needs no
// care.
constexpr uint32_t kMultiplier = 486187739u;

uint32_t NameHash(const char* name)
{
    return static_cast<uint32_t>(utils::StringHash(name));
}

// Valid only for pointer and vector types, whose data is the element type itself; a general array
// keeps a TavrecArrayType there.
const TavrecType* ElementOf(const TavrecType* type)
{
    return static_cast<const TavrecType*>(type->data);
}

const TavrecClass* ClassData(const TavrecType* type)
{
    return static_cast<const TavrecClass*>(type->data);
}
}

// Types that TypeEquals accepts as equal must hash alike, or the caches below would hold
// duplicates. The hash may be coarser than equality: classes count by name alone, so two classes
// with one name in different namespaces collide and are told apart by TypeEquals. Attributes enter
// neither function.
uint32_t TypeHash(const TavrecType* type)
{
    uint32_t base = type->kind * kMultiplier + type->byReference;
    switch (type->kind)
    {
    case kTypeValueType:
    case kTypeClass:
        return base * kMultiplier + NameHash(ClassData(type)->name);
    case kTypePointer:
    case kTypeSzArray:
        return base * kMultiplier + TypeHash(ElementOf(type));
    case kTypeGenericInst:
    {
        const TavrecGenericClass* genericClass = Type::GetGenericClass(type);
        uint32_t hash = base * kMultiplier + NameHash(genericClass->typeDefinition->name);
        const TavrecGenericInstance* arguments = genericClass->context.classInstance;
        // The running hash is multiplied before each argument is added, so argument order matters:
        // <int, string> and <string, int> normally land on different values.
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgumentCount; ++i)
            hash = hash * kMultiplier + TypeHash(arguments->typeArguments[i]);
        return hash;
    }
    // General arrays and type or method parameters end here too, hashed by kind and by-reference
    // bit only. Arrays of different rank or element type therefore share a hash and rely on
    // TypeEquals.
    default:
        return base;
    }
}

// Structural comparison: two separately allocated records for the same type are equal. Element
// types are followed by looping with a and b replaced, so int[][] against int[][] takes three
// rounds; only generic instances recurse, through GenericInstanceEquals. The by-reference bit is
// compared again at every level.
bool TypeEquals(const TavrecType* a, const TavrecType* b)
{
    for (;;)
    {
        if (a->kind != b->kind || a->byReference != b->byReference)
            return false;
        switch (a->kind)
        {
        case kTypeValueType:
        case kTypeClass:
        case kTypeVar:
        case kTypeMethodVar:
            // These kinds compare by identity of the class or parameter record, so a type
            // parameter equals only the same parameter of the same owner, not one with the same
            // number elsewhere.
            return a->data == b->data;
        case kTypeArray:
        {
            const auto* arrayA = static_cast<const TavrecArrayType*>(a->data);
            const auto* arrayB = static_cast<const TavrecArrayType*>(b->data);
            // Rank and element type decide; the sizes and lower bounds in the array record play no
            // part.
            if (arrayA->rank != arrayB->rank)
                return false;
            a = arrayA->elementType;
            b = arrayB->elementType;
            continue;
        }
        case kTypePointer:
        case kTypeSzArray:
            a = ElementOf(a);
            b = ElementOf(b);
            continue;
        case kTypeGenericInst:
        {
            const TavrecGenericClass* classA = Type::GetGenericClass(a);
            const TavrecGenericClass* classB = Type::GetGenericClass(b);
            return TypeEquals(&classA->typeDefinition->byValueType, &classB->typeDefinition->byValueType) &&
                   GenericInstanceEquals(classA->context.classInstance, classB->context.classInstance);
        }
        default:
            // Kinds fully described by their code are equal once the kinds match. A kind outside
            // this list compares unequal even to itself, so a key built on it would never be found
            // again.
            return (a->kind >= kTypeVoid && a->kind <= kTypeString) || a->kind == kTypeTypedByRef || a->kind == kTypeI ||
                   a->kind == kTypeU || a->kind == kTypeObject;
        }
    }
}

// Starts from the count and folds the arguments in order: one argument t gives TypeHash(t) + 1 *
// kMultiplier. An empty instance gives 0.
uint32_t GenericInstanceHash(const TavrecGenericInstance* instance)
{
    uint32_t hash = instance->typeArgumentCount;
    for (uint32_t i = 0; i < instance->typeArgumentCount; ++i)
        hash = TypeHash(instance->typeArguments[i]) + hash * kMultiplier;
    return instance->typeArgumentCount == 0 ? 0 : hash;
}

bool GenericInstanceEquals(const TavrecGenericInstance* a, const TavrecGenericInstance* b)
{
    // Covers two null instances as well, which count as equal; the next test then rejects a single
    // null.
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr || a->typeArgumentCount != b->typeArgumentCount)
        return false;
    for (uint32_t i = 0; i < a->typeArgumentCount; ++i)
        if (!TypeEquals(a->typeArguments[i], b->typeArguments[i]))
            return false;
    return true;
}

// The class part is multiplied once more, so the same instance on the class side and on the method
// side gives different sums. A null instance and an empty one both add 0, yet GenericContextEquals
// keeps them apart.
uint32_t GenericContextHash(const TavrecGenericContext* context)
{
    return (context->classInstance != nullptr ? GenericInstanceHash(context->classInstance) * kMultiplier : 0) +
           (context->methodInstance != nullptr ? GenericInstanceHash(context->methodInstance) : 0);
}

bool GenericContextEquals(const TavrecGenericContext* a, const TavrecGenericContext* b)
{
    return GenericInstanceEquals(a->classInstance, b->classInstance) && GenericInstanceEquals(a->methodInstance, b->methodInstance);
}

uint32_t GenericClassHash(const TavrecGenericClass* genericClass)
{
    return TypeHash(&genericClass->typeDefinition->byValueType) * kMultiplier + GenericContextHash(&genericClass->context);
}

bool GenericClassEquals(const TavrecGenericClass* a, const TavrecGenericClass* b)
{
    return a->typeDefinition == b->typeDefinition && GenericContextEquals(&a->context, &b->context);
}

// Tokens can coincide between images, which only costs a collision: GenericMethodEquals compares
// the definition's address.
uint32_t GenericMethodHash(const TavrecGenericMethod* genericMethod)
{
    return genericMethod->methodDefinition->token * kMultiplier + GenericContextHash(&genericMethod->context);
}

bool GenericMethodEquals(const TavrecGenericMethod* a, const TavrecGenericMethod* b)
{
    return a->methodDefinition == b->methodDefinition && GenericContextEquals(&a->context, &b->context);
}

// Recursive because GenericMethod::GetMethod holds it while it calls GetGenericMethod,
// GetSharedInvoker and, for methods its sharing data refers to, itself; all of these take the lock
// again.
std::recursive_mutex& TypeCreationLock()
{
    static std::recursive_mutex lock;
    return lock;
}

namespace
{
// One type serves as both hasher and equality of a set, so the pair cannot be mismatched. The sets
// store pointers but compare the records behind them: a record's hashed fields must not change
// once it is inserted. The cachedClass and method fields are not hashed, so they can be filled in
// later.
template <class T, uint32_t (*Hash)(const T*), bool (*Equals)(const T*, const T*)>
struct RecordTraits
{
    size_t operator()(const T* record) const { return Hash(record); }
    bool operator()(const T* a, const T* b) const { return Equals(a, b); }
};
using InstanceTraits = RecordTraits<TavrecGenericInstance, GenericInstanceHash, GenericInstanceEquals>;
using InstanceSet = std::unordered_set<const TavrecGenericInstance*, InstanceTraits, InstanceTraits>;
using GenericClassTraits = RecordTraits<TavrecGenericClass, GenericClassHash, GenericClassEquals>;
using GenericMethodTraits = RecordTraits<TavrecGenericMethod, GenericMethodHash, GenericMethodEquals>;

struct ArrayKey
{
    const TavrecType* elementType;
    uint32_t rank;
};
struct ArrayKeyTraits
{
    // The rank is mixed in because vectors and general arrays of one element type differ only
    // there; equal keys have equal ranks and structurally equal element types, hence equal hashes.
    size_t operator()(const ArrayKey& key) const { return key.rank * TypeHash(key.elementType); }
    bool operator()(const ArrayKey& a, const ArrayKey& b) const { return a.rank == b.rank && TypeEquals(a.elementType, b.elementType); }
};

// Every cache is a hash set that never shrinks, guarded by its own lock; records live for the process.
// They hold metadata records (classes, generic instances, methods) from the native heap, never
// collected objects, so standard containers may hold them.
struct Caches
{
    std::mutex arrayLock;
    std::unordered_map<ArrayKey, TavrecClass*, ArrayKeyTraits, ArrayKeyTraits> vectorClasses{10};
    std::unordered_map<ArrayKey, TavrecClass*, ArrayKeyTraits, ArrayKeyTraits> multiDimensionalClasses{10};
    // The vector class found for an element class: most lookups (every new T[n]) then take one
    // pointer's probe instead of hashing and comparing the element type.
    std::unordered_map<const TavrecClass*, TavrecClass*> vectorClassOfElement{10};

    std::mutex reflectionInstanceLock;
    InstanceSet reflectionInstances{10};

    std::mutex genericClassLock;
    std::unordered_set<TavrecGenericClass*, GenericClassTraits, GenericClassTraits> genericClasses{10};

    // The generic-metadata lock guards the main instance set and the native method map.
    std::recursive_mutex genericMetadataLock;
    InstanceSet instances{10};
    std::map<TavrecMethodPointer, const TavrecMethod*> nativeMethods;

    // Guarded by the type-creation lock.
    std::unordered_set<TavrecGenericMethod*, GenericMethodTraits, GenericMethodTraits> genericMethods{10};
    // The registered tables are kept beside the set, since the set drops a record whose key is
    // already present, while CollectMethodsWithCode has to see them all. Entry t of the counts
    // below belongs to table t here. The tables are referenced, not copied, so they must stay
    // valid for the process.
    std::vector<TavrecGenericMethod* const*> genericMethodTables;
    std::vector<int32_t> genericMethodTableCounts;

    std::mutex classTableLock;
    std::vector<TavrecClass*> genericClassTable;
    // Cleared whenever classes are appended; the next FindGenericClassInstance sorts the table
    // under the same lock.
    bool genericClassTableSorted = false;

    // Has no lock of its own. SetMethodAddressTable replaces it whole and FindMethodCode returns
    // pointers into it, so it must be in place before lookups start and must not be replaced while
    // an answer is still in use.
    std::vector<MetadataCache::MethodCode> methodAddressTable;
};

Caches& GetCaches()
{
    static Caches* caches = new Caches(); // outlives every static destructor that may look something up
    return *caches;
}

// Copies the list of type pointers, not the types, so the types themselves must live as long as
// the caches. The single spare slot for a count of 0 keeps typeArguments from depending on what
// calloc(0) returns.
const TavrecGenericInstance* CopyInstance(const TavrecType* const* types, uint32_t count)
{
    auto* instance = static_cast<TavrecGenericInstance*>(std::calloc(1, sizeof(TavrecGenericInstance)));
    auto** copy = static_cast<const TavrecType**>(std::calloc(count == 0 ? 1 : count, sizeof(TavrecType*)));
    std::copy(types, types + count, copy);
    instance->typeArgumentCount = count;
    instance->typeArguments = copy;
    return instance;
}

// The caller holds the lock of the set. The stack key borrows the caller's list for the search
// only; the heap copy is made on a miss, so a hit allocates no record and the caller may discard
// its list in both cases.
const TavrecGenericInstance* LookupOrAdd(InstanceSet& set, const TavrecType* const* types, uint32_t count)
{
    TavrecGenericInstance key{count, const_cast<const TavrecType**>(types)};
    auto found = set.find(&key);
    if (found != set.end())
        return *found;
    const TavrecGenericInstance* instance = CopyInstance(types, count);
    set.insert(instance);
    return instance;
}

ArrayKey KeyOf(TavrecClass* elementClass, uint32_t rank)
{
    // The key points into the element class's own record, so that class must never be freed while
    // a cached array class refers to it.
    return ArrayKey{&elementClass->byValueType, rank};
}
}

namespace MetadataCache
{
void RegisterCompiledTables(const TavrecCompiledTables& tables)
{
    RegisterClassTable(tables.genericClasses, tables.genericClassCount);
    RegisterArrayClasses(tables.arrayClasses, tables.arrayClassCount);
    RegisterArrayClassesMultiDimensional(tables.multiDimensionalArrayClasses, tables.multiDimensionalArrayClassCount);
    RegisterHashedTableA(tables.genericMethods, tables.genericMethodCount);
    RegisterHashedTableB(tables.genericInstances, tables.genericInstanceCount);
}

// Generic classes are entered twice for two kinds of lookup: their TavrecGenericClass records into
// the set used by GetGenericClass, and the classes themselves into the table searched by
// FindGenericClassInstance. AddGenericClass takes its own lock, so the table lock is taken only
// after that loop.
void RegisterClassTable(TavrecClass* const* table, int32_t count)
{
    Caches& caches = GetCaches();
    for (int32_t i = 0; i < count; ++i)
        if (table[i]->genericClass != nullptr && table[i]->genericClass->typeDefinition != nullptr)
            AddGenericClass(table[i]->genericClass);
    std::lock_guard<std::mutex> lock(caches.classTableLock);
    caches.genericClassTable.insert(caches.genericClassTable.end(), table, table + count);
    caches.genericClassTableSorted = false;
}

void RegisterArrayClasses(TavrecClass* const* table, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        AddArrayClass(table[i]);
}

void RegisterArrayClassesMultiDimensional(TavrecClass* const* table, int32_t count)
{
    RegisterArrayClasses(table, count);
}

void RegisterHashedTableA(TavrecGenericMethod* const* table, int32_t count)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    for (int32_t i = 0; i < count; ++i)
        caches.genericMethods.insert(table[i]); // an equal key already present keeps its record
    caches.genericMethodTables.push_back(table);
    caches.genericMethodTableCounts.push_back(count);
}

void RegisterHashedTableB(const TavrecGenericInstance* const* table, int32_t count)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.genericMetadataLock);
    for (int32_t i = 0; i < count; ++i)
        caches.instances.insert(table[i]);
}

// emplace keeps the class already stored under an equal key, so the first registration wins.
void AddArrayClass(TavrecClass* arrayClass)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.arrayLock);
    ArrayKey key = KeyOf(arrayClass->elementClass, arrayClass->rank);
    if (arrayClass->rank < 2)
        caches.vectorClasses.emplace(key, arrayClass);
    else
        caches.multiDimensionalClasses.emplace(key, arrayClass);
}

namespace
{
// Requires arrayLock. A rank-1 array with bounds is a different type from a vector, so bounded
// sends it to the other map although both have rank 1.
TavrecClass* FindArrayClassLocked(Caches& caches, TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    auto& cache = rank > 1 || bounded ? caches.multiDimensionalClasses : caches.vectorClasses;
    auto found = cache.find(KeyOf(elementClass, rank));
    return found != cache.end() ? found->second : nullptr;
}
}

// Only looks: null means that no such array class has been registered or made yet.
TavrecClass* FindArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.arrayLock);
    return FindArrayClassLocked(caches, elementClass, rank, bounded);
}

// Search and creation happen under one hold of arrayLock, so two threads asking for the same array
// get the same class. The lock is not recursive, so Array::MakeArrayClass must not come back into
// the array lookups of this cache.
TavrecClass* FindOrMakeArrayClass(TavrecClass* elementClass, uint32_t rank, bool bounded)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.arrayLock);
    const bool vector = rank == 1 && !bounded;
    if (vector)
    {
        auto known = caches.vectorClassOfElement.find(elementClass);
        if (known != caches.vectorClassOfElement.end())
            return known->second;
    }
    TavrecClass* found = FindArrayClassLocked(caches, elementClass, rank, bounded);
    if (found == nullptr)
    {
        // Zeroed memory gives unset pointers and flags a defined state before MakeArrayClass fills
        // the record.
        found = static_cast<TavrecClass*>(std::calloc(1, sizeof(TavrecClass)));
        Array::MakeArrayClass(found, elementClass, rank, bounded);
        auto& cache = rank > 1 || bounded ? caches.multiDimensionalClasses : caches.vectorClasses;
        cache.emplace(KeyOf(elementClass, rank), found);
    }
    // Reached on the first request for this element class, whether the vector was registered or
    // just made; later requests return from the shortcut above.
    if (vector)
        caches.vectorClassOfElement.emplace(elementClass, found);
    return found;
}

// Uses a set separate from that of InternGenericInstance, so equal arguments can have one record
// here and another there. Instances must therefore be compared with GenericInstanceEquals, not by
// address.
const TavrecGenericInstance* GetGenericInstance(const TavrecType* const* types, uint32_t count)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.reflectionInstanceLock);
    return LookupOrAdd(caches.reflectionInstances, types, count);
}

// The definition is matched by address and the instance by content, so any equal instance finds
// the same record. A new record keeps the instance pointer it was given, which must outlive it,
// and has no cachedClass yet.
TavrecGenericClass* GetGenericClass(TavrecClass* definition, const TavrecGenericInstance* classInstance)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.genericClassLock);
    TavrecGenericClass key{definition, {classInstance, nullptr}, nullptr};
    auto found = caches.genericClasses.find(&key);
    if (found != caches.genericClasses.end())
        return *found;
    auto* record = static_cast<TavrecGenericClass*>(std::calloc(1, sizeof(TavrecGenericClass)));
    record->typeDefinition = definition;
    record->context.classInstance = classInstance;
    caches.genericClasses.insert(record);
    return record;
}

void AddGenericClass(TavrecGenericClass* genericClass)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::mutex> lock(caches.genericClassLock);
    caches.genericClasses.insert(genericClass);
}

const TavrecGenericInstance* InternGenericInstance(const TavrecType* const* types, uint32_t count)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.genericMetadataLock);
    return LookupOrAdd(caches.instances, types, count);
}

TavrecClass* FindGenericClassInstance(TavrecClass* definition, const TavrecType* const* arguments, uint32_t count)
{
    Caches& caches = GetCaches();
    TavrecClass* answer = nullptr;
    {
        std::lock_guard<std::mutex> lock(caches.classTableLock);
        auto definitionOf = [](const TavrecClass* klass) { return klass->genericClass->typeDefinition; };
        std::vector<TavrecClass*>& table = caches.genericClassTable;
        if (!caches.genericClassTableSorted)
        {
            // Ordered by the address of the generic definition, so the instances of one definition
            // form a single run for lower_bound. The stable sort leaves each run in registration
            // order, so of several matches the earliest registered is returned.
            std::stable_sort(table.begin(), table.end(), [&](TavrecClass* a, TavrecClass* b) { return definitionOf(a) < definitionOf(b); });
            caches.genericClassTableSorted = true;
        }
        auto it = std::lower_bound(table.begin(), table.end(), definition,
                                   [&](TavrecClass* entry, const TavrecClass* wanted) { return definitionOf(entry) < wanted; });
        for (; it != table.end() && definitionOf(*it) == definition && answer == nullptr; ++it)
        {
            const TavrecGenericInstance* instance = (*it)->genericClass->context.classInstance;
            bool matches = true;
            // The test on i comes before arguments[i] is read, so an instance with more arguments
            // than the caller passed fails to match without reading past the caller's list.
            for (uint32_t i = 0; instance != nullptr && i < instance->typeArgumentCount && matches; ++i)
                matches = i < count && TypeEquals(instance->typeArguments[i], arguments[i]);
            if (matches)
                answer = *it;
        }
    }
    // Runs after the block has released classTableLock. That mutex cannot be taken twice by one
    // thread, so initialization under it could not look up another generic class.
    if (answer != nullptr)
        Class::EnsureInitialized(answer);
    return answer;
}

// The returned record may still lack its method; GenericMethod::GetMethod makes that on demand.
// Both instances are stored by pointer and must live for the process, as interned ones do.
TavrecGenericMethod* GetGenericMethod(const TavrecMethod* definition, const TavrecGenericInstance* classInstance,
                                      const TavrecGenericInstance* methodInstance)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    TavrecGenericMethod key{definition, {classInstance, methodInstance}, nullptr};
    auto found = caches.genericMethods.find(&key);
    if (found != caches.genericMethods.end())
        return *found;
    auto* record = static_cast<TavrecGenericMethod*>(std::calloc(1, sizeof(TavrecGenericMethod)));
    *record = key;
    caches.genericMethods.insert(record);
    return record;
}

// Instantiates a method with its own type arguments. For a method of an instantiated class, such
// as one of List<string>, the class arguments are taken from the declaring class and the search
// restarts from the generic definition, so the record's key names the open method plus both
// instances. The result is null when GetMethod cannot make the method.
const TavrecMethod* MakeGenericMethod(const TavrecMethod* method, const TavrecType* const* arguments, uint32_t count)
{
    const TavrecGenericInstance* methodInstance = InternGenericInstance(arguments, count);
    const TavrecGenericInstance* classInstance = nullptr;
    const TavrecMethod* definition = method;
    if (method->isInflated)
    {
        classInstance = method->declaringClass->genericClass != nullptr ? method->declaringClass->genericClass->context.classInstance : nullptr;
        definition = Method::GetGenericDefinition(method);
    }
    return GenericMethod::GetMethod(GetGenericMethod(definition, classInstance, methodInstance));
}

// Gives the instance whose compiled code can stand in for this one: reference arguments become
// object and the others stay, so <int, string> becomes <int, object>. Interning makes repeated
// calls return one record.
const TavrecGenericInstance* MakeSharedInstance(const TavrecGenericInstance* instance)
{
    if (instance == nullptr)
        return nullptr;
    std::vector<const TavrecType*> shared(instance->typeArguments, instance->typeArguments + instance->typeArgumentCount);
    for (const TavrecType*& type : shared)
        if (Type::IsReference(type))
            type = &g_CoreClasses.objectClass->byValueType;
    return InternGenericInstance(shared.data(), static_cast<uint32_t>(shared.size()));
}

namespace
{
const TavrecMethod* SharedMethod(const TavrecMethod* definition, const TavrecGenericContext* context)
{
    Caches& caches = GetCaches();
    // The shared instances are built before the type-creation lock is taken. Only existing records
    // are searched; nothing is added, and a found record may itself still have no method, so null
    // has two causes.
    TavrecGenericMethod key{definition, {MakeSharedInstance(context->classInstance), MakeSharedInstance(context->methodInstance)}, nullptr};
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    auto found = caches.genericMethods.find(&key);
    return found != caches.genericMethods.end() ? (*found)->method : nullptr;
}
}

TavrecMethodPointer GetSharedMethodPointer(const TavrecMethod* definition, const TavrecGenericContext* context)
{
    const TavrecMethod* method = SharedMethod(definition, context);
    return method != nullptr ? method->methodPointer : nullptr;
}

TavrecInvoker GetSharedInvoker(const TavrecMethod* definition, const TavrecGenericContext* context)
{
    const TavrecMethod* method = SharedMethod(definition, context);
    return method != nullptr ? method->invoker : nullptr;
}

const TavrecMethod* FindNativeMethod(TavrecMethodPointer address)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.genericMetadataLock);
    auto found = caches.nativeMethods.find(address);
    return found != caches.nativeMethods.end() ? found->second : nullptr;
}

// The first method added for an address stays; a later one for the same address is ignored.
void AddNativeMethod(TavrecMethodPointer address, const TavrecMethod* method)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.genericMetadataLock);
    caches.nativeMethods.emplace(address, method);
}

// Gathers methods of all loaded images first, then those of the registered generic tables. Generic
// methods created at run time are not in these tables; the code they run is that of a shared
// method found through SharedMethod.
std::vector<const TavrecMethod*> CollectMethodsWithCode()
{
    std::vector<const TavrecMethod*> methods;
    for (const TavrecAssembly* assembly : Assembly::GetLoadedList())
    {
        const TavrecImage* image = assembly->image;
        // The class list ends with null, and an image may have no list at all.
        for (TavrecClass** klass = image->classes; klass != nullptr && *klass != nullptr; ++klass)
            for (uint16_t i = 0; i < (*klass)->methodCount; ++i)
                if ((*klass)->methods[i]->methodPointer != nullptr)
                    methods.push_back((*klass)->methods[i]);
    }
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    for (size_t t = 0; t < caches.genericMethodTables.size(); ++t)
        for (int32_t i = 0; i < caches.genericMethodTableCounts[t]; ++i)
        {
            const TavrecMethod* method = caches.genericMethodTables[t][i]->method;
            if (method != nullptr && method->methodPointer != nullptr)
                methods.push_back(method);
        }
    return methods;
}

void BuildMethodAddressTable()
{
    SetMethodAddressTable(CollectMethodsWithCode());
}

// Builds and sorts the new table aside and installs it with one move. The input need not be
// sorted, and methods may share an address.
void SetMethodAddressTable(std::vector<const TavrecMethod*> methods)
{
    std::vector<MethodCode> table;
    table.reserve(methods.size() * 2);
    for (const TavrecMethod* method : methods)
    {
        table.push_back({reinterpret_cast<uintptr_t>(method->methodPointer), method, false});
        // A method with a distinct body gets a second entry, marked true, so an address in either
        // piece of code leads to the same method. Without the inequality test a method whose entry
        // is its body would be listed twice.
        if (method->bodyCode != 0 && method->bodyCode != reinterpret_cast<uintptr_t>(method->methodPointer))
            table.push_back({method->bodyCode, method, true});
    }
    std::stable_sort(table.begin(), table.end(), [](const MethodCode& a, const MethodCode& b) { return a.address < b.address; });
    GetCaches().methodAddressTable = std::move(table);
}

// Finds the last entry that starts at or below the address. With starts 0x100, 0x200 and 0x300,
// 0x250 gives the entry at 0x200, 0x50 gives null, 0x300 gives the last entry and 0x310 gives
// null. The answer means "nearest start below", since the table holds no method lengths.
const MethodCode* FindMethodCode(const void* address)
{
    const std::vector<MethodCode>& table = GetCaches().methodAddressTable;
    uintptr_t value = reinterpret_cast<uintptr_t>(address);
    if (table.empty() || value < table.front().address)
        return nullptr;
    auto after = std::upper_bound(table.begin(), table.end(), value,
                                  [](uintptr_t wanted, const MethodCode& code) { return wanted < code.address; });
    // The end of the last method is unknown: beyond its start only its exact start is answered.
    if (after == table.end() && value != table.back().address)
        return nullptr;
    // The check against the front entry ensures that after is not begin(), so stepping back is
    // valid. Where several methods share a start, this is the last of them.
    return &*(after - 1);
}

const TavrecMethod* FindMethodByAddress(const void* address)
{
    const MethodCode* code = FindMethodCode(address);
    return code != nullptr ? code->method : nullptr;
}
}

namespace GenericMetadata
{
namespace
{
// A shallow copy that is never freed: inflated types end up in metadata records that live for the
// process.
TavrecType* CopyType(const TavrecType* type)
{
    auto* copy = static_cast<TavrecType*>(std::malloc(sizeof(TavrecType)));
    *copy = *type;
    return copy;
}

const TavrecType* InflateParameterType(const TavrecType* type, const TavrecGenericInstance* instance)
{
    const auto* parameter = static_cast<const TavrecGenericParameter*>(type->data);
    // With no instance, or a number beyond its arguments, the parameter stays open and the
    // original record is returned.
    if (instance == nullptr || parameter->number >= instance->typeArgumentCount)
        return type;
    TavrecType* inflated = CopyType(instance->typeArguments[parameter->number]);
    // Attributes and the by-reference bit belong to the place where the parameter is used, not to
    // the argument: with T = int, a "ref T" parameter becomes "ref int". Writing to a copy leaves
    // the shared argument record unchanged.
    inflated->attributes = type->attributes;
    inflated->byReference = type->byReference;
    return inflated;
}
}

// Replaces type parameters throughout a type by the arguments of the context. The result may be
// the input itself or a new record, so callers must neither free nor modify it. With
// inflateMethodParameters false, only class parameters are replaced and method parameters stay
// open.
const TavrecType* InflateType(const TavrecType* type, const TavrecGenericContext* context, bool inflateMethodParameters)
{
    switch (type->kind)
    {
    case kTypeVar:
        return InflateParameterType(type, context->classInstance);
    case kTypeMethodVar:
        return inflateMethodParameters ? InflateParameterType(type, context->methodInstance) : type;
    case kTypeArray:
    {
        // The array record is copied before its element type is replaced, since the original
        // belongs to the open type. Sizes and lower bounds remain shared with it.
        auto* arrayType = static_cast<TavrecArrayType*>(std::malloc(sizeof(TavrecArrayType)));
        *arrayType = *static_cast<const TavrecArrayType*>(type->data);
        arrayType->elementType = InflateType(arrayType->elementType, context, inflateMethodParameters);
        TavrecType* copy = CopyType(type);
        copy->data = arrayType;
        return copy;
    }
    case kTypeGenericInst:
    {
        const TavrecGenericClass* genericClass = Type::GetGenericClass(type);
        const TavrecGenericInstance* arguments = genericClass->context.classInstance;
        std::vector<const TavrecType*> inflated;
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgumentCount; ++i)
            inflated.push_back(InflateType(arguments->typeArguments[i], context, inflateMethodParameters));
        // Arguments are inflated first, innermost types included, then interned, so that List<T[]>
        // with T = string leads to the one TavrecGenericClass record for List<string[]>, whichever
        // signature mentions it.
        const TavrecGenericInstance* interned = MetadataCache::InternGenericInstance(inflated.data(), static_cast<uint32_t>(inflated.size()));
        TavrecType* copy = CopyType(type);
        copy->data = MetadataCache::GetGenericClass(genericClass->typeDefinition, interned);
        return copy;
    }
    case kTypeSzArray:
    {
        TavrecType* copy = CopyType(type);
        copy->data = InflateType(static_cast<const TavrecType*>(type->data), context, inflateMethodParameters);
        return copy;
    }
    default:
        return type;
    }
}

// Custom attributes are not carried over: calloc leaves that pointer null in the copies.
TavrecParameter* InflateParameters(const TavrecParameter* parameters, uint32_t count, const TavrecGenericContext* context,
                                   bool inflateMethodParameters)
{
    auto* inflated = static_cast<TavrecParameter*>(std::calloc(count == 0 ? 1 : count, sizeof(TavrecParameter)));
    for (uint32_t i = 0; i < count; ++i)
    {
        inflated[i].name = parameters[i].name;
        inflated[i].position = parameters[i].position;
        inflated[i].token = parameters[i].token;
        inflated[i].type = InflateType(parameters[i].type, context, inflateMethodParameters);
    }
    return inflated;
}
}

namespace GenericMethod
{
// Looks at the method's own arguments only; those of the class are not examined. A method without
// any counts as true.
bool HasOnlyReferenceArguments(const TavrecGenericMethod* genericMethod)
{
    const TavrecGenericInstance* instance = genericMethod->context.methodInstance;
    if (instance == nullptr)
        return true;
    for (uint32_t i = 0; i < instance->typeArgumentCount; ++i)
        if (!Type::IsReference(instance->typeArguments[i]))
            return false;
    return true;
}

namespace
{
// Data of a sharing-data entry of kind 3: a generic method to instantiate in the context.
struct GenericMethodReference
{
    const TavrecMethod* definition;
    const TavrecGenericInstance* classInstance;
    const TavrecGenericInstance* methodInstance;
};

const TavrecGenericInstance* InflateInstance(const TavrecGenericInstance* instance, const TavrecGenericContext* context)
{
    if (instance == nullptr)
        return nullptr;
    std::vector<const TavrecType*> types;
    for (uint32_t i = 0; i < instance->typeArgumentCount; ++i)
        types.push_back(GenericMetadata::InflateType(instance->typeArguments[i], context, true));
    return MetadataCache::InternGenericInstance(types.data(), static_cast<uint32_t>(types.size()));
}

// Turns the definition's list of (kind, data) pairs, ended by a kind of 0, into a flat list for
// one instantiation. For example {1, T, 2, T[], 0} with T = string becomes {type string, class
// string[], null}: pair 0 fills slot 0 and pair 1 fills slot 1, so shared code can find its value
// by position.
const void* const* InflateSharingData(const void* const* list, const TavrecGenericContext* context)
{
    if (list == nullptr)
        return nullptr;
    std::vector<const void*> values;
    for (size_t i = 0; reinterpret_cast<uintptr_t>(list[i]) != 0; i += 2)
    {
        uintptr_t kind = reinterpret_cast<uintptr_t>(list[i]);
        const void* data = list[i + 1];
        if (kind == 1)
            values.push_back(GenericMetadata::InflateType(static_cast<const TavrecType*>(data), context, true));
        else if (kind == 2)
            values.push_back(Type::GetClass(GenericMetadata::InflateType(static_cast<const TavrecType*>(data), context, true)));
        else if (kind == 3)
        {
            const auto* reference = static_cast<const GenericMethodReference*>(data);
            TavrecGenericMethod* target = MetadataCache::GetGenericMethod(
                reference->definition, InflateInstance(reference->classInstance, context), InflateInstance(reference->methodInstance, context));
            // May make that method first, through a nested call on the type-creation lock already
            // held by GetMethod.
            values.push_back(GetMethod(target));
        }
    }
    // The extra zeroed slot is the terminating null.
    auto** copy = static_cast<const void**>(std::calloc(values.size() + 1, sizeof(void*)));
    std::copy(values.begin(), values.end(), copy);
    return copy;
}
}

// Makes the method record of an instantiation once and returns the same one afterwards. The record
// gets its own inflated signature but borrows code from the shared instantiation. The whole body
// runs under the type-creation lock, so two threads cannot each make a record.
const TavrecMethod* GetMethod(TavrecGenericMethod* genericMethod)
{
    std::lock_guard<std::recursive_mutex> lock(TypeCreationLock());
    if (genericMethod->method != nullptr)
        return genericMethod->method;
    // A method instantiated over a value type needs code of its own, which cannot be made here; it
    // is available only if its record already came with a method, as tested above.
    if (!HasOnlyReferenceArguments(genericMethod))
        return nullptr;
    const TavrecMethod* definition = genericMethod->methodDefinition;
    const TavrecGenericContext* context = &genericMethod->context;
    TavrecClass* declaring = definition->declaringClass;
    if (context->classInstance != nullptr)
    {
        TavrecGenericClass* genericClass = MetadataCache::GetGenericClass(declaring, context->classInstance);
        // Falls back to the open declaring class while the instantiated class has not been
        // created; this function does not create it.
        if (genericClass->cachedClass != nullptr)
            declaring = genericClass->cachedClass;
    }
    auto* method = static_cast<TavrecMethod*>(std::calloc(1, sizeof(TavrecMethod)));
    method->declaringClass = declaring;
    method->flags = definition->flags;
    method->implementationFlags = definition->implementationFlags;
    method->name = definition->name;
    method->isInflated = 1;
    method->returnType = GenericMetadata::InflateType(definition->returnType, context, true);
    method->parameterCount = definition->parameterCount;
    method->parameters = GenericMetadata::InflateParameters(definition->parameters, definition->parameterCount, context, true);
    method->genericMethodOrContainer = genericMethod;
    method->slot = 0;
    // Here only the class is instantiated, so the method may still be generic itself and keeps
    // that mark. With a method instance, isGeneric stays 0 from calloc, as the method is then
    // closed.
    if (context->methodInstance == nullptr)
    {
        method->isGeneric = definition->isGeneric;
        if (declaring->genericClass == nullptr)
            method->genericMethodOrContainer = definition->genericMethodOrContainer;
    }
    // Both are null when no shared instantiation has been compiled, so a returned record does not
    // guarantee callable code.
    method->invoker = MetadataCache::GetSharedInvoker(definition, context);
    method->methodPointer = MetadataCache::GetSharedMethodPointer(definition, context);
    method->genericSharingData = InflateSharingData(definition->genericSharingData, context);
    // Stored last, after all fields are set, because a non-null method is what later calls take as
    // finished.
    genericMethod->method = method;
    return method;
}
}
}
