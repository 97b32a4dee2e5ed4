// The bag's lookups by NetId and by item give what the item answers' scans by index give: long
// seeded runs of item changes, removals, whole bags (duplicate NetIds among them) and records a
// screen edits in place (a count, a NetId), each step checked against a plain model of the scans.

#include "Game/Msg/Classes/DeleteItem.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemChange.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "tests/Game/Net/AnswerFixture.h"

#include <random>
#include <string>
#include <vector>

using namespace answertest;
using gameui::UI;
using gameui::UIGlobal;

namespace
{
struct Stack
{
    uint32_t netId;
    uint32_t itemId;
    uint32_t num;
    bool operator==(const Stack&) const = default;
};

// The scans as written: first by index, whole list each time.
struct Model
{
    std::vector<Stack> bag;

    // The popup's text of what the change obtained, "" when nothing.
    std::string Change(const std::vector<Stack>& changed)
    {
        std::string obtained;
        auto gain = [&](uint32_t itemId, uint32_t num) {
            obtained += (obtained.empty() ? "" : " ") + std::string("0/") + std::to_string(itemId) + "/" + std::to_string(num);
        };
        for (const Stack& item : changed)
        {
            size_t found = bag.size();
            for (size_t i = 0; i < bag.size() && found == bag.size(); ++i)
                if (bag[i].netId == item.netId)
                    found = i;
            if (found < bag.size())
            {
                for (const Stack& stack : bag)
                    if (stack.itemId == item.itemId && stack.num < item.num)
                    {
                        gain(item.itemId, item.num - stack.num);
                        break;
                    }
                bag[found] = item;
            }
            else
            {
                bag.push_back(item);
                gain(item.itemId, item.num);
            }
        }
        return obtained.empty() ? "" : "UIPopupManager.ShowGetItems([" + obtained + "])";
    }
    void Delete(uint32_t netId)
    {
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag[i].netId == netId)
            {
                bag.erase(bag.begin() + ptrdiff_t(i));
                return;
            }
    }
};

Msg::Item PeerItem(const Stack& stack)
{
    Msg::Item item;
    item.set_netid(stack.netId);
    item.set_itemid(stack.itemId);
    item.set_num(stack.num);
    return item;
}

std::vector<Stack> Held()
{
    std::vector<Stack> stacks;
    Ref<msg::ItemData> bag = UIGlobal::itemData;
    ListOf<msg::Item> items = bag->get_Items();
    for (int32_t i = 0; items.Get() != nullptr && i < items->Count(); ++i)
    {
        Ref<msg::Item> item = items->Get(i);
        stacks.push_back({item->get_NetId(), item->get_ItemId(), item->get_Num()});
    }
    return stacks;
}

std::string Popup(const std::vector<std::string>& calls)
{
    for (const std::string& call : calls)
        if (call.rfind("UIPopupManager.ShowGetItems", 0) == 0)
            return call;
    return "";
}
}

TEST_F(Answers, TheBagsLookupsGiveWhatTheScansByIndexGive)
{
    UIGlobal::currentUI = UI::MAIN;
    for (uint32_t seed : {1u, 2u, 3u, 4u})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        auto pick = [&](uint32_t below) { return uint32_t(random() % below); };
        Model model;
        UIGlobal::itemData = nullptr;
        for (int step = 0; step < 400; ++step)
        {
            SCOPED_TRACE("step " + std::to_string(step));
            const uint32_t kind = pick(20);
            std::string expected;
            if (kind == 0)
            {
                // A whole bag, NetIds repeated at times.
                Msg::ItemData bag;
                model.bag.clear();
                for (uint32_t n = pick(12); n > 0; --n)
                {
                    const Stack stack{pick(15), 100 + pick(5), pick(9)};
                    *bag.add_items() = PeerItem(stack);
                    model.bag.push_back(stack);
                }
                Answer(10, bag);
            }
            else if (kind == 1)
            {
                const uint32_t netId = pick(15);
                Msg::DeleteItem removal;
                removal.set_netid(netId);
                Answer(21, removal);
                model.Delete(netId);
            }
            else if (kind == 2 && !model.bag.empty())
            {
                // A screen edits a record in place: its count, or its NetId to one the bag does not hold.
                const size_t at = pick(uint32_t(model.bag.size()));
                Ref<msg::ItemData> bag = UIGlobal::itemData;
                Ref<msg::Item> record = bag->get_Items()->Get(int32_t(at));
                if (pick(2) == 0)
                    record->set_Num(model.bag[at].num = pick(9));
                else
                    record->set_NetId(model.bag[at].netId = 1000 + uint32_t(step));
                continue;
            }
            else
            {
                Msg::ItemChange change;
                std::vector<Stack> changed;
                for (uint32_t n = 1 + pick(3); n > 0; --n)
                {
                    // Now and then the NetId a screen gave a record.
                    const uint32_t netId = pick(10) == 0 ? 1000 + pick(uint32_t(step) + 1) : pick(15);
                    changed.push_back({netId, 100 + pick(5), pick(9)});
                    *change.add_items() = PeerItem(changed.back());
                }
                Calls();
                Answer(20, change);
                expected = model.Change(changed);
                EXPECT_EQ(Popup(Calls()), expected);
            }
            ASSERT_EQ(Held(), model.bag);
        }
    }
}
