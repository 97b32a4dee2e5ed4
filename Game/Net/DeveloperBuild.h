#pragma once
// Developer builds (every configuration but Release) carry the debug keys and the requests that
// grant heroes, items and gold or mark a test account; a shipped player has neither.

namespace gamenet
{
#ifdef OVRIN_DEVELOPER_BUILD
constexpr bool kDeveloperBuild = true;
#else
constexpr bool kDeveloperBuild = false;
#endif
}
