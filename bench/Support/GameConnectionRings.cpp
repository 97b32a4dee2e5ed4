// The game's part of the benchmarks' tear-downs (BenchCensus.h). The game's one connection makes
// each of its two 8 MiB rings when bytes first go in and keeps it for the process (Sockbuff).
// After every benchmark that left the connection closed, the rings drop their arrays and what a
// benchmark queued in them, as a fresh process has them: the next benchmark that uses the connection makes the ring in
// its own runs, as it would alone, and none finds a ring that an earlier one made.

#include "bench/Support/BenchCensus.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/WexaSocket.tav.h"
#include "libtavrec/vm/Monitor.h"

namespace
{
using gamenet::NetworkMgr;
using pelloran::wexa::Sockbuff;
using pelloran::wexa::WexaSocket;

// Drops a ring's array, under the lock the socket takes for it.
void ReleaseRing(TavrecObjectHeader* lock, Sockbuff* ring)
{
    tavrec::vm::Monitor::EnterInfinite(lock);
    ring->Free();
    ring->m_buff = nullptr;
    tavrec::vm::Monitor::Exit(lock);
}

void ReleaseConnectionRings()
{
    // The manager's statics before its class is started would start it: a program that never
    // used the connection has no rings to drop.
    if (!tavrec::vm::StaticsStorage<NetworkMgr>::ready.load(std::memory_order_acquire))
        return;
    WexaSocket* socket = NetworkMgr::sock;
    // An open connection may still receive into its ring. A closed one keeps what a benchmark
    // queued to send until the next connect: Reset drops it, as closing the socket does.
    if (socket == nullptr || socket->IsConnected() || socket->_socket.Get() != nullptr)
        return;
    ReleaseRing(socket->_recvLock.Get(), socket->_recvBuf.Get());
    ReleaseRing(socket->_sendLock.Get(), socket->_sendBuf.Get());
}

const bool s_Registered = AfterEveryBenchmark(&ReleaseConnectionRings);
}
