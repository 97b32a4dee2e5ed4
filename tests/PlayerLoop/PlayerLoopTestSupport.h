#pragma once
// What the player-loop tests share: the engine started once per process with a persistent manager,
// and a fixture that leaves no manager behind.

#include <gtest/gtest.h>

namespace ovrintest
{
// Runtime, persistent manager and every engine class, with the manager class IDs filled (idempotent).
void StartPlayerLoopEngine();
// Destroys every live manager, so each test starts with empty slots.
void DestroyAllGameManagers();

class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPlayerLoopEngine();
        DestroyAllGameManagers();
    }
    void TearDown() override { DestroyAllGameManagers(); }
};
}
