// The bag's kind lists rebuilt for 200 items, as every item answer rebuilds them (UIBackSack's
// ItemClassify: each item's row looked up, the item appended to the list its kind names) against
// the pass a C++ client would write over plain records of the same rows and items into eight
// per-kind vectors. The rebuild must cost at most 1.5 times the plain pass.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/UI/Bag/UIBackSack.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace
{
using gamedata::ConfigsData;
using tavrec::vm::Ref;
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;

constexpr int kItems = 200;
// Item kinds 1 to 50: every list's kind, and a few of no list.
constexpr uint32_t kKinds = 50;

struct PlainRow
{
    uint32_t type, stype, sstype;
};

struct PlainItem
{
    uint32_t netId, itemId, num;
};

// What a C++ client keeps: rows by id, the items, and the eight kind lists of pointers into them.
struct PlainBag
{
    std::unordered_map<uint32_t, PlainRow> rows;
    std::vector<PlainItem> items;
    std::array<std::vector<const PlainItem*>, 8> lists;
};

// The kind of each id: equipment, the six kinds of type 2, the colourful gems, and one of none.
PlainRow KindOf(uint32_t id)
{
    switch (id % 9)
    {
    case 0: return {1, 1, 0};
    case 7: return {2, 1, 1016};
    case 8: return {2, 7, 0};
    default: return {2, id % 9, 0};
    }
}

// The list of the kind rule, -1 for none.
int PlainListOf(const PlainRow& row)
{
    if (row.type == 1)
        return 0;
    if (row.type != 2 || row.stype < 1 || row.stype > 6)
        return -1;
    return row.stype == 1 && row.sstype == 1016 ? 7 : int(row.stype);
}

// The peer: the same rule over plain records.
[[gnu::noinline]] void ClassifyDirectly(PlainBag& bag)
{
    for (auto& list : bag.lists)
        list.clear();
    for (const PlainItem& item : bag.items)
    {
        const auto found = bag.rows.find(item.itemId);
        if (found == bag.rows.end())
            continue;
        if (const int list = PlainListOf(found->second); list >= 0)
            bag.lists[size_t(list)].push_back(&item);
    }
}

// Ours: the bag's own rebuild.
[[gnu::noinline]] void ClassifyThroughBag()
{
    gameui::UIBackSack::ItemClassify();
}

size_t ListedCount()
{
    using gameui::UIGlobal;
    Ref<tavrec::vm::corlib::List<Ref<msg::Item>>> lists[] = {
        UIGlobal::equipData.Get(),   UIGlobal::consumeData.Get(), UIGlobal::stuffData.Get(),    UIGlobal::debrisData.Get(),
        UIGlobal::adamWarData.Get(), UIGlobal::gemData.Get(),     UIGlobal::treasureData.Get(), UIGlobal::colourfulGemDate.Get()};
    size_t listed = 0;
    for (const auto& list : lists)
        listed += size_t(list->Count());
    return listed;
}

void BM_BagLists_VsPlainPass(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    PlainBag plain;
    Ref<Rows> rows = tavrec::vm::New<Rows>();
    for (uint32_t id = 1; id <= kKinds; ++id)
    {
        const PlainRow kind = KindOf(id);
        Ref<ConfigsData::ItemDateTxt> row = tavrec::vm::New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Type = kind.type;
        row->Stype = kind.stype;
        row->Sstype = kind.sstype;
        rows->Add(id, row);
        plain.rows[id] = kind;
    }
    ConfigsData::cfg_ItemData = rows;
    auto items = tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::Item>>>();
    for (int i = 0; i < kItems; ++i)
    {
        const uint32_t id = uint32_t(i) % kKinds + 1;
        Ref<msg::Item> item = tavrec::vm::New<msg::Item>();
        item->set_NetId(uint32_t(i + 1));
        item->set_ItemId(id);
        item->set_Num(3);
        items->Add(item);
        plain.items.push_back({uint32_t(i + 1), id, 3});
    }
    Ref<msg::ItemData> data = tavrec::vm::New<msg::ItemData>();
    data->set_Items(items);
    gameui::UIGlobal::itemData = data;
    PairedSideBySide(state, 20, kItems, 1.5, [] { ClassifyThroughBag(); }, [&plain] { ClassifyDirectly(plain); });
    // Both sides list the same items.
    size_t plainListed = 0;
    for (const auto& list : plain.lists)
        plainListed += list.size();
    if (ListedCount() != plainListed)
        state.SkipWithError("the bag and the plain pass list different items");
}
BENCHMARK(BM_BagLists_VsPlainPass)->Unit(benchmark::kMicrosecond);
}
