// The native halves of OvrinEngine.TextAsset: its stored bytes as text and as a byte array.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Assets/TextAsset.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/ScriptBindings/ScriptBindingList.h"

#include <cstring>

namespace TextAssetBindings
{
using Managed = ovrinengine::TextAsset;

// Stops at the first NUL: the text of a table that carries binary data after it.
TavrecString* get_text(Managed* asset)
{
    return ScriptingStringNew(Self<TextAsset>(asset).GetScriptText().c_str());
}

tavrec::vm::ArrayOf<uint8_t>* get_bytes(Managed* asset)
{
    const std::string& script = Self<TextAsset>(asset).GetScriptText();
    auto bytes = tavrec::vm::ArrayOf<uint8_t>::New(static_cast<int32_t>(script.size()));
    if (!script.empty())
        std::memcpy(bytes->Data(), script.data(), script.size());
    return bytes;
}

const ScriptBindingList s_Bindings{
    Bind<Managed::Calls::get_text>(&get_text),
    Bind<Managed::Calls::get_bytes>(&get_bytes),
};
}
