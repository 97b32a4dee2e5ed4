#include "libtavrec/vm/ClassRecordCheck.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Type.h"

#include <gc/gc_mark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace tavrec::vm::ClassRecordCheck
{
namespace
{
constexpr size_t kWord = sizeof(void*);

// Bytes a field's value occupies in an instance.
uint32_t StorageSize(const TavrecType* type)
{
    if (Type::IsReference(type) || type->kind == kTypePointer || type->kind == kTypeI || type->kind == kTypeU)
        return kWord;
    TavrecClass* klass = Type::GetClass(Type::GetUnderlyingType(type));
    if (klass == nullptr)
        return 0;
    // A struct of no fields still takes its byte in a field, as a C++ member does.
    const uint32_t size = Class::GetValueDataSize(klass);
    return size > 0 ? size : 1;
}

// The reference words of an instance, from the declared fields (embedded structs included).
void ExpectedReferenceWords(const TavrecClass* klass, int32_t base, std::set<int32_t>& words)
{
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->fieldCount; ++i)
        {
            const TavrecField* field = c->fields[i];
            if (field->type->attributes & kFieldAttrStatic)
                continue;
            const TavrecType* type = Type::GetUnderlyingType(field->type);
            int32_t offset = field->offset + base;
            if (Type::IsReference(type))
                words.insert(offset / static_cast<int32_t>(kWord));
            else if (type->kind == kTypeValueType || (type->kind == kTypeGenericInst && Type::IsGenericInstanceOfValueType(type)))
            {
                TavrecClass* value = Type::GetClass(type);
                if (value != klass)
                    ExpectedReferenceWords(value, offset - static_cast<int32_t>(kObjectHeaderSize), words);
            }
        }
}

// The words a collector descriptor traces; empty for descriptor 0 (which means "scan whole").
std::set<int32_t> TracedWords(uintptr_t descriptor)
{
    std::set<int32_t> words;
    if ((descriptor & GC_DS_TAGS) == GC_DS_LENGTH)
    {
        for (uintptr_t w = 0; w < descriptor / kWord; ++w)
            words.insert(static_cast<int32_t>(w));
    }
    else if ((descriptor & GC_DS_TAGS) == GC_DS_BITMAP)
    {
        // Word 0 is the top bit.
        for (int32_t w = 0; w < static_cast<int32_t>(8 * kWord - GC_DS_TAG_BITS); ++w)
            if (descriptor & (uintptr_t{1} << (8 * kWord - 1 - w)))
                words.insert(w);
    }
    return words;
}

std::string Name(const TavrecClass* klass)
{
    return Type::GetName(&klass->byValueType, kTypeNameReflection);
}

std::string MethodProblem(const TavrecClass* klass, const TavrecMethod* method)
{
    // Named only for a problem: the check runs over every method at each start.
    const auto problem = [&](const char* what) { return Name(klass) + ": method " + method->name + ": " + what; };
    if (method->declaringClass != klass)
        return problem("declared by another class");
    if (method->methodPointer != nullptr && method->invoker == nullptr)
        return problem("body without invoker");
    for (uint8_t p = 0; p < method->parameterCount; ++p)
        if (method->parameters[p].type == nullptr)
            return problem("parameter without type");
    if (method->slot == kNoSlot)
        return "";
    if (method->slot >= klass->vtableCount)
        return problem("slot outside the vtable");
    if (!klass->isInterface && !(method->flags & kMethodAttrVirtual))
        return problem("slot of a method that is not virtual");
    // The method in its own slot of an ancestor: an override must match it.
    for (const TavrecClass* ancestor = klass->parent; ancestor != nullptr; ancestor = ancestor->parent)
    {
        if (method->slot >= ancestor->vtableCount)
            break;
        if (!SameSignature(ancestor->vtable[method->slot], method))
            return problem("another signature than the slot it overrides");
    }
    return "";
}
}

bool SameSignature(const TavrecMethod* a, const TavrecMethod* b)
{
    bool same = a->returnType == b->returnType && a->parameterCount == b->parameterCount;
    for (uint8_t p = 0; same && p < a->parameterCount; ++p)
        same = a->parameters[p].type == b->parameters[p].type;
    return same;
}

std::string FindProblem(TavrecClass* klass)
{
    if (klass->name == nullptr || klass->image == nullptr)
        return "a class record that was never declared";
    // Named only for a problem, as for a method.
    const auto name = [klass] { return Name(klass); };
    if (Type::GetClass(&klass->byValueType) != klass)
        return name() + ": its type names another class";
    for (uint16_t i = 0; i < klass->methodCount; ++i)
    {
        std::string problem = MethodProblem(klass, klass->methods[i]);
        if (!problem.empty())
            return problem;
    }
    bool mayLeaveSlotsAbstract = klass->isInterface || (klass->flags & kTypeAttrAbstract);
    for (uint16_t slot = 0; slot < klass->vtableCount; ++slot)
    {
        if (klass->vtable[slot] == nullptr)
            return name() + ": empty slot " + std::to_string(slot);
        if (!mayLeaveSlotsAbstract && (klass->vtable[slot]->flags & kMethodAttrAbstract))
            return name() + ": abstract method " + klass->vtable[slot]->name + " has no body in a class that is not abstract";
    }
    if (klass->parent != nullptr)
    {
        if (klass->vtableCount < klass->parent->vtableCount)
            return name() + ": fewer slots than its parent";
        if (!klass->isValueType && klass->instanceSize < klass->parent->instanceSize)
            return name() + ": smaller than its parent";
    }
    for (uint16_t i = 0; i < klass->interfaceOffsetCount; ++i)
    {
        const TavrecInterfaceOffset& entry = klass->interfaceOffsets[i];
        if (entry.offset + entry.interfaceClass->vtableCount > klass->vtableCount)
            return name() + ": slots of interface " + Name(entry.interfaceClass) + " outside the vtable";
        for (uint16_t slot = 0; slot < entry.interfaceClass->vtableCount; ++slot)
            if (!SameSignature(entry.interfaceClass->vtable[slot], klass->vtable[entry.offset + slot]))
                return name() + ": method " + entry.interfaceClass->vtable[slot]->name + ": another signature than its interface slot";
    }

    // Fields: inside the instance (or the static block), and every word after the header declared.
    std::vector<bool> covered(klass->instanceSize, false);
    for (size_t b = 0; b < kObjectHeaderSize && b < covered.size(); ++b)
        covered[b] = true;
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->fieldCount; ++i)
        {
            const TavrecField* field = c->fields[i];
            const auto problem = [&](const char* what) { return name() + ": field " + field->name + ": " + what; };
            uint32_t size = StorageSize(field->type);
            if (field->type->attributes & kFieldAttrStatic)
            {
                if (!(field->type->attributes & kFieldAttrLiteral) && static_cast<uint32_t>(field->offset) + size > c->staticFieldsSize)
                    return problem("outside the static block");
                continue;
            }
            if (field->offset < static_cast<int32_t>(kObjectHeaderSize))
                return problem("inside the object header");
            if (c == g_CoreClasses.stringClass && std::strcmp(field->name, "start_char") == 0)
                continue; // the text runs past the instance size
            if (static_cast<uint32_t>(field->offset) + size > klass->instanceSize)
                return problem("outside the instance");
            for (uint32_t b = 0; b < size; ++b)
                covered[field->offset + b] = true;
        }
    bool hasInternalWords = klass->rank != 0 || klass == g_CoreClasses.arrayClass || klass == g_CoreClasses.stringClass;
    for (size_t w = 0; !hasInternalWords && w + kWord <= covered.size(); w += kWord)
    {
        bool anyCovered = false;
        for (size_t b = w; b < w + kWord; ++b)
            anyCovered = anyCovered || covered[b];
        if (!anyCovered)
            return name() + ": the word at " + std::to_string(w) + " belongs to no declared field";
    }

    // The descriptor traces exactly the reference words, or the class is scanned whole.
    std::set<int32_t> expected;
    ExpectedReferenceWords(klass, 0, expected);
    bool hasReferences = !expected.empty() || (klass->parent != nullptr && klass->parent->hasReferences);
    if ((klass->hasReferences != 0) != hasReferences)
        return name() + ": the reference flag disagrees with the fields";
    if (klass->genericContainer != nullptr || klass->rank != 0 || klass == g_CoreClasses.stringClass || expected.empty())
        return "";
    int32_t highest = *expected.rbegin();
    if (highest >= 29)
        return klass->collectorDescriptor == 0 ? "" : name() + ": a descriptor that cannot reach word " + std::to_string(highest);
    if (klass->collectorDescriptor == 0 || TracedWords(klass->collectorDescriptor) != expected)
        return name() + ": the collector descriptor does not trace exactly the reference fields";
    return "";
}

namespace
{
[[noreturn]] void Fail(const std::string& problem)
{
    std::fprintf(stderr, "managed code check failed: %s\n", problem.c_str());
    std::abort();
}
}

void CheckLoadedClasses()
{
    for (const TavrecAssembly* assembly : Assembly::GetLoadedList())
        for (TavrecClass** klass = assembly->image->classes; *klass != nullptr; ++klass)
        {
            Class::EnsureInitialized(*klass);
            std::string problem = FindProblem(*klass);
            if (!problem.empty())
                Fail(problem);
        }
}

void CheckAssembliesPresent(std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (Assembly::FindLoaded(name) == nullptr)
            Fail(std::string("the assembly ") + name + " is missing (was its library linked whole?)");
}
}
