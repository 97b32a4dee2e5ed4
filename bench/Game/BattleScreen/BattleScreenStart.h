#pragma once
// What the battle screen's benchmarks share: the kit's benchmark start with the game's assemblies,
// the clock's fixed step, the game's log off, a 960 x 640 window seen by an orthographic UI camera,
// and a battle manager in its fight with the battle clock running.

#include "Game/Battle/GameTime.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "bench/Game/BenchObjects.h"
#include "bench/Support/KitBenchStart.h"
#include "libtavrec/gc/ScannedContainers.h"

// The battle manager; the camera's object goes into made, for the caller to destroy. The kit's
// shader comes from the folder of the writer's shaders.
inline tavrec::vm::Ref<gamebattle::ZemmoManager> StartBattleScreenBench(const char* shaderFolder,
                                                                        tavrec::gc::ScannedVector<ovrinengine::Object*>& made,
                                                                        float frameSeconds)
{
    StartKitForBench(shaderFolder, {"UIKit.dll", "BoneKit.dll", "TweenKit.dll", "Game.dll"});
    GetTimeManager().SetFixedFrameStep(frameSeconds);
    gamelogin::Debuger::EnableLog = false;
    if (GetRenderManagerPtr() == nullptr)
        InitRenderManager();
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, 960, 640));
    auto eye = tavrec::vm::New<ovrinengine::GameObject>(tavrec::vm::String::New("UI Camera"));
    made.push_back(eye.Get());
    tavrec::vm::Ref<ovrinengine::Camera> camera = gamebench::AddTo<ovrinengine::Camera>(eye);
    camera->set_orthographic(true);
    camera->set_orthographicSize(320.0f);
    eye->get_transform()->set_position(ovrinengine::Vector3{0.0f, 0.0f, -10.0f});
    tavrec::vm::Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::Standalone();
    battle->warstate = gamebattle::ZemmoManager::War;
    battle->IsPlay = true;
    battle->begin = true;
    gamebattle::ZemmoManager::_instance = battle;
    gamebattle::GameTime::Spawn();
    gamebattle::GameTime::SetGamestate(true);
    // Both go with the benchmark's scene: a clock left behind would update in every later
    // benchmark's frames (a second one is spawned by the next scene).
    made.push_back(battle->get_gameObject().Get());
    made.push_back(gamebattle::GameTime::Instance()->get_gameObject().Get());
    return battle;
}
