#pragma once
// What the canvas tests share: a component that records the UI messages reaching its game object
// ("<game object>.<message>", in order) and may act on them as a script would, and UI elements.

#include "Runtime/ObjectModel/GameObjects/Component.h"
#include "tests/Support/SceneTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace uicanvastest
{
void RegisterUICanvasTestClasses();
std::vector<std::string>& MessageLog();
// Runs after a message was recorded, with the receiver and the message's name.
using MessageHandler = std::function<void(Component& receiver, const std::string& message)>;
MessageHandler& OnMessage();
}

class RectTransform;
class Transform;

namespace uicanvastest
{
// An active game object of the scene with a rect transform and a message probe, under parent
// (keeping its local values) when given.
RectTransform& MakeElement(ovrintest::TestScene& scene, const char* name, Transform* parent = nullptr);
}

class UIMessageProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(UIMessageProbe, Component, 173)
public:
    using Super::Super;
};
