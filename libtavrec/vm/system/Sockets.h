#pragma once
// The parts of the class library's System.Net.Sockets.Socket that asynchronous socket calls run
// on (assembly "System"): the call record SocketAsyncResult, the worker delegate SocketAsyncCall
// and the transfers Send_internal and Receive_internal over a byte array.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Threading.h"

namespace tavrec::os
{
class Socket;
}

namespace tavrec::vm::system
{
ManagedAssembly& SystemLibrary();

enum SocketOperation : int32_t
{
    kSocketAccept = 0,
    kSocketConnect = 1,
    kSocketReceive = 2,
    kSocketReceiveFrom = 3,
    kSocketSend = 4,
    kSocketSendTo = 5,
    kSocketUsedInManaged1 = 6,
    kSocketUsedInManaged2 = 7,
    kSocketUsedInProcess = 8,
    kSocketUsedInConsole2 = 9,
    kSocketDisconnect = 10,
};

// Windows Sockets error numbers the transfers report.
enum SocketError : int32_t
{
    kSocketErrorConnectionAborted = 10053,
};

struct Socket : ManagedObject
{
    TAVREC_FIELDS(Socket, (NativePtr<os::Socket>) socket);
};

// The option and address records the socket calls read and make (System.Net, System.Net.Sockets).
struct SocketAddress : ManagedObject
{
    TAVREC_FIELDS(SocketAddress, (Ref<ArrayOf<uint8_t>>) data);
};

// m_Address holds an IPv4 address with its first dotted number in the lowest byte.
struct IPAddress : ManagedObject
{
    TAVREC_FIELDS(IPAddress, (int64_t) m_Address);
};

struct LingerOption : ManagedObject
{
    TAVREC_FIELDS(LingerOption, (bool) enabled, (int32_t) seconds);
};

struct MulticastOption : ManagedObject
{
    TAVREC_FIELDS(MulticastOption, (Ref<IPAddress>) group, (Ref<IPAddress>) local);
};

// Socket/WSABUF: one buffer of a scatter-gather transfer.
struct SocketBufferRecord
{
    TAVREC_STRUCT_FIELDS(SocketBufferRecord, (int32_t) len, (NativePtr<uint8_t>) buf);
};

struct SocketAsyncResult : ManagedObject
{
    TAVREC_FIELDS(SocketAsyncResult,
                  (NativePtr<os::Socket>) handle,
                  (Ref<ArrayOf<uint8_t>>) Buffer,
                  (int32_t) Offset,
                  (int32_t) Size,
                  (int32_t) SockFlags,
                  (int32_t) total,
                  (bool) blocking,
                  (int32_t) error,
                  (int32_t) operation,
                  (Ref<corlib::AsyncResult>) ares,
                  (Ref<corlib::AsyncCallback>) callback);
};

// Socket/Worker: the managed side of one call; its method runs on the pool after the transfer
// and completes the call (runs the caller's callback).
struct SocketWorker : ManagedObject
{
    TAVREC_FIELDS(SocketWorker, (Ref<SocketAsyncResult>) result);
    TAVREC_CONSTRUCTOR(SocketAsyncResult* result);
    TAVREC_METHOD(void, Complete);
};

TAVREC_DELEGATE(SocketAsyncCall, void);

// BeginReceive/BeginSend as the class library starts them: the call's record, queued through the
// socket worker delegate; the callback (or null) runs with the record once the transfer is done.
SocketAsyncResult* BeginTransfer(os::Socket* handle, SocketOperation operation, ArrayOf<uint8_t>* buffer, int32_t offset,
                                 int32_t size, corlib::AsyncCallback* callback);

// The byte-array transfers: bytes moved, or 0 with *error set (0 and no error when offset plus
// count runs past the array).
int32_t Receive_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags,
                         int32_t* error);
int32_t Send_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error);
}
