// The reflection object caches and the attribute lists behind reflection objects.

#include "libtavrec/vm/Reflection.h"

#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/MetadataCache.h"

#include <cstring>
#include <mutex>
#include <utility>

namespace tavrec::vm::Reflection
{
namespace
{
using corlib::MonoType;

// Lookup goes by TypeHash and TypeEquals instead of the address, so separate records that compare
// equal share one Type object.
struct TypeRecordHash
{
    size_t operator()(const TavrecType* type) const { return TypeHash(type); }
};
struct TypeRecordEqual
{
    bool operator()(const TavrecType* a, const TavrecType* b) const { return TypeEquals(a, b); }
};

// Metadata pointers, first then second (a class, or null).
using ObjectKey = std::pair<const void*, const void*>;
// Only the first pointer is hashed. One member cached under two classes gives two keys with the
// same hash, told apart by comparing the whole pair.
struct ObjectKeyHash
{
    size_t operator()(const ObjectKey& key) const { return reinterpret_cast<uintptr_t>(key.first) >> 3; }
};

// Both caches live in scanned memory the collector never frees: every object stays reachable.
struct Caches
{
    std::recursive_mutex lock; // making one object makes others (its Type, its method)
    gc::ScannedMap<const TavrecType*, MonoType*, TypeRecordHash, TypeRecordEqual> types{10};
    gc::ScannedMap<ObjectKey, TavrecObjectHeader*, ObjectKeyHash> objects{10};
};

Caches& GetCaches()
{
    static Caches* caches = new Caches; // never destroyed: objects outlive static destruction
    return *caches;
}

// Finds or makes the object for a key. The lock is held from the lookup to the insertion, so two
// threads asking for one key get the same object. make may ask for other keys, but not for its
// own: that is stored only after make returns, so the request would recurse.
template <class T, class Make>
T* Cached(const void* first, const void* second, Make make)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.lock);
    auto found = caches.objects.find({first, second});
    // The cast is unchecked, so a given key has to be requested with the same T each time.
    if (found != caches.objects.end())
        return reinterpret_cast<T*>(found->second);
    T* object = make();
    // Inserted by key and not through the earlier iterator, as make may have added entries of its
    // own in the meantime.
    caches.objects.emplace(ObjectKey{first, second}, reinterpret_cast<TavrecObjectHeader*>(object));
    return object;
}

template <class T>
T* Allocate()
{
    return reinterpret_cast<T*>(Object::Allocate(ClassOf<T>()));
}

// The .NET names of instance constructors and static constructors.
bool IsConstructorName(const char* name)
{
    return std::strcmp(name, ".ctor") == 0 || std::strcmp(name, ".cctor") == 0;
}

// klass becomes the object's reflected type. The name is filled in only when named is set, which
// MethodObject does for the generic method kinds alone.
template <class T>
T* MakeMethodObject(const TavrecMethod* method, TavrecClass* klass, bool named)
{
    T* object = Allocate<T>();
    object->mhandle = method;
    if (named)
        object->name = String::New(method->name);
    object->reftype = TypeObjectForType(&klass->byValueType);
    return object;
}

// An exact class comparison: an object of a derived class answers null. The object itself must not
// be null, as its class word is read at once.
template <class T>
T* Is(TavrecObjectHeader* object)
{
    return object->klass == ClassOf<T>() ? reinterpret_cast<T*>(object) : nullptr;
}
}

// Builds the caches ahead of the first lookup; a later call finds them already there.
void InitializeObjectCache()
{
    GetCaches();
}

// Keeps its own map because types are matched by content. The object's _impl stays the first
// record seen, even when a later request passes a different but equal one. Makers running inside
// Cached call this with the lock already held, which the recursive mutex allows.
MonoType* TypeObjectForType(const TavrecType* type)
{
    Caches& caches = GetCaches();
    std::lock_guard<std::recursive_mutex> lock(caches.lock);
    auto found = caches.types.find(type);
    if (found != caches.types.end())
        return found->second;
    MonoType* object = Allocate<MonoType>();
    object->_impl = type;
    caches.types.emplace(type, object);
    return object;
}

corlib::ReflectionAssembly* AssemblyObject(const TavrecAssembly* assembly)
{
    return Cached<corlib::ReflectionAssembly>(assembly, nullptr, [&] {
        auto* object = Allocate<corlib::ReflectionAssembly>();
        object->_mono_assembly = assembly;
        return object;
    });
}

corlib::Module* ModuleObject(const TavrecImage* image)
{
    return Cached<corlib::Module>(image, nullptr, [&] {
        auto* object = Allocate<corlib::Module>();
        object->_impl = image;
        // The nested lookup takes the same lock again; an image without an assembly gets a null
        // reference here.
        object->assembly = image->assembly != nullptr ? AssemblyObject(image->assembly) : nullptr;
        object->fqname = String::New(image->name);
        object->name = String::New(image->name);
        return object;
    });
}

// The class is part of the key, so an inherited field requested through two classes yields two
// objects, each with its own klass.
corlib::MonoField* FieldObject(TavrecClass* klass, const TavrecField* field)
{
    return Cached<corlib::MonoField>(field, klass, [&] {
        auto* object = Allocate<corlib::MonoField>();
        object->klass = klass;
        object->fhandle = field;
        object->name = String::New(field->name);
        object->type = TypeObjectForType(field->type);
        // The attribute bits are stored on the field's type record, not on the field itself.
        object->attrs = static_cast<int32_t>(field->type->attributes);
        return object;
    });
}

TavrecObjectHeader* MethodObject(const TavrecMethod* method, TavrecClass* reflectedClass)
{
    bool constructor = IsConstructorName(method->name);
    // A method with type arguments of its own is cached under its declaring class, and
    // reflectedClass is ignored. A method inflated only through its class has no methodInstance
    // and takes the path below.
    if (method->isInflated && method->genericMethodOrContainer != nullptr && Method::GetGenericContext(method)->methodInstance != nullptr)
    {
        TavrecClass* declaring = method->declaringClass;
        return Cached<TavrecObjectHeader>(method, declaring, [&]() -> TavrecObjectHeader* {
            if (constructor)
                return MakeMethodObject<corlib::MonoGenericCMethod>(method, declaring, true);
            return MakeMethodObject<corlib::MonoGenericMethod>(method, declaring, true);
        });
    }
    // Null is replaced before the key is formed, so passing null and passing the declaring class
    // give the same object.
    TavrecClass* klass = reflectedClass != nullptr ? reflectedClass : method->declaringClass;
    return Cached<TavrecObjectHeader>(method, klass, [&]() -> TavrecObjectHeader* {
        if (constructor)
            return MakeMethodObject<corlib::MonoCMethod>(method, klass, false);
        return MakeMethodObject<corlib::MonoMethod>(method, klass, false);
    });
}

corlib::MonoProperty* PropertyObject(TavrecClass* klass, const TavrecProperty* property)
{
    return Cached<corlib::MonoProperty>(property, klass, [&] {
        auto* object = Allocate<corlib::MonoProperty>();
        object->klass = klass;
        object->prop = property;
        return object;
    });
}

corlib::MonoEvent* EventObject(TavrecClass* klass, const TavrecEvent* event)
{
    return Cached<corlib::MonoEvent>(event, klass, [&] {
        auto* object = Allocate<corlib::MonoEvent>();
        // Unlike the field and property objects, which store the class pointer, an event object
        // stores the class's Type object.
        object->klass = TypeObjectForType(&klass->byValueType);
        object->handle = event;
        return object;
    });
}

// With parameters, repeated calls return the same cached array, so a write to it is seen by every
// later caller. Without any, each call makes a new empty array.
ArrayOf<corlib::ParameterInfo*>* ParameterObjects(const TavrecMethod* method, TavrecClass* reflectedClass)
{
    if (method->parameterCount == 0)
        return ArrayOf<corlib::ParameterInfo*>::New(0);
    TavrecClass* klass = reflectedClass != nullptr ? reflectedClass : method->declaringClass;
    // One past the method record: the parameters' key differs from the method object's.
    const void* key = reinterpret_cast<const char*>(method) + 4;
    // The key is the method's address plus 4 bytes. For a method at 0x1000 it is 0x1004: both hash
    // to 0x200 but compare unequal. With equal keys, Cached would return the method object cast to
    // an array.
    return Cached<ArrayOf<corlib::ParameterInfo*>>(key, klass, [&] {
        // One method object serves as the member of all the parameters; CustomAttributesOf later
        // goes back through it to the method record.
        TavrecObjectHeader* member = MethodObject(method, klass);
        auto parameters = ArrayOf<corlib::ParameterInfo*>::New(method->parameterCount);
        for (int32_t i = 0; i < method->parameterCount; ++i)
        {
            const TavrecParameter& record = method->parameters[i];
            auto* parameter = Allocate<corlib::ParameterInfo>();
            parameter->ClassImpl = TypeObjectForType(record.type);
            parameter->MemberImpl = member;
            parameter->NameImpl = record.name != nullptr ? String::New(record.name) : nullptr;
            // Zero-based, and used again by CustomAttributesOf as the index into the method's
            // parameter records.
            parameter->PositionImpl = i;
            parameter->AttrsImpl = static_cast<int32_t>(record.type->attributes);
            parameters->Set(i, parameter);
        }
        return parameters;
    });
}

TavrecClass* ClassFromSystemType(const corlib::SystemType* type)
{
    return Class::FromTypeRecord(type->_impl);
}

// Answers null for an object that is neither a method nor a constructor, which callers have to
// check.
const TavrecMethod* MethodOfObject(TavrecObjectHeader* methodObject)
{
    if (auto method = As<corlib::MonoMethod>(methodObject))
        return method->mhandle;
    if (auto constructor = As<corlib::MonoCMethod>(methodObject))
        return constructor->mhandle;
    return nullptr;
}

// Picks the attribute list from the metadata record behind the reflection object, then passes it
// through Generate, even when it is null.
TavrecCustomAttributeInfo* CustomAttributesOf(TavrecObjectHeader* provider)
{
    TavrecCustomAttributeInfo* list = nullptr;
    if (auto* method = Is<corlib::MonoMethod>(provider))
        list = method->mhandle->customAttributes;
    else if (auto* constructor = Is<corlib::MonoCMethod>(provider))
        list = constructor->mhandle->customAttributes;
    else if (auto* property = Is<corlib::MonoProperty>(provider))
        list = property->prop->customAttributes;
    else if (auto* field = Is<corlib::MonoField>(provider))
        list = field->fhandle->customAttributes;
    else if (auto* event = Is<corlib::MonoEvent>(provider))
        list = event->handle->customAttributes;
    else if (auto* parameter = Is<corlib::ParameterInfo>(provider))
    {
        // A parameter object holds no metadata pointer, so its record is found through its member
        // and position. If the member is no method or the position is out of range, the list stays
        // null.
        const TavrecMethod* method = MethodOfObject(parameter->MemberImpl.Get());
        if (method != nullptr && method->parameters != nullptr && parameter->PositionImpl >= 0 &&
            parameter->PositionImpl < method->parameterCount)
            list = method->parameters[parameter->PositionImpl].customAttributes;
    }
    else if (Is<corlib::ReflectionAssembly>(provider))
        list = nullptr; // assembly records carry no attribute list here
    else if (auto* type = Is<MonoType>(provider))
    {
        TavrecClass* klass = Class::FromTypeRecord(type->_impl);
        list = klass != nullptr ? klass->customAttributes : nullptr;
    }
    else
        list = provider->klass->customAttributes;
    return CustomAttributes::Generate(list);
}

bool AttributeListHas(TavrecCustomAttributeInfo* list, TavrecClass* attributeClass)
{
    return CustomAttributes::HasAssignable(list, attributeClass);
}

// Counts first because the array's length is fixed at creation. With three attributes of which the
// first and third pass the filter, count is 2 and they land at indexes 0 and 1, in list order.
ArrayOf<TavrecObjectHeader*>* GetCustomAttributes(TavrecObjectHeader* provider, TavrecClass* filter)
{
    TavrecCustomAttributeInfo* list = CustomAttributesOf(provider);
    TavrecObjectHeader* const* objects = CustomAttributes::Objects(list);
    int32_t count = 0;
    // The objects pointer is tested before the list is read, so a null one gives an empty array
    // and not a null result.
    for (int32_t i = 0; objects != nullptr && i < list->count; ++i)
        if (filter == nullptr || Class::CanAssignFrom(filter, objects[i]->klass))
            ++count;
    auto result = ArrayOf<TavrecObjectHeader*>::New(count);
    int32_t next = 0;
    // Must apply the same test as the counting loop: a looser one would write past the end, a
    // stricter one would leave null elements.
    for (int32_t i = 0; objects != nullptr && i < list->count; ++i)
        if (filter == nullptr || Class::CanAssignFrom(filter, objects[i]->klass))
            result->Set(next++, objects[i]);
    return result;
}
}
