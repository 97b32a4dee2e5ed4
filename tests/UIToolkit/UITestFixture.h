#pragma once
// What the toolkit's tests share: the engine and the script runtime started once with the engine
// API, the toolkit's assembly and the tests' scripts; game objects made through the engine API and
// destroyed after each test; a frame's will-render event.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Graphics/CanvasUpdateRegistry.tav.h"
#include "tests/UIToolkit/UITestScripts.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <gtest/gtest.h>

namespace uitest
{
namespace engine = ovrinengine;
namespace ui = ovrinengine::ui;

// The engine, the script runtime and its managers, once per process (fixtures of other bases call it).
void StartToolkitOnce();

class UITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object under parent (a root for null), destroyed with the fixture.
    Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent = nullptr);
    // An active game object with a rect transform under parent.
    Ref<engine::RectTransform> MakeRect(const char* name, engine::RectTransform* parent = nullptr);
    // A chain of depth + 1 game objects; the deepest one's transform has depth ancestors.
    Ref<engine::Transform> MakeAtDepth(const char* name, int depth);
    template <class T> Ref<T> Add(engine::GameObject* go)
    {
        return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
    }
    Ref<RecordingElement> MakeElement(const char* name, engine::Transform* target = nullptr);
    // What the canvases' will-render event does once a frame.
    static void Frame() { engine::Canvas::SendWillRenderCanvases(); }
    static StringRef Text(const char* text);

    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};
}
