/*
 * Measures one ping on a worker thread and reports through a shared, locked record.
 * PingThreadRoutine resets the record, opens a socket, lets PingMeasure send the echo request and
 * wait for its reply, and stores the outcome before it gives up its reference. Socket calls go
 * through a table of function pointers. A failed receive or a timeout ends as done with -1, while
 * a failure before that, or an empty receive, leaves the record at -1 and not done.
 */
#include "Runtime/Networking/PingWorker.h"

#include "Platform/NetKit/NetKitPeer.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint8_t kPingEchoRequestType = 8;
constexpr uint8_t kPingEchoReplyType = 0;
constexpr int kPingTimeoutSeconds = 1;

int PingSystemClose(int socket)
{
    return ::close(socket);
}

// The entries must stand in the order of the struct's members, since they are matched by position.
const PingSocketCalls kPingSystemCalls = {&::socket, &::setsockopt, &::connect,
                                          &::send,   &::recv,       &PingSystemClose};
const PingSocketCalls* s_PingCalls = &kPingSystemCalls;

// The system's error print: the text, then the failed call's error.
void PingSystemError(const char* text)
{
    std::fprintf(stderr, "%s: %s\n", text, std::strerror(errno));
}

// The datagram socket where the system allows it, else a raw one; -1 when neither opens.
int PingOpenSocket(bool& raw)
{
    raw = false;
    const int datagram = s_PingCalls->open(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (datagram >= 0)
        return datagram;
    // Kept at once because the second open may overwrite errno; it is put back below, as
    // PingSystemError prints whatever errno holds.
    const int datagramError = errno;
    const int rawSocket = s_PingCalls->open(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (rawSocket >= 0)
    {
        raw = true;
        return rawSocket;
    }
    const int rawError = errno;
    errno = datagramError;
    PingSystemError("Ping: Error creating socket");
    std::fprintf(
        stderr,
        "Ping: neither an ICMP datagram socket (%s; allowed to the groups in net.ipv4.ping_group_range) nor "
        "a raw one (%s; needs the raw network capability) may be opened by this process\n",
        std::strerror(datagramError), std::strerror(rawError));
    return -1;
}

// A raw socket hears every ICMP message (the request itself, on loopback) behind the IP header:
// only an echo reply counts. A datagram socket hears the replies to its own requests alone.
bool PingIsReply(const uint8_t* bytes, ssize_t length, bool raw)
{
    if (!raw)
        return true;
    if (length < ssize_t(sizeof(ip)))
        return false;
    // The low four bits of the first byte count the header's 4-byte words: 0x45 gives 5 * 4 = 20,
    // so the ICMP type stands at byte 20. Options make the header longer than the fixed struct,
    // hence the second length test.
    const size_t header = size_t(bytes[0] & 0x0F) * 4;
    return length > ssize_t(header) && bytes[header] == kPingEchoReplyType;
}

// Steps 3 to 9 on an open socket: the milliseconds, -1 for a failed receive; false when there is
// nothing to store.
bool PingMeasure(int socket, bool raw, const sockaddr_in& address, int& result)
{
    timeval timeout{kPingTimeoutSeconds, 0};
    // Without this timeout a lost reply would block the worker in receive for good.
    if (s_PingCalls->setOption(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    {
        PingSystemError("Ping: Error setting socket options");
        return false;
    }
    // Connecting such a socket sends nothing: it fixes the destination for the plain send and
    // limits what is received to that address.
    if (s_PingCalls->connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    {
        PingSystemError("Ping: Error during connect");
        return false;
    }
    uint8_t request[kPingEchoRequestBytes];
    BuildEchoRequest(request);
    const uint64_t start = NetKitPeer::GetTime();
    if (s_PingCalls->send(socket, request, sizeof request, 0) != ssize_t(sizeof request))
    {
        PingSystemError("Ping: Error sending ICMP packet");
        return false;
    }
    // A raw socket's reply is the IP header and the 64 bytes.
    uint8_t reply[kPingEchoRequestBytes + 60];
    for (;;)
    {
        // The 60 spare bytes hold the longest IP header, 15 words of 4 bytes; a datagram socket
        // delivers the message without that header.
        const ssize_t received =
            s_PingCalls->receive(socket, reply, raw ? sizeof reply : kPingEchoRequestBytes, 0);
        if (received < 0)
        {
            PingSystemError("Ping: Error receiving ICMP packet response. Possibly a timeout.");
            result = -1;
            return true;
        }
        if (received == 0)
        {
            LogPrintf("Ping: Nothing to receive\n");
            return false;
        }
        // The clock is tested as well because each receive starts a timeout of its own, so a
        // steady run of other messages could otherwise keep the loop going.
        if (PingIsReply(reply, received, raw))
            break;
        // What a raw socket heard first was not the reply: wait out the rest of the second.
        if (NetKitPeer::GetTime() - start >= uint64_t(kPingTimeoutSeconds) * 1000)
        {
            result = -1;
            return true;
        }
    }
    result = int(NetKitPeer::GetTime() - start);
    return true;
}
} // namespace

void SetPingSocketCalls(const PingSocketCalls* calls)
{
    // The table is kept by pointer, not copied, so it must live until another call replaces it.
    // The swap takes no lock and belongs where no ping is running.
    s_PingCalls = calls != nullptr ? calls : &kPingSystemCalls;
}

PingTime::PingTime(const std::string& ip) : m_IP(ip) {}

void PingTime::Retain()
{
    MutexLock lock(m_Lock);
    ++m_ReferenceCount;
}

void PingTime::Release()
{
    bool last = false;
    {
        // The count is judged under the lock so that just one caller sees it reach zero. The lock
        // is a member of the record, so it must be let go before the delete.
        MutexLock lock(m_Lock);
        last = --m_ReferenceCount == 0;
    }
    if (last)
        delete this;
}

std::string PingTime::GetIP() const
{
    MutexLock lock(m_Lock);
    return m_IP;
}

int PingTime::GetTime() const
{
    MutexLock lock(m_Lock);
    return m_Time;
}

bool PingTime::IsDone() const
{
    MutexLock lock(m_Lock);
    return m_Done;
}

void PingTime::SetTime(int milliseconds)
{
    MutexLock lock(m_Lock);
    m_Time = milliseconds;
}

void PingTime::SetDone(bool done)
{
    MutexLock lock(m_Lock);
    m_Done = done;
}

uint16_t InternetChecksum(const uint8_t* bytes, size_t length)
{
    uint32_t sum = 0;
    size_t at = 0;
    for (; at + 1 < length; at += 2)
    {
        uint16_t word;
        std::memcpy(&word, bytes + at, 2);
        sum += word;
    }
    if (at < length)
        sum += bytes[at];
    // The first fold can itself carry, so a second follows: 0x1FFFF becomes 1 + 0xFFFF = 0x10000,
    // then 0x10001, whose low half 0x0001 inverts to 0xFFFE.
    sum = (sum >> 16) + (sum & 0xFFFF);
    sum += sum >> 16;
    return uint16_t(~sum);
}

void BuildEchoRequest(uint8_t (&request)[kPingEchoRequestBytes])
{
    std::memset(request, 0, sizeof request);
    request[0] = kPingEchoRequestType;
    std::memset(request + 8, 'X', 55);
    request[63] = 0;
    // The checksum field is among the bytes summed and must still be zero here.
    const uint16_t checksum = InternetChecksum(request, sizeof request);
    std::memcpy(request + 2, &checksum, 2);
}

int PingThreadRoutine(void* userData)
{
    PingTime& record = *static_cast<PingTime*>(userData);
    // Reset first, so that a branch which stores nothing still leaves -1 and not done.
    record.SetTime(-1);
    record.SetDone(false);
    const std::string ip = record.GetIP();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (ip.empty())
    {
        ErrorString("No IP present in PingTime structure.");
    }
    else if (inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
    {
        // Not an IPv4 address: nothing is sent anywhere.
        ErrorStringFormat("Invalid IP address in PingTime structure: %s", ip.c_str());
    }
    else
    {
        bool raw = false;
        const int socket = PingOpenSocket(raw);
        int result = -1;
        if (socket >= 0)
        {
            const bool measured = PingMeasure(socket, raw, address, result);
            if (s_PingCalls->close(socket) != 0)
                PingSystemError("Ping: Error closing socket");
            if (measured)
            {
                // The two setters lock separately, so the time goes in first: a requester that
                // sees done must find the time already there.
                record.SetTime(result);
                record.SetDone(true);
            }
        }
    }
    // Every branch comes through here. The record may be destroyed by this call, so nothing may
    // touch it afterwards.
    record.Release();
    return 0;
}
