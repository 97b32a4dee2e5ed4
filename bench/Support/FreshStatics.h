#pragma once
// A benchmark that fills a managed class's statics (the game's tables, say) fills a fresh block,
// as the class's static constructor leaves it, and puts back the block it found as it ends. Left
// filled, they would stay reachable, and every collection in the benchmarks after it in the same
// program would trace them; a table the constructor made is filled in place, so putting the found
// references back alone would keep it.

template <class T, class Body>
void WithFreshStatics(Body&& body)
{
    // On the stack, where the collector looks: what was found stays alive meanwhile.
    const typename T::StaticFields found = *T::Statics();
    *T::Statics() = typename T::StaticFields{};
    if constexpr (requires { T::StaticCtorBody(); })
        T::StaticCtorBody();
    body();
    *T::Statics() = found;
}
