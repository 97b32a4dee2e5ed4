#include "Game/UI/Guide/UIMove.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Rendering/ParticleSystem.tav.h"

namespace gameui
{
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// Y / X, so that every edge takes the same time. A frame of no width (round a target without a
// widget) has no such time: its height runs at the horizontal speed, where 0 / 0 or y / 0 would put
// NaN into the tracers' positions and from there into bounds and culling.
float VerticalSpeedScale(float x, float y)
{
    return x != 0.0f ? y / x : 1.0f;
}
}

void UIMove::Start()
{
    Pos = Vector3{X, Y, 0.0f};
    num = VerticalSpeedScale(X, Y);
}

void UIMove::Update()
{
    num = VerticalSpeedScale(X, Y);
    const Ref<GameObject> tracers[] = {obj, obj2, obj3, obj4};
    for (int32_t n = 0; n < 4; ++n)
    {
        Ref<GameObject> tracer = tracers[n];
        if (!Object::op_Implicit(tracer) || !tracer->get_activeSelf())
            continue;
        Ref<ovrinengine::Transform> at = tracer->get_transform();
        at->set_localPosition(move(Dir, n, at));
    }
}

void UIMove::SetXandY(float x, float y)
{
    num = VerticalSpeedScale(x, y);
    X = x;
    Y = y;
}

void UIMove::SetparticleSystem(bool B_bool)
{
    for (Ref<GameObject> tracer : {obj.Get(), obj2.Get(), obj3.Get(), obj4.Get()})
    {
        if (!Object::op_Implicit(tracer))
            continue;
        Ref<ovrinengine::ParticleSystem> particles = tracer->GetComponent<ovrinengine::ParticleSystem>();
        if (!Object::op_Implicit(particles))
            continue;
        particles->set_enableEmission(B_bool);
        B_bool ? particles->Play() : particles->Stop();
    }
}

void UIMove::Restart()
{
    Dir = Direction::down;
    const Ref<GameObject> tracers[] = {obj, obj2, obj3, obj4};
    for (int32_t n = 0; n < 4; ++n)
    {
        if (!Object::op_Implicit(tracers[n]))
            continue;
        Ref<ovrinengine::Transform> at = tracers[n]->get_transform();
        Vector3 p = at->get_localPosition();
        // The start of each edge, clockwise: the left edge's bottom, the top's left, the right's
        // top, the bottom's right.
        switch ((uint32_t(Dir) + uint32_t(n)) & 3u)
        {
        case 0: p.x = -X, p.y = -Y; break;
        case 1: p.x = -X, p.y = Y; break;
        case 2: p.x = X, p.y = Y; break;
        default: p.x = X, p.y = -Y; break;
        }
        at->set_localPosition(p);
    }
}

Vector3 UIMove::move(Direction dir, int32_t n, Ref<ovrinengine::Transform> pos)
{
    Vector3 p = pos->get_localPosition();
    const float dt = ovrinengine::Time::get_deltaTime();
    // Passing a corner moves every tracer on to its next edge. The count runs mod 4 in unsigned
    // arithmetic, which keeps every edge where it was: a count that only grew would overflow after
    // 2^31 corners, and a negative one would fall outside the four edges.
    const Direction next = Direction((uint32_t(Dir) + 1u) & 3u);
    switch ((uint32_t(dir) + uint32_t(n)) & 3u)
    {
    case 0:
        p.x = -X;
        p.y += Speed * dt * num;
        if (p.y > Y)
            Dir = next, p.y = Y;
        break;
    case 1:
        p.y = Y;
        p.x += Speed * dt;
        if (p.x > X)
            Dir = next, p.x = X;
        break;
    case 2:
        p.x = X;
        p.y -= Speed * dt * num;
        if (p.y < -Y)
            Dir = next, p.y = -Y;
        break;
    default:
        p.y = -Y;
        p.x -= Speed * dt;
        if (p.x < -X)
            Dir = next, p.x = -X;
        break;
    }
    return p;
}
}
