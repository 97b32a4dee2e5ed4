#pragma once
// The class-library calls of services this platform does not offer or offers reduced: remoting,
// code-access security and Windows principals, processes, performance counters, configuration and
// file-system watchers answer a fixed value or refuse; the platform code page is computed.

#include <cstdint>
#include <string>

struct TavrecString;

namespace tavrec::icalls::ServiceCalls
{
// The code-page group of a character-set name (ASCII letters lowered, '-' read as '_'), with
// 0x10000000 added for a UTF-8 name; -1 when no group names it.
int32_t CodePageOf(const std::string& charSet);
// codePage in: non-zero when the caller wants the platform's name back for an unknown set; out:
// the platform's code page. The name, or null.
TavrecString* InternalCodePage(int32_t* codePage);
}
