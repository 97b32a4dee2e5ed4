/*
 * Looks up a hero's row in the cfg_hero table, logging each missing id a single time, and turns a
 * float into whole-number text for the labels.
 */
#include "Game/UI/Hero/HeroRows.h"

#include "Game/Login/Debuger.tav.h"
#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;

tavrec::vm::Ref<ConfigsData::Hero> HeroRowOrLog(uint32_t actorId)
{
    tavrec::vm::Ref<ConfigsData::Hero> row;
    tavrec::vm::Ref<tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<ConfigsData::Hero>>> rows = ConfigsData::cfg_hero;
    // A null table, an absent id and a null row all count as the same miss, so callers have one
    // null to test for.
    if (rows.Get() != nullptr && rows->TryGetValue(actorId, &row) && row.Get() != nullptr)
        return row;
    // Main thread only, as every screen.
    static std::set<uint32_t> reported;
    if (reported.insert(actorId).second)
        gamelogin::Debuger::LogWarning(tavrec::vm::String::New(
            ("cfg_hero has no row " + std::to_string(actorId) + "; the hero is shown with the fallback pictures").c_str()));
    return tavrec::vm::Ref<ConfigsData::Hero>();
}

std::string WholeNumberText(float value)
{
    // A value that rounds to zero shows "0", never "-0".
    const double whole = std::round(double(value));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", whole == 0 ? 0.0 : whole);
    return text;
}
}
