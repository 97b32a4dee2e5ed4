// Walks every registered class and checks what hand-written declarations can get wrong: counts,
// slots, field offsets inside the instance, undeclared words, and a collector descriptor that
// traces exactly the reference words.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Type.h"

#include <gc/gc_mark.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tavrec::vm;

namespace
{
constexpr size_t kWord = sizeof(void*);

std::string NameOf(const TavrecClass* klass)
{
    return Type::GetName(&klass->byValueType, kTypeNameReflection);
}

// Bytes a field's value occupies in an instance.
uint32_t StorageSize(const TavrecType* type)
{
    if (Type::IsReference(type) || type->kind == kTypePointer || type->kind == kTypeI || type->kind == kTypeU)
        return kWord;
    TavrecClass* klass = Type::GetClass(Type::GetUnderlyingType(type));
    return klass != nullptr ? Class::GetValueDataSize(klass) : 0;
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

void CheckClass(TavrecClass* klass)
{
    SCOPED_TRACE(NameOf(klass));
    Class::EnsureInitialized(klass);
    ASSERT_NE(klass->name, nullptr);
    ASSERT_NE(klass->image, nullptr);
    EXPECT_EQ(Type::GetClass(&klass->byValueType), klass);

    // Methods: declared here, slots inside the vtable.
    for (uint16_t i = 0; i < klass->methodCount; ++i)
    {
        const TavrecMethod* method = klass->methods[i];
        SCOPED_TRACE(method->name);
        EXPECT_EQ(method->declaringClass, klass);
        if (method->slot != kNoSlot)
        {
            ASSERT_LT(method->slot, klass->vtableCount);
            EXPECT_TRUE(klass->isInterface || (method->flags & kMethodAttrVirtual));
        }
        if (method->methodPointer != nullptr)
        {
            EXPECT_NE(method->invoker, nullptr);
        }
        for (uint8_t p = 0; p < method->parameterCount; ++p)
            EXPECT_NE(method->parameters[p].type, nullptr);
    }
    for (uint16_t slot = 0; slot < klass->vtableCount; ++slot)
        ASSERT_NE(klass->vtable[slot], nullptr) << "slot " << slot;
    if (klass->parent != nullptr)
    {
        EXPECT_GE(klass->vtableCount, klass->parent->vtableCount);
        if (!klass->isValueType)
        {
            EXPECT_GE(klass->instanceSize, klass->parent->instanceSize);
        }
    }
    for (uint16_t i = 0; i < klass->interfaceOffsetCount; ++i)
    {
        const TavrecInterfaceOffset& entry = klass->interfaceOffsets[i];
        EXPECT_LE(entry.offset + entry.interfaceClass->vtableCount, klass->vtableCount);
    }

    // Fields: inside the instance (or the static block), and every word after the header declared.
    std::vector<bool> covered(klass->instanceSize, false);
    for (size_t b = 0; b < kObjectHeaderSize && b < covered.size(); ++b)
        covered[b] = true;
    for (const TavrecClass* c = klass; c != nullptr; c = c->parent)
        for (uint16_t i = 0; i < c->fieldCount; ++i)
        {
            const TavrecField* field = c->fields[i];
            SCOPED_TRACE(field->name);
            uint32_t size = StorageSize(field->type);
            if (field->type->attributes & kFieldAttrStatic)
            {
                EXPECT_LE(static_cast<uint32_t>(field->offset) + size, c->staticFieldsSize);
                continue;
            }
            EXPECT_GE(field->offset, static_cast<int32_t>(kObjectHeaderSize));
            if (c == g_CoreClasses.stringClass && std::string(field->name) == "start_char")
                continue; // the text runs past the instance size
            ASSERT_LE(static_cast<uint32_t>(field->offset) + size, klass->instanceSize);
            for (uint32_t b = 0; b < size; ++b)
                covered[field->offset + b] = true;
        }
    bool hasInternalWords = klass->rank != 0 || klass == g_CoreClasses.arrayClass || klass == g_CoreClasses.stringClass;
    for (size_t w = 0; !hasInternalWords && w + kWord <= covered.size(); w += kWord)
    {
        bool anyCovered = false;
        for (size_t b = w; b < w + kWord; ++b)
            anyCovered = anyCovered || covered[b];
        EXPECT_TRUE(anyCovered) << "the word at " << w << " belongs to no declared field";
    }

    // The descriptor traces exactly the reference words, or the class is scanned whole.
    std::set<int32_t> expected;
    ExpectedReferenceWords(klass, 0, expected);
    EXPECT_EQ(klass->hasReferences != 0, !expected.empty() || (klass->parent != nullptr && klass->parent->hasReferences));
    if (klass->genericContainer != nullptr || klass->rank != 0 || klass == g_CoreClasses.stringClass)
        return;
    int32_t highest = expected.empty() ? -1 : *expected.rbegin();
    if (highest >= 29)
    {
        EXPECT_EQ(klass->collectorDescriptor, 0u);
        return;
    }
    if (!expected.empty())
    {
        ASSERT_NE(klass->collectorDescriptor, 0u);
        EXPECT_EQ(TracedWords(klass->collectorDescriptor), expected);
    }
}
}

TEST(ClassRecordChecker, EveryRegisteredClassIsConsistent)
{
    size_t checked = 0;
    for (const TavrecAssembly* assembly : Assembly::GetLoadedList())
    {
        const TavrecImage* image = assembly->image;
        ASSERT_EQ(image->assembly, assembly);
        uint32_t count = 0;
        for (TavrecClass** klass = image->classes; *klass != nullptr; ++klass, ++count)
        {
            EXPECT_EQ((*klass)->image, image);
            CheckClass(*klass);
            ++checked;
        }
        EXPECT_EQ(count, image->classCount);
    }
    EXPECT_GT(checked, 40u);
}

TEST(ClassRecordChecker, DescriptorDecoderReadsTheCollectorsEncoding)
{
    // Guards the checker itself: a known bitmap must decode to its own words.
    uintptr_t bitmap = (uintptr_t{1} << 2) | (uintptr_t{1} << 5);
    std::set<int32_t> words = TracedWords(static_cast<uintptr_t>(GC_make_descriptor(reinterpret_cast<GC_word*>(&bitmap), 6)));
    EXPECT_EQ(words, (std::set<int32_t>{2, 5}));
}
