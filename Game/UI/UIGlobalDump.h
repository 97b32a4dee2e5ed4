#pragma once
// A developer build's picture of the client's copy of the player's state: UIGlobal's holders as one
// line of JSON, for a script run to compare with what the server holds.

#include <string>

namespace gameui
{
// The player record, the bag, the heroes, the team and its formation, the tasks, the mailbox, the
// liveness and each chat channel's history;
// a holder not brought yet is null, a list not brought yet empty.
std::string UIGlobalStateJson();
// The same, logged as "UIGlobal state: " and the JSON.
void LogUIGlobalState();
}
