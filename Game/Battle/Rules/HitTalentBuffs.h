#pragma once
// The buffs the talents that fire on a hit lay on it (action 8). The wire's action record leaves a
// hit's buffs out, so a party that plays another's records (the server's check of a report) lays
// them again from the talents, where the rules leave no doubt that they fired.

#include "Game/Battle/Rules/CGiftMessages.tav.h"
#include "Game/Battle/Rules/MesRecords.tav.h"

namespace gamebattle
{
// Appends to the hit's buffData each buff of action 8 that the attacker's attack talents, then the
// struck hero's when-attacked talents, lay on it, taken in the order and under the conditions the
// hit's computing ran them, before the hit's action is played. A talent whose roll cannot fail
// (a chance of 99 or more) is decided by its condition alone, which is spent as in the fight (the
// once-only one); a talent whose roll may fail is passed over, and in the when-attacked pass, which
// ends at the first failure, so is every talent after it. A buff's value of the hit's own hurt
// (base 12) is taken of the recorded hurt. Nothing for a dodged hit, as in the fight.
void LayHitTalentBuffs(tavrec::vm::Ref<CGiftMessages> attacker, tavrec::vm::Ref<WarData> hit);
}
