#pragma once
// What the tween kit's tests share: the engine and the script runtime started once with the
// engine API, the kit and the probe script; frames of 0.25 s of game time; game objects made
// through the engine API and destroyed after each test.

#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/TweenKit/iTween.tav.h"
#include "tests/TweenKit/TweenProbe.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <gtest/gtest.h>

namespace tweenkittest
{
using tavrec::vm::Ref;
using tweenkit::iTween;
namespace engine = ovrinengine;

class TweenKitTest : public ::testing::Test
{
protected:
    static constexpr float kFrame = 0.25f;

    void SetUp() override;
    void TearDown() override;

    // An active game object under parent (a root for null) at the local position.
    Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent = nullptr,
                                       engine::Vector3 localPosition = {0, 0, 0});
    Ref<TweenProbe> AddProbe(engine::GameObject* go);
    // One frame: the clock, the scripts' updates, then the destructions they asked for.
    static void Frame();
    static int TweensOn(engine::GameObject* go);

    tavrec::gc::ScannedVector<engine::Object*> m_Made;
};

void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected, float tolerance = 1e-4f);
}
