// The socket and name-resolution internal calls over loopback servers the tests start: managed
// SocketAddress bytes, option objects, Poll and Select lists, and the error out-argument.

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/SocketAddressData.h"
#include "libtavrec/icalls/SocketCalls.h"
#include "libtavrec/os/Dns.h"
#include "libtavrec/os/Socket.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/system/Sockets.h"
#include "tests/Tavrec/CollectorTestSupport.h"
#include "tests/Tavrec/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tavrec;
using namespace tavrec::vm;
using namespace tavrec::icalls;
using system::SocketAddress;

namespace
{
// Managed enumeration values, as the class library passes them, not the platform's own constants:
// IPv6 is 23 here whatever AF_INET6 is on the system.
constexpr int32_t kInterNetwork = 2;
constexpr int32_t kInterNetworkV6 = 23;
constexpr int32_t kStream = 1;
constexpr int32_t kDatagram = 2;
constexpr int32_t kTcp = 6;
constexpr int32_t kUdp = 17;

// Copies the bytes as they are, with no check of family or length, so tests can also build
// addresses that are too short or too long.
SocketAddress* Address(const std::vector<uint8_t>& bytes)
{
    auto data = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::memcpy(data->Data(), bytes.data(), bytes.size());
    auto address = New<SocketAddress>();
    address->data = data;
    return address;
}

// IPv4 address bytes: the family with its low byte first, the port with its high byte first, then
// 127.0.0.1. Port 8080 is 0x1F90 and becomes 0x1F, 0x90. Port 0 lets the system pick one when
// binding.
SocketAddress* Loopback(uint16_t port)
{
    return Address({2, 0, uint8_t(port >> 8), uint8_t(port), 127, 0, 0, 1});
}

// Reads the port back from bytes 2 and 3, high byte first: 0x1F and 0x90 give 8080. The address
// needs at least four bytes.
uint16_t PortOf(SocketAddress* address)
{
    return uint16_t(address->data->Data()[2] << 8 | address->data->Data()[3]);
}

// The caller owns the socket and has to pass it to Close. The error starts at -1 here and in the
// tests below, so a later 0 shows that the call wrote it.
os::Socket* NewSocket(int32_t type = kStream, int32_t protocol = kTcp)
{
    int32_t error = -1;
    os::Socket* socket = SocketCalls::Socket_internal(kInterNetwork, type, protocol, &error);
    EXPECT_NE(socket, nullptr);
    EXPECT_EQ(error, 0);
    return socket;
}

void Close(os::Socket* socket)
{
    int32_t error = -1;
    SocketCalls::Close_internal(socket, &error);
    EXPECT_EQ(error, 0);
}

// The array holds just the characters, without a terminating zero, so its length is the number of
// bytes to send.
ArrayOf<uint8_t>* Bytes(const std::string& text)
{
    auto array = ArrayOf<uint8_t>::New(int32_t(text.size()));
    std::memcpy(array->Data(), text.data(), text.size());
    return array;
}

// The array has no terminator, so the caller gives the count, which must not exceed the array's
// length.
std::string Text(ArrayOf<uint8_t>* array, int32_t count)
{
    return std::string(reinterpret_cast<const char*>(array->Data()), size_t(count));
}

// A listener on a loopback port the system picks and a client connected to it.
struct Connection
{
    os::Socket* listener = NewSocket();
    os::Socket* client = NewSocket();
    os::Socket* server = nullptr;
    // The order matters: binding to port 0 fixes a port, listening opens it, and only then can the
    // client be told which port to connect to.
    Connection()
    {
        int32_t error = -1;
        SocketCalls::Bind_internal(listener, Loopback(0), &error);
        EXPECT_EQ(error, 0);
        SocketCalls::Listen_internal(listener, 2, &error);
        EXPECT_EQ(error, 0);
        SocketAddress* bound = SocketCalls::LocalEndPoint_internal(listener, &error);
        EXPECT_NE(bound, nullptr);
        // Connecting before accepting works on one thread, because the system completes the
        // connection in the listener's queue and Accept then picks it up.
        SocketCalls::Connect_internal_real(client, Loopback(PortOf(bound)), &error);
        EXPECT_EQ(error, 0);
        server = SocketCalls::Accept_internal(listener, &error, true);
        EXPECT_NE(server, nullptr);
    }
    // All three sockets are closed here, so a test that uses a Connection must not close them
    // itself.
    ~Connection()
    {
        Close(server);
        Close(client);
        Close(listener);
    }
};

// A managed socket over a record the test owns (and closes): the wrapper's finaliser would close
// and free the record under its owner once a collection finds the wrapper dead, so it gives it up.
system::Socket* Managed(os::Socket* socket)
{
    auto managed = New<system::Socket>();
    managed->socket = socket;
    gc::SuppressFinalizer(managed);
    return managed;
}

std::vector<std::string> Strings(TavrecArray* array)
{
    std::vector<std::string> texts;
    // The cast checks nothing, so the array has to be one of strings.
    auto* strings = reinterpret_cast<ArrayOf<TavrecString*>*>(array);
    for (int32_t i = 0; i < strings->Length(); ++i)
        texts.push_back(String::ToUtf8(strings->Get(i)));
    return texts;
}
}

TEST(SocketCalls, EveryCallIsRegistered)
{
    // Some names carry a parameter list and some do not; the lookup has to find both forms.
    for (const char* name : {"System.Net.Sockets.Socket::Poll_internal", "System.Net.Sockets.SocketException::WSAGetLastError_internal",
                             "System.Net.Dns::GetHostName_internal(System.String&)",
                             "System.Net.Sockets.Socket::Receive_internal(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.Net.Sockets.SocketFlags,System.Int32&)",
                             "System.Net.Sockets.Socket::Send_internal(System.IntPtr,System.Net.Sockets.Socket/WSABUF[],System.Net.Sockets.SocketFlags,System.Int32&)"})
        EXPECT_NE(FindImplementedCall(name), nullptr) << name;
}

TEST(SocketCalls, LoopbackEchoThroughTheCalls)
{
    Connection connection;
    int32_t error = -1;
    // Offset 2 and count 4 select "ping" out of "xxping".
    EXPECT_EQ(system::Send_internal(connection.client, Bytes("xxping"), 2, 4, 0, &error), 4);
    EXPECT_EQ(error, 0);
    auto buffer = ArrayOf<uint8_t>::New(8);
    // Mode 0 waits for data to read and -1 sets no time limit. Without this wait, Available could
    // be asked before the bytes have reached the other end.
    EXPECT_TRUE(SocketCalls::Poll_internal(connection.server, 0, -1, &error));
    EXPECT_EQ(SocketCalls::Available_internal(connection.server, &error), 4);
    // Offset 1 and room for 7 end exactly at the array's length of 8. The four bytes land at
    // indexes 1 to 4, so the next check takes five bytes and drops the first.
    EXPECT_EQ(system::Receive_internal(connection.server, buffer, 1, 7, 0, &error), 4);
    EXPECT_EQ(Text(buffer, 5).substr(1), "ping");

    SocketAddress* remote = SocketCalls::RemoteEndPoint_internal(connection.server, &error);
    SocketAddress* local = SocketCalls::LocalEndPoint_internal(connection.client, &error);
    ASSERT_NE(remote, nullptr);
    ASSERT_NE(local, nullptr);
    ASSERT_EQ(remote->data->Length(), 8);
    // The server's remote end is the client's local end, so both report the same port.
    EXPECT_EQ(PortOf(remote), PortOf(local));
    EXPECT_EQ(std::vector<uint8_t>(remote->data->Data(), remote->data->Data() + 8)[4], 127);

    // Scatter-gather: two buffers out, one in.
    uint8_t first[] = {'a', 'b'};
    uint8_t second[] = {'c'};
    // The records hold raw pointers to the local arrays, which therefore have to stay alive until
    // the call returns. The result is the total over the records, 2 + 1 = 3.
    auto out = ArrayOf<system::SocketBufferRecord>::New(2);
    out->Data()[0].len = 2;
    out->Data()[0].buf = first;
    out->Data()[1].len = 1;
    out->Data()[1].buf = second;
    EXPECT_EQ(SocketCalls::SendBuffers_internal(connection.client, out, 0, &error), 3);
    uint8_t into[8] = {};
    auto in = ArrayOf<system::SocketBufferRecord>::New(1);
    in->Data()[0].len = 8;
    in->Data()[0].buf = into;
    EXPECT_TRUE(SocketCalls::Poll_internal(connection.server, 0, -1, &error));
    // A stream keeps no boundaries between the buffers sent, so one receiving buffer of 8 takes
    // "ab" and "c" together as three bytes.
    EXPECT_EQ(SocketCalls::ReceiveBuffers_internal(connection.server, in, 0, &error), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(into), 3), "abc");
}

TEST(SocketCalls, SocketInternalRefusesUnknownNumbersInOrder)
{
    struct Case
    {
        int32_t family, type, protocol, error;
    };
    // Each case shows which check comes first. With all three numbers bad the family is reported
    // (10047); with a good family and a bad type and protocol, the type (10044); the protocol
    // (10043) is reported only when the other two are good.
    const Case cases[] = {
        {99, 99, 99, 10047}, {kInterNetwork, 0, 99, 10044}, {kInterNetwork, 6, kTcp, 10044},
        {kInterNetwork, kStream, -1, 10043}, {kInterNetwork, kStream, 7, 10043},
    };
    for (const Case& c : cases)
    {
        int32_t error = -1;
        EXPECT_EQ(SocketCalls::Socket_internal(c.family, c.type, c.protocol, &error), nullptr);
        EXPECT_EQ(error, c.error) << c.family << " " << c.type << " " << c.protocol;
    }
}

TEST(SocketCalls, IPv6SocketsAreMadeButNotBoundHere)
{
    int32_t error = -1;
    os::Socket* socket = SocketCalls::Socket_internal(kInterNetworkV6, kStream, kTcp, &error);
    ASSERT_NE(socket, nullptr);
    EXPECT_EQ(error, 0);
    // An IPv6 address takes 28 bytes: family 2, port 2, flow 4, address 16, scope 4. The address
    // fills bytes 8 to 23, so a 1 in byte 23 is its last byte.
    std::vector<uint8_t> six(28, 0);
    six[0] = 23;
    six[23] = 1; // ::1
    SocketCalls::Bind_internal(socket, Address(six), &error);
    EXPECT_EQ(error, 10047);
    Close(socket);
}

TEST(SocketCalls, AddressBytesAreCheckedBeforeUse)
{
    os::Socket* socket = NewSocket();
    int32_t error = -1;
    // Bytes past the eighth are not read.
    SocketCalls::Bind_internal(socket, Address({2, 0, 0, 0, 127, 0, 0, 1, 9, 9, 9, 9, 9, 9, 9, 9}), &error);
    EXPECT_EQ(error, 0);
    // An IPv4 address needs eight bytes. Six, one or none raise a managed exception instead of
    // setting the error number.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{2, 0, 0, 0, 127, 0}, std::vector<uint8_t>{2}, std::vector<uint8_t>{}})
        EXPECT_EQ(ovrintest::ManagedExceptionOf([&] { SocketCalls::Connect_internal_real(socket, Address(bytes), &error); }),
                  "SystemException: ")
            << bytes.size();
    // Family 1 is a local path. After the two family bytes 255 path bytes remain, which is too
    // long and raises the same exception as an address that is too short.
    std::vector<uint8_t> longPath(257, 'p');
    longPath[0] = 1;
    longPath[1] = 0;
    EXPECT_EQ(ovrintest::ManagedExceptionOf([&] { SocketCalls::Connect_internal_real(socket, Address(longPath), &error); }),
              "SystemException: ");
    // An unknown family, in contrast, is reported through the error number, with no exception.
    SocketCalls::Connect_internal_real(socket, Address({29, 0, 0, 0}), &error);
    EXPECT_EQ(error, 10047);
    Close(socket);
}

TEST(SocketCalls, TransfersOutsideTheArrayMoveNothingWithoutError)
{
    Connection connection;
    auto buffer = ArrayOf<uint8_t>::New(15);
    int32_t error = -1;
    // Offset 10 plus count 10 is 20, past the 15 bytes of the array. Nothing was sent to this
    // socket, so the call must return before it reaches the blocking receive, or the test would
    // hang.
    EXPECT_EQ(system::Receive_internal(connection.server, buffer, 10, 10, 0, &error), 0);
    EXPECT_EQ(error, 0);
    SocketAddress* address = Loopback(1);
    // A negative offset is refused in the same way, and so is the send below, where 14 + 2 = 16 is
    // one byte too many.
    EXPECT_EQ(SocketCalls::RecvFrom_internal(connection.server, buffer, -1, 2, 0, &address, &error), 0);
    EXPECT_EQ(SocketCalls::SendTo_internal_real(connection.server, buffer, 14, 2, 0, address, &error), 0);
    EXPECT_EQ(error, 0);
}

TEST(SocketCalls, DatagramsThroughSendToAndRecvFrom)
{
    os::Socket* receiver = NewSocket(kDatagram, kUdp);
    os::Socket* sender = NewSocket(kDatagram, kUdp);
    int32_t error = -1;
    SocketCalls::Bind_internal(receiver, Loopback(0), &error);
    // The sender is bound too, so its port is known before it sends and can be compared with the
    // address the receiver reports.
    SocketCalls::Bind_internal(sender, Loopback(0), &error);
    SocketAddress* to = SocketCalls::LocalEndPoint_internal(receiver, &error);
    SocketAddress* from = SocketCalls::LocalEndPoint_internal(sender, &error);
    EXPECT_EQ(SocketCalls::SendTo_internal_real(sender, Bytes("udp!"), 0, 4, 0, to, &error), 4);
    auto buffer = ArrayOf<uint8_t>::New(8);
    // Starts with port 0, which no bound sender has, so the port check passes only if the call
    // replaced the address.
    SocketAddress* seen = Loopback(0);
    EXPECT_EQ(SocketCalls::RecvFrom_internal(receiver, buffer, 0, 8, 0, &seen, &error), 4);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Text(buffer, 4), "udp!");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(PortOf(seen), PortOf(from));

    // A failed receive leaves no address.
    SocketCalls::Blocking_internal(receiver, false, &error);
    EXPECT_EQ(SocketCalls::RecvFrom_internal(receiver, buffer, 0, 8, 0, &seen, &error), 0);
    // The only datagram was already taken and the socket no longer blocks, so the receive reports
    // that it would have to wait (10035).
    EXPECT_EQ(error, 10035);
    EXPECT_EQ(seen, nullptr);
    Close(sender);
    Close(receiver);
}

TEST(SocketCalls, PollModesAndTimeOuts)
{
    Connection connection;
    int32_t error = -1;
    // Valid modes start at 0, for reading; 3 and -1 lie outside the range and give 10014, which
    // sets them apart from a plain "not ready", where the error is 0.
    EXPECT_FALSE(SocketCalls::Poll_internal(connection.server, 3, 0, &error));
    EXPECT_EQ(error, 10014);
    EXPECT_FALSE(SocketCalls::Poll_internal(connection.server, -1, 0, &error));
    EXPECT_EQ(error, 10014);
    EXPECT_FALSE(SocketCalls::Poll_internal(connection.server, 0, 0, &error)) << "idle: not readable";
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(SocketCalls::Poll_internal(connection.server, 1, 0, &error)) << "writable";
}

TEST(SocketCalls, SelectReturnsTheReadyListsInTheirOrder)
{
    Connection connection;
    int32_t error = -1;
    EXPECT_EQ(system::Send_internal(connection.client, Bytes("r"), 0, 1, 0, &error), 1);
    // Waits until the byte has arrived, so that the server socket is certain to be readable when
    // Select looks at it.
    ASSERT_TRUE(SocketCalls::Poll_internal(connection.server, 0, -1, &error));
    system::Socket* a = Managed(connection.server);
    system::Socket* b = Managed(connection.client);
    // One array carries three lists, for reading, writing and errors, each ended by a null. Here
    // it is [a, null, b, null, null]: a is watched for reading, b for writing and nothing for
    // errors.
    auto list = ArrayOf<system::Socket*>::New(5);
    list->Set(0, a);
    list->Set(2, b);
    TavrecArray* sockets = list;
    SocketCalls::Select_internal(&sockets, -1, &error);
    EXPECT_EQ(error, 0);
    // The result is a new array put in place of the argument, with the same layout and array
    // class. Both sockets are ready, so its entries equal those passed in.
    ASSERT_NE(sockets, list);
    auto* result = reinterpret_cast<ArrayOf<system::Socket*>*>(sockets);
    ASSERT_EQ(result->Length(), 5);
    EXPECT_EQ(result->Get(0), a);
    EXPECT_EQ(result->Get(1), nullptr);
    EXPECT_EQ(result->Get(2), b);
    EXPECT_EQ(result->Get(3), nullptr);
    EXPECT_EQ(result->Get(4), nullptr);
    EXPECT_EQ(result->klass, list->klass);

    // Entries 0 to 2 are null and already end all three lists, so the null at 3 and the socket at
    // 4 belong to none. The call reports 10014 and leaves the caller's array in place.
    auto tooManyNulls = ArrayOf<system::Socket*>::New(5);
    tooManyNulls->Set(4, a);
    sockets = tooManyNulls;
    SocketCalls::Select_internal(&sockets, 0, &error);
    EXPECT_EQ(error, 10014);
    EXPECT_EQ(sockets, tooManyNulls);
}

namespace
{
// Out of line, so no copy of the wrappers stays in the test's frame.
__attribute__((noinline)) void DropWrappers(os::Socket* first, os::Socket* second)
{
    Managed(first);
    Managed(second);
}

using ovrintest::ClearStack;
}

TEST(SocketCalls, WrappersOverTheTestsRecordsLeaveThemToTheirOwner)
{
    Connection connection;
    DropWrappers(connection.server, connection.client);
    // The collector may take stale stack words for references, so they are overwritten before the
    // collection that should find the wrappers dead.
    ClearStack();
    gc::Collect(gc::GetMaxGeneration());
    // Finalisers are run here, so one still attached to a wrapper would have closed its socket
    // before the send below tries to use it.
    gc::InvokeFinalizers();
    int32_t error = -1;
    EXPECT_EQ(system::Send_internal(connection.client, Bytes("k"), 0, 1, 0, &error), 1);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(SocketCalls::Poll_internal(connection.server, 0, -1, &error));
}

TEST(SocketCalls, OptionObjects)
{
    os::Socket* socket = NewSocket();
    int32_t error = -1;
    auto linger = New<system::LingerOption>();
    linger->enabled = true;
    linger->seconds = 3;
    // This option takes its value as an object, so the integer argument is unused and passed as 0.
    // The value is read back into a new object and compared field by field.
    SocketCalls::SetSocketOption_internal(socket, 0xFFFF, 128, linger, nullptr, 0, &error);
    EXPECT_EQ(error, 0);
    TavrecObjectHeader* value = nullptr;
    SocketCalls::GetSocketOption_obj_internal(socket, 0xFFFF, 128, &value, &error);
    auto read = As<system::LingerOption>(value);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->enabled);
    EXPECT_EQ(read->seconds, 3);

    // An option with a plain integer value passes no object. Reading it gives a boxed Int32,
    // checked only to be positive because the system may settle on a size other than the 65536
    // asked for.
    SocketCalls::SetSocketOption_internal(socket, 0xFFFF, 4098, nullptr, nullptr, 65536, &error);
    EXPECT_EQ(error, 0);
    SocketCalls::GetSocketOption_obj_internal(socket, 0xFFFF, 4098, &value, &error);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->klass, g_CoreClasses.int32Class);
    EXPECT_GT(*static_cast<int32_t*>(Object::UnboxedData(value)), 0);

    SocketCalls::SetSocketOption_internal(socket, 0xFFFF, 4098, linger, nullptr, 0, &error);
    EXPECT_EQ(error, 10022) << "an option object of the wrong kind";
    // Level 0, option 12 joins a multicast group and needs a MulticastOption, so a linger object
    // is refused here as well.
    SocketCalls::SetSocketOption_internal(socket, 0, 12, linger, nullptr, 0, &error);
    EXPECT_EQ(error, 10022);

    auto bytes = ArrayOf<uint8_t>::New(4);
    TavrecArray* inOut = bytes;
    SocketCalls::GetSocketOption_arr_internal(socket, 0xFFFF, 4104, &inOut, &error);
    EXPECT_EQ(error, 0);
    // The result is read through the original pointer, so the call has to fill the caller's array
    // in place. The low byte comes first, and 1 is the stream type.
    EXPECT_EQ(bytes->Data()[0], 1) << "stream";

    SocketCalls::GetSocketOption_obj_internal(socket, 0xFFFF, 64, &value, &error);
    EXPECT_EQ(error, 10042);
    Close(socket);
}

TEST(SocketCalls, MulticastMembershipTakesTheAddressObjects)
{
    os::Socket* socket = NewSocket(kDatagram, kUdp);
    int32_t error = -1;
    auto group = New<system::IPAddress>();
    // The first part of the address sits in the lowest byte: 0x010000EF reads from the low end as
    // EF, 00, 00, 01, which is 239.0.0.1.
    group->m_Address = 0x010000EF; // 239.0.0.1
    auto local = New<system::IPAddress>();
    local->m_Address = 0x0100007F; // 127.0.0.1
    auto option = New<system::MulticastOption>();
    option->group = group;
    option->local = local;
    SocketCalls::SetSocketOption_internal(socket, 0, 12, option, nullptr, 0, &error);
    // A sandbox without multicast routes may refuse the join; the call must reach the platform.
    EXPECT_NE(error, 10022);
    // 10022 is the answer to an option object of the wrong kind and 10042 to an option that is not
    // supported, so neither may appear for a correct membership object.
    EXPECT_NE(error, 10042);
    Close(socket);
}

TEST(SocketCalls, IoctlNonBlockingRequestIsAnsweredWithoutTheSocketLayer)
{
    os::Socket* socket = NewSocket();
    int32_t error = -1;
    // The result is -1 for both requests, so only the error number tells them apart: 0 for the
    // request that is answered, 10045 for one that is not supported.
    EXPECT_EQ(SocketCalls::WSAIoctl(socket, 21537, nullptr, nullptr, &error), -1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(SocketCalls::WSAIoctl(socket, 0x12345, nullptr, nullptr, &error), -1);
    EXPECT_EQ(error, 10045);
    Close(socket);
}

TEST(SocketCalls, CallsWithoutASocketReportNotASocket)
{
    int32_t error = -1;
    SocketCalls::Listen_internal(nullptr, 1, &error);
    EXPECT_EQ(error, 10038);
    EXPECT_EQ(SocketCalls::Available_internal(nullptr, &error), 0);
    EXPECT_EQ(SocketCalls::LocalEndPoint_internal(nullptr, &error), nullptr);
    // Closing without a socket counts as success and sets the error to 0, unlike the calls above.
    SocketCalls::Close_internal(nullptr, &error);
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(SocketCalls::SendFile(nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(SocketCalls, LastErrorOfTheThreadFollowsPlatformFailures)
{
    os::Socket* socket = NewSocket();
    int32_t error = -1;
    // A socket that was never connected has no remote end, so the platform call fails with 10057.
    SocketAddress* remote = SocketCalls::RemoteEndPoint_internal(socket, &error);
    EXPECT_EQ(remote, nullptr);
    EXPECT_EQ(error, 10057);
    // Read before Close, since a later socket call could change the thread's last error.
    EXPECT_EQ(SocketCalls::WSAGetLastError_internal(), 10057);
    Close(socket);
}

namespace
{
bool ScriptedHostName(std::string& name)
{
    name = "calls-host";
    return true;
}
// Every forward lookup fails, as does every reverse lookup below, so the answers the test sees
// cannot come from a real name server.
bool NoName(const std::string&, std::string&, std::vector<uint32_t>&)
{
    return false;
}
bool NoReverse(uint32_t, std::string&)
{
    return false;
}
std::vector<os::InterfaceAddress> LoopbackOnly()
{
    // Addresses are numbers with the first part in the highest byte: 0x7F000001 is 127.0.0.1.
    return {{0x7F000001, true}};
}
// The backend is installed by pointer, so this object has to outlive its use, which its static
// lifetime ensures.
const os::DnsBackend kScripted{&ScriptedHostName, &NoName, &NoReverse, &LoopbackOnly};
}

TEST(SocketCalls, NameResolutionResultsAreManagedStrings)
{
    TavrecString* name = nullptr;
    TavrecArray* aliases = nullptr;
    TavrecArray* addresses = nullptr;
    // Runs before the scripted backend is installed, because that one fails every name lookup.
    ASSERT_TRUE(SocketCalls::GetHostByName_internal(String::FromUtf8("localhost"), &name, &aliases, &addresses));
    EXPECT_EQ(String::ToUtf8(name), "localhost");
    EXPECT_EQ(Strings(aliases), std::vector<std::string>{});
    EXPECT_EQ(Strings(addresses), std::vector<std::string>{"127.0.0.1"});
    EXPECT_FALSE(SocketCalls::GetHostByName_internal(nullptr, &name, &aliases, &addresses));

    os::Dns::SetBackend(&kScripted);
    // The reverse lookup fails, yet the call succeeds with the address text as both name and only
    // address. Text with three parts instead of four, as below, is not an address and fails.
    ASSERT_TRUE(SocketCalls::GetHostByAddr_internal(String::FromUtf8("10.0.0.1"), &name, &aliases, &addresses));
    EXPECT_EQ(String::ToUtf8(name), "10.0.0.1");
    EXPECT_EQ(Strings(addresses), std::vector<std::string>{"10.0.0.1"});
    EXPECT_FALSE(SocketCalls::GetHostByAddr_internal(String::FromUtf8("10.0.0"), &name, &aliases, &addresses));
    ASSERT_TRUE(SocketCalls::GetHostName_internal(&name));
    EXPECT_EQ(String::ToUtf8(name), "calls-host");
    ASSERT_TRUE(SocketCalls::GetHostByName_internal(String::FromUtf8(""), &name, &aliases, &addresses));
    EXPECT_EQ(Strings(addresses), std::vector<std::string>{"127.0.0.1"});
    // Takes the scripted backend out again, because it is shared state that later tests would
    // otherwise see.
    os::Dns::SetBackend(nullptr);
}

TEST(SocketAddressData, BytesRoundTripForBothFamilies)
{
    os::SocketEndPoint endPoint;
    // Port bytes 0x1F, 0x90 make 8080, and 192, 168, 0, 7 make 0xC0A80007. Formatting the parsed
    // end point has to give back the same eight bytes.
    const std::vector<uint8_t> ipv4{2, 0, 0x1F, 0x90, 192, 168, 0, 7};
    ASSERT_EQ(SocketAddressData::Parse(ipv4.data(), ipv4.size(), endPoint), SocketAddressData::Outcome::Parsed);
    EXPECT_EQ(endPoint.port, 8080);
    EXPECT_EQ(endPoint.address, 0xC0A80007u);
    EXPECT_EQ(SocketAddressData::Format(endPoint), ipv4);

    // Two family bytes, the path "/t" and a closing zero make 2 + 3 = 5 bytes. The zero is not
    // part of the parsed path, and Format adds it again.
    const std::vector<uint8_t> local{1, 0, '/', 't', 0};
    ASSERT_EQ(SocketAddressData::Parse(local.data(), local.size(), endPoint), SocketAddressData::Outcome::Parsed);
    EXPECT_EQ(endPoint.path, "/t");
    EXPECT_EQ(SocketAddressData::Format(endPoint), local) << "path length + 3 bytes";
}
