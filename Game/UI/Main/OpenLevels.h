#pragma once
// The opening-level table's row of a feature. A feature id without a row keeps the feature closed:
// the miss is logged once a feature id for each asker ("UISetMainButton: no opening level row for
// feature 22"), so a data fault shows without flooding the log. Main thread only.

#include "Game/Data/ConfigsData.tav.h"

#include <cstdint>

namespace gameui
{
tavrec::vm::Ref<gamedata::ConfigsData::TxtOpenLv> OpenLevelRow(uint32_t feature, const char* asker);
}
