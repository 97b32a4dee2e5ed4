/*
 * Starts the engine before each test and offers helpers that attach a probe component, find it
 * again by class ID and step to a child through the transforms.
 */
#pragma once
// The cloning tests' fixture: game objects carrying component-rule probes, whose references show
// what a clone links to.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace ovrintest
{
class CloneObjectFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartEngineForTests(); }

    ComponentRuleProbe& AddProbe(GameObject& gameObject)
    {
        std::string error;
        // Asking for kClassID is what makes the downcast valid; error carries the reason into the
        // failure message.
        auto* probe = static_cast<ComponentRuleProbe*>(
            AddComponentChecked(gameObject, ComponentRuleProbe::kClassID, nullptr, error));
        EXPECT_NE(probe, nullptr) << error;
        return *probe;
    }
    static ComponentRuleProbe* ProbeOf(GameObject& gameObject)
    {
        return static_cast<ComponentRuleProbe*>(
            gameObject.FindComponentOfClassID(ComponentRuleProbe::kClassID));
    }
    static GameObject& ChildOf(GameObject& gameObject, int index)
    {
        return gameObject.FindTransform()->GetChild(index)->GetGameObject();
    }

    // gtest builds a new fixture object for each test, so each test has a sweeper of its own.
    ObjectSweeper m_Sweeper;
};
}
