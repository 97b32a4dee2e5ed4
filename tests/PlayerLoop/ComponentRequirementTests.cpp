// The component rules over every engine class the player registers: each row of the fixed list
// names classes of many areas.

#include "Runtime/ObjectModel/GameObjects/ComponentRequirement.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Checks the component rules once the fixed list has been expanded over the class tree: which
// classes a component requires, which it conflicts with, and whether a game object may hold
// several of it. Cases can name classes in text, IDOf turns the names into IDs, and the resulting
// sorted ID lists are copied into vectors for comparison, so expected values stand in rising
// order. The last tests check that building again or adding rows with unknown names leaves the
// lists as they were.
std::vector<int32_t> ToVector(const SortedClassIDList& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

// An unknown name gives -1, whose requirement list is empty, so a misspelt class name would pass
// unnoticed in a requirement row that expects an empty list.
int IDOf(const char* name)
{
    return Object::ClassNameToID(name);
}

class ComponentRequirementTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }
};

struct ListCase
{
    const char* className;
    std::vector<int32_t> expected;
};

TEST_F(ComponentRequirementTest, RequirementsAfterExpansionOverTheClassTree)
{
    // A requirement on an abstract class stays as that class: the audio filters list 180 itself,
    // not its subclasses 81 and 82.
    const ListCase cases[] = {
        {"Transform", {}},
        {"MonoBehaviour", {}},
        {"GameObject", {}},
        {"TextMesh", {4, 23}},
        {"WheelJoint2D", {4, 50}},
        {"HingeJoint2D", {4, 50}},
        {"MeshRenderer", {4}},
        {"SkinnedMeshRenderer", {4}},
        {"ClothRenderer", {4, IDOf("InteractiveCloth")}},
        {"SkinnedCloth", {4, 137}},
        {"HingeJoint", {54}},
        {"AudioLowPassFilter", {180}},
        {"AudioChorusFilter", {180}},
        {"Canvas", {224}},
        {"FlareLayer", {20}},
        {"BoxCollider", {4}},
        {"Renderer", {4}},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(ToVector(GetComponentRequirements(IDOf(c.className))), c.expected) << c.className;
}

TEST_F(ComponentRequirementTest, ConflictsAfterExpansionOverTheClassTree)
{
    // Conflicts must hold from both sides: MeshRenderer lists 212, and SpriteRenderer, which is
    // 212, lists 23 and 33 in return.
    const ListCase cases[] = {
        {"MeshRenderer", {212}},
        {"SkinnedMeshRenderer", {}}, // a Renderer, not a MeshRenderer
        {"MeshFilter", {212}},
        {"SpriteRenderer", {23, 33}},
        {"BoxCollider", {50, 53, 230}},
        {"Rigidbody", {50, 53, 230}},
        {"HingeJoint", {50, 53, 230}},
        {"BoxCollider2D", {54, 56, 57, 75}},
        {"WheelJoint2D", {54, 56, 57, 75}},
        {"Rigidbody2D", {54, 56, 57, 75}},
        {"Transform", {}},
    };
    for (const ListCase& c : cases)
        EXPECT_EQ(ToVector(GetComponentConflicts(IDOf(c.className))), c.expected) << c.className;
}

TEST_F(ComponentRequirementTest, MultipleAllowedIsExactClassOnly)
{
    const struct
    {
        int classID;
        bool allowed;
    } cases[] = {
        {114, true}, {82, true},  {65, true},  {235, true}, {138, true}, // listed
        {54, false}, {56, false}, {229, false},                          // AnchoredJoint2D: only its subclasses
        {20, false}, {4, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowsMultipleComponents(c.classID), c.allowed) << c.classID;
}

TEST_F(ComponentRequirementTest, RowTotalsMatchTheFixedList)
{
    // 23 repeatable classes; every one is a registered class.
    int repeatable = 0;
    for (int classID = 0; classID < kClassCount; ++classID)
        repeatable += AllowsMultipleComponents(classID) ? 1 : 0;
    EXPECT_EQ(repeatable, 23);
}

TEST_F(ComponentRequirementTest, BuildRunsOnceAndKeepsAnsweringTheSameLists)
{
    const SortedClassIDList& first = GetComponentRequirements(102);
    ovrintest::LogCapture log;
    BuildComponentRequirementTable();
    const SortedClassIDList& second = GetComponentRequirements(102);
    // The address must match as well as the contents: a second build may not replace the list,
    // because callers hold references to it.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(ToVector(second), (std::vector<int32_t>{4, 23}));
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(ComponentRequirementTest, RowsWithUnknownClassesChangeNothing)
{
    BuildComponentRequirementTable();
    {
        ovrintest::LogCapture log;
        AddComponentConflict("NoSuchClass", "Rigidbody");
        AddComponentConflict("Rigidbody", "NoSuchClass");
        // Checked before the next call because both share one capture: an unknown name in a
        // conflict is silent, while in a requirement it is logged.
        EXPECT_EQ(log.EntryCount(), 0u);
        AddComponentRequirement("NoSuchClass", "Transform");
        EXPECT_TRUE(log.HasMessageContaining("NoSuchClass"));
    }
    EXPECT_EQ(ToVector(GetComponentConflicts(54)), (std::vector<int32_t>{50, 53, 230}));
    EXPECT_TRUE(GetComponentRequirements(-1).Empty());
}
}
