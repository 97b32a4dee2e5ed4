#pragma once
// Error numbers of the runtime's operating-system layer: Win32 and Windows Sockets values, 0 for
// success, translated from errno by fixed tables.

#include <cstdint>
#include <string_view>

namespace tavrec::os
{
enum ErrorCode : int32_t
{
    kErrorSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorPathNotFound = 3,
    kErrorTooManyOpenFiles = 4,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorBadFormat = 11,
    kErrorNotSameDevice = 17,
    kErrorSeek = 25,
    kErrorWriteFault = 29,
    kErrorGenFailure = 31,
    kErrorSharingViolation = 32,
    kErrorLockViolation = 33,
    kErrorHandleDiskFull = 39,
    kErrorNotSupported = 50,
    kErrorFileExists = 80,
    kErrorCannotMake = 82,
    kErrorInvalidParameter = 87,
    kErrorInvalidName = 123,
    kErrorDirNotEmpty = 145,
    kErrorAlreadyExists = 183,
    kErrorFilenameExcedRange = 206,
    kErrorIoPending = 997,
};

// File operations without a path.
int32_t ErrorFromErrno(int error);
// As ErrorFromErrno, but a missing name is 3 (path not found) when its directory is missing too.
int32_t ErrorFromErrnoForPath(std::string_view path, int error);
int32_t SocketErrorFromErrno(int error);

// The message of a code, empty for a code without one.
std::string_view GetErrorMessage(int32_t code);

namespace Error
{
// The calling thread's errno, unchanged.
int GetPlatformError();
}
}
