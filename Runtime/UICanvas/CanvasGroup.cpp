/*
 * Keeps a group's alpha within [0, 1] and tells the objects below when the group may have changed.
 * Loading, going live or not, a new parent and a changed alpha all lead to
 * NotifyCanvasGroupChanged, whose message carries no values. MultiplyCanvasGroupAlphas is the
 * reading side: it walks upward from a transform and collects the alphas. Parent changes are
 * noticed only once the class initializer has registered its message handler.
 */
#include "Runtime/UICanvas/CanvasGroup.h"

#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/ObjectModel/BaseClasses/MessageHandler.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"

#include <algorithm>

OVRIN_IMPLEMENT_OBJECT_CLASS(CanvasGroup)

namespace
{
constexpr uint32_t kMetaGroupValue = 0x800;
// A load in this mode leaves the subtree unaware: both bits must be set.
constexpr int kQuietLoadBits = 0x1 | 0x4;

void OnCanvasGroupParentChanged(Object* receiver, int, MessageData&)
{
    static_cast<CanvasGroup*>(receiver)->NotifyCanvasGroupChanged();
}

void InitializeCanvasGroupClass()
{
    if (MessageRegistry* registry = MessageRegistry::Get())
        registry->RegisterHandler(CanvasGroup::kClassID, kMsgOnTransformParentChanged, &OnCanvasGroupParentChanged, 0);
}
}

// The instance ID is read first because the base call may end with this object destroyed, and then
// no member may be touched. A mode of 0x1 alone still notifies, while 0x5 doesn't.
void CanvasGroup::AfterLoad(int mode)
{
    const int32_t instanceID = GetInstanceID();
    Super::AfterLoad(mode);
    if ((mode & kQuietLoadBits) != kQuietLoadBits && IsStillAlive(this, instanceID))
        NotifyCanvasGroupChanged();
}

void CanvasGroup::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN fails both tests and ends at 1.
    m_Alpha = m_Alpha < 0.0f ? 0.0f : std::min(1.0f, m_Alpha);
}

// Clamping comes before the comparison, so setting 1.5 on a group already at 1 sends no message.
void CanvasGroup::SetAlpha(float alpha)
{
    const float kept = alpha < 0.0f ? 0.0f : std::min(1.0f, alpha);
    if (kept == m_Alpha)
        return;
    m_Alpha = kept;
    NotifyCanvasGroupChanged();
}

void CanvasGroup::AddToManager()
{
    NotifyCanvasGroupChanged();
}

// Disabling just the component leaves the game object active, so the subtree still hears of it. If
// the object itself is no longer active, the notice is dropped.
void CanvasGroup::RemoveFromManager()
{
    NotifyCanvasGroupChanged();
}

void CanvasGroup::NotifyCanvasGroupChanged()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
        return;
    if (Transform* transform = gameObject->FindTransform())
    {
        MessageData data = MakeEmptyMessageData();
        transform->BroadcastMessageToHierarchy(kMsgOnCanvasGroupChanged, data);
    }
    else
    {
        MessageData data = MakeEmptyMessageData();
        gameObject->SendMessageToComponents(kMsgOnCanvasGroupChanged, data);
    }
}

// Alphas of 0.5 on the transform and 0.8 on its parent give 0.4, or 0.5 if the lower group ignores
// its parents.
float MultiplyCanvasGroupAlphas(Transform* transform, const Transform* stop, bool* ignoresParents)
{
    if (ignoresParents != nullptr)
        *ignoresParents = false;
    float alpha = 1.0f;
    for (Transform* t = transform; t != nullptr && t != stop; t = t->GetParent())
    {
        GameObject* gameObject = t->GetGameObjectPtr();
        auto* group = gameObject != nullptr
                          ? static_cast<CanvasGroup*>(gameObject->FindComponentOfClassID(CanvasGroup::kClassID))
                          : nullptr;
        // A disabled group adds neither its alpha nor its ignore flag, and the walk goes on past
        // it.
        if (group == nullptr || !group->GetEnabled())
            continue;
        alpha *= group->GetAlpha();
        if (group->GetIgnoreParentGroups())
        {
            if (ignoresParents != nullptr)
                *ignoresParents = true;
            break;
        }
    }
    return alpha;
}

// The order of the calls is the order of the stored data. Align follows the three bools so that
// what comes next starts on an aligned position.
template <class TransferFunction>
void CanvasGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Alpha, "m_Alpha", kMetaGroupValue);
    transfer.Transfer(m_Interactable, "m_Interactable", kMetaGroupValue);
    transfer.Transfer(m_BlocksRaycasts, "m_BlocksRaycasts", kMetaGroupValue);
    transfer.Transfer(m_IgnoreParentGroups, "m_IgnoreParentGroups", kMetaGroupValue);
    transfer.Align();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(CanvasGroup)

void RegisterClassCallbacks_CanvasGroup()
{
    RegisterClassCallbacks(CanvasGroup::kClassID, &CanvasGroup::RegisterClass, &InitializeCanvasGroupClass, nullptr,
                           nullptr);
}
