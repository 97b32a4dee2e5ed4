#pragma once
// Secrets by item name in the user's Secret Service (its default collection), over libsecret. The
// game's keychain is installed over it when a service answers; secrets never pass through a file
// of ours. Calls block until the service answers; they come from the main thread.

#include <string>

namespace platformkeychain
{
// Whether a Secret Service answers on the session bus.
bool Available();
// False when the item is not there or the service fails.
bool Load(const std::string& item, std::string& secret);
void Save(const std::string& item, const std::string& secret);
void Remove(const std::string& item);
}
