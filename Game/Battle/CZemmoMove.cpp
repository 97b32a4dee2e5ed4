#include "Game/Battle/CZemmoMove.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"

#include <algorithm>

namespace gamebattle
{
void CZemmoMove::Init(Ref<ZemmoHero> hero, ovrinengine::Vector3 target)
{
    Oneself = hero;
    if (!ovrinengine::Object::op_Implicit(hero))
        return;
    Ref<ovrinengine::GameObject> cell = hero->m_pos_cell;
    // A hero without its cell marker (headless, or a cell the scene lacks) walks from where it stands.
    m_pos_Oneself = !is_Thefinalblow && ovrinengine::Object::op_Implicit(cell) ? cell->get_transform()->get_position()
                                                                             : hero->get_transform()->get_position();
    m_pos_Target = target;
    m_movetimexs = ovrinengine::Vector3::Distance(m_pos_Oneself, m_pos_Target) / 300.0f;
    m_gotoTime = 0;
}

bool CZemmoMove::Step(float dt, ovrinengine::Vector3 from, ovrinengine::Vector3 to)
{
    // No distance to cover: arrived in the first frame (the division would give no number).
    m_gotoTime = m_movetimexs > 0 ? m_gotoTime + dt * 10.0f / m_movetimexs : 1.0f;
    if (ovrinengine::Object::op_Implicit(Oneself))
        Oneself->get_transform()->set_position(ovrinengine::Vector3::Lerp(from, to, std::clamp(m_gotoTime, 0.0f, 1.0f)));
    return m_gotoTime >= 1.0f;
}

bool CZemmoMove::OnMovegoto(float dt)
{
    return Step(dt, m_pos_Oneself, m_pos_Target);
}

bool CZemmoMove::OnMovebreak(float dt)
{
    return Step(dt, m_pos_Target, m_pos_Oneself);
}
}
