#pragma once
// The runtime's sockets: BSD sockets behind a reference-counted record that speaks Windows Sockets
// numbers (option levels and names, message flags, error codes). Operations return 0 on success and
// 1 on failure, with the Windows Sockets code in the socket's last error (and in the thread's last
// error when a platform call failed); nothing throws.
//
// Closing marks the socket closed at once (its descriptor reads -1 from then on) and shuts the
// connection down, which ends pending transfers; the descriptor itself is closed by the last
// Release, so a thread still polling it never sees its number reused by another file.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrec::os
{
// Windows Sockets codes this layer decides itself.
enum SocketErrorCode : int32_t
{
    kSocketErrorInterrupted = 10004,
    kSocketErrorBadAddress = 10014,
    kSocketErrorInvalidArgument = 10022,
    kSocketErrorWouldBlock = 10035,
    kSocketErrorOptionNotSupported = 10042,
    kSocketErrorProtocolNotSupported = 10043,
    kSocketErrorTypeNotSupported = 10044,
    kSocketErrorOperationNotSupported = 10045,
    kSocketErrorFamilyNotSupported = 10047,
    kSocketErrorConnectionAborted = 10053,
};

// Family numbers of an end point.
enum SocketEndPointFamily : int32_t
{
    kEndPointNone = -1,
    kEndPointLocal = 1,
    kEndPointIPv4 = 2,
};

// An address as the layer's callers give and receive it: IPv4 address and port in host byte order,
// or the path of a local (UNIX-domain) socket.
struct SocketEndPoint
{
    int32_t family = kEndPointNone;
    uint32_t address = 0;
    int32_t port = 0;
    std::string path;
};

// One (length, buffer) pair of a scatter-gather transfer, in the class library's order.
struct SocketBuffer
{
    uint32_t length;
    uint8_t* buffer;
};

class Socket;

// One socket of a poll: requested events in, returned events out (read 1, write 4, error 8).
struct SocketPollEntry
{
    Socket* socket;
    int16_t events;
    int32_t returnedEvents;
};

using SocketCallback = void (*)();

class Socket
{
public:
    // A closed socket (no descriptor, family, type and protocol -1), with one reference. The
    // callback is only kept and handed on to accepted sockets.
    static Socket* Create(SocketCallback callback = nullptr);
    // An open socket over a descriptor made elsewhere, with one reference; it takes the descriptor.
    static Socket* Adopt(int descriptor);

    // Family index: 0 unspecified, 1 local, 2 IPv4, 3 IPX, 4 SNA, 5 DECnet, 6 AppleTalk, 7 IPv6;
    // type index: 0 stream, 1 datagram, 2 raw, 3 reliably delivered message, 4 sequenced packet.
    int32_t Open(int32_t familyIndex, int32_t typeIndex, int32_t protocol);
    void AddRef();
    // At zero the descriptor is closed and the record freed.
    void Release();
    int32_t Close();
    bool IsClosed() const { return Descriptor() == -1; }
    int64_t GetDescriptor() const { return Descriptor(); }
    int Descriptor() const { return m_Descriptor.load(std::memory_order_acquire); }
    int32_t GetLastError() const { return m_LastError.load(std::memory_order_relaxed); }
    int32_t GetType() const { return m_Type; }

    int32_t SetBlocking(bool blocking);
    int32_t Bind(const SocketEndPoint& endPoint);
    int32_t Connect(const SocketEndPoint& endPoint);
    int32_t Listen(int32_t backlog);
    // how: 0 receive, 1 send, 2 both.
    int32_t Shutdown(int32_t how);
    // Replaces the descriptor by a fresh unconnected socket under the same number.
    int32_t Disconnect();
    int32_t Accept(Socket** accepted);
    int32_t GetLocalEndPoint(SocketEndPoint& endPoint);
    int32_t GetRemoteEndPoint(SocketEndPoint& endPoint);

    // Flags are Windows Sockets message flags; a bit outside 0x8017 is refused with 10045 and only
    // out-of-band, peek and do-not-route reach the platform.
    // Without wait, a transfer that would block fails with 10035 whatever the socket's mode.
    int32_t Receive(uint8_t* buffer, int32_t count, int32_t flags, int32_t& received, bool wait = true);
    int32_t Send(const uint8_t* data, int32_t count, int32_t flags, int32_t& sent, bool wait = true);
    int32_t ReceiveBuffers(const SocketBuffer* buffers, int32_t count, int32_t flags, int32_t& received);
    int32_t SendBuffers(const SocketBuffer* buffers, int32_t count, int32_t flags, int32_t& sent);
    int32_t SendTo(const uint8_t* data, int32_t count, int32_t flags, const SocketEndPoint& to, int32_t& sent);
    // The sender's address goes to from (family -1 after a failure).
    int32_t RecvFrom(uint8_t* buffer, int32_t count, int32_t flags, SocketEndPoint& from, int32_t& received);

    int32_t Available(int32_t& count);
    // Only the commands whose argument is one integer are let through (10045 for the rest): the
    // kernel would otherwise write as much as the command says into a buffer sized by the caller.
    int32_t Ioctl(int32_t command, const uint8_t* input, int32_t inputLength, uint8_t* output, int32_t outputLength,
                  int32_t& written);

    // Levels and names of Windows Sockets. Linger (128) gives (enabled, seconds); do-not-linger
    // (-129) gives not enabled, exclusive address use (-5) not reuse-address; time-outs are in
    // milliseconds; every other option gives its integer value in first.
    int32_t GetSocketOption(int32_t level, int32_t name, int32_t& first, int32_t& second);
    // The option's raw bytes; length in: the buffer's size, out: what the platform wrote.
    int32_t GetSocketOptionBytes(int32_t level, int32_t name, uint8_t* buffer, int32_t& length);
    int32_t SetSocketOption(int32_t level, int32_t name, int32_t value);
    int32_t SetSocketLinger(int32_t level, int32_t name, bool enabled, int32_t seconds);
    int32_t SetSocketOptionBytes(int32_t level, int32_t name, const uint8_t* bytes, int32_t length);
    // Add (12) or drop (13) membership of an IPv4 multicast group; addresses in host byte order.
    int32_t SetSocketMembership(int32_t level, int32_t name, uint32_t group, uint32_t interfaceAddress);

    // Time-out in microseconds, negative for none; less than a millisecond does not wait. A closed
    // socket polls as no descriptor. 0 with readyCount set, or 1 with readyCount -1 and error set.
    static int32_t Poll(SocketPollEntry* entries, int32_t count, int64_t timeoutUs, int32_t& readyCount, int32_t& error);

    // The whole file between the optional leading and trailing bytes.
    int32_t SendFile(const std::string& path, const uint8_t* head, int32_t headLength, const uint8_t* tail,
                     int32_t tailLength);

    // Called after every Close, from the closing thread; the socket polling thread installs it.
    static void SetCloseObserver(void (*observer)());

private:
    Socket() = default;
    ~Socket() = default;
    // Stores code as the last error; a platform failure goes to the thread's last error as well.
    int32_t Fail(int32_t code);
    int32_t FailWithErrno();
    int32_t CheckedDescriptor();
    int32_t EndPointOf(bool remote, SocketEndPoint& endPoint);
    template <class PlatformCall>
    int32_t Transfer(int32_t flags, bool receive, size_t asked, int32_t& moved, PlatformCall call);
    void TakeDescriptor(int descriptor);

    std::atomic<int32_t> m_References{1};
    std::atomic<int> m_Descriptor{-1};
    int m_OwnedDescriptor = -1; // closed by the last Release
    int32_t m_Family = -1;
    int32_t m_Type = -1;
    int32_t m_Protocol = -1;
    std::atomic<int32_t> m_LastError{0};
    std::atomic<bool> m_Receiving{false};
    SocketCallback m_Callback = nullptr;
};
}
