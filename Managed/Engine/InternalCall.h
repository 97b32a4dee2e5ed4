#pragma once
// An internal call of the engine API, declared once beside its managed class (in the class's calls
// file): its full signature and the C++ type of its native function. The managed stub calls through
// the declaration and the binding registers through it, so a binding of another type, or a stub
// passing other arguments, does not compile.
//
//   struct Calls { using Destroy =
//   InternalCall<"OvrinEngine.Object::Destroy(OvrinEngine.Object,System.Single)", void(Object*, float)>; };
//   Object::Calls::Destroy::Call(target, delay);                         // the stub
//   ScriptBindingList{Bind<Object::Calls::Destroy>(&ObjectBindings::Destroy)}; // the binding
//
// A call scripts make every frame (a clock, a key, a control) also names its direct binding, the
// function its bindings unit defines and binds by name, declared beside it in the calls file:
//
//   [[gnu::hot]] static float get_deltaTimeBinding();
//   using get_deltaTime = InternalCall<"OvrinEngine.Time::get_deltaTime()", float(), &get_deltaTimeBinding>;
//   float Time::Calls::get_deltaTimeBinding() { ... }                    // in the bindings unit
//   ScriptBindingList{Bind<Time::Calls::get_deltaTime>(&Time::Calls::get_deltaTimeBinding)};
//
// Marked hot, these bindings are placed together with the program's other hot code rather than
// wherever their unit falls: a caller's loop and a callee at the same offset within their 4 KB
// pages can alias in the branch predictor (measured: a polled clock cost a quarter more).
//
// Its stub calls that function directly, as a C++ caller would, with nothing tested per call: the
// linker decides once which function it is. A program with the bindings unit gets the unit's, and
// the name keeps it (InternalCalls::AddCalledDirectly): binding another function to it, before or
// after, is refused and reported, as no call would reach that function. A program without the unit
// gets the weak fallback of DirectBindingsByName.cpp, which calls through the slot, so there the
// name decides as for every other call: a fake bound by name is reached, no binding raises
// NotSupportedException.

#include "libtavrec/vm/InternalCalls.h"
#include "libtavrec/vm/Managed.h"

#include <atomic>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <vector>

namespace ovrinengine
{
struct Object;

// Calls the registered function of a declaration (nothing when none is) with a receiver and
// arguments made of one bad object: each parameter of an engine-object class gets it, each of a
// native-record class (one with m_Ptr) a released record (null when bad is null), a value passed
// by reference a zeroed value, every other reference null, every number 0. Tests and the fuzz
// target call each binding so.
using InternalCallProbe = void (*)(TavrecObjectHeader* bad);

struct DeclaredInternalCall
{
    const char* signature;
    InternalCallProbe probe;
    // The binding the stub calls directly (its bindings unit's, or the fallback that calls by
    // name where the unit is not in the program); null for a call without one.
    const void* direct;
};

// Every internal call a stub of the engine API calls, as the stubs' static initialisation declared
// them (so complete before main).
const std::vector<DeclaredInternalCall>& DeclaredInternalCalls();

namespace detail
{
struct InternalCallDeclaration
{
    InternalCallDeclaration(const char* signature, InternalCallProbe probe, const void* direct);
};

// Instantiated where the stubs are compiled, after every engine class is complete.
template <class Parameter> Parameter ProbeArgument(TavrecObjectHeader* bad)
{
    if constexpr (std::is_pointer_v<Parameter>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
        if constexpr (std::is_base_of_v<Object, Pointee>)
            return static_cast<Parameter>(bad);
        else if constexpr (requires(Pointee & record) { record.m_Ptr.Take(); })
        {
            if (bad == nullptr)
                return nullptr;
            // Made, then given up as its finaliser gives it up.
            tavrec::vm::Ref<Pointee> record = tavrec::vm::New<Pointee>();
            record->FinalizeBody();
            return record;
        }
        else if constexpr (!std::is_void_v<Pointee> && !std::is_base_of_v<TavrecObjectHeader, Pointee> &&
                           std::is_default_constructible_v<Pointee>)
        {
            // A value passed by reference (ref or out in the managed signature) always has an
            // address: managed code cannot pass null there. A zeroed value stands for it.
            static Pointee value;
            value = Pointee{};
            return &value;
        }
        else
            return nullptr;
    }
    else
        return Parameter{};
}
}

namespace detail
{
template <class Parameter> void ReleaseProbeArgument(Parameter& argument)
{
    if constexpr (std::is_pointer_v<Parameter>)
    {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<Parameter>>;
        if constexpr (requires(Pointee & record) { record.m_Ptr.Take(); })
        {
            if (argument != nullptr)
                argument->FinalizeBody();
        }
    }
}
}

// A managed Boolean as a binding receives it: the managed byte, of which every value but 0 is true
// (one read from data or set through reflection may hold 2, which a C++ bool may not). Bindings
// read it as a bool.
struct ManagedBoolean
{
    ManagedBoolean(bool value) : byte(value ? 1 : 0) {}
    static ManagedBoolean FromByte(uint8_t byte)
    {
        ManagedBoolean boolean(false);
        boolean.byte = byte;
        return boolean;
    }
    operator bool() const { return byte != 0; }

    uint8_t byte;
};

namespace detail
{
template <class Parameter> struct BindingParameter
{
    using Type = Parameter;
};
template <> struct BindingParameter<bool>
{
    using Type = ManagedBoolean;
};
}

template <tavrec::vm::LiteralText Signature, class Function, auto direct = nullptr> struct InternalCall;

template <tavrec::vm::LiteralText Signature, class Result, class... Parameters, auto direct>
struct InternalCall<Signature, Result(Parameters...), direct>
{
    using Function = Result (*)(typename detail::BindingParameter<Parameters>::Type...);
    static constexpr const char* signature = Signature.units;
    static constexpr bool kHasDirect = !std::is_null_pointer_v<decltype(direct)>;
    static_assert(!kHasDirect || std::is_same_v<decltype(direct), Function>,
                  "a call's direct binding has the binding's type");

    // The registered function, looked up at the first call: the slot starts as a resolver of the
    // same type, so every call, the first included, is one load and one indirect call. A
    // signature nobody registered raises System.NotSupportedException naming it (and is looked up
    // again at the next call). A call with a direct binding calls it instead (see the top).
    [[gnu::always_inline]] static Result Call(Parameters... arguments)
    {
        (void)&s_Declaration;
        if constexpr (kHasDirect)
            return direct(arguments...);
        else
            return ThroughSlot(arguments...);
    }
    // The call by name, as the fallback of an absent direct binding makes it.
    [[gnu::always_inline]] static Result ThroughSlot(typename detail::BindingParameter<Parameters>::Type... arguments)
    {
        return s_Slot.load(std::memory_order_relaxed)(arguments...);
    }
    // Whether a binding is this call's direct one, which its list binds for good (ScriptBindingList.h).
    static constexpr bool IsDirectBinding([[maybe_unused]] Function function)
    {
        if constexpr (kHasDirect)
            return function == direct;
        else
            return false;
    }

private:
    // Threads resolving at once store the same function, so the slot needs no order of its own.
    [[gnu::noinline]] static Result ResolveAndCall(typename detail::BindingParameter<Parameters>::Type... arguments)
    {
        const auto function =
            reinterpret_cast<Function>(const_cast<void*>(tavrec::vm::InternalCalls::Resolve(signature)));
        s_Slot.store(function, std::memory_order_relaxed);
        return function(arguments...);
    }
    static void Probe([[maybe_unused]] TavrecObjectHeader* bad)
    {
        const void* found = tavrec::vm::InternalCalls::FindByName(signature);
        if (found == nullptr)
            return;
        std::tuple<Parameters...> arguments{detail::ProbeArgument<Parameters>(bad)...};
        std::apply(reinterpret_cast<Function>(const_cast<void*>(found)), arguments);
        // The released records' finalisers ran already: what the call attached to them goes now.
        std::apply([](auto&... argument) { (detail::ReleaseProbeArgument(argument), ...); }, arguments);
    }
    static inline std::atomic<Function> s_Slot{&ResolveAndCall};
    static const void* DirectAddress()
    {
        if constexpr (kHasDirect)
            return reinterpret_cast<const void*>(direct);
        else
            return nullptr;
    }
    static inline const detail::InternalCallDeclaration s_Declaration{signature, &Probe, DirectAddress()};
};
}
