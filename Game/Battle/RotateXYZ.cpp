/*
 * Turns the object about the world axes by three rates in degrees per second, independent of frame
 * rate.
 */
#include "Game/Battle/RotateXYZ.tav.h"

#include "Managed/Engine/Application/Time.tav.h"

namespace gamebattle
{
void RotateXYZ::Start()
{
}

void RotateXYZ::Update()
{
    const float dt = ovrinengine::Time::get_deltaTime();
    get_transform()->Rotate(ovrinengine::Vector3{Rotx * dt, Roty * dt, Rotz * dt}, ovrinengine::Space::World);
}
}
