#pragma once
// The tips table's texts filled with values: composite formatting ({0}, {1,-6}, "{{" for a brace),
// except that a placeholder without a value, or one that does not parse, stays as written and the
// row is logged once, instead of the whole tip failing.

#include <cstdint>
#include <string>
#include <vector>

namespace gameui
{
std::string FillPlaceholders(uint32_t row, const std::string& text, const std::vector<std::string>& values);
}
