/*
 * Writes each trigger it receives to a shared log, then destroys or stops whatever objects the
 * probe was given.
 */
#include "tests/BoneKit/TriggerProbe.h"

#include "libtavrec/vm/String.h"

namespace bonekittest
{
std::vector<std::string> g_TriggerLog;

void TriggerProbe::OnTrigger(Ref<boneanim::UserTriggerEvent> triggerEvent)
{
    namespace text = tavrec::vm::String;
    // Logged before either action, so the entry stands whatever is destroyed or stopped next.
    g_TriggerLog.push_back(text::ToUtf8(triggerEvent->animationName) + ":" + std::to_string(triggerEvent->frame) + ":" +
                           text::ToUtf8(triggerEvent->tag) + ":" + text::ToUtf8(triggerEvent->boneName));
    if (ovrinengine::Object::op_Implicit(destroyOnTrigger))
        ovrinengine::Object::DestroyImmediate(destroyOnTrigger);
    if (ovrinengine::Object::op_Implicit(stopOnTrigger))
        stopOnTrigger->Stop();
}
}
