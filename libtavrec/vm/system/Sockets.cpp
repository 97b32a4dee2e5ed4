#include "libtavrec/vm/system/Sockets.h"

#include "libtavrec/os/SocketHandle.h"
#include "libtavrec/vm/ThreadPool.h"

#include <cerrno>
#include <sys/socket.h>

namespace tavrec::vm::system
{
ManagedAssembly& SystemLibrary()
{
    static ManagedAssembly* assembly = new ManagedAssembly("System");
    return *assembly;
}

namespace
{
AssemblyRegistration<&SystemLibrary> s_Registration;

ManagedClass<Socket> s_Socket(SystemLibrary(), "System.Net.Sockets", "Socket");
ManagedClass<SocketAsyncResult> s_SocketAsyncResult(SystemLibrary(), "", "SocketAsyncResult",
                                                    [](ClassBuilder<SocketAsyncResult>& c) { c.NestedIn(ClassOf<Socket>()); });
ManagedClass<SocketWorker> s_Worker(SystemLibrary(), "", "Worker", [](ClassBuilder<SocketWorker>& c) { c.NestedIn(ClassOf<Socket>()); });
ManagedClass<SocketAsyncCall> s_SocketAsyncCall(SystemLibrary(), "", "SocketAsyncCall",
                                                [](ClassBuilder<SocketAsyncCall>& c) { c.NestedIn(ClassOf<Socket>()); });

// errno of a failed transfer as a Windows Sockets error.
int32_t SocketErrorOf(int error)
{
    switch (error)
    {
    case EAGAIN:
        return 10035; // WSAEWOULDBLOCK
    case ECONNRESET:
        return 10054;
    case ENOTCONN:
        return 10057;
    case EPIPE:
    case ECONNABORTED:
    case EBADF:
        return kSocketErrorConnectionAborted;
    case ENOMEM:
    case ENOBUFS:
        return 10055; // WSAENOBUFS
    default:
        return 10004; // WSAEINTR stands for the rest
    }
}

template <class Transfer>
int32_t TransferBytes(os::SocketHandle* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t* error, Transfer transfer)
{
    *error = 0;
    if (buffer == nullptr || offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->Length())
        return 0;
    const int descriptor = handle != nullptr ? handle->Descriptor() : -1;
    if (descriptor < 0)
    {
        *error = kSocketErrorConnectionAborted;
        return 0;
    }
    ssize_t moved;
    do
        moved = transfer(descriptor, buffer->Data() + offset, static_cast<size_t>(count));
    while (moved < 0 && errno == EINTR);
    if (moved < 0)
    {
        *error = SocketErrorOf(errno);
        return 0;
    }
    return static_cast<int32_t>(moved);
}
}

void SocketWorker::Ctor(SocketAsyncResult* call)
{
    result = call;
}

void SocketWorker::Complete()
{
    if (corlib::AsyncCallback* done = result->callback)
        done->Invoke(static_cast<TavrecObjectHeader*>(result.Get()));
}

SocketAsyncResult* BeginTransfer(os::SocketHandle* handle, SocketOperation operation, ArrayOf<uint8_t>* buffer, int32_t offset,
                                 int32_t size, corlib::AsyncCallback* callback)
{
    auto* call = New<SocketAsyncResult>();
    call->handle = handle;
    call->Buffer = buffer;
    call->Offset = offset;
    call->Size = size;
    call->operation = operation;
    call->callback = callback;
    auto* worker = New<SocketWorker>(call);
    SocketAsyncCall* delegate = SocketAsyncCall::New<&SocketWorker::Complete>(worker);
    ThreadPool::QueueAsyncCall(delegate, nullptr, nullptr, call);
    return call;
}

int32_t Receive_internal(os::SocketHandle* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    return TransferBytes(handle, buffer, offset, count, error,
                         [flags](int descriptor, uint8_t* data, size_t size) { return ::recv(descriptor, data, size, flags); });
}

int32_t Send_internal(os::SocketHandle* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    return TransferBytes(handle, buffer, offset, count, error, [flags](int descriptor, uint8_t* data, size_t size) {
        return ::send(descriptor, data, size, flags | MSG_NOSIGNAL);
    });
}
}
