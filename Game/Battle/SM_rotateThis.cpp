/*
 * Turns its object about its own axes, scaled by frame time: a speed of 90 gives 9 degrees over
 * 0.1 seconds.
 */
#include "Game/Battle/SM_rotateThis.tav.h"

#include "Managed/Engine/Application/Time.tav.h"

namespace gamebattle
{
void SM_rotateThis::Update()
{
    const float dt = ovrinengine::Time::get_deltaTime();
    get_transform()->Rotate(ovrinengine::Vector3{rotationSpeedX * dt, rotationSpeedY * dt, rotationSpeedZ * dt},
                            ovrinengine::Space::Self);
}

void SM_rotateThis::Main()
{
}
}
