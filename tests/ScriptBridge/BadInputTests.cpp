// Every binding the engine API declares, called with null, destroyed and unbound receivers and
// engine-object arguments, and released native records (other references null, numbers 0): a
// managed exception or an answer, never a crash.

#include "Managed/Engine/InternalCall.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <set>
#include <string>

namespace ovrintest
{
namespace
{
class BadInputTest : public BridgeTest
{
};

TEST_F(BadInputTest, EveryBindingAnswersOrRaisesForBadReceiversAndArguments)
{
    const std::set<std::string> expected = {"nothing", "NullReferenceException", "ArgumentException",
                                            "OvrinException"};
    const int gameObjectClass = Object::ClassNameToID("GameObject");
    const int behaviourClass = Object::ClassNameToID("MonoBehaviour");
    size_t probed = 0;
    for (const ovrinengine::DeclaredInternalCall& call : ovrinengine::DeclaredInternalCalls())
    {
        if (tavrec::vm::InternalCalls::FindByName(call.signature) == nullptr)
            continue; // the unbound declaration of the internal-call tests
        ++probed;
        for (const char* kind : {"null", "destroyed", "unbound game object", "unbound behaviour"})
        {
            const std::string which = std::string(call.signature) + " with a " + kind + " object";
            ScriptingObject* bad = nullptr;
            if (std::string(kind) == "destroyed")
            {
                GameObject& gone = MakeGameObject("gone");
                bad = ObjectToScriptingWrapper(&gone);
                DestroyObjectImmediate(&gone);
            }
            else if (std::string(kind) != "null")
                bad = NewScriptingWrapperForClassID(
                    std::string(kind) == "unbound behaviour" ? behaviourClass : gameObjectClass);
            {
                LogCapture quiet;
                EXPECT_TRUE(expected.count(ThrownBy([&] { call.probe(ToManagedObject(bad)); }))) << which;
            }
            // A call that bound the unbound object (a game object's construction) made an object to remove.
            if (bad != nullptr && ScriptingObjectGetInstanceID(bad) != 0)
                m_Objects.push_back(ScriptingObjectGetInstanceID(bad));
        }
    }
    EXPECT_GE(probed, 70u); // the bindings written so far
}
}
}
