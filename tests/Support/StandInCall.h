#pragma once
// A fake bound over an internal call for as long as the scope lives, for a harness that runs game
// code without the player (a benchmark, a fuzz target). A call's slot keeps the first function it
// resolved, so putting the original back in the table alone would leave every call first made
// under the scope reaching the fake: the name is bound to a forwarder instead, which reaches the
// fake while the scope lives and the function bound before it afterwards. As with any binding by
// name, a call already made before the scope keeps its function. The scopes alive are counted, so
// the benchmarks' census reports one left installed.

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace standin
{
inline std::atomic<int64_t> g_InstalledStandIns{0};

// The stand-in scopes alive in the process.
inline int64_t InstalledStandIns()
{
    return g_InstalledStandIns.load(std::memory_order_relaxed);
}

// Named by its call and its fake, so each pair keeps its own forwarder and original.
template <tavrec::vm::LiteralText Name, auto Fake> class StandInCall
{
public:
    // One scope of a pair at a time: a second while the first lives would take the forwarder for
    // the original.
    StandInCall()
    {
        if (s_Installed.exchange(true))
            tavrec::vm::InternalCalls::RaiseNotSupported(std::string("stand-in already installed for ") + Name.units);
        const void* found = tavrec::vm::InternalCalls::FindByName(Name.units);
        if (found != Forwarder<decltype(Fake)>::Address())
            s_Original = found;
        m_Bound = tavrec::vm::InternalCalls::Add(Name.units, Forwarder<decltype(Fake)>::Address());
        g_InstalledStandIns.fetch_add(1, std::memory_order_relaxed);
    }
    ~StandInCall()
    {
        // A name nothing was bound to keeps the forwarder, which then refuses as an unbound call.
        if (m_Bound && s_Original.load() != nullptr)
            tavrec::vm::InternalCalls::Add(Name.units, s_Original.load());
        s_Installed = false;
        g_InstalledStandIns.fetch_sub(1, std::memory_order_relaxed);
    }
    StandInCall(const StandInCall&) = delete;
    StandInCall& operator=(const StandInCall&) = delete;

    // False where the name refused the fake (a call bound for direct calls keeps its function).
    bool Bound() const { return m_Bound; }

private:
    template <class Function> struct Forwarder;
    template <class Result, class... Parameters> struct Forwarder<Result (*)(Parameters...)>
    {
        static Result Call(Parameters... arguments)
        {
            if (s_Installed.load(std::memory_order_relaxed))
                return Fake(arguments...);
            const void* original = s_Original.load(std::memory_order_relaxed);
            if (original == nullptr)
                tavrec::vm::InternalCalls::RaiseNotSupported(std::string(Name.units) +
                                                             " reached after its stand-in, with nothing bound before it");
            return reinterpret_cast<Result (*)(Parameters...)>(const_cast<void*>(original))(arguments...);
        }
        static const void* Address() { return reinterpret_cast<const void*>(&Call); }
    };

    static inline std::atomic<bool> s_Installed{false};
    static inline std::atomic<const void*> s_Original{nullptr};
    bool m_Bound = false;
};
}
