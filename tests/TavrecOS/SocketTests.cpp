// The runtime's socket layer and name resolution over loopback servers the tests start (IPv4,
// IPv6 and local sockets); name resolution only of "localhost", numeric addresses and scripted
// answers, never the network outside.

#include "libtavrec/os/Dns.h"
#include "libtavrec/os/Socket.h"
#include "libtavrec/os/ThreadLocalSlot.h"
#include "tests/TavrecOS/OsTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace tavrec::os;

namespace
{
// These are the numbers Socket::Open takes, not the platform's own. Stream is 0 here although
// SOCK_STREAM is not, so the tests that call the platform directly use AF_INET6 and SOCK_STREAM
// instead.
constexpr int32_t kIPv4 = 2;
constexpr int32_t kIPv6 = 7;
constexpr int32_t kLocal = 1;
constexpr int32_t kStream = 0;
constexpr int32_t kDatagram = 1;
constexpr int32_t kSocketLevel = 0xFFFF;
constexpr uint32_t kLoopback = 0x7F000001;

// Gives the socket back with Release instead of delete, also when a failed ASSERT leaves a test
// early. unique_ptr does not call its deleter on null, so no check is needed.
struct Releaser
{
    void operator()(Socket* socket) const { socket->Release(); }
};
using SocketPtr = std::unique_ptr<Socket, Releaser>;

// Returns the socket even when opening failed. A function with a result cannot use ASSERT, so the
// failure is recorded here and the caller goes on with a socket that is not open.
SocketPtr Open(int32_t family, int32_t type, int32_t protocol = 0)
{
    SocketPtr socket(Socket::Create());
    EXPECT_EQ(socket->Open(family, type, protocol), 0) << socket->GetLastError();
    return socket;
}

SocketEndPoint IPv4(uint32_t address, int32_t port)
{
    SocketEndPoint endPoint;
    endPoint.family = kEndPointIPv4;
    endPoint.address = address;
    endPoint.port = port;
    return endPoint;
}

// A listening IPv4 loopback server on a port the system picks.
struct Listener
{
    // Protocol 6 is TCP, and 17 in the datagram test is UDP. The initializer opens the socket
    // before the constructor body binds it.
    SocketPtr socket = Open(kIPv4, kStream, 6);
    SocketEndPoint endPoint;
    Listener()
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // The chosen number is known only after binding, which is why the end point is read back
        // below.
        EXPECT_EQ(socket->Bind(IPv4(kLoopback, 0)), 0);
        EXPECT_EQ(socket->Listen(4), 0);
        EXPECT_EQ(socket->GetLocalEndPoint(endPoint), 0);
    }
};

// A connected IPv4 loopback pair: the client end and the accepted end.
struct Connection
{
    // Must stay the first member: it is then listening before the constructor body connects, and
    // it is destroyed after both ends.
    Listener listener;
    SocketPtr client = Open(kIPv4, kStream, 6);
    SocketPtr server;
    Connection()
    {
        // A blocking connect finishes once the system has queued the connection on the listening
        // socket. It does not wait for Accept, so one thread can do both steps in this order.
        EXPECT_EQ(client->Connect(listener.endPoint), 0) << client->GetLastError();
        Socket* accepted = nullptr;
        EXPECT_EQ(listener.socket->Accept(&accepted), 0);
        // Takes over the reference Accept handed out; from here the pair releases it.
        server.reset(accepted);
    }
};

// Makes one receive of at most count bytes and returns what came, which may be less. On a blocking
// socket it waits for the first bytes. An empty text means the end of the stream, or a failure
// that has already been recorded.
std::string Received(Socket& socket, int32_t count)
{
    std::string text(size_t(count), '\0');
    int32_t received = 0;
    EXPECT_EQ(socket.Receive(reinterpret_cast<uint8_t*>(text.data()), count, 0, received), 0) << socket.GetLastError();
    text.resize(size_t(received));
    return text;
}

// ASSERT leaves only this helper, not the test that called it. The test carries on after a failed
// send, so a later wait for the data may not end.
void SendText(Socket& socket, const std::string& text)
{
    int32_t sent = 0;
    ASSERT_EQ(socket.Send(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), 0, sent), 0);
    ASSERT_EQ(sent, int32_t(text.size()));
}
}

TEST(Socket, LoopbackEchoWithEndPointsAndAvailable)
{
    Connection connection;
    SocketEndPoint local;
    SocketEndPoint remote;
    ASSERT_EQ(connection.server->GetLocalEndPoint(local), 0);
    ASSERT_EQ(connection.client->GetRemoteEndPoint(remote), 0);
    EXPECT_EQ(local.family, kEndPointIPv4);
    EXPECT_EQ(local.address, kLoopback);
    // An accepted socket keeps the listener's port, so the server's local port, the client's
    // remote port and the listener's port are all the same number.
    EXPECT_EQ(local.port, connection.listener.endPoint.port);
    EXPECT_EQ(remote.port, local.port);

    SendText(*connection.client, "hello");
    // The second field asks for events and the third receives them. Event 1 is readability, and a
    // time-out of -1 waits without limit. Without this wait, Available could run before the bytes
    // arrive and count 0.
    SocketPollEntry entry{connection.server.get(), 1, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    int32_t available = 0;
    ASSERT_EQ(connection.server->Available(available), 0);
    EXPECT_EQ(available, 5);
    EXPECT_EQ(Received(*connection.server, 16), "hello");
    SendText(*connection.server, "back");
    EXPECT_EQ(Received(*connection.client, 16), "back");
}

TEST(Socket, ScatterGatherTransfersFillTheBuffersInOrder)
{
    Connection connection;
    uint8_t first[] = {'a', 'b'};
    uint8_t second[] = {'c', 'd', 'e'};
    const SocketBuffer out[] = {{2, first}, {3, second}};
    int32_t sent = 0;
    ASSERT_EQ(connection.client->SendBuffers(out, 2, 0, sent), 0);
    EXPECT_EQ(sent, 5);
    uint8_t head[3] = {};
    uint8_t tail[2] = {};
    // Cut differently from the sending side, so that buffer borders cannot carry over: "ab" and
    // "cde" go out, "abc" and "de" come in.
    const SocketBuffer in[] = {{3, head}, {2, tail}};
    // One send on loopback arrives whole: once readable, all five bytes are there.
    SocketPollEntry entry{connection.server.get(), 1, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    int32_t received = 0;
    ASSERT_EQ(connection.server->ReceiveBuffers(in, 2, 0, received), 0);
    EXPECT_EQ(received, 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head), 3) + std::string(reinterpret_cast<char*>(tail), 2), "abcde");
}

TEST(Socket, FlagsOutsideTheAcceptedSetAreRefusedBeforeAnyPlatformCall)
{
    // A closed socket shows that nothing reached the platform: it would fail with 10038.
    SocketPtr closed(Socket::Create());
    uint8_t buffer[4];
    // Starts at -1 so that the 0 expected below proves the refused call wrote the count.
    int32_t count = -1;
    EXPECT_EQ(closed->Receive(buffer, 4, 0x20, count), 1);
    EXPECT_EQ(closed->GetLastError(), kSocketErrorOperationNotSupported);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(closed->Send(buffer, 4, 0x10000, count), 1);
    EXPECT_EQ(closed->GetLastError(), kSocketErrorOperationNotSupported);
    EXPECT_EQ(closed->Receive(buffer, 4, 0, count), 1);
    EXPECT_EQ(closed->GetLastError(), 10038);
    EXPECT_EQ(LastError::Get(), 10038) << "platform failures reach the thread's last error";
}

TEST(Socket, ZeroBytesAreEndOfStreamUntilTheReceivingSideIsShutDown)
{
    Connection connection;
    // Shutting down the sending side (1) lets the peer's receive succeed with 0 bytes, the normal
    // end of a stream.
    ASSERT_EQ(connection.client->Shutdown(1), 0);
    EXPECT_EQ(Received(*connection.server, 8), "");

    Connection other;
    // Shutting down the socket's own receiving side (0) gives 0 bytes from the platform too, but
    // the layer reports that as an interrupted call. Only the earlier shutdown tells the two cases
    // apart.
    ASSERT_EQ(other.server->Shutdown(0), 0);
    uint8_t buffer[8];
    int32_t received = -1;
    EXPECT_EQ(other.server->Receive(buffer, 8, 0, received), 1);
    EXPECT_EQ(other.server->GetLastError(), kSocketErrorInterrupted);
    EXPECT_EQ(other.server->Receive(buffer, 0, 0, received), 0) << "a request of 0 bytes is no failure";
}

TEST(Socket, PollTimeOutsBelowAMillisecondDoNotWaitAndNegativeWaitsForAnEvent)
{
    Connection connection;
    SocketPollEntry entry{connection.server.get(), 1, 0};
    int32_t ready = -1;
    int32_t error = -1;
    // Nothing has been sent yet, so a time-out of 500, less than a millisecond, must end with
    // success and no ready socket.
    ASSERT_EQ(Socket::Poll(&entry, 1, 500, ready, error), 0);
    EXPECT_EQ(ready, 0);

    std::atomic<int32_t> waited{-1};
    // Declared after the connection and the result it captures by reference, so its destructor
    // joins the thread before either goes away.
    tavrectest::RuntimeThread poller([&] {
        SocketPollEntry wait{connection.server.get(), 1, 0};
        int32_t count = 0;
        int32_t failure = 0;
        Socket::Poll(&wait, 1, -1, count, failure);
        waited.store(wait.returnedEvents);
    });
    // May run before or after the other thread enters Poll; the byte stays unread, so the wait
    // ends in both orders.
    SendText(*connection.client, "x");
    // The result may be read only after the join: the starting value -1 also has bit 1 set, and
    // the thread stores the real events just before it returns.
    ASSERT_TRUE(poller.JoinWithin(10000));
    EXPECT_EQ(waited.load() & 1, 1);
}

TEST(Socket, PollOfAClosedSocketReportsNothingForIt)
{
    Connection connection;
    SendText(*connection.client, "x");
    SocketPtr closed(Socket::Create());
    // The closed socket comes first to show that it neither ends the call nor hides the readable
    // one behind it. The byte sent above is what lets the unlimited wait return.
    SocketPollEntry entries[] = {{closed.get(), 1, 0}, {connection.server.get(), 1, 0}};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(entries, 2, -1, ready, error), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(entries[0].returnedEvents, 0);
    EXPECT_EQ(entries[1].returnedEvents & 1, 1);
}

TEST(Socket, NonBlockingReceiveAndConnectReportWouldBlockAndInProgress)
{
    Connection connection;
    ASSERT_EQ(connection.server->SetBlocking(false), 0);
    uint8_t buffer[4];
    int32_t received = 0;
    EXPECT_EQ(connection.server->Receive(buffer, 4, 0, received), 1);
    EXPECT_EQ(connection.server->GetLastError(), kSocketErrorWouldBlock);
    // Received needs a blocking socket again, since the bytes may not have arrived when it is
    // called.
    ASSERT_EQ(connection.server->SetBlocking(true), 0);
    SendText(*connection.client, "ok");
    EXPECT_EQ(Received(*connection.server, 4), "ok");

    Listener listener;
    SocketPtr client = Open(kIPv4, kStream, 6);
    ASSERT_EQ(client->SetBlocking(false), 0);
    // A non-blocking connect returns 1 although nothing has gone wrong: 10036 says that the
    // attempt is still in progress.
    ASSERT_EQ(client->Connect(listener.endPoint), 1);
    EXPECT_EQ(client->GetLastError(), 10036);
    // Event 4 is writability, which a connecting socket reports once its attempt has ended.
    SocketPollEntry entry{client.get(), 4, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    EXPECT_EQ(entry.returnedEvents, 4);
    // No pending error reads as the socket's stored last error.
    int32_t pending = -1;
    int32_t unused = 0;
    // Option 4103 is the pending error. The platform has none after a successful connect, so the
    // 10036 stored by Connect is still what comes back.
    ASSERT_EQ(client->GetSocketOption(kSocketLevel, 4103, pending, unused), 0);
    EXPECT_EQ(pending, 10036);
    SocketEndPoint remote;
    // Having a remote end point is the proof of success here, because an unconnected socket fails
    // this call with 10057.
    ASSERT_EQ(client->GetRemoteEndPoint(remote), 0) << "connected";
    EXPECT_EQ(remote.port, listener.endPoint.port);
}

TEST(Socket, PendingErrorOfARefusedConnectIsTranslatedAndStored)
{
    uint16_t freePort;
    {
        Listener closedSoon;
        // Keeps the number while the listener closes at the end of the block. Nothing is listening
        // on that port afterwards, so connecting to it is refused.
        freePort = uint16_t(closedSoon.endPoint.port);
    }
    SocketPtr client = Open(kIPv4, kStream, 6);
    ASSERT_EQ(client->SetBlocking(false), 0);
    // The result is not checked: the refusal is taken from the pending error below, after the wait
    // for the attempt to end.
    client->Connect(IPv4(kLoopback, freePort));
    SocketPollEntry entry{client.get(), 4, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    int32_t pending = 0;
    int32_t unused = 0;
    // Reading the pending error also records it. The platform's refusal becomes 10061 in the
    // result, in the socket's last error and in the thread's last error.
    ASSERT_EQ(client->GetSocketOption(kSocketLevel, 4103, pending, unused), 0);
    EXPECT_EQ(pending, 10061);
    EXPECT_EQ(client->GetLastError(), 10061);
    EXPECT_EQ(LastError::Get(), 10061);
}

TEST(Socket, ReceiveTimeOutIsMillisecondsAndEndsAnIdleReceive)
{
    Connection connection;
    // 1500 is one second and a half, so the value survives the round trip only if both the whole
    // seconds and the fraction are converted.
    ASSERT_EQ(connection.server->SetSocketOption(kSocketLevel, 4102, 1500), 0);
    int32_t value = 0;
    int32_t unused = 0;
    ASSERT_EQ(connection.server->GetSocketOption(kSocketLevel, 4102, value, unused), 0);
    EXPECT_EQ(value, 1500);
    // One millisecond keeps the test short. The idle receive then fails with the same error as a
    // non-blocking one.
    ASSERT_EQ(connection.server->SetSocketOption(kSocketLevel, 4102, 1), 0);
    uint8_t buffer[4];
    int32_t received = 0;
    EXPECT_EQ(connection.server->Receive(buffer, 4, 0, received), 1);
    EXPECT_EQ(connection.server->GetLastError(), kSocketErrorWouldBlock);
}

TEST(Socket, OptionTranslations)
{
    SocketPtr socket = Open(kIPv4, kStream, 6);
    int32_t first = -1;
    int32_t second = -1;

    // -5 is the bitwise complement of 4, the reuse option, and -129 that of 128, the linger
    // option. Each negative number stands for the opposite of its partner, and both share one
    // platform setting.
    ASSERT_EQ(socket->SetSocketOption(kSocketLevel, -5, 1), 0);
    ASSERT_EQ(socket->GetSocketOption(kSocketLevel, 4, first, second), 0);
    EXPECT_EQ(first, 1) << "exclusive address use sets reuse address";
    ASSERT_EQ(socket->GetSocketOption(kSocketLevel, -5, first, second), 0);
    EXPECT_EQ(first, 0) << "and reads back as its negation";

    // Linger is the option with two results: whether it is on, and its seconds. The other options
    // here use the first result only.
    ASSERT_EQ(socket->SetSocketLinger(kSocketLevel, 128, true, 7), 0);
    ASSERT_EQ(socket->GetSocketOption(kSocketLevel, 128, first, second), 0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 7);
    ASSERT_EQ(socket->GetSocketOption(kSocketLevel, -129, first, second), 0);
    EXPECT_EQ(first, 0) << "do-not-linger with linger enabled";
    // Setting do-not-linger to 1 must switch linger off, which the next read of option 128 shows.
    ASSERT_EQ(socket->SetSocketOption(kSocketLevel, -129, 1), 0);
    ASSERT_EQ(socket->GetSocketOption(kSocketLevel, 128, first, second), 0);
    EXPECT_EQ(first, 0);

    // The byte form of do-not-linger takes exactly one byte; the same option with two bytes is an
    // invalid argument.
    const uint8_t two = 2;
    EXPECT_EQ(socket->SetSocketOptionBytes(kSocketLevel, -129, &two, 1), 0);
    const uint8_t pair[2] = {0, 0};
    EXPECT_EQ(socket->SetSocketOptionBytes(kSocketLevel, -129, pair, 2), 1);
    EXPECT_EQ(socket->GetLastError(), kSocketErrorInvalidArgument);

    ASSERT_EQ(socket->SetSocketOption(6, 1, 1), 0);
    ASSERT_EQ(socket->GetSocketOption(6, 1, first, second), 0);
    // Compared with 0 and not 1, since a platform may report an enabled flag as any other value.
    EXPECT_NE(first, 0) << "TCP no-delay";

    EXPECT_EQ(socket->GetSocketOption(0, 14, first, second), 0) << "do not fragment has no platform option";
    EXPECT_EQ(first, 0);
    EXPECT_EQ(socket->SetSocketOption(0, 14, 1), 0);

    // Pairs of level and option that have no translation. Reading and setting must both refuse
    // them.
    const int32_t refused[][2] = {{kSocketLevel, 64}, {kSocketLevel, 3}, {41, 1}, {6, 2}, {0, 5}};
    for (const auto& option : refused)
    {
        EXPECT_EQ(socket->GetSocketOption(option[0], option[1], first, second), 1) << option[0] << "/" << option[1];
        EXPECT_EQ(socket->GetLastError(), kSocketErrorOptionNotSupported);
        EXPECT_EQ(socket->SetSocketOption(option[0], option[1], 1), 1);
    }

    uint8_t bytes[4] = {};
    int32_t length = 4;
    // The byte form hands out the platform's value untranslated: a stream socket reads as
    // SOCK_STREAM, not as the 0 that Open takes for it.
    ASSERT_EQ(socket->GetSocketOptionBytes(kSocketLevel, 4104, bytes, length), 0);
    int32_t type = 0;
    std::memcpy(&type, bytes, 4);
    EXPECT_EQ(type, SOCK_STREAM);
}

TEST(Socket, DatagramsCarryTheSendersAddress)
{
    SocketPtr receiver = Open(kIPv4, kDatagram, 17);
    SocketPtr sender = Open(kIPv4, kDatagram, 17);
    ASSERT_EQ(receiver->Bind(IPv4(kLoopback, 0)), 0);
    // Binding the sender as well gives it a known port, to be compared with the one the receiver
    // reports.
    ASSERT_EQ(sender->Bind(IPv4(kLoopback, 0)), 0);
    SocketEndPoint to;
    SocketEndPoint senderAddress;
    ASSERT_EQ(receiver->GetLocalEndPoint(to), 0);
    ASSERT_EQ(sender->GetLocalEndPoint(senderAddress), 0);
    int32_t sent = 0;
    ASSERT_EQ(sender->SendTo(reinterpret_cast<const uint8_t*>("dgram"), 5, 0, to, sent), 0);
    uint8_t buffer[16];
    SocketEndPoint from;
    int32_t received = 0;
    // One receive takes one datagram, so the 16-byte buffer ends up with exactly the 5 bytes of
    // the send.
    ASSERT_EQ(receiver->RecvFrom(buffer, 16, 0, from, received), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(received)), "dgram");
    EXPECT_EQ(from.family, kEndPointIPv4);
    EXPECT_EQ(from.address, kLoopback);
    EXPECT_EQ(from.port, senderAddress.port);

    // Sharing an address on a datagram socket shares the port too.
    ASSERT_EQ(receiver->SetSocketOption(kSocketLevel, 4, 1), 0);
    int reusePort = 0;
    socklen_t size = sizeof(reusePort);
    // Asked of the platform through the descriptor, because it is the platform's port setting that
    // matters here, not the layer's view of it.
    ASSERT_EQ(getsockopt(int(receiver->GetDescriptor()), SOL_SOCKET, SO_REUSEPORT, &reusePort, &size), 0);
    EXPECT_EQ(reusePort, 1);
}

TEST(Socket, LocalSocketsConnectByPath)
{
    char directory[] = "/tmp/tavrec-socket-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the text must be a writable array. A
    // fresh directory also ensures the socket path does not exist yet, as binding needs.
    ASSERT_NE(mkdtemp(directory), nullptr);
    SocketEndPoint path;
    path.family = kEndPointLocal;
    path.path = std::string(directory) + "/s";
    {
        // The sockets live in an inner block, so they are released before the path is removed
        // below.
        SocketPtr server = Open(kLocal, kStream);
        ASSERT_EQ(server->Bind(path), 0) << server->GetLastError();
        ASSERT_EQ(server->Listen(1), 0);
        SocketPtr client = Open(kLocal, kStream);
        ASSERT_EQ(client->Connect(path), 0) << client->GetLastError();
        SocketEndPoint remote;
        ASSERT_EQ(client->GetRemoteEndPoint(remote), 0);
        EXPECT_EQ(remote.family, kEndPointLocal);
        EXPECT_EQ(remote.path, path.path);
        Socket* accepted = nullptr;
        ASSERT_EQ(server->Accept(&accepted), 0);
        SocketPtr end(accepted);
        SendText(*client, "local");
        EXPECT_EQ(Received(*end, 8), "local");
    }
    SocketEndPoint tooLong;
    tooLong.family = kEndPointLocal;
    // 200 characters do not fit the platform's fixed-size local address, and the layer must refuse
    // them instead of cutting the path short.
    tooLong.path = std::string(200, 'x');
    SocketPtr socket = Open(kLocal, kStream);
    EXPECT_EQ(socket->Bind(tooLong), 1);
    EXPECT_EQ(socket->GetLastError(), kSocketErrorInvalidArgument);
    // Binding created a file at this path. It has to go first, since rmdir removes only an empty
    // directory.
    unlink(path.path.c_str());
    rmdir(directory);
}

TEST(Socket, IPv6LoopbackTransfersAndPollsButHasNoEndPoint)
{
    SocketPtr made = Open(kIPv6, kStream, 6);
    EXPECT_FALSE(made->IsClosed());
    // The layer opens IPv6 sockets but its end points cannot describe them, so binding is refused
    // by family. The rest of the test therefore sets up its connection with platform calls.
    EXPECT_EQ(made->Bind(SocketEndPoint{}), 1);
    EXPECT_EQ(made->GetLastError(), kSocketErrorFamilyNotSupported);

    const int listener = socket(AF_INET6, SOCK_STREAM, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    // The port was left at 0 for bind. This call writes the chosen one back into address, which
    // connect then uses.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int client = socket(AF_INET6, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
    // Puts the accepted descriptor into a layer socket. An accepted connection does not depend on
    // the listening socket, so that one can be closed right away.
    SocketPtr server(Socket::Adopt(accept(listener, nullptr, nullptr)));
    close(listener);
    ASSERT_EQ(send(client, "six", 3, 0), 3);
    SocketPollEntry entry{server.get(), 1, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    EXPECT_EQ(Received(*server, 8), "six");
    SocketEndPoint endPoint;
    EXPECT_EQ(server->GetLocalEndPoint(endPoint), 1);
    EXPECT_EQ(server->GetLastError(), kSocketErrorFamilyNotSupported);
    close(client);
}

TEST(Socket, DisconnectKeepsTheDescriptorNumberUnconnected)
{
    Connection connection;
    // Remembered first, because the number has to be the same after Disconnect although the
    // connection behind it is gone.
    const int64_t descriptor = connection.client->GetDescriptor();
    ASSERT_EQ(connection.client->Disconnect(), 0);
    EXPECT_EQ(connection.client->GetDescriptor(), descriptor);
    SocketEndPoint remote;
    EXPECT_EQ(connection.client->GetRemoteEndPoint(remote), 1);
    EXPECT_EQ(connection.client->GetLastError(), 10057);
    EXPECT_EQ(Received(*connection.server, 4), "") << "the peer sees the end of the stream";
}

TEST(Socket, CloseMarksClosedAndClearsTheLastError)
{
    Connection connection;
    uint8_t byte = 0;
    int32_t count = 0;
    // The refused flag 0x20 leaves an error behind without touching the connection, so the 0 after
    // Close shows that Close cleared it.
    connection.client->Receive(&byte, 1, 0x20, count);
    ASSERT_NE(connection.client->GetLastError(), 0);
    EXPECT_EQ(connection.client->Close(), 0);
    EXPECT_TRUE(connection.client->IsClosed());
    EXPECT_EQ(connection.client->GetLastError(), 0);
    EXPECT_EQ(connection.client->GetDescriptor(), -1);
    EXPECT_EQ(Received(*connection.server, 4), "") << "closing ends the connection at once";
}

TEST(Socket, OpenRefusesWhatThePlatformRefuses)
{
    SocketPtr socket(Socket::Create());
    EXPECT_EQ(socket->Open(9, kStream, 0), 1) << "a family index outside the table";
    EXPECT_EQ(socket->GetLastError(), kSocketErrorFamilyNotSupported);
    EXPECT_EQ(socket->Open(kIPv4, kStream, 99), 1) << "a protocol outside the accepted set";
    EXPECT_TRUE(socket->IsClosed());
    // The two refusals above leave the object closed but usable, so it can still be opened once.
    ASSERT_EQ(socket->Open(kIPv4, kStream, 0), 0);
    EXPECT_EQ(socket->Open(kIPv4, kStream, 0), 1) << "an open socket is not opened again";
    EXPECT_EQ(socket->GetLastError(), kSocketErrorInvalidArgument);
}

TEST(Socket, IoctlPassesOnlyIntegerCommands)
{
    Connection connection;
    SendText(*connection.client, "abc");
    SocketPollEntry entry{connection.server.get(), 1, 0};
    int32_t ready = 0;
    int32_t error = 0;
    ASSERT_EQ(Socket::Poll(&entry, 1, -1, ready, error), 0);
    uint8_t input[4] = {};
    uint8_t output[8] = {};
    int32_t written = -1;
    // Takes the platform's own command number. With 4 bytes in and 8 out, only 4 are written, and
    // they hold the count of unread bytes, 3 for "abc".
    ASSERT_EQ(connection.server->Ioctl(FIONREAD, input, 4, output, 8, written), 0);
    EXPECT_EQ(written, 4) << "the smaller of the two lengths";
    int32_t unread = 0;
    std::memcpy(&unread, output, 4);
    EXPECT_EQ(unread, 3);
    ASSERT_EQ(connection.server->Ioctl(FIONREAD, nullptr, 0, output, 8, written), 0);
    EXPECT_EQ(written, 0) << "nothing is copied without input";
    // This command works on a structure holding a pointer, not on an integer, so it is refused.
    EXPECT_EQ(connection.server->Ioctl(int32_t(SIOCGIFCONF), input, 4, output, 8, written), 1);
    EXPECT_EQ(connection.server->GetLastError(), kSocketErrorOperationNotSupported);
}

TEST(Socket, SendFileSendsHeadFileAndTail)
{
    char path[] = "/tmp/tavrec-sendfile-XXXXXX";
    const int file = mkstemp(path);
    ASSERT_GE(file, 0);
    // Larger than the 65536 bytes the reader asks for at a time, so the file can arrive only in
    // several parts.
    const std::string body(100000, 'f');
    ASSERT_EQ(write(file, body.data(), body.size()), ssize_t(body.size()));
    close(file);
    Connection connection;
    std::string all;
    // Has to read while SendFile runs: the sender may block once the socket buffers are full, and
    // nobody else would empty them.
    tavrectest::RuntimeThread reader([&] {
        for (;;)
        {
            const std::string part = Received(*connection.server, 65536);
            if (part.empty())
                return;
            all += part;
        }
    });
    const uint8_t head[] = {'<'};
    const uint8_t tail[] = {'>'};
    EXPECT_EQ(connection.client->SendFile(path, head, 1, tail, 1), 0);
    // Ends the stream. Without it the reader would wait for more data and the join would fail.
    connection.client->Shutdown(1);
    // The text is shared without a lock, so it may be looked at only after the reader has
    // finished.
    ASSERT_TRUE(reader.JoinWithin(10000));
    EXPECT_EQ(all, "<" + body + ">");
    EXPECT_EQ(connection.client->SendFile("/nonexistent/file", nullptr, 0, nullptr, 0), 1);
    EXPECT_EQ(connection.client->GetLastError(), 10061) << "a missing file";
    unlink(path);
}

namespace
{
// Global because the backend is a table of plain function pointers, which cannot carry state of
// their own.
std::vector<InterfaceAddress> g_Interfaces;
bool ScriptedHostName(std::string& name)
{
    name = "scripted-host";
    return true;
}
// Knows two names and gives both the address 10.0.0.5. That address matches none of the scripted
// interfaces, so an answer shows which source it came from.
bool ScriptedLookUpName(const std::string& name, std::string& canonical, std::vector<uint32_t>& addresses)
{
    if (name != "scripted-host" && name != "other-host")
        return false;
    canonical = name + ".example";
    addresses = {0x0A000005};
    return true;
}
bool NoReverseEntry(uint32_t, std::string&)
{
    return false;
}
std::vector<InterfaceAddress> ScriptedInterfaces()
{
    return g_Interfaces;
}
const DnsBackend kScripted{&ScriptedHostName, &ScriptedLookUpName, &NoReverseEntry, &ScriptedInterfaces};

// Fills the interface list before installing the backend that reads it, and passes null at the end
// of the block so the script does not reach later tests. There is one list, so two of these must
// not be alive together.
struct ScriptedDns
{
    explicit ScriptedDns(std::vector<InterfaceAddress> interfaces)
    {
        g_Interfaces = std::move(interfaces);
        Dns::SetBackend(&kScripted);
    }
    ~ScriptedDns() { Dns::SetBackend(nullptr); }
};

using Texts = std::vector<std::string>;
}

TEST(Dns, LocalhostAndNumericAddressesResolveThroughThePlatform)
{
    HostEntry entry;
    ASSERT_EQ(Dns::GetHostByName("localhost", entry), 0);
    EXPECT_EQ(entry.name, "localhost");
    // The answer holds IPv4 addresses only, so an IPv6 entry for localhost on the machine must not
    // appear.
    EXPECT_EQ(entry.addresses, Texts{"127.0.0.1"});
    ASSERT_EQ(Dns::GetHostByName("127.0.0.1", entry), 0);
    EXPECT_EQ(entry.addresses, Texts{"127.0.0.1"});
    ASSERT_EQ(Dns::GetHostByAddr("127.0.0.1", entry), 0);
    EXPECT_EQ(entry.name, "localhost");
    EXPECT_EQ(entry.addresses, Texts{"127.0.0.1"});
    std::string name;
    EXPECT_EQ(Dns::GetHostName(name), 0);
    EXPECT_FALSE(name.empty());
}

TEST(Dns, AddressTextMustBeDottedIPv4)
{
    HostEntry entry;
    // Too few parts, too many parts, a part above 255, IPv6, a name, and a trailing blank: none of
    // them may be accepted or looked up.
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "::1", "localhost", "1.2.3.4 "})
        EXPECT_EQ(Dns::GetHostByAddr(text, entry), 1) << text;
    // The length of 8 keeps the zero byte after the 7 characters. Read as a C string the text
    // would be a valid address, so the check has to use the whole length.
    EXPECT_EQ(Dns::GetHostByAddr(std::string("1.2.3.4\0", 8), entry), 1);
}

TEST(Dns, AddressWithoutReverseEntryAnswersWithItsText)
{
    ScriptedDns dns({});
    HostEntry entry;
    ASSERT_EQ(Dns::GetHostByAddr("10.0.0.1", entry), 0);
    EXPECT_EQ(entry.name, "10.0.0.1");
    EXPECT_TRUE(entry.aliases.empty());
    EXPECT_EQ(entry.addresses, Texts{"10.0.0.1"});
}

TEST(Dns, LocalNamesAnswerWithTheInterfacesThatAreUp)
{
    HostEntry entry;
    {
        // The flag marks a loop-back interface. The empty name stands for the local host, and
        // loop-back is the answer when nothing else is up.
        ScriptedDns dns({{0x7F000001, true}});
        ASSERT_EQ(Dns::GetHostByName("", entry), 0);
        EXPECT_EQ(entry.addresses, Texts{"127.0.0.1"}) << "only the loop-back interface is up";
    }
    {
        ScriptedDns dns({{0x7F000001, true}, {0xC0A80102, false}, {0x0A000002, false}});
        ASSERT_EQ(Dns::GetHostByName("scripted-host", entry), 0);
        EXPECT_EQ(entry.name, "scripted-host.example");
        EXPECT_EQ(entry.addresses, (Texts{"192.168.1.2", "10.0.0.2"})) << "loop-back dropped, interface order kept";
        ASSERT_EQ(Dns::GetHostByName("other-host", entry), 0);
        EXPECT_EQ(entry.addresses, Texts{"10.0.0.5"}) << "another host's own addresses";
        EXPECT_EQ(Dns::GetHostByName("unknown-host", entry), 1);
    }
    {
        ScriptedDns dns({});
        ASSERT_EQ(Dns::GetHostByName("", entry), 0);
        EXPECT_EQ(entry.addresses, Texts{"127.0.0.1"}) << "no interface up";
        ASSERT_EQ(Dns::GetHostByName("scripted-host", entry), 0);
        EXPECT_EQ(entry.addresses, Texts{"10.0.0.5"});
    }
}

// Resolvers with static buffers let concurrent lookups overwrite each other's answers.
TEST(DnsConcurrency, ConcurrentLookupsEachGetTheirOwnAnswer)
{
    constexpr int kThreads = 4;
    std::atomic<int> wrong{0};
    std::vector<std::unique_ptr<tavrectest::RuntimeThread>> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.push_back(std::make_unique<tavrectest::RuntimeThread>([t, &wrong] {
            for (int i = 0; i < 50; ++i)
            {
                const std::string text = "10.0." + std::to_string(t) + "." + std::to_string(i);
                HostEntry entry;
                if (Dns::GetHostByName(text, entry) != 0 || entry.addresses != Texts{text})
                    wrong.fetch_add(1);
            }
        }));
    // Destroying the wrappers joins their threads, so the count is final when it is read.
    threads.clear();
    EXPECT_EQ(wrong.load(), 0);
}
