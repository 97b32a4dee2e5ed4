#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/CustomAttributes.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Reflection.h"
#include "tests/Tavrec/AtlasAssembly.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tavrec::vm;

namespace
{
std::vector<TavrecClass*> ClassesOf(ArrayOf<TavrecObjectHeader*>* attributes)
{
    std::vector<TavrecClass*> classes;
    for (int32_t i = 0; i < attributes->Length(); ++i)
        classes.push_back(attributes->Get(i)->klass);
    return classes;
}
}

TEST(Reflection, TypeObjectsAreOnePerType)
{
    const TavrecType* ints = &g_CoreClasses.int32Class->byValueType;
    corlib::MonoType* first = Reflection::TypeObjectForType(ints);
    EXPECT_EQ(first->klass, ClassOf<corlib::MonoType>());
    EXPECT_EQ(first->_impl.Get(), ints);
    EXPECT_EQ(Reflection::TypeObjectForType(ints), first);
    TavrecType equal = *ints; // another record of the same type
    EXPECT_EQ(Reflection::TypeObjectForType(&equal), first);
    EXPECT_NE(Reflection::TypeObjectForType(&g_CoreClasses.int32Class->thisType), first);
    EXPECT_EQ(Reflection::ClassFromSystemType(first), g_CoreClasses.int32Class);

    // GetType on two instances: the same object, surviving collections.
    auto a = New<zoo::Animal>();
    auto b = New<zoo::Animal>();
    corlib::MonoType* ofA = Reflection::TypeObjectForType(&a->klass->byValueType);
    tavrec::gc::Collect(0);
    EXPECT_EQ(Reflection::TypeObjectForType(&b->klass->byValueType), ofA);
    EXPECT_EQ(ofA->klass, ClassOf<corlib::MonoType>());
}

TEST(Reflection, MemberObjectsAreCachedPerItemAndClass)
{
    TavrecClass* animal = ClassOf<zoo::Animal>();
    TavrecClass* dog = ClassOf<zoo::Dog>();
    const TavrecField* legs = Class::GetFieldFromName(animal, "legs");
    corlib::MonoField* field = Reflection::FieldObject(animal, legs);
    EXPECT_EQ(Reflection::FieldObject(animal, legs), field);
    EXPECT_NE(Reflection::FieldObject(dog, legs), field); // the reflected class is part of the key
    EXPECT_EQ(String::ToUtf8(field->name), "legs");
    EXPECT_EQ(field->type.Get(), Reflection::TypeObjectForType(&g_CoreClasses.int32Class->byValueType));
    EXPECT_EQ(field->klass.Get(), animal);

    const TavrecMethod* addLegs = Class::GetMethodFromName(animal, "AddLegs", 1);
    TavrecObjectHeader* method = Reflection::MethodObject(addLegs, nullptr);
    EXPECT_EQ(method->klass, ClassOf<corlib::MonoMethod>());
    EXPECT_EQ(Reflection::MethodObject(addLegs, animal), method); // null means the declaring class
    EXPECT_EQ(reinterpret_cast<corlib::MonoMethod*>(method)->reftype.Get(), Reflection::TypeObjectForType(&animal->byValueType));

    ArrayOf<corlib::ParameterInfo*>* parameters = Reflection::ParameterObjects(addLegs, animal);
    ASSERT_EQ(parameters->Length(), 1);
    EXPECT_EQ(Reflection::ParameterObjects(addLegs, animal), parameters);
    EXPECT_NE(static_cast<TavrecObjectHeader*>(parameters), method);
    corlib::ParameterInfo* parameter = parameters->Get(0);
    EXPECT_EQ(parameter->MemberImpl.Get(), method);
    EXPECT_EQ(parameter->PositionImpl, 0);
    EXPECT_EQ(String::ToUtf8(parameter->NameImpl), "arg0");
    EXPECT_EQ(parameter->ClassImpl.Get(), Reflection::TypeObjectForType(&g_CoreClasses.int32Class->byValueType));

    const TavrecMethod* getLegs = Class::GetMethodFromName(animal, "GetLegs", 0);
    ArrayOf<corlib::ParameterInfo*>* none = Reflection::ParameterObjects(getLegs, animal);
    EXPECT_EQ(none->Length(), 0);
    EXPECT_NE(Reflection::ParameterObjects(getLegs, animal), none); // nothing cached for no parameters

    EXPECT_EQ(Reflection::MethodObject(Class::GetStaticConstructor(ClassOf<zoo::Counter>()), nullptr)->klass, ClassOf<corlib::MonoCMethod>());
    EXPECT_EQ(Reflection::MethodObject(Class::GetMethodFromName(animal, ".ctor", 0), nullptr)->klass, ClassOf<corlib::MonoCMethod>());

    const TavrecMethod* identity = nullptr;
    TavrecClass* util = ClassOf<zoo::Util>();
    for (uint16_t i = 0; i < util->methodCount; ++i)
        if (util->methods[i]->isInflated)
            identity = util->methods[i];
    ASSERT_NE(identity, nullptr);
    TavrecObjectHeader* generic = Reflection::MethodObject(identity, nullptr);
    EXPECT_EQ(generic->klass, ClassOf<corlib::MonoGenericMethod>());
    EXPECT_EQ(String::ToUtf8(reinterpret_cast<corlib::MonoGenericMethod*>(generic)->name), "Identity");

    const TavrecAssembly* zooAssembly = animal->image->assembly;
    corlib::Module* module = Reflection::ModuleObject(animal->image);
    EXPECT_EQ(Reflection::ModuleObject(animal->image), module);
    EXPECT_EQ(module->assembly.Get(), Reflection::AssemblyObject(zooAssembly));
    EXPECT_EQ(String::ToUtf8(module->name), "Zoo.dll");
    EXPECT_EQ(Reflection::AssemblyObject(zooAssembly)->_mono_assembly.Get(), zooAssembly);

    TavrecProperty property{animal, "Legs", getLegs, nullptr, 0, nullptr};
    EXPECT_EQ(Reflection::PropertyObject(animal, &property), Reflection::PropertyObject(animal, &property));
    TavrecEvent event{"Changed", &g_CoreClasses.objectClass->byValueType, animal, nullptr, nullptr, nullptr, nullptr};
    corlib::MonoEvent* eventObject = Reflection::EventObject(animal, &event);
    EXPECT_EQ(eventObject->klass.Get(), Reflection::TypeObjectForType(&animal->byValueType));
    EXPECT_EQ(Reflection::EventObject(animal, &event), eventObject);
}

TEST(Reflection, CustomAttributesAreBuiltOnceAndFiltered)
{
    TavrecClass* tagged = ClassOf<atlas::Tagged>();
    corlib::MonoType* type = Reflection::TypeObjectForType(&tagged->byValueType);
    ArrayOf<TavrecObjectHeader*>* all = Reflection::GetCustomAttributes(type, nullptr);
    EXPECT_EQ(ClassesOf(all), (std::vector<TavrecClass*>{ClassOf<atlas::DerivedMarkerAttribute>(), ClassOf<atlas::OtherAttribute>()}));
    int32_t generations = atlas::g_TaggedAttributeGenerations.load();
    ArrayOf<TavrecObjectHeader*>* again = Reflection::GetCustomAttributes(type, nullptr);
    EXPECT_EQ(atlas::g_TaggedAttributeGenerations.load(), generations); // the generator ran once
    EXPECT_EQ(again->Get(0), all->Get(0));

    ArrayOf<TavrecObjectHeader*>* markers = Reflection::GetCustomAttributes(type, ClassOf<atlas::MarkerAttribute>());
    EXPECT_EQ(ClassesOf(markers), (std::vector<TavrecClass*>{ClassOf<atlas::DerivedMarkerAttribute>()}));
    EXPECT_EQ(Reflection::GetCustomAttributes(type, ClassOf<zoo::Animal>())->Length(), 0);

    // An item without a list: an empty array; a member object reads its own item's list.
    TavrecClass* animal = ClassOf<zoo::Animal>();
    EXPECT_EQ(Reflection::GetCustomAttributes(Reflection::TypeObjectForType(&animal->byValueType), nullptr)->Length(), 0);
    EXPECT_EQ(Reflection::CustomAttributesOf(Reflection::FieldObject(tagged, Class::GetFieldFromName(tagged, "label"))), nullptr);
    EXPECT_EQ(Reflection::CustomAttributesOf(New<atlas::Tagged>()), tagged->customAttributes); // any other object: its class's
}

namespace
{
int32_t g_HoleGenerations = 0;
void GenerateWithHole(TavrecCustomAttributeInfo* info)
{
    ++g_HoleGenerations;
    info->objects = CustomAttributes::AllocateObjects(info->count);
    info->objects[0] = New<atlas::OtherAttribute>(); // the second is never made
}
void GenerateThrowing(TavrecCustomAttributeInfo* info)
{
    info->objects = CustomAttributes::AllocateObjects(info->count);
    Exception::Throw(Exception::CreateInvalidOperation("attribute constructor"));
}
}

TEST(Reflection, AnUnfinishedListHandsOutNoObjects)
{
    TavrecCustomAttributeInfo holes{2, nullptr, &GenerateWithHole};
    EXPECT_EQ(CustomAttributes::Objects(CustomAttributes::Generate(&holes)), nullptr);
    EXPECT_FALSE(CustomAttributes::HasExactly(&holes, ClassOf<atlas::OtherAttribute>()));
    EXPECT_EQ(holes.objects, nullptr);

    TavrecCustomAttributeInfo throwing{1, nullptr, &GenerateThrowing};
    EXPECT_THROW(CustomAttributes::Generate(&throwing), TavrecExceptionWrapper);
    EXPECT_EQ(throwing.objects, nullptr); // the array the generator stored early never became visible
}

namespace
{
std::atomic<int32_t> g_RacedGenerations{0};
void GenerateRaced(TavrecCustomAttributeInfo* info)
{
    ++g_RacedGenerations;
    info->objects = CustomAttributes::AllocateObjects(info->count);
    for (int32_t i = 0; i < info->count; ++i)
        info->objects[i] = New<atlas::OtherAttribute>();
}

// Runs body on several registered threads released together; answers what each returned.
template <class Body>
tavrec::gc::ScannedVector<TavrecObjectHeader*> OnThreads(Body body)
{
    constexpr int kThreads = 6;
    tavrec::gc::ScannedVector<TavrecObjectHeader*> results(kThreads, nullptr);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            tavrec::gc::ThreadRegistration registration;
            ++ready;
            while (ready.load() < kThreads)
                std::this_thread::yield();
            results[i] = body();
        });
    for (std::thread& thread : threads)
        thread.join();
    return results;
}
}

TEST(ReflectionConcurrency, OneObjectAndOneGenerationWhateverTheRace)
{
    // A type record no test asked for before: every thread gets the one object made for it.
    TavrecClass* pointer = Class::GetPointerClass(ClassOf<atlas::Tagged>());
    tavrec::gc::ScannedVector<TavrecObjectHeader*> types = OnThreads([&] { return static_cast<TavrecObjectHeader*>(Reflection::TypeObjectForType(&pointer->byValueType)); });
    for (TavrecObjectHeader* type : types)
        EXPECT_EQ(type, types[0]);

    TavrecCustomAttributeInfo raced{3, nullptr, &GenerateRaced};
    tavrec::gc::ScannedVector<TavrecObjectHeader*> firsts = OnThreads([&] { return CustomAttributes::Objects(CustomAttributes::Generate(&raced))[0]; });
    EXPECT_EQ(g_RacedGenerations.load(), 1);
    for (TavrecObjectHeader* first : firsts)
        EXPECT_EQ(first, firsts[0]);
}
