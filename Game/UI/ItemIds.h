#pragma once
// The item ids the server gives the currencies and experience in rewards and prices.
#include <cstdint>

namespace gameui::items
{
constexpr uint32_t kSilver = 1001;
constexpr uint32_t kGold = 1002;
constexpr uint32_t kPrestige = 1005;
constexpr uint32_t kPlayerExperience = 1006;
constexpr uint32_t kHeroExperience = 1007;
}
