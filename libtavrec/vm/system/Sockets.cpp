/*
 * Implements managed sockets over os::Socket records, with IPv4 parsing and socket errors raised
 * as managed exceptions. A Begin call fills a SocketAsyncResult and queues it on the thread pool;
 * the worker delegate marks it done and runs its callback; the matching End call waits if it must
 * and throws a stored error. Socket::Send and the setters call the record directly, while
 * Receive_internal and Send_internal hand errors back through a pointer. These paths share the
 * connected flag: EndConnect alone sets it, and Close, a new connect and a failed connection clear
 * it.
 */
#include "libtavrec/vm/system/Sockets.h"

#include "libtavrec/icalls/SocketAddressData.h"
#include "libtavrec/os/ErrorCodes.h"
#include "libtavrec/os/Socket.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/SocketPolling.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/ThreadPool.h"

#include <arpa/inet.h>

#include <string>

namespace tavrec::vm::system
{
namespace
{
// The bytes [offset, offset + count) of the array through one socket-layer transfer.
template <class Transfer>
int32_t TransferBytes(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t* error, Transfer transfer)
{
    *error = 0;
    // The sum is taken in 64 bits so that it cannot wrap: offset 2147483647 with count 1 gives
    // 2147483648 and is refused, where 32 bits could turn negative and pass.
    if (buffer == nullptr || offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->Length())
        return 0;
    if (handle == nullptr)
    {
        *error = kSocketErrorConnectionAborted;
        return 0;
    }
    int32_t moved = 0;
    // A nonzero result means failure, and the reason is then read from the same record. The caller
    // sees 0 bytes in that case, whatever moved holds.
    if (transfer(*handle, buffer->Data() + offset, moved) != 0)
    {
        *error = handle->GetLastError();
        return 0;
    }
    return moved;
}
}

// Runs when a queued call has finished. transferDone is set before the callback because a callback
// may call EndReceive or EndConnect on this record, and WaitForTransfer skips its wait only once
// the flag is visible.
void Socket::Worker::CompleteBody(Ref<SocketAsyncResult> call)
{
    call->transferDone = true;
    if (Ref<corlib::AsyncCallback> done = call->callback)
        done->Invoke(call);
}

namespace
{
// Made once and kept for the process (the collector scans static data): the delegate holds no
// state of a call.
SocketAsyncCall* WorkerCall()
{
    static SocketAsyncCall* const call = // managed-pointer-lint: allowed (static data is a root)
        SocketAsyncCall::New<&Socket::Worker::Complete>();
    return call;
}
}

// Everything the transfer reads is set before it is queued: the polling thread may start it at once.
SocketAsyncResult* BeginTransfer(os::Socket* handle, SocketOperation operation, ArrayOf<uint8_t>* buffer, int32_t offset,
                                 int32_t size, corlib::AsyncCallback* callback, TavrecObjectHeader* state, int32_t flags)
{
    auto call = New<SocketAsyncResult>();
    call->handle = handle;
    call->SockFlags = flags;
    call->Buffer = buffer;
    call->Offset = offset;
    call->Size = size;
    call->operation = operation;
    call->callback = callback;
    call->AsyncState = state;
    // The record itself travels as the call's argument, so Complete gets back the object that
    // BeginTransfer returns to its caller.
    ThreadPool::QueueAsyncCall(WorkerCall(), nullptr, nullptr, call);
    return call;
}

int32_t Receive_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error,
                         bool wait)
{
    // TransferBytes has already added offset to data and checked the range, so the lambda passes
    // count unchanged.
    return TransferBytes(handle, buffer, offset, count, error, [count, flags, wait](os::Socket& socket, uint8_t* data, int32_t& moved) {
        return socket.Receive(data, count, flags, moved, wait);
    });
}

int32_t Send_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error,
                      bool wait)
{
    return TransferBytes(handle, buffer, offset, count, error, [count, flags, wait](os::Socket& socket, uint8_t* data, int32_t& moved) {
        return socket.Send(data, count, flags, moved, wait);
    });
}

namespace
{
constexpr int32_t kErrorNotSocket = 10038;
constexpr int32_t kSocketErrorInProgress = 10036;
// The level and option that EndConnect queries to learn how a connect ended.
constexpr int32_t kLevelSocket = 0xFFFF;
constexpr int32_t kOptionError = 4103;

// Never returns, so callers such as HandleOf can use it as a guard and go on without an else
// branch.
[[noreturn]] void ThrowSocketError(int32_t code)
{
    auto exception = New<SocketException>(code);
    Exception::Throw(exception.Get());
}

// The socket's record, or 10038 raised when it has none.
os::Socket& HandleOf(Socket* socket)
{
    if (socket->socket.Get() == nullptr)
        ThrowSocketError(kErrorNotSocket);
    return *socket->socket.Get();
}

// A failed call of the socket layer loses the connection.
void Check(Socket* socket, os::Socket& handle, int32_t result)
{
    // The flag is cleared before the throw, so code that catches the exception already sees
    // get_Connected as false.
    if (result == 0)
        return;
    socket->connected = false;
    ThrowSocketError(handle.GetLastError());
}
}

Ref<IPAddress> IPAddress::ParseBody(Ref<TavrecString> ipString)
{
    if (ipString.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("ipString"));
    const std::string text = String::ToUtf8(ipString.Get());
    in_addr parsed{};
    // inet_pton takes exactly four decimal numbers, no octal, hex or short forms.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        Exception::Throw(Exception::CreateFormat("An invalid IP address was specified."));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&parsed.s_addr);
    auto address = New<IPAddress>();
    address->m_Address = int64_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    return address;
}

void IPEndPoint::CtorBody(Ref<IPAddress> address_, int32_t port_)
{
    if (address_.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("address"));
    // Both ends are accepted, so port 0 and port 65535 are valid.
    if (port_ < 0 || port_ > 65535)
        Exception::Throw(Exception::CreateArgument("port", "The port is outside 0 to 65535."));
    address = address_;
    port = port_;
}

Ref<IPAddress> IPEndPoint::get_Address()
{
    return address;
}

int32_t IPEndPoint::get_Port()
{
    return port;
}

void SocketException::CtorBody(int32_t errorCode_)
{
    errorCode = errorCode_;
    message = String::New(std::string(os::GetErrorMessage(errorCode_)).c_str());
}

int32_t SocketException::get_ErrorCode()
{
    return errorCode;
}

void Socket::CtorBody(AddressFamily addressFamily, SocketType socketType, ProtocolType protocolType)
{
    // All three values are translated before a record exists, so the two throws below have nothing
    // to release. A negative result marks a value without a translation, and a bad family is
    // reported ahead of a bad type or protocol.
    const int32_t familyIndex = icalls::SocketAddressData::FamilyIndex(int32_t(addressFamily));
    const int32_t typeIndex = icalls::SocketAddressData::TypeIndex(int32_t(socketType));
    const int32_t protocol = icalls::SocketAddressData::Protocol(int32_t(protocolType));
    if (familyIndex < 0)
        ThrowSocketError(os::kSocketErrorFamilyNotSupported);
    if (typeIndex < 0 || protocol < 0)
        ThrowSocketError(os::kSocketErrorProtocolNotSupported);
    os::Socket* handle = os::Socket::Create();
    if (handle->Open(familyIndex, typeIndex, protocol) != 0)
    {
        // The error is read before Release, since the record may not outlive that call.
        const int32_t error = handle->GetLastError();
        handle->Release();
        ThrowSocketError(error);
    }
    // Stored only after Open succeeded, so a non-null field means the record was opened.
    socket = handle;
}

void Socket::FinalizeBody()
{
    // The field is emptied first, so nothing reaches the record through this object while it is
    // closed and its reference given up.
    if (os::Socket* handle = socket.Get())
    {
        socket = nullptr;
        handle->Close();
        handle->Release();
    }
}

bool Socket::get_Connected()
{
    // The null test must precede IsClosed, which dereferences the record. IsClosed also covers a
    // record that was closed without this object's flag being cleared.
    return connected && socket.Get() != nullptr && !socket->IsClosed();
}

void Socket::set_Blocking(bool value)
{
    os::Socket& handle = HandleOf(this);
    Check(this, handle, handle.SetBlocking(value));
}

void Socket::SetSocketOption(SocketOptionLevel optionLevel, SocketOptionName optionName, int32_t optionValue)
{
    os::Socket& handle = HandleOf(this);
    // Does not go through Check: a refused option throws but leaves connected as it was.
    if (handle.SetSocketOption(int32_t(optionLevel), int32_t(optionName), optionValue) != 0)
        ThrowSocketError(handle.GetLastError());
}

Ref<SocketAsyncResult> Socket::BeginConnect(Ref<IPEndPoint> remoteEP, Ref<corlib::AsyncCallback> callback, ObjectRef state)
{
    os::Socket& handle = HandleOf(this);
    os::SocketEndPoint endPoint;
    endPoint.family = os::kEndPointIPv4;
    const auto value = uint32_t(remoteEP->get_Address()->m_Address);
    endPoint.address = (value & 0xFF) << 24 | (value >> 8 & 0xFF) << 16 | (value >> 16 & 0xFF) << 8 | value >> 24;
    endPoint.port = remoteEP->get_Port();
    connected = false;
    // Non-blocking, so the connect waits in the polling set, where closing the socket ends it.
    Check(this, handle, handle.SetBlocking(false));
    if (handle.Connect(endPoint) != 0)
    {
        // On a non-blocking socket these two codes mean that the connect is under way, so they go
        // on to the polling queue just as an immediate success does. Other codes are thrown here,
        // before any record is queued or callback promised.
        const int32_t error = handle.GetLastError();
        if (error != os::kSocketErrorWouldBlock && error != kSocketErrorInProgress)
            ThrowSocketError(error);
    }
    Ref<SocketAsyncResult> call = BeginTransfer(&handle, kSocketConnect, nullptr, 0, 0, callback.Get(), state.Get());
    return call;
}

static void WaitForTransfer(SocketAsyncResult* call)
{
    // The wait is skipped when CompleteBody has already marked the record, as in a callback that
    // calls an End method, or when DirectCompletions reports the completion as held by the current
    // thread.
    if (!call->transferDone && !SocketPollingThread::DirectCompletions::HeldByThisThread(call->ares))
        ThreadPool::WaitAsyncResult(call->ares, nullptr);
}

void Socket::EndConnect(Ref<SocketAsyncResult> asyncResult)
{
    // The checks run from the transfer's own error to the socket's pending error and then to the
    // peer's address. connected becomes true only when all of them pass, so an exception leaves it
    // false as BeginConnect set it.
    WaitForTransfer(asyncResult.Get());
    if (asyncResult->error != 0)
        ThrowSocketError(asyncResult->error);
    os::Socket& handle = HandleOf(this);
    int32_t pending = 0;
    int32_t unused = 0;
    if (handle.GetSocketOption(kLevelSocket, kOptionError, pending, unused) != 0)
        ThrowSocketError(handle.GetLastError());
    // The option answers the socket's last error when nothing is pending, which is the "in
    // progress" of the connect itself: the peer's address then tells whether it connected.
    if (pending != 0 && pending != os::kSocketErrorWouldBlock && pending != kSocketErrorInProgress)
        ThrowSocketError(pending);
    os::SocketEndPoint peer;
    if (handle.GetRemoteEndPoint(peer) != 0)
        ThrowSocketError(handle.GetLastError());
    connected = true;
}

Ref<SocketAsyncResult> Socket::BeginReceive(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t size, SocketFlags socketFlags,
                                            Ref<corlib::AsyncCallback> callback, ObjectRef state)
{
    os::Socket& handle = HandleOf(this);
    if (buffer.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("buffer"));
    // The range is checked here because a bad one would otherwise pass silently: TransferBytes
    // returns 0 without an error for it.
    if (offset < 0 || size < 0 || int64_t(offset) + size > buffer->Length())
        Exception::Throw(Exception::CreateArgument("size", "The range lies outside the buffer."));
    return BeginTransfer(&handle, kSocketReceive, buffer.Get(), offset, size, callback.Get(), state.Get(), int32_t(socketFlags));
}

int32_t Socket::EndReceive(Ref<SocketAsyncResult> asyncResult)
{
    WaitForTransfer(asyncResult.Get());
    // A stored error ends the connection for this object. A total of 0 without an error is
    // returned as it is and leaves connected unchanged.
    if (asyncResult->error != 0)
    {
        connected = false;
        ThrowSocketError(asyncResult->error);
    }
    return asyncResult->total;
}

int32_t Socket::Send(Ref<ArrayOf<uint8_t>> buffer, int32_t offset, int32_t size, SocketFlags socketFlags)
{
    os::Socket& handle = HandleOf(this);
    if (buffer.Get() == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("buffer"));
    if (offset < 0 || size < 0 || int64_t(offset) + size > buffer->Length())
        Exception::Throw(Exception::CreateArgument("size", "The range lies outside the buffer."));
    int32_t sent = 0;
    if (handle.Send(buffer->Data() + offset, size, int32_t(socketFlags), sent) != 0)
    {
        // Would-block only says that the data cannot be taken now, so it is thrown with the
        // connection still marked as up. Other errors clear the flag first.
        const int32_t error = handle.GetLastError();
        if (error != os::kSocketErrorWouldBlock)
            connected = false;
        ThrowSocketError(error);
    }
    // The count the socket layer reported, which callers should compare with size rather than
    // assume that everything went out.
    return sent;
}

void Socket::Shutdown(SocketShutdown how)
{
    os::Socket& handle = HandleOf(this);
    Check(this, handle, handle.Shutdown(int32_t(how)));
}

void Socket::Close()
{
    // The record stays until the finaliser: a transfer that another thread is making fails cleanly.
    connected = false;
    // The pointer is kept, so HandleOf still succeeds after Close and later calls get their error
    // from the closed record instead of 10038. The finaliser calls Close on the same record again
    // before releasing it, so a repeated Close must stay harmless.
    if (os::Socket* handle = socket.Get())
        handle->Close();
}
}
