// The class library's classes register in the core library's assembly, beside the runtime's own.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/Delegates.tav.h"
#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavrec::vm;

TEST(ClassLibraryRegistration, ClassesAreFoundByNameInTheCoreLibrary)
{
    struct Case
    {
        const char* nameSpace;
        const char* name;
        const TavrecClass* record;
    };
    const Case cases[] = {
        {"System.Collections", "IEnumerator", ClassOf<corlib::IEnumerator>()},
        {"System.Collections.Generic", "List`1", ClassOf<corlib::ListDefinition>()},
        {"System.Collections.Generic", "Dictionary`2", ClassOf<corlib::DictionaryDefinition>()},
        {"System.Text", "StringBuilder", ClassOf<corlib::StringBuilder>()},
        {"System", "Action`1", ClassOf<corlib::ActionDefinition>()},
        {"System", "Action`4", ClassOf<corlib::Action4Definition>()},
        {"System", "Func`3", ClassOf<corlib::Func3Definition>()},
    };
    const TavrecImage* corlib = Image::GetCorlib();
    for (const Case& c : cases)
    {
        EXPECT_EQ(Class::FromName(corlib, c.nameSpace, c.name), c.record) << c.name;
        EXPECT_EQ(c.record->image, corlib) << c.name;
    }
    // The core-class table, filled at start-up, has the builder once it is linked.
    EXPECT_EQ(g_DefaultClasses.stringBuilderClass, ClassOf<corlib::StringBuilder>());
}

// A generic definition of two parameters names them in its display and reflection forms, without a
// space after the comma.
TEST(ClassLibraryRegistration, AGenericDefinitionIsNamedWithItsParameters)
{
    const TavrecType* dictionary = &ClassOf<corlib::DictionaryDefinition>()->byValueType;
    EXPECT_EQ(Type::GetName(dictionary, kTypeNameDisplay), "System.Collections.Generic.Dictionary<TKey,TValue>");
    EXPECT_EQ(Type::GetName(dictionary, kTypeNameReflection), "System.Collections.Generic.Dictionary`2[TKey,TValue]");
}

TEST(ClassLibraryRegistration, EveryTestAssemblyIsLoadedOnce)
{
    const std::vector<TavrecAssembly*>& loaded = Assembly::GetLoadedList();
    EXPECT_EQ(loaded.size(), 5u); // mscorlib, System, CollectionInstances, GameForms and Review
    for (const char* name : {"mscorlib", "CollectionInstances", "GameForms", "Review"})
        EXPECT_NE(Assembly::FindLoaded(name), nullptr) << name;
}
