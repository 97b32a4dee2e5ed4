#pragma once
// The metadata records of managed code: classes, methods, fields, types, generic records, images
// and assemblies. Hand-written managed code produces them through ManagedClass.h; the runtime reads
// them and completes the few fields named in Class.h at run time. Words are pointer-sized here.

#include <cstddef>
#include <cstdint>

struct TavrecClass;
struct TavrecMethod;
struct TavrecImage;
struct TavrecAssembly;
struct TavrecObjectHeader;
struct TavrecGenericClass;
struct TavrecGenericContainer;
struct TavrecGenericMethod;

namespace tavrec::vm
{
// ECMA-335 element type codes.
enum ElementType : uint8_t
{
    kTypeEnd = 0x00,
    kTypeVoid = 0x01,
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0a,
    kTypeU8 = 0x0b,
    kTypeR4 = 0x0c,
    kTypeR8 = 0x0d,
    kTypeString = 0x0e,
    kTypePointer = 0x0f,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeVar = 0x13,
    kTypeArray = 0x14,
    kTypeGenericInst = 0x15,
    kTypeTypedByRef = 0x16,
    kTypeI = 0x18,
    kTypeU = 0x19,
    kTypeObject = 0x1c,
    kTypeSzArray = 0x1d,
    kTypeMethodVar = 0x1e,
};

// ECMA-335 attribute bits the runtime reads.
enum : uint32_t
{
    kTypeAttrPublic = 0x1,
    kTypeAttrInterface = 0x20,
    kTypeAttrAbstract = 0x80,
    kTypeAttrSealed = 0x100,
    kTypeAttrSerializable = 0x2000,
    kTypeAttrBeforeFieldInit = 0x100000,
};
enum : uint16_t
{
    kFieldAttrAccessMask = 0x7,
    kFieldAttrPrivate = 0x1,
    kFieldAttrPublic = 0x6,
    kFieldAttrStatic = 0x10,
    kFieldAttrInitOnly = 0x20,
    kFieldAttrLiteral = 0x40,
    kFieldAttrNotSerialized = 0x80,
    kFieldAttrHasRva = 0x100,
    kFieldAttrHasDefault = 0x8000,

    kMethodAttrPublic = 0x6,
    kMethodAttrStatic = 0x10,
    kMethodAttrFinal = 0x20,
    kMethodAttrVirtual = 0x40,
    kMethodAttrVirtualMask = 0x60,
    kMethodAttrAbstract = 0x400,
    kMethodAttrSpecialName = 0x800,
    kMethodAttrRtSpecialName = 0x1000,

    kMethodImplInternalCall = 0x1000,
};

// A method without a vtable slot.
constexpr uint16_t kNoSlot = 255;
}

using TavrecMethodPointer = void (*)();
// Calls a method from the uniform form; returns the result boxed (null for void).
using TavrecInvoker = TavrecObjectHeader* (*)(const TavrecMethod* method, void* target, void** arguments);

struct TavrecType
{
    // By kind: the class (class, value type, object); the element type (pointer, vector); the
    // TavrecArrayType (general array); the TavrecGenericClass (generic instance); the
    // TavrecGenericParameter (type and method parameters).
    const void* data;
    uint32_t attributes : 16;
    uint32_t kind : 8;
    uint32_t modifierCount : 6;
    uint32_t byReference : 1;
    uint32_t pinned : 1;
};

struct TavrecArrayType
{
    const TavrecType* elementType;
    uint8_t rank;
    uint8_t sizeCount;
    uint8_t lowerBoundCount;
    const int32_t* sizes;
    const int32_t* lowerBounds;
};

struct TavrecCustomAttributeInfo
{
    int32_t count;
    TavrecObjectHeader** objects;
    void (*generator)(TavrecCustomAttributeInfo* info);
};

struct TavrecInterfaceOffset
{
    TavrecClass* interfaceClass;
    int32_t offset;
};

struct TavrecFieldDefaultValue
{
    const struct TavrecField* field;
    const void* data;
    const TavrecType* type;
};

struct TavrecParameter
{
    const char* name;
    int32_t position;
    uint32_t token;
    TavrecCustomAttributeInfo* customAttributes;
    const TavrecType* type;
};

struct TavrecField
{
    const char* name;
    const TavrecType* type;
    TavrecClass* parent;
    int32_t offset; // instance fields: from the object start, header included; statics: in the block
    TavrecCustomAttributeInfo* customAttributes;
};

struct TavrecProperty
{
    TavrecClass* parent;
    const char* name;
    const TavrecMethod* get;
    const TavrecMethod* set;
    uint32_t attributes;
    TavrecCustomAttributeInfo* customAttributes;
};

struct TavrecEvent
{
    const char* name;
    const TavrecType* type;
    TavrecClass* parent;
    const TavrecMethod* add;
    const TavrecMethod* remove;
    const TavrecMethod* raise;
    TavrecCustomAttributeInfo* customAttributes;
};

struct TavrecGenericInstance
{
    uint32_t typeArgumentCount;
    const TavrecType** typeArguments;
};

struct TavrecGenericContext
{
    const TavrecGenericInstance* classInstance;
    const TavrecGenericInstance* methodInstance;
};

struct TavrecGenericClass
{
    TavrecClass* typeDefinition;
    TavrecGenericContext context;
    TavrecClass* cachedClass;
};

struct TavrecGenericMethod
{
    const TavrecMethod* methodDefinition;
    TavrecGenericContext context;
    const TavrecMethod* method;
};

struct TavrecGenericParameter
{
    const TavrecGenericContainer* owner;
    const char* name;
    uint16_t number;
    uint16_t flags;
};

struct TavrecGenericContainer
{
    static constexpr uint32_t kMethodOwnerBit = 0x80000000u;
    const void* owner;               // the class or the method
    uint32_t parameterCountAndOwner; // top bit set: the owner is a method
    const TavrecGenericParameter* parameters;

    uint32_t ParameterCount() const { return parameterCountAndOwner & ~kMethodOwnerBit; }
    bool IsMethod() const { return (parameterCountAndOwner & kMethodOwnerBit) != 0; }
};

struct TavrecMethod
{
    const char* name;
    TavrecMethodPointer methodPointer; // called with the method record as last argument
    TavrecClass* declaringClass;
    const TavrecType* returnType;
    TavrecInvoker invoker;
    const TavrecParameter* parameters;
    TavrecCustomAttributeInfo* customAttributes;
    uint16_t flags;
    uint16_t implementationFlags;
    uint16_t slot;
    uint8_t parameterCount;
    uint8_t isGeneric;
    uint8_t isInflated;
    uint32_t token;
    const void* const* genericSharingData;
    // The C++ function whose frames stand for the method in stack traces when it is called
    // directly (a generated class's body: NameBody, or the method itself), beside methodPointer,
    // the entry by-name calls take; 0 when only the entry runs it.
    uintptr_t bodyCode;
    // Inflated: its TavrecGenericMethod; a generic definition: its TavrecGenericContainer.
    const void* genericMethodOrContainer;
    // Native code's entry into the method, for methods marked to be called back from native code.
    TavrecMethodPointer nativeCallWrapper;
};

struct TavrecClass
{
    const TavrecImage* image;
    uintptr_t collectorDescriptor; // must stay the second word: typed allocation reads it there
    const char* name;
    const char* nameSpace;
    const TavrecMethod** methods;
    const TavrecProperty** properties;
    const TavrecField** fields;
    const TavrecEvent** events;
    TavrecClass* parent;
    TavrecClass** nestedTypes;
    TavrecClass* declaringClass;
    TavrecClass* elementClass;
    TavrecClass** interfaces;
    const TavrecMethod** vtable;
    TavrecCustomAttributeInfo* customAttributes;
    TavrecClass* castClass;
    TavrecType byValueType;
    TavrecType thisType;
    TavrecInterfaceOffset* interfaceOffsets;
    TavrecGenericClass* genericClass;
    TavrecGenericContainer* genericContainer;
    const TavrecFieldDefaultValue** fieldDefaultValues;
    void* staticFields;
    void* genericData;
    TavrecMethodPointer nativeInvokeCode;
    void (*marshalToNative)(void* managed, void* native);
    void (*marshalFromNative)(void* native, void* managed);
    void (*marshalCleanup)(void* native);
    uint32_t instanceSize;
    uint32_t elementSize;
    int32_t nativeSize;
    uint32_t staticFieldsSize;
    uint32_t threadStaticFieldsSize;
    int32_t threadStaticIndex;
    uint32_t flags;
    uint8_t rank;
    uint8_t isValueType;
    uint8_t isInterface;
    uint8_t initialized; // written last with release order; read with acquire on the fast path
    uint8_t isEnum;
    uint8_t isGeneric;
    uint8_t hasReferences;
    uint8_t initializationPending;
    uint8_t fieldsSetUp;
    uint8_t hasFinalizer;
    uint8_t hasStaticConstructor;
    uint8_t hasLayout;
    uint8_t blittable;
    // Every reference an instance (or a vector's element) holds is typed to an object that holds
    // none (a string, an array of numbers or of plain structs), so a dead one keeps no chain alive.
    uint8_t referencesOnlyToPointerFree;
    uint16_t methodCount;
    uint16_t propertyCount;
    uint16_t fieldCount;
    uint16_t eventCount;
    uint16_t nestedTypeCount;
    uint16_t vtableCount;
    uint16_t interfaceCount;
    uint16_t interfaceOffsetCount;
    uint16_t padding2;
    int32_t staticConstructorStarted;  // atomic
    int32_t staticConstructorFinished; // atomic
    uintptr_t reserved;
    uint64_t constructorThread; // atomic: the thread running the static constructor, 0 when none
    void* staticFieldsStorage;  // the compiled class's own static block in program data, or null
};
static_assert(offsetof(TavrecClass, collectorDescriptor) == sizeof(void*));

struct TavrecImage
{
    const char* name;
    TavrecAssembly* assembly;
    TavrecClass** classes; // ends with null
    uint32_t classCount;
    uintptr_t reserved;
};

struct TavrecAssemblyName
{
    const char* name;
    const char* culture;
    const void* reserved[2];
    uint8_t publicKeyToken[8]; // read up to the first zero byte
    uint32_t hashAlgorithm;
    uint32_t reserved2;
    uint32_t flags; // 0x100 retargetable
    uint16_t major;
    uint16_t minor;
    uint16_t build;
    uint16_t revision;
};

struct TavrecAssembly
{
    TavrecAssemblyName name;
    TavrecImage* image;
    const void* reserved[4];
};
