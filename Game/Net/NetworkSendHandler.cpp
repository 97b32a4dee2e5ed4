/*
 * Turns client actions into request frames and queues them on the shared socket. A request method
 * fills one message object, Encode serialises it into a fresh stream, and Send takes that stream
 * together with the message's numeric id. SendBody does the framing, Base64 text behind a
 * four-byte header, and records the request in state held by NetworkMgr and UIGlobal once the
 * frame is queued. Ids and message types are paired by hand in the request methods, so the two
 * have to change together. cryptBody stands apart as a keyed byte transform that keeps nothing
 * between calls.
 */
#include "Game/Net/NetworkSendHandler.tav.h"
#include "Game/Net/DeveloperBuild.h"
#include "Game/Net/SharedValue.h"

#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ActivityFBResult.tav.h"
#include "Game/Msg/Classes/ActivityMon.tav.h"
#include "Game/Msg/Classes/ActivityMonPrize.tav.h"
#include "Game/Msg/Classes/AddFriend.tav.h"
#include "Game/Msg/Classes/AddGold.tav.h"
#include "Game/Msg/Classes/AddHero.tav.h"
#include "Game/Msg/Classes/AddItem.tav.h"
#include "Game/Msg/Classes/AltarReward.tav.h"
#include "Game/Msg/Classes/AnsFriendPk.tav.h"
#include "Game/Msg/Classes/AnswerActivity.tav.h"
#include "Game/Msg/Classes/AttackBoss.tav.h"
#include "Game/Msg/Classes/AttackCity.tav.h"
#include "Game/Msg/Classes/AttackCityResult.tav.h"
#include "Game/Msg/Classes/BanFriend.tav.h"
#include "Game/Msg/Classes/BossFightResult.tav.h"
#include "Game/Msg/Classes/BroadCast.tav.h"
#include "Game/Msg/Classes/BuyECShopItem.tav.h"
#include "Game/Msg/Classes/BuyItem.tav.h"
#include "Game/Msg/Classes/BuyTime.tav.h"
#include "Game/Msg/Classes/CancelJewel.tav.h"
#include "Game/Msg/Classes/ChallengeArena.tav.h"
#include "Game/Msg/Classes/ChallengeResult.tav.h"
#include "Game/Msg/Classes/ChangeHead.tav.h"
#include "Game/Msg/Classes/ChangePassword.tav.h"
#include "Game/Msg/Classes/Chat.tav.h"
#include "Game/Msg/Classes/CmdEmail.tav.h"
#include "Game/Msg/Classes/CompoundItem.tav.h"
#include "Game/Msg/Classes/CreatePlayer.tav.h"
#include "Game/Msg/Classes/CreateRoom.tav.h"
#include "Game/Msg/Classes/DelFriend.tav.h"
#include "Game/Msg/Classes/DeleteHero.tav.h"
#include "Game/Msg/Classes/DungeonClean.tav.h"
#include "Game/Msg/Classes/ECShopDatas.tav.h"
#include "Game/Msg/Classes/EmailRegister.tav.h"
#include "Game/Msg/Classes/EnterCity.tav.h"
#include "Game/Msg/Classes/EnterRoom.tav.h"
#include "Game/Msg/Classes/EquiptIntensify.tav.h"
#include "Game/Msg/Classes/EquiptJewel.tav.h"
#include "Game/Msg/Classes/FinishAchievement.tav.h"
#include "Game/Msg/Classes/FinishActivityMon.tav.h"
#include "Game/Msg/Classes/FinishDungeon.tav.h"
#include "Game/Msg/Classes/FinishGuide.tav.h"
#include "Game/Msg/Classes/FinishTask.tav.h"
#include "Game/Msg/Classes/FreshActivityMon.tav.h"
#include "Game/Msg/Classes/FreshShop.tav.h"
#include "Game/Msg/Classes/FriendPk.tav.h"
#include "Game/Msg/Classes/GetActivityPrize.tav.h"
#include "Game/Msg/Classes/GetGiftWord.tav.h"
#include "Game/Msg/Classes/GetGrowUpPrize.tav.h"
#include "Game/Msg/Classes/GetLivenessPrize.tav.h"
#include "Game/Msg/Classes/GetRandName.tav.h"
#include "Game/Msg/Classes/GetSerialPrize.tav.h"
#include "Game/Msg/Classes/GiveUpCity.tav.h"
#include "Game/Msg/Classes/HeroAdvance.tav.h"
#include "Game/Msg/Classes/HeroFight.tav.h"
#include "Game/Msg/Classes/HeroLeader.tav.h"
#include "Game/Msg/Classes/HeroLoadResult.tav.h"
#include "Game/Msg/Classes/ItemIntensify.tav.h"
#include "Game/Msg/Classes/KickPlayer.tav.h"
#include "Game/Msg/Classes/LookUpInfo.tav.h"
#include "Game/Msg/Classes/LvPrize.tav.h"
#include "Game/Msg/Classes/NoticePVP.tav.h"
#include "Game/Msg/Classes/OpenSlotRefine.tav.h"
#include "Game/Msg/Classes/PkFightResult.tav.h"
#include "Game/Msg/Classes/PlayerData.tav.h"
#include "Game/Msg/Classes/RankDatas.tav.h"
#include "Game/Msg/Classes/ReqFriend.tav.h"
#include "Game/Msg/Classes/ReqServer.tav.h"
#include "Game/Msg/Classes/ResetSection.tav.h"
#include "Game/Msg/Classes/RoomReady.tav.h"
#include "Game/Msg/Classes/RoomSlot.tav.h"
#include "Game/Msg/Classes/RoomsData.tav.h"
#include "Game/Msg/Classes/Rune.tav.h"
#include "Game/Msg/Classes/SaleItem.tav.h"
#include "Game/Msg/Classes/SearchFriend.tav.h"
#include "Game/Msg/Classes/SelectPost.tav.h"
#include "Game/Msg/Classes/SetFormation.tav.h"
#include "Game/Msg/Classes/ShopData.tav.h"
#include "Game/Msg/Classes/SignPrize.tav.h"
#include "Game/Msg/Classes/StarBox.tav.h"
#include "Game/Msg/Classes/StartActivityFB.tav.h"
#include "Game/Msg/Classes/StartActivityMon.tav.h"
#include "Game/Msg/Classes/StartDungeon.tav.h"
#include "Game/Msg/Classes/StartHeroLoad.tav.h"
#include "Game/Msg/Classes/TimeLvPrize.tav.h"
#include "Game/Msg/Classes/UpEquipt.tav.h"
#include "Game/Msg/Classes/UseItem.tav.h"
#include "Game/Msg/Classes/VipPrize.tav.h"
#include "Game/Msg/Classes/WriteEmail.tav.h"
#include "Game/Msg/Classes/Login.tav.h"
#include "Game/Msg/Classes/QuickUseItem.tav.h"
#include "Game/Msg/Classes/SetAllFormation.tav.h"
#include "Game/Msg/Classes/SlotRefine.tav.h"
#include "Game/Msg/Classes/ItemDecompose.tav.h"
#include "Game/Msg/Classes/SyncPkFight.tav.h"
#include "Game/Msg/MessageTypes.h"
#include "Game/Net/MessageNames.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/Battle/ZemmoManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/Convert.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Monitor.h"

#include <string>
#include <utility>

namespace networksendhandler
{
namespace
{
using gamenet::NetworkMgr;
// In a frame's header this id fills the last two bytes as 0, 2.
constexpr int32_t kLoginId = 2;

// Requests that grant heroes, items or gold go out from developer builds only.
bool GrantsAllowed()
{
    // The choice is fixed when the program is built, so no run-time setting can open the grant
    // requests.
    if constexpr (gamenet::kDeveloperBuild)
        return true;
    // This log line is the only trace of a refused grant; the caller gets no error back.
    gamelogin::Debuger::Log(String::New("grant requests are for developer builds only"));
    return false;
}

// The message's encoding in a new stream, as the send path takes it.
template <class Message>
Ref<corlib::MemoryStream> Encode(Ref<Message> message)
{
    // One stream holds one message. The shared empty stream must not be used here, because
    // Send(id) relies on it staying empty. The stream needs no rewind after writing: SendBody
    // reads from the start of its buffer and goes by its length, not by its current position.
    auto body = New<corlib::MemoryStream>();
    Message::Serialize(body, message);
    return body;
}
}

// Has to run before Send(id), which hands this stream out. Nothing may write to the stream later,
// since a single byte would give a body to requests that are meant to have none.
void SendHandler::CtorBody()
{
    zeroms = New<corlib::MemoryStream>();
}

// Frames one request and queues it. The layout is two bytes of text length, two bytes of id, then
// the Base64 text. A 10-byte body sent with id 45 becomes 16 characters, so the frame is 20 bytes
// long and starts 0, 16, 0, 45. A body that is too long throws and a frame that is refused returns
// false; in both cases msgId and isReconnect keep their old values.
bool SendHandler::SendBody(int32_t id, Ref<corlib::MemoryStream> body)
{
    // A null body counts as length 0 and gives a frame that is only the header, the same as an
    // empty stream.
    const int32_t bodyLength = body.Get() != nullptr ? int32_t(body->get_Length()) : 0;
    // Base64 writes four characters for every three bytes begun, so 765 body bytes give exactly
    // 1020 characters, while 766 give 1024 and are rejected below.
    const size_t textLength = corlib::Base64EncodedSize(size_t(bodyLength));
    // Checked before the frame is allocated or queued, and before the size is narrowed to int32_t,
    // so the exception leaves no half-made request behind.
    if (textLength > size_t(kMaxPayload))
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument(
            "body", "The request's Base64 text is longer than 1020 bytes."));
    const auto length = int32_t(textLength);
    // The frame's own size (at most kFrameSize): it is also the kept frame.
    auto frame = ArrayOf<uint8_t>::New(length + 4);
    uint8_t* bytes = frame->Data();
    const auto number = uint32_t(id);
    // The length covers the text only, not the four header bytes. The high byte goes first: 1020
    // is written as 3, 252, because 3 * 256 + 252 = 1020.
    bytes[0] = uint8_t(length >> 8);
    bytes[1] = uint8_t(length);
    // Only the low 16 bits of the id travel, so an id has to lie within 0 to 65535 to arrive
    // unchanged. Id 222 is written as 0, 222.
    bytes[2] = uint8_t(number >> 8);
    bytes[3] = uint8_t(number);
    // GetBuffer can return an array larger than what was written, so bodyLength and not the
    // array's size decides how much is encoded. The test also keeps a null body from being
    // dereferenced.
    if (bodyLength > 0)
        corlib::Base64Encode(body->GetBuffer()->Data(), size_t(bodyLength), reinterpret_cast<char*>(bytes + 4));
    // The line is only made while the log is on: a request then costs no text.
    if (gamelogin::Debuger::EnableLog)
        gamelogin::Debuger::Log(
            String::New(("MsgId:" + gamenet::MessageIdName(id) + "_online:" + (gamenet::LoadShared(NetworkMgr::_online.Get()) ? "True" : "False")).c_str()));
    // Queued first: a frame the send buffer refuses records nothing, so no box waits for an
    // answer to a request that never went out. The send lock keeps the queued frame, the kept
    // frame, its length and its id together for a reader on the other thread.
    Ref<pelloran::wexa::WexaSocket> sock = NetworkMgr::sock;
    // The length passed is that of the text, although the frame itself holds four bytes more. The
    // last argument is true for ids that are not listed in NoRecId.
    if (!sock->QueueFrame(frame, length, id, !gameui::UIGlobal::NoRecId->Contains(id)))
        return false;
    // The flag is raised here but not lowered: an id listed in NoReturnId leaves it as an earlier
    // request set it.
    if (!gameui::UIGlobal::NoReturnId->Contains(id))
        gameui::UIGlobal::isReconnect = true;
    // A heartbeat leaves msgId alone, so the field keeps naming the last other request that was
    // queued.
    if (id != pelloran::wexa::WexaSocket::kHeartBeatId)
        NetworkMgr::msgId = id;
    // True means that the socket took the frame, not that the server has received or answered it.
    return true;
}

// For requests that the id alone describes. The shared empty stream frames as a bare header with
// length 0, so id 45 would go out as the four bytes 0, 0, 0, 45.
bool SendHandler::Send(int32_t id)
{
    return Send(id, zeroms);
}

// XORs the source with a keystream derived from the key and returns a new array of the same
// length; the source is not changed. XOR undoes itself, so a second pass with the same key gives
// the input back. The permutation is rebuilt on the stack in each call, so calls do not affect one
// another and may come in any order. An empty source gives an empty array; a null source, or a
// null or empty key, throws.
ArrayRef<uint8_t> SendHandler::cryptBody(ArrayRef<uint8_t> source, StringRef key)
{
    if (source.Get() == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgumentNull("source"));
    // The key's length is the divisor in the mixing loop below, so an empty key has to be stopped
    // before that loop.
    if (key.Get() == nullptr || tavrec::vm::String::GetLength(key.Get()) == 0)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateArgument("key", "The cipher needs a key of at least one character."));
    // The permutation from the key's character codes.
    int32_t table[CODESIZE];
    const int32_t keyLength = tavrec::vm::String::GetLength(key.Get());
    const char16_t* keyChars = tavrec::vm::String::GetChars(key.Get());
    // Starts as the values 0 to CODESIZE - 1 in order. From here on entries are only swapped, so
    // each value stays present exactly once and any entry can serve as an index into the table.
    for (int32_t i = 0; i < CODESIZE; ++i)
        table[i] = i;
    for (int32_t i = 0, j = 0; i < CODESIZE; ++i)
    {
        // A key shorter than the table repeats: with the key "abc", i = 4 takes character 4 % 3 =
        // 1, the 'b'. Whole UTF-16 units are added, so a character code above 255 counts in full
        // before the modulo.
        j = (j + table[i] + int32_t(keyChars[i % keyLength])) % CODESIZE;
        std::swap(table[i], table[j]);
    }
    // Each byte's keystream value is made as it is used: no table bounds the length.
    const int32_t length = source->Length();
    auto output = ArrayOf<uint8_t>::New(length);
    const uint8_t* in = source->Data();
    uint8_t* out = output->Data();
    // Starts at 1, so entry 0 is not reached through this index until it wraps. Another start
    // value would change the keystream, and data made with the old one would no longer decode.
    int32_t a = 1;
    int32_t j = 0;
    for (int32_t l = 0; l < length; ++l)
    {
        // Reduced before it is used as an index, so a source longer than CODESIZE goes round the
        // table again instead of running past its end.
        a %= CODESIZE;
        // On the first byte j is 0 and becomes table[0]; after that it moves on by the entry it
        // points at. This has to happen before the swap, which may replace that entry.
        j = (j + table[j]) % CODESIZE;
        std::swap(table[j], table[a]);
        // Read after the swap. The sum of the two entries is the same before and after it, but the
        // entry that the sum selects may be one of the two that just moved.
        const int32_t k = table[(table[j] + table[a]) % CODESIZE];
        // Only the low eight bits of k take part, and both directions of the transform use this
        // same line.
        out[l] = uint8_t(in[l] ^ uint8_t(k));
        ++a;
    }
    return output;
}

// General form for requests without fields. The id goes out as given, so the caller has to choose
// one whose request needs no body.
void SendHandler::SEND_CG_REQ_MSGID(int32_t id)
{
    Send(id);
}

// Takes its values from NetworkMgr instead of from parameters, so _pf, _uid and _tokenKey have to
// be filled in before this is called.
void SendHandler::SEND_CG_REQ_LOGIN()
{
    Ref<NetworkMgr> manager = NetworkMgr::get_instance();
    auto request = New<msg::Login>();
    // Without a manager the login request still goes out, but with none of these three fields set.
    if (manager.Get() != nullptr)
    {
        request->set_Pf(manager->_pf);
        request->set_Uid(manager->_uid);
        request->set_Tokenkey(manager->_tokenKey);
    }
    Send(kLoginId, Encode(request));
}

// No field is set, so the body holds only what the message type writes for its defaults.
void SendHandler::SEND_CG_REQ_SERVER()
{
    auto request = New<msg::ReqServer>();
    Send(4, Encode(request));
}

void SendHandler::SEND_CG_REQ_PLAYER_DATA(uint32_t accid)
{
    auto request = New<msg::PlayerData>();
    request->set_Accid(accid);
    Send(8, Encode(request));
}

void SendHandler::SEND_CG_REQ_CREATE_PLAYER(uint32_t accid, StringRef name, uint32_t faction)
{
    auto request = New<msg::CreatePlayer>();
    request->set_Accid(accid);
    request->set_Name(name);
    request->set_Faction(faction);
    Send(9, Encode(request));
}

// The name field carries the fixed text "1"; the caller has no say in it.
void SendHandler::SEND_CG_REQ_RAND_NAME()
{
    auto request = New<msg::GetRandName>();
    request->set_Name(String::New("1"));
    Send(19, Encode(request));
}

void SendHandler::SEND_CG_REQ_EMAIL_REGISTER(uint32_t accid, StringRef accname, StringRef password)
{
    auto request = New<msg::EmailRegister>();
    request->set_Accid(accid);
    request->set_Accname(accname);
    request->set_Password(password);
    Send(3, Encode(request));
}

// One of three requests guarded by GrantsAllowed, with SEND_CG_REQ_ADD_ITEM and
// SEND_CG_REQ_REQ_ADD_GOLD. The check comes first, so a refused call neither builds a message nor
// touches the socket.
void SendHandler::SEND_CG_REQ_ADD_HERO(uint32_t id)
{
    if (!GrantsAllowed())
        return;
    auto request = New<msg::AddHero>();
    request->set_Id(id);
    Send(25, Encode(request));
}

// The netid travels in the message's Id field here, while SEND_CG_REQ_HERO_ADVANCE puts its netid
// into a field called Netid.
void SendHandler::SEND_CG_REQ_DELETE_HERO(uint32_t netid)
{
    auto request = New<msg::DeleteHero>();
    request->set_Id(netid);
    Send(27, Encode(request));
}

void SendHandler::SEND_CG_REQ_SHOP_DATA(uint32_t id)
{
    auto request = New<msg::ShopData>();
    request->set_Id(id);
    Send(15, Encode(request));
}

void SendHandler::SEND_CG_REQ_CHANGE_HEAD(uint32_t id)
{
    auto request = New<msg::ChangeHead>();
    request->set_Id(id);
    Send(28, Encode(request));
}

void SendHandler::SEND_CG_REQ_CHANGE_PASSWORD(StringRef password)
{
    auto request = New<msg::ChangePassword>();
    request->set_Pass(password);
    Send(29, Encode(request));
}

void SendHandler::SEND_CG_REQ_ADD_ITEM(uint32_t id, uint32_t num)
{
    if (!GrantsAllowed())
        return;
    auto request = New<msg::AddItem>();
    request->set_Id(id);
    request->set_Num(num);
    Send(32, Encode(request));
}

void SendHandler::SEND_CG_REQ_USE_ITEM(uint32_t id, uint32_t num, uint32_t target)
{
    auto request = New<msg::UseItem>();
    request->set_Id(id);
    request->set_Num(num);
    request->set_Target(target);
    Send(18, Encode(request));
}

// A purchase names a slot and a shop, not an item id, and shoptype travels as ShopId.
// SEND_CG_REQ_SALE_ITEM works the other way, with an item id and a count.
void SendHandler::SEND_CG_REQ_BUY_ITEM(uint32_t slot, uint32_t shoptype)
{
    auto request = New<msg::BuyItem>();
    request->set_Slot(slot);
    request->set_ShopId(shoptype);
    Send(16, Encode(request));
}

void SendHandler::SEND_CG_REQ_COMPOUND_ITEM(uint32_t id, uint32_t num)
{
    auto request = New<msg::CompoundItem>();
    request->set_Id(id);
    request->set_Num(num);
    Send(34, Encode(request));
}

void SendHandler::SEND_CG_REQ_HERO_FIGHT(uint32_t hero_id, uint32_t slot)
{
    auto request = New<msg::HeroFight>();
    request->set_Id(hero_id);
    request->set_Slot(slot);
    Send(36, Encode(request));
}

void SendHandler::SEND_CG_REQ_HERO_LEADER(uint32_t slot)
{
    auto request = New<msg::HeroLeader>();
    request->set_Slot(slot);
    Send(37, Encode(request));
}

void SendHandler::SEND_CG_REQ_SALE_ITEM(uint32_t id, uint32_t num)
{
    auto request = New<msg::SaleItem>();
    request->set_Id(id);
    request->set_Num(num);
    Send(17, Encode(request));
}

// Addresses the equipment by a pair of slots under id 40, while SEND_CG_REQ_EQUIPT_ITEM_INTESIFY
// takes a single id under id 83. The arguments share one type, so the compiler will not notice a
// wrong order.
void SendHandler::SEND_CG_REQ_EQUIPT_INTESIFY(uint32_t slot, uint32_t eqslot, uint32_t num)
{
    auto request = New<msg::EquiptIntensify>();
    request->set_Slot(slot);
    request->set_Eqslot(eqslot);
    request->set_Num(num);
    Send(40, Encode(request));
}

void SendHandler::SEND_CG_REQ_EQUIPT_ITEM_INTESIFY(uint32_t id, uint32_t num)
{
    auto request = New<msg::ItemIntensify>();
    request->set_Id(id);
    request->set_Num(num);
    Send(83, Encode(request));
}

void SendHandler::SEND_CG_REQ_SET_FORMATION(uint32_t sslot, uint32_t tslot)
{
    auto request = New<msg::SetFormation>();
    request->set_Sslot(sslot);
    request->set_Tslot(tslot);
    Send(41, Encode(request));
}

void SendHandler::SEND_CG_REQ_START_DUNGEON(uint32_t section)
{
    auto request = New<msg::StartDungeon>();
    request->set_Section(section);
    Send(45, Encode(request));
}

// Nothing is remembered from SEND_CG_REQ_START_DUNGEON, so the section has to be passed again.
void SendHandler::SEND_CG_REQ_FINISH_DUNGEON(uint32_t section, uint32_t result, uint32_t score)
{
    auto request = New<msg::FinishDungeon>();
    request->set_Section(section);
    request->set_Result(result);
    request->set_Score(score);
    Send(46, Encode(request));
}

void SendHandler::SEND_CG_REQ_HERO_ADVANCE(uint32_t netid)
{
    auto request = New<msg::HeroAdvance>();
    request->set_Netid(netid);
    Send(47, Encode(request));
}

void SendHandler::SEND_CG_REQ_EQUIPT_JEWEL(uint32_t slot_id, uint32_t jewel_id)
{
    auto request = New<msg::EquiptJewel>();
    request->set_SlotId(slot_id);
    request->set_JewelId(jewel_id);
    Send(48, Encode(request));
}

// Names the jewel by its jewel slot, where SEND_CG_REQ_EQUIPT_JEWEL names it by id.
void SendHandler::SEND_CG_REQ_CANCEL_JEWEL(uint32_t slot, uint32_t jewel_slot)
{
    auto request = New<msg::CancelJewel>();
    request->set_Slot(slot);
    request->set_JewelSlot(jewel_slot);
    Send(35, Encode(request));
}

void SendHandler::SEND_CG_REQ_CMD_EMAIL(uint32_t cmd, uint32_t id)
{
    auto request = New<msg::CmdEmail>();
    request->set_Cmd(cmd);
    request->set_Id(id);
    Send(55, Encode(request));
}

void SendHandler::SEND_CG_REQ_CHALLENGE_ARENA(uint32_t slot)
{
    auto request = New<msg::ChallengeArena>();
    request->set_Slot(slot);
    Send(60, Encode(request));
}

// Carries the result alone, without the slot given to SEND_CG_REQ_CHALLENGE_ARENA, so the receiver
// has to know which challenge it closes.
void SendHandler::SEND_CG_REQ_CHALLENGE_RESULT(uint32_t result)
{
    auto request = New<msg::ChallengeResult>();
    request->set_Result(result);
    Send(65, Encode(request));
}

void SendHandler::SEND_CG_REQ_ALTAR_REWARD(uint32_t type, uint32_t pay)
{
    auto request = New<msg::AltarReward>();
    request->set_Type(type);
    request->set_Pay(pay);
    Send(63, Encode(request));
}

void SendHandler::SEND_CG_REQ_FRESH_SHOP(uint32_t id)
{
    auto request = New<msg::FreshShop>();
    request->set_Id(id);
    Send(64, Encode(request));
}

// Type is fixed at 0, so the caller chooses only the text.
void SendHandler::SEND_CG_REQ_BROAD_CAST(StringRef content)
{
    auto request = New<msg::BroadCast>();
    request->set_Type(0);
    request->set_Content(content);
    Send(66, Encode(request));
}

// Goes out as a StarBox message, which is the type to look for when following id 67.
void SendHandler::SEND_CG_REQ_CHAPTER_BOX_REWARD(uint32_t id, uint32_t num)
{
    auto request = New<msg::StarBox>();
    request->set_Id(id);
    request->set_Num(num);
    Send(67, Encode(request));
}

void SendHandler::SEND_CG_REQ_CHANGE_RUNES(uint32_t slot, uint32_t id)
{
    auto request = New<msg::Rune>();
    request->set_Slot(slot);
    request->set_Id(id);
    Send(68, Encode(request));
}

void SendHandler::SEND_CG_REQ_DUNGEON_CLEAN(uint32_t id, uint32_t num)
{
    auto request = New<msg::DungeonClean>();
    request->set_Id(id);
    request->set_Num(num);
    Send(73, Encode(request));
}

// Shares slot, eqslot and color with SEND_CG_REQ_REFINE_PROPERTY, but sends a count under id 88
// where that one sends a list of locks under id 87.
void SendHandler::SEND_CG_REQ_OPEN_REFINE(uint32_t slot, uint32_t eqslot, uint32_t num, uint32_t color)
{
    auto request = New<msg::OpenSlotRefine>();
    request->set_Slot(slot);
    request->set_Eqslot(eqslot);
    request->set_Num(num);
    request->set_Color(color);
    Send(88, Encode(request));
}

// Takes no arguments and sends a fixed 1 as the result.
void SendHandler::SEND_CG_REQ_SIGN_PRIZE()
{
    auto request = New<msg::SignPrize>();
    request->set_Result(1);
    Send(77, Encode(request));
}

void SendHandler::SEND_CG_REQ_LV_PRIZE(uint32_t lv)
{
    auto request = New<msg::LvPrize>();
    request->set_Lv(lv);
    Send(78, Encode(request));
}

void SendHandler::SEND_CG_REQ_VIP_PRIZE(uint32_t type, uint32_t lv)
{
    auto request = New<msg::VipPrize>();
    request->set_Type(type);
    request->set_Lv(lv);
    Send(79, Encode(request));
}

void SendHandler::SEND_CG_REQ_CHAT(uint32_t type, StringRef content, StringRef tname)
{
    auto request = New<msg::Chat>();
    request->set_Type(type);
    request->set_Content(content);
    request->set_Tname(tname);
    Send(82, Encode(request));
}

// Passes through the three-argument form, so both kinds of chat go out as id 82 and a change to
// the message is made in one place.
void SendHandler::SEND_CG_REQ_CHAT(uint32_t type, StringRef content)
{
    SEND_CG_REQ_CHAT(type, content, String::New(""));
}

void SendHandler::SEND_CG_REQ_BUY_TIME(uint32_t type)
{
    auto request = New<msg::BuyTime>();
    request->set_Type(type);
    Send(80, Encode(request));
}

// Three overloads share this name but send different requests: two numbers send UpEquipt as id 90,
// one number sends ResetSection as id 97, and two strings send WriteEmail as id 98. The argument
// list alone picks the request, so leaving out a number at a call still compiles and sends
// something else.
void SendHandler::SEND_CG_REQ_EQUIPT_UP(uint32_t tslot, uint32_t eqslot)
{
    auto request = New<msg::UpEquipt>();
    request->set_Tslot(tslot);
    request->set_Eqslot(eqslot);
    Send(90, Encode(request));
}

// The one-number form resets a section; its id is unrelated to the slots of the two-number form.
void SendHandler::SEND_CG_REQ_EQUIPT_UP(uint32_t id)
{
    auto request = New<msg::ResetSection>();
    request->set_Id(id);
    Send(97, Encode(request));
}

// The two-string form writes a mail. Title and content share the one payload limit in SendBody,
// which throws on a longer body instead of cutting the text.
void SendHandler::SEND_CG_REQ_EQUIPT_UP(StringRef title, StringRef content)
{
    auto request = New<msg::WriteEmail>();
    request->set_Title(title);
    request->set_Content(content);
    Send(98, Encode(request));
}

void SendHandler::SEND_CG_REQ_ATTACKCITY(uint32_t id)
{
    auto request = New<msg::AttackCity>();
    request->set_Id(id);
    Send(92, Encode(request));
}

void SendHandler::SEND_CG_REQ_AttackCityResult(uint32_t result)
{
    auto request = New<msg::AttackCityResult>();
    request->set_Result(result);
    Send(93, Encode(request));
}

// Carries a result and no city id, unlike SEND_CG_REQ_ATTACKCITY and SEND_CG_REQ_GIVEUPCITY.
void SendHandler::SEND_CG_REQ_ENTERCITY(uint32_t result)
{
    auto request = New<msg::EnterCity>();
    request->set_Result(result);
    Send(94, Encode(request));
}

void SendHandler::SEND_CG_REQ_GIVEUPCITY(uint32_t id)
{
    auto request = New<msg::GiveUpCity>();
    request->set_Id(id);
    Send(96, Encode(request));
}

void SendHandler::SEND_CG_REQ_SEARCH_FRIEND(StringRef name)
{
    auto request = New<msg::SearchFriend>();
    request->set_Sname(name);
    Send(103, Encode(request));
}

// The id travels as Fid, as it does when adding or banning a friend; the look-up and delete
// requests use a field called Id.
void SendHandler::SEND_CG_REQ_REQ_FRIEND(uint32_t id)
{
    auto request = New<msg::ReqFriend>();
    request->set_Fid(id);
    Send(104, Encode(request));
}

void SendHandler::SEND_CG_REQ_ADD_FRIEND(uint32_t id, uint32_t flag)
{
    auto request = New<msg::AddFriend>();
    request->set_Fid(id);
    request->set_Flag(flag);
    Send(105, Encode(request));
}

void SendHandler::SEND_CG_REQ_BAN_FRIEND(uint32_t id, uint32_t flag)
{
    auto request = New<msg::BanFriend>();
    request->set_Fid(id);
    request->set_Flag(flag);
    Send(106, Encode(request));
}

void SendHandler::SEND_CG_REQ_LOOKUP_INFO(uint32_t id)
{
    auto request = New<msg::LookUpInfo>();
    request->set_Id(id);
    Send(107, Encode(request));
}

void SendHandler::SEND_CG_REQ_DEL_FRIEND(uint32_t id)
{
    auto request = New<msg::DelFriend>();
    request->set_Id(id);
    Send(108, Encode(request));
}

void SendHandler::SEND_CG_REQ_FINISH_TASK(uint32_t id)
{
    auto request = New<msg::FinishTask>();
    request->set_Id(id);
    Send(111, Encode(request));
}

void SendHandler::SEND_CG_REQ_RANK_DATA(uint32_t type)
{
    auto request = New<msg::RankDatas>();
    request->set_Type(type);
    Send(113, Encode(request));
}

void SendHandler::SEND_CG_REQ_START_ACTION_FB(uint32_t id)
{
    auto request = New<msg::StartActivityFB>();
    request->set_Id(id);
    Send(114, Encode(request));
}

// Sends the same message type and id 115 as SEND_CG_REQ_REQ_ACTIVITYFB_RESULT, but fills in Star
// as well.
void SendHandler::SEND_CG_REQ_ACTION_FB_RESULT(uint32_t result, uint32_t star)
{
    auto request = New<msg::ActivityFBResult>();
    request->set_Result(result);
    request->set_Star(star);
    Send(115, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ADD_GOLD(uint32_t gold)
{
    if (!GrantsAllowed())
        return;
    auto request = New<msg::AddGold>();
    request->set_Gold(gold);
    Send(118, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_START_HEROLOAD(uint32_t id)
{
    auto request = New<msg::StartHeroLoad>();
    request->set_Id(id);
    Send(121, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_HEROLOAD_RESULT(uint32_t rersult)
{
    auto request = New<msg::HeroLoadResult>();
    request->set_Result(rersult);
    Send(122, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ATTACK_BOSS(uint32_t damage)
{
    auto request = New<msg::AttackBoss>();
    request->set_Damage(damage);
    Send(127, Encode(request));
}

// Nothing is added up between this and SEND_CG_REQ_REQ_ATTACK_BOSS: the damage is sent exactly as
// passed, so any total has to be kept by the caller.
void SendHandler::SEND_CG_REQ_REQ_BOSS_FIGHT_RESULT(uint32_t result, uint32_t damage)
{
    auto request = New<msg::BossFightResult>();
    request->set_Result(result);
    request->set_Damage(damage);
    Send(128, Encode(request));
}

// Leaves Star at the message's default. A caller that has a star count needs
// SEND_CG_REQ_ACTION_FB_RESULT.
void SendHandler::SEND_CG_REQ_REQ_ACTIVITYFB_RESULT(uint32_t result)
{
    auto request = New<msg::ActivityFBResult>();
    request->set_Result(result);
    Send(115, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_FINISH_GUIDE(uint32_t id)
{
    auto request = New<msg::FinishGuide>();
    request->set_Id(id);
    Send(137, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_FINISH_ACHIEVEMENT(uint32_t id)
{
    auto request = New<msg::FinishAchievement>();
    request->set_Id(id);
    Send(140, Encode(request));
}

// Closes a fight with PkFightResult under id 147, while the two sync requests at the end use
// SyncPkFight under id 142.
void SendHandler::SEND_CG_REQ_REQ_CAMP_FIGHT_RESULT(uint32_t result, uint32_t type)
{
    auto request = New<msg::PkFightResult>();
    request->set_Result(result);
    request->set_Type(type);
    Send(147, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_FRIEND_PK(uint32_t id)
{
    auto request = New<msg::FriendPk>();
    request->set_Id(id);
    Send(157, Encode(request));
}

// The answer comes first and the id second, the reverse of SEND_CG_REQ_ADD_FRIEND. Both are
// uint32_t, so swapped arguments compile without complaint.
void SendHandler::SEND_CG_REQ_REQ_ANS_FRIEND_PK(uint32_t res, uint32_t id)
{
    auto request = New<msg::AnsFriendPk>();
    request->set_Res(res);
    request->set_Id(id);
    Send(158, Encode(request));
}

// Asks for one page, which travels as Cpage. No page counter is kept here, so the caller tracks
// its own position.
void SendHandler::SEND_CG_REQ_REQ_ANS_ROOMS_DATA(uint32_t type, uint32_t page)
{
    auto request = New<msg::RoomsData>();
    request->set_Type(type);
    request->set_Cpage(page);
    Send(175, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_CREATE_ROOM(StringRef name, StringRef pass, uint32_t type, uint32_t ftype, uint32_t guild)
{
    auto request = New<msg::CreateRoom>();
    request->set_Name(name);
    request->set_Password(pass);
    request->set_Type(type);
    request->set_Ftype(ftype);
    request->set_Guild(guild);
    Send(165, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_ENTER_ROOM(uint32_t id)
{
    auto request = New<msg::EnterRoom>();
    request->set_Id(id);
    Send(168, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_CHANGE_SLOT(uint32_t team, uint32_t slot)
{
    auto request = New<msg::RoomSlot>();
    request->set_Team(team);
    request->set_Slot(slot);
    Send(177, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_KICK_PLAEYR(uint32_t id)
{
    auto request = New<msg::KickPlayer>();
    request->set_Id(id);
    Send(169, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_SELECT_POST(uint32_t post)
{
    auto request = New<msg::SelectPost>();
    request->set_Post(post);
    Send(172, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_ROOM_READY(uint32_t guild)
{
    auto request = New<msg::RoomReady>();
    request->set_Guild(guild);
    Send(173, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_ECSHOP_DATA(uint32_t type, uint32_t stype)
{
    auto request = New<msg::ECShopDatas>();
    request->set_Type(type);
    request->set_Stype(stype);
    Send(188, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ANS_BUY_ECSHOP_ITEM(uint32_t id)
{
    auto request = New<msg::BuyECShopItem>();
    request->set_Id(id);
    Send(190, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_ACTIVITY_MON(uint32_t type)
{
    auto request = New<msg::ActivityMon>();
    request->set_Type(type);
    Send(194, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_FRESH_ACTIVITY_MON(uint32_t type, uint32_t way)
{
    auto request = New<msg::FreshActivityMon>();
    request->set_Type(type);
    request->set_Way(way);
    Send(195, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_START_ACTIVITY_MON(uint32_t type, uint32_t id)
{
    auto request = New<msg::StartActivityMon>();
    request->set_Type(type);
    request->set_Id(id);
    Send(196, Encode(request));
}

// Sends neither the type nor the id given to SEND_CG_REQ_REQ_START_ACTIVITY_MON, so the receiver
// has to match the result to the fight that was started.
void SendHandler::SEND_CG_REQ_REQ_FINISH_ACTIVITY_MON(uint32_t result)
{
    auto request = New<msg::FinishActivityMon>();
    request->set_Result(result);
    Send(197, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_ACTIVITY_MON_PRIZE(uint32_t type, uint32_t id)
{
    auto request = New<msg::ActivityMonPrize>();
    request->set_Type(type);
    request->set_Id(id);
    Send(198, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_ACTIVITY_ANSWER(uint32_t gold, uint32_t num)
{
    auto request = New<msg::AnswerActivity>();
    request->set_Gold(gold);
    request->set_Num(num);
    Send(199, Encode(request));
}

// Names the prize by a score, where the time, grow-up and serial prize requests name theirs by id.
void SendHandler::SEND_CG_REQ_REQ_GET_LIVENESS_PRIZE(uint32_t score)
{
    auto request = New<msg::GetLivenessPrize>();
    request->set_Score(score);
    Send(200, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_GIFTWORD_PRIZE(StringRef word)
{
    auto request = New<msg::GetGiftWord>();
    request->set_Word(word);
    Send(207, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_ACTIVITY_PRIZE(uint32_t type, uint32_t slot)
{
    auto request = New<msg::GetActivityPrize>();
    request->set_Type(type);
    request->set_Slot(slot);
    Send(210, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_TIME_LV_PRIZE(uint32_t id)
{
    auto request = New<msg::TimeLvPrize>();
    request->set_Id(id);
    Send(216, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_GROW_UP_PRIZE(uint32_t id)
{
    auto request = New<msg::GetGrowUpPrize>();
    request->set_Id(id);
    Send(219, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_GET_SERIAL_PRIZE(uint32_t id)
{
    auto request = New<msg::GetSerialPrize>();
    request->set_Id(id);
    Send(220, Encode(request));
}

void SendHandler::SEND_CG_REQ_REQ_NOTICE_PVP(uint32_t id)
{
    auto request = New<msg::NoticePVP>();
    request->set_Id(id);
    Send(222, Encode(request));
}

// Sends a whole list of slots in one request, where SEND_CG_REQ_SET_FORMATION sends a single pair.
// The list is encoded before Send is called, so changing it after this method returns does not
// alter the request.
void SendHandler::SEND_CG_REQ_SET_ALL_FORMATION(ListOf<msg::FormatSlot> slots)
{
    auto request = New<msg::SetAllFormation>();
    request->set_Format(slots);
    Send(57, Encode(request));
}

// Sends QuickUseItem: one id with a list of items, where SEND_CG_REQ_USE_ITEM takes a single item
// id and count. It does not pass through GrantsAllowed, so it goes out from any build.
void SendHandler::SEND_CG_REQ_ADD_EXP(uint32_t id, ListOf<msg::ItemList> items)
{
    auto request = New<msg::QuickUseItem>();
    request->set_Id(id);
    request->set_Items(items);
    Send(72, Encode(request));
}

// The lock list travels as Lock beside the two slots that address the equipment, and its length
// adds to the body.
void SendHandler::SEND_CG_REQ_REFINE_PROPERTY(uint32_t slot, uint32_t eqslot, ListOf<uint32_t> lockdata, uint32_t color)
{
    auto request = New<msg::SlotRefine>();
    request->set_Slot(slot);
    request->set_Eqslot(eqslot);
    request->set_Lock(lockdata);
    request->set_Color(color);
    Send(87, Encode(request));
}

// Each entry makes the body longer, and SendBody throws above 765 encoded bytes, so a very long
// selection has to be split over several requests by the caller.
void SendHandler::SEND_CG_REQ_ITEM_DECOMPOSE(ListOf<msg::ItemList> items)
{
    auto request = New<msg::ItemDecompose>();
    request->set_Items(items);
    Send(81, Encode(request));
}

// Sends any mix of battle records in one message. A null argument leaves its field unset, so a
// caller passes only the parts it has, and the request goes out even when none is set. With no
// synchronised battle, passing just waralg and boutdata gives a message with those two fields.
void SendHandler::SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT(Ref<msg::WarALG> waralg, Ref<msg::ClreRune> clrerune, Ref<msg::WarEndData> enddata,
                                                  Ref<msg::FRuneData> runedata, Ref<msg::CBoutData> boutdata)
{
    auto request = New<msg::SyncPkFight>();
    if (waralg.Get() != nullptr)
        request->set_Waralg(waralg);
    if (clrerune.Get() != nullptr)
        request->set_Rune(clrerune);
    if (enddata.Get() != nullptr)
        request->set_Enddata(enddata);
    if (runedata.Get() != nullptr)
        request->set_Frunedata(runedata);
    // A server-synchronised battle's own bout record wins over the one passed in.
    Ref<gamebattle::ZemmoManager> battle = gamebattle::ZemmoManager::_instance;
    // Both the manager and its session may be absent; either case gives a null session, and the
    // choice below falls back to the argument.
    Ref<gamebattle::ServerClinet> session = battle.Get() != nullptr ? Ref<gamebattle::ServerClinet>(battle->Servercline) : nullptr;
    // Despite its name, SetBoutdata returns the record to send. It is called only while
    // GetInternet is true, and then the boutdata argument is ignored even when it is given.
    if (session.Get() != nullptr && session->GetInternet())
        request->set_Boutdata(session->SetBoutdata());
    else if (boutdata.Get() != nullptr)
        request->set_Boutdata(boutdata);
    Send(142, Encode(request));
}

// Uses the same message type and id as SEND_CG_REQ_REQ_SYNC_CAMP_FIGHT, but does not consult
// ZemmoManager: the record passed in is the one that goes out, even during a synchronised battle.
void SendHandler::SEND_CG_REQ_REQ_SYNC_CAMP_SERVE(Ref<msg::CBoutData> boutdata)
{
    auto request = New<msg::SyncPkFight>();
    request->set_Boutdata(boutdata);
    Send(142, Encode(request));
}
}
