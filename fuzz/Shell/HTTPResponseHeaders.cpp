// Response header lines and addresses from arbitrary bytes (lines split at newlines, the first
// line also read as an address): the header reader stays within its limit and the credential
// split never crashes and its rebuilt address holds no credentials.

#include "Platform/Network/WWWConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    constexpr size_t kLimit = 4096;
    HTTPResponseHeaderReader reader(kLimit);
    size_t fed = 0;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        fed += line.size();
        if (reader.AddLine(line) != (fed <= kLimit))
            std::abort();
        start = end;
    }
    // Each field line of the text comes from a line that was fed.
    if (reader.Text().size() > fed + 2 * fed + 16)
        std::abort();

    const std::string url(text.substr(0, text.find('\n')));
    std::string rebuilt, user, password;
    if (SplitCredentialsFromURL(url, rebuilt, user, password))
    {
        // The rebuilt address carries no credentials of its own.
        std::string again, againUser, againPassword;
        if (!SplitCredentialsFromURL(rebuilt, again, againUser, againPassword) || !againUser.empty() ||
            !againPassword.empty())
            std::abort();
    }
    return 0;
}
