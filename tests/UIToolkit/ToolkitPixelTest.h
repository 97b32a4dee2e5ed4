#pragma once
// What the toolkit's read-backs share: the canvas pixel fixture with the script runtime started, one
// overlay canvas as a managed game object, "UI/Default" as a managed material, and the managed
// objects a test made, destroyed (newest first) before the scene goes.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/UICanvas/CanvasPixelTest.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

namespace uitest
{
class ToolkitPixelTest : public canvastest::CanvasPixelTest
{
protected:
    void SetUp() override
    {
        StartToolkitOnce();
        CanvasPixelTest::SetUp();
        Canvas& canvas = m_Tree->MakeCanvas("canvas");
        m_Canvas = static_cast<engine::GameObject*>(ToManagedObject(ObjectToScriptingWrapper(canvas.GetGameObjectPtr())));
        m_Material = static_cast<engine::Material*>(ToManagedObject(ObjectToScriptingWrapper(&UIMaterial())));
    }
    void TearDown() override
    {
        for (size_t i = m_Made.size(); i > 0; --i)
            if (engine::Object::op_Implicit(m_Made[i - 1]))
                engine::Object::DestroyImmediate(m_Made[i - 1]);
        m_Made.clear();
        m_Material = nullptr;
        engine::Canvas::SendWillRenderCanvases();
        CanvasPixelTest::TearDown();
    }

    // One canvas unit is one pixel: the scene's 16 pixels are canvas x and y from -8 to 8.
    static float Clip(float canvas) { return canvas / (ovrintest::kSceneSize / 2.0f); }

    tavrec::gc::Root<engine::GameObject> m_Canvas;
    tavrec::gc::Root<engine::Material> m_Material;
    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};
}
