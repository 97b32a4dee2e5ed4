// The developer grant box: the item request, then the hero request, each only for texts that are
// there; a text that is not an unsigned number sends nothing at all.

#include "Game/Login/Debuger.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Common/UITestAdd.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UILabel.tav.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <string>

namespace uikittest
{
namespace
{
// The test gives each row of texts a fresh box with three inputs parented under it, calls OnAdd
// directly, then reads the outcome from the static NetworkMgr::recMsgId and from the captured log.
// Destroying the parent at the end of a row takes the inputs with it.
class TestAddBoxTest : public ScriptFrameTest
{
protected:
    Ref<uikit::UIInput> MakeInput(const char* name, engine::GameObject* parent, const char* text)
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Add<uikit::UILabel>(go);
        Ref<uikit::UIInput> input = Add<uikit::UIInput>(go);
        input->set_value(Text(text));
        return input;
    }
};

TEST_F(TestAddBoxTest, EveryTextIsReadBeforeAnyRequestGoesOut)
{
    struct Case
    {
        const char* name;
        const char* itemId;
        const char* itemNum;
        const char* heroId;
        int lastSent; // the id of the last request sent, 0 for none
        const char* logged;
    };
    // Only the id of the last request can be seen. With item and hero both filled in, 32 goes out
    // first and 25 replaces it, so that row expects 25; the item alone stops at 32.
    const Case cases[] = {
        {"item and hero", "1001", "5", "30001", 25, nullptr},
        {"the item alone", "1001", "5", "", 32, nullptr},
        {"the hero alone: no count, no item request", "1001", "", "30001", 25, nullptr},
        {"nothing filled in", "", "", "", 0, nullptr},
        {"a bad count sends nothing", "1001", "x5", "30001", 0, "UITestAdd: itemNum is not a number"},
        {"a bad hero id holds back the item too", "1001", "5", "-3", 0, "UITestAdd: heroId is not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One capture per row, so the expected count of exactly one message covers this row's call
        // alone.
        ovrintest::LogCapture log;
        Ref<engine::GameObject> go = MakeObject("TestAdd");
        Ref<gameui::UITestAdd> box = Add<gameui::UITestAdd>(go);
        box->itemId = MakeInput("ItemId", go, c.itemId);
        box->itemNum = MakeInput("ItemNum", go, c.itemNum);
        box->heroId = MakeInput("HeroId", go, c.heroId);
        // The id is static and outlives the row. Without this reset the row with nothing filled in
        // would still read 25 from the hero row before it.
        gamenet::NetworkMgr::recMsgId = 0;
        box->OnAdd();
        EXPECT_EQ(gamenet::NetworkMgr::recMsgId, c.lastSent);
        if (c.logged != nullptr)
            EXPECT_EQ(log.CountMessagesContaining(c.logged), 1u);
        engine::Object::DestroyImmediate(go);
    }
}
}
}
