/*
 * Checks how a call finds the code it runs: through a vtable slot, through an interface's offset,
 * through an invoke with untyped arguments, and through a delegate. Several tests look up a method
 * record by name, resolve it against a receiver, then make the same call in typed C++ form, so
 * that both routes must agree. Managed errors arrive as TavrecExceptionWrapper, whose inner
 * exception carries the class and message to compare.
 */
#include "libtavrec/vm/Managed.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

namespace
{
// A failed lookup is reported but does not end the test, because EXPECT_NE is not fatal and null
// is still returned. The count is the number of parameters, so it must match along with the name.
const TavrecMethod* MethodOf(TavrecClass* klass, const char* name, int32_t count)
{
    const TavrecMethod* method = Class::GetMethodFromName(klass, name, count);
    EXPECT_NE(method, nullptr) << name;
    return method;
}

std::string Text(TavrecString* string)
{
    return String::ToUtf8(string);
}
}

TEST(CallResolution, VirtualCallsReachTheOverride)
{
    const TavrecMethod* speak = MethodOf(ClassOf<zoo::Animal>(), "Speak", 0);
    zoo::Animal* animal = New<zoo::Animal>();
    zoo::Dog* dog = New<zoo::Dog>();
    EXPECT_EQ(Text(animal->Speak()), "...");
    EXPECT_EQ(Text(dog->Speak()), "Woof");
    zoo::Animal* dogAsAnimal = dog;
    EXPECT_EQ(Text(dogAsAnimal->Speak()), "Woof");
    // The record the dispatcher reads is the one registration filled.
    EXPECT_EQ(speak, &MethodRecord<&zoo::Animal::SpeakBody>::record);
    // Resolving starts from Animal's record and ends at Dog's. An override takes over the slot of
    // the method it overrides, which is why the slot numbers must match while the declaring class
    // differs.
    const TavrecMethod* dogSpeak = Object::GetVirtualMethod(dog, speak);
    EXPECT_EQ(dogSpeak->declaringClass, ClassOf<zoo::Dog>());
    EXPECT_EQ(dogSpeak->slot, speak->slot);
}

TEST(CallResolution, InterfaceCallsUseTheInterfaceOffset)
{
    const TavrecMethod* greet = MethodOf(ClassOf<zoo::IGreeter>(), "Greet", 0);
    zoo::Dog* dog = New<zoo::Dog>();
    dog->name = String::New("Rex");
    zoo::IGreeter* greeter = dog;
    EXPECT_EQ(Text(greeter->Greet()), "Hello from Rex");
    EXPECT_EQ(Text(dog->Greet()), "Hello from Rex");
    EXPECT_EQ(greet, &MethodRecord<&zoo::IGreeter::GreetBody>::record);
    // Zero is a valid offset, so an implementer is recognised by a result of 0 or more, and -1 is
    // kept for a class that lacks the interface.
    EXPECT_GE(Class::GetInterfaceOffset(ClassOf<zoo::Dog>(), ClassOf<zoo::IGreeter>()), 0);
    EXPECT_EQ(Class::GetInterfaceOffset(ClassOf<zoo::Animal>(), ClassOf<zoo::IGreeter>()), -1);
}

TEST(CallResolution, InterfaceCallOnANonImplementerIsAnInvalidCast)
{
    // Resolving blindly would index the vtable at a negative offset.
    const TavrecMethod* greet = MethodOf(ClassOf<zoo::IGreeter>(), "Greet", 0);
    zoo::Animal* animal = New<zoo::Animal>();
    CallPair pair{};
    try
    {
        Runtime::ResolveInterfaceCall(&pair, greet, animal);
        // FAIL returns from the test and throws nothing, so the handler below cannot swallow it.
        FAIL() << "resolved";
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        EXPECT_STREQ(wrapper.GetException()->klass->name, "InvalidCastException");
        EXPECT_EQ(String::ToUtf8(wrapper.GetException()->message), "Unable to cast object of type 'Animal' to type 'IGreeter'.");
    }
    EXPECT_THROW(Object::GetVirtualMethod(animal, greet), TavrecExceptionWrapper);
    // The typed call on a receiver that does not implement the interface says the same.
    auto* wrongGreeter = reinterpret_cast<zoo::IGreeter*>(animal);
    // The cast does no checking of its own, so the call has to notice that the receiver is an
    // Animal.
    EXPECT_THROW(wrongGreeter->Greet(), TavrecExceptionWrapper);
}

TEST(CallResolution, BoxedReceivers)
{
    const TavrecMethod* toString = MethodOf(g_CoreClasses.objectClass, "ToString", 0);

    // A struct's own override receives the address of the value inside the box.
    zoo::Point point{2, 5};
    TavrecObjectHeader* boxedPoint = Object::BoxValue(ClassOf<zoo::Point>(), &point);
    CallPair pair{};
    Runtime::ResolveVirtualCall(&pair, toString, boxedPoint);
    // The pair's target is the receiver to pass on, which can differ from the object that was
    // resolved against.
    EXPECT_EQ(pair.target, Object::UnboxedData(boxedPoint));
    auto* boxedAsObject = static_cast<ManagedObject*>(boxedPoint);
    EXPECT_EQ(Text(boxedAsObject->ToString()), "2,5");
    // Point's ToString recorded the address it ran on. Matching it against the box's data shows
    // that the typed call passed the value in place, not a copy.
    EXPECT_EQ(zoo::g_LastPointReceiver.load(), Object::UnboxedData(boxedPoint));

    // A method inherited from a reference type receives the box.
    const TavrecMethod* hash = MethodOf(g_CoreClasses.objectClass, "GetHashCode", 0);
    Runtime::ResolveVirtualCall(&pair, hash, boxedPoint);
    EXPECT_EQ(pair.target, boxedPoint);

    // A boxed enum's ToString comes from System.Enum and receives the box.
    zoo::Color color = zoo::Color::Green;
    TavrecObjectHeader* boxedColor = Object::BoxValue(ClassOf<zoo::Color>(), &color);
    Runtime::ResolveVirtualCall(&pair, toString, boxedColor);
    EXPECT_EQ(pair.target, boxedColor);
    EXPECT_EQ(Text(static_cast<ManagedObject*>(boxedColor)->ToString()), "Green") << "its member's name, from the generated literal fields";

    int32_t number = -12;
    EXPECT_EQ(Text(static_cast<ManagedObject*>(Object::BoxValue(g_CoreClasses.int32Class, &number))->ToString()), "-12");
}

TEST(CallResolution, InterfaceCallsOnABoxedStructReachTheValue)
{
    zoo::Gauge gauge{};
    gauge.level = 40;
    EXPECT_EQ(gauge.Read(2), 42); // on the value itself, through its own slot
    TavrecObjectHeader* boxed = Object::BoxValue(ClassOf<zoo::Gauge>(), &gauge);
    auto* reading = reinterpret_cast<zoo::IReading*>(boxed);
    // The box holds level 40, so Read(1) gives 41. The receiver must be moved from the box to the
    // value first, or level would be read from the wrong place.
    EXPECT_EQ(reading->Read(1), 41);
    EXPECT_TRUE(Class::IsValueType(ClassOf<zoo::Gauge>()));
    EXPECT_TRUE(Class::IsInterface(ClassOf<zoo::IReading>()));
    EXPECT_EQ(Object::AsInstanceOf(boxed, ClassOf<zoo::IReading>()), boxed);
}

TEST(CallResolution, GetVirtualMethodLeavesNonVirtualMethodsAlone)
{
    const TavrecMethod* getLegs = MethodOf(ClassOf<zoo::Animal>(), "GetLegs", 0);
    EXPECT_EQ(Object::GetVirtualMethod(New<zoo::Dog>(), getLegs), getLegs);
    // Works on a copy so that the flag does not leak into the registered record that other tests
    // use. Dog does override Speak, yet a final method is returned as it is, so the result must be
    // the copy's own address.
    TavrecMethod sealed = *MethodOf(ClassOf<zoo::Animal>(), "Speak", 0);
    sealed.flags |= kMethodAttrFinal;
    EXPECT_EQ(Object::GetVirtualMethod(New<zoo::Dog>(), &sealed), &sealed);
}

TEST(CallResolution, InvokersUnpackArgumentsAndBoxResults)
{
    const TavrecMethod* sum = MethodOf(ClassOf<zoo::Point>(), "Sum", 1);
    zoo::Point point{3, 4};
    int32_t extra = 10;
    // Each entry points at an argument's value, not at a box. The receiver is likewise the plain
    // address of the struct, and the sum is 3 + 4 + 10 = 17, returned in an Int32 box.
    void* arguments[] = {&extra};
    TavrecObjectHeader* result = Runtime::Invoke(sum, &point, arguments, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->klass, g_CoreClasses.int32Class);
    EXPECT_EQ(*static_cast<int32_t*>(Object::UnboxedData(result)), 17);

    const TavrecMethod* speak = MethodOf(ClassOf<zoo::Animal>(), "Speak", 0);
    // A method without parameters accepts a null argument array. Its result is already an object,
    // so it comes back with its own class, String.
    TavrecObjectHeader* text = Runtime::Invoke(speak, New<zoo::Animal>(), nullptr, nullptr);
    EXPECT_EQ(text->klass, g_CoreClasses.stringClass);
}

TEST(CallResolution, NullReceiversThrowTheManagedException)
{
    // ADD_FAILURE lets the remaining cases run after one that throws nothing. The generic
    // parameter accepts lambdas that capture the null receivers.
    auto expectNullReference = [](auto call) {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const TavrecExceptionWrapper& wrapper)
        {
            EXPECT_STREQ(wrapper.GetException()->klass->name, "NullReferenceException");
        }
    };
    zoo::Animal* none = nullptr;
    zoo::IGreeter* noGreeter = nullptr;
    Ref<zoo::Animal> noRef;
    zoo::Dog* dog = New<zoo::Dog>();
    expectNullReference([&] { none->Speak(); });
    expectNullReference([&] { noGreeter->Greet(); });
    expectNullReference([&] { noRef->GetLegs(); });
    expectNullReference([&] { (void)dog->companion->legs; }); // a null field read through a reference field
    // Creating the delegate is what throws here; nothing has been invoked yet.
    expectNullReference([&] { zoo::Callback::New<&zoo::Animal::AddLegs>(none); });
}

TEST(CallResolution, DelegatesCallTheirChain)
{
    zoo::Animal* target = New<zoo::Animal>();
    target->legs = 4;
    zoo::Callback* first = zoo::Callback::New<&zoo::Animal::AddLegs>(target);
    EXPECT_EQ(first->target, target);
    EXPECT_EQ(first->method, &MethodRecord<&zoo::Animal::AddLegs>::record);
    EXPECT_EQ(first->Invoke(1), 5);
    zoo::Callback* both = zoo::Callback::Combine(first, zoo::Callback::New<&zoo::Animal::AddLegs>(target));
    // AddLegs returns the total without storing it, so legs stays 4 and each result starts from
    // there: 4 + 1 = 5, 4 + 2 = 6, 4 + 3 = 7. A chain of two yields one entry's result, not the
    // sum of both.
    EXPECT_EQ(both->Invoke(2), 6);
    const TavrecMethod* invoke = MethodOf(ClassOf<zoo::Callback>(), "Invoke", 1);
    // Calls the compiled pointer directly. The cast must keep the order of receiver, arguments and
    // then the method record, since nothing checks it.
    EXPECT_EQ(reinterpret_cast<int32_t (*)(zoo::Callback*, int32_t, const TavrecMethod*)>(invoke->methodPointer)(both, 3, invoke), 7);
}

TEST(CallResolution, EnumeratorIsAStateMachine)
{
    zoo::Countdown* countdown = New<zoo::Countdown>(3);
    std::vector<int32_t> seen;
    // current is read only after MoveNext has returned true. From 3 the loop sees 3, 2 and 1, and
    // the fourth call ends it.
    while (countdown->MoveNext())
        seen.push_back(countdown->current);
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 2, 1}));
    // A finished enumerator stays finished when it is asked again.
    EXPECT_FALSE(countdown->MoveNext());
}
