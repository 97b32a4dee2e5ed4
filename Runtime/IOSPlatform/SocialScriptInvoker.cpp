#include "Runtime/IOSPlatform/SocialScriptInvoker.h"

#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ObjectModel/Utilities/ScriptingServices.h"
#include "libtavrec/api/RuntimeApi.h"

#include <string>
#include <type_traits>

namespace
{
const char kSocialNamespace[] = "OvrinEngine.SocialPlatforms.GameCenter";

// Attaches a thread other than the main one to the script runtime for its life.
class ScriptingThreadAttachScope
{
public:
    ScriptingThreadAttachScope() : m_Attached(!IsMainThread())
    {
        if (m_Attached)
            AttachScriptingThread(nullptr);
    }
    ~ScriptingThreadAttachScope()
    {
        if (m_Attached)
            DetachScriptingThread();
    }
    ScriptingThreadAttachScope(const ScriptingThreadAttachScope&) = delete;
    ScriptingThreadAttachScope& operator=(const ScriptingThreadAttachScope&) = delete;

private:
    bool m_Attached;
};

// Adds the argument; false (nothing added) for the kinds whose managed records are not built.
bool AddArgument(ScriptingInvocation& invocation, const SocialScriptCall::Argument& argument)
{
    return std::visit(
        [&](const auto& value)
        {
            using Kind = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<Kind, SocialScriptCall::NoArgument>)
                return true;
            else if constexpr (std::is_same_v<Kind, int32_t>)
                return invocation.AddInt(value);
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::MaxRange>)
            {
                uint32_t range = value.value;
                return invocation.AddValue(&range);
            }
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::Title>)
                return invocation.AddString(value.value.c_str());
            else if constexpr (std::is_same_v<Kind, SocialScriptCall::Image>)
                return invocation.AddObject(ObjectToScriptingWrapper(value.texture)) &&
                       invocation.AddInt(value.index);
            else
                return false;
        },
        argument);
}

int ArgumentCount(const SocialScriptCall::Argument& argument)
{
    if (std::holds_alternative<SocialScriptCall::NoArgument>(argument))
        return 0;
    const bool withIndex = std::holds_alternative<SocialScriptCall::Image>(argument) ||
                           std::holds_alternative<SocialScriptCall::Profile>(argument) ||
                           std::holds_alternative<SocialScriptCall::Description>(argument);
    return withIndex ? 2 : 1;
}
}

void InvokeSocialScriptMethod(const SocialScriptCall& call)
{
    if (!IsScriptingRuntimeStarted() || call.method == nullptr)
        return;
    ScriptingThreadAttachScope attach;
    ScriptingObject* receiver = static_cast<ScriptingObject*>(call.leaderboard);
    TavrecClass* klass = receiver != nullptr ? tavrec::api::ObjectClass(ToManagedObject(receiver))
                                             : ScriptingFindClass(kSocialNamespace, "GameCenterPlatform");
    if (klass == nullptr)
        return; // no social platform in these scripts: nobody waits for the answer
    const std::string name = std::string(ScriptingClassName(ScriptingClassFor(klass))) + "." + call.method;
    const ScriptingMethod method = ScriptingFindMethod(klass, call.method, ArgumentCount(call.argument),
                                                       receiver != nullptr ? kSearchInstanceOnly : kSearchStaticOnly);
    if (method == nullptr)
    {
        ErrorString(("The social callback " + name + " is not in the scripts: its result is dropped").c_str());
        return;
    }
    ScriptingInvocation invocation(method);
    invocation.object = receiver;
    if (!AddArgument(invocation, call.argument))
    {
        ErrorString(("The social callback " + name + " takes a record the scripts cannot receive yet: dropped").c_str());
        return;
    }
    invocation.Invoke(); // logs a script exception
}
