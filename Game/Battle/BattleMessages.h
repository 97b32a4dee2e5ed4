#pragma once
// The battle's records as the protocol carries them: an action, an end snapshot and a rune play
// turned into their messages for the sync request (id 142), and the arriving ones back into the
// records the battle plays, their sides as this client shows them.

#include "Game/Battle/Rules/MesRecords.tav.h"
#include "Game/Msg/Classes/BuffData.tav.h"
#include "Game/Msg/Classes/ClreRune.tav.h"
#include "Game/Msg/Classes/FRuneData.tav.h"
#include "Game/Msg/Classes/WarALG.tav.h"
#include "Game/Msg/Classes/WarEndData.tav.h"

#include <cstdint>
#include <string>

namespace gamebattle::battlemessages
{
// The action with its hits; the clock time is truncated to whole seconds and the hits' buffs are
// left out (the server's check lays them again from the talents, LayHitTalentBuffs; a following
// client plays without them, each action's snapshot setting life and rage).
tavrec::vm::Ref<msg::WarALG> ActionMessage(tavrec::vm::Ref<WarALG> action);
// Null for no snapshot.
tavrec::vm::Ref<msg::WarEndData> EndMessage(tavrec::vm::Ref<WarEndData> end);
// One buff entry, its text with it.
tavrec::vm::Ref<msg::BuffData> BuffMessage(tavrec::vm::Ref<BuffData> buff);
// serverlr: the side the local player plays.
tavrec::vm::Ref<msg::ClreRune> RuneMessage(tavrec::vm::Ref<ClreRune> rune, int32_t serverlr);

// How an arriving record's side numbers map onto this client's sides, 1 the left and 2 the right.
// A local battle's right player shows itself on the left, so the sender's side 2 is the left; in a
// networked battle a side is on the left when it is this client's own exactly when the computing
// client (whose side the record carries) is the left player.
struct SideMap
{
    bool networked = false;
    int32_t computingLR = 1;
    int32_t ownLR = 1;

    int32_t operator()(int32_t team) const
    {
        if (!networked)
            return team == 2 ? 1 : 2;
        return (computingLR == 1) == (team == ownLR) ? 1 : 2;
    }
};

// The arriving records as the battle's own, every side number mapped; a missing list reads as
// empty. An action keeps its hits' buffs whole but for their text; a rune's buffs keep their text
// only when withText.
tavrec::vm::Ref<WarALG> ActionRecord(tavrec::vm::Ref<msg::WarALG> action, SideMap sides);
tavrec::vm::Ref<WarEndData> EndRecord(tavrec::vm::Ref<msg::WarEndData> end, SideMap sides);
tavrec::vm::Ref<ClreRune> RuneRecord(tavrec::vm::Ref<msg::ClreRune> rune, SideMap sides, bool withText);

// The first unit an arriving part names off the field, or empty. The other player's client writes
// these records: every unit one names (acting, struck, in the snapshot, casting, buffed by the
// rune, placed on) must be of side 1 or 2 and in a cell of 1 to 9, else the part is dropped whole.
std::string OffTheField(tavrec::vm::Ref<msg::WarALG> action, tavrec::vm::Ref<msg::WarEndData> snapshot);
std::string OffTheField(tavrec::vm::Ref<msg::ClreRune> rune);
std::string OffTheField(tavrec::vm::Ref<msg::FRuneData> placement);
}
