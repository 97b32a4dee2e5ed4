// The hero equipment panel's compare of 300 equipment cells (UIHeroItemSlot::CompareItem through
// UpdataCompareItem: the item's row, its slot's attribute, the worn item of that slot on the team
// screen's member, the arrow shown when the item is better) against the loop a screen would
// otherwise write over plain C++ records of the same rows and the same worn items, showing the same
// arrows. The compare must cost at most 3 times the plain loop. Each pass alternates the member's
// worn weapon so that arrows change.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/EqSlot.tav.h"
#include "Game/Msg/Classes/Equiptment.tav.h"
#include "Game/Msg/Classes/Item.tav.h"
#include "Game/Msg/Classes/TeamData.tav.h"
#include "Game/UI/Equipment/UIHeroEquiptment.tav.h"
#include "Game/UI/Team/UITeamManager.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "bench/Game/GameEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
namespace engine = ovrinengine;
using gamedata::ConfigsData;
using tavrec::vm::Ref;
using Rows = tavrec::vm::corlib::Dictionary<uint32_t, Ref<ConfigsData::ItemDateTxt>>;

constexpr int kCells = 300;
// Items 1 to 40 of the four compared kinds; the worn ones are 1 to 4 (or 5 to 8 on odd passes).
constexpr uint32_t kKinds = 40;

struct PlainRow
{
    uint32_t stype, attack, phydef, con;
    float magdef;
};

// What a screen of its own keeps: plain rows by id, the member's worn ids by slot, the cells' item
// ids and arrow objects.
struct PlainPanel
{
    std::unordered_map<uint32_t, PlainRow> rows;
    uint32_t worn[4] = {};
    std::vector<uint32_t> items;
    tavrec::gc::ScannedVector<engine::GameObject*> arrows;
};

int64_t PlainValue(const PlainRow& row)
{
    switch (row.stype)
    {
    case 1: return row.attack;
    case 2: return row.phydef;
    case 3: return row.con;
    default: return int64_t(row.magdef);
    }
}

Ref<engine::GameObject> MakeObject(const char* name, engine::GameObject* parent)
{
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name));
    if (parent != nullptr)
        go->get_transform()->set_parent(parent->get_transform());
    return go;
}

template <class T>
Ref<T> AddTo(engine::GameObject* go)
{
    return engine::ComponentAs<T>(go->AddComponent(engine::TypeObjectOf<T>()).Get());
}

void SetUpRows(PlainPanel& plain)
{
    Ref<Rows> rows = tavrec::vm::New<Rows>();
    for (uint32_t id = 1; id <= kKinds; ++id)
    {
        Ref<ConfigsData::ItemDateTxt> row = tavrec::vm::New<ConfigsData::ItemDateTxt>();
        row->ID = id;
        row->Stype = (id - 1) % 4 + 1;
        row->Attack = row->Phydef = row->Con = 10 * id;
        row->Magdef = 10.5f * float(id);
        rows->Add(id, row);
        plain.rows[id] = PlainRow{row->Stype, row->Attack, row->Phydef, row->Con, row->Magdef};
    }
    ConfigsData::cfg_ItemData = rows;
}

Ref<msg::TeamData> Member(uint32_t firstWorn)
{
    Ref<msg::TeamData> member = tavrec::vm::New<msg::TeamData>();
    member->set_Eq(tavrec::vm::New<tavrec::vm::corlib::List<Ref<msg::EqSlot>>>());
    for (uint32_t slot = 1; slot <= 4; ++slot)
    {
        Ref<msg::EqSlot> eqSlot = tavrec::vm::New<msg::EqSlot>();
        eqSlot->set_Slot(slot);
        Ref<msg::Equiptment> eq = tavrec::vm::New<msg::Equiptment>();
        eq->set_Id(firstWorn + slot - 1);
        eqSlot->set_Eq(eq);
        member->get_Eq()->Add(eqSlot);
    }
    return member;
}

// Ours: the panel's own compare over its cells.
[[gnu::noinline]] void CompareThroughPanel(gameui::UIHeroEquiptment* panel)
{
    panel->UpdataCompareItem();
}

// The peer: the same rule over plain records, the same arrows shown.
[[gnu::noinline]] void CompareDirectly(const PlainPanel& plain)
{
    for (size_t i = 0; i < plain.items.size(); ++i)
    {
        const PlainRow& row = plain.rows.at(plain.items[i]);
        const uint32_t worn = plain.worn[row.stype - 1];
        const auto found = plain.rows.find(worn);
        const int64_t difference = PlainValue(row) - (found != plain.rows.end() ? PlainValue(found->second) : 0);
        plain.arrows[i]->SetActive(difference > 0);
    }
}

void BM_EquipmentCompare_VsPlainLoop(benchmark::State& state)
{
    StartGameEngineForBench(1.0f / 30.0f);
    gamelogin::Debuger::EnableLog = false;
    tavrec::gc::Root<engine::GameObject> root;
    root = MakeObject("Equipment root", nullptr).Get();
    PlainPanel plain;
    SetUpRows(plain);
    tavrec::gc::Root<gameui::UITeamManager> team;
    team = tavrec::vm::New<gameui::UITeamManager>().Get();
    gameui::UITeamManager::instance = team.Get();
    tavrec::gc::Root<gameui::UIHeroEquiptment> panel;
    panel = AddTo<gameui::UIHeroEquiptment>(MakeObject("Panel", root.Get())).Get();
    for (int i = 0; i < kCells; ++i)
    {
        const uint32_t id = uint32_t(i) % kKinds + 1;
        Ref<engine::GameObject> go = MakeObject("Cell", root.Get());
        Ref<gameui::UIHeroItemSlot> cell = AddTo<gameui::UIHeroItemSlot>(go);
        cell->item->set_ItemId(id);
        cell->go_up = MakeObject("Up", go).Get();
        panel->itemStList->Add(cell);
        plain.items.push_back(id);
        plain.arrows.push_back(MakeObject("Up", root.Get()).Get());
    }
    tavrec::gc::Root<msg::TeamData> members[2];
    members[0] = Member(1).Get();
    members[1] = Member(5).Get();
    double oursSeconds = 0;
    double peerSeconds = 0;
    uint32_t pass = 0;
    for (auto _ : state)
    {
        const uint32_t which = OpaqueValue(pass++ % 2);
        team->currentTeamData = members[which].Get();
        for (uint32_t slot = 0; slot < 4; ++slot)
            plain.worn[slot] = which * 4 + 1 + slot;
        oursSeconds += SecondsOf([&] { CompareThroughPanel(panel.Get()); });
        peerSeconds += SecondsOf([&] { CompareDirectly(plain); });
    }
    // Both sides show the same arrows.
    for (int i = 0; i < kCells; ++i)
        if (Ref<gameui::UIHeroItemSlot>(panel->itemStList->Get(i))->go_up->get_activeSelf() != plain.arrows[size_t(i)]->get_activeSelf())
        {
            state.SkipWithError("the panel and the plain loop mark different cells");
            break;
        }
    ReportRatio(state, oursSeconds, peerSeconds, double(state.iterations()) * kCells, 3.0);
    gameui::UITeamManager::instance = nullptr;
    plain.arrows.clear();
    engine::Object::DestroyImmediate(root.Get());
}
BENCHMARK(BM_EquipmentCompare_VsPlainLoop)->Unit(benchmark::kMillisecond);
}
