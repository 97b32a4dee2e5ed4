// The engine API's internal calls: each declared once with its C++ type, so stubs and bindings of
// other types do not compile; every declaration a stub uses has a binding; one without raises
// System.NotSupportedException naming it. A call with a direct binding calls it directly: where
// the program has it, its name keeps it and a fake is refused; where the program has only its weak
// fallback, the name decides through the slot.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/StandInCall.h"
#include "tests/Tavrec/ThrownBy.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

// Direct bindings no unit defines, as in a program without the bindings unit: only their weak
// fallbacks, which call by name (as Managed/Engine/DirectBindingsByName.cpp's do). One name is
// bound to nothing, one to a fake. (Weak, so not in an unnamed namespace.)
namespace internalcalltest
{
int32_t NeverDefinedBinding(int32_t);
int32_t FallbackBinding(int32_t);
}

namespace
{
using ovrinengine::Object;

void DestroyOfTheDeclaredType(Object*, float) {}
void DestroyTakingADouble(Object*, double) {}
void DestroyOfAComponent(ovrinengine::Component*, float) {}

template <class Call, auto function>
concept Bindable = requires
{
    Bind<Call>(function);
};

static_assert(Bindable<Object::Calls::Destroy, &DestroyOfTheDeclaredType>);
static_assert(!Bindable<Object::Calls::Destroy, &DestroyTakingADouble>);
static_assert(!Bindable<Object::Calls::Destroy, &DestroyOfAComponent>);

template <class Call, class... Arguments>
concept CallableWith = requires(Arguments... arguments)
{
    Call::Call(arguments...);
};

static_assert(CallableWith<Object::Calls::Destroy, tavrec::vm::Ref<Object>, float>);
static_assert(!CallableWith<Object::Calls::Destroy, tavrec::vm::Ref<Object>>);
static_assert(
    !CallableWith<ovrinengine::Component::Calls::GetComponent, ovrinengine::Component*, TavrecString*>);

// Declared here and bound nowhere.
using Unbound = ovrinengine::InternalCall<"OvrinEngine.Unbound::Missing(System.Int32)", int32_t(int32_t)>;
constexpr const char* kUnbound = "OvrinEngine.Unbound::Missing(System.Int32)";

using UnboundDirect = ovrinengine::InternalCall<"OvrinEngine.Unbound::MissingDirect(System.Int32)", int32_t(int32_t),
                                               &internalcalltest::NeverDefinedBinding>;
constexpr const char* kUnboundDirect = "OvrinEngine.Unbound::MissingDirect(System.Int32)";
using FakedByName = ovrinengine::InternalCall<"OvrinEngine.DirectTest::FakedByName(System.Int32)", int32_t(int32_t),
                                             &internalcalltest::FallbackBinding>;
}

[[gnu::weak]] int32_t internalcalltest::NeverDefinedBinding(int32_t value)
{
    return UnboundDirect::ThroughSlot(value);
}
[[gnu::weak]] int32_t internalcalltest::FallbackBinding(int32_t value)
{
    return FakedByName::ThroughSlot(value);
}

namespace
{
// A call whose direct binding is in the program and bound to its name, and a fake that name
// refuses; a fake bound by name to a call that has only its fallback.
int32_t g_DirectCalls = 0;
int32_t g_FakeCalls = 0;
int32_t Doubled(int32_t value)
{
    ++g_DirectCalls;
    return 2 * value;
}
int32_t FakeTripled(int32_t value)
{
    ++g_FakeCalls;
    return 3 * value;
}
using BoundToDirect =
    ovrinengine::InternalCall<"OvrinEngine.DirectTest::Bound(System.Int32)", int32_t(int32_t), &Doubled>;
const ScriptBindingList s_DirectTestBindings{Bind<BoundToDirect>(&Doubled), Bind<FakedByName>(&FakeTripled)};

class InternalCallTest : public ovrintest::BridgeTest
{
};

TEST_F(InternalCallTest, EveryDeclarationButTheUnboundOneHasABinding)
{
    std::vector<std::string> unresolved;
    std::set<std::string> seen;
    for (const ovrinengine::DeclaredInternalCall& declared : ovrinengine::DeclaredInternalCalls())
    {
        const char* signature = declared.signature;
        EXPECT_TRUE(seen.insert(signature).second) << signature << " is declared twice";
        if (tavrec::vm::InternalCalls::FindByName(signature) == nullptr)
            unresolved.emplace_back(signature);
    }
    std::sort(unresolved.begin(), unresolved.end());
    EXPECT_EQ(unresolved, (std::vector<std::string>{kUnbound, kUnboundDirect}));
    EXPECT_TRUE(seen.count("OvrinEngine.Component::InternalGetTransform()"));
    EXPECT_TRUE(seen.count("OvrinEngine.Debug::Internal_Log(System.Int32,System.String,OvrinEngine.Object)"));
}

TEST_F(InternalCallTest, AnUnboundCallRaisesNotSupportedNamingIt)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string message;
        EXPECT_EQ(ovrintest::ThrownBy([] { Unbound::Call(1); }, &message), "NotSupportedException");
        EXPECT_NE(message.find(kUnbound), std::string::npos) << message;
    }
}

TEST_F(InternalCallTest, AnUnboundCallWhoseDirectBindingIsAbsentRaisesNotSupported)
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        std::string message;
        EXPECT_EQ(ovrintest::ThrownBy([] { UnboundDirect::Call(1); }, &message), "NotSupportedException");
        EXPECT_NE(message.find(kUnboundDirect), std::string::npos) << message;
    }
}

// The engine's direct bindings are what their names are bound to, so their stubs call them directly.
TEST_F(InternalCallTest, EveryDirectBindingIsTheFunctionItsNameIsBoundTo)
{
    std::set<std::string> direct;
    for (const ovrinengine::DeclaredInternalCall& declared : ovrinengine::DeclaredInternalCalls())
    {
        const std::string signature(declared.signature);
        if (declared.direct == nullptr || signature == FakedByName::signature || signature == kUnboundDirect)
            continue;
        direct.insert(declared.signature);
        EXPECT_EQ(tavrec::vm::InternalCalls::FindByName(declared.signature), declared.direct) << declared.signature;
    }
    for (const char* polled : {"OvrinEngine.Time::get_deltaTime()", "OvrinEngine.Input::GetKeyInt(System.Int32)",
                               "OvrinEngine.GUI::INTERNAL_CALL_DoButton(OvrinEngine.Rect&,OvrinEngine.GUIContent,System.IntPtr)"})
        EXPECT_TRUE(direct.count(polled)) << polled;
}

TEST_F(InternalCallTest, ADirectBindingKeepsItsNameAndAFallbackCallsByName)
{
    using tavrec::vm::InternalCalls;
    g_DirectCalls = g_FakeCalls = 0;
    // Under the short name the bindings use and under the whole signature, which lookups try first.
    EXPECT_FALSE(InternalCalls::Add("OvrinEngine.DirectTest::Bound", reinterpret_cast<const void*>(&FakeTripled)));
    EXPECT_FALSE(InternalCalls::Add(BoundToDirect::signature, reinterpret_cast<const void*>(&FakeTripled)));
    EXPECT_TRUE(InternalCalls::Add("OvrinEngine.DirectTest::Bound", reinterpret_cast<const void*>(&Doubled)));
    EXPECT_EQ(InternalCalls::FindByName(BoundToDirect::signature), reinterpret_cast<const void*>(&Doubled));
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        EXPECT_EQ(BoundToDirect::Call(5), 10);
        EXPECT_EQ(FakedByName::Call(5), 15);
    }
    EXPECT_EQ(g_DirectCalls, 2);
    EXPECT_EQ(g_FakeCalls, 2);
}

namespace
{
// Calls a stand-in fakes: one first made before it (its slot holds the binding, which no fake bound
// later reaches), one first made under it (its slot holds the stand-in's forwarder for good).
int32_t Negated(int32_t value)
{
    return -value;
}
int32_t Squared(int32_t value)
{
    return value * value;
}
using CalledBefore = ovrinengine::InternalCall<"OvrinEngine.StandInTest::CalledBefore(System.Int32)", int32_t(int32_t)>;
using CalledUnder = ovrinengine::InternalCall<"OvrinEngine.StandInTest::CalledUnder(System.Int32)", int32_t(int32_t)>;
const ScriptBindingList s_StandInTestBindings{Bind<CalledBefore>(&Negated), Bind<CalledUnder>(&Negated)};
}

TEST_F(InternalCallTest, AStandInReachesItsFakeWhileItLivesAndTheBindingAfter)
{
    using tavrec::vm::InternalCalls;
    const int64_t installedBefore = standin::InstalledStandIns();
    EXPECT_EQ(CalledBefore::Call(3), -3);
    {
        const standin::StandInCall<"OvrinEngine.StandInTest::CalledUnder(System.Int32)", &Squared> under;
        const standin::StandInCall<"OvrinEngine.StandInTest::CalledBefore(System.Int32)", &Squared> before;
        EXPECT_EQ(standin::InstalledStandIns(), installedBefore + 2);
        EXPECT_EQ(CalledUnder::Call(4), 4 * 4);
        EXPECT_EQ(CalledBefore::Call(4), -4);
    }
    EXPECT_EQ(standin::InstalledStandIns(), installedBefore);
    EXPECT_EQ(CalledUnder::Call(5), -5) << "the slot kept the forwarder, which reaches the binding again";
    EXPECT_EQ(CalledBefore::Call(5), -5);
    EXPECT_EQ(InternalCalls::FindByName(CalledUnder::signature), reinterpret_cast<const void*>(&Negated));
    EXPECT_EQ(InternalCalls::FindByName(CalledBefore::signature), reinterpret_cast<const void*>(&Negated));
    // Installed again, the fake is reached again through the forwarder the slot holds.
    const standin::StandInCall<"OvrinEngine.StandInTest::CalledUnder(System.Int32)", &Squared> again;
    EXPECT_EQ(CalledUnder::Call(6), 6 * 6);
}

TEST_F(InternalCallTest, BindingsAreRegisteredUnderTheShortName)
{
    EXPECT_NE(tavrec::vm::InternalCalls::FindByName("OvrinEngine.Object::Destroy"), nullptr);
    EXPECT_EQ(tavrec::vm::InternalCalls::FindByName("OvrinEngine.Object::Destroy"),
              tavrec::vm::InternalCalls::FindByName(Object::Calls::Destroy::signature));
}
}
