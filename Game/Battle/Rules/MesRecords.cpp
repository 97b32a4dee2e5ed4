/*
 * Zeroes six fields of an action record and empties warData in place.
 */
#include "Game/Battle/Rules/MesRecords.tav.h"

namespace gamebattle
{
void WarALG::Oncleat()
{
    IDflow = 0;
    War_type = 0;
    Team = 0;
    Pos_cell = 0;
    G_time = 0;
    Fury = 0;
    warData->Clear();
}
}
