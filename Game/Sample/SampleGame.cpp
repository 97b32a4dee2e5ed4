#include "Game/Sample/SampleGame.tav.h"
#include "Managed/Engine/Debug.h"

#include <cstdio>
#include <string>

namespace samplegame
{
namespace
{
void Log(const char* format, int32_t frames, float x)
{
    char text[128];
    std::snprintf(text, sizeof(text), format, frames, static_cast<double>(x));
    ovrinengine::Debug::Log(String::New(text));
}

// Degrees the mover turns about its y axis each frame.
constexpr float kTurnPerFrame = 15.0f;

// "Mover: /Mover has <each component's text>", the game object found by its path.
void LogComponentsOf(Ref<ovrinengine::GameObject> found)
{
    if (!ovrinengine::Object::op_Implicit(found))
    {
        ovrinengine::Debug::Log(String::New("Mover: /Mover is not found"));
        return;
    }
    std::string text = "Mover: /Mover has";
    ArrayRef<ovrinengine::Component> components = found->GetComponents<ovrinengine::Component>();
    for (int32_t i = 0; i < components->Length(); ++i)
        text += (i == 0 ? " " : ", ") + String::ToUtf8(components->Get(i)->ToString());
    ovrinengine::Debug::Log(String::New(text.c_str()));
}
}

void Mover::Awake()
{
    ovrinengine::Debug::Log(String::New("Mover: awake"));
}

void Mover::Start()
{
    const std::string name = label.Get() != nullptr ? String::ToUtf8(label.Get()) : std::string();
    char text[256];
    std::snprintf(text, sizeof(text), "Mover: tuning step = %.2f, turnAt = %.2f, label = \"%s\"",
                  static_cast<double>(step), static_cast<double>(turnAt), name.c_str());
    ovrinengine::Debug::Log(String::New(text));
    LogComponentsOf(ovrinengine::GameObject::Find(String::New("/Mover")));
    Log("Mover: start at frame %d, x = %.2f", frames, get_transform()->get_position().x);
}

void Mover::Update()
{
    Ref<ovrinengine::Transform> transform = get_transform();
    // Past turnAt (when set) it walks back.
    if (turnAt > 0.0f && transform->get_position().x >= turnAt && step > 0.0f)
        step = -step;
    // Along world x, so the turn does not bend the walk.
    transform->Translate(ovrinengine::Vector3{step, 0.0f, 0.0f}, ovrinengine::Space::World);
    transform->Rotate(ovrinengine::Vector3{0.0f, kTurnPerFrame, 0.0f});
    ++frames;
    char text[128];
    std::snprintf(text, sizeof(text), "Mover: update %d moved to x = %.2f, turned to y = %.1f", frames,
                  static_cast<double>(transform->get_position().x), static_cast<double>(transform->get_eulerAngles().y));
    ovrinengine::Debug::Log(String::New(text));
}
}
