#pragma once
// The gate server's address as a setting gives it ("host:port", the player's -gate and the sample
// writer's --gate): a host before the last colon and a port from 1 to 65,535 after it. The host is
// checked when the connection is made.

#include <charconv>
#include <string>
#include <string_view>

inline bool ParseGateAddress(std::string_view text, std::string& host, int& port)
{
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return false;
    int parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data() + colon + 1, end, parsed);
    if (status != std::errc() || stop != end || parsed < 1 || parsed > 65535)
        return false;
    host.assign(text.substr(0, colon));
    port = parsed;
    return true;
}
