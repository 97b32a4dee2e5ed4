/*
 * Looks up the opening-level row of a feature and reports a missing one without repeating itself.
 */
#include "Game/UI/Main/OpenLevels.h"

#include "Game/Login/Debuger.tav.h"

#include <set>
#include <string>
#include <utility>

namespace gameui
{
using gamedata::ConfigsData;

tavrec::vm::Ref<ConfigsData::TxtOpenLv> OpenLevelRow(uint32_t feature, const char* asker)
{
    tavrec::vm::Ref<tavrec::vm::corlib::Dictionary<uint32_t, tavrec::vm::Ref<ConfigsData::TxtOpenLv>>> rows = ConfigsData::cfg_openLv;
    tavrec::vm::Ref<ConfigsData::TxtOpenLv> row;
    // A key whose row is null counts as a miss too, so a returned row is never null.
    if (rows.Get() != nullptr && rows->TryGetValue(feature, &row) && row.Get() != nullptr)
        return row;
    static std::set<std::pair<std::string, uint32_t>> logged;
    // The insert succeeds only for a new pair, so a second asker still gets its own log line for
    // the same feature.
    if (logged.insert({asker, feature}).second)
    {
        const std::string text = std::string(asker) + ": no opening level row for feature " + std::to_string(feature);
        gamelogin::Debuger::LogError(tavrec::vm::String::New(text.c_str()));
    }
    return nullptr;
}
}
