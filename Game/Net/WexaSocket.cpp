/*
 * Carries framed messages over one TCP connection, with a ring buffer for each direction. Connect
 * starts an asynchronous connect; ConnectCallback starts the first receive, and ReceiveCallback
 * stores what arrived in the receive ring and starts the next one. Proc, meant to be called
 * repeatedly, takes whole frames from that ring to the handlers and then sends at most one chunk
 * from the send ring. _recvLock guards the socket reference and the receive ring, _sendLock the
 * send ring; code that holds both takes _recvLock first. A lost connection ends in CloseSocket and
 * a state set on NetworkMgr, after which Connect can begin again.
 */
#include "Game/Net/WexaSocket.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Net/SharedValue.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Monitor.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace pelloran::wexa
{
namespace
{
using gamenet::LoadShared;
using gamenet::NetworkMgr;
using gamenet::StoreShared;
using gamenet::SockState;
using tavrec::vm::system::Socket;
using SocketAsyncResult = Socket::SocketAsyncResult;

// Holds one object's monitor for a scope; the monitor is re-entrant.
class MonitorScope
{
public:
    explicit MonitorScope(TavrecObjectHeader* object)
        : m_Object(object)
    {
        tavrec::vm::Monitor::EnterInfinite(m_Object);
    }
    ~MonitorScope() { tavrec::vm::Monitor::Exit(m_Object); }
    // A copy would leave the monitor a second time for a single enter.
    MonitorScope(const MonitorScope&) = delete;
    MonitorScope& operator=(const MonitorScope&) = delete;

private:
    TavrecObjectHeader* m_Object; // managed-pointer-lint: allowed (a stack-only scope; the lock object is a field of the socket)
};

void Log(const std::string& text)
{
    gamelogin::Debuger::Log(String::New(text.c_str()));
}

std::string ErrorText(const TavrecExceptionWrapper& error)
{
    TavrecException* exception = error.GetException();
    return exception != nullptr && exception->message != nullptr ? String::ToUtf8(exception->message) : std::string("unknown error");
}

// With no manager instance the state change is dropped.
void SetState(SockState state)
{
    if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
        manager->SetConState(state);
}

// The first byte is the high one: 0x01 0x2C gives 256 + 44 = 300. The caller guarantees two
// readable bytes.
uint32_t BigEndian16(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 8 | bytes[1];
}
}

// ---- Sockbuff ----

void Sockbuff::CtorBody()
{
    CtorBody(WexaSocket::kRingSize);
}

void Sockbuff::CtorBody(int32_t capacity)
{
    // At least 1, because the ring positions are taken modulo m_max and 0 would divide by zero.
    m_max = std::max(capacity, 1);
}

// The array is made on first use, so a ring that is never filled costs no memory for its bytes.
Ref<ArrayOf<uint8_t>> Sockbuff::Storage()
{
    if (m_buff.Get() == nullptr)
        m_buff = ArrayOf<uint8_t>::New(m_max);
    return m_buff;
}

// All or nothing: when the bytes do not fit, the ring is unchanged and the result is false. The
// head equals the tail both when the ring is empty and when it is full, so m_use is what tells the
// two apart.
bool Sockbuff::Put(Ref<ArrayOf<uint8_t>> pData, int32_t nSize)
{
    if (nSize < 0 || m_max - m_use < nSize || pData.Get() == nullptr || nSize > pData->Length())
        return false;
    // The part up to the array's end; the rest wraps to index 0. With m_max 10, head 8 and nSize
    // 5, 2 bytes go to 8..9, 3 to 0..2, and the head becomes 3.
    const int32_t first = std::min(nSize, m_max - m_head);
    uint8_t* ring = Storage()->Data();
    std::memcpy(ring + m_head, pData->Data(), size_t(first));
    std::memcpy(ring, pData->Data() + first, size_t(nSize - first));
    m_head = (m_head + nSize) % m_max;
    m_use += nSize;
    return true;
}

// Copies the oldest nSize bytes out, joining the two parts when they wrap. With bVirtual set they
// also stay in the ring, so the caller can look first and Skip later. Unlike Put, a size of 0 is
// refused.
bool Sockbuff::Pop(Ref<ArrayOf<uint8_t>> pData, int32_t nSize, bool bVirtual)
{
    if (nSize <= 0 || m_use < nSize || pData.Get() == nullptr || nSize > pData->Length())
        return false;
    const int32_t first = std::min(nSize, m_max - m_tail);
    const uint8_t* ring = Storage()->Data();
    std::memcpy(pData->Data(), ring + m_tail, size_t(first));
    std::memcpy(pData->Data() + first, ring, size_t(nSize - first));
    if (!bVirtual)
        Skip(nSize);
    return true;
}

bool Sockbuff::Skip(int32_t nSize)
{
    if (nSize < 0 || nSize > m_use)
        return false;
    m_tail = (m_tail + nSize) % m_max;
    m_use -= nSize;
    return true;
}

// Only the positions are reset; the array stays, and a receive still running may go on writing
// into it.
void Sockbuff::Free()
{
    m_tail = 0;
    m_head = 0;
    m_use = 0;
}

int32_t Sockbuff::GetUseBufSize()
{
    return m_use;
}

int32_t Sockbuff::GetFreeBufSize()
{
    return m_max - m_use;
}

// Free bytes in one piece from the head on, as a receive needs them, which can be fewer than
// GetFreeBufSize. With m_max 10, tail 4 and head 8, it gives 2 although 6 are free. It is 0 only
// when the ring is full.
int32_t Sockbuff::GetFreeSpan()
{
    if (m_use == m_max)
        return 0;
    return m_head < m_tail ? m_tail - m_head : m_max - m_head;
}

// Takes in bytes a receive has already written into the array at offset. Normally the head is
// still there and only the positions move. If the ring was emptied meanwhile, the head is
// elsewhere: after Reset, 20 bytes received at offset 300 are copied to 0.
bool Sockbuff::PutWritten(int32_t offset, int32_t nSize)
{
    // The sum is made in 64 bits so that a large offset and size cannot overflow past the check.
    if (nSize < 0 || offset < 0 || int64_t(offset) + nSize > m_max || m_max - m_use < nSize)
        return false;
    if (offset == m_head && nSize <= GetFreeSpan())
    {
        m_head = (m_head + nSize) % m_max;
        m_use += nSize;
        return true;
    }
    // The bytes may overlap where they go: moved through a copy.
    auto written = ArrayOf<uint8_t>::NewFilledByCaller(nSize);
    std::memcpy(written->Data(), Storage()->Data() + offset, size_t(nSize));
    return Put(written, nSize);
}

int32_t Sockbuff::get_Tail()
{
    return m_tail;
}

int32_t Sockbuff::get_Head()
{
    return m_head;
}

// ---- WexaSocket ----

void WexaSocket::CtorBody()
{
    _sendBuf = New<Sockbuff>();
    _recvBuf = New<Sockbuff>();
    m_sendBody = ArrayOf<uint8_t>::New(kChunkSize);
    // One delegate serves the receives of each connection; the socket it belongs to travels as the
    // call's state.
    m_receiveCallback = corlib::AsyncCallback::New<&WexaSocket::ReceiveCallback>(this);
    recvlen = ArrayOf<uint8_t>::New(2);
    _sendLock = New<SocketLock>();
    _recvLock = New<SocketLock>();
    _packetProcs = New<corlib::List<Ref<PacketProc>>>();
}

void WexaSocket::SetIPEP(Ref<tavrec::vm::system::IPEndPoint> ep)
{
    _ipEP = ep;
}

// True means only that the connect has started; ConnectCallback reports how it ends. A missing end
// point returns false without touching the state or the failure count.
bool WexaSocket::Connect()
{
    if (_ipEP.Get() == nullptr)
    {
        Log("_ipEP  is null!!!");
        return false;
    }
    if (LockedSocket().Get() != nullptr)
    {
        Log("close  Connected:");
        CloseSocket(false);
    }
    // Cleared before the connect starts, since ConnectCallback and ReceiveCallback return at once
    // while it is set.
    StoreShared(bShutdown, false);
    SetState(SockState::e_connecting);
    m_connectStarted = NetworkMgr::Now();
    m_framesSinceConnect = 0;
    try
    {
        auto socket = New<Socket>(tavrec::vm::system::AddressFamily::InterNetwork, tavrec::vm::system::SocketType::Stream,
                                  tavrec::vm::system::ProtocolType::Tcp);
        socket->SetSocketOption(tavrec::vm::system::SocketOptionLevel::Socket, tavrec::vm::system::SocketOptionName::ReuseAddress, 1);
        if (receiveBufferSize > 0)
            socket->SetSocketOption(tavrec::vm::system::SocketOptionLevel::Socket, tavrec::vm::system::SocketOptionName::ReceiveBuffer,
                                    receiveBufferSize);
        if (sendBufferSize > 0)
            socket->SetSocketOption(tavrec::vm::system::SocketOptionLevel::Socket, tavrec::vm::system::SocketOptionName::SendBuffer,
                                    sendBufferSize);
        {
            // The socket is published before BeginConnect: ConnectCallback compares its own socket
            // with _socket and would ignore a connect that finished before the field was set.
            MonitorScope lock(_recvLock.Get());
            _socket = socket;
        }
        socket->BeginConnect(_ipEP, corlib::AsyncCallback::New<&WexaSocket::ConnectCallback>(this), socket);
        return true;
    }
    catch (const TavrecExceptionWrapper& error)
    {
        ConnectFailed(String::New(ErrorText(error).c_str()));
        return false;
    }
}

void WexaSocket::ConnectCallback(ObjectRef ar)
{
    Ref<SocketAsyncResult> call = tavrec::vm::As<SocketAsyncResult>(ar);
    Ref<Socket> socket = tavrec::vm::As<Socket>(ObjectRef(call->AsyncState));
    // A connect of a socket already replaced or closed reports nothing.
    if (socket.Get() != LockedSocket().Get() || LoadShared(bShutdown))
        return;
    try
    {
        socket->EndConnect(call);
        {
            MonitorScope lock(_recvLock.Get());
            BeginReceiveLocked(socket);
        }
        // A success starts the count of consecutive failures afresh.
        StoreShared(NetworkMgr::m_connet_time.Get(), 0);
        StoreShared(m_lastFrameTime, NetworkMgr::Now());
        SetState(SockState::e_connect);
        if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
            manager->EditorConnected();
    }
    catch (const TavrecExceptionWrapper& error)
    {
        {
            // Connect may have put a newer socket in the field by now, so it is cleared only if it
            // still holds the failed one.
            MonitorScope lock(_recvLock.Get());
            if (socket.Get() == _socket.Get())
                _socket = nullptr;
        }
        socket->Close();
        ConnectFailed(String::New(ErrorText(error).c_str()));
    }
}

// Failures 1 to 10 in a row set e_tryconnect; the 11th sets e_free and clears the online flag.
void WexaSocket::ConnectFailed(StringRef reason)
{
    const int32_t failures = gamenet::IncrementShared(NetworkMgr::m_connet_time.Get());
    Log("Error-------->>>>>connect failure  +  " + (reason.Get() != nullptr ? String::ToUtf8(reason.Get()) : std::string()));
    if (failures < 11)
        SetState(SockState::e_tryconnect);
    else
    {
        SetState(SockState::e_free);
        StoreShared(NetworkMgr::_online.Get(), false);
    }
}

// The caller holds _recvLock. One receive runs at a time, because the next begins only after the
// last one's bytes are stored, or from the pump when none is running. That keeps the head at the
// place the receive was given, unless the ring is emptied.
void WexaSocket::BeginReceiveLocked(Ref<Socket> socket)
{
    // The bytes go straight into the ring's free space after its head; only this receive writes
    // there, and the pump reads only stored bytes.
    const int32_t room = std::min(kReceiveSize, _recvBuf->GetFreeSpan());
    if (room <= 0)
    {
        // Nothing is dropped: the pump starts the next receive once it has freed space.
        m_recvPaused = true;
        return;
    }
    m_recvPaused = false;
    socket->BeginReceive(_recvBuf->Storage(), _recvBuf->get_Head(), room, tavrec::vm::system::SocketFlags::None, m_receiveCallback,
                         socket);
}

void WexaSocket::ReceiveCallback(ObjectRef ar)
{
    if (LoadShared(bShutdown))
        return;
    Ref<SocketAsyncResult> call = tavrec::vm::As<SocketAsyncResult>(ar);
    Ref<Socket> socket = tavrec::vm::As<Socket>(ObjectRef(call->AsyncState));
    // A completion of a socket that was closed or replaced must not touch the current connection.
    if (socket.Get() != LockedSocket().Get())
        return;
    try
    {
        const int32_t received = socket->EndReceive(call);
        if (received <= 0)
        {
            // The peer closed its side: the connection is over.
            Log("connection closed by the server");
            StoreShared(NetworkMgr::_online.Get(), false);
            CloseSocket(false);
            SetState(SockState::e_disconnect);
            return;
        }
        MonitorScope lock(_recvLock.Get());
        // Asked again under the lock: the socket may have been replaced since the first check, and
        // its bytes would then mix with the new connection's stream.
        if (socket.Get() != _socket.Get())
            return;
        if (!_recvBuf->PutWritten(call->Offset, received))
            Log("AddRecvData: " + std::to_string(received) + " bytes do not fit");
        BeginReceiveLocked(socket);
    }
    catch (const TavrecExceptionWrapper& error)
    {
        // Closing a socket makes its pending receive fail; that error is expected and must not
        // disconnect the new connection.
        if (socket.Get() != LockedSocket().Get())
            return;
        Log(ErrorText(error));
        StoreShared(NetworkMgr::_online.Get(), false);
        CloseSocket(false);
        SetState(SockState::e_disconnect);
    }
}

// Drops the connection and the bytes queued both ways; the caller sets the state. With bshutdown
// true, Proc and the callbacks do nothing until the next Connect. With false, the next Proc finds
// no socket and sets e_disconnect.
void WexaSocket::CloseSocket(bool bshutdown)
{
    {
        MonitorScope lock(_recvLock.Get());
        StoreShared(bShutdown, bshutdown);
        if (Ref<Socket> socket = _socket; socket.Get() != nullptr)
        {
            // Cleared first, so that callbacks set off by the close no longer match the current
            // socket.
            _socket = nullptr;
            try
            {
                socket->Shutdown(tavrec::vm::system::SocketShutdown::Both);
            }
            catch (const TavrecExceptionWrapper& error)
            {
                // Shutdown throws on a socket that is not connected; the error is only logged so
                // that Close still runs.
                Log("close socket error :" + ErrorText(error));
            }
            socket->Close();
        }
        m_recvPaused = false;
        _recvBuf->Free();
    }
    MonitorScope lock(_sendLock.Get());
    _sendBuf->Free();
}

// Empties both rings but leaves the connection open. A receive under way completes at its old
// offset, which PutWritten handles.
void WexaSocket::Reset()
{
    {
        MonitorScope lock(_recvLock.Get());
        _recvBuf->Free();
    }
    MonitorScope lock(_sendLock.Get());
    _sendBuf->Free();
}

// Returns nSize when the bytes are queued and 0 when they are refused; part of a block is never
// queued.
int32_t WexaSocket::AddSendData(Ref<ArrayOf<uint8_t>> pData, int32_t nSize)
{
    MonitorScope lock(_sendLock.Get());
    return _sendBuf->Put(pData, nSize) ? nSize : 0;
}

int32_t WexaSocket::AddRecvData(Ref<ArrayOf<uint8_t>> pData, int32_t nSize)
{
    MonitorScope lock(_recvLock.Get());
    if (nSize < 1)
        return 0;
    if (!_recvBuf->Put(pData, nSize))
    {
        Log("AddRecvData: " + std::to_string(nSize) + " bytes do not fit");
        return 0;
    }
    return nSize;
}

// Receiving comes first, so replies that handlers queue can leave in the same call. Call it once
// the connect has completed: a socket not yet connected counts as lost and is closed.
void WexaSocket::Proc()
{
    ProcRecvBuffer();
    ProcSendBuffer();
}

bool WexaSocket::IsConnected()
{
    Ref<Socket> socket = LockedSocket();
    return socket.Get() != nullptr && socket->get_Connected();
}

void WexaSocket::ProcRecvBuffer()
{
    if (LoadShared(bShutdown))
        return;
    Ref<Socket> socket;
    {
        MonitorScope lock(_recvLock.Get());
        socket = _socket;
        if (socket.Get() == nullptr || !socket->get_Connected())
        {
            CloseSocket(false);
            SetState(SockState::e_disconnect);
            return;
        }
    }
    if (!ReadFrames(socket))
    {
        // recvlen still holds the refused length, as ReadFrames returns right after reading it.
        FramingError(int32_t(BigEndian16(recvlen->Data())));
        return;
    }
    MonitorScope lock(_recvLock.Get());
    // Restarts a receive that stopped on a full ring. CloseSocket clears m_recvPaused, so a
    // connection closed by a handler is not picked up here.
    if (m_recvPaused && _socket.Get() == socket.Get() && _recvBuf->GetFreeBufSize() > 0)
    {
        try
        {
            BeginReceiveLocked(socket);
        }
        catch (const TavrecExceptionWrapper& error)
        {
            Log(ErrorText(error));
            CloseSocket(false);
            SetState(SockState::e_disconnect);
        }
    }
}

// Returns false only for an impossible length; an incomplete frame or a changed socket ends the
// loop with true. The length counts the id and the payload but not itself: 00 05 03 E9 and 3 more
// bytes is length 5, id 1001, payload 3, 7 bytes in the ring.
bool WexaSocket::ReadFrames(Ref<Socket> expected)
{
    // A pass a frame, each under the lock: a receive that completes meanwhile waits for one
    // frame's delivery, not for all of them. A handler may close, reconnect or shut the socket
    // down: each pass looks again.
    for (;;)
    {
        MonitorScope lock(_recvLock.Get());
        if (LoadShared(bShutdown) || _socket.Get() != expected.Get())
            break;
        const int32_t used = _recvBuf->GetUseBufSize();
        if (used < 2)
            break;
        // A peek, so that a frame still missing bytes stays whole for a later call.
        _recvBuf->Pop(recvlen, 2, true);
        const int32_t length = int32_t(BigEndian16(recvlen->Data()));
        // A frame holds at least its 2-byte id and at most 51,200 bytes.
        if (length < 2 || length > kMaxFrame)
            return false;
        if (used < length + 2)
            break;
        _recvBuf->Skip(2);
        _recvBuf->Pop(recvlen, 2, false);
        const int32_t id = int32_t(BigEndian16(recvlen->Data()));
        // The payload goes from the ring straight into the array the handlers' views share.
        auto body = ArrayOf<uint8_t>::NewFilledByCaller(length - 2);
        // Pop refuses a size of 0, and a frame of length 2 has no payload.
        if (length > 2)
            _recvBuf->Pop(body, length - 2, false);
        StoreShared(m_lastFrameTime, NetworkMgr::Now());
        ++m_framesSinceConnect;
        ProcPacket(id, body);
    }
    return true;
}

void WexaSocket::FramingError(int32_t length)
{
    // The stream is out of step: nothing after this point can be trusted, so the connection is
    // rebuilt (the received bytes go with it), after the back-off of a failed connection.
    const std::string reason = "framing error: frame length " + std::to_string(length);
    if (Ref<NetworkMgr> manager = NetworkMgr::get_instance(); manager.Get() != nullptr)
    {
        manager->ReconnectAfterFault(String::New(reason.c_str()));
        return;
    }
    Log(reason);
    CloseSocket(false);
    SetState(SockState::e_disconnect);
}

void WexaSocket::ProcPacket(int32_t id, Ref<ArrayOf<uint8_t>> body)
{
    // Dropped only here, after ReadFrames has noted the frame's time and counted it, so a
    // heartbeat still shows the connection alive.
    if (id == kHeartBeatId)
        return;
    // A snapshot: a handler may add or remove handlers while the frame is delivered.
    auto handlers = ArrayOf<Ref<PacketProc>>::New(_packetProcs->Count());
    for (int32_t i = 0; i < handlers->Length(); ++i)
        handlers->Set(i, _packetProcs->Get(i));
    for (int32_t i = 0; i < handlers->Length(); ++i)
    {
        Ref<PacketProc> handler = handlers->Get(i);
        // Each handler reads its own view from 0.
        auto view = New<corlib::MemoryStream>(body);
        try
        {
            handler->Invoke(id, view);
        }
        catch (const TavrecExceptionWrapper& error)
        {
            // One handler's exception does not keep the frame from the others.
            Log("handler of message " + std::to_string(id) + " failed: " + ErrorText(error));
        }
    }
}

void WexaSocket::ProcSendBuffer()
{
    if (LoadShared(bShutdown))
        return;
    // Read under the receive lock and before the send lock is taken (the locks' order).
    Ref<Socket> socket = LockedSocket();
    if (socket.Get() == nullptr || !socket->get_Connected())
    {
        CloseSocket(false);
        SetState(SockState::e_disconnect);
        return;
    }
    // Carries the failure out of the send lock: CloseSocket takes _recvLock, and taking it while
    // holding _sendLock would reverse the locks' order and could deadlock with the receive side.
    bool failed = false;
    {
        MonitorScope lock(_sendLock.Get());
        const int32_t used = _sendBuf->GetUseBufSize();
        if (used <= 0)
            return;
        // One chunk a call; what is left waits for the next Proc.
        m_sendSize = std::min(used, kChunkSize);
        // A peek: only what the socket takes leaves the buffer.
        if (_sendBuf->Pop(m_sendBody, m_sendSize, true))
            failed = !Send(socket);
    }
    if (failed)
    {
        StoreShared(NetworkMgr::_online.Get(), false);
        CloseSocket(false);
        SetState(SockState::e_disconnect);
    }
}

// The caller holds _sendLock and has put m_sendSize bytes in m_sendBody. False means the
// connection is lost; true can also mean that nothing was sent.
bool WexaSocket::Send(Ref<Socket> socket)
{
    if (LoadShared(bShutdown))
        return true;
    if (socket.Get() == nullptr || !socket->get_Connected())
        return false;
    try
    {
        const int32_t sent = socket->Send(m_sendBody, 0, m_sendSize, tavrec::vm::system::SocketFlags::None);
        // The socket may take only part: if 300 of 1000 bytes went, the other 700 are first in
        // line next time.
        _sendBuf->Skip(sent);
        return true;
    }
    catch (const TavrecExceptionWrapper& error)
    {
        auto exception = tavrec::vm::As<tavrec::vm::system::SocketException>(error.GetException());
        constexpr int32_t kWouldBlock = 10035;
        if (exception.Get() != nullptr && exception->get_ErrorCode() == kWouldBlock)
            return true; // the socket is full: everything stays queued
        Log("send error!break=" + ErrorText(error));
        return false;
    }
}

// A handler added twice is called twice for a frame.
void WexaSocket::AddPacketProcs(Ref<PacketProc> proc)
{
    if (proc.Get() != nullptr)
        _packetProcs->Add(proc);
}

void WexaSocket::DelPacketProcs(Ref<PacketProc> proc)
{
    if (proc.Get() == nullptr)
        return;
    // The last entry of the same target and method.
    for (int32_t i = _packetProcs->Count() - 1; i >= 0; --i)
    {
        Ref<PacketProc> entry = _packetProcs->Get(i);
        // Compared by target and method, so a newly made delegate of the same method removes the
        // earlier one.
        if (entry->target == proc->target && entry->method == proc->method)
        {
            _packetProcs->RemoveAt(i);
            return;
        }
    }
}

// The frame array holds length + 4 bytes, four more than the body length given. With keep set, the
// frame is also remembered for ResendKeptFrame, but only once it has been queued.
bool WexaSocket::QueueFrame(Ref<ArrayOf<uint8_t>> frame, int32_t length, int32_t id, bool keep)
{
    MonitorScope lock(_sendLock.Get());
    if (!_sendBuf->Put(frame, length + 4))
        return false;
    if (keep)
    {
        NetworkMgr::bsout = frame.Get();
        NetworkMgr::bodyLen = length;
        NetworkMgr::recMsgId = id;
    }
    return true;
}

int32_t WexaSocket::ResendKeptFrame()
{
    MonitorScope lock(_sendLock.Get());
    // The answer that comes next is the kept request's (a screen checks which request it answers),
    // not the relogin's.
    NetworkMgr::msgId = LoadShared(NetworkMgr::recMsgId.Get());
    // Enters _sendLock a second time, which the re-entrant monitor allows. The result is 0 if the
    // ring has no room.
    return AddSendData(NetworkMgr::bsout.Get(), NetworkMgr::bodyLen + 4);
}

int32_t WexaSocket::GetSendBufSize()
{
    MonitorScope lock(_sendLock.Get());
    return _sendBuf->GetUseBufSize();
}

int32_t WexaSocket::GetRecvBufSize()
{
    MonitorScope lock(_recvLock.Get());
    return _recvBuf->GetUseBufSize();
}

double WexaSocket::get_ConnectStarted()
{
    return m_connectStarted;
}

// Set on connecting, by the I/O pool thread, and again with each frame the pump reads, hence the
// atomic read.
double WexaSocket::get_LastFrameTime()
{
    return LoadShared(m_lastFrameTime);
}

// Counts heartbeats too, and starts from 0 at each Connect.
int32_t WexaSocket::get_FramesSinceConnect()
{
    return m_framesSinceConnect;
}

// A snapshot: the field may change as soon as the lock is released, so code that acts on the
// connection compares again under the lock.
Ref<Socket> WexaSocket::LockedSocket()
{
    MonitorScope lock(_recvLock.Get());
    return _socket;
}
}
