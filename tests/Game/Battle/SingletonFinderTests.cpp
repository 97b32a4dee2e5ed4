// The shared singleton finder and the server data holder and button registry reached through it:
// found in the scene, made on first use, kept, and made again after its object is destroyed.

#include "Game/Battle/CUIManagerButton.tav.h"
#include "Game/Battle/ServerData.tav.h"
#include "Game/Battle/Smvc.tav.h"
#include "tests/Game/Battle/BattleFixture.h"
#include "tests/Support/LogCapture.h"

#include <string>

namespace battletest
{
namespace
{
using gamebattle::ServerData;
using gamebattle::Smvc;

// Names the game object rather than the component, since the found-or-made distinction shows only
// there. It dereferences without a check, so callers first assert that the component is live.
std::string NameOf(Ref<engine::Component> component)
{
    return tavrec::vm::String::ToUtf8(component->get_gameObject()->get_name());
}

// Each test starts without a ServerData or CUIManagerButton left by the one before, as TearDown
// removes both.
class SingletonFinderTest : public BattleTest
{
protected:
    void TearDown() override
    {
        // Both go before the base class tears down. One left in the scene would be found by the
        // next test, which then could not tell finding from making.
        Remove<ServerData>();
        Remove<gamebattle::CUIManagerButton>();
        BattleTest::TearDown();
    }

    template <class T> static void Remove()
    {
        // Destroys the whole game object, not just the component, and does nothing when the lookup
        // finds none. It removes a single instance per call.
        if (Ref<engine::Object> found = engine::Object::FindObjectOfType(engine::TypeObjectOf<T>()); engine::Object::op_Implicit(found))
            engine::Object::DestroyImmediate(tavrec::vm::As<T>(found.Get())->get_gameObject());
    }

    // The holder's instance: kept, made again once destroyed, its version logged at each look.
    template <class T> static void KeptAndMadeAgain(const char* name, const char* version, const char* warning)
    {
        // A failed ASSERT in this helper returns from the helper alone, so the calling test goes
        // on; the trace names the holder it concerned.
        SCOPED_TRACE(name);
        // Must exist before the first get_instance, or the version message of that access would be
        // missed.
        ovrintest::LogCapture log;
        Ref<T> first = T::get_instance();
        ASSERT_TRUE(engine::Object::op_Implicit(first));
        EXPECT_EQ(NameOf(first), name);
        EXPECT_EQ(log.CountMessagesContaining(version), 1u);
        EXPECT_FALSE(log.HasMessageContaining(warning));

        // Emptied so that the zero below counts the second access alone, not the version message
        // of the first.
        log.Clear();
        EXPECT_TRUE(ReferenceEquals(T::get_instance(), first));
        EXPECT_EQ(log.EntryCount(), 0u) << "a second access logs nothing";

        engine::Object::DestroyImmediate(first->get_gameObject());
        Ref<T> second = T::get_instance();
        ASSERT_TRUE(engine::Object::op_Implicit(second)) << "a destroyed holder counts as none";
        // first still refers to the destroyed instance, so comparing references shows that a new
        // one was made.
        EXPECT_FALSE(ReferenceEquals(second, first));
        EXPECT_EQ(NameOf(second), name);
        // The log was last cleared before the silent second access, so this one message belongs to
        // the making of the second instance.
        EXPECT_EQ(log.CountMessagesContaining(version), 1u);
    }
};

TEST_F(SingletonFinderTest, FindsTheSceneComponentOrMakesOneNamedAfterItsType)
{
    struct Case
    {
        const char* what;
        bool placed;
        const char* expectedName;
    };
    for (const Case c : {Case{"none in the scene: made", false, "ServerData"},
                         Case{"one placed in the scene: that one", true, "holder"}})
    {
        SCOPED_TRACE(c.what);
        // Stays null in the first case, where nothing is placed and the finder has to make the
        // object itself.
        Ref<ServerData> placed;
        if (c.placed)
            placed = engine::ComponentAs<ServerData>(MakeObject("holder")->AddComponent(engine::TypeObjectOf<ServerData>()).Get());
        Ref<ServerData> found = tavrec::vm::As<ServerData>(Smvc::singletion(engine::TypeObjectOf<ServerData>()).Get());
        ASSERT_TRUE(engine::Object::op_Implicit(found));
        EXPECT_EQ(NameOf(found), c.expectedName);
        if (c.placed)
            EXPECT_TRUE(ReferenceEquals(found, placed));
        EXPECT_TRUE(ReferenceEquals(Smvc::singletion(engine::TypeObjectOf<ServerData>()), found)) << "found again, not made";
        // Cleared for the next case: a ServerData made in the first would still be in the scene
        // beside the placed "holder", and either might be found.
        engine::Object::DestroyImmediate(found->get_gameObject());
    }
}

TEST_F(SingletonFinderTest, TheHoldersAreKeptAndMadeAgainAfterTheirObjectIsDestroyed)
{
    KeptAndMadeAgain<ServerData>("ServerData", "SmvcController:0.1.2", "Smvc:error");
    KeptAndMadeAgain<gamebattle::CUIManagerButton>("CUIManagerButton", "SmvcLogDebuger:0.0.1", "Smvc:LogDebugererror");
    // Looks at the registry the helper left behind, which is the remade one; TearDown removes it.
    EXPECT_EQ(gamebattle::CUIManagerButton::get_instance()->buttonlist->Count(), 0) << "nothing fills the registry";
}
}
}
