#pragma once
// Classes (in the Zoo assembly, namespace Contracts) behind the interface, delegate, abstract-class
// and boxed-value tests, declared in ContractClasses.tav.

#include "tests/Tavrec/ContractClasses.tav.h"

#include <atomic>

namespace contracts
{
using namespace tavrec::vm;

// Finalised tiles whose side is above kKeptTileSide (the ones a test keeps alive).
extern std::atomic<int32_t> g_TilesFinalized;
constexpr int32_t kKeptTileSide = 100;

// An interface with a data member by mistake, for the start-up layout check's test: its base
// cannot share the object's address. A .tav interface has no fields, so this one is written by
// hand, and never registered.
struct ISized : Interface<ISized>
{
    TAVREC_INTERFACE(ISized);
    int32_t misplaced;
};
struct Misplaced : ManagedObject, ISized
{
};
}
