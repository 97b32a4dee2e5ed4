#pragma once
// What the kit's event and control tests share: a UI camera over the physics world in which four
// world units are one pixel of the tests' 128 x 128 screen, its centre at the origin; targets with box colliders,
// widgets and recorders; touches fed to the camera in those units; the record of messages.

#include "Managed/UIKit/UICamera.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "tests/UIKit/KitTestScripts.tav.h"
#include "tests/UIKit/UIKitFixture.h"
#include "libtavrec/gc/Root.h"

#include <string>
#include <vector>

class PhysicsManager;

namespace uikittest
{
class UIEventTest : public UIKitTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A box collider of the size centred at (x, y) at depth z towards the camera, with a widget of
    // the depth (none for a negative one) and a recorder, under parent.
    Ref<engine::GameObject> MakeTarget(const char* name, float x, float y, float width, float height, int depth,
                                       engine::GameObject* parent = nullptr, float z = 0.0f);
    // One step of a touch at (x, y) in world units.
    void Touch(int id, engine::TouchPhase phase, float x, float y);
    void Tap(float x, float y, int id = 0);
    // The lines recorded since the last call; with a prefix, only those that start with it.
    std::vector<std::string> TakeLines(const std::string& prefix = std::string());
    engine::Vector2 ScreenOf(float x, float y) const;

    static constexpr float kUnitsPerPixel = 4.0f;
    tavrec::gc::Root<uikit::UICamera> m_Camera;
    float m_ScreenWidth = 0.0f, m_ScreenHeight = 0.0f;

private:
    PhysicsManager* m_Physics = nullptr;
};
}
