/*
 * Sets an orthographic camera over a physics world and turns world positions into pixels, so that
 * tests can aim touches at colliders. SetUp has to run first, because ScreenOf relies on the
 * screen size it reads from the camera. Touches then go through Touch to the camera, and TakeLines
 * empties the record list shared through KitRecord.
 */
#include "tests/UIKit/UIEventFixture.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Physics/Physics.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsRaycast.h"

namespace uikittest
{
void UIEventTest::SetUp()
{
    UIKitTest::SetUp();
    ASSERT_NE(GetPhysicsSDK(), nullptr);
    // m_Physics stays null when a manager already exists, and TearDown then leaves that one in
    // place.
    if (PeekPhysicsManager() == nullptr)
    {
        m_Physics = CreateObjectFromCode<PhysicsManager>();
        SetGameManagerSlot(kPhysicsManagerSlot, m_Physics);
    }
    CreatePhysicsRaycast();
    Ref<engine::GameObject> go = MakeObject("UI Camera");
    Ref<engine::Camera> camera = Add<engine::Camera>(go);
    engine::Rect pixels = camera->get_pixelRect();
    m_ScreenWidth = pixels.get_width();
    m_ScreenHeight = pixels.get_height();
    camera->set_orthographic(true);
    // The orthographic size is half the view's height in world units: 128 pixels give 128 * 0.5 *
    // 4 = 256.
    camera->set_orthographicSize(m_ScreenHeight * 0.5f * kUnitsPerPixel);
    camera->set_nearClipPlane(0.1f);
    camera->set_farClipPlane(100.0f);
    go->get_transform()->set_position(engine::Vector3{0.0f, 0.0f, -10.0f});
    m_Camera = Add<uikit::UICamera>(go).Get();
    KitRecord::lines->Clear();
}

void UIEventTest::TearDown()
{
    // Touches are cancelled while their targets still exist, before the base destroys the objects.
    uikit::UICamera::CancelAllTouches();
    UIKitTest::TearDown();
    KitRecord::lines->Clear();
    if (m_Physics != nullptr)
    {
        // The slot is emptied first so that it never holds a deleted manager, and this waits until
        // the base has destroyed the colliders.
        SetGameManagerSlot(kPhysicsManagerSlot, nullptr);
        ::Object::DeleteObject(m_Physics);
        m_Physics = nullptr;
    }
}

Ref<engine::GameObject> UIEventTest::MakeTarget(const char* name, float x, float y, float width, float height, int depth,
                                                engine::GameObject* parent, float z)
{
    Ref<engine::GameObject> go = MakeObject(name, parent);
    // Set after parenting and in world space, so the parent's own position does not shift the
    // target.
    go->get_transform()->set_position(engine::Vector3{x, y, z});
    Ref<engine::BoxCollider> box = Add<engine::BoxCollider>(go);
    box->set_size(engine::Vector3{width, height, 1.0f});
    if (depth >= 0)
    {
        Ref<uikit::UIWidget> widget = Add<uikit::UIWidget>(go);
        widget->set_width(int(width));
        widget->set_height(int(height));
        widget->set_depth(depth);
    }
    Add<MessageRecorder>(go);
    return go;
}

engine::Vector2 UIEventTest::ScreenOf(float x, float y) const
{
    // On a 128 x 128 screen (40, -20) becomes (40 / 4 + 64, -20 / 4 + 64) = (74, 59).
    return engine::Vector2{x / kUnitsPerPixel + m_ScreenWidth * 0.5f, y / kUnitsPerPixel + m_ScreenHeight * 0.5f};
}

void UIEventTest::Touch(int id, engine::TouchPhase phase, float x, float y)
{
    uikit::UICamera::ProcessTouch(id, phase, ScreenOf(x, y));
}

void UIEventTest::Tap(float x, float y, int id)
{
    Touch(id, engine::TouchPhase::Began, x, y);
    Touch(id, engine::TouchPhase::Ended, x, y);
}

std::vector<std::string> UIEventTest::TakeLines(const std::string& prefix)
{
    std::vector<std::string> lines;
    for (int32_t i = 0; i < KitRecord::lines->Count(); ++i)
        if (std::string line = tavrec::vm::String::ToUtf8(KitRecord::lines->Get(i)); line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    // Lines that did not match the prefix are dropped too, so a later call cannot return them.
    KitRecord::lines->Clear();
    return lines;
}
}
