// Subclass, size, constructor, attribute and property-signature tests.

#include "libtavrec/vm/TypeTests.h"

#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Type.h"

#include <cstring>

namespace tavrec::vm
{
namespace
{
// Answers questions about class, field, method and property records by reading them, without
// changing anything. The subclass test goes by pointer identity: it searches interface lists or
// asks for a parent match, and then lets System.Object match whatever is left. The size query
// steps from type record to type record until one gives a width. The attribute tests share a
// single exact-match helper, and the property comparison first reduces both properties to a list
// of index parameters. The core-class table must be filled before the subclass test runs.
bool ListsInterface(const TavrecClass* klass, const TavrecClass* interfaceClass)
{
    for (uint16_t i = 0; i < klass->interfaceCount; ++i)
        if (klass->interfaces[i] == interfaceClass)
            return true;
    return false;
}

struct IndexParameters
{
    const TavrecParameter* parameters = nullptr;
    uint32_t count = 0;
};

// A setter taking (int index, string value) has two parameters and yields a count of 1, the same
// as a getter taking (int index). A property with neither accessor yields an empty list.
IndexParameters IndexParametersOf(const TavrecProperty* property)
{
    if (property->get != nullptr)
        return {property->get->parameters, property->get->parameterCount};
    // The count check keeps 0 - 1u from wrapping to a huge unsigned count.
    if (property->set != nullptr && property->set->parameterCount > 0)
        return {property->set->parameters, property->set->parameterCount - 1u};
    return {};
}
}

bool Class::IsSubclassOf(const TavrecClass* klass, const TavrecClass* candidate, bool checkInterfaces)
{
    if (checkInterfaces && candidate->isInterface)
    {
        if (klass->isInterface)
        {
            // For an interface only its own list is searched, without a walk up the parents.
            if (ListsInterface(klass, candidate))
                return true;
        }
        else
        {
            // Each step searches that class's own list, so an interface listed only by a base
            // class is still found.
            for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
                if (ListsInterface(c, candidate))
                    return true;
        }
    }
    else if (!klass->isInterface && HasParent(klass, candidate))
        return true;
    // Every miss ends here, so an interface, which skips the parent test, still counts as a
    // subclass of System.Object.
    return candidate == g_CoreClasses.objectClass;
}

int32_t Class::GetValueSize(const TavrecClass* klass)
{
    const TavrecType* type = &klass->byValueType;
    for (;;)
    {
        if (const size_t width = Type::PrimitiveWidth(static_cast<uint8_t>(type->kind)))
            return static_cast<int32_t>(width);
        switch (type->kind)
        {
        case kTypeVoid:
            return 0;
        case kTypeValueType:
        {
            const TavrecClass* valueClass = static_cast<const TavrecClass*>(type->data);
            if (valueClass->isEnum)
            {
                // An enum is as wide as its underlying integer: one over Byte goes round the loop
                // again and returns 1.
                type = &valueClass->elementClass->byValueType;
                continue;
            }
            // The instance size describes the boxed form, so the header comes off: with a 16-byte
            // header, an instance size of 24 means a value of 8 bytes.
            return static_cast<int32_t>(valueClass->instanceSize - kObjectHeaderSize);
        }
        case kTypeGenericInst:
        {
            const TavrecClass* definition = Type::GetGenericClass(type)->typeDefinition;
            // The size comes from klass and not from the definition, because the layout of a
            // generic struct depends on its type arguments.
            if (definition->isValueType)
                return static_cast<int32_t>(klass->instanceSize - kObjectHeaderSize);
            type = &definition->byValueType;
            continue;
        }
        case kTypeString:
        case kTypePointer:
        case kTypeClass:
        case kTypeVar:
        case kTypeArray:
        case kTypeI:
        case kTypeU:
        case kTypeObject:
        case kTypeSzArray:
        case kTypeMethodVar:
            return sizeof(void*); // one word: a reference, a pointer or a native integer
        default:
            return -1;
        }
    }
}

bool Class::HasDefaultConstructor(const TavrecClass* klass)
{
    // The exact name comparison leaves out the static constructor ".cctor". Access is not checked,
    // so a private constructor counts too.
    for (uint16_t i = 0; i < klass->methodCount; ++i)
        if (klass->methods[i]->parameterCount == 0 && std::strcmp(klass->methods[i]->name, ".ctor") == 0)
            return true;
    return false;
}

bool Class::HasAttribute(const TavrecClass* klass, const TavrecClass* attributeClass)
{
    return CustomAttributes::HasExactly(klass->customAttributes, attributeClass);
}

bool Field::HasAttribute(const TavrecField* field, const TavrecClass* attributeClass)
{
    return CustomAttributes::HasExactly(field->customAttributes, attributeClass);
}

bool Method::HasAttribute(const TavrecMethod* method, const TavrecClass* attributeClass)
{
    return CustomAttributes::HasExactly(method->customAttributes, attributeClass);
}

bool Property::HasSameSignature(const TavrecProperty* a, const TavrecProperty* b)
{
    // Two properties without index parameters both give empty lists and so match; the types of the
    // properties themselves are not compared.
    IndexParameters first = IndexParametersOf(a);
    IndexParameters second = IndexParametersOf(b);
    if (first.count != second.count)
        return false;
    for (uint32_t i = 0; i < first.count; ++i)
    {
        const TavrecType* x = first.parameters[i].type;
        const TavrecType* y = second.parameters[i].type;
        // The flag is compared separately, so a ref int and an int differ whatever classes their
        // records resolve to.
        if (x->byReference != y->byReference || Class::FromTypeRecord(x) != Class::FromTypeRecord(y))
            return false;
    }
    return true;
}
}
