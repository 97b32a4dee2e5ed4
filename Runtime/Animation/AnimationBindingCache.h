#pragma once
// The animation binding cache's side of custom bindings: a class whose animated values are no plain
// serialized fields registers an IAnimationBinding for its class ID under a custom binding type,
// and the cache turns curve attributes into bindings and reads and writes values through it. Only
// the registration and the records a binding touches live here; the cache that binds stored
// bindings by their hashes is Binding/GenericBindingCache.h.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Serialize/TransferTraits.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What a curve names once generated: the attribute is the binding's own key (a name hash, say).
// Stored (in a clip's binding constant) as 20 bytes: the class ID in 16 bits, the custom type and
// the reference flag in 8 each.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    int32_t classID = 0;
    int32_t customType = 0;
    bool isPPtrCurve = false;

    static constexpr size_t kMinimumStreamSize = 20;
    static const char* GetTypeString() { return "GenericBinding"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        uint16_t storedClassID = uint16_t(classID);
        uint8_t storedCustomType = uint8_t(customType);
        uint8_t storedIsPPtrCurve = isPPtrCurve ? 1 : 0;
        transfer.Transfer(storedClassID, "classID");
        transfer.Transfer(storedCustomType, "customType");
        transfer.Transfer(storedIsPPtrCurve, "isPPtrCurve");
        if constexpr (TransferFunction::IsReading())
        {
            classID = storedClassID;
            customType = storedCustomType;
            isPPtrCurve = storedIsPPtrCurve != 0;
        }
    }
};

class IAnimationBinding;

// A curve bound to one object.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int32_t index = -1; // the binding's own index into the target (a channel, say)
    int32_t customType = 0;
    // The generic cache's binding: the value's address and its kind (GenericBoundKind, or the
    // custom type, whose binding reads and writes it).
    void* value = nullptr;
    int32_t kind = 0;
    IAnimationBinding* binding = nullptr;
};

// The custom types a binding can be registered under: 0 to 24.
inline constexpr int kCustomBindingSlotCount = 25;

// BindValue's answer for a float-valued property; -1 binds nothing.
inline constexpr int kBindFloatValue = 100002;

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() = default;
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const = 0;
    virtual int32_t GetPPtrValue(const BoundCurve& bound) const = 0;
    virtual bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& out) const = 0;
    virtual int BindValue(Object& target, const GenericBinding& binding, int32_t& index) const = 0;
    virtual std::string SerializedPropertyPathToCurveAttribute(Object* target, const char* propertyPath) const = 0;
    virtual std::string CurveAttributeToSerializedPath(const BoundCurve& bound) const = 0;
};

// One binding per custom type; a later registration of the type replaces the earlier. Null
// unregisters; a type outside the slots registers nothing (and finds nothing). The caller keeps the
// binding alive while it is registered.
void RegisterIAnimationBinding(int classID, int customType, IAnimationBinding* binding);
IAnimationBinding* FindIAnimationBinding(int customType);
// The class ID the type was registered for; 0 when none.
int GetIAnimationBindingClassID(int customType);
// The first custom type registered for classID whose binding generates a float binding of
// attribute (filled into out); -1 when none.
int FindIAnimationFloatBinding(int classID, const std::string& attribute, GenericBinding& out);
