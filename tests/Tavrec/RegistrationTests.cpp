#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Type.h"
#include "tests/Tavrec/GenericStaticField.tav.h"
#include "tests/Tavrec/SubclassInParentStatic.tav.h"
#include "tests/Tavrec/ZooAssembly.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace tavrec::vm;

TEST(Registration, EveryHandWrittenAssemblyIsLoadedOnce)
{
    const std::vector<TavrecAssembly*>& loaded = Assembly::GetLoadedList();
    ASSERT_EQ(loaded.size(), 5u); // with Atlas, System and the one LinkingTests looks for
    EXPECT_NE(Assembly::FindLoaded("mscorlib"), nullptr);
    EXPECT_NE(Assembly::FindLoaded("Atlas"), nullptr);
    EXPECT_NE(Assembly::FindLoaded("Zoo"), nullptr);
    EXPECT_STREQ(Assembly::FindLoaded("Zoo")->image->name, "Zoo.dll");
}

TEST(Registration, CompiledArrayClassIsFoundRatherThanMade)
{
    TavrecClass* objectArray = Array::GetArrayClass(g_CoreClasses.objectClass, 1, false);
    EXPECT_EQ(objectArray, Array::GetArrayClass(g_CoreClasses.objectClass, 1, false));
    EXPECT_STREQ(objectArray->name, "Object[]");
    TavrecClass* animalArray = Array::GetArrayClass(ClassOf<zoo::Animal>(), 1, false);
    EXPECT_STREQ(animalArray->name, "Animal[]");
    EXPECT_EQ(animalArray->elementClass, ClassOf<zoo::Animal>());
}

// The instance completes first (through the holder's field), and its argument completes the
// member while it does: the member's static field still names the instance's generic class.
TEST(Registration, StaticFieldOfAnInstanceStillCompletingNamesItsGenericClass)
{
    TavrecClass* instance = ClassOf<zoo::Box<Ref<zoo::records::Member>>>();
    const TavrecField* all = Class::GetFieldFromName(ClassOf<zoo::records::Member>(), "all");
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->type->kind, kTypeGenericInst);
    EXPECT_EQ(all->type->data, instance->genericClass);
    EXPECT_EQ(Type::GetGenericClass(all->type)->typeDefinition, instance->genericClass->typeDefinition);
    EXPECT_TRUE(Type::IsReference(all->type));
    EXPECT_EQ(ClassRecordCheck::FindProblem(ClassOf<zoo::records::Member>()), "");
}

namespace zoo::layout
{
int32_t Shelf::DepthBody()
{
    return 1;
}
int32_t Shelf::WidthBody()
{
    return 2;
}
int32_t Drawer::WidthBody()
{
    return 3;
}
int32_t Drawer::HandlesBody()
{
    return 4;
}
}

// The parent completes first and its static field completes the subclass on the way: the
// subclass's slots are still laid out after the parent's, its override in the inherited slot.
TEST(Registration, SubclassNamedByItsParentsMembersWaitsForTheParentsSlots)
{
    TavrecClass* shelf = ClassOf<zoo::layout::Shelf>();
    TavrecClass* drawer = ClassOf<zoo::layout::Drawer>();
    ASSERT_EQ(drawer->parent, shelf);
    ASSERT_EQ(drawer->vtableCount, shelf->vtableCount + 1);
    const uint16_t width = Class::GetMethodFromName(shelf, "Width", 0)->slot;
    EXPECT_EQ(drawer->vtable[width]->declaringClass, drawer);
    EXPECT_EQ(drawer->vtable[shelf->vtableCount]->declaringClass, drawer);
    EXPECT_STREQ(drawer->vtable[shelf->vtableCount]->name, "Handles");
    EXPECT_EQ(ClassRecordCheck::FindProblem(shelf), "");
    EXPECT_EQ(ClassRecordCheck::FindProblem(drawer), "");
}
