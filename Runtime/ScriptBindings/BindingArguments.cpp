/*
 * Builds managed strings from engine text by explicit length, not terminator.
 */
#include "Runtime/ScriptBindings/BindingArguments.h"

#include "libtavrec/api/RuntimeApi.h"

TavrecString* ManagedText(const std::string& text)
{
    return tavrec::api::StringNewUtf8Length(text.data(), static_cast<int32_t>(text.size()));
}
