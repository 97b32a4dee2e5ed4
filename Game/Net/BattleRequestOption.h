#pragma once
// The player option -battle-request chapter:<section>, for trying battles against the server: once
// the main city is up after sign-in, the section's start request goes out as the dungeon screen
// sends it, and the battle follows the server's answer as any other.

#include <charconv>
#include <cstdint>
#include <string_view>

namespace gamenet
{
// The section of "chapter:<section>"; 0 for any other text. Inline, as the player's option parser
// checks the text before the game runs.
inline uint32_t ParseChapterRequest(std::string_view text)
{
    constexpr std::string_view kPrefix = "chapter:";
    if (!text.starts_with(kPrefix) || text.size() == kPrefix.size())
        return 0;
    const std::string_view number = text.substr(kPrefix.size());
    uint32_t section = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), section);
    return error == std::errc() && end == number.data() + number.size() ? section : 0;
}

// Sends the option's request the first time it is called in a process with the option given.
void SendBattleRequestOption();
}
