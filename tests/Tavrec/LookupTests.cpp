/*
 * Checks how the runtime gets from names and type records to classes, members and field values. A
 * type name is first parsed, then resolved to a type record, and most expectations compare record
 * addresses, so a correct but duplicate record would fail. The later tests cover subclass and
 * attribute checks, property signatures, and copying, boxing and decoding of fields. Where no
 * registered class has the needed shape, the tests build records on the stack or copy existing
 * ones, which keeps the shared metadata unchanged.
 */
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/TypeTests.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/AtlasAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace tavrec::vm;

namespace
{
// Returns the managed exception the action threw, or null if it finished normally. Only the
// runtime's wrapper is caught, so any other C++ exception goes on to gtest and fails the test.
TavrecException* Caught(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        return wrapper.GetException();
    }
    return nullptr;
}

// Runs both steps, parsing and resolving. A parse failure is recorded but does not stop the test,
// so a null result alone does not tell which step failed.
const TavrecType* Resolve(const char* text, bool throwOnError = false)
{
    ParsedTypeName info;
    EXPECT_TRUE(TypeNameParser::ParseTypeName(text, &info)) << text;
    return Class::GetTypeFromTypeNameInfo(info, throwOnError);
}

// Reports a missing field by name and still returns the null, so the failure message appears
// before the caller uses the pointer.
const TavrecField* FieldOf(const TavrecClass* klass, const char* name)
{
    const TavrecField* field = Class::GetFieldFromName(klass, name);
    EXPECT_NE(field, nullptr) << name;
    return field;
}
}

TEST(Lookup, ClassesOfTypeRecords)
{
    // The data pointer is null in this record and in the primitive one below: for such types the
    // type code alone selects the class.
    TavrecType object{nullptr, 0, kTypeObject, 0, 0, 0};
    EXPECT_EQ(Class::FromTypeRecord(&object), g_CoreClasses.objectClass);
    TavrecType byReferenceMarker{nullptr, 0, 0x10, 0, 0, 0};
    EXPECT_EQ(Class::FromTypeRecord(&byReferenceMarker), nullptr);
    TavrecType primitive{nullptr, 0, kTypeR8, 0, 0, 0};
    EXPECT_EQ(Class::FromTypeRecord(&primitive), g_CoreClasses.doubleClass);
    // For a vector the data pointer leads to the element's type record. The result must be the
    // very class that the array lookup hands out for String.
    TavrecType vector{&g_CoreClasses.stringClass->byValueType, 0, kTypeSzArray, 0, 0, 0};
    EXPECT_EQ(Class::FromTypeRecord(&vector), Array::GetArrayClass(g_CoreClasses.stringClass, 1, false));

    // A pointer class takes its name and namespace from its element, and its size is that of a
    // machine word, not of the Int32 it points to. Asking again, directly or through a type
    // record, must return the same class.
    TavrecClass* pointer = Class::GetPointerClass(g_CoreClasses.int32Class);
    EXPECT_STREQ(pointer->name, "Int32*");
    EXPECT_STREQ(pointer->nameSpace, "System");
    EXPECT_TRUE(Class::IsInitialized(pointer));
    EXPECT_EQ(pointer->instanceSize, sizeof(void*));
    EXPECT_EQ(pointer->elementClass, g_CoreClasses.int32Class);
    EXPECT_EQ(Type::GetName(&pointer->byValueType, kTypeNameFull), "System.Int32*");
    EXPECT_EQ(Class::GetPointerClass(g_CoreClasses.int32Class), pointer);
    TavrecType pointerType{&g_CoreClasses.int32Class->byValueType, 0, kTypePointer, 0, 0, 0};
    EXPECT_EQ(Class::FromTypeRecord(&pointerType), pointer);

    // A generic parameter gets a class of its own, named after it and derived from Object. It
    // belongs to the image of the definition that owns the parameter, and a second lookup of the
    // same record finds the same class.
    TavrecGenericParameter parameter{ClassOf<zoo::BoxDefinition>()->genericContainer, "T", 0, 0};
    TavrecType var{&parameter, 0, kTypeVar, 0, 0, 0};
    TavrecClass* parameterClass = Class::FromTypeRecord(&var);
    EXPECT_STREQ(parameterClass->name, "T");
    EXPECT_EQ(parameterClass->parent, g_CoreClasses.objectClass);
    EXPECT_EQ(parameterClass->image, ClassOf<zoo::BoxDefinition>()->image);
    EXPECT_EQ(Class::FromTypeRecord(&var), parameterClass);
}

TEST(Lookup, TypeNamesResolve)
{
    struct Case
    {
        const char* text;
        // Null means that the name parses but must not resolve.
        const TavrecType* expected;
    };
    TavrecClass* ints = g_CoreClasses.int32Class;
    const std::vector<Case> cases = {
        {"System.Int32", &ints->byValueType}, // only in the core library, found from any image
        {"System.Int32, mscorlib", &ints->byValueType},
        {"System.Int32, mscorlib.dll", &ints->byValueType},
        {"Zoo.Animal, Zoo", &ClassOf<zoo::Animal>()->byValueType},
        {"Atlas.Outer+Inner, Atlas", &ClassOf<atlas::OuterInner>()->byValueType},
        {"Zoo.Box`1[[System.Int32, mscorlib]], Zoo", &ClassOf<zoo::Box<int32_t>>()->byValueType},
        {"Zoo.Box`1[[System.String, mscorlib]], Zoo", &ClassOf<zoo::Box<Ref<TavrecString>>>()->byValueType},
        {"System.Int32[]", &Array::GetArrayClass(ints, 1, false)->byValueType},
        {"System.Int32[*]", &Array::GetArrayClass(ints, 1, true)->byValueType},
        {"System.Int32[,]", &Array::GetArrayClass(ints, 2, false)->byValueType},
        {"System.Int32*", &Class::GetPointerClass(ints)->byValueType},
        {"System.Int32&", &ints->thisType},
        {"Atlas.Inner, Atlas", nullptr}, // nested classes only through their enclosing class
        {"Atlas.Outer+Missing, Atlas", nullptr},
        {"Zoo.Animal", nullptr}, // the executing image here is the core library
        {"System.Int32, NoSuchAssembly", nullptr},
        {"Zoo.Box`1[[System.Double, mscorlib]], Zoo", nullptr}, // no compiled instance
        {"System.Int32, mscorlib.exe", nullptr},
    };
    // Resolve is called without throwOnError here, so an unresolved name gives null and the loop
    // can go on through the whole table.
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.text), c.expected) << c.text;
    // The same rule holds below the parser: a lookup by plain name and empty namespace in the
    // Atlas image does not find the nested class.
    EXPECT_EQ(Class::FindByName(ClassOf<atlas::Outer>()->image, "", "Inner"), nullptr);

    // With throwOnError set, the failure that gave null above becomes a TypeLoadException.
    TavrecException* missing = Caught([] { Resolve("Nope.Missing", true); });
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->klass->name, "TypeLoadException");
}

TEST(Lookup, NamesWithoutAssemblyResolveInTheExecutingImageThenTheCoreLibrary)
{
    // The lookup has to run inside a managed method of Atlas, because the executing image is taken
    // from the managed frame. Outer is then found in Atlas itself, while Int32 is not there and
    // comes from the core library.
    const TavrecMethod* resolve = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "ResolveNames", 0);
    TavrecException* exception = nullptr;
    Runtime::Invoke(resolve, New<atlas::Calls>(0), nullptr, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(atlas::g_ResolvedExecutingImage, ClassOf<atlas::Calls>()->image);
    EXPECT_EQ(atlas::g_Resolved[0], &ClassOf<atlas::Outer>()->byValueType);
    EXPECT_EQ(atlas::g_Resolved[1], &g_CoreClasses.int32Class->byValueType);
    EXPECT_EQ(Image::GetExecutingImage(), Image::GetCorlib()); // no managed frame here
    EXPECT_EQ(Image::GetCallingImage(), Image::GetCorlib());
}

TEST(Lookup, GenericArgumentCountMustMatchTheDefinition)
{
    // Unlike a missing type, a wrong argument count throws for both values of the flag. Nullable`1
    // takes one argument and the text gives two.
    for (bool throwOnError : {false, true})
    {
        TavrecException* exception = Caught([&] { Resolve("System.Nullable`1[System.Int32,System.Int32]", throwOnError); });
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(exception->klass->name, "ArgumentException");
        EXPECT_EQ(String::ToUtf8(exception->message),
                  "The number of generic arguments provided doesn't equal the arity of the generic type definition.");
        EXPECT_EQ(String::ToUtf8(static_cast<corlib::ArgumentException*>(exception)->paramName), "name");
    }
}

TEST(Lookup, ModifiersApplyInOrder)
{
    TavrecClass* ints = g_CoreClasses.int32Class;
    struct Case
    {
        const char* text;
        // As the cases show, 0 stands for by-reference, -1 for a pointer and a positive number for
        // an array of that rank. A -2 before the rank marks the [*] form, so Int32[*] is {-2, 1}
        // and Int32[] is {1}.
        std::vector<int32_t> modifiers;
        const TavrecType* expected;
    };
    // The order matters in Int32*[]: -1 first turns Int32 into Int32*, then 1 makes an array of
    // those pointers. Applied the other way round, it would be a pointer to an array.
    const std::vector<Case> cases = {
        {"Int32[*]", {-2, 1}, &Array::GetArrayClass(ints, 1, true)->byValueType},
        {"Int32[]", {1}, &Array::GetArrayClass(ints, 1, false)->byValueType},
        {"Int32[]&", {1, 0}, &Array::GetArrayClass(ints, 1, false)->thisType}, // by-reference is the class's own
        {"Int32*[]", {-1, 1}, &Array::GetArrayClass(Class::GetPointerClass(ints), 1, false)->byValueType},
        {"Int32", {}, &ints->byValueType},
    };
    for (const Case& c : cases)
    {
        ParsedTypeName info;
        ASSERT_TRUE(TypeNameParser::ParseTypeName(c.text, &info)) << c.text;
        // The span has no comparison operator, so its numbers are copied into a vector that can be
        // compared with the expected list.
        const std::span<const int32_t> modifiers = info.Root().Modifiers();
        EXPECT_EQ(std::vector<int32_t>(modifiers.begin(), modifiers.end()), c.modifiers) << c.text;
        EXPECT_EQ(Class::ApplyTypeNameModifiers(ints, info), c.expected) << c.text;
    }
    // Without a class there is nothing to modify, and null is passed through.
    EXPECT_EQ(Class::ApplyTypeNameModifiers(nullptr, ParsedTypeName{}), nullptr);
}

TEST(Lookup, AssembliesByNameAndFile)
{
    EXPECT_EQ(TypeNameParser::FindAssembly("mscorlib"), ClassOf<TavrecString>()->image->assembly);
    EXPECT_EQ(TypeNameParser::FindAssembly("mscorlib.dll"), ClassOf<TavrecString>()->image->assembly);
    EXPECT_EQ(TypeNameParser::FindAssembly("Zoo"), ClassOf<zoo::Animal>()->image->assembly);
    // Only the .dll ending is dropped before comparing. Zoo.exe stays as it is and matches
    // nothing, .dll alone does not match either, and Zo shows that a prefix is not enough.
    EXPECT_EQ(TypeNameParser::FindAssembly("Zoo.exe"), nullptr);
    EXPECT_EQ(TypeNameParser::FindAssembly(".dll"), nullptr);
    EXPECT_EQ(TypeNameParser::FindAssembly("Zo"), nullptr);
    using namespace std::string_view_literals;
    // The sv suffix keeps all eight characters, including the NUL and what follows it. A plain
    // literal would be measured up to the NUL and would find Zoo.
    EXPECT_EQ(TypeNameParser::FindAssembly("Zoo\0.exe"sv), nullptr); // not "Zoo" cut at the NUL
}

TEST(Lookup, Members)
{
    TavrecClass* dog = ClassOf<zoo::Dog>();
    // A count of -1 accepts any number of parameters and flags of 0 accept any attributes. The
    // search goes on into the parent class, so the method found for Dog is declared by Animal.
    const TavrecMethod* getLegs = Class::GetMethodFromNameFlags(dog, "GetLegs", -1, 0);
    ASSERT_NE(getLegs, nullptr);
    EXPECT_EQ(getLegs->declaringClass, ClassOf<zoo::Animal>()); // inherited
    EXPECT_NE(Class::GetMethodFromNameFlags(dog, "AddLegs", 1, 0), nullptr);
    EXPECT_EQ(Class::GetMethodFromNameFlags(dog, "AddLegs", 2, 0), nullptr);
    EXPECT_NE(Class::GetMethodFromNameFlags(ClassOf<zoo::Util>(), "Throw", -1, kMethodAttrStatic), nullptr);
    // All requested flags must be present: Throw is static, which satisfied the line above, but it
    // is not virtual as well.
    EXPECT_EQ(Class::GetMethodFromNameFlags(ClassOf<zoo::Util>(), "Throw", -1, kMethodAttrStatic | kMethodAttrVirtual), nullptr);

    EXPECT_EQ(Class::GetStaticConstructor(ClassOf<zoo::Animal>()), nullptr);
    const TavrecMethod* cctor = Class::GetStaticConstructor(ClassOf<zoo::Counter>());
    ASSERT_NE(cctor, nullptr);
    EXPECT_STREQ(cctor->name, ".cctor");

    TavrecClass* animal = ClassOf<zoo::Animal>();
    // The iterator belongs to the caller. It must be null to start an enumeration, is advanced by
    // each call, and has to be set to null again before it is used for the fields.
    void* iterator = nullptr;
    std::vector<std::string> names;
    while (const TavrecMethod* method = Class::GetMethods(animal, &iterator))
        names.push_back(method->name);
    // The comparison covers the order as well as the names, so a change in the order of Animal's
    // methods fails here too.
    EXPECT_EQ(names, (std::vector<std::string>{".ctor", "GetLegs", "AddLegs", "Speak"}));
    iterator = nullptr;
    names.clear();
    while (const TavrecField* field = Class::GetFields(animal, &iterator))
        names.push_back(field->name);
    EXPECT_EQ(names, (std::vector<std::string>{"legs", "name", "companion"}));
    iterator = nullptr;
    // A class without fields ends the enumeration on the first call.
    EXPECT_EQ(Class::GetFields(ClassOf<atlas::Outer>(), &iterator), nullptr);
}

TEST(TypeTests, SubclassesSizesAndConstructors)
{
    TavrecClass* dog = ClassOf<zoo::Dog>();
    TavrecClass* greeter = ClassOf<zoo::IGreeter>();
    // A class counts as a subclass of itself. The last parameter decides whether implemented
    // interfaces count: Dog matches IGreeter only when it is true. An interface counts as a
    // subclass of Object even though it implements nothing.
    EXPECT_TRUE(Class::IsSubclassOf(dog, dog, false));
    EXPECT_TRUE(Class::IsSubclassOf(dog, ClassOf<zoo::Animal>(), false));
    EXPECT_FALSE(Class::IsSubclassOf(ClassOf<zoo::Animal>(), dog, false));
    EXPECT_TRUE(Class::IsSubclassOf(dog, greeter, true));
    EXPECT_FALSE(Class::IsSubclassOf(dog, greeter, false));
    EXPECT_TRUE(Class::IsSubclassOf(greeter, g_CoreClasses.objectClass, false));

    struct Size
    {
        TavrecClass* klass;
        // The size is what a variable of the type occupies, so a String takes one pointer whatever
        // its length. The enum Color takes one byte, Void takes none, and a typed reference has no
        // usable size and gives -1.
        int32_t size;
    };
    const std::vector<Size> sizes = {
        {g_CoreClasses.stringClass, static_cast<int32_t>(sizeof(void*))},
        {g_CoreClasses.booleanClass, 1},
        {g_CoreClasses.doubleClass, 8},
        {g_CoreClasses.singleClass, 4},
        {g_CoreClasses.charClass, 2},
        {ClassOf<zoo::Color>(), 1},
        {ClassOf<zoo::Point>(), 8},
        {ClassOf<corlib::Nullable<int32_t>>(), static_cast<int32_t>(sizeof(corlib::Nullable<int32_t>))},
        {g_CoreClasses.typedReferenceClass, -1},
        {g_CoreClasses.voidClass, 0},
    };
    for (const Size& s : sizes)
        EXPECT_EQ(Class::GetValueSize(s.klass), s.size) << s.klass->name;

    EXPECT_TRUE(Class::HasDefaultConstructor(ClassOf<zoo::Animal>()));
    EXPECT_FALSE(Class::HasDefaultConstructor(ClassOf<zoo::Countdown>())); // the parent's does not count
}

TEST(TypeTests, AttributesAndPropertySignatures)
{
    TavrecClass* tagged = ClassOf<atlas::Tagged>();
    EXPECT_TRUE(Class::HasAttribute(tagged, ClassOf<atlas::DerivedMarkerAttribute>()));
    EXPECT_FALSE(Class::HasAttribute(tagged, ClassOf<atlas::MarkerAttribute>())); // a derived one does not count
    // This check does accept derived attributes, so the same list that fails the exact test above
    // passes for the base class.
    EXPECT_TRUE(Reflection::AttributeListHas(tagged->customAttributes, ClassOf<atlas::MarkerAttribute>()));
    EXPECT_FALSE(Class::HasAttribute(ClassOf<zoo::Animal>(), ClassOf<atlas::OtherAttribute>()));

    const TavrecMethod* addLegs = Class::GetMethodFromName(ClassOf<zoo::Animal>(), "AddLegs", 1);
    const TavrecMethod* twice = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "Twice", 1);
    const TavrecMethod* describe = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "Describe", 1);
    const TavrecMethod* setNullable = Class::GetMethodFromName(ClassOf<atlas::Calls>(), "SetNullable", 2);
    const TavrecMethod* getLegs = Class::GetMethodFromName(ClassOf<zoo::Animal>(), "GetLegs", 0);
    // The records are built by hand around existing methods, because only the accessors'
    // parameters matter. AddLegs and Twice each take one Int32, so they match as indexers although
    // they belong to different classes.
    TavrecProperty byInt{nullptr, "Item", addLegs, nullptr, 0, nullptr};
    TavrecProperty byIntToo{nullptr, "Item", twice, nullptr, 0, nullptr};
    TavrecProperty byObject{nullptr, "Item", describe, nullptr, 0, nullptr};
    TavrecProperty setterOnly{nullptr, "Item", nullptr, setNullable, 0, nullptr}; // index: Nullable&
    TavrecProperty plain{nullptr, "Legs", getLegs, nullptr, 0, nullptr};
    TavrecProperty plainToo{nullptr, "Other", Class::GetMethodFromName(ClassOf<atlas::Calls>(), "CounterAddress", 0), nullptr, 0, nullptr};
    EXPECT_TRUE(Property::HasSameSignature(&byInt, &byIntToo));
    EXPECT_FALSE(Property::HasSameSignature(&byInt, &byObject));
    EXPECT_FALSE(Property::HasSameSignature(&byInt, &setterOnly));
    // An indexer never matches a property without an index, while two properties without one match
    // even under different names.
    EXPECT_FALSE(Property::HasSameSignature(&byInt, &plain));
    EXPECT_TRUE(Property::HasSameSignature(&plain, &plainToo));
}

TEST(FieldValues, CopiesByType)
{
    // An enum over a byte writes one byte and nothing beside it.
    auto tagged = New<atlas::Tagged>();
    const TavrecField* tiny = FieldOf(ClassOf<atlas::Tagged>(), "tiny");
    // The address of the field is the start of the object plus the field's offset. Four bytes are
    // filled with a pattern first, so a write wider than the enum's one byte would change bytes[1]
    // from 0x55.
    auto* bytes = reinterpret_cast<uint8_t*>(tagged.Get()) + tiny->offset;
    std::memset(bytes, 0x55, 4);
    uint8_t value = 0x7f;
    Field::SetInstanceValue(tagged, tiny, &value);
    EXPECT_EQ(bytes[0], 0x7f);
    EXPECT_EQ(bytes[1], 0x55);

    const TavrecField* label = FieldOf(ClassOf<atlas::Tagged>(), "label");
    TavrecString* text = String::New("label");
    // A reference is passed as itself, whereas the byte above was passed by address. Reading goes
    // the other way for both: the caller gives the address of the variable to fill.
    Field::SetInstanceValue(tagged, label, text);
    TavrecString* read = nullptr;
    Field::GetInstanceValue(tagged, label, &read);
    EXPECT_EQ(read, text);

    int32_t target = 0;
    void* slot = nullptr;
    Field::CopyValue(&g_CoreClasses.int32Class->thisType, &slot, &target, true);
    EXPECT_EQ(slot, &target); // a by-reference slot stores the address itself

    zoo::Point point{7, 8};
    // A null source clears the destination, so {7, 8} becomes {0, 0}.
    Field::CopyValue(&ClassOf<zoo::Point>()->byValueType, &point, nullptr, true);
    EXPECT_EQ(point.x, 0);
    EXPECT_EQ(point.y, 0);

    void* word = nullptr;
    int marker = 0;
    IntPtr native{&marker};
    Field::CopyValue(&g_CoreClasses.intPtrClass->byValueType, &word, &native, true);
    EXPECT_EQ(word, &marker); // native integers copy a whole word

    // A type code that cannot be copied leaves the destination alone. The pattern would show even
    // a single byte written, and decoding a default value of that type reports -1 without writing
    // either.
    int64_t untouched = 0x1122334455667788;
    TavrecType typedReference{nullptr, 0, kTypeTypedByRef, 0, 0, 0};
    Field::CopyValue(&typedReference, &untouched, nullptr, true);
    EXPECT_EQ(untouched, 0x1122334455667788);
    EXPECT_EQ(Field::DecodeDefaultValue(kTypeTypedByRef, &value, &untouched), -1);
    EXPECT_EQ(untouched, 0x1122334455667788);
}

TEST(FieldValues, StaticsLiteralsAndBoxes)
{
    auto animal = New<zoo::Animal>();
    // The constructor of Animal has set legs to 4, and the value arrives in a box of the field's
    // type.
    TavrecObjectHeader* legs = Field::GetValueBoxed(FieldOf(ClassOf<zoo::Animal>(), "legs"), animal);
    ASSERT_NE(legs, nullptr);
    EXPECT_EQ(legs->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(legs)), 4);

    const TavrecField* count = FieldOf(ClassOf<zoo::Counter>(), "count");
    TavrecObjectHeader* boxedCount = Field::GetValueBoxed(count, nullptr); // runs the static constructor
    ASSERT_NE(boxedCount, nullptr);
    // Starts at a value the field cannot validly have here, so a read that writes nothing fails
    // the check for at least 10.
    int32_t direct = -1;
    Field::GetStaticValue(count, &direct);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(boxedCount)), direct);
    EXPECT_GE(direct, 10);

    // Records of a class made for the test: a static without storage and three constants.
    TavrecClass holder = *ClassOf<atlas::Outer>();
    // Copying the type record first keeps the attribute change away from the shared Int32 type,
    // just as holder is a copy so that Outer keeps its own list of default values.
    TavrecType staticInt = g_CoreClasses.int32Class->byValueType;
    staticInt.attributes = kFieldAttrStatic;
    TavrecType literalInt = g_CoreClasses.int32Class->byValueType;
    literalInt.attributes = kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault;
    TavrecType literalString = g_CoreClasses.stringClass->byValueType;
    literalString.attributes = kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault;
    TavrecType literalObject = ClassOf<zoo::Animal>()->byValueType;
    literalObject.attributes = kFieldAttrStatic | kFieldAttrLiteral | kFieldAttrHasDefault;
    TavrecField noStorage{"noStorage", &staticInt, &holder, -1, nullptr};
    TavrecField seven{"seven", &literalInt, &holder, 0, nullptr};
    TavrecField greeting{"greeting", &literalString, &holder, 0, nullptr};
    TavrecField nothing{"nothing", &literalObject, &holder, 0, nullptr};
    const int32_t sevenData = 7;
    const char16_t greetingData[] = u"hi there";
    // This type code with null data describes a constant whose value is the null reference.
    TavrecType classConstant{nullptr, 0, kTypeClass, 0, 0, 0};
    TavrecFieldDefaultValue sevenValue{&seven, &sevenData, &g_CoreClasses.int32Class->byValueType};
    TavrecFieldDefaultValue greetingValue{&greeting, greetingData, &g_CoreClasses.stringClass->byValueType};
    TavrecFieldDefaultValue nothingValue{&nothing, nullptr, &classConstant};
    // The list has no count, and the null entry at the end marks where it stops.
    const TavrecFieldDefaultValue* values[] = {&sevenValue, &greetingValue, &nothingValue, nullptr};
    holder.fieldDefaultValues = values;

    // The -1 must become 0: a static without storage reads as zero and does not leave the caller's
    // variable unwritten. Asked for a box, the same field gives null.
    int32_t cleared = -1;
    Field::GetStaticValue(&noStorage, &cleared);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(Field::GetValueBoxed(&noStorage, nullptr), nullptr);

    // A literal takes its value from the default value data and not from static storage, so both
    // the boxed and the direct read must decode the same 7.
    TavrecObjectHeader* boxedSeven = Field::GetValueBoxed(&seven, nullptr);
    ASSERT_NE(boxedSeven, nullptr);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(boxedSeven)), 7);
    int32_t decoded = 0;
    Field::GetStaticValue(&seven, &decoded);
    EXPECT_EQ(decoded, 7);
    // The returned pointer is the address in the record itself, not a copy. A field with no entry
    // in the list gives null.
    EXPECT_EQ(Field::GetDefaultValueData(&seven), &sevenData);
    EXPECT_EQ(Field::GetDefaultValueData(&noStorage), nullptr);

    // A string constant is turned from its UTF-16 data into a string object, which is returned
    // directly without a box.
    auto* boxedGreeting = reinterpret_cast<TavrecString*>(Field::GetValueBoxed(&greeting, nullptr));
    ASSERT_NE(boxedGreeting, nullptr);
    EXPECT_EQ(String::ToUtf8(boxedGreeting), "hi there");
    EXPECT_EQ(Field::GetValueBoxed(&nothing, nullptr), nullptr);
}
