#pragma once
// Error numbers of the runtime's operating-system layer: Win32 values, 0 for success.

#include <cstdint>

namespace tavrec::os
{
enum ErrorCode : int32_t
{
    kErrorSuccess = 0,
    kErrorGenFailure = 31,
};
}
