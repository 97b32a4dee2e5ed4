#pragma once
// What the rendering tests share: a component that records the camera and visibility messages and
// may act on them (as scripts would), a renderer with bounds set by the test, and a scene of game
// objects destroyed afterwards; scene settings whose occlusion data covers given renderers.

#include "Runtime/Rendering/Renderer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class OcclusionPortal;
class SceneSettings;
namespace ovrintest
{
class TestScene;
}

namespace renderingtest
{
void RegisterRenderingTestClasses();
// A scene settings manager in slot 17 whose tome covers the renderers and names the portals.
SceneSettings& InstallSceneSettings(ovrintest::TestScene& scene, const std::vector<Renderer*>& covered,
                                    const std::vector<OcclusionPortal*>& portals, uint32_t clusters,
                                    std::vector<int32_t> gateUserIDs = {});
// "<game object>.<message>" in the order they arrived.
std::vector<std::string>& MessageLog();
// Runs after a message was recorded, with the receiver and the message's name.
using MessageHandler = std::function<void(Component& receiver, const std::string& message)>;
MessageHandler& OnMessage();
}

class RenderingMessageProbe : public Component
{
    OVRIN_DECLARE_OBJECT_CLASS(RenderingMessageProbe, Component, 188)
public:
    using Super::Super;
};

// A renderer whose local bounds the test sets.
class TestRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(TestRenderer, Renderer, 189)
public:
    using Super::Super;
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = localBounds; }
    void SetLocalBounds(const AABB& bounds)
    {
        localBounds = bounds;
        MarkDirtyInScene();
    }

    AABB localBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
};
