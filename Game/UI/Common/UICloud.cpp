/*
 * Moves the cloud layer at half the scene's local offset and scrolls its texture sideways by
 * elapsed time.
 */
#include "Game/UI/Common/UICloud.tav.h"

#include "Managed/Engine/Application/Time.h"
#include "Managed/UIKit/UITexture.tav.h"

namespace gameui
{
using ovrinengine::Object;

namespace
{
constexpr float kScrollPerSecond = 0.0025f;
constexpr float kRaise = 153.7f;
}

void UICloud::Update()
{
    if (Object::op_Implicit(go_main))
    {
        const ovrinengine::Vector3 scene = go_main->get_transform()->get_localPosition();
        // A scene at x = 100, y = -40 puts the cloud at x = 50, y = 133.7.
        get_transform()->set_localPosition(ovrinengine::Vector3{scene.x * 0.5f, scene.y * 0.5f + kRaise, scene.z * 0.5f});
    }
    // A full turn from 0 to 1 takes 400 seconds, whatever the frame rate.
    mX = mX + ovrinengine::Time::get_deltaTime() * kScrollPerSecond;
    // Wrapped to 0, not by 1: a step past the end starts the turn again.
    if (mX >= 1.0f)
        mX = 0.0f;
    if (Object::op_Implicit(tx_cloud))
        tx_cloud->set_uvRect(ovrinengine::Rect{mX, 0.0f, 1.0f, 1.0f});
}

void UICloud::OnDestroy()
{
    go_main = nullptr;
    tx_cloud = nullptr;
}
}
