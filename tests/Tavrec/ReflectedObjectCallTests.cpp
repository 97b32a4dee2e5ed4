// The object, enum, delegate and activator calls that take or give reflection objects.

#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/String.h"
#include "tests/Tavrec/ThreadTestSupport.h"
#include "tests/Tavrec/TypeObjects.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::vm;
using namespace tavrec::icalls;

namespace
{
using ovrintest::TypeOfClass;

// Taking the value by copy gives it an address for BoxValue to read from. T must have the size of
// the value that klass describes.
template <class T>
TavrecObjectHeader* Boxed(T value, TavrecClass* klass)
{
    return Object::BoxValue(klass, &value);
}
}

TEST(ReflectedObjectCalls, GetTypeIsTheCachedTypeObjectOfTheClass)
{
    auto dog = New<zoo::Dog>();
    TavrecObjectHeader* type = ObjectCalls::GetType(dog);
    // Type objects are compared by address, so reaching the same class by any way has to give the
    // same object. The next line goes back from the type object to the class record.
    EXPECT_EQ(type, TypeOfClass(ClassOf<zoo::Dog>()));
    EXPECT_EQ(Reflection::ClassFromSystemType(reinterpret_cast<corlib::SystemType*>(type)), ClassOf<zoo::Dog>());
    EXPECT_EQ(ObjectCalls::GetType(New<zoo::Dog>()), type) << "one object per type";
}

// Color is stored in one byte, so whatever integer comes in, only its low byte is kept.
TEST(ReflectedObjectCalls, EnumToObjectWidensBySourceSignAndCutsToTheEnumWidth)
{
    TavrecObjectHeader* color = TypeOfClass(ClassOf<zoo::Color>());
    // Values by their bits (little-endian: the low bytes first) and class, boxed in the loop.
    struct Case
    {
        // BoxValue reads only as many bytes as klass has, from the start of this word. That gives
        // the low part of the number only on a little-endian machine.
        uint64_t bits;
        TavrecClass* klass;
        uint8_t expected;
    };
    double two = 2.0;
    // Copies the bits and does not convert the number, as BoxValue expects the memory of a double.
    uint64_t twoBits = 0;
    std::memcpy(&twoBits, &two, sizeof(two));
    // The sbyte -56 has the bits 0xC8, which read as the unsigned byte 200. 0x1202 is cut to 0x02.
    // The double 2.0 gives 0 and not 2, so its value is not converted to an integer. A value that
    // is already a Color passes unchanged.
    const Case cases[] = {
        {0x1202, g_CoreClasses.int32Class, 0x02},
        {uint64_t(int64_t(-56)), g_CoreClasses.sbyteClass, 200},
        {0xFF01, g_CoreClasses.uint16Class, 0x01},
        {~uint64_t(0), g_CoreClasses.int64Class, 0xFF},
        {twoBits, g_CoreClasses.doubleClass, 0},
        {2, ClassOf<zoo::Color>(), 2},
    };
    for (const Case& c : cases)
    {
        TavrecObjectHeader* result = EnumCalls::ToObject(color, Object::BoxValue(c.klass, &c.bits));
        ASSERT_EQ(result->klass, ClassOf<zoo::Color>());
        EXPECT_EQ(*static_cast<uint8_t*>(Object::UnboxedData(result)), c.expected) << c.klass->name;
    }
    TavrecObjectHeader* someValue = Boxed<int32_t>(1, g_CoreClasses.int32Class);
    const std::string nullType = ovrintest::ManagedExceptionOf([&] { EnumCalls::ToObject(nullptr, someValue); });
    // rfind with position 0 finds only a match at the very start, so this checks the exception's
    // class and leaves the rest of the message open.
    EXPECT_EQ(nullType.rfind("ArgumentNullException", 0), 0u) << nullType;
    const std::string nullValue = ovrintest::ManagedExceptionOf([&] { EnumCalls::ToObject(color, nullptr); });
    EXPECT_EQ(nullValue.rfind("ArgumentNullException", 0), 0u) << nullValue;
    const std::string notEnum = ovrintest::ManagedExceptionOf([&] { EnumCalls::ToObject(TypeOfClass(ClassOf<zoo::Dog>()), someValue); });
    EXPECT_NE(notEnum.find("Type must be a type provided by the runtime."), std::string::npos) << notEnum;
}

TEST(ReflectedObjectCalls, EnumUnderlyingTypeAndDescription)
{
    TavrecObjectHeader* color = TypeOfClass(ClassOf<zoo::Color>());
    EXPECT_EQ(EnumCalls::GetUnderlyingType(color), TypeOfClass(g_CoreClasses.byteClass));
    EnumCalls::MonoEnumInfo info{};
    EnumCalls::GetEnumInfo(color, &info);
    EXPECT_EQ(info.utype, TypeOfClass(g_CoreClasses.byteClass));
    ASSERT_NE(info.names, nullptr);
    ASSERT_NE(info.values, nullptr);
    // Names and values are parallel arrays, so their lengths must agree. The value array holds
    // elements of the enum class itself, not of its underlying byte.
    EXPECT_EQ(info.names->maxLength, info.values->maxLength);
    EXPECT_EQ(info.values->klass->elementClass, ClassOf<zoo::Color>());
    EXPECT_EQ(info.nameHash, nullptr);
}

TEST(ReflectedObjectCalls, DelegateFromAMethodObjectCallsTheMethodOnItsTarget)
{
    auto animal = New<zoo::Animal>();
    const TavrecMethod* addLegs = Class::GetMethodFromName(ClassOf<zoo::Animal>(), "AddLegs", 1);
    ASSERT_NE(addLegs, nullptr);
    TavrecDelegate* made = DelegateCalls::CreateDelegate_internal(TypeOfClass(ClassOf<zoo::Callback>()), animal,
                                                                  Reflection::MethodObject(addLegs, nullptr), true);
    ASSERT_EQ(made->klass, ClassOf<zoo::Callback>());
    // The delegate holds the method record itself, found again from the reflection object, and not
    // a copy.
    EXPECT_EQ(made->method, addLegs);
    EXPECT_EQ(made->target, animal);
    // Set after the delegate was made, so the sum 6 + 3 proves that the call reads the live
    // target.
    animal->legs = 6;
    EXPECT_EQ(reinterpret_cast<zoo::Callback*>(made)->Invoke(3), 9) << "the target's legs plus the argument";

    // Cleared first, so that the check below can only pass if SetMulticastInvoke stores the
    // pointer.
    made->invokeImpl = nullptr;
    DelegateCalls::SetMulticastInvoke(made);
    EXPECT_EQ(made->invokeImpl, Class::GetMethodFromName(ClassOf<zoo::Callback>(), "Invoke", -1)->invoker);
}

// legs would be 4 had the constructor run, as it is for New; 0 shows an allocation alone. A null
// type gives null and does not throw.
TEST(ReflectedObjectCalls, ActivatorMakesAZeroedObjectWithoutItsConstructor)
{
    TavrecObjectHeader* made = ActivatorCalls::CreateInstanceInternal(TypeOfClass(ClassOf<zoo::Animal>()));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->klass, ClassOf<zoo::Animal>());
    EXPECT_EQ(reinterpret_cast<zoo::Animal*>(made)->legs, 0);
    EXPECT_EQ(ActivatorCalls::CreateInstanceInternal(nullptr), nullptr);
}
