#include "libtavrec/vm/system/Sockets.h"

#include "libtavrec/os/Socket.h"
#include "libtavrec/vm/ThreadPool.h"

namespace tavrec::vm::system
{
namespace
{
// The bytes [offset, offset + count) of the array through one socket-layer transfer.
template <class Transfer>
int32_t TransferBytes(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t* error, Transfer transfer)
{
    *error = 0;
    if (buffer == nullptr || offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > buffer->Length())
        return 0;
    if (handle == nullptr)
    {
        *error = kSocketErrorConnectionAborted;
        return 0;
    }
    int32_t moved = 0;
    if (transfer(*handle, buffer->Data() + offset, moved) != 0)
    {
        *error = handle->GetLastError();
        return 0;
    }
    return moved;
}
}

void Socket::Worker::CtorBody(Ref<SocketAsyncResult> call)
{
    result = call;
}

void Socket::Worker::Complete()
{
    if (corlib::AsyncCallback* done = result->callback)
        done->Invoke(result);
}

SocketAsyncResult* BeginTransfer(os::Socket* handle, SocketOperation operation, ArrayOf<uint8_t>* buffer, int32_t offset,
                                 int32_t size, corlib::AsyncCallback* callback)
{
    auto call = New<SocketAsyncResult>();
    call->handle = handle;
    call->Buffer = buffer;
    call->Offset = offset;
    call->Size = size;
    call->operation = operation;
    call->callback = callback;
    auto worker = New<Socket::Worker>(call);
    SocketAsyncCall* delegate = SocketAsyncCall::New<&Socket::Worker::Complete>(worker);
    ThreadPool::QueueAsyncCall(delegate, nullptr, nullptr, call);
    return call;
}

int32_t Receive_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    return TransferBytes(handle, buffer, offset, count, error, [count, flags](os::Socket& socket, uint8_t* data, int32_t& moved) {
        return socket.Receive(data, count, flags, moved);
    });
}

int32_t Send_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error)
{
    return TransferBytes(handle, buffer, offset, count, error, [count, flags](os::Socket& socket, uint8_t* data, int32_t& moved) {
        return socket.Send(data, count, flags, moved);
    });
}
}
