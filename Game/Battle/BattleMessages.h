#pragma once
// The battle's records as the protocol carries them: an action, an end snapshot and a rune play
// turned into their messages for the sync request (id 142).

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"

#include <cstdint>

namespace gamebattle::battlemessages
{
// The action with its hits; the clock time is truncated to whole seconds and the hits' buffs are
// left out (the receiver recomputes them).
tavrec::vm::Ref<msg::WarALG> ActionMessage(tavrec::vm::Ref<WarALG> action);
// Null for no snapshot.
tavrec::vm::Ref<msg::WarEndData> EndMessage(tavrec::vm::Ref<WarEndData> end);
// serverlr: the side the local player plays.
tavrec::vm::Ref<msg::ClreRune> RuneMessage(tavrec::vm::Ref<ClreRune> rune, int32_t serverlr);
}
