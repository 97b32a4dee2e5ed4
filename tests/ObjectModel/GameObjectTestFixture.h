#pragma once
// The game object tests' fixture: a scene of the tests' own, and game objects listing two transforms.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrintest
{
class GameObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartEngineForTests(); }

    // A game object listing two transforms: the first is kept, the second merges into it.
    struct DuplicateTransforms
    {
        GameObject& gameObject;
        Transform& first;
        Transform* second;
    };
    DuplicateTransforms MakeDuplicateTransforms()
    {
        GameObject& gameObject = scene.MakeGameObject("twice", false);
        Transform& first = scene.MakeDetached<Transform>();
        Transform* second = CreateObjectFromCode<Transform>();
        gameObject.AddComponentToList(first);
        gameObject.AddComponentToList(*second);
        return {gameObject, first, second};
    }

    // How many logged messages contain text.
    static int Count(const std::string& text, const LogCapture& log)
    {
        int count = 0;
        for (const auto& entry : log.Entries())
            count += entry.message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    TestScene scene;
};
}
