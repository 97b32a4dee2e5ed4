#include "libtavrec/os/Socket.h"

#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/Poll.h"
#include "libtavrec/os/RetryInterrupted.h"
#include "libtavrec/os/ThreadLocalSlot.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <vector>

namespace tavrec::os
{
namespace
{
std::atomic<void (*)()> s_CloseObserver{nullptr};

constexpr int kFamilies[] = {AF_UNSPEC, AF_UNIX, AF_INET, AF_IPX, AF_SNA, AF_DECnet, AF_APPLETALK, AF_INET6};
constexpr int kTypes[] = {SOCK_STREAM, SOCK_DGRAM, SOCK_RAW, SOCK_RDM, SOCK_SEQPACKET};
constexpr int32_t kProtocols[] = {0, 1, 2, 3, 6, 12, 17, 22, 41};

template <size_t N>
int FromIndex(const int (&table)[N], int32_t index)
{
    return index >= 0 && size_t(index) < N ? table[index] : -1;
}

int ValidProtocol(int32_t protocol)
{
    for (int32_t known : kProtocols)
        if (known == protocol)
            return protocol;
    return -1;
}

// Windows Sockets message flags: what is accepted, and what of it reaches the platform (the low
// three bits mean out-of-band, peek and do-not-route on both sides).
constexpr int32_t kAcceptedFlags = 0x8017;
constexpr int32_t kPlatformFlags = 0x7;

bool FlagsAccepted(int32_t flags)
{
    return (flags & ~kAcceptedFlags) == 0;
}

// Sends never raise SIGPIPE: a peer that went away is an error code, not the end of the process.
int PlatformFlags(int32_t flags)
{
    return (flags & kPlatformFlags) | MSG_NOSIGNAL;
}

// Windows Sockets option levels and names.
constexpr int32_t kLevelIP = 0;
constexpr int32_t kLevelTCP = 6;
constexpr int32_t kLevelSocket = 0xFFFF;
constexpr int32_t kOptionDontFragment = 14;
constexpr int32_t kOptionAddMembership = 12;
constexpr int32_t kOptionDropMembership = 13;
constexpr int32_t kOptionReuseAddress = 4;
constexpr int32_t kOptionLinger = 128;
constexpr int32_t kOptionSendTimeout = 4101;
constexpr int32_t kOptionReceiveTimeout = 4102;
constexpr int32_t kOptionError = 4103;
constexpr int32_t kOptionMaxConnections = 0x7FFFFFFF;
constexpr int32_t kOptionExclusiveAddressUse = -5;
constexpr int32_t kOptionDontLinger = -129;

struct OptionMapping
{
    int32_t level;
    int32_t name;
    int platformLevel;
    int platformName;
};

constexpr OptionMapping kOptions[] = {
    {kLevelIP, 1, IPPROTO_IP, IP_OPTIONS},
    {kLevelIP, 2, IPPROTO_IP, IP_HDRINCL},
    {kLevelIP, 3, IPPROTO_IP, IP_TOS},
    {kLevelIP, 4, IPPROTO_IP, IP_TTL},
    {kLevelIP, 9, IPPROTO_IP, IP_MULTICAST_IF},
    {kLevelIP, 10, IPPROTO_IP, IP_MULTICAST_TTL},
    {kLevelIP, 11, IPPROTO_IP, IP_MULTICAST_LOOP},
    {kLevelIP, kOptionAddMembership, IPPROTO_IP, IP_ADD_MEMBERSHIP},
    {kLevelIP, kOptionDropMembership, IPPROTO_IP, IP_DROP_MEMBERSHIP},
    {kLevelTCP, 1, IPPROTO_TCP, TCP_NODELAY},
    {kLevelSocket, 1, SOL_SOCKET, SO_DEBUG},
    {kLevelSocket, 2, SOL_SOCKET, SO_ACCEPTCONN},
    {kLevelSocket, kOptionReuseAddress, SOL_SOCKET, SO_REUSEADDR},
    {kLevelSocket, 8, SOL_SOCKET, SO_KEEPALIVE},
    {kLevelSocket, 16, SOL_SOCKET, SO_DONTROUTE},
    {kLevelSocket, 32, SOL_SOCKET, SO_BROADCAST},
    // 64 (use loop-back) has no option on this platform and is refused like an unknown name.
    {kLevelSocket, kOptionLinger, SOL_SOCKET, SO_LINGER},
    {kLevelSocket, 256, SOL_SOCKET, SO_OOBINLINE},
    {kLevelSocket, 4097, SOL_SOCKET, SO_SNDBUF},
    {kLevelSocket, 4098, SOL_SOCKET, SO_RCVBUF},
    {kLevelSocket, 4099, SOL_SOCKET, SO_SNDLOWAT},
    {kLevelSocket, 4100, SOL_SOCKET, SO_RCVLOWAT},
    {kLevelSocket, kOptionSendTimeout, SOL_SOCKET, SO_SNDTIMEO},
    {kLevelSocket, kOptionReceiveTimeout, SOL_SOCKET, SO_RCVTIMEO},
    {kLevelSocket, kOptionError, SOL_SOCKET, SO_ERROR},
    {kLevelSocket, 4104, SOL_SOCKET, SO_TYPE},
    // Maximum connections is written to the linger option, as the class library's peers do.
    {kLevelSocket, kOptionMaxConnections, SOL_SOCKET, SO_LINGER},
    {kLevelSocket, kOptionExclusiveAddressUse, SOL_SOCKET, SO_REUSEADDR},
    {kLevelSocket, kOptionDontLinger, SOL_SOCKET, SO_LINGER},
};

const OptionMapping* FindOption(int32_t level, int32_t name)
{
    for (const OptionMapping& option : kOptions)
        if (option.level == level && option.name == name)
            return &option;
    return nullptr;
}

bool IsDontFragment(int32_t level, int32_t name)
{
    return level == kLevelIP && name == kOptionDontFragment;
}

bool IsTimeout(int32_t level, int32_t name)
{
    return level == kLevelSocket && (name == kOptionSendTimeout || name == kOptionReceiveTimeout);
}

// The platform address of an end point; false for a family this layer cannot address or a path
// too long for the record.
bool ToPlatform(const SocketEndPoint& endPoint, sockaddr_storage& address, socklen_t& length)
{
    std::memset(&address, 0, sizeof(address));
    if (endPoint.family == kEndPointIPv4)
    {
        auto& in = reinterpret_cast<sockaddr_in&>(address);
        in.sin_family = AF_INET;
        in.sin_port = htons(uint16_t(endPoint.port));
        in.sin_addr.s_addr = htonl(endPoint.address);
        length = sizeof(sockaddr_in);
        return true;
    }
    if (endPoint.family == kEndPointLocal)
    {
        auto& local = reinterpret_cast<sockaddr_un&>(address);
        if (endPoint.path.size() >= sizeof(local.sun_path))
            return false;
        local.sun_family = AF_UNIX;
        std::memcpy(local.sun_path, endPoint.path.data(), endPoint.path.size());
        length = sizeof(sockaddr_un);
        return true;
    }
    return false;
}

// Why ToPlatform refused an end point: a local path too long, or a family it cannot address.
int32_t UnaddressableError(const SocketEndPoint& endPoint)
{
    return endPoint.family == kEndPointLocal ? kSocketErrorInvalidArgument : kSocketErrorFamilyNotSupported;
}

// The end point of a platform address; false for a family other than IPv4 and local.
bool FromPlatform(const sockaddr_storage& address, socklen_t length, SocketEndPoint& endPoint)
{
    if (address.ss_family == AF_INET)
    {
        const auto& in = reinterpret_cast<const sockaddr_in&>(address);
        endPoint.family = kEndPointIPv4;
        endPoint.port = ntohs(in.sin_port);
        endPoint.address = ntohl(in.sin_addr.s_addr);
        return true;
    }
    if (address.ss_family == AF_UNIX)
    {
        const auto& local = reinterpret_cast<const sockaddr_un&>(address);
        const size_t room = length > offsetof(sockaddr_un, sun_path) ? length - offsetof(sockaddr_un, sun_path) : 0;
        endPoint.family = kEndPointLocal;
        endPoint.path.assign(local.sun_path, strnlen(local.sun_path, std::min(room, sizeof(local.sun_path))));
        return true;
    }
    return false;
}

// Sends all of data, repeating partial sends and interrupted calls; false with errno set.
bool SendWhole(int descriptor, const uint8_t* data, size_t length)
{
    while (length > 0)
    {
        const ssize_t sent = RetryInterrupted([&] { return ::send(descriptor, data, length, MSG_NOSIGNAL); });
        if (sent < 0)
            return false;
        data += sent;
        length -= size_t(sent);
    }
    return true;
}

// Blocks SIGPIPE on the calling thread for its lifetime, for the calls that have no flag against it
// (sendfile): a peer that went away is EPIPE, and the signal it left pending is taken back.
class BrokenPipeSignalBlock
{
public:
    BrokenPipeSignalBlock()
    {
        sigemptyset(&m_Pipe);
        sigaddset(&m_Pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_WasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_Pipe, &m_Outside);
    }
    ~BrokenPipeSignalBlock()
    {
        const int error = errno;
        if (!m_WasPending)
        {
            const timespec now{0, 0};
            while (sigtimedwait(&m_Pipe, nullptr, &now) == SIGPIPE)
            {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_Outside, nullptr);
        errno = error;
    }
    BrokenPipeSignalBlock(const BrokenPipeSignalBlock&) = delete;
    BrokenPipeSignalBlock& operator=(const BrokenPipeSignalBlock&) = delete;

private:
    sigset_t m_Pipe;
    sigset_t m_Outside;
    bool m_WasPending = false;
};

// The commands Ioctl lets through: each reads or writes one int.
bool IsIntegerIoctl(int32_t command)
{
    return command == FIONREAD || command == FIONBIO || command == SIOCATMARK;
}
}

Socket* Socket::Create(SocketCallback callback)
{
    auto* socket = new Socket();
    socket->m_Callback = callback;
    return socket;
}

Socket* Socket::Adopt(int descriptor)
{
    Socket* socket = Create();
    socket->TakeDescriptor(descriptor);
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &value, &length) == 0)
        socket->m_Family = value;
    length = sizeof(value);
    if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &value, &length) == 0)
        socket->m_Type = value;
    length = sizeof(value);
    if (getsockopt(descriptor, SOL_SOCKET, SO_PROTOCOL, &value, &length) == 0)
        socket->m_Protocol = value;
    return socket;
}

void Socket::TakeDescriptor(int descriptor)
{
    m_OwnedDescriptor = descriptor;
    m_Descriptor.store(descriptor, std::memory_order_release);
    m_Receiving.store(descriptor >= 0);
}

int32_t Socket::Fail(int32_t code)
{
    m_LastError.store(code, std::memory_order_relaxed);
    return 1;
}

int32_t Socket::FailWithErrno()
{
    const int32_t code = SocketErrorFromErrno(errno);
    LastError::Set(code);
    return Fail(code);
}

// The descriptor of an open socket; a closed one fails as the platform fails on a bad descriptor.
int32_t Socket::CheckedDescriptor()
{
    const int descriptor = Descriptor();
    if (descriptor < 0)
        errno = EBADF;
    return descriptor;
}

int32_t Socket::Open(int32_t familyIndex, int32_t typeIndex, int32_t protocol)
{
    if (m_OwnedDescriptor >= 0)
        return Fail(kSocketErrorInvalidArgument);
    const int family = FromIndex(kFamilies, familyIndex);
    const int type = FromIndex(kTypes, typeIndex);
    int platformProtocol = ValidProtocol(protocol);
    int descriptor = ::socket(family, type, platformProtocol);
    if (descriptor < 0 && family == AF_INET && type == SOCK_RAW && platformProtocol == 0)
    {
        platformProtocol = 4;
        descriptor = ::socket(family, type, platformProtocol);
    }
    if (descriptor < 0)
        return FailWithErrno();
    const int reuse = 1;
    if (setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse)) != 0)
    {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return FailWithErrno();
    }
    m_Family = family;
    m_Type = type;
    m_Protocol = platformProtocol;
    TakeDescriptor(descriptor);
    return 0;
}

void Socket::AddRef()
{
    m_References.fetch_add(1, std::memory_order_relaxed);
}

void Socket::Release()
{
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    if (m_OwnedDescriptor >= 0)
        ::close(m_OwnedDescriptor);
    delete this;
}

int32_t Socket::Close()
{
    m_LastError.store(0, std::memory_order_relaxed);
    const int descriptor = m_Descriptor.exchange(-1, std::memory_order_acq_rel);
    if (descriptor >= 0)
        ::shutdown(descriptor, SHUT_RDWR);
    m_Receiving.store(false);
    m_Family = m_Type = m_Protocol = -1;
    if (auto observer = s_CloseObserver.load())
        observer();
    return 0;
}

int32_t Socket::SetBlocking(bool blocking)
{
    const int descriptor = CheckedDescriptor();
    const int flags = descriptor >= 0 ? fcntl(descriptor, F_GETFL) : -1;
    if (flags < 0 || fcntl(descriptor, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) < 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::Bind(const SocketEndPoint& endPoint)
{
    sockaddr_storage address;
    socklen_t length = 0;
    if (!ToPlatform(endPoint, address, length))
        return Fail(UnaddressableError(endPoint));
    if (::bind(CheckedDescriptor(), reinterpret_cast<sockaddr*>(&address), length) != 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::Connect(const SocketEndPoint& endPoint)
{
    sockaddr_storage address;
    socklen_t length = 0;
    if (!ToPlatform(endPoint, address, length))
        return Fail(UnaddressableError(endPoint));
    const int descriptor = CheckedDescriptor();
    if (::connect(descriptor, reinterpret_cast<sockaddr*>(&address), length) == 0)
        return 0;
    if (errno != EINTR)
        return FailWithErrno();
    // An interrupted connect goes on in the background: wait for its outcome.
    pollfd entry{descriptor, POLLOUT, 0};
    if (RetryInterrupted([&] { return ::poll(&entry, 1, -1); }) < 0)
        return FailWithErrno();
    int pending = 0;
    socklen_t size = sizeof(pending);
    if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &pending, &size) != 0)
        return FailWithErrno();
    if (pending != 0)
    {
        errno = pending;
        return FailWithErrno();
    }
    return 0;
}

int32_t Socket::Listen(int32_t backlog)
{
    if (::listen(CheckedDescriptor(), backlog) != 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::Shutdown(int32_t how)
{
    const int platform = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : how == 2 ? SHUT_RDWR : -1;
    if (::shutdown(CheckedDescriptor(), platform) != 0)
        return FailWithErrno();
    if (how == 0 || how == 2)
        m_Receiving.store(false);
    return 0;
}

int32_t Socket::Disconnect()
{
    const int descriptor = CheckedDescriptor();
    if (descriptor < 0)
        return FailWithErrno();
    const int fresh = ::socket(m_Family, m_Type, m_Protocol);
    if (fresh < 0)
        return FailWithErrno();
    int moved;
    do
        moved = ::dup2(fresh, descriptor);
    while (moved < 0 && (errno == EINTR || errno == EBUSY || errno == EAGAIN));
    const int error = errno;
    ::close(fresh);
    if (moved < 0)
    {
        errno = error;
        return FailWithErrno();
    }
    return 0;
}

int32_t Socket::Accept(Socket** accepted)
{
    *accepted = nullptr;
    const int descriptor = CheckedDescriptor();
    const int connection = RetryInterrupted([&] { return ::accept(descriptor, nullptr, nullptr); });
    if (connection < 0)
        return FailWithErrno();
    Socket* socket = Create(m_Callback);
    socket->TakeDescriptor(connection);
    socket->m_Family = m_Family;
    socket->m_Type = m_Type;
    socket->m_Protocol = m_Protocol;
    *accepted = socket;
    return 0;
}

int32_t Socket::EndPointOf(bool remote, SocketEndPoint& endPoint)
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    auto* platform = reinterpret_cast<sockaddr*>(&address);
    const int descriptor = CheckedDescriptor();
    if ((remote ? ::getpeername(descriptor, platform, &length) : ::getsockname(descriptor, platform, &length)) != 0)
        return FailWithErrno();
    if (!FromPlatform(address, length, endPoint))
        return Fail(kSocketErrorFamilyNotSupported);
    return 0;
}

int32_t Socket::GetLocalEndPoint(SocketEndPoint& endPoint)
{
    return EndPointOf(false, endPoint);
}

int32_t Socket::GetRemoteEndPoint(SocketEndPoint& endPoint)
{
    return EndPointOf(true, endPoint);
}

// One transfer: the flags checked, the call repeated while interrupted, the count stored. A receive
// of nothing where something was asked fails with 10004 once the receiving side is shut down.
template <class PlatformCall>
int32_t Socket::Transfer(int32_t flags, bool receive, size_t asked, int32_t& moved, PlatformCall call)
{
    moved = 0;
    if (!FlagsAccepted(flags))
        return Fail(kSocketErrorOperationNotSupported);
    const int descriptor = CheckedDescriptor();
    const ssize_t result = RetryInterrupted([&] { return call(descriptor); });
    if (result < 0)
        return FailWithErrno();
    if (receive && result == 0 && asked > 0 && !m_Receiving.load())
        return Fail(kSocketErrorInterrupted);
    moved = int32_t(result);
    return 0;
}

int32_t Socket::Receive(uint8_t* buffer, int32_t count, int32_t flags, int32_t& received, bool wait)
{
    const int waiting = wait ? 0 : MSG_DONTWAIT;
    return Transfer(flags, true, size_t(std::max(count, 0)), received,
                    [&](int descriptor) { return ::recv(descriptor, buffer, size_t(count), (flags & kPlatformFlags) | waiting); });
}

int32_t Socket::Send(const uint8_t* data, int32_t count, int32_t flags, int32_t& sent, bool wait)
{
    const int waiting = wait ? 0 : MSG_DONTWAIT;
    return Transfer(flags, false, 0, sent,
                    [&](int descriptor) { return ::send(descriptor, data, size_t(count), PlatformFlags(flags) | waiting); });
}

namespace
{
// The platform's (buffer, length) pairs of the class library's (length, buffer) pairs, and a
// message over them.
struct PlatformBuffers
{
    std::vector<iovec> vectors;
    msghdr message{};
    size_t total = 0;

    PlatformBuffers(const SocketBuffer* buffers, int32_t count) : vectors(count > 0 ? size_t(count) : 0)
    {
        for (size_t i = 0; i < vectors.size(); ++i)
        {
            vectors[i] = iovec{buffers[i].buffer, buffers[i].length};
            total += buffers[i].length;
        }
        message.msg_iov = vectors.data();
        message.msg_iovlen = vectors.size();
    }
};
}

int32_t Socket::ReceiveBuffers(const SocketBuffer* buffers, int32_t count, int32_t flags, int32_t& received)
{
    PlatformBuffers platform(buffers, count);
    return Transfer(flags, true, platform.total, received,
                    [&](int descriptor) { return ::recvmsg(descriptor, &platform.message, flags & kPlatformFlags); });
}

int32_t Socket::SendBuffers(const SocketBuffer* buffers, int32_t count, int32_t flags, int32_t& sent)
{
    PlatformBuffers platform(buffers, count);
    return Transfer(flags, false, 0, sent,
                    [&](int descriptor) { return ::sendmsg(descriptor, &platform.message, PlatformFlags(flags)); });
}

int32_t Socket::SendTo(const uint8_t* data, int32_t count, int32_t flags, const SocketEndPoint& to, int32_t& sent)
{
    sent = 0;
    sockaddr_storage address;
    socklen_t length = 0;
    if (FlagsAccepted(flags) && !ToPlatform(to, address, length))
        return Fail(UnaddressableError(to));
    return Transfer(flags, false, 0, sent, [&](int descriptor) {
        return ::sendto(descriptor, data, size_t(count), PlatformFlags(flags), reinterpret_cast<sockaddr*>(&address), length);
    });
}

int32_t Socket::RecvFrom(uint8_t* buffer, int32_t count, int32_t flags, SocketEndPoint& from, int32_t& received)
{
    from = SocketEndPoint{};
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (Transfer(flags, true, size_t(std::max(count, 0)), received, [&](int descriptor) {
            return ::recvfrom(descriptor, buffer, size_t(count), flags & kPlatformFlags, reinterpret_cast<sockaddr*>(&address),
                              &length);
        }) != 0)
        return 1;
    if (!FromPlatform(address, length, from))
    {
        from = SocketEndPoint{};
        received = 0;
        return Fail(kSocketErrorFamilyNotSupported);
    }
    return 0;
}

int32_t Socket::Available(int32_t& count)
{
    count = 0;
    int unread = 0;
    if (::ioctl(CheckedDescriptor(), FIONREAD, &unread) != 0)
        return FailWithErrno();
    count = unread;
    return 0;
}

int32_t Socket::Ioctl(int32_t command, const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength,
                      int32_t& written)
{
    written = 0;
    if (!IsIntegerIoctl(command))
        return Fail(kSocketErrorOperationNotSupported);
    int argument = 0;
    const size_t given = inputLength > 0 ? std::min(size_t(inputLength), sizeof(argument)) : 0;
    if (given > 0)
        std::memcpy(&argument, input, given);
    if (::ioctl(CheckedDescriptor(), static_cast<unsigned long>(command), &argument) != 0)
        return FailWithErrno();
    if (output != nullptr && given > 0)
    {
        const size_t copied = std::min(size_t(std::max(outputLength, 0)), given);
        std::memcpy(output, &argument, copied);
        written = int32_t(copied);
    }
    return 0;
}

int32_t Socket::GetSocketOption(int32_t level, int32_t name, int32_t& first, int32_t& second)
{
    first = second = 0;
    if (IsDontFragment(level, name))
        return 0;
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    const int descriptor = CheckedDescriptor();
    if (option->platformName == SO_LINGER)
    {
        linger value{};
        socklen_t length = sizeof(value);
        if (getsockopt(descriptor, option->platformLevel, option->platformName, &value, &length) != 0)
            return FailWithErrno();
        first = name == kOptionDontLinger ? !value.l_onoff : value.l_onoff;
        second = name == kOptionDontLinger ? 0 : value.l_linger;
        return 0;
    }
    if (IsTimeout(level, name))
    {
        timeval value{};
        socklen_t length = sizeof(value);
        if (getsockopt(descriptor, option->platformLevel, option->platformName, &value, &length) != 0)
            return FailWithErrno();
        first = int32_t(value.tv_sec * 1000 + value.tv_usec / 1000);
        return 0;
    }
    int value = 0;
    socklen_t length = sizeof(value);
    if (getsockopt(descriptor, option->platformLevel, option->platformName, &value, &length) != 0)
        return FailWithErrno();
    if (level == kLevelSocket && name == kOptionError)
    {
        if (value == 0)
        {
            first = GetLastError();
            return 0;
        }
        first = SocketErrorFromErrno(value);
        LastError::Set(first);
        m_LastError.store(first, std::memory_order_relaxed);
        return 0;
    }
    first = name == kOptionExclusiveAddressUse ? !value : value;
    return 0;
}

int32_t Socket::GetSocketOptionBytes(int32_t level, int32_t name, uint8_t* buffer, int32_t& length)
{
    if (IsDontFragment(level, name))
    {
        const int32_t zero = 0;
        const size_t copied = std::min(size_t(std::max(length, 0)), sizeof(zero));
        std::memcpy(buffer, &zero, copied);
        length = int32_t(copied);
        return 0;
    }
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    socklen_t size = socklen_t(std::max(length, 0));
    if (getsockopt(CheckedDescriptor(), option->platformLevel, option->platformName, buffer, &size) != 0)
        return FailWithErrno();
    length = int32_t(size);
    return 0;
}

int32_t Socket::SetSocketOption(int32_t level, int32_t name, int32_t value)
{
    if (IsDontFragment(level, name))
        return 0;
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    const int descriptor = CheckedDescriptor();
    int result;
    if (IsTimeout(level, name))
    {
        const timeval time{value / 1000, (value % 1000) * 1000};
        result = setsockopt(descriptor, option->platformLevel, option->platformName, &time, sizeof(time));
    }
    else if (name == kOptionDontLinger)
    {
        const linger off{value == 0, 0};
        result = setsockopt(descriptor, option->platformLevel, option->platformName, &off, sizeof(off));
    }
    else
    {
        const int platform = value;
        result = setsockopt(descriptor, option->platformLevel, option->platformName, &platform, sizeof(platform));
    }
    if (result != 0)
        return FailWithErrno();
    // Datagram sockets sharing an address need the port shared as well.
    if (option->platformName == SO_REUSEADDR && option->platformLevel == SOL_SOCKET && m_Type == SOCK_DGRAM)
    {
        const int platform = value;
        if (setsockopt(descriptor, SOL_SOCKET, SO_REUSEPORT, &platform, sizeof(platform)) != 0)
            return FailWithErrno();
    }
    return 0;
}

int32_t Socket::SetSocketLinger(int32_t level, int32_t name, bool enabled, int32_t seconds)
{
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    const linger value{enabled ? 1 : 0, seconds};
    if (setsockopt(CheckedDescriptor(), option->platformLevel, option->platformName, &value, sizeof(value)) != 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::SetSocketOptionBytes(int32_t level, int32_t name, const uint8_t* bytes, int32_t length)
{
    if (IsDontFragment(level, name))
        return 0;
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    if (name == kOptionDontLinger)
    {
        if (length != 1)
            return Fail(kSocketErrorInvalidArgument);
        return SetSocketLinger(level, name, bytes[0] == 0, 0);
    }
    if (setsockopt(CheckedDescriptor(), option->platformLevel, option->platformName, bytes, socklen_t(std::max(length, 0))) != 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::SetSocketMembership(int32_t level, int32_t name, uint32_t group, uint32_t interfaceAddress)
{
    const OptionMapping* option = FindOption(level, name);
    if (option == nullptr)
        return Fail(kSocketErrorOptionNotSupported);
    // The platform's request: group and interface in network order and a zero word.
    ip_mreqn request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_address.s_addr = htonl(interfaceAddress);
    if (setsockopt(CheckedDescriptor(), option->platformLevel, option->platformName, &request, sizeof(request)) != 0)
        return FailWithErrno();
    return 0;
}

int32_t Socket::Poll(SocketPollEntry* entries, int32_t count, int64_t timeoutUs, int32_t& readyCount, int32_t& error)
{
    std::vector<pollfd> platform(count > 0 ? size_t(count) : 0);
    for (size_t i = 0; i < platform.size(); ++i)
    {
        const int descriptor = entries[i].socket != nullptr ? entries[i].socket->Descriptor() : -1;
        platform[i] = pollfd{descriptor, descriptor >= 0 ? entries[i].events : short(0), 0};
    }
    const int64_t timeoutMs = timeoutUs < 0 ? -1 : std::min<int64_t>(timeoutUs / 1000, INT32_MAX);
    const int result = os::Poll(platform.data(), platform.size(), int(timeoutMs));
    if (result < 0)
    {
        readyCount = -1;
        error = SocketErrorFromErrno(errno);
        LastError::Set(error);
        return 1;
    }
    readyCount = result;
    if (result != 0)
        for (size_t i = 0; i < platform.size(); ++i)
            entries[i].returnedEvents = platform[i].revents;
    return 0;
}

int32_t Socket::SendFile(const std::string& path, const uint8_t* head, int32_t headLength, const uint8_t* tail,
                         int32_t tailLength)
{
    const int socket = CheckedDescriptor();
    if (socket < 0)
        return FailWithErrno();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return FailWithErrno();
    bool sent = head == nullptr || headLength <= 0 || SendWhole(socket, head, size_t(headLength));
    struct stat status;
    if (sent)
        sent = fstat(file, &status) == 0;
    if (sent)
    {
        BrokenPipeSignalBlock noSignal;
        off_t offset = 0;
        while (sent && offset < status.st_size)
        {
            const ssize_t moved = ::sendfile(socket, file, &offset, size_t(status.st_size - offset));
            if (moved < 0)
            {
                if (errno == EINTR || errno == EAGAIN)
                {
                    // A non-blocking socket full for now: wait until it takes more.
                    pollfd entry{socket, POLLOUT, 0};
                    os::Poll(&entry, 1, -1);
                    continue;
                }
                sent = false;
            }
            else if (moved == 0)
                break; // the file shrank meanwhile
        }
    }
    if (sent)
        sent = tail == nullptr || tailLength <= 0 || SendWhole(socket, tail, size_t(tailLength));
    const int error = errno;
    ::close(file);
    if (!sent)
    {
        errno = error;
        return FailWithErrno();
    }
    return 0;
}

void Socket::SetCloseObserver(void (*observer)())
{
    s_CloseObserver.store(observer);
}
}
