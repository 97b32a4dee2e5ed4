// What the class generator gives beyond the macro form: overloads, properties, events, custom
// attributes, access flags, initialiser and constructor order, static constructor triggers,
// nested types, value types and enums (collection fields, indexers and generic instances shared
// between assemblies: tests/ClassLibrary).

#include "tests/Tavrec/GeneratedForm.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tests/Tavrec/TypeObjects.h"
#include "tests/Tavrec/ZooAssembly.h"

#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::vm;
using namespace zoo::form;
using ovrintest::ThrownBy;

namespace
{
class GeneratedForm : public ::testing::Test
{
};

// Looks only at the class's own method table and keeps its order. The result is empty when the
// name has no record, which the test of native members relies on.
std::vector<const TavrecMethod*> MethodsNamed(TavrecClass* klass, const char* name)
{
    std::vector<const TavrecMethod*> found;
    for (uint16_t i = 0; i < klass->methodCount; ++i)
        if (std::strcmp(klass->methods[i]->name, name) == 0)
            found.push_back(klass->methods[i]);
    return found;
}
// Returns null for an unknown name, so callers assert before they use the field.
const TavrecField* FieldNamed(TavrecClass* klass, const char* name)
{
    for (uint16_t i = 0; i < klass->fieldCount; ++i)
        if (std::strcmp(klass->fields[i]->name, name) == 0)
            return klass->fields[i];
    return nullptr;
}
template <class E>
std::string TextOf(E value)
{
    // Boxing gives the value its managed class, and that class decides what ToString prints: a
    // member's name, a list of flags or a number.
    auto* boxed = static_cast<ManagedObject*>(Object::BoxValue(ClassOf<E>(), &value));
    return String::ToUtf8(boxed->ToString());
}
// The method must return an int32, since the box is read as one. A null result gives -1, so a
// failed call shows up as a wrong number and not as a crash. Static methods take a null receiver.
int32_t InvokeInt(const TavrecMethod* method, void* receiver, void** arguments)
{
    TavrecException* exception = nullptr;
    TavrecObjectHeader* result = Runtime::Invoke(method, receiver, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    return result != nullptr ? *static_cast<int32_t*>(Object::UnboxedData(result)) : -1;
}
}

TEST_F(GeneratedForm, OverloadsAreRecordsOfOneNameCalledByReflection)
{
    TavrecClass* klass = ClassOf<Derived>();
    std::vector<const TavrecMethod*> adds = MethodsNamed(klass, "Add");
    ASSERT_EQ(adds.size(), 3u);
    Derived* derived = New<Derived>();
    int32_t two = 2, three = 3;
    // Each argument slot holds the address of the variable with the value, not the value itself.
    void* one[] = {&two};
    void* both[] = {&two, &three};
    struct Case
    {
        // Together with the name this picks the overload: one argument gives 2 + 1 = 3, two give 2
        // + 3 = 5.
        uint8_t parameters;
        void** arguments;
        int32_t expected;
    } cases[] = {{1, one, 3}, {2, both, 5}};
    for (const Case& c : cases)
    {
        // Two of the overloads take one parameter, an int32 or a string. The lookup has to find
        // the int32 one here, as the result is read as a number.
        const TavrecMethod* method = Class::GetMethodFromName(klass, "Add", c.parameters);
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(InvokeInt(method, derived, c.arguments), c.expected) << int(c.parameters);
    }
    // The string overload is called straight from C++, where the argument type selects it.
    EXPECT_EQ(String::ToUtf8(derived->Add(String::New("a"))), "a+");
}

TEST_F(GeneratedForm, PropertiesAndEventsAreSeenByReflectionAndWork)
{
    TavrecClass* klass = ClassOf<Derived>();
    Class::EnsureInitialized(klass);
    ASSERT_EQ(klass->propertyCount, 2);
    EXPECT_STREQ(klass->properties[0]->name, "Health");
    EXPECT_NE(klass->properties[0]->get, nullptr);
    EXPECT_NE(klass->properties[0]->set, nullptr);
    EXPECT_STREQ(klass->properties[1]->name, "Armour");
    // A property without a setter keeps its record, with a null set method.
    EXPECT_EQ(klass->properties[1]->set, nullptr);
    // The constructor body sets Health to its second argument, 6. The setter called by reflection
    // then makes it 9, and Armour computes 9 * 2 = 18 from that.
    Derived* derived = New<Derived>(4, 6);
    int32_t health = 9;
    void* value[] = {&health};
    TavrecException* exception = nullptr;
    Runtime::Invoke(klass->properties[0]->set, derived, value, &exception);
    EXPECT_EQ(derived->Health, 9);
    EXPECT_EQ(InvokeInt(klass->properties[1]->get, derived, nullptr), 18);

    ASSERT_EQ(klass->eventCount, 1);
    const TavrecEvent* raised = klass->events[0];
    EXPECT_STREQ(raised->name, "Raised");
    // The event's type is the delegate class that its handlers must have.
    EXPECT_EQ(Type::GetClass(raised->type), ClassOf<Alarm>());
}

TEST_F(GeneratedForm, EventAccessorsCombineAndRemove)
{
    Derived* derived = New<Derived>();
    const TavrecMethod* add = Class::GetMethodFromName(ClassOf<Derived>(), "add_Raised", 1);
    const TavrecMethod* remove = Class::GetMethodFromName(ClassOf<Derived>(), "remove_Raised", 1);
    ASSERT_NE(add, nullptr);
    ASSERT_NE(remove, nullptr);
    // Each add lengthens the invocation list, each remove shortens it.
    auto* first = static_cast<Alarm*>(Delegates::Make(ClassOf<Alarm>(), derived, Class::GetMethodFromName(ClassOf<Derived>(), "Raise", 1)));
    // The same delegate is added twice and has to count as two entries. It points at Raise itself,
    // so invoking the list would recurse without end; the test only looks at its links.
    derived->add_Raised(first);
    derived->add_Raised(first);
    EXPECT_NE(derived->Raised.Get(), nullptr);
    // Entries are chained through prev: with two, the last one points to an earlier one, and with
    // a single entry prev is null.
    EXPECT_NE(derived->Raised->prev, nullptr) << "two entries";
    derived->remove_Raised(first);
    EXPECT_EQ(derived->Raised->prev, nullptr) << "one entry left";
    derived->remove_Raised(first);
    // Removing the last entry leaves null and not an empty list, which is what the check in
    // Derived::Raise depends on.
    EXPECT_EQ(derived->Raised.Get(), nullptr);
}

// A generic delegate's instances: delegate classes of their own signature, instances of the one
// definition, called as any delegate (instance and static bodies, combined lists, events).
TEST_F(GeneratedForm, GenericDelegateInstancesAreDelegatesOfTheirSignature)
{
    TavrecClass* notice = ClassOf<Notice<int32_t>>();
    Class::EnsureInitialized(notice);
    EXPECT_EQ(notice->parent, ClassOf<TavrecMulticastDelegate>());
    // The reflection name gives the number of type parameters after the backtick and the actual
    // arguments in brackets.
    EXPECT_EQ(Type::GetName(&notice->byValueType, kTypeNameReflection), "Zoo.Form.Notice`1[System.Int32]");
    // Each set of type arguments has a class of its own, so the two instances must not share one.
    EXPECT_NE(notice, ClassOf<Notice<StringRef>>());
    TavrecClass* definition = ClassOf<NoticeDefinition>();
    Class::EnsureInitialized(definition);
    EXPECT_EQ(definition->parent, ClassOf<TavrecMulticastDelegate>());
    EXPECT_EQ(Type::GetName(&ClassOf<Pick3<int32_t, int32_t, int32_t>>()->byValueType, kTypeNameReflection),
              "Zoo.Form.Pick`3[System.Int32,System.Int32,System.Int32]");
    const TavrecMethod* invoke = Class::GetMethodFromName(notice, "Invoke", 1);
    ASSERT_NE(invoke, nullptr);
    // The parameter type in the record is the argument of the instance, not the type parameter of
    // the definition.
    EXPECT_EQ(Type::GetName(invoke->parameters[0].type, kTypeNameReflection), "System.Int32");
    const TavrecMethod* invokeText = Class::GetMethodFromName(ClassOf<Notice<StringRef>>(), "Invoke", 1);
    ASSERT_NE(invokeText, nullptr);
    EXPECT_EQ(Type::GetName(invokeText->parameters[0].type, kTypeNameReflection), "System.String");

    Listener* listener = New<Listener>();
    auto count = Notice<int32_t>::New<&Listener::Count>(listener);
    count->Invoke(5);
    // The combined list calls Count twice with 2, so the total goes from 5 to 9.
    Notice<int32_t>::Combine(count, count)->Invoke(2);
    EXPECT_EQ(listener->total, 9);
    Notice<StringRef>::New<&Listener::Read>(listener)->Invoke(String::FromUtf8("read"));
    EXPECT_EQ(String::ToUtf8(listener->lastText), "read");
    // The outer parentheses keep the macro from splitting its arguments at the commas between the
    // template arguments. Larger is bound to the listener, while Smaller is static and takes no
    // target.
    EXPECT_EQ((Pick3<int32_t, int32_t, int32_t>::New<&Listener::Larger>(listener)->Invoke(3, 8)), 8);
    EXPECT_EQ((Pick3<int32_t, int32_t, int32_t>::New<&Listener::Smaller>()->Invoke(3, 8)), 3);

    listener->add_Counted(count);
    listener->RaiseCounted(10);
    // Raising the event adds 10 to the 9 reached above.
    EXPECT_EQ(listener->total, 19);
    listener->remove_Counted(count);
    EXPECT_EQ(listener->Counted.Get(), nullptr);
}

TEST_F(GeneratedForm, AttributesAreReadThroughTheCustomAttributeRecords)
{
    TavrecClass* klass = ClassOf<Base>();
    Class::EnsureInitialized(klass);
    EXPECT_TRUE(klass->flags & kTypeAttrSerializable);
    TavrecCustomAttributeInfo* onClass = CustomAttributes::ForClass(klass);
    ASSERT_NE(onClass, nullptr);
    // Being serializable is recorded as a type flag, and the attribute record holds just the one
    // Mark object.
    ASSERT_EQ(onClass->count, 1);
    auto* mark = reinterpret_cast<MarkAttribute*>(CustomAttributes::Objects(onClass)[0]);
    // The constructor body stores only order; note is filled in separately, so both ways of giving
    // an attribute a value are covered.
    EXPECT_EQ(mark->order, 7);
    EXPECT_EQ(String::ToUtf8(mark->note), "class");

    const TavrecField* secret = FieldNamed(ClassOf<Derived>(), "secret");
    ASSERT_NE(secret, nullptr);
    TavrecCustomAttributeInfo* onField = CustomAttributes::ForField(secret);
    ASSERT_NE(onField, nullptr);
    // The class, the field and the method carry the orders 7, 1 and 2, so a record taken from the
    // wrong member would be noticed.
    EXPECT_EQ(reinterpret_cast<MarkAttribute*>(CustomAttributes::Objects(onField)[0])->order, 1);
    const TavrecMethod* add = Class::GetMethodFromName(ClassOf<Derived>(), "Add", 1);
    TavrecCustomAttributeInfo* onMethod = CustomAttributes::ForMethod(add);
    ASSERT_NE(onMethod, nullptr);
    EXPECT_EQ(reinterpret_cast<MarkAttribute*>(CustomAttributes::Objects(onMethod)[0])->order, 2);
    EXPECT_TRUE(CustomAttributes::HasExactly(onMethod, ClassOf<MarkAttribute>()));
}

TEST_F(GeneratedForm, AccessIsRecordedInFieldAndMethodFlags)
{
    TavrecClass* klass = ClassOf<Derived>();
    Class::EnsureInitialized(klass);
    // The access bits must match exactly under the mask, while the bits in other only have to be
    // present; 0 there asks for nothing more.
    struct FieldCase
    {
        const char* name;
        uint16_t access;
        uint16_t other;
    } fields[] = {
        {"derivedSeen", kFieldAttrPublic, 0},
        {"secret", kFieldAttrPrivate, 0},
        {"shared", 0x5, 0},
        {"made", 0x3, kFieldAttrStatic},
        {"fixedValue", kFieldAttrPublic, kFieldAttrInitOnly | kFieldAttrNotSerialized},
    };
    for (const FieldCase& c : fields)
    {
        const TavrecField* field = FieldNamed(klass, c.name);
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_EQ(field->type->attributes & kFieldAttrAccessMask, c.access) << c.name;
        EXPECT_EQ(field->type->attributes & c.other, c.other) << c.name;
    }
    // The low three bits of the method flags hold the access, so the others are masked off before
    // comparing.
    EXPECT_EQ(MethodsNamed(klass, "Hidden")[0]->flags & 0x7, 0x1);
    EXPECT_EQ(MethodsNamed(klass, "Raise")[0]->flags & 0x7, kMethodAttrPublic);
    EXPECT_TRUE(ClassOf<Shape>()->flags & kTypeAttrAbstract);
    EXPECT_TRUE(ClassOf<Square>()->flags & kTypeAttrSealed);
    EXPECT_TRUE(MethodsNamed(ClassOf<Shape>(), "Corners")[0]->flags & kMethodAttrAbstract);
}

TEST_F(GeneratedForm, DerivedInitialisersRunBeforeTheBaseConstructorThenTheBody)
{
    Derived* made = New<Derived>(30, 12);
    // Base::CtorBody copied derivedSeen into seenByBase. Had the base body run before the derived
    // initialisers, the copy would hold what the field contained before 22 was assigned.
    EXPECT_EQ(made->seenByBase, 22) << "the derived initialiser ran before the base body";
    EXPECT_EQ(made->baseSeen, 11);
    // The constructor was called with 30 and 12, and Base stored their sum, 42, as its start
    // value.
    EXPECT_EQ(made->trace, 42) << "the base arguments are expressions over the parameters";
    // Health is set by the derived constructor body, from the second argument.
    EXPECT_EQ(made->Health, 12) << "the body ran last";
    EXPECT_EQ(made->fixedValue, 3);
    Derived* plain = New<Derived>();
    // The constructor without parameters hands its own start value, 100, to the base.
    EXPECT_EQ(plain->trace, 100);
    EXPECT_EQ(New<Derived::Inner>()->depth, 2);
}

TEST_F(GeneratedForm, StaticConstructorRunsOnceAtTheFirstStaticCallAfterTheInitialisers)
{
    EXPECT_EQ(Lazy::Read(), 42) << "the initialiser, then the body";
    // A second run of the static constructor body would add 1 again and give 43.
    EXPECT_EQ(Lazy::Read(), 42);
    EXPECT_EQ(Lazy::Statics()->bodyRuns, 1);
    // Reflection's call goes through the same entry.
    EXPECT_EQ(InvokeInt(Class::GetMethodFromName(ClassOf<Lazy>(), "Read", 0), nullptr, nullptr), 42);
    // Reading the statics directly also finds them initialised, with no static method called
    // first.
    EXPECT_EQ(Derived::Statics()->made, 5);
}

TEST_F(GeneratedForm, StaticConstructorRunsOnceAtTheFirstNew)
{
    // The counter is not reset between tests, so this test must be the first in the process to
    // create an EagerAtNew.
    ASSERT_EQ(g_EagerAtNewConstructorRuns, 0);
    New<EagerAtNew>();
    EXPECT_EQ(g_EagerAtNewConstructorRuns, 1);
    New<EagerAtNew>();
    EXPECT_EQ(g_EagerAtNewConstructorRuns, 1);
}

TEST_F(GeneratedForm, NestedTypesNameTheirEnclosingClass)
{
    TavrecClass* inner = ClassOf<Derived::Inner>();
    Class::EnsureInitialized(inner);
    EXPECT_STREQ(inner->name, "Inner");
    // A nested type has an empty namespace of its own; the namespace is found through
    // declaringClass.
    EXPECT_STREQ(inner->nameSpace, "");
    EXPECT_EQ(inner->declaringClass, ClassOf<Derived>());
    EXPECT_STREQ(ClassOf<Derived>()->nameSpace, "Zoo.Form");
}

TEST_F(GeneratedForm, ValueTypesPassAndReturnByValue)
{
    Pair pair{1, 5};
    Pair swapped = Pair::Swap(pair);
    EXPECT_EQ(swapped.left, 5);
    EXPECT_EQ(pair.left, 1) << "the argument was a copy";
    const TavrecMethod* swap = Class::GetMethodFromName(ClassOf<Pair>(), "Swap", 1);
    ASSERT_NE(swap, nullptr);
    // For a value type the slot points at the plain struct, with no box around it.
    void* arguments[] = {&pair};
    TavrecException* exception = nullptr;
    TavrecObjectHeader* boxed = Runtime::Invoke(swap, nullptr, arguments, &exception);
    ASSERT_NE(boxed, nullptr);
    // The result comes back boxed. Swapping {1, 5} gives {5, 1}, so right is 1.
    EXPECT_EQ(static_cast<Pair*>(Object::UnboxedData(boxed))->right, 1);
    EXPECT_TRUE(ClassOf<Pair>()->isValueType);
}

// A struct's static of its own type (or of a type nested in it) is complete only after the
// struct: its block still reads, writes and reflects as any other.
TEST_F(GeneratedForm, StructStaticsHoldTheStructItself)
{
    // Binding the reference is the first use of the statics and has to run their initialisers
    // before the fields are read.
    const Extent& unit = Extent::unit;
    EXPECT_EQ(unit.to, 1) << "the initialiser ran at first use";
    EXPECT_EQ(unit.from, 0);
    EXPECT_EQ(Extent::Statics()->stride.by, 2);
    EXPECT_EQ(Extent::made, 3);
    Extent::empty = Extent{4, 9};
    // Writes through the named static and reads through Statics() must reach the same storage:
    // made goes from 3 to 4. The changed values also stay for the reflection reads at the end of
    // this test.
    Extent::made += 1;
    EXPECT_EQ(Extent::Statics()->empty.to, 9);
    EXPECT_EQ(Extent::Statics()->made, 4);

    struct Case
    {
        const char* name;
        TavrecClass* type;
    };
    const Case cases[] = {{"unit", ClassOf<Extent>()}, {"empty", ClassOf<Extent>()}, {"stride", ClassOf<Extent::Step>()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TavrecField* field = Class::GetFieldFromName(ClassOf<Extent>(), c.name);
        ASSERT_NE(field, nullptr);
        // For these fields the type record points straight at the class, even for the static of
        // the struct's own type.
        EXPECT_EQ(field->type->data, c.type);
        EXPECT_NE(field->type->attributes & kFieldAttrStatic, 0u);
    }
    // GetStaticValue copies the whole value into the buffer, so the buffer must have the field's
    // own type.
    Extent read{};
    Field::GetStaticValue(Class::GetFieldFromName(ClassOf<Extent>(), "empty"), &read);
    EXPECT_EQ(read.from, 4);
    EXPECT_EQ(read.to, 9);
    int32_t made = 0;
    Field::GetStaticValue(Class::GetFieldFromName(ClassOf<Extent>(), "made"), &made);
    EXPECT_EQ(made, 4);
}

TEST_F(GeneratedForm, EnumsPrintTheirMembersAndFlagsEnumsTheirBits)
{
    struct Case
    {
        std::string text;
        const char* expected;
    };
    // A value that no member covers prints as a number: 2 lies between Mid (0) and High (5), and 8
    // matches no member of Rights.
    const Case cases[] = {
        {TextOf(Tone::Low), "Low"},
        {TextOf(Tone::Mid), "Mid"}, // an implicit value follows the one before it (0)
        {TextOf(Tone::High), "High"},
        {TextOf(static_cast<Tone>(2)), "2"},
        {TextOf(Rights::None), "None"},
        {TextOf(Rights::Read | Rights::Write), "Read, Write"},
        {TextOf(Rights::Read | Rights::Run), "Read, Run"},
        {TextOf(static_cast<Rights>(8)), "8"},
        {TextOf(zoo::Color::Green), "Green"}, // the zoo assembly's enum too
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
    // Read and Write together are 3. The operators return the enum type itself, which is why the
    // results compare with members without a cast.
    EXPECT_EQ(Rights::Read | Rights::Write, static_cast<Rights>(3));
    EXPECT_EQ((Rights::Read | Rights::Run) & Rights::Run, Rights::Run);
    EXPECT_EQ(Rights::Write ^ Rights::Write, Rights::None);
}

TEST_F(GeneratedForm, EnumMembersAreLiteralStaticFieldsWithTheirValues)
{
    TavrecClass* tone = ClassOf<Tone>();
    Class::EnsureInitialized(tone);
    // The values are int16_t because the constant data is read below in exactly that width; -1
    // also shows that the sign survives.
    const std::pair<const char*, int16_t> members[] = {{"Low", -1}, {"Mid", 0}, {"High", 5}};
    for (const auto& [name, value] : members)
    {
        const TavrecField* field = FieldNamed(tone, name);
        ASSERT_NE(field, nullptr) << name;
        // Both bits must be set: the member belongs to the type and its value is a constant kept
        // in the metadata.
        EXPECT_EQ(field->type->attributes & (kFieldAttrStatic | kFieldAttrLiteral), kFieldAttrStatic | kFieldAttrLiteral) << name;
        const void* data = Field::GetDefaultValueData(field);
        ASSERT_NE(data, nullptr) << name;
        EXPECT_EQ(*static_cast<const int16_t*>(data), value) << name;
    }
    // value__ is the instance field that holds the number of an enum value, so it must not be
    // marked as a constant like the members.
    const TavrecField* valueField = FieldNamed(tone, "value__");
    ASSERT_NE(valueField, nullptr);
    EXPECT_EQ(valueField->type->attributes & kFieldAttrLiteral, 0) << "the instance field stays what it was";

    tavrec::icalls::EnumCalls::MonoEnumInfo info{};
    tavrec::icalls::EnumCalls::GetEnumInfo(ovrintest::TypeOfClass(ClassOf<Rights>()), &info);
    ASSERT_NE(info.names, nullptr);
    // Four names, so value__ is not listed as a member.
    ASSERT_EQ(info.names->maxLength, 4);
    std::vector<std::string> names;
    for (int32_t i = 0; i < info.names->maxLength; ++i)
        names.push_back(String::ToUtf8(reinterpret_cast<ArrayOf<TavrecString*>*>(info.names)->Get(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"None", "Read", "Write", "Run"}));

    TavrecCustomAttributeInfo* attributes = CustomAttributes::ForClass(ClassOf<Rights>());
    ASSERT_NE(attributes, nullptr);
    ASSERT_EQ(attributes->count, 1);
    TavrecObjectHeader* flags = CustomAttributes::Objects(attributes)[0];
    EXPECT_STREQ(flags->klass->nameSpace, "System");
    // This attribute is what makes ToString split a Rights value into names such as "Read, Write".
    EXPECT_STREQ(flags->klass->name, "FlagsAttribute");
    EXPECT_EQ(flags->klass->parent, ClassOf<corlib::Attribute>());
    // A type without attributes has no record at all: the result is null, not a record with count
    // 0.
    EXPECT_EQ(CustomAttributes::ForClass(ClassOf<Tone>()), nullptr);
}

TEST_F(GeneratedForm, NativeMembersServeCppCallersAndStayOutOfReflection)
{
    auto tally = New<Tally>();
    // Adds 3 by a direct C++ call; the reflection call below adds 4 through the same body, which
    // makes the total 7.
    tally->Add(3);
    int32_t amount = 4;
    void* arguments[] = {&amount};
    const std::vector<const TavrecMethod*> add = MethodsNamed(ClassOf<Tally>(), "Add");
    ASSERT_EQ(add.size(), 1u);
    TavrecException* exception = nullptr;
    Runtime::Invoke(add[0], tally.Get(), arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(tally->Total(), 7) << "the private helper ran from the managed body";

    // C++ code can call these two, but they have no method records, so managed reflection cannot
    // find them.
    for (const char* cppOnly : {"Total", "Accumulate"})
        EXPECT_TRUE(MethodsNamed(ClassOf<Tally>(), cppOnly).empty()) << cppOnly;
    // The native members must not add field records either; the one field is all that the class
    // shows.
    EXPECT_EQ(ClassOf<Tally>()->fieldCount, 1);
}
