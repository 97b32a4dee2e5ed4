// Completion of class records and registration of assemblies.

#include "libtavrec/vm/ManagedClass.h"

#include <mutex>

#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/MetadataCache.h"
#include "libtavrec/vm/Type.h"
#include "libtavrec/utils/ModuleInitializers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <set>
#include <unordered_map>

namespace tavrec::vm
{
namespace
{
// Maps a class record to the description it was declared with. A record that is absent here was
// not declared through ManagedAssembly::Add, and CompleteClass leaves it alone. The map is a local
// static, so it is built on first use and can be filled while other translation units are still
// running their static initialisers.
std::unordered_map<const TavrecClass*, ClassDescription*>& Declarations()
{
    static std::unordered_map<const TavrecClass*, ClassDescription*> declarations;
    return declarations;
}

// Members the struct-side macros registered during static initialisation, by class.
std::unordered_map<const TavrecClass*, std::vector<PendingMember>>& PendingMembers()
{
    // Built on first use for the same reason as the map above. TakePendingMembers removes a
    // class's entry when it consumes it.
    static std::unordered_map<const TavrecClass*, std::vector<PendingMember>> members;
    return members;
}

// Prints the class and the problem to stderr and aborts. Since it does not return, the code after
// a failed check can rely on the checked condition without a recovery path.
[[noreturn]] void DeclarationFault(const ClassDescription& d, const char* what, const char* detail)
{
    std::fprintf(stderr, "managed class %s.%s: %s%s\n", d.nameSpace, d.name, what, detail);
    std::abort();
}

// Makes the heap array that a runtime record points at. An empty list gives null rather than a
// zero-length array, so readers must go by the count stored beside the pointer. Nothing here frees
// the copy: it belongs to the record from then on.
template <class T>
T* CopyToArray(const std::vector<T>& items)
{
    if (items.empty())
        return nullptr;
    T* copy = new T[items.size()];
    std::copy(items.begin(), items.end(), copy);
    return copy;
}

// Picks the kind for the class's own type records. The order matters: an explicit code wins, and
// the generic test comes before the reference/value test, so an instance of a generic struct is
// kTypeGenericInst and not kTypeValueType. An enum without a code of its own counts as a value
// type.
uint8_t DefaultElementTypeCode(const ClassDescription& d)
{
    if (d.elementTypeCode != 0)
        return d.elementTypeCode;
    if (d.genericDefinition != nullptr)
        return kTypeGenericInst;
    return d.kind == ClassDescription::Kind::Reference ? kTypeClass : kTypeValueType;
}

// Used when the description does not set a parent. Interfaces and the object class itself are
// roots with a null parent; without the comparison on the object class it would become its own
// parent. g_CoreClasses must be filled in before a class relies on this default.
TavrecClass* DefaultParent(const ClassDescription& d)
{
    if (d.isInterface)
        return nullptr;
    switch (d.kind)
    {
    case ClassDescription::Kind::Enum:
        return g_CoreClasses.enumClass;
    case ClassDescription::Kind::Value:
        return g_CoreClasses.valueTypeClass;
    default:
        return d.record == g_CoreClasses.objectClass ? nullptr : g_CoreClasses.objectClass;
    }
}

// Default flags by kind of member. Implementations are virtual because BuildVtable gives them a
// slot of their own, and a static constructor is the one kind here that is not public.
// ApplyMethodAttributes can later replace the whole value.
uint16_t FlagsOf(MemberKind kind)
{
    switch (kind)
    {
    case MemberKind::StaticMethod:
        return kMethodAttrPublic | kMethodAttrStatic;
    case MemberKind::Constructor:
        return kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRtSpecialName;
    case MemberKind::StaticConstructor:
        return kMethodAttrStatic | kMethodAttrSpecialName | kMethodAttrRtSpecialName;
    case MemberKind::Virtual:
    case MemberKind::Override:
    case MemberKind::Implementation:
        return kMethodAttrPublic | kMethodAttrVirtual;
    case MemberKind::Abstract:
    case MemberKind::AbstractImplementation:
        return kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrAbstract;
    default:
        return kMethodAttrPublic;
    }
}

// Moves the macro-registered members into the description, in declaration order (the
// registrars of one class may have run in any order).
void TakePendingMembers(ClassDescription& d)
{
    auto found = PendingMembers().find(d.record);
    if (found == PendingMembers().end())
        return;
    // The list is moved out before the map entry is erased, because erasing destroys the vector it
    // held.
    std::vector<PendingMember> members = std::move(found->second);
    PendingMembers().erase(found);
    // The position after sorting decides the method index, the token and the slot number, so it
    // must not depend on the order in which registrars ran. Members with orders 40, 12 and 25 end
    // up as 12, 25, 40.
    std::stable_sort(members.begin(), members.end(), [](const PendingMember& a, const PendingMember& b) { return a.order < b.order; });
    for (const PendingMember& member : members)
    {
        // The name is first set a few lines below, so a name that is already there means another
        // member has claimed this record. Records must therefore arrive here without a name.
        if (member.record->name != nullptr)
            DeclarationFault(d, "registers one body twice: ", member.name);
        ClassDescription::MethodEntry entry{member.record, {}};
        entry.method->name = member.name;
        entry.method->methodPointer = member.body;
        entry.method->bodyCode = reinterpret_cast<uintptr_t>(member.bodyCode);
        entry.method->invoker = member.invoker;
        entry.method->flags = FlagsOf(member.kind);
        // A placeholder until BuildVtable assigns a slot. Methods without an entry in d.virtuals
        // keep kNoSlot for good.
        entry.method->slot = kNoSlot;
        // The entry starts with an empty parameter list; this callback is the member's chance to
        // fill in its signature, which BuildMethods and the signature checks read later.
        member.signature(entry);
        d.methods.push_back(std::move(entry));
        // Virtual entries refer to methods by index, because d.methods may reallocate as it grows.
        // The index comes from the list's size and not from a loop counter, since the description
        // may already hold methods before the pending ones are added.
        size_t index = d.methods.size() - 1;
        switch (member.kind)
        {
        case MemberKind::Virtual:
        case MemberKind::Abstract:
            d.virtuals.push_back({ClassDescription::VirtualKind::NewSlot, index, nullptr});
            break;
        case MemberKind::Override:
            d.virtuals.push_back({ClassDescription::VirtualKind::Override, index, member.related});
            break;
        case MemberKind::Implementation:
        case MemberKind::AbstractImplementation:
            d.virtuals.push_back({ClassDescription::VirtualKind::Implementation, index, member.related});
            break;
        default:
            break;
        }
    }
}

// The override or implementation must take and return what its slot does.
void CheckSameSignature(const ClassDescription& d, const ClassDescription::MethodEntry& entry, const TavrecMethod* slot)
{
    if (!ClassRecordCheck::SameSignature(entry.method, slot))
        DeclarationFault(d, "has another signature than its slot: ", entry.method->name);
}

// Method type parameters T0, T1, ... are one list that every generic method definition shares:
// the runtime compares them by record identity. Each definition has a container of its own over
// the start of the list, with its own parameter count.
constexpr uint16_t kMaxMethodTypeParameters = 16;
// The records point into one another: a type at its parameter, a parameter at its container and at
// the characters of its name. The object must therefore stay at one address, and copying or moving
// it would leave those pointers aimed at the old one.
struct MethodParameterRecords
{
    // The members are initialised in order, so the parameter array is not constructed yet at this
    // point. That is fine because only its address is taken.
    TavrecGenericContainer container{nullptr, TavrecGenericContainer::kMethodOwnerBit | kMaxMethodTypeParameters, parameters};
    TavrecGenericParameter parameters[kMaxMethodTypeParameters];
    TavrecType types[kMaxMethodTypeParameters];
    std::string names[kMaxMethodTypeParameters];

    MethodParameterRecords()
    {
        for (uint16_t n = 0; n < kMaxMethodTypeParameters; ++n)
        {
            names[n] = "T" + std::to_string(n);
            parameters[n] = TavrecGenericParameter{&container, names[n].c_str(), n, 0};
            types[n] = TavrecType{&parameters[n], 0, kTypeMethodVar, 0, 0, 0};
        }
    }
};

// The one shared instance, built on first use and kept in static storage, so the addresses handed
// out from it stay the same for the life of the program.
MethodParameterRecords& MethodParameters()
{
    static MethodParameterRecords records;
    return records;
}

// One more than the highest method type parameter the type uses; 0 when it uses none.
uint32_t MethodParametersUsedBy(const TavrecType* type)
{
    if (type == nullptr)
        return 0;
    switch (type->kind)
    {
    case kTypeMethodVar:
        // Numbers count from 0 and the result is a count, hence the plus one. For the type T1[]
        // the array case recurses to T1, whose number is 1, and the result is 2, even if T0
        // appears nowhere in the signature.
        return static_cast<const TavrecGenericParameter*>(type->data)->number + 1u;
    case kTypeSzArray:
    case kTypePointer:
        return MethodParametersUsedBy(static_cast<const TavrecType*>(type->data));
    case kTypeArray:
        return MethodParametersUsedBy(static_cast<const TavrecArrayType*>(type->data)->elementType);
    case kTypeGenericInst:
    {
        const TavrecGenericInstance* arguments = static_cast<const TavrecGenericClass*>(type->data)->context.classInstance;
        uint32_t used = 0;
        // The widest argument decides: for arguments T0 and T2[] the results are 1 and 3, so 3 is
        // returned. The instance pointer is null until BuildGenerics has interned the arguments,
        // and the loop is then skipped.
        for (uint32_t i = 0; arguments != nullptr && i < arguments->typeArgumentCount; ++i)
            used = std::max(used, MethodParametersUsedBy(arguments->typeArguments[i]));
        return used;
    }
    default:
        return 0;
    }
}

// Each generic method definition's container: its parameter count is the number of arguments
// its instantiations take, or what its signature uses when it has none.
void BuildGenericMethodContainers(ClassDescription& d)
{
    for (ClassDescription::MethodEntry& entry : d.methods)
    {
        TavrecMethod& method = *entry.method;
        if (!method.isGeneric)
            continue;
        // The count is the largest of three things: what the return type uses, what the parameters
        // use, and how many arguments an instantiation passes. A method that mentions only T0 but
        // is instantiated with two arguments gets a count of 2.
        uint32_t count = MethodParametersUsedBy(method.returnType);
        for (const TavrecType* parameter : entry.parameterTypes)
            count = std::max(count, MethodParametersUsedBy(parameter));
        // An index outside the method list is passed over in this loop and the next; BuildMethods
        // reports it when it builds the instances.
        for (const ClassDescription::GenericMethodEntry& instance : d.genericMethods)
            if (instance.definitionIndex < d.methods.size() && d.methods[instance.definitionIndex].method == &method)
                count = std::max(count, static_cast<uint32_t>(instance.arguments.size()));
        // A second pass is needed because the maximum is known only after the first. If one
        // instantiation passes two arguments and another passes one, the count is 2 and the second
        // is reported.
        for (const ClassDescription::GenericMethodEntry& instance : d.genericMethods)
            if (instance.definitionIndex < d.methods.size() && d.methods[instance.definitionIndex].method == &method &&
                instance.arguments.size() != count)
                DeclarationFault(d, "instantiates a generic method with another number of arguments than it takes: ", method.name);
        if (count > kMaxMethodTypeParameters)
            DeclarationFault(d, "has a generic method of too many type parameters: ", method.name);
        // The container is specific to this method, but its parameter pointer leads to the shared
        // list. The owner bit is combined with the count in one field, so code that reads the
        // count has to mask that bit off.
        method.genericMethodOrContainer =
            new TavrecGenericContainer{&method, TavrecGenericContainer::kMethodOwnerBit | count, MethodParameters().parameters};
    }
}

// Shared by the classes completed here and never reset, so two methods of different classes do not
// get the same token. The first method completed gets 0x06000001, the next 0x06000002.
uint32_t s_NextToken = 1;

// Type records are hashed when they enter the caches, so the classes they name must be complete
// first. A record still zero is the by-value type of a declared class that has not completed yet.
void CompleteType(const ClassDescription& d, const TavrecType* type)
{
    // A zero record says nothing about its class, so the class is found from the record's address
    // by subtracting the field's offset. This works only for a record embedded in a TavrecClass. A
    // separate copy made while the kind was zero cannot be traced back, which is why copies are
    // taken after this call.
    if (type->kind == 0)
    {
        // The by-value or the by-reference record of the class (reference parameters use the latter).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        auto* record = reinterpret_cast<TavrecClass*>(reinterpret_cast<uintptr_t>(type) - offsetof(TavrecClass, byValueType));
        // The first candidate is only looked up as a key, not read through. When it is not a
        // declared class, the address is taken to be that of the other embedded record.
        if (Declarations().find(record) == Declarations().end())
            record = reinterpret_cast<TavrecClass*>(reinterpret_cast<uintptr_t>(type) - offsetof(TavrecClass, thisType));
#pragma GCC diagnostic pop
        CompleteClass(record);
        // CompleteClass returns quietly for a record it does not know, so the kind is tested again
        // to tell whether the type was really filled in.
        if (type->kind == 0)
            DeclarationFault(d, "uses a type whose class is declared nowhere", "");
    }
    if (type->kind == kTypeSzArray || type->kind == kTypePointer)
        CompleteType(d, static_cast<const TavrecType*>(type->data));
}

void CompleteTypes(const ClassDescription& d, const std::vector<const TavrecType*>& types)
{
    for (const TavrecType* type : types)
        CompleteType(d, type);
}

void BuildMethods(ClassDescription& d, TavrecClass* k)
{
    // Records live as long as the description (static storage), so pointers into them are stable.
    std::vector<const TavrecMethod*> methods;
    for (ClassDescription::MethodEntry& entry : d.methods)
    {
        TavrecMethod& method = *entry.method;
        method.declaringClass = k;
        method.token = 0x06000000u | s_NextToken++;
        method.parameterCount = static_cast<uint8_t>(entry.parameterTypes.size());
        // One extra zeroed element follows the real ones, so the array is never of length zero and
        // a method without parameters still has a valid pointer.
        auto* parameters = new TavrecParameter[entry.parameterTypes.size() + 1]{};
        for (size_t i = 0; i < entry.parameterTypes.size(); ++i)
        {
            // 24 characters hold the longest possible name: "arg", the 20 digits of the largest
            // 64-bit index, and the terminator.
            char* name = new char[24];
            std::snprintf(name, 24, "arg%zu", i);
            parameters[i] = TavrecParameter{name, static_cast<int32_t>(i), 0, nullptr, entry.parameterTypes[i]};
        }
        method.parameters = parameters;
        // A static constructor is recognised by its name, so a method with that name counts as one
        // however it was declared.
        if (std::strcmp(method.name, ".cctor") == 0)
            k->hasStaticConstructor = 1;
        methods.push_back(&method);
    }
    k->methods = CopyToArray(methods);
    k->methodCount = static_cast<uint16_t>(methods.size());
    BuildGenericMethodContainers(d);

    for (ClassDescription::GenericMethodEntry& entry : d.genericMethods)
    {
        if (entry.definitionIndex >= d.methods.size())
            DeclarationFault(d, "generic method instance without definition: ", d.methods[entry.instantiationIndex].method->name);
        // Interning hashes the argument types, so their classes must have filled in their type
        // records first.
        CompleteTypes(d, entry.arguments);
        TavrecMethod& definition = *d.methods[entry.definitionIndex].method;
        auto* genericMethod = new TavrecGenericMethod{};
        genericMethod->methodDefinition = &definition;
        // For a method of a generic instance this reads the class arguments that BuildGenerics
        // interned, so BuildGenerics has to run before this function.
        genericMethod->context.classInstance = k->genericClass != nullptr ? k->genericClass->context.classInstance : nullptr;
        genericMethod->context.methodInstance =
            MetadataCache::InternGenericInstance(entry.arguments.data(), static_cast<uint32_t>(entry.arguments.size()));
        TavrecMethod& instance = *d.methods[entry.instantiationIndex].method;
        // This ties the two records together both ways: the instance reaches its definition and
        // arguments through the generic method, and the generic method leads back to the instance.
        // The same field holds a container on a generic method definition.
        instance.genericMethodOrContainer = genericMethod;
        genericMethod->method = &instance;
        // The cache keeps the table itself, not a copy: it must outlive this call.
        MetadataCache::RegisterHashedTableA(new TavrecGenericMethod* [1] { genericMethod }, 1);
    }
}

// Lays the table out as the parent's slots, then a slot for each new virtual or implementation,
// then a block of slots for each interface the parent does not already have. Overrides take no new
// slot. An interface is numbered separately at the end.
void BuildVtable(ClassDescription& d, TavrecClass* k)
{
    std::string layoutProblem = InterfaceLayoutProblem(d);
    if (!layoutProblem.empty())
        DeclarationFault(d, "interface base off the object's address: ", layoutProblem.c_str());
    std::vector<const TavrecMethod*> vtable;
    std::vector<TavrecInterfaceOffset> offsets;
    if (k->parent != nullptr)
    {
        // Copying the parent's table first keeps inherited slot numbers unchanged, so a call
        // through a parent's slot finds the right method in a subclass. The parent's table must be
        // final by now, since later changes to it would not reach this copy.
        vtable.assign(k->parent->vtable, k->parent->vtable + k->parent->vtableCount);
        offsets.assign(k->parent->interfaceOffsets, k->parent->interfaceOffsets + k->parent->interfaceOffsetCount);
        k->hasFinalizer = k->parent->hasFinalizer;
    }
    // The checks below compare a related method's declaringClass with the listed interfaces, and
    // that field is set when the interface's methods are built.
    for (TavrecClass* interfaceClass : d.interfaces)
        CompleteClass(interfaceClass);
    for (const ClassDescription::VirtualEntry& entry : d.virtuals)
    {
        ClassDescription::MethodEntry& methodEntry = d.methods[entry.methodIndex];
        TavrecMethod& method = *methodEntry.method;
        if (entry.kind != ClassDescription::VirtualKind::Override)
        {
            // The slot is the table's length before the push: with 4 inherited slots the first new
            // method gets slot 4 and the next one slot 5.
            method.slot = static_cast<uint16_t>(vtable.size());
            vtable.push_back(&method);
            if (entry.kind == ClassDescription::VirtualKind::Implementation)
            {
                if (entry.related->declaringClass == nullptr ||
                    std::find(d.interfaces.begin(), d.interfaces.end(), entry.related->declaringClass) == d.interfaces.end())
                    DeclarationFault(d, "implements a method of an interface it does not list: ", method.name);
                CheckSameSignature(d, methodEntry, entry.related);
            }
            continue;
        }
        const TavrecMethod* replaced = entry.related;
        if (replaced->declaringClass == nullptr || !Class::HasParent(k, replaced->declaringClass) || replaced->slot >= vtable.size())
            DeclarationFault(d, "overrides no inherited slot: ", method.name);
        CheckSameSignature(d, methodEntry, replaced);
        method.slot = replaced->slot;
        // The inherited slot may already hold an override from a class in between, so the method
        // to replace is read from the table and not taken from the declaration. It is then
        // replaced wherever it occurs, which covers copied interface slots: overriding slot 0 of
        // {A, B, A} gives {M, B, M}.
        replaced = vtable[method.slot];
        for (const TavrecMethod*& entryInTable : vtable)
            if (entryInTable == replaced)
                entryInTable = &method;
        if (std::strcmp(method.name, "Finalize") == 0)
            k->hasFinalizer = 1;
    }
    for (TavrecClass* interfaceClass : d.interfaces)
    {
        CompleteClass(interfaceClass);
        if (k->parent != nullptr && Class::GetInterfaceOffset(k->parent, interfaceClass) >= 0)
            continue; // inherited with its slots; overrides above already replaced them
        // The offset is where this interface's block starts. With 5 slots so far and an interface
        // of 2, the offset is 5 and its methods land in slots 5 and 6, so interface slot i is
        // found at offset + i.
        offsets.push_back({interfaceClass, static_cast<int32_t>(vtable.size())});
        for (uint16_t i = 0; i < interfaceClass->vtableCount; ++i)
        {
            const TavrecMethod* implementation = nullptr;
            // Matches by the identity of the interface method, not by name. The body is read
            // through the implementation's own slot, so that slot and the interface slot hold the
            // same method.
            for (const ClassDescription::VirtualEntry& entry : d.virtuals)
                if (entry.kind == ClassDescription::VirtualKind::Implementation && entry.related == interfaceClass->vtable[i])
                    implementation = vtable[d.methods[entry.methodIndex].method->slot];
            if (implementation == nullptr)
                DeclarationFault(d, "no method implements ", interfaceClass->vtable[i]->name);
            vtable.push_back(implementation);
        }
    }
    if (d.isInterface)
    {
        // An interface's slots are its own methods, numbered from 0.
        vtable.clear();
        for (const ClassDescription::VirtualEntry& entry : d.virtuals)
        {
            TavrecMethod& method = *d.methods[entry.methodIndex].method;
            method.slot = static_cast<uint16_t>(vtable.size());
            vtable.push_back(&method);
        }
        offsets.clear();
    }
    // kNoSlot is reserved to mean "no slot", so no real slot may reach it. Slots and counts are
    // also narrowed to 16 bits, and this stops a table too large for them before it is attached to
    // the class.
    if (vtable.size() >= kNoSlot)
        DeclarationFault(d, "too many virtual slots", "");
    k->vtable = CopyToArray(vtable);
    k->vtableCount = static_cast<uint16_t>(vtable.size());
    k->interfaceOffsets = CopyToArray(offsets);
    k->interfaceOffsetCount = static_cast<uint16_t>(offsets.size());
    k->interfaces = CopyToArray(d.interfaces);
    k->interfaceCount = static_cast<uint16_t>(d.interfaces.size());
}

// Lists declared fields first, then enum members, then constants, and fieldCount covers all three.
// A plain instance field keeps the address of the shared type record, so it sees what that
// record's class fills in later. A field with flags needs a copy, because writing to the shared
// record would change other users of the type.
void BuildFields(ClassDescription& d, TavrecClass* k)
{
    std::vector<const TavrecField*> fields;
    for (const ClassDescription::FieldEntry& entry : d.fields)
    {
        const TavrecType* type = entry.type;
        // The field's own copy of its type record, made once: a static field's flags and those
        // its attributes give share it (a second copy would lose the first).
        TavrecType* own = nullptr;
        if (entry.isStatic)
        {
            // The copy must see the completed record of the class it names.
            CompleteType(d, type);
            own = new TavrecType(*type);
            own->attributes = kFieldAttrStatic;
            type = own;
        }
        TavrecCustomAttributeInfo* attributes = nullptr;
        // Several entries may name the same field: their flags accumulate, while the custom
        // attributes of the last one win.
        for (const ClassDescription::FieldAttributeEntry& given : d.fieldAttributes)
        {
            if (std::strcmp(given.name, entry.name) != 0)
                continue;
            // The flags live in the field's own copy of its type record, as a static's do.
            CompleteType(d, type);
            if (own == nullptr)
                own = new TavrecType(*type);
            own->attributes = static_cast<uint16_t>(own->attributes | given.flags);
            type = own;
            attributes = given.customAttributes;
        }
        fields.push_back(new TavrecField{entry.name, type, k, entry.offset, attributes});
    }
    // The loop above starts from the fields and so cannot notice an entry that matches none of
    // them. This pass starts from the attributes, so a misspelt field name stops the program
    // instead of being dropped.
    for (const ClassDescription::FieldAttributeEntry& given : d.fieldAttributes)
    {
        bool found = false;
        for (const ClassDescription::FieldEntry& entry : d.fields)
            found = found || std::strcmp(given.name, entry.name) == 0;
        if (!found)
            DeclarationFault(d, "gives attributes to a field it does not declare: ", given.name);
    }
    std::vector<const TavrecFieldDefaultValue*> defaults;
    if (!d.enumMembers.empty())
    {
        // One type record serves the members of the enum, since they share type and flags. It is
        // copied from the class's own record, which CompleteClass fills in before members are
        // built.
        auto* memberType = new TavrecType(k->byValueType);
        memberType->attributes = kFieldAttrPublic | kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault;
        for (const ClassDescription::EnumMemberEntry& member : d.enumMembers)
        {
            auto* field = new TavrecField{member.name, memberType, k, 0, nullptr};
            // The value's low bytes are the underlying integer on this little-endian host.
            auto* value = new uint64_t(member.value);
            defaults.push_back(new TavrecFieldDefaultValue{field, value, &d.underlyingClass->byValueType});
            fields.push_back(field);
        }
    }
    for (const ClassDescription::ConstantEntry& constant : d.constants)
    {
        const TavrecType* type = constant.type;
        CompleteType(d, type);
        auto* literalType = new TavrecType(*type);
        literalType->attributes = static_cast<uint16_t>(constant.access | kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault);
        auto* field = new TavrecField{constant.name, literalType, k, 0, nullptr};
        defaults.push_back(new TavrecFieldDefaultValue{field, constant.value, constant.storedType});
        fields.push_back(field);
    }
    if (!defaults.empty())
    {
        // A null entry ends the list, as no count is stored for it. Two constants give an array of
        // three pointers. The list is left alone when there are no defaults.
        defaults.push_back(nullptr);
        k->fieldDefaultValues = CopyToArray(defaults);
    }
    k->fields = CopyToArray(fields);
    k->fieldCount = static_cast<uint16_t>(fields.size());
    k->staticFieldsSize = d.staticFieldsSize;
    k->staticFieldsStorage = d.staticFieldsStorage;
}

void BuildGenerics(ClassDescription& d, TavrecClass* k)
{
    if (!d.genericParameterNames.empty())
    {
        // Container and parameters point at each other, so the container is made first with a null
        // list, the parameters are made with its address, and the list is attached afterwards.
        auto* container = new TavrecGenericContainer{k, static_cast<uint32_t>(d.genericParameterNames.size()), nullptr};
        auto* parameters = new TavrecGenericParameter[d.genericParameterNames.size()];
        for (size_t i = 0; i < d.genericParameterNames.size(); ++i)
            parameters[i] = TavrecGenericParameter{container, d.genericParameterNames[i], static_cast<uint16_t>(i), 0};
        container->parameters = parameters;
        k->genericContainer = container;
        k->isGeneric = 1;
    }
    if (d.genericDefinition != nullptr)
    {
        // The generic class came with the type records (CompleteClass); its arguments can be
        // interned once their classes complete.
        CompleteClass(d.genericDefinition);
        CompleteTypes(d, d.genericArguments);
        // Writes into the generic class that the type records already point at, so copies of those
        // records made earlier see the arguments too.
        k->genericClass->context.classInstance =
            MetadataCache::InternGenericInstance(d.genericArguments.data(), static_cast<uint32_t>(d.genericArguments.size()));
    }
}

// Members the class generator declares beyond the macros: method flags and attributes (applied
// over the macros' defaults once the members are taken), properties and events.
void ApplyMethodAttributes(ClassDescription& d)
{
    for (const ClassDescription::MethodAttributeEntry& given : d.methodAttributes)
    {
        bool found = false;
        for (ClassDescription::MethodEntry& entry : d.methods)
            if (entry.method == given.method)
            {
                // Replaces the macro's flags outright instead of adding to them, so the given
                // value has to include bits such as static or virtual that the method still needs.
                entry.method->flags = given.flags;
                entry.method->customAttributes = given.customAttributes;
                found = true;
            }
        if (!found)
            DeclarationFault(d, "gives attributes to a method it does not declare", "");
    }
}
// The class stores the addresses of the properties and events inside the description, so those two
// lists must not grow or move after this.
void BuildPropertiesAndEvents(ClassDescription& d, TavrecClass* k)
{
    std::vector<const TavrecProperty*> properties;
    for (TavrecProperty& property : d.properties)
    {
        property.parent = k;
        properties.push_back(&property);
    }
    k->properties = CopyToArray(properties);
    k->propertyCount = static_cast<uint16_t>(properties.size());
    std::vector<const TavrecEvent*> events;
    for (TavrecEvent& event : d.events)
    {
        CompleteType(d, event.type);
        event.parent = k;
        events.push_back(&event);
    }
    k->events = CopyToArray(events);
    k->eventCount = static_cast<uint16_t>(events.size());
}
}

TavrecClass* ClassOfType(const TavrecType* type)
{
    return Type::GetClass(type);
}

const TavrecType* MethodTypeParameter(uint16_t number)
{
    // Numbers 0 to 15 are accepted and 16 aborts. The same number gives the same record on each
    // call, which comparison by identity depends on.
    if (number >= kMaxMethodTypeParameters)
    {
        std::fprintf(stderr, "managed code names method type parameter %u; the most a generic method takes is %u\n", unsigned(number),
                     unsigned(kMaxMethodTypeParameters));
        std::abort();
    }
    return &MethodParameters().types[number];
}

namespace
{
// The members, fields and slots of a class whose parent has completed; then those of the
// subclasses that waited for them.
void CompleteMembers(ClassDescription& d, TavrecClass* k)
{
    // A reference object contains its parent's part and so cannot be smaller than it. Value types
    // are exempt, because their declared parent contributes no such part to their size.
    if (k->parent != nullptr && k->instanceSize < k->parent->instanceSize && !k->isValueType)
        DeclarationFault(d, "smaller than its parent", "");
    // The order of these steps matters. Attributes can only be applied to members already taken,
    // BuildMethods reads the class arguments that BuildGenerics interns, and BuildVtable needs the
    // methods in place to give them slots.
    TakePendingMembers(d);
    ApplyMethodAttributes(d);
    BuildGenerics(d, k);
    BuildFields(d, k);
    BuildMethods(d, k);
    BuildVtable(d, k);
    BuildPropertiesAndEvents(d, k);
    // Marked complete before the waiting subclasses run, since they copy the slots just built. The
    // list is moved out first, so the loop runs over a list that nothing else can extend.
    // Subclasses that had waited on one of these are finished by the nested call.
    d.completed = true;
    d.completing = false;
    std::vector<ClassDescription*> waiting = std::move(d.waitingSubclasses);
    d.waitingSubclasses.clear();
    for (ClassDescription* subclass : waiting)
        CompleteMembers(*subclass, subclass->record);
}
}

// Works in two stages. The class's own data and type records are filled in here, which is enough
// for other types to name it. Members, fields and slots follow in CompleteMembers, either at once
// or when the parent's are done.
void CompleteClass(TavrecClass* record)
{
    auto found = Declarations().find(record);
    if (found == Declarations().end())
        return; // a record made by the runtime, or completed elsewhere
    ClassDescription& d = *found->second;
    // A return here does not promise a finished class: while completing is set, its members and
    // slots may still be pending.
    if (d.completed || d.completing)
        return;
    d.completing = true;
    TavrecClass* k = record;
    // parentSet tells a parent deliberately given as null from one that was not given at all, and
    // only the latter gets the default.
    k->parent = d.parentSet ? d.parent : DefaultParent(d);
    if (k->parent != nullptr)
        CompleteClass(k->parent);

    k->image = d.assembly->GetImage();
    k->name = d.name;
    k->nameSpace = d.nameSpace;
    k->declaringClass = d.declaringClass;
    k->customAttributes = d.customAttributes;
    k->nativeInvokeCode = d.nativeInvokeCode;
    k->elementClass = d.kind == ClassDescription::Kind::Enum ? d.underlyingClass : k;
    k->castClass = k;
    // A generic instance's type records name its generic class from the moment they have a kind:
    // copies of them may be made before the instance completes (a cycle through its arguments),
    // and the class record in its place would be read as the generic class.
    void* typeData = k;
    if (d.genericDefinition != nullptr)
    {
        k->genericClass = new TavrecGenericClass{d.genericDefinition, {}, k};
        k->isGeneric = 1;
        typeData = k->genericClass;
    }
    // From here on the kind is no longer zero, so CompleteType accepts this class's records even
    // though its members are not built. The two records differ only in the by-reference bit.
    k->byValueType = TavrecType{typeData, 0, DefaultElementTypeCode(d), 0, 0, 0};
    k->thisType = k->byValueType;
    k->thisType.byReference = 1;
    k->isValueType = d.kind != ClassDescription::Kind::Reference;
    k->isEnum = d.kind == ClassDescription::Kind::Enum;
    k->isInterface = d.isInterface;
    // For a reference class valueSize is used as the whole object size. A value type's size
    // excludes the header, so the header is added to give its size as an object: a 4-byte struct
    // takes kObjectHeaderSize + 4. An interface is then set to the bare header.
    k->instanceSize = static_cast<uint32_t>(d.kind == ClassDescription::Kind::Reference ? d.valueSize : kObjectHeaderSize + d.valueSize);
    if (d.isInterface)
        k->instanceSize = static_cast<uint32_t>(kObjectHeaderSize);
    k->elementSize = k->isEnum ? d.valueSize : 0;
    // Generic instances keep none, so that marshalling refuses them as generic.
    k->nativeSize = d.genericDefinition != nullptr ? -1 : d.nativeSize;
    k->threadStaticIndex = -1;
    uint32_t flags = kTypeAttrPublic;
    if (d.isInterface)
        flags |= kTypeAttrInterface | kTypeAttrAbstract;
    if (d.isAbstract)
        flags |= kTypeAttrAbstract;
    if (d.sealed || k->isValueType)
        flags |= kTypeAttrSealed;
    if (d.serializable)
        flags |= kTypeAttrSerializable;
    k->flags = flags;
    k->blittable = k->isValueType;

    // A parent still completing is further up this call: one of its members named this class (a
    // static of it, a list of it). Its slots are not built yet and this class copies them, so the
    // members wait for the parent's; the records made so far are all a type of this class needs.
    auto parent = k->parent != nullptr ? Declarations().find(k->parent) : Declarations().end();
    // The test is on completed, not completing, so it also catches a parent that is itself waiting
    // for its own parent. A chain of waiting classes is then finished from the top down. A parent
    // with no declaration is not waited for.
    if (parent != Declarations().end() && !parent->second->completed)
        parent->second->waitingSubclasses.push_back(&d);
    else
        CompleteMembers(d, k);
}

void ThrowMissingBody(const TavrecObjectHeader* receiver, const TavrecMethod* method)
{
    // With a receiver the message names the object's actual class, which may derive from the one
    // that declares the method. Without one it falls back to the declaring class.
    const TavrecClass* klass = receiver != nullptr ? receiver->klass : method->declaringClass;
    std::string message = std::string("Method '") + method->name + "' in type '" + Type::GetName(&klass->byValueType, kTypeNameReflection) +
                          "' does not have an implementation.";
    Exception::Throw(Exception::CreateTypeLoadWithMessage(message.c_str()));
}

std::string InterfaceLayoutProblem(const ClassDescription& d)
{
    auto dottedName = [](const char* nameSpace, const char* name) {
        return (nameSpace != nullptr && *nameSpace != '\0' ? std::string(nameSpace) + "." : std::string()) + (name != nullptr ? name : "?");
    };
    // Stops at the end of the shorter list and reports only the first interface with a non-zero
    // offset. An empty result means no such interface was found. For class N.Box with N.IShape at
    // offset 8 the text is "N.Box: interface N.IShape sits at +8, not at the object's address".
    for (size_t i = 0; i < d.interfaceBaseOffsets.size() && i < d.interfaces.size(); ++i)
    {
        if (d.interfaceBaseOffsets[i] == 0)
            continue;
        const TavrecClass* interfaceClass = d.interfaces[i];
        // BuildVtable calls this before it completes the interfaces, so an interface's record may
        // not have its name yet. The description has it from the start and is preferred.
        auto declared = Declarations().find(interfaceClass);
        std::string interfaceName = declared != Declarations().end() ? dottedName(declared->second->nameSpace, declared->second->name)
                                                                     : dottedName(interfaceClass->nameSpace, interfaceClass->name);
        return dottedName(d.nameSpace, d.name) + ": interface " + interfaceName + " sits at +" + std::to_string(d.interfaceBaseOffsets[i]) +
               ", not at the object's address";
    }
    return "";
}

ManagedAssembly::ManagedAssembly(const char* name)
    : m_FileName(std::string(name) + ".dll")
{
    m_Assembly.name.name = name;
    m_Assembly.name.hashAlgorithm = 0x8004;
    // The assembly and image records point at each other inside this object, so it must keep its
    // address once constructed.
    m_Assembly.image = &m_Image;
    m_Image.name = m_FileName.c_str();
    m_Image.assembly = &m_Assembly;
}

void ManagedAssembly::Add(ClassDescription* description)
{
    // A generic instance is one record per program: each assembly using it declares it, and the
    // first declaration stands (a second would re-declare a record other code already points at).
    auto existing = Declarations().find(description->record);
    if (existing != Declarations().end() && existing->second != description)
    {
        // The repeated declaration is not added to m_Classes, so the instance is listed in the
        // image of the first assembly only.
        if (existing->second->genericDefinition != nullptr && description->genericDefinition == existing->second->genericDefinition)
            return;
        DeclarationFault(*description, "is declared twice (a class is declared once in one assembly)", "");
    }
    // CompleteClass takes the class's image from this pointer, so a description has to be added
    // before its class is completed.
    description->assembly = this;
    m_Classes.push_back(description);
    Declarations()[description->record] = description;
}

void ManagedAssembly::AddArrayClass(TavrecClass* elementClass, uint32_t rank)
{
    // Only records the request; repeats are filtered out in Register. Since Register does its work
    // once, a request made after it has no effect.
    m_ArrayClasses.emplace_back(elementClass, rank);
}

void ManagedAssembly::Register()
{
    if (m_Registered)
        return;
    m_Registered = true;
    std::vector<TavrecClass*> classes;
    std::vector<TavrecClass*> genericInstances;
    for (ClassDescription* description : m_Classes)
    {
        CompleteClass(description->record);
        classes.push_back(description->record);
        if (description->record->genericClass != nullptr)
            genericInstances.push_back(description->record);
    }
    m_Image.classCount = static_cast<uint32_t>(classes.size());
    // The count is taken before the null terminator is added: three classes give a count of 3 and
    // an array of four pointers.
    classes.push_back(nullptr);
    m_Image.classes = CopyToArray(classes);
    Assembly::AddToLoadedList(&m_Assembly);

    std::vector<TavrecClass*> vectors;
    std::vector<TavrecClass*> multiDimensional;
    // An array class another assembly (or this one) already made is found, not made again: the
    // cache keeps the first record, and a second would be lost.
    std::set<std::pair<TavrecClass*, uint32_t>> made;
    for (auto [elementClass, rank] : m_ArrayClasses)
    {
        // The element class must have its type records filled in before an array class is built
        // from them.
        CompleteClass(elementClass);
        // Both tests are needed. The new records reach the cache only after this loop, so the set
        // catches repeats within it, while the cache lookup catches arrays made earlier. Requests
        // (X, 1), (X, 2), (X, 1) yield one vector and one two-dimensional class.
        if (!made.emplace(elementClass, rank).second || MetadataCache::FindArrayClass(elementClass, rank, false) != nullptr)
            continue;
        auto* record = new TavrecClass{};
        Array::MakeArrayClass(record, elementClass, rank, false);
        (rank == 1 ? vectors : multiDimensional).push_back(record);
    }
    TavrecCompiledTables tables{};
    tables.genericClasses = genericInstances.data();
    tables.genericClassCount = static_cast<int32_t>(genericInstances.size());
    tables.arrayClasses = vectors.data();
    tables.arrayClassCount = static_cast<int32_t>(vectors.size());
    tables.multiDimensionalArrayClasses = multiDimensional.data();
    tables.multiDimensionalArrayClassCount = static_cast<int32_t>(multiDimensional.size());
    MetadataCache::RegisterCompiledTables(tables);
}

void AddPendingMember(TavrecClass* klass, const PendingMember& member)
{
    // Creates the class's list on its first member. A member must arrive before its class is
    // completed, because the list is taken once, at that point.
    PendingMembers()[klass].push_back(member);
}

void AddAssemblyInitializer(const void* registration, void (*callback)())
{
    utils::ModuleInitializers::Add(registration, callback);
}

TavrecMethod* NewMethodRecord()
{
    // The mutex and the list are allocated once and never deleted, so they stay usable while other
    // static objects are being built or destroyed. The list keeps the records reachable, and no
    // record is freed here.
    static std::mutex* s_Mutex = new std::mutex();
    static std::vector<TavrecMethod*>* s_Records = new std::vector<TavrecMethod*>();
    // The record is zeroed, so its name is null, which is the state TakePendingMembers requires of
    // a record that no member has claimed.
    auto* record = new TavrecMethod{};
    std::lock_guard<std::mutex> lock(*s_Mutex);
    s_Records->push_back(record);
    return record;
}
}
