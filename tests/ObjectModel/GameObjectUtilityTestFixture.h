#pragma once
// The game object utility tests' fixture, for the core's classes and, in the player's tests, every
// engine class.

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ovrintest
{
class GameObjectUtilityFixture : public ::testing::Test
{
protected:
    void SetUp() override { StartEngineForTests(); }

    static int IDOf(const char* name) { return Object::ClassNameToID(name); }

    // The class names of the game object's components, in list order.
    static std::vector<std::string> ComponentNames(GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            names.push_back(Object::ClassIDToName(gameObject.GetComponentClassIDAtIndex(i)));
        return names;
    }

    // A game object without any component, active.
    GameObject& Bare(const char* name)
    {
        GameObject* gameObject = m_Sweeper.Keep(CreateGameObjectWithComponentList(name, 1, 0, nullptr));
        return *gameObject;
    }
    Component* Add(GameObject& gameObject, const char* className)
    {
        m_Error.clear();
        return AddComponentChecked(gameObject, IDOf(className), nullptr, m_Error);
    }

    ObjectSweeper m_Sweeper;
    std::string m_Error;
};
}
