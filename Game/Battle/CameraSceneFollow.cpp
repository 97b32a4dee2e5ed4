/*
 * Sizes the battle camera to the screen's aspect once at start, and shakes it on request. SetShake
 * sets the speed and raises Is_shake; while that is up, Update calls Getshake, which sets the
 * camera's height from a curve until the shake clock passes 1.
 */
#include "Game/Battle/CameraSceneFollow.tav.h"

#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Animation/AnimationCurve.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

namespace gamebattle
{
using ovrinengine::Object;

namespace
{
// The height the shake moves the camera around, and its units per curve unit.
constexpr float kShakeBase = 1000.0f;
constexpr float kShakeScale = 10.0f;

Ref<ovrinengine::Camera> FollowCameraOf(Ref<ovrinengine::GameObject> go)
{
    return ovrinengine::ComponentAs<ovrinengine::Camera>(go->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::Camera>()).Get());
}
}

float CameraSceneFollow::FitSizeBody(float aspect)
{
    // Above 1.6 the visible width stays constant: aspect 2.0 gives 256. Below that come a fixed
    // 300 and two narrower bands, so 1.5 gives 300 and 1.25 gives about 341.
    if (aspect > 1.6f)
        return 320.0f * 1.6f / aspect;
    if (aspect > 1.49f)
        return 300.0f;
    if (aspect > 1.32f)
        return 320.0f * 1.6f / (aspect * 1.15f);
    return 320.0f * 1.6f / (aspect * 1.2f);
}

void CameraSceneFollow::Start()
{
    if (Ref<ovrinengine::Camera> camera = FollowCameraOf(get_gameObject()); Object::op_Implicit(camera))
        camera->set_orthographicSize(FitSize(camera->get_aspect()));
}

void CameraSceneFollow::Update()
{
    if (Is_shake)
        Getshake();
}

void CameraSceneFollow::SetShake(float p_n)
{
    // At a speed of 0 (or one that is not a number) the shake's clock would never pass its end.
    if (!(p_n > 0))
    {
        Is_shake = false;
        shaketime = 0;
        return;
    }
    // A call during a shake changes only its speed; the clock runs on.
    if (!Is_shake)
        pos = get_transform()->get_localPosition();
    Is_shake = true;
    zhoangdu = p_n;
}

void CameraSceneFollow::Getshake()
{
    // At speed 1 the clock passes 1 after half a second of game time.
    shaketime += 2 * GameTime::get_deltaTime() * zhoangdu;
    // The position is read afresh so that only the height is replaced; a curve value of 0.5 gives
    // 1005.
    pos = get_transform()->get_localPosition();
    pos.y = (curve.Get() != nullptr ? curve->Evaluate(shaketime) : 0.0f) * kShakeScale + kShakeBase;
    get_transform()->set_localPosition(pos);
    if (shaketime > 1)
    {
        Is_shake = false;
        shaketime = 0;
    }
}
}
