#pragma once
// The native routines behind System.Net.Sockets.Socket and System.Net.Dns: managed handles,
// SocketAddress bytes, option objects and buffers handed to the operating-system socket layer,
// failures reported as Windows Sockets codes through the trailing error argument (0 first). A
// transfer range outside its array moves nothing and reports no error; SocketAddress bytes too
// short for their family throw System.SystemException.

#include <cstdint>

struct TavrecArray;
struct TavrecObjectHeader;
struct TavrecString;

namespace tavrec::os
{
class Socket;
}

namespace tavrec::vm::system
{
struct SocketAddress;
}

namespace tavrec::icalls::SocketCalls
{
using tavrec::os::Socket;
using tavrec::vm::system::SocketAddress;

Socket* Socket_internal(int32_t family, int32_t type, int32_t protocol, int32_t* error);
void Close_internal(Socket* socket, int32_t* error);
void Blocking_internal(Socket* socket, bool blocking, int32_t* error);
void Bind_internal(Socket* socket, SocketAddress* address, int32_t* error);
void Connect_internal_real(Socket* socket, SocketAddress* address, int32_t* error);
void Listen_internal(Socket* socket, int32_t backlog, int32_t* error);
Socket* Accept_internal(Socket* socket, int32_t* error, bool blocking);
void Shutdown_internal(Socket* socket, int32_t how, int32_t* error);
void Disconnect_internal(Socket* socket, bool reuse, int32_t* error);
int32_t Available_internal(Socket* socket, int32_t* error);
int32_t ReceiveBuffers_internal(Socket* socket, TavrecArray* buffers, int32_t flags, int32_t* error);
int32_t SendBuffers_internal(Socket* socket, TavrecArray* buffers, int32_t flags, int32_t* error);
// The address in gives the family to receive with; out, the sender's, or null after a failure.
int32_t RecvFrom_internal(Socket* socket, TavrecArray* buffer, int32_t offset, int32_t count, int32_t flags,
                          SocketAddress** address, int32_t* error);
int32_t SendTo_internal_real(Socket* socket, TavrecArray* buffer, int32_t offset, int32_t count, int32_t flags,
                             SocketAddress* address, int32_t* error);
SocketAddress* LocalEndPoint_internal(Socket* socket, int32_t* error);
SocketAddress* RemoteEndPoint_internal(Socket* socket, int32_t* error);
// Linger gives a LingerOption, every other option a boxed Int32.
void GetSocketOption_obj_internal(Socket* socket, int32_t level, int32_t name, TavrecObjectHeader** value, int32_t* error);
void GetSocketOption_arr_internal(Socket* socket, int32_t level, int32_t name, TavrecArray** bytes, int32_t* error);
void SetSocketOption_internal(Socket* socket, int32_t level, int32_t name, TavrecObjectHeader* value, TavrecArray* bytes,
                              int32_t integer, int32_t* error);
int32_t WSAIoctl(Socket* socket, int32_t code, TavrecArray* input, TavrecArray* output, int32_t* error);
// mode: 0 read, 1 write, 2 error; time-out in microseconds, negative for none.
bool Poll_internal(Socket* socket, int32_t mode, int32_t timeoutUs, int32_t* error);
// The list holds the read, write and error sockets, each list followed by a null; it is replaced
// by the ready ones in the same form (null after a failed poll).
void Select_internal(TavrecArray** sockets, int32_t timeoutUs, int32_t* error);
bool SendFile(Socket* socket, TavrecString* path, TavrecArray* head, TavrecArray* tail, int32_t options);
int32_t WSAGetLastError_internal();

bool GetHostName_internal(TavrecString** name);
bool GetHostByName_internal(TavrecString* host, TavrecString** name, TavrecArray** aliases, TavrecArray** addresses);
bool GetHostByAddr_internal(TavrecString* address, TavrecString** name, TavrecArray** aliases, TavrecArray** addresses);
}
