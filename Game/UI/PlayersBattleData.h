#pragma once
// The checks every screen makes on a player's battle data that the server sends before it starts a
// battle against it (an arena opponent, a city's defenders): an answer that does not decode starts
// nothing, and neither does a team the battle could only fight short or on cells it lacks. The
// player is told so by the confirm box and stays in the city, on the screen the battle was to start
// from.

#include "Game/Battle/CHeroData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/FightData.tav.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace gameui::battledata
{
// What makes a player's battle data no battle, or empty: a formation cell naming a hero that the
// data does not carry or the tables lack (the side would fight short), a cell outside the nine, or
// two heroes on one cell. placed: the data's heroes as the battle places them.
std::string FaultOfPlayersTeam(tavrec::vm::Ref<msg::FightData> data, tavrec::vm::ListOf<gamebattle::HeroProperty> placed);

// The fault logged as "<answer>: <fault>", and the confirm box shown: "数据异常" under "提示",
// one button, confirming sends nothing.
void RefuseBattle(const char* answer, const std::string& fault);

// The answer decoded, or null with the battle refused: "the answer does not decode: <why>".
template <class Message>
tavrec::vm::Ref<Message> DecodedOrRefused(tavrec::vm::Ref<tavrec::vm::corlib::Stream> body, const char* answer)
{
    try
    {
        return Message::Deserialize(body);
    }
    catch (const TavrecExceptionWrapper& error)
    {
        tavrec::vm::StringRef message = tavrec::vm::Exception::MessageOf(error.GetException());
        RefuseBattle(answer, "the answer does not decode: " + (message.Get() != nullptr ? tavrec::vm::String::ToUtf8(message) : std::string("no message")));
        return nullptr;
    }
}
}
