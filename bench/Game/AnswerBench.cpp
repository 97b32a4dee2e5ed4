// 100,000 item-change answers on a bag of 500 stacks through the dispatcher (the log line, the
// answer's decode, the bag's merge, the stand-in screens' refreshes and the obtained-items popup
// rules) against what a user would write: libprotobuf decoding the same bodies and merging each
// item into a std::unordered_map keyed by NetId, with the obtained count worked out the same way.

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/ItemData.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"
#include "tests/Game/Net/HeadlessDispatcher.h"

#include <benchmark/benchmark.h>

#include "msg.pb.h"
#include "bench/Support/GlibcAllocator.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

using namespace tavrec::vm;

namespace
{
constexpr int kStacks = 500;
constexpr int kAnswers = 100000;

// The answers' bodies: answer n changes stack n % 500 to a count that rises every round.
const std::vector<std::string>& Bodies()
{
    static const std::vector<std::string> bodies = [] {
        std::vector<std::string> made;
        made.reserve(kAnswers);
        for (int n = 0; n < kAnswers; ++n)
        {
            Msg::ItemChange change;
            Msg::Item* item = change.add_items();
            item->set_netid(uint32_t(n % kStacks));
            item->set_itemid(uint32_t(n % kStacks) + 1000);
            item->set_num(uint32_t(n / kStacks) + 2);
            made.push_back(change.SerializeAsString());
        }
        return made;
    }();
    return bodies;
}

void FillBag()
{
    Msg::ItemData bag;
    for (int i = 0; i < kStacks; ++i)
    {
        Msg::Item* item = bag.add_items();
        item->set_netid(uint32_t(i));
        item->set_itemid(uint32_t(i) + 1000);
        item->set_num(1);
    }
    const std::string bytes = bag.SerializeAsString();
    auto body = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), body->Data());
    gameui::UIGlobal::itemData = msg::ItemData::Deserialize(body).Get();
}

void ThroughTheDispatcher(benchmark::State& state)
{
    const gamenettest::HeadlessStandIns standIns;
    gamenet::NetworkMgr* manager = gamenettest::HeadlessDispatcher(standIns);
    const auto& bodies = Bodies();
    gameui::UIGlobal::currentUI = gameui::UI::MAIN;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillBag();
        gameui::ClearRecordedCalls();
        state.ResumeTiming();
        for (const std::string& bytes : bodies)
        {
            auto body = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
            std::copy(bytes.begin(), bytes.end(), body->Data());
            manager->AnsNetWork(20, New<corlib::MemoryStream>(body));
        }
    }
    state.SetItemsProcessed(state.iterations() * kAnswers);
}

struct Stack
{
    uint32_t itemId;
    uint32_t num;
};

// Kept out of the optimiser's reach: the peer's merge is called through a pointer it cannot see
// through.
using PlainBag = GlibcUnorderedMap<uint32_t, Stack>;

uint32_t MergeOne(PlainBag& bag, const std::string& bytes)
{
    Msg::ItemChange change;
    change.ParseFromString(bytes);
    uint32_t obtained = 0;
    for (const Msg::Item& item : change.items())
    {
        auto found = bag.find(item.netid());
        if (found != bag.end())
        {
            if (found->second.num < item.num())
                obtained += item.num() - found->second.num;
            found->second = {item.itemid(), item.num()};
        }
        else
        {
            bag.emplace(item.netid(), Stack{item.itemid(), item.num()});
            obtained += item.num();
        }
    }
    return obtained;
}
uint32_t (*volatile g_Merge)(PlainBag&, const std::string&) = &MergeOne;

void PlainDecodeAndMap(benchmark::State& state)
{
    const auto& bodies = Bodies();
    for (auto _ : state)
    {
        state.PauseTiming();
        PlainBag bag;
        for (int i = 0; i < kStacks; ++i)
            bag.emplace(uint32_t(i), Stack{uint32_t(i) + 1000, 1});
        state.ResumeTiming();
        uint32_t obtained = 0;
        for (const std::string& bytes : bodies)
            obtained += g_Merge(bag, bytes);
        benchmark::DoNotOptimize(obtained);
    }
    state.SetItemsProcessed(state.iterations() * kAnswers);
}
}

BENCHMARK(ThroughTheDispatcher)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainDecodeAndMap)->Unit(benchmark::kMillisecond);
