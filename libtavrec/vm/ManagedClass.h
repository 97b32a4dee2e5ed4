#pragma once
// How managed classes are written by hand. Each class is one C++ struct laid out as the object
// header followed by its fields (no C++ virtual functions: the class record is the first word),
// and one declaration beside it from which its metadata record is produced:
//
//   struct Animal : TavrecObjectHeader { int32_t legs; TavrecString* name; };
//   TavrecString* Animal_Speak(Animal* self, const TavrecMethod* method);
//   static ManagedClass<Animal> s_Animal(ZooAssembly(), "Zoo", "Animal", [](ClassBuilder<Animal>& c) {
//       c.Field("legs", &Animal::legs).Field("name", &Animal::name).Virtual("Speak", &Animal_Speak);
//   });
//
// Value types are plain structs without the header (their fields' offsets gain it); enums are C++
// enums. Offsets, field types, invokers, parameter types and the collector descriptor all come
// from the C++ declarations: nothing about a class is written twice. Records are completed when
// the assembly registers (its module initialiser), parents and interfaces first.

#include "libtavrec/vm/Invoker.h"

#include <bit>
#include <initializer_list>
#include <string>
#include <vector>

namespace tavrec::vm
{
class ManagedAssembly;

// The non-template part of a class declaration: what the builder collected.
struct ClassDescription
{
    enum class Kind : uint8_t
    {
        Reference,
        Value,
        Enum
    };
    enum class VirtualKind : uint8_t
    {
        NewSlot,
        Override
    };
    struct FieldEntry
    {
        const char* name;
        const TavrecType* type;
        int32_t offset;
        bool isStatic;
    };
    struct MethodEntry
    {
        TavrecMethod method;
        std::vector<const TavrecType*> parameterTypes;
    };
    struct VirtualEntry
    {
        VirtualKind kind;
        size_t methodIndex;
    };
    struct GenericMethodEntry
    {
        size_t definitionIndex;
        std::vector<const TavrecType*> arguments;
        size_t instantiationIndex;
    };

    TavrecClass* record = nullptr;
    ManagedAssembly* assembly = nullptr;
    const char* nameSpace = "";
    const char* name = "";
    Kind kind = Kind::Reference;
    uint32_t valueSize = 0; // C++ size of the struct (value types: without the header)
    TavrecClass* parent = nullptr;
    bool parentSet = false;
    bool isInterface = false;
    bool isAbstract = false;
    bool sealed = false;
    uint8_t elementTypeCode = 0; // 0: derived from the kind
    TavrecClass* underlyingClass = nullptr;
    uint32_t staticFieldsSize = 0;
    std::vector<FieldEntry> fields;
    std::vector<MethodEntry> methods;
    std::vector<VirtualEntry> virtuals;
    std::vector<TavrecClass*> interfaces;
    std::vector<const char*> genericParameterNames;
    TavrecClass* genericDefinition = nullptr;
    std::vector<const TavrecType*> genericArguments;
    std::vector<GenericMethodEntry> genericMethods;
    bool completed = false;
    bool completing = false;
};

template <class T>
class ClassBuilder
{
public:
    explicit ClassBuilder(ClassDescription& description)
        : m_Description(description)
    {
    }

    ClassBuilder& Parent(TavrecClass* parent)
    {
        m_Description.parent = parent;
        m_Description.parentSet = true;
        return *this;
    }
    ClassBuilder& Interface()
    {
        m_Description.isInterface = true;
        return *this;
    }
    ClassBuilder& Abstract()
    {
        m_Description.isAbstract = true;
        return *this;
    }
    ClassBuilder& Sealed()
    {
        m_Description.sealed = true;
        return *this;
    }
    // For the core library's primitive classes (System.Int32 is kTypeI4).
    ClassBuilder& ElementTypeCode(uint8_t code)
    {
        m_Description.elementTypeCode = code;
        return *this;
    }

    // An instance field of T (or of the value T).
    template <class M, class Owner>
    ClassBuilder& Field(const char* name, M Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>);
        M T::*own = member;
        int32_t offset = static_cast<int32_t>(OffsetOf(own)) + (m_Description.kind == ClassDescription::Kind::Value ? static_cast<int32_t>(kObjectHeaderSize) : 0);
        m_Description.fields.push_back({name, TypeOf<M>(), offset, false});
        return *this;
    }
    // The whole value of a primitive value type as its one field.
    ClassBuilder& ValueField(const char* name)
    {
        const TavrecType* type;
        if constexpr (std::is_enum_v<T>)
            type = TypeOf<std::underlying_type_t<T>>();
        else
            type = TypeOf<T>();
        m_Description.fields.push_back({name, type, static_cast<int32_t>(kObjectHeaderSize), false});
        return *this;
    }
    // A static field: a member of T::Statics, the class's static block.
    template <class M, class S>
    ClassBuilder& StaticField(const char* name, M S::*member)
    {
        static_assert(std::is_same_v<S, typename T::Statics>, "static fields are members of T::Statics");
        m_Description.staticFieldsSize = sizeof(S);
        m_Description.fields.push_back({name, TypeOf<M>(), static_cast<int32_t>(OffsetOf(member)), true});
        return *this;
    }

    template <class F>
    ClassBuilder& Method(const char* name, F body)
    {
        AddMethod<false>(name, body, kMethodAttrPublic);
        return *this;
    }
    template <class F>
    ClassBuilder& StaticMethod(const char* name, F body)
    {
        AddMethod<true>(name, body, kMethodAttrPublic | kMethodAttrStatic);
        return *this;
    }
    template <class F>
    ClassBuilder& Constructor(F body)
    {
        AddMethod<false>(".ctor", body, kMethodAttrPublic | kMethodAttrSpecialName | kMethodAttrRtSpecialName);
        return *this;
    }
    template <class F>
    ClassBuilder& StaticConstructor(F body)
    {
        AddMethod<true>(".cctor", body, kMethodAttrStatic | kMethodAttrSpecialName | kMethodAttrRtSpecialName);
        return *this;
    }
    // A virtual method with a slot of its own.
    template <class F>
    ClassBuilder& Virtual(const char* name, F body)
    {
        size_t index = AddMethod<false>(name, body, kMethodAttrPublic | kMethodAttrVirtual);
        m_Description.virtuals.push_back({ClassDescription::VirtualKind::NewSlot, index});
        return *this;
    }
    // Replaces the inherited virtual method of that name (and the interface slots it fills).
    template <class F>
    ClassBuilder& Override(const char* name, F body)
    {
        size_t index = AddMethod<false>(name, body, kMethodAttrPublic | kMethodAttrVirtual);
        m_Description.virtuals.push_back({ClassDescription::VirtualKind::Override, index});
        return *this;
    }
    // A method without code (interfaces, abstract classes): the signature is a function type.
    template <class Signature>
    ClassBuilder& AbstractVirtual(const char* name)
    {
        size_t index = AddMethod<false>(name, static_cast<Signature*>(nullptr), kMethodAttrPublic | kMethodAttrVirtual | kMethodAttrAbstract);
        m_Description.virtuals.push_back({ClassDescription::VirtualKind::NewSlot, index});
        return *this;
    }
    // The class implements the interface with its virtual methods of the same names.
    ClassBuilder& Implements(TavrecClass* interfaceClass)
    {
        m_Description.interfaces.push_back(interfaceClass);
        return *this;
    }

    // T is a generic definition with these parameter names.
    ClassBuilder& GenericParameters(std::initializer_list<const char*> names)
    {
        m_Description.genericParameterNames.assign(names);
        return *this;
    }
    // T is the instance of a generic definition over these arguments.
    ClassBuilder& GenericInstanceOf(TavrecClass* definition, std::initializer_list<const TavrecType*> arguments)
    {
        m_Description.genericDefinition = definition;
        m_Description.genericArguments.assign(arguments);
        return *this;
    }
    // A generic method definition (the signature uses kTypeMethodVar parameters given by type
    // records) and its compiled instantiations: each body serves the argument list it is given.
    ClassBuilder& GenericMethodDefinition(const char* name, const TavrecType* returnType, std::initializer_list<const TavrecType*> parameters)
    {
        ClassDescription::MethodEntry entry{};
        entry.method.name = name;
        entry.method.flags = kMethodAttrPublic | kMethodAttrStatic;
        entry.method.slot = kNoSlot;
        entry.method.isGeneric = 1;
        entry.method.returnType = returnType;
        entry.parameterTypes.assign(parameters);
        m_Description.methods.push_back(std::move(entry));
        return *this;
    }
    template <class F>
    ClassBuilder& GenericMethodInstance(const char* name, std::initializer_list<const TavrecType*> arguments, F body)
    {
        size_t definition = FindMethod(name);
        size_t instance = AddMethod<true>(name, body, kMethodAttrPublic | kMethodAttrStatic);
        m_Description.methods[instance].method.isInflated = 1;
        m_Description.genericMethods.push_back({definition, std::vector<const TavrecType*>(arguments), instance});
        return *this;
    }

private:
    template <class M, class Owner>
    static size_t OffsetOf(M Owner::*member)
    {
        // A data member pointer is its byte offset in this ABI.
        static_assert(sizeof(member) == sizeof(std::ptrdiff_t));
        return static_cast<size_t>(std::bit_cast<std::ptrdiff_t>(member));
    }

    template <bool IsStatic, class F>
    size_t AddMethod(const char* name, F body, uint16_t flags)
    {
        using Traits = InvokerOf<F>;
        ClassDescription::MethodEntry entry{};
        entry.method.name = name;
        entry.method.methodPointer = reinterpret_cast<TavrecMethodPointer>(body);
        entry.method.flags = flags;
        entry.method.slot = kNoSlot;
        if (body != nullptr)
        {
            if constexpr (IsStatic)
                entry.method.invoker = &Traits::InvokeStatic;
            else
                entry.method.invoker = &Traits::InvokeInstance;
        }
        AddSignature(entry, static_cast<F>(nullptr), IsStatic);
        m_Description.methods.push_back(std::move(entry));
        return m_Description.methods.size() - 1;
    }

    template <class R, class... P>
    static void AddSignature(ClassDescription::MethodEntry& entry, R (*)(P...), bool isStatic)
    {
        entry.method.returnType = TypeOf<R>();
        const TavrecType* types[] = {TypeOfParameter<P>()...};
        size_t first = isStatic ? 0 : 1;
        for (size_t i = first; i + 1 < sizeof...(P); ++i)
            entry.parameterTypes.push_back(types[i]);
    }

    template <class P>
    static const TavrecType* TypeOfParameter()
    {
        if constexpr (std::is_same_v<P, const TavrecMethod*>)
            return nullptr;
        else
            return TypeOf<P>();
    }

    size_t FindMethod(const char* name) const;

    ClassDescription& m_Description;
};

template <class T>
size_t ClassBuilder<T>::FindMethod(const char* name) const
{
    for (size_t i = 0; i < m_Description.methods.size(); ++i)
        if (std::string(m_Description.methods[i].method.name) == name && m_Description.methods[i].method.isGeneric)
            return i;
    return static_cast<size_t>(-1);
}

// A hand-written assembly: its image, its classes and the compiled tables it hands over.
class ManagedAssembly
{
public:
    explicit ManagedAssembly(const char* name);
    ManagedAssembly(const ManagedAssembly&) = delete;
    ManagedAssembly& operator=(const ManagedAssembly&) = delete;

    void Add(ClassDescription* description);
    // Compiled array classes of this assembly (found instead of made at run time).
    void AddArrayClass(TavrecClass* elementClass, uint32_t rank);
    // Completes every class and enters the assembly into the loaded list: its module initialiser.
    void Register();

    TavrecAssembly* GetAssembly() { return &m_Assembly; }
    TavrecImage* GetImage() { return &m_Image; }

private:
    std::string m_FileName;
    TavrecAssembly m_Assembly{};
    TavrecImage m_Image{};
    std::vector<ClassDescription*> m_Classes;
    std::vector<std::pair<TavrecClass*, uint32_t>> m_ArrayClasses;
    bool m_Registered = false;
};

// Declares one managed class: T's record is produced from the builder function when the assembly registers.
template <class T>
class ManagedClass
{
public:
    using Describe = void (*)(ClassBuilder<T>&);

    ManagedClass(ManagedAssembly& assembly, const char* nameSpace, const char* name, Describe describe)
    {
        ClassDescription& d = m_Description;
        d.record = ClassOf<T>();
        d.nameSpace = nameSpace;
        d.name = name;
        if constexpr (std::is_void_v<T>)
        {
            d.kind = ClassDescription::Kind::Value;
        }
        else if constexpr (std::is_enum_v<T>)
        {
            d.kind = ClassDescription::Kind::Enum;
            d.valueSize = sizeof(T);
            d.underlyingClass = ClassOf<std::underlying_type_t<T>>();
        }
        else if constexpr (std::is_base_of_v<TavrecObjectHeader, T>)
        {
            d.kind = ClassDescription::Kind::Reference;
            d.valueSize = sizeof(T);
        }
        else
        {
            d.kind = ClassDescription::Kind::Value;
            d.valueSize = std::is_empty_v<T> ? 0 : sizeof(T);
        }
        ClassBuilder<T> builder(d);
        describe(builder);
        assembly.Add(&d);
    }

private:
    ClassDescription m_Description;
};

// A static object of this type adds the assembly's module initialiser (one per assembly, each at
// an address of its own, so start-up runs them in address order as for compiled assemblies).
template <ManagedAssembly& (*GetAssembly)()>
class AssemblyRegistration
{
public:
    AssemblyRegistration();

private:
    static void Initialize() { GetAssembly().Register(); }
};

void AddAssemblyInitializer(const void* registration, void (*callback)());

template <ManagedAssembly& (*GetAssembly)()>
AssemblyRegistration<GetAssembly>::AssemblyRegistration()
{
    AddAssemblyInitializer(this, &Initialize);
}

// Completes a class record from its declaration (parents and interfaces first); fatal for a
// declaration that cannot be completed, as that is a fault of the hand-written code.
void CompleteClass(TavrecClass* record);
// A type record for parameter number of a method's generic container (kTypeMethodVar).
const TavrecType* MethodTypeParameter(uint16_t number);
}
