// The start-up check of class records: every registered class passes it, and the faults it
// exists for are each named with their class and member.

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Managed.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace tavrec::vm;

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
            EXPECT_EQ(ClassRecordCheck::FindProblem(*klass), "");
            ++checked;
        }
        EXPECT_EQ(count, image->classCount);
    }
    EXPECT_GT(checked, 40u);
}

namespace
{
// A copy of a registered record (its own methods copied too) for one fault to be put in.
struct BrokenRecord
{
    explicit BrokenRecord(TavrecClass* original)
        : record(*original)
    {
        for (uint16_t i = 0; i < original->methodCount; ++i)
            methods.push_back(*original->methods[i]);
        record.byValueType.data = &record;
        for (TavrecMethod& method : methods)
        {
            method.declaringClass = &record;
            methodList.push_back(&method);
        }
        record.methods = methodList.data();
    }
    TavrecMethod& Method(const char* name)
    {
        for (TavrecMethod& method : methods)
            if (std::string(method.name) == name)
                return method;
        throw std::runtime_error(name);
    }
    TavrecClass record;
    std::vector<TavrecMethod> methods;
    std::vector<const TavrecMethod*> methodList;
};
}

TEST(ClassRecordChecker, NamesTheClassAndMemberOfEachFault)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    TavrecClass* dog = ClassOf<zoo::Dog>();
    Class::EnsureInitialized(dog);
    const TavrecMethod* speak = &MethodRecord<&zoo::Animal::SpeakBody>::record;

    {
        // The descriptor misses a reference field: the collector would free what it points at.
        BrokenRecord broken(animal);
        broken.record.collectorDescriptor = 0x5;
        EXPECT_NE(ClassRecordCheck::FindProblem(&broken.record).find("collector descriptor"), std::string::npos);
    }
    {
        // A field past the end of the instance.
        BrokenRecord broken(animal);
        broken.record.instanceSize = 24;
        std::string problem = ClassRecordCheck::FindProblem(&broken.record);
        EXPECT_NE(problem.find("field"), std::string::npos) << problem;
        EXPECT_NE(problem.find("outside the instance"), std::string::npos) << problem;
    }
    {
        // An override whose signature differs from its slot's.
        static const TavrecParameter extra[] = {{"x", 0, 0, nullptr, TypeOf<int32_t>()}};
        BrokenRecord broken(dog);
        broken.Method("Speak").parameters = extra;
        broken.Method("Speak").parameterCount = 1;
        std::string problem = ClassRecordCheck::FindProblem(&broken.record);
        EXPECT_NE(problem.find("Speak"), std::string::npos) << problem;
        EXPECT_NE(problem.find("signature"), std::string::npos) << problem;
    }
    {
        // An interface slot filled by a method of another signature.
        BrokenRecord broken(dog);
        std::vector<const TavrecMethod*> vtable(dog->vtable, dog->vtable + dog->vtableCount);
        int32_t offset = Class::GetInterfaceOffset(dog, ClassOf<zoo::IGreeter>());
        ASSERT_GE(offset, 0);
        vtable[offset] = &MethodRecord<&zoo::Animal::AddLegs>::record;
        broken.record.vtable = vtable.data();
        std::string problem = ClassRecordCheck::FindProblem(&broken.record);
        EXPECT_NE(problem.find("Greet"), std::string::npos) << problem;
        EXPECT_NE(problem.find("interface slot"), std::string::npos) << problem;
    }
    {
        // A slot number outside the vtable.
        BrokenRecord broken(animal);
        broken.record.vtableCount = speak->slot;
        std::string problem = ClassRecordCheck::FindProblem(&broken.record);
        EXPECT_NE(problem.find("Zoo.Animal"), std::string::npos) << problem;
        EXPECT_NE(problem.find("Speak"), std::string::npos) << problem;
    }
}

// Never declared in any assembly.
struct Undeclared : ManagedObject
{
    TAVREC_FIELDS(Undeclared, (int32_t) value);
};

TEST(ClassRecordCheckerDeathTest, FaultsStopTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(New<Undeclared>(), "never declared: .*Undeclared");
    EXPECT_DEATH(Runtime::ExpectAssemblies({"Zoo", "NotLinked"}), "the assembly NotLinked is missing");
}
