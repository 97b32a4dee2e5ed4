#pragma once
// The ping worker: the round-trip time to an IPv4 host by one ICMP echo request, measured on a
// worker thread. A PingTime record is shared by its requester and the network manager's queue,
// each holding a reference; the manager's update hands the queue's front to the worker, which
// stores the milliseconds (or -1) and done in the record under its lock.
//
// The socket is the unprivileged ICMP datagram socket where the system allows one to this process
// (Linux: a group within net.ipv4.ping_group_range), else a raw ICMP socket (which needs the raw
// network capability); where neither is allowed the request fails with "Ping: Error creating
// socket" and both errors.

#include "Runtime/ObjectModel/Threads/Mutex.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class PingTime
{
public:
    // One reference, the creator's.
    explicit PingTime(const std::string& ip);
    PingTime(const PingTime&) = delete;
    PingTime& operator=(const PingTime&) = delete;

    void Retain();
    // Drops one reference; the last destroys the record.
    void Release();

    std::string GetIP() const;
    int GetTime() const;
    bool IsDone() const;
    void SetTime(int milliseconds);
    void SetDone(bool done);

private:
    ~PingTime() = default;

    mutable Mutex m_Lock;
    int m_Time = -1;
    bool m_Done = false;
    std::string m_IP;
    int m_ReferenceCount = 1;
};

// The ones'-complement checksum of RFC 1071: 16-bit words as the machine loads them, a trailing odd
// byte alone, the carries folded back, the result inverted; stored back in the same byte order.
uint16_t InternetChecksum(const uint8_t* bytes, size_t length);

constexpr size_t kPingEchoRequestBytes = 64;
// Type 8, code 0, the checksum, identifier and sequence 0, then "X" up to a last byte of 0.
void BuildEchoRequest(uint8_t (&request)[kPingEchoRequestBytes]);

// The worker's routine, run with one record whose reference it takes over (and releases at the
// end). The thread's quit flag is not looked at: one receive waits at most one second.
int PingThreadRoutine(void* record);

// The system calls of the routine, replaceable so that tests reach every failure.
struct PingSocketCalls
{
    int (*open)(int domain, int type, int protocol);
    int (*setOption)(int socket, int level, int name, const void* value, socklen_t length);
    int (*connect)(int socket, const sockaddr* address, socklen_t length);
    ssize_t (*send)(int socket, const void* bytes, size_t length, int flags);
    ssize_t (*receive)(int socket, void* bytes, size_t length, int flags);
    int (*close)(int socket);
};
// Null restores the system's calls.
void SetPingSocketCalls(const PingSocketCalls* calls);
