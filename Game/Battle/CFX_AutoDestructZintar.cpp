#include "Game/Battle/CFX_AutoDestructZintar.tav.h"

#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/UIKit/KitLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

void CFX_AutoDestructZintar::OnEnable()
{
    // Started from its enumerator: a start by name finds the method but does not run a game
    // class's enumerator, so the check never ran.
    StartCoroutine(CheckIfAlive());
}

Ref<corlib::IEnumerator> CFX_AutoDestructZintar::CheckIfAlive()
{
    return New<Steps>(this);
}

void CFX_AutoDestructZintar::Steps::CtorBody(Ref<CFX_AutoDestructZintar> owner)
{
    m_Owner = owner;
    m_System = uikit::ComponentOf<ovrinengine::ParticleSystem>(owner);
}

bool CFX_AutoDestructZintar::Steps::MoveNextBody()
{
    if (!Object::op_Implicit(m_System) || !Object::op_Implicit(m_Owner))
        return false;
    if (m_Waited && !m_System->IsAlive(true))
    {
        if (m_Owner->OnlyDeactivate)
            m_Owner->get_gameObject()->SetActive(false);
        else
            Object::Destroy(m_Owner->get_gameObject());
        return false;
    }
    m_Waited = true;
    m_Current = New<ovrinengine::WaitForSeconds>(0.01f);
    return true;
}

ObjectRef CFX_AutoDestructZintar::Steps::get_CurrentBody()
{
    return m_Current;
}

void CFX_AutoDestructZintar::Steps::ResetBody()
{
}
}
