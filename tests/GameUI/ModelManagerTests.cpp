// The model registry: hiding and showing models as they were (an inactive one stays inactive, a
// destroyed one is skipped), taking out the middle of three, and hiding twice before showing.

#include "Game/UI/Hero/UIModelManager.tav.h"
#include "libtavrec/gc/Root.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <cstdint>
#include <vector>

namespace uikittest
{
namespace
{
using gameui::UIModelManager;

// Hides, shows and unregisters plain scene objects through a fresh UIModelManager and compares the
// manager's state list with the objects' own active flags. SetUp keeps the instance found before
// the test and TearDown puts it back, so the static singleton does not leak into other suites.
class ModelManagerTest : public ScriptFrameTest
{
protected:
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        // Read before the new manager is added, because adding and starting one replaces the
        // static instance.
        m_Was = UIModelManager::instance.Get();
        m_Models = Add<UIModelManager>(MakeObject("Models")).Get();
        Frame(); // Start
    }
    void TearDown() override
    {
        UIModelManager::instance = m_Was.Get();
        ScriptFrameTest::TearDown();
    }

    // As the tests read it, 1 is a model to show again, 2 one that was inactive at Hide, and 0 one
    // already destroyed.
    std::vector<int32_t> States() const
    {
        std::vector<int32_t> states;
        for (int32_t i = 0; i < m_Models->states->Count(); ++i)
            states.push_back(m_Models->states->Get(i));
        return states;
    }

    tavrec::gc::Root<UIModelManager> m_Models;

private:
    tavrec::gc::Root<UIModelManager> m_Was;
};

TEST_F(ModelManagerTest, HideAndShowRestoreEachModelAsItWas)
{
    EXPECT_EQ(UIModelManager::instance.Get(), m_Models.Get());
    Ref<engine::GameObject> a = MakeObject("A"), b = MakeObject("B"), c = MakeObject("C");
    b->SetActive(false);
    for (Ref<engine::GameObject> model : {a, b, c})
        m_Models->AddModel(model);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 1, 1}));
    // Destroyed without DelModel, so its entry stays in the list and Hide has to cope with a dead
    // object.
    engine::Object::DestroyImmediate(c);
    m_Models->Hide();
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2, 0}));
    EXPECT_FALSE(a->get_activeSelf());
    m_Models->Show();
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_FALSE(b->get_activeSelf()) << "an inactive model stays inactive";

    // Hiding twice before showing leaves every model hidden.
    m_Models->Hide();
    // The second Hide finds a already inactive and notes it as such, so the single Show leaves it
    // hidden.
    m_Models->Hide();
    m_Models->Show();
    EXPECT_FALSE(a->get_activeSelf());
}

TEST_F(ModelManagerTest, TakingOutTheMiddleModelKeepsTheOthersStates)
{
    Ref<engine::GameObject> a = MakeObject("A"), b = MakeObject("B"), c = MakeObject("C");
    c->SetActive(false);
    for (Ref<engine::GameObject> model : {a, b, c})
        m_Models->AddModel(model);
    m_Models->Hide();
    // Hide gave 1, 1, 2. Dropping only b's entry must leave 1, 2; dropping the last state instead
    // would leave 1, 1 and Show would wake c.
    m_Models->DelModel(b);
    EXPECT_EQ(m_Models->models->Count(), 2);
    EXPECT_EQ(States(), (std::vector<int32_t>{1, 2})) << "the third model's state moved with it";
    m_Models->DelModel(MakeObject("Stranger"));
    EXPECT_EQ(m_Models->models->Count(), 2) << "a model not registered changes nothing";
    m_Models->Show();
    EXPECT_TRUE(a->get_activeSelf());
    EXPECT_FALSE(c->get_activeSelf());
    EXPECT_FALSE(b->get_activeSelf()) << "taken out: Show no longer restores it";
}
}
}
