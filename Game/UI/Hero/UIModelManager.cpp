/*
 * Keeps a list of models and, beside it, a list of the states they return to, so that they can be
 * hidden together and only those that were active come back. Entry i of states belongs to entry i
 * of models, so adding and removing work on both lists. Hide writes the states and Show reads
 * them, so Hide has to run first for the states to be current.
 */
#include "Game/UI/Hero/UIModelManager.tav.h"

#include "Game/UI/Common/TipText.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;

namespace
{
constexpr int32_t kModelShown = 1, kModelHidden = 2, kModelGone = 0;
}

void UIModelManager::Start()
{
    instance = this;
}

void UIModelManager::AddModel(Ref<GameObject> go)
{
    if (models.Get() == nullptr || states.Get() == nullptr)
        return;
    models->Add(go);
    states->Add(kModelShown);
}

void UIModelManager::DelModel(Ref<GameObject> go)
{
    if (models.Get() == nullptr || states.Get() == nullptr)
        return;
    // Under the engine's equality a destroyed model equals null.
    for (int32_t i = 0; i < models->Count(); ++i)
        if (Object::op_Equality(models->Get(i), go))
        {
            // Both entries go at the same index, or later models would take their neighbour's
            // state.
            models->RemoveAt(i);
            if (i < states->Count())
                states->RemoveAt(i);
            return;
        }
}

void UIModelManager::Hide()
{
    LogLine("hide");
    if (models.Get() == nullptr || states.Get() == nullptr)
        return;
    states->Clear();
    for (int32_t i = 0; i < models->Count(); ++i)
    {
        Ref<GameObject> model = models->Get(i);
        if (!Object::op_Implicit(model))
        {
            // A destroyed model still gets an entry to keep the indexes aligned: active,
            // destroyed, inactive gives 1, 0, 2.
            states->Add(kModelGone);
            continue;
        }
        states->Add(model->get_activeSelf() ? kModelShown : kModelHidden);
        model->SetActive(false);
    }
}

void UIModelManager::Show()
{
    LogLine("show");
    if (models.Get() == nullptr || states.Get() == nullptr)
        return;
    for (int32_t i = 0; i < models->Count() && i < states->Count(); ++i)
        if (Ref<GameObject> model = models->Get(i); Object::op_Implicit(model))
            model->SetActive(states->Get(i) == kModelShown);
}

void UIModelManager::OnDestroy()
{
    if (models.Get() != nullptr)
        models->Clear();
    if (states.Get() != nullptr)
        states->Clear();
    models = nullptr;
    states = nullptr;
}
}
