#pragma once
// The process environment and identity: variables, user, home, host name, system release and
// processor count. The C library's environment is used directly, without a lock.

#include <cstdint>
#include <string>
#include <vector>

namespace tavrec::os::Environment
{
// Empty when unset.
std::string GetEnvironmentVariable(const std::string& name);
// An empty value removes the variable; otherwise it is set, replacing an old value. A name that is
// empty or holds '=' is refused (false): the C library would set a different variable.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);
// The text before the first '=' of each entry, in environment order; entries without '=' skipped.
std::vector<std::string> GetEnvironmentVariableNames();
// "USER", or "Unknown" when it is unset or empty.
std::string GetUserName();
// "HOME", remembered once seen set; "/" until then.
std::string GetHomeDirectory();
// The host name (at most 256 bytes); empty when it cannot be read.
std::string GetMachineName();
// The same through another query in place of gethostname (for tests).
std::string GetMachineName(int (*query)(char* name, size_t length));
// The release field of the system's name; "0.0.0.0" when it cannot be read.
std::string GetOsVersionString();
int32_t GetProcessorCount();
}
