// Collection instances across assemblies and over interface types: a generic instance that two
// assemblies declare is one class, and a list over an interface type names, traces and keeps its
// elements.

#include "tests/ClassLibrary/CollectionInstances.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavrec::vm;
using instances::CollectionInstancesAssembly;
using instances::DamageableList;

TEST(GeneratedForm, AGenericInstanceTwoAssembliesDeclareIsOneClassListedOnce)
{
    TavrecClass* list = ClassOf<corlib::List<int32_t>>();
    Class::EnsureInitialized(list);
    ASSERT_NE(list->genericClass, nullptr);
    int listed = 0;
    for (const TavrecImage* image : {review::ReviewAssembly().GetImage(), CollectionInstancesAssembly().GetImage()})
        for (uint32_t i = 0; i < image->classCount; ++i)
            listed += image->classes[i] == list ? 1 : 0;
    EXPECT_EQ(listed, 1) << "the first declaration stands";
    EXPECT_TRUE(list->image == review::ReviewAssembly().GetImage() || list->image == CollectionInstancesAssembly().GetImage());
    auto numbers = New<corlib::List<int32_t>>();
    numbers->Add(3);
    EXPECT_EQ(numbers->Get(0), 3);
    EXPECT_EQ(New<review::Squad>()->scores->klass, list) << "the review's bodies use the same class";
}

namespace
{
// Only the list holds the units once this returns.
__attribute__((noinline)) DamageableList* ListOfFreshUnits(int32_t count)
{
    auto list = New<DamageableList>();
    for (int32_t i = 0; i < count; ++i)
        list->Add(New<review::Unit>(String::New(std::to_string(i).c_str()), i + 1, i));
    return list;
}
}

TEST(ClassLibraryInterfaces, AListOverAnInterfaceTypeKeepsItsElementsAcrossCollections)
{
    EXPECT_EQ(Type::GetName(TypeOf<DamageableList*>(), kTypeNameReflection), "System.Collections.Generic.List`1[Game.IDamageable]");
    DamageableList* list = ListOfFreshUnits(100);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 2000; ++j)
            New<review::Unit>(nullptr, 0, 0); // garbage to reuse freed memory
        GC_gcollect();
    }
    ASSERT_EQ(list->Count(), 100);
    for (int32_t i = 0; i < 100; ++i)
    {
        review::IDamageable* element = list->Get(i);
        EXPECT_TRUE(element->IsAlive()) << i;
        auto* unit = static_cast<review::Unit*>(element);
        EXPECT_EQ(unit->attack, i);
        EXPECT_EQ(String::ToUtf8(unit->name), std::to_string(i));
    }
}
