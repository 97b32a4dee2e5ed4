// The engine API's small shared classes: TrackedReference's equality, OvrinString's formatting (the
// class library's plain items) and GenericStack over the class library's Stack.

#include "Managed/Engine/EngineAssembly.h"
#include "Managed/Engine/GUI/GenericStack.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::ArrayOf;
using tavrec::vm::New;
using tavrec::vm::ObjectRef;
using tavrec::vm::Ref;

class SmallClassTest : public BridgeTest
{
};

// Stores the given number as the reference's m_Ptr. The tests compare and hash that address
// without following it, so 0x40 needs no object behind it. Zero gives a live reference without a
// record, which is a different input from a null reference.
Ref<engine::TrackedReference> Tracked(intptr_t record)
{
    auto tracked = New<engine::TrackedReference>();
    tracked->m_Ptr = reinterpret_cast<void*>(record);
    return tracked;
}

TEST_F(SmallClassTest, TrackedReferencesAreEqualWhenTheyReferToTheSameRecord)
{
    // Minus one is the marker because 0 is taken: the rows use it for a live reference whose m_Ptr
    // is null.
    constexpr intptr_t kNull = -1; // a null reference rather than a reference without a record
    const struct
    {
        const char* name;
        intptr_t x, y;
        bool equal;
    } cases[] = {
        {"null and null", kNull, kNull, true},  {"null and no record", kNull, 0, true},
        {"no record and null", 0, kNull, true}, {"null and a record", kNull, 0x40, false},
        {"the same record", 0x40, 0x40, true},  {"two records", 0x40, 0x80, false},
    };
    for (const auto& row : cases)
    {
        Ref<engine::TrackedReference> x = row.x != kNull ? Tracked(row.x) : nullptr;
        Ref<engine::TrackedReference> y = row.y != kNull ? Tracked(row.y) : nullptr;
        EXPECT_EQ(engine::TrackedReference::op_Equality(x, y), row.equal) << row.name;
        EXPECT_EQ(engine::TrackedReference::op_Inequality(x, y), !row.equal) << row.name;
        // Equals needs an object to be called on, so rows with a null x go through the two
        // operators alone.
        if (x.Get() != nullptr)
        {
            EXPECT_EQ(x->Equals(y.Get()), row.equal) << row.name;
        }
    }
    // An argument of another class compares as null: equal only to a reference without a record.
    EXPECT_TRUE(Tracked(0)->Equals(tavrec::vm::String::New("text")));
    EXPECT_FALSE(Tracked(0x40)->Equals(tavrec::vm::String::New("text")));
    // The hash is the stored address itself, and 0x12345 fits the 32-bit result unchanged.
    EXPECT_EQ(Tracked(0x12345)->GetHashCode(), 0x12345);
}

// Copies the items into a managed object array, calls OvrinString::Format and returns its result
// as UTF-8. If the call raises, the assignment to text is never reached: the return value stays
// empty and *thrown holds the exception's class name. A null format is handed on as a null managed
// string, not as an empty one.
std::string Formatted(const char* format, std::initializer_list<TavrecObjectHeader*> items,
                      std::string* thrown)
{
    auto arguments = ArrayOf<ObjectRef>::New(static_cast<int32_t>(items.size()));
    int32_t i = 0;
    for (TavrecObjectHeader* item : items)
        arguments->Data()[i++] = item;
    std::string text;
    *thrown = ThrownBy(
        [&]
        {
            TavrecString* result = engine::OvrinString::Format(
                format != nullptr ? tavrec::vm::String::New(format) : nullptr, arguments);
            text = tavrec::vm::String::ToUtf8(result);
        });
    return text;
}

TEST_F(SmallClassTest, FormatReplacesItemsAndFormatsNumbers)
{
    // The rows share three items: {0} is "seven", {1} is "box" and {2} is a boxed float. Index 3
    // is therefore the first one out of range.
    TavrecObjectHeader* seven = tavrec::vm::String::New("seven");
    TavrecObjectHeader* box = tavrec::vm::String::New("box");
    float quarter = 0.25f;
    TavrecObjectHeader* single = tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &quarter);
    // For the item 0.25, F1 rounds to 0.3, F5 pads to 0.25000 and a bare F keeps two decimals.
    // Doubled braces give one literal brace, so "{{{0}}}" becomes "{seven}", while a lone closing
    // brace raises. A width such as {0,5} raises for a string and for a number alike.
    const struct
    {
        const char* format;
        const char* expected; // nullptr: raises
        const char* thrown;
    } cases[] = {
        {"{0} in a {1}", "seven in a box", "nothing"},
        {"{1}{0}{1}", "boxsevenbox", "nothing"},
        {"{{{0}}}", "{seven}", "nothing"},
        {"no items", "no items", "nothing"},
        {"{3}", nullptr, "FormatException"},
        {"{0", nullptr, "FormatException"},
        {"{}", nullptr, "FormatException"},
        {"{0,5}", nullptr, "FormatException"},
        // A string has no formats: the item's is ignored, as for any argument that is no number.
        {"{0:x}", "seven", "nothing"},
        {"{2:F1}|{2:F5}|{2}|{2:F}", "0.3|0.25000|0.25|0.25", "nothing"},
        {"{2:x}", nullptr, "FormatException"},
        {"{2,3:F1}", nullptr, "FormatException"},
        {"{2:F1", nullptr, "FormatException"},
        {"a } b", nullptr, "FormatException"},
        {nullptr, nullptr, "ArgumentNullException"},
    };
    for (const auto& row : cases)
    {
        std::string thrown;
        const std::string text = Formatted(row.format, {seven, box, single}, &thrown);
        const char* name = row.format != nullptr ? row.format : "(null)";
        EXPECT_EQ(thrown, row.thrown) << name;
        // A raising row has no text to compare; the exception's name is its whole check.
        if (row.expected != nullptr)
        {
            EXPECT_EQ(text, row.expected) << name;
        }
    }
    // A null argument stands as nothing.
    std::string thrown;
    EXPECT_EQ(Formatted("[{0}]", {nullptr}, &thrown), "[]");
}

TEST_F(SmallClassTest, GenericStackIsLastInFirstOutAndRaisesWhenEmpty)
{
    auto stack = New<ovrinengineinternal::GenericStack>();
    EXPECT_EQ(ThrownBy([&] { stack->Pop(); }), "InvalidOperationException");
    EXPECT_EQ(ThrownBy([&] { stack->Peek(); }), "InvalidOperationException");
    auto items = ArrayOf<ObjectRef>::New(25); // past the first growth
    for (int32_t i = 0; i < items->Length(); ++i)
    {
        // The array keeps every pushed string, so the pops below can be matched by object identity
        // and not merely by equal text.
        items->Data()[i] = tavrec::vm::String::New(std::to_string(i).c_str());
        stack->Push(items->Data()[i]);
    }
    // Null is an ordinary entry: it brings the count from 25 to 26 and comes back from Pop as null
    // without raising.
    stack->Push(nullptr);
    EXPECT_EQ(stack->get_Count(), 26);
    EXPECT_EQ(stack->Pop().Get(), nullptr);
    // Peek must leave the entry in place, since the loop below starts by popping the same item 24.
    EXPECT_EQ(stack->Peek().Get(), items->Data()[24].Get());
    for (int32_t i = items->Length() - 1; i >= 0; --i)
        EXPECT_EQ(stack->Pop().Get(), items->Data()[i].Get()) << i;
    EXPECT_EQ(stack->get_Count(), 0);
    // Clear gets a stack with one entry to remove; afterwards Pop raises just as it did on the new
    // stack.
    stack->Push(items->Data()[0]);
    stack->Clear();
    EXPECT_EQ(stack->get_Count(), 0);
    EXPECT_EQ(ThrownBy([&] { stack->Pop(); }), "InvalidOperationException");
}
}
}
