/*
 * Serves the managed socket and DNS calls by checking and converting their arguments, calling the
 * os layer and converting what comes back. A typical call runs Usable, which clears the error and
 * rejects a null socket, then EndPointOf or BytesOf for its arguments, then the layer, whose
 * result goes to Succeeded to fetch the code from that same socket. Socket_internal and
 * Accept_internal hand out raw socket pointers that managed code holds as IntPtr handles, and
 * Close_internal gives them up. The table at the end ties each managed signature to its routine.
 */
#include "libtavrec/icalls/SocketCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/SocketAddressData.h"
#include "libtavrec/os/Dns.h"
#include "libtavrec/os/Socket.h"
#include "libtavrec/os/ThreadLocalSlot.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/system/Sockets.h"

#include <cstring>
#include <string>
#include <vector>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using os::Socket;
using system::IPAddress;
using system::SocketAddress;
using system::LingerOption;
using system::MulticastOption;

constexpr int32_t kNotSocket = 10038;
constexpr int32_t kIoctlNonBlocking = 21537;
// These option names decide which managed object an option travels in: 12 and 13 take a
// MulticastOption, 128 a LingerOption.
constexpr int32_t kOptionAddMembership = 12;
constexpr int32_t kOptionDropMembership = 13;
constexpr int32_t kOptionLinger = 128;
constexpr int32_t kTransmitDisconnect = 1;

static_assert(sizeof(system::SocketBufferRecord) == sizeof(os::SocketBuffer), "WSABUF is the socket layer's buffer pair");

// Clears the error; false with 10038 when there is no socket to work on.
bool Usable(Socket* socket, int32_t* error)
{
    *error = 0;
    if (socket != nullptr)
        return true;
    *error = kNotSocket;
    return false;
}

// Sets the error from the socket when the layer failed.
bool Succeeded(Socket* socket, int32_t result, int32_t* error)
{
    // Success leaves the error as it is, so the 0 a caller sees comes from the clearing done
    // before the layer was called.
    if (result == 0)
        return true;
    *error = socket->GetLastError();
    return false;
}

// The bytes [offset, offset + count) of a byte array, or null when they do not lie within it.
uint8_t* BytesOf(TavrecArray* buffer, int32_t offset, int32_t count)
{
    // The sum is taken in 64 bits, so offset 2147483647 with count 1 is seen as out of range
    // instead of wrapping to a negative number. An empty range at the very end passes: offset 8,
    // count 0 in an array of 8 gives a non-null pointer to which nothing may be written.
    if (buffer == nullptr || offset < 0 || count < 0 || int64_t(offset) + count > buffer->maxLength)
        return nullptr;
    return static_cast<uint8_t*>(Array::GetElementAddress(buffer, 1, size_t(offset)));
}

// Goes together with LengthOf: an omitted array reaches the socket layer as a null pointer and
// length 0, so callers need no null check of their own.
uint8_t* DataOf(TavrecArray* bytes)
{
    return bytes != nullptr ? static_cast<uint8_t*>(Array::GetElementAddress(bytes, 1, 0)) : nullptr;
}

int32_t LengthOf(TavrecArray* bytes)
{
    return bytes != nullptr ? int32_t(bytes->maxLength) : 0;
}

// The end point of a SocketAddress; throws SystemException for malformed bytes, false with 10047
// for a family this layer cannot address.
bool EndPointOf(SocketAddress* address, os::SocketEndPoint& endPoint, int32_t* error)
{
    if (address == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("socketAddress"));
    // An address object without a byte array becomes null and length 0, which Parse reports as
    // malformed, so it throws as well.
    TavrecArray* data = address->data.Get();
    switch (SocketAddressData::Parse(DataOf(data), size_t(LengthOf(data)), endPoint))
    {
    case SocketAddressData::Outcome::Parsed:
        return true;
    case SocketAddressData::Outcome::FamilyNotSupported:
        *error = os::kSocketErrorFamilyNotSupported;
        return false;
    case SocketAddressData::Outcome::Malformed:
        break;
    }
    // Only the malformed case gets here. Throw does not come back, so the function needs no return
    // value after it.
    Exception::Throw(Exception::CreateSystem());
}

// A new SocketAddress of an end point (no constructor runs), or null for another family.
SocketAddress* ManagedAddress(const os::SocketEndPoint& endPoint)
{
    // An empty result is how Format says the family has no byte form; it is turned into null
    // before any managed object is allocated.
    const std::vector<uint8_t> bytes = SocketAddressData::Format(endPoint);
    if (bytes.empty())
        return nullptr;
    auto data = ArrayOf<uint8_t>::New(int32_t(bytes.size()));
    std::memcpy(data->Data(), bytes.data(), bytes.size());
    auto address = New<SocketAddress>();
    address->data = data;
    return address;
}

// An IPv4 address object's value in host order (its first dotted number sits in the lowest byte).
uint32_t HostOrderOf(IPAddress* address)
{
    const auto value = uint32_t(address->m_Address);
    return (value & 0xFF) << 24 | (value >> 8 & 0xFF) << 16 | (value >> 16 & 0xFF) << 8 | value >> 24;
}

// Copies the managed records into native pairs byte for byte, which is valid only while the two
// layouts match; the static_assert above checks their size. A null or empty array gives no pairs
// and skips the copy.
std::vector<os::SocketBuffer> BuffersOf(TavrecArray* buffers)
{
    std::vector<os::SocketBuffer> pairs(size_t(LengthOf(buffers)));
    if (!pairs.empty())
        std::memcpy(pairs.data(), Array::GetElementAddress(buffers, sizeof(os::SocketBuffer), 0),
                    pairs.size() * sizeof(os::SocketBuffer));
    return pairs;
}

// Fills all three outputs whatever the result, so a failed lookup still hands managed code the
// contents of the entry; only the return value tells success from failure.
bool HostResult(int32_t result, const os::HostEntry& entry, TavrecString** name, TavrecArray** aliases, TavrecArray** addresses)
{
    *name = ManagedString(entry.name);
    *aliases = ManagedStrings(entry.aliases);
    *addresses = ManagedStrings(entry.addresses);
    return result == 0;
}

// SelectMode 0, 1, 2 as poll events, and what of the returned events puts a socket in its list.
constexpr int16_t kModeEvents[] = {1, 4, 8};
// Event 8, the one asked for in error mode, counts in every mode: a socket in the read list that
// comes back with 8 alone is still reported there, so the caller's next read can surface the
// error.
constexpr int32_t kModeMasks[] = {1 | 8, 4 | 8, 8};
}

// Creates a socket and returns it as the handle for the other calls, or null with the error set.
// The numbers are checked in the order family, type, protocol and the first bad one decides the
// code: family 2 with type 6 reports the type.
Socket* SocketCalls::Socket_internal(int32_t family, int32_t type, int32_t protocol, int32_t* error)
{
    *error = 0;
    const int32_t familyIndex = SocketAddressData::FamilyIndex(family);
    const int32_t typeIndex = SocketAddressData::TypeIndex(type);
    const int32_t validProtocol = SocketAddressData::Protocol(protocol);
    if (familyIndex < 0)
        *error = os::kSocketErrorFamilyNotSupported;
    else if (typeIndex < 0)
        *error = os::kSocketErrorTypeNotSupported;
    else if (validProtocol < 0)
        *error = os::kSocketErrorProtocolNotSupported;
    if (*error != 0)
        return nullptr;
    Socket* socket = Socket::Create();
    // Succeeded reads the code from the socket, so the release has to come after it.
    if (!Succeeded(socket, socket->Open(familyIndex, typeIndex, validProtocol), error))
    {
        socket->Release();
        return nullptr;
    }
    return socket;
}

// Ends the life of a handle: it must not be passed to another call afterwards. Unlike the other
// calls, a null handle is no error here, and the close's own result is not reported.
void SocketCalls::Close_internal(Socket* socket, int32_t* error)
{
    *error = 0;
    if (socket == nullptr)
        return;
    // Close comes before Release because the object may be gone once this reference is dropped.
    socket->Close();
    socket->Release();
}

void SocketCalls::Blocking_internal(Socket* socket, bool blocking, int32_t* error)
{
    if (Usable(socket, error))
        Succeeded(socket, socket->SetBlocking(blocking), error);
}

void SocketCalls::Bind_internal(Socket* socket, SocketAddress* address, int32_t* error)
{
    os::SocketEndPoint endPoint;
    // The order matters: Usable clears the error before EndPointOf may set it. With a null socket
    // the address is never looked at, so a null address then gives 10038 and no exception.
    if (Usable(socket, error) && EndPointOf(address, endPoint, error))
        Succeeded(socket, socket->Bind(endPoint), error);
}

void SocketCalls::Connect_internal_real(Socket* socket, SocketAddress* address, int32_t* error)
{
    os::SocketEndPoint endPoint;
    if (Usable(socket, error) && EndPointOf(address, endPoint, error))
        Succeeded(socket, socket->Connect(endPoint), error);
}

void SocketCalls::Listen_internal(Socket* socket, int32_t backlog, int32_t* error)
{
    if (Usable(socket, error))
        Succeeded(socket, socket->Listen(backlog), error);
}

// Returns the accepted connection as a new handle, which needs its own Close_internal, or null
// when the socket is unusable. The blocking argument is not used; the mode set through
// Blocking_internal is what the layer goes by.
Socket* SocketCalls::Accept_internal(Socket* socket, int32_t* error, bool /*blocking*/)
{
    Socket* accepted = nullptr;
    if (Usable(socket, error))
        Succeeded(socket, socket->Accept(&accepted), error);
    return accepted;
}

void SocketCalls::Shutdown_internal(Socket* socket, int32_t how, int32_t* error)
{
    if (Usable(socket, error))
        Succeeded(socket, socket->Shutdown(how), error);
}

// The reuse argument has no effect on the call.
void SocketCalls::Disconnect_internal(Socket* socket, bool /*reuse*/, int32_t* error)
{
    if (Usable(socket, error))
        Succeeded(socket, socket->Disconnect(), error);
}

int32_t SocketCalls::Available_internal(Socket* socket, int32_t* error)
{
    // Starts at 0 so that a null socket reports no bytes along with its error.
    int32_t count = 0;
    if (Usable(socket, error))
        Succeeded(socket, socket->Available(count), error);
    return count;
}

int32_t SocketCalls::ReceiveBuffers_internal(Socket* socket, TavrecArray* buffers, int32_t flags, int32_t* error)
{
    int32_t received = 0;
    if (!Usable(socket, error))
        return 0;
    // The vector holds only address and length pairs; the received bytes go straight to the memory
    // those pairs point to.
    const std::vector<os::SocketBuffer> pairs = BuffersOf(buffers);
    Succeeded(socket, socket->ReceiveBuffers(pairs.data(), int32_t(pairs.size()), flags, received), error);
    return received;
}

int32_t SocketCalls::SendBuffers_internal(Socket* socket, TavrecArray* buffers, int32_t flags, int32_t* error)
{
    int32_t sent = 0;
    if (!Usable(socket, error))
        return 0;
    const std::vector<os::SocketBuffer> pairs = BuffersOf(buffers);
    Succeeded(socket, socket->SendBuffers(pairs.data(), int32_t(pairs.size()), flags, sent), error);
    return sent;
}

// Receives one message into a range of the array and replaces the address with the sender's. The
// range is checked before the socket, so a bad range returns 0 with error 0 even for a null
// socket.
int32_t SocketCalls::RecvFrom_internal(Socket* socket, TavrecArray* buffer, int32_t offset, int32_t count, int32_t flags,
                                       SocketAddress** address, int32_t* error)
{
    *error = 0;
    uint8_t* bytes = BytesOf(buffer, offset, count);
    if (bytes == nullptr)
        return 0;
    os::SocketEndPoint given;
    // The incoming address is converted only to check it: a null or malformed one throws and an
    // unsupported family ends the call, both before any data is taken from the socket.
    if (!Usable(socket, error) || !EndPointOf(*address, given, error))
        return 0;
    os::SocketEndPoint from;
    int32_t received = 0;
    Succeeded(socket, socket->RecvFrom(bytes, count, flags, from, received), error);
    *address = from.family == os::kEndPointNone ? nullptr : ManagedAddress(from);
    return received;
}

int32_t SocketCalls::SendTo_internal_real(Socket* socket, TavrecArray* buffer, int32_t offset, int32_t count, int32_t flags,
                                          SocketAddress* address, int32_t* error)
{
    *error = 0;
    // As in RecvFrom_internal, the range comes first: a bad one returns 0 with error 0, and
    // neither socket nor address is examined.
    const uint8_t* bytes = BytesOf(buffer, offset, count);
    if (bytes == nullptr)
        return 0;
    os::SocketEndPoint to;
    int32_t sent = 0;
    if (Usable(socket, error) && EndPointOf(address, to, error))
        Succeeded(socket, socket->SendTo(bytes, count, flags, to, sent), error);
    return sent;
}

SocketAddress* SocketCalls::LocalEndPoint_internal(Socket* socket, int32_t* error)
{
    os::SocketEndPoint endPoint;
    if (!Usable(socket, error) || !Succeeded(socket, socket->GetLocalEndPoint(endPoint), error))
        return nullptr;
    // Null with error 0 is possible here: the layer answered, but the end point's family is
    // neither IPv4 nor local. Callers must not take null alone as a failure.
    return ManagedAddress(endPoint);
}

SocketAddress* SocketCalls::RemoteEndPoint_internal(Socket* socket, int32_t* error)
{
    os::SocketEndPoint endPoint;
    if (!Usable(socket, error) || !Succeeded(socket, socket->GetRemoteEndPoint(endPoint), error))
        return nullptr;
    return ManagedAddress(endPoint);
}

void SocketCalls::GetSocketOption_obj_internal(Socket* socket, int32_t level, int32_t name, TavrecObjectHeader** value,
                                               int32_t* error)
{
    // Two numbers are enough for every option: linger uses both, as its switch and its seconds,
    // and the others only the first.
    int32_t first = 0;
    int32_t second = 0;
    // On failure the value is left as the caller passed it, so the error has to be read before the
    // value.
    if (!Usable(socket, error) || !Succeeded(socket, socket->GetSocketOption(level, name, first, second), error))
        return;
    if (name == kOptionLinger)
    {
        auto linger = New<LingerOption>();
        linger->enabled = first != 0;
        linger->seconds = second;
        *value = linger;
        return;
    }
    *value = Object::BoxValue(g_CoreClasses.int32Class, &first);
}

void SocketCalls::GetSocketOption_arr_internal(Socket* socket, int32_t level, int32_t name, TavrecArray** bytes, int32_t* error)
{
    if (!Usable(socket, error))
        return;
    // The caller's array sets the room for the answer and is filled in place; it is not replaced
    // by one of another size.
    int32_t length = LengthOf(*bytes);
    Succeeded(socket, socket->GetSocketOptionBytes(level, name, DataOf(*bytes), length), error);
}

// Three managed overloads meet here, told apart by which argument is set: a byte array wins, then
// an object, and the integer is used only when both are null. An object must fit its option name,
// otherwise the call ends with the invalid-argument code.
void SocketCalls::SetSocketOption_internal(Socket* socket, int32_t level, int32_t name, TavrecObjectHeader* value,
                                           TavrecArray* bytes, int32_t integer, int32_t* error)
{
    if (!Usable(socket, error))
        return;
    if (bytes != nullptr)
    {
        Succeeded(socket, socket->SetSocketOptionBytes(level, name, DataOf(bytes), LengthOf(bytes)), error);
        return;
    }
    if (value == nullptr)
    {
        Succeeded(socket, socket->SetSocketOption(level, name, integer), error);
        return;
    }
    if (name == kOptionAddMembership || name == kOptionDropMembership)
    {
        auto membership = As<MulticastOption>(value);
        // An object of another class, or one without a group, falls through to the
        // invalid-argument error at the end.
        if (membership != nullptr && membership->group.Get() != nullptr)
        {
            IPAddress* local = membership->local.Get();
            // Both addresses are passed in host order; 0 stands for no local address given, which
            // leaves the choice of interface to the system.
            Succeeded(socket,
                      socket->SetSocketMembership(level, name, HostOrderOf(membership->group.Get()),
                                                  local != nullptr ? HostOrderOf(local) : 0),
                      error);
            return;
        }
    }
    else if (name == kOptionLinger)
    {
        if (auto linger = As<LingerOption>(value))
        {
            Succeeded(socket, socket->SetSocketLinger(level, name, linger->enabled, linger->seconds), error);
            return;
        }
    }
    *error = os::kSocketErrorInvalidArgument;
}

// Returns the number of bytes written to output, or -1. For the refused non-blocking code the -1
// comes with error 0, so the return value has to be checked and not just the error.
int32_t SocketCalls::WSAIoctl(Socket* socket, int32_t code, TavrecArray* input, TavrecArray* output, int32_t* error)
{
    if (!Usable(socket, error))
        return -1;
    // Blocking mode is changed through Blocking_internal only, so the socket layer knows it.
    if (code == kIoctlNonBlocking)
        return -1;
    int32_t written = 0;
    if (!Succeeded(socket, socket->Ioctl(code, DataOf(input), LengthOf(input), DataOf(output), LengthOf(output), written), error))
        return -1;
    return written;
}

bool SocketCalls::Poll_internal(Socket* socket, int32_t mode, int32_t timeoutUs, int32_t* error)
{
    *error = 0;
    // The mode indexes kModeEvents below, so it is checked first; mode 3 gives the bad-address
    // code even when the socket is null.
    if (mode < 0 || mode > 2)
    {
        *error = os::kSocketErrorBadAddress;
        return false;
    }
    if (!Usable(socket, error))
        return false;
    os::SocketPollEntry entry{socket, kModeEvents[mode], 0};
    int32_t ready = 0;
    if (Socket::Poll(&entry, 1, timeoutUs, ready, *error) != 0)
        return false;
    // Any returned event counts, not only the one asked for, so a socket in error also ends a wait
    // for reading or writing. A time-out gives false with error 0.
    return ready > 0 && entry.returnedEvents != 0;
}

// Works in two passes over the same list. The first turns each socket into a poll entry with the
// events of its section, and the second walks the list again, in step with the entries, to copy
// the ready ones. For a, b, null, c, null, null with a and c ready, the result is a, null, c,
// null, null.
void SocketCalls::Select_internal(TavrecArray** sockets, int32_t timeoutUs, int32_t* error)
{
    *error = 0;
    TavrecArray* list = *sockets;
    if (list == nullptr)
        return;
    auto* elements = static_cast<TavrecObjectHeader**>(Array::GetElementAddress(list, sizeof(TavrecObjectHeader*), 0));
    const int32_t length = int32_t(list->maxLength);
    std::vector<os::SocketPollEntry> entries;
    int32_t mode = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (elements[i] == nullptr)
        {
            // Each null closes a section. Three are allowed, so the fourth is an error.
            if (++mode > 3)
            {
                *error = os::kSocketErrorBadAddress;
                return;
            }
            continue;
        }
        // A socket after the third null belongs to no section and would index past kModeEvents.
        if (mode > 2)
        {
            *error = os::kSocketErrorBadAddress;
            return;
        }
        // An element that is no socket object still gets an entry, with a null socket, because the
        // second pass matches entries to list elements by count alone.
        auto managed = As<system::Socket>(elements[i]);
        entries.push_back(os::SocketPollEntry{managed != nullptr ? managed->socket.Get() : nullptr, kModeEvents[mode], 0});
    }
    // A list of nulls only is left as it was and returns at once, whatever the time-out.
    if (entries.empty())
        return;
    int32_t ready = 0;
    if (Socket::Poll(entries.data(), int32_t(entries.size()), timeoutUs, ready, *error) != 0)
    {
        *sockets = nullptr;
        return;
    }
    // The ready sockets of each mode, then a null; the list holds every socket at most once per mode.
    TavrecArray* result = Array::AllocateOfArrayClass(list->klass, ready + 3);
    // Room for the ready sockets and three closing nulls; after a time-out ready is 0 and the
    // result is three nulls.
    auto* out = static_cast<TavrecObjectHeader**>(Array::GetElementAddress(result, sizeof(TavrecObjectHeader*), 0));
    int32_t written = 0;
    size_t entry = 0;
    mode = 0;
    for (int32_t i = 0; i < length; ++i)
    {
        if (elements[i] == nullptr)
        {
            // Nothing is stored for a closing null: a new array starts out null, so skipping the
            // slot is enough.
            if (mode < 3)
                ++written; // the list's closing null
            ++mode;
            continue;
        }
        // The entry counter moves for every non-null element, ready or not; advancing it only for
        // ready ones would pair later sockets with the wrong events.
        const int32_t events = entries[entry++].returnedEvents;
        // The bound keeps the write inside the result should more entries match than the poll
        // counted.
        if ((events & kModeMasks[mode]) != 0 && written < ready + 3)
            out[written++] = elements[i];
    }
    *sockets = result;
}

// Sends head, the file's contents and tail, either array being optional. There is no error
// argument, so every refusal or failure is just false.
bool SocketCalls::SendFile(Socket* socket, TavrecString* path, TavrecArray* head, TavrecArray* tail, int32_t options)
{
    // A path holding a 0 character is refused, as a C-style reader would stop at it and open
    // another file: "a\0b" would become "a".
    if (socket == nullptr || path == nullptr ||
        std::char_traits<char16_t>::find(path->chars, size_t(path->length), u'\0') != nullptr)
        return false;
    if (socket->SendFile(String::ToUtf8(path), DataOf(head), LengthOf(head), DataOf(tail), LengthOf(tail)) != 0)
        return false;
    // Options are bit flags and only this one is acted on. It runs after a complete send, and its
    // own outcome does not change the result.
    if ((options & kTransmitDisconnect) != 0)
        socket->Disconnect();
    return true;
}

// Reads the code from os::LastError, where the other calls ask the socket itself, so it also works
// when no socket is at hand.
int32_t SocketCalls::WSAGetLastError_internal()
{
    return os::LastError::Get();
}

bool SocketCalls::GetHostName_internal(TavrecString** name)
{
    std::string text;
    // The name is set on both paths, so managed code never sees an old value after a failure.
    if (os::Dns::GetHostName(text) != 0)
    {
        *name = nullptr;
        return false;
    }
    *name = ManagedString(text);
    return true;
}

bool SocketCalls::GetHostByName_internal(TavrecString* host, TavrecString** name, TavrecArray** aliases, TavrecArray** addresses)
{
    os::HostEntry entry;
    // A null host counts as a failed lookup without asking the resolver; the outputs then come
    // from an untouched entry.
    const int32_t result = host != nullptr ? os::Dns::GetHostByName(String::ToUtf8(host), entry) : 1;
    return HostResult(result, entry, name, aliases, addresses);
}

bool SocketCalls::GetHostByAddr_internal(TavrecString* address, TavrecString** name, TavrecArray** aliases, TavrecArray** addresses)
{
    os::HostEntry entry;
    // Same course as GetHostByName_internal, with the address as text, so a null one fails before
    // any lookup.
    const int32_t result = address != nullptr ? os::Dns::GetHostByAddr(String::ToUtf8(address), entry) : 1;
    return HostResult(result, entry, name, aliases, addresses);
}

// The keys carry parameter lists because names alone are ambiguous: Receive_internal and
// Send_internal each appear twice, once for byte arrays and once for WSABUF arrays. The byte-array
// forms go to the routines in vm::system, the others to this file. A key has to match its managed
// declaration exactly, so a changed signature there means a change here.
static const ImplementedCalls s_SocketCalls{
    {"System.Net.Sockets.Socket::Socket_internal(System.Net.Sockets.AddressFamily,System.Net.Sockets.SocketType,System.Net.Sockets.ProtocolType,System.Int32&)", Call(&SocketCalls::Socket_internal)},
    {"System.Net.Sockets.Socket::Close_internal(System.IntPtr,System.Int32&)", Call(&SocketCalls::Close_internal)},
    {"System.Net.Sockets.Socket::Blocking_internal(System.IntPtr,System.Boolean,System.Int32&)", Call(&SocketCalls::Blocking_internal)},
    {"System.Net.Sockets.Socket::Bind_internal(System.IntPtr,System.Net.SocketAddress,System.Int32&)", Call(&SocketCalls::Bind_internal)},
    {"System.Net.Sockets.Socket::Connect_internal_real(System.IntPtr,System.Net.SocketAddress,System.Int32&)", Call(&SocketCalls::Connect_internal_real)},
    {"System.Net.Sockets.Socket::Listen_internal(System.IntPtr,System.Int32,System.Int32&)", Call(&SocketCalls::Listen_internal)},
    {"System.Net.Sockets.Socket::Accept_internal(System.IntPtr,System.Int32&,System.Boolean)", Call(&SocketCalls::Accept_internal)},
    {"System.Net.Sockets.Socket::Shutdown_internal(System.IntPtr,System.Net.Sockets.SocketShutdown,System.Int32&)", Call(&SocketCalls::Shutdown_internal)},
    {"System.Net.Sockets.Socket::Disconnect_internal(System.IntPtr,System.Boolean,System.Int32&)", Call(&SocketCalls::Disconnect_internal)},
    {"System.Net.Sockets.Socket::Available_internal(System.IntPtr,System.Int32&)", Call(&SocketCalls::Available_internal)},
    {"System.Net.Sockets.Socket::Receive_internal(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.Net.Sockets.SocketFlags,System.Int32&)", Call(&system::Receive_internal)},
    {"System.Net.Sockets.Socket::Send_internal(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.Net.Sockets.SocketFlags,System.Int32&)", Call(&system::Send_internal)},
    {"System.Net.Sockets.Socket::Receive_internal(System.IntPtr,System.Net.Sockets.Socket/WSABUF[],System.Net.Sockets.SocketFlags,System.Int32&)", Call(&SocketCalls::ReceiveBuffers_internal)},
    {"System.Net.Sockets.Socket::Send_internal(System.IntPtr,System.Net.Sockets.Socket/WSABUF[],System.Net.Sockets.SocketFlags,System.Int32&)", Call(&SocketCalls::SendBuffers_internal)},
    {"System.Net.Sockets.Socket::RecvFrom_internal(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.Net.Sockets.SocketFlags,System.Net.SocketAddress&,System.Int32&)", Call(&SocketCalls::RecvFrom_internal)},
    {"System.Net.Sockets.Socket::SendTo_internal_real(System.IntPtr,System.Byte[],System.Int32,System.Int32,System.Net.Sockets.SocketFlags,System.Net.SocketAddress,System.Int32&)", Call(&SocketCalls::SendTo_internal_real)},
    {"System.Net.Sockets.Socket::LocalEndPoint_internal(System.IntPtr,System.Int32&)", Call(&SocketCalls::LocalEndPoint_internal)},
    {"System.Net.Sockets.Socket::RemoteEndPoint_internal(System.IntPtr,System.Int32&)", Call(&SocketCalls::RemoteEndPoint_internal)},
    {"System.Net.Sockets.Socket::GetSocketOption_obj_internal(System.IntPtr,System.Net.Sockets.SocketOptionLevel,System.Net.Sockets.SocketOptionName,System.Object&,System.Int32&)", Call(&SocketCalls::GetSocketOption_obj_internal)},
    {"System.Net.Sockets.Socket::GetSocketOption_arr_internal(System.IntPtr,System.Net.Sockets.SocketOptionLevel,System.Net.Sockets.SocketOptionName,System.Byte[]&,System.Int32&)", Call(&SocketCalls::GetSocketOption_arr_internal)},
    {"System.Net.Sockets.Socket::SetSocketOption_internal(System.IntPtr,System.Net.Sockets.SocketOptionLevel,System.Net.Sockets.SocketOptionName,System.Object,System.Byte[],System.Int32,System.Int32&)", Call(&SocketCalls::SetSocketOption_internal)},
    {"System.Net.Sockets.Socket::WSAIoctl(System.IntPtr,System.Int32,System.Byte[],System.Byte[],System.Int32&)", Call(&SocketCalls::WSAIoctl)},
    {"System.Net.Sockets.Socket::Poll_internal", Call(&SocketCalls::Poll_internal)},
    {"System.Net.Sockets.Socket::Select_internal(System.Net.Sockets.Socket[]&,System.Int32,System.Int32&)", Call(&SocketCalls::Select_internal)},
    {"System.Net.Sockets.Socket::SendFile(System.IntPtr,System.String,System.Byte[],System.Byte[],System.Net.Sockets.TransmitFileOptions)", Call(&SocketCalls::SendFile)},
    {"System.Net.Sockets.SocketException::WSAGetLastError_internal", Call(&SocketCalls::WSAGetLastError_internal)},
    {"System.Net.Dns::GetHostName_internal(System.String&)", Call(&SocketCalls::GetHostName_internal)},
    {"System.Net.Dns::GetHostByName_internal(System.String,System.String&,System.String[]&,System.String[]&)", Call(&SocketCalls::GetHostByName_internal)},
    {"System.Net.Dns::GetHostByAddr_internal(System.String,System.String&,System.String[]&,System.String[]&)", Call(&SocketCalls::GetHostByAddr_internal)},
};
}
