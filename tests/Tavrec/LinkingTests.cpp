/*
 * Looks up the loaded assembly Unreferenced by name and checks that its image holds exactly one
 * class, named Lonely.
 */
#include "libtavrec/vm/Assembly.h"

#include <gtest/gtest.h>

using namespace tavrec::vm;

TEST(Linking, AssemblyInATranslationUnitNothingReferencesIsRegistered)
{
    TavrecAssembly* assembly = Assembly::FindLoaded("Unreferenced");
    ASSERT_NE(assembly, nullptr);
    const TavrecImage* image = Assembly::GetImage(assembly);
    ASSERT_EQ(image->classCount, 1u);
    EXPECT_STREQ(image->classes[0]->name, "Lonely");
}
