/*
 * Turns the object about the world's vertical axis by Rot degrees per second, whatever the frame
 * rate.
 */
#include "Game/Battle/Rotate.tav.h"

#include "Managed/Engine/Application/Time.tav.h"

namespace gamebattle
{
void Rotate::Awake()
{
    bottom = get_transform()->get_position().y;
}

void Rotate::Update()
{
    get_transform()->Rotate(ovrinengine::Vector3{0.0f, Rot * ovrinengine::Time::get_deltaTime(), 0.0f},
                            ovrinengine::Space::World);
}

void Rotate::Main()
{
}
}
