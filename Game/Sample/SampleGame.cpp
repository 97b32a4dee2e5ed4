#include "Game/Sample/SampleGame.h"

#include <cstdio>

namespace samplegame
{
ManagedAssembly& SampleGameAssembly()
{
    static ManagedAssembly assembly("SampleGame");
    return assembly;
}

namespace
{
AssemblyRegistration<&SampleGameAssembly> s_Registration;

void Log(const char* format, int32_t frames, float x)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, frames, static_cast<double>(x));
    ovrinengine::Debug::Log(String::New(text));
}
}

void Mover::Awake()
{
    step = 0.5f;
    ovrinengine::Debug::Log(String::New("Mover: awake"));
}

void Mover::Start()
{
    Log("Mover: start at frame %d, x = %.2f", frames, NotNull(get_transform())->GetPositionX());
}

void Mover::Update()
{
    ovrinengine::Transform* transform = NotNull(get_transform());
    transform->Translate(step, 0.0f, 0.0f);
    ++frames;
    Log("Mover: update %d moved to x = %.2f", frames, transform->GetPositionX());
}

TAVREC_CLASS(SampleGameAssembly, "", Mover);
}
