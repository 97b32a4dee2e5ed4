#include "Game/Net/NetworkSendHandler.tav.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/MessageTypes.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Convert.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Monitor.h"

#include <string>

namespace networksendhandler
{
namespace
{
using gamenet::NetworkMgr;
constexpr int32_t kLoginId = 2;

// "ID_Login" for 2; the number for an id the enumeration lacks.
std::string IdName(int32_t id)
{
    for (const msg::MessageId& entry : msg::kAllMessageIds)
        if (int32_t(entry.id) == id)
            return entry.name;
    return std::to_string(id);
}
}

void SendHandler::CtorBody()
{
    zeroms = New<corlib::MemoryStream>();
}

bool SendHandler::SendBody(int32_t id, Ref<corlib::MemoryStream> body)
{
    const int32_t bodyLength = body.Get() != nullptr ? int32_t(body->get_Length()) : 0;
    const size_t textLength = corlib::Base64EncodedSize(size_t(bodyLength));
    if (textLength > size_t(kMaxPayload))
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(
            "body", "The request's Base64 text is longer than 1020 bytes."));
    auto frame = ArrayOf<uint8_t>::New(kFrameSize);
    uint8_t* bytes = frame->Data();
    const auto length = int32_t(textLength);
    const auto number = uint32_t(id);
    bytes[0] = uint8_t(length >> 8);
    bytes[1] = uint8_t(length);
    bytes[2] = uint8_t(number >> 8);
    bytes[3] = uint8_t(number);
    if (bodyLength > 0)
        corlib::Base64Encode(body->GetBuffer()->Data(), size_t(bodyLength), reinterpret_cast<char*>(bytes + 4));
    gamelogin::Debuger::Log(String::New(("MsgId:" + IdName(id) + "_online:" + (NetworkMgr::_online ? "True" : "False")).c_str()));
    // Queued first: a frame the send buffer refuses records nothing, so no box waits for an
    // answer to a request that never went out. The send lock keeps the kept frame, its length
    // and its id together for a reader on the other thread.
    Ref<pelloran::wexa::WexaSocket> sock = NetworkMgr::sock;
    if (sock->AddSendData(frame, length + 4) == 0)
        return false;
    if (!gameui::UIGlobal::NoReturnId->Contains(id))
        gameui::UIGlobal::isReconnect = true;
    if (id != pelloran::wexa::WexaSocket::kHeartBeatId)
        NetworkMgr::msgId = id;
    if (!gameui::UIGlobal::NoRecId->Contains(id))
    {
        sock->RecordKeptFrame(frame, length, id);
    }
    return true;
}

bool SendHandler::Send(int32_t id)
{
    return Send(id, zeroms);
}

void SendHandler::SEND_CG_REQ_MSGID(int32_t id)
{
    Send(id);
}

void SendHandler::SEND_CG_REQ_LOGIN(uint32_t pf, StringRef uid, StringRef tokenKey)
{
    auto request = New<msg::Login>();
    request->set_Pf(pf);
    request->set_Uid(uid);
    request->set_Tokenkey(tokenKey);
    auto body = New<corlib::MemoryStream>();
    msg::Login::Serialize(body, request);
    Send(kLoginId, body);
}
}
