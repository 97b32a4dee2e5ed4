#pragma once
// The parts of the class library's System.Net.Sockets.Socket that asynchronous socket calls run
// on (assembly "System", declared in Sockets.tav): the call record SocketAsyncResult, the worker
// delegate SocketAsyncCall and the transfers Send_internal and Receive_internal over a byte array.

#include "libtavrec/vm/corlib/Threading.h"
#include "libtavrec/vm/system/Sockets.tav.h"

namespace tavrec::vm::system
{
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
    kSocketAcceptReceive = 11,
    kSocketReceiveGeneric = 12,
    kSocketSendGeneric = 13,
};

// Windows Sockets error numbers the transfers report.
enum SocketError : int32_t
{
    kSocketErrorConnectionAborted = 10053,
};

// The nested classes under the names the socket calls use.
using SocketBufferRecord = Socket::WSABUF;
using SocketAsyncResult = Socket::SocketAsyncResult;
using SocketAsyncCall = Socket::SocketAsyncCall;

// BeginConnect/BeginReceive/BeginSend as the class library starts them: the call's record (state
// in AsyncState), queued through the socket worker delegate; the callback (or null) runs with the
// record once the transfer is done. flags are the transfer's socket flags.
SocketAsyncResult* BeginTransfer(os::Socket* handle, SocketOperation operation, ArrayOf<uint8_t>* buffer, int32_t offset,
                                 int32_t size, corlib::AsyncCallback* callback, TavrecObjectHeader* state = nullptr,
                                 int32_t flags = 0);

// The byte-array transfers: bytes moved, or 0 with *error set (0 and no error when offset plus
// count runs past the array; without wait, 10035 when the transfer would block).
int32_t Receive_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags,
                         int32_t* error, bool wait = true);
int32_t Send_internal(os::Socket* handle, ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count, int32_t flags, int32_t* error,
                      bool wait = true);
}
