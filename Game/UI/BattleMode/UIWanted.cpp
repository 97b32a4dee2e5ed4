#include "Game/UI/BattleMode/UIWanted.tav.h"

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonData.tav.h"
#include "Game/Msg/Classes/MonData.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Game/UI/UIGlobal.tav.h"

#include <string>
#include <vector>

namespace gameui
{
using gamedata::ConfigsData;

namespace
{
void WantedLog(const std::string& text)
{
    gamelogin::Debuger::Log(String::New(text.c_str()));
}

// The monster's intensity at the difficulty; a monster the table lacks is logged and counts as 0.
uint32_t WantedIntensity(Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>> rows, Ref<msg::MonData> monster)
{
    Ref<ConfigsData::TxtWanted> row;
    if (monster.Get() != nullptr && rows.Get() != nullptr && rows->TryGetValue(monster->get_Id(), &row) && row.Get() != nullptr)
        return row->intensity;
    gamelogin::Debuger::LogError(
        String::New(("UIWanted: no wanted row for monster " + std::to_string(monster.Get() != nullptr ? monster->get_Id() : 0)).c_str()));
    return 0;
}
}

void UIWanted::Init()
{
    RecordCall("UIWanted.Init");
}

void UIWanted::OnEnterType()
{
    RecordCall("UIWanted.OnEnterType");
    Ref<msg::ActivityMonData> data = UIGlobal::wantedData;
    ListOf<msg::ActivityMon> lists = data.Get() != nullptr ? data->get_Data() : ListOf<msg::ActivityMon>();
    if (lists.Get() == nullptr)
        return;
    WantedLog(std::to_string(lists->Count()));
    const uint32_t type = UIGlobal::wantedType;
    for (int32_t i = 0; i < lists->Count(); ++i)
    {
        Ref<msg::ActivityMon> list = lists->Get(i);
        if (list.Get() == nullptr || list->get_Type() != type)
            continue;
        curWanted = list;
        ListOf<msg::MonData> monsters = list->get_Mondata();
        WantedLog(std::to_string(monsters.Get() != nullptr ? monsters->Count() : 0));
        WantedLog("Find Mon");
        // One dictionary a difficulty, from 1.
        Ref<corlib::List<Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>>>> byDifficulty = ConfigsData::cfg_wanted;
        Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtWanted>>> rows;
        if (byDifficulty.Get() != nullptr && type >= 1 && int64_t(type) <= byDifficulty->Count())
            rows = byDifficulty->Get(int32_t(type - 1));
        // Insertion by intensity, each key read once; the order of equal ones is not promised.
        const int32_t count = monsters.Get() != nullptr ? monsters->Count() : 0;
        std::vector<uint32_t> keys;
        for (int32_t j = 0; j < count; ++j)
            keys.push_back(WantedIntensity(rows, Ref<msg::MonData>(monsters->Get(j))));
        for (int32_t j = 1; j < count; ++j)
        {
            Ref<msg::MonData> moving = monsters->Get(j);
            const uint32_t key = keys[size_t(j)];
            int32_t k = j - 1;
            for (; k >= 0 && keys[size_t(k)] > key; --k)
            {
                monsters->Set(k + 1, monsters->Get(k));
                keys[size_t(k) + 1] = keys[size_t(k)];
            }
            monsters->Set(k + 1, moving);
            keys[size_t(k) + 1] = key;
        }
        break;
    }
}
}
