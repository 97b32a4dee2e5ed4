// Remote-notification payloads from arbitrary bytes: the JSON reader accepts a value or refuses
// with a reason (never both), and every accepted payload is read field by field without a crash.

#include "Platform/Application/RemoteNotification.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    PlatformValue payload;
    std::string error;
    const bool ok = ParsePlatformValueJSON(text, payload, &error);
    if (ok == !error.empty())
        std::abort();
    const RemoteNotificationRecord record = ParseRemoteNotification(payload);
    if (record.userData.type != PlatformValue::kNull && record.userData.type != PlatformValue::kDictionary)
        std::abort();
    return 0;
}
