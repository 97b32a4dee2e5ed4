#include "libtavrec/os/ErrorCodes.h"

#include "libtavrec/os/Directory.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <sys/stat.h>

namespace tavrec::os
{
int32_t ErrorFromErrno(int error)
{
    switch (error)
    {
    case EPERM:
    case EACCES:
    case EROFS:
        return kErrorAccessDenied;
    case ENOENT:
    case ENOTDIR:
        return kErrorFileNotFound;
    case EINTR:
    case EINPROGRESS:
        return kErrorIoPending;
    case EIO:
    case EBADF:
        return kErrorInvalidHandle;
    case ENOEXEC:
        return kErrorBadFormat;
    case EBUSY:
        return kErrorLockViolation;
    case EEXIST:
        return kErrorFileExists;
    case EISDIR:
        return kErrorCannotMake;
    case EINVAL:
    case ESPIPE:
        return kErrorSeek;
    case ENFILE:
    case EMFILE:
        return kErrorTooManyOpenFiles;
    case ENOSPC:
        return kErrorHandleDiskFull;
    case EPIPE:
        return kErrorWriteFault;
    case EAGAIN:
        return kErrorSharingViolation;
    case ENAMETOOLONG:
        return kErrorFilenameExcedRange;
    case ENOTEMPTY:
        return kErrorDirNotEmpty;
    case ENOSYS:
        return kErrorNotSupported;
    default:
        return kErrorGenFailure;
    }
}

int32_t ErrorFromErrnoForPath(std::string_view path, int error)
{
    if (error != ENOENT)
        return ErrorFromErrno(error);
    const std::string directory = Path::DirectoryName(path);
    struct stat status;
    if (!directory.empty() && stat(directory.c_str(), &status) != 0)
        return kErrorPathNotFound;
    return kErrorFileNotFound;
}

int32_t SocketErrorFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return 0;
    case EPERM:
    case EACCES:
        return 10013;
    case ENOENT:
    case ECONNREFUSED:
        return 10061;
    case EINTR:
        return 10004;
    case EBADF:
    case ENOTTY:
    case ENOTSOCK:
        return 10038;
    case ENOMEM:
    case ENOBUFS:
        return 10055;
    case EFAULT:
        return 10014;
    case ENODEV:
    case ECONNABORTED:
    case ENOSR:
        return 10050;
    case EINVAL:
        return 10022;
    case EMFILE:
        return 10024;
    case EPIPE:
        return 10058;
    case EAGAIN:
        return 10035;
    case EINPROGRESS:
        return 10036;
    case EALREADY:
        return 10037;
    case EDESTADDRREQ:
        return 10039;
    case EMSGSIZE:
        return 10040;
    case ENOPROTOOPT:
        return 10042;
    case EPROTONOSUPPORT:
        return 10043;
    case ESOCKTNOSUPPORT:
        return 10044;
    case EOPNOTSUPP:
        return 10045;
    case EAFNOSUPPORT:
        return 10047;
    case EADDRINUSE:
        return 10048;
    case EADDRNOTAVAIL:
        return 10049;
    case ENETUNREACH:
        return 10051;
    case ECONNRESET:
        return 10054;
    case EISCONN:
        return 10056;
    case ENOTCONN:
        return 10057;
    case ETIMEDOUT:
        return 10060;
    case EHOSTUNREACH:
        return 10065;
    default:
        return 10107;
    }
}

namespace
{
struct ErrorMessage
{
    int32_t code;
    std::string_view text;
};

// Sorted by code for the binary search.
constexpr ErrorMessage kErrorMessages[] = {
    {0, "Success"},
    {13, "Invalid data"},
    {14, "Out of memory"},
    {24, "Bad length"},
    {50, "Operation not supported"},
    {120, "Call not implemented"},
    {127, "Process not found"},
    {267, "Is a directory"},
    {10004, "interrupted"},
    {10009, "Bad file number"},
    {10013, "Access denied"},
    {10014, "Bad address"},
    {10022, "Invalid arguments"},
    {10024, "Too many open files"},
    {10035, "Operation on non-blocking socket would block"},
    {10036, "Operation in progress"},
    {10037, "Operation already in progress"},
    {10038, "The descriptor is not a socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Protocol option not supported"},
    {10043, "Protocol not supported"},
    {10044, "Socket not supported"},
    {10045, "Operation not supported"},
    {10046, "Protocol family not supported"},
    {10047, "An address incompatible with the requested protocol was used"},
    {10048, "Address already in use"},
    {10049, "The requested address is not valid in this context"},
    {10050, "Network subsystem is down"},
    {10051, "Network is unreachable"},
    {10052, "Connection broken, keep-alive detected a problem"},
    {10053, "An established connection was aborted in your host machine."},
    {10054, "Connection reset by peer"},
    {10055, "Not enough buffer space is available"},
    {10056, "Socket is already connected"},
    {10057, "The socket is not connected"},
    {10058, "The socket has been shut down"},
    {10059, "Too many references: cannot splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many symbolic links encountered"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "EPROCLIM"},
    {10068, "Too many users"},
    {10069, "Quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Object is remote"},
    {10091, "SYSNOTREADY"},
    {10092, "VERNOTSUPPORTED"},
    {10093, "Winsock not initialised"},
    {10101, "EDISCON"},
    {10102, "ENOMORE"},
    {10103, "Operation canceled"},
    {10104, "EINVALIDPROCTABLE"},
    {10105, "EINVALIDPROVIDER"},
    {10106, "EPROVIDERFAILEDINIT"},
    {10107, "System call failed"},
    {10108, "SERVICE_NOT_FOUND"},
    {10109, "TYPE_NOT_FOUND"},
    {10110, "E_NO_MORE"},
    {10111, "E_CANCELLED"},
    {10112, "EREFUSED"},
    {11001, "No such host is known"},
    {11002, "A temporary error occurred on an authoritative name server.  Try again later."},
    {11003, "No recovery"},
    {11004, "No data"},
};
static_assert(std::size(kErrorMessages) == 70);
}

std::string_view GetErrorMessage(int32_t code)
{
    const auto* end = std::end(kErrorMessages);
    const auto* row = std::lower_bound(std::begin(kErrorMessages), end, code,
                                       [](const ErrorMessage& m, int32_t c) { return m.code < c; });
    return row != end && row->code == code ? row->text : std::string_view();
}

int Error::GetPlatformError()
{
    return errno;
}
}
