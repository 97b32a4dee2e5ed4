#pragma once
// The master server's host table as it sends it: columns 0 to 3 and 11 are the server's own; 4 to
// 10 and 12 come from the cells a game server registers. The double serves it, the host-list
// benchmark replays it.

#include "Platform/NetKit/NetKitDatabase.h"

#include <cstddef>

namespace masterserver
{
inline const char* const kColumnNames[] = {"__Row ID",
                                           "__System address",
                                           "__Last update",
                                           "__GUID",
                                           "NAT",
                                           "Game name",
                                           "Connected players",
                                           "Player limit",
                                           "Password protected",
                                           "IP address",
                                           "Port",
                                           "Server text",
                                           "Comment"};
inline const NetKitCellType kColumnTypes[] = {
    kNetKitCellNumber, kNetKitCellText,   kNetKitCellNumber, kNetKitCellText,   kNetKitCellNumber,
    kNetKitCellText,   kNetKitCellNumber, kNetKitCellNumber, kNetKitCellNumber, kNetKitCellBytes,
    kNetKitCellNumber, kNetKitCellText,   kNetKitCellText};
inline constexpr size_t kColumnCount = sizeof(kColumnNames) / sizeof(kColumnNames[0]);
static_assert(sizeof(kColumnTypes) / sizeof(kColumnTypes[0]) == kColumnCount);
}
