// The native halves of OvrinEngine.PlayerPrefs: keys and texts cross as UTF-8 (a null one as the
// empty text), the platform store's answers come back unchanged.

#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Platform/System/PlayerPrefs.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

namespace PlayerPrefsBindings
{
bool TrySetInt(TavrecString* key, int32_t value)
{
    return PlayerPrefsSetInt(Text(key), value);
}
bool TrySetFloat(TavrecString* key, float value)
{
    return PlayerPrefsSetFloat(Text(key), value);
}
bool TrySetSetString(TavrecString* key, TavrecString* value)
{
    return PlayerPrefsSetString(Text(key), Text(value));
}
int32_t GetInt(TavrecString* key, int32_t defaultValue)
{
    return PlayerPrefsGetInt(Text(key), defaultValue);
}
float GetFloat(TavrecString* key, float defaultValue)
{
    return PlayerPrefsGetFloat(Text(key), defaultValue);
}
// Never null: a null default reads as the empty text.
TavrecString* GetString(TavrecString* key, TavrecString* defaultValue)
{
    return ManagedText(PlayerPrefsGetString(Text(key), Text(defaultValue)));
}
bool HasKey(TavrecString* key)
{
    return PlayerPrefsHasKey(Text(key));
}
void DeleteKey(TavrecString* key)
{
    PlayerPrefsDeleteKey(Text(key));
}

const ScriptBindingList s_Bindings{
    Bind<ovrinengine::PlayerPrefs::Calls::TrySetInt>(&TrySetInt),
    Bind<ovrinengine::PlayerPrefs::Calls::TrySetFloat>(&TrySetFloat),
    Bind<ovrinengine::PlayerPrefs::Calls::TrySetSetString>(&TrySetSetString),
    Bind<ovrinengine::PlayerPrefs::Calls::GetInt>(&GetInt),
    Bind<ovrinengine::PlayerPrefs::Calls::GetFloat>(&GetFloat),
    Bind<ovrinengine::PlayerPrefs::Calls::GetString>(&GetString),
    Bind<ovrinengine::PlayerPrefs::Calls::HasKey>(&HasKey),
    Bind<ovrinengine::PlayerPrefs::Calls::DeleteKey>(&DeleteKey),
};
}
