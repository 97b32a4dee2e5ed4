/*
 * Small login helpers that work independently of one another. One fills the tip table from the
 * text resources at start; another listens to network packets and only logs the answers it knows.
 * The rest forward clicks to a delegate, show or hide an object by screen shape, and cut the tail
 * off a byte array.
 */
#include "Game/Login/LoginUtilities.tav.h"
#include "Game/Data/TableColumns.h"
#include "Game/Data/TableText.h"
#include "Game/Data/ToolCSV.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/ReqServer.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <cstring>
#include <string>

namespace gamelogin
{
namespace
{
constexpr int32_t kLoginAnswer = 2;
constexpr int32_t kServerAddressAnswer = 4;
constexpr int32_t kNewPlayerAnswer = 9;

void Say(const std::string& text)
{
    Debuger::Log(String::FromUtf8Length(text.data(), text.size()));
}

std::string CellText(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}
}

void ConfigManager::Awake()
{
    instance = this;
}

void ConfigManager::Start()
{
    initCsv();
}

// Goes through everything under "Config"; assets that are not text fail the cast and are skipped,
// and a null result counts as no assets.
void ConfigManager::initCsv()
{
    auto assets = ovrinengine::Resources::LoadAll(String::New("Config"));
    const int32_t count = assets.Get() != nullptr ? assets->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
        if (Ref<ovrinengine::TextAsset> text = As<ovrinengine::TextAsset>(ObjectRef(assets->Get(i))); text.Get() != nullptr)
            ReadConfig(text);
}

void ConfigManager::ReadConfig(Ref<ovrinengine::TextAsset> txt)
{
    if (CellText(txt->get_name()) == "Tips")
        LoadTips(txt->get_text());
}

// Row 0 is skipped as the heading. In the other rows, cell 0 is the id and cell 1 the text, so a
// row of "7" and "Hello" stores "Hello" under 7. Each of these rows needs at least two cells.
void ConfigManager::LoadTipsBody(StringRef txt)
{
    auto rows = gamedata::ToolCSV::ReadTXT(txt);
    for (int32_t row = 1; row < rows->Count(); ++row)
    {
        ArrayRef<StringRef> cells = rows->Get(row);
        const uint32_t id = gamedata::StrictUintParse(gamedata::ViewOf(cells->Get(0)));
        StringRef text = cells->Get(1);
        cfg_tip->Set(id, text);
        Say(std::to_string(id));
        Say(CellText(text));
    }
}

void NetWorkerMessage::Start()
{
    gamenet::NetworkMgr::AddDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetWorkerMessage::AnsNetWork>(this));
}

void NetWorkerMessage::OnDestroy()
{
    // Left registered, the handler would keep a destroyed component alive and be called for it.
    gamenet::NetworkMgr::DelDelegatePacketProc(pelloran::wexa::PacketProc::New<&NetWorkerMessage::AnsNetWork>(this));
}

// Each packet's id is logged, but the body is deserialized only for the three known ids. Nothing
// is stored or changed here.
void NetWorkerMessage::AnsNetWork(int32_t id, Ref<tavrec::vm::corlib::Stream> body)
{
    Say("Recv Msg from server: id=" + std::to_string(id));
    if (id == kLoginAnswer)
    {
        Ref<msg::Login> answer = msg::Login::Deserialize(body);
        Say(std::to_string(answer->get_Result()));
        Say(answer->get_Result() == 1 ? "system error!!!" : "user name error!!!");
    }
    else if (id == kNewPlayerAnswer)
    {
        Ref<msg::CreatePlayer> answer = msg::CreatePlayer::Deserialize(body);
        const auto flag = answer->get_Flag();
        Say(flag == 1 ? "create player!!" : flag == 2 ? "name is used!!" : "system error!!");
    }
    else if (id == kServerAddressAnswer)
    {
        Ref<msg::ReqServer> answer = msg::ReqServer::Deserialize(body);
        if (answer->get_Flag())
        {
            Say(CellText(answer->get_Ip()));
            Say(std::to_string(answer->get_Port()));
        }
        else
            Say("can't connect to server......");
    }
}

// Reuses the listener already on the object and adds one only if none is alive, so repeated calls
// give the same listener and its L_onClick is kept.
Ref<L_EventListenerbase> L_EventListenerbase::GetBody(Ref<ovrinengine::GameObject> go)
{
    Ref<L_EventListenerbase> listener = go->GetComponent<L_EventListenerbase>();
    if (!ovrinengine::Object::op_Implicit(listener))
        listener = go->AddComponent<L_EventListenerbase>();
    return listener;
}

// Passes its own game object, so one handler shared by several listeners can tell which was
// clicked. Without a handler the click does nothing.
void L_EventListenerbase::OnClick()
{
    if (L_onClick.Get() != nullptr)
        L_onClick->Invoke(get_gameObject());
}

void L_Eventbase::Start()
{
}

void L_Eventbase::Update()
{
}

void L_shipei::Start()
{
    // Decided once at start; a later change of the screen size does not revise it.
    get_gameObject()->SetActive(Shows(ovrinengine::Screen::get_width(), ovrinengine::Screen::get_height()));
}

bool L_shipei::ShowsBody(int32_t width, int32_t height)
{
    // Both sides are converted before dividing: 1920 by 1080 gives about 1.78, where integer
    // division would give 1. A ratio equal to kWidestShown still shows the object.
    const float ratio = float(width) / float(height);
    return ratio <= kWidestShown;
}

// Returns a new array without the last 8 bytes, the others copied unchanged: 20 bytes give 12.
// Input of 8 bytes or fewer gives an empty array, never a negative length, and null throws a null
// reference exception.
ArrayRef<uint8_t> CDecryption::DecryptionBody(ArrayRef<uint8_t> data)
{
    if (data.Get() == nullptr)
        Exception::Throw(Exception::CreateNullReference());
    const int32_t kept = data->Length() > 8 ? data->Length() - 8 : 0;
    auto trimmed = ArrayOf<uint8_t>::New(kept);
    if (kept > 0)
        std::memcpy(trimmed->Data(), data->Data(), size_t(kept));
    return trimmed;
}
}
