/*
 * Checks that RunAll calls each registered initializer once, in ascending order of function
 * address, however often and in whatever order it was added. The initializers log themselves in
 * g_Runs, which is compared with the sorted expectation.
 */
#include "libtavrec/utils/ModuleInitializers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using tavrec::utils::ModuleInitializer;
using tavrec::utils::ModuleInitializers;

namespace
{
std::vector<ModuleInitializer> g_Runs;

void First()
{
    g_Runs.push_back(First);
}
void Second()
{
    g_Runs.push_back(Second);
}
void Third()
{
    g_Runs.push_back(Third);
}

// Registered the way compiled assemblies register: from static initialisers, before main.
const int g_AssemblyA = 0;
const int g_AssemblyB = 0;
// Add returns its first argument, so a registration can initialize a constant. Both add Third, yet
// it runs once.
const void* const g_RegisteredA = ModuleInitializers::Add(&g_AssemblyA, Third);
const void* const g_RegisteredB = ModuleInitializers::Add(&g_AssemblyB, Third);
}

TEST(ModuleInitializers, RunInAddressOrderAndOnceEach)
{
    EXPECT_EQ(&g_AssemblyA, g_RegisteredA);
    EXPECT_EQ(&g_AssemblyB, g_RegisteredB);
    ModuleInitializers::Add(nullptr, Second);
    ModuleInitializers::Add(nullptr, First);
    ModuleInitializers::Add(nullptr, Second);
    g_Runs.clear();
    ModuleInitializers::RunAll();

    std::vector<ModuleInitializer> expected = {First, Second, Third};
    // The linker decides where the functions lie, so the expected order is computed.
    std::sort(expected.begin(), expected.end(),
              [](ModuleInitializer a, ModuleInitializer b)
              { return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b); });
    EXPECT_EQ(expected, g_Runs);
}
