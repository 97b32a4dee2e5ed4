// The engine API's internal calls: each declared once with its C++ type, so stubs and bindings of
// other types do not compile; every declaration a stub uses has a binding; one without raises
// System.NotSupportedException naming it.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <set>
#include <string>
#include <vector>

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
    EXPECT_EQ(unresolved, std::vector<std::string>{kUnbound});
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

TEST_F(InternalCallTest, BindingsAreRegisteredUnderTheShortName)
{
    EXPECT_NE(tavrec::vm::InternalCalls::FindByName("OvrinEngine.Object::Destroy"), nullptr);
    EXPECT_EQ(tavrec::vm::InternalCalls::FindByName("OvrinEngine.Object::Destroy"),
              tavrec::vm::InternalCalls::FindByName(Object::Calls::Destroy::signature));
}
}
