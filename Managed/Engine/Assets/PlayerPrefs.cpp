/*
 * Reads and writes preference values by key through internal calls. A write goes through a TrySet
 * method that reports success as a bool, and SetInt, SetFloat and SetString turn a false into a
 * PlayerPrefsException. The getters without a default pass a fixed one to the overload that takes
 * it, so each value type has one reading call.
 */
#include "Managed/Engine/Assets/PlayerPrefs.h"

#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
void PlayerPrefsException::CtorBody(StringRef error)
{
    message = error;
}

namespace
{
// The one place where a failed write becomes an exception: SetInt, SetFloat and SetString return
// normally only if the value was reported as stored. Callers that prefer a bool use the TrySet
// methods.
void ThrowIfNotStored(bool stored)
{
    if (!stored)
        tavrec::vm::Exception::Throw(New<PlayerPrefsException>(u"Could not store preference value"_managed).Get());
}
}

bool PlayerPrefs::TrySetIntBody(StringRef key, int32_t value)
{
    return Calls::TrySetInt::Call(key, value);
}
bool PlayerPrefs::TrySetFloatBody(StringRef key, float value)
{
    return Calls::TrySetFloat::Call(key, value);
}
bool PlayerPrefs::TrySetSetStringBody(StringRef key, StringRef value)
{
    return Calls::TrySetSetString::Call(key, value);
}
void PlayerPrefs::SetIntBody(StringRef key, int32_t value)
{
    ThrowIfNotStored(TrySetInt(key, value));
}
void PlayerPrefs::SetFloatBody(StringRef key, float value)
{
    ThrowIfNotStored(TrySetFloat(key, value));
}
void PlayerPrefs::SetStringBody(StringRef key, StringRef value)
{
    ThrowIfNotStored(TrySetSetString(key, value));
}
int32_t PlayerPrefs::GetIntBody(StringRef key, int32_t defaultValue)
{
    return Calls::GetInt::Call(key, defaultValue);
}
int32_t PlayerPrefs::GetIntBody(StringRef key)
{
    return GetInt(key, 0);
}
float PlayerPrefs::GetFloatBody(StringRef key, float defaultValue)
{
    return Calls::GetFloat::Call(key, defaultValue);
}
float PlayerPrefs::GetFloatBody(StringRef key)
{
    return GetFloat(key, 0.0f);
}
StringRef PlayerPrefs::GetStringBody(StringRef key, StringRef defaultValue)
{
    return Calls::GetString::Call(key, defaultValue);
}
StringRef PlayerPrefs::GetStringBody(StringRef key)
{
    return GetString(key, u""_managed);
}
bool PlayerPrefs::HasKeyBody(StringRef key)
{
    return Calls::HasKey::Call(key);
}
void PlayerPrefs::DeleteKeyBody(StringRef key)
{
    Calls::DeleteKey::Call(key);
}
}
