#pragma once
// The tinted-texture shader ("_TintColor" times the texture, doubled) that the battle's sprite-sheet
// effects and scenery layers draw with when their prefab or level gives them no material.

#include "Managed/Engine/Rendering/Material.h"
#include "libtavrec/vm/String.h"

#include <iterator>

namespace gamebattle
{
inline tavrec::vm::Ref<ovrinengine::Shader> EffectSheetShader()
{
    static constexpr char16_t kName[] = u"Particles/Alpha Blended";
    return ovrinengine::Shader::Find(tavrec::vm::String::NewFromUtf16(kName, int32_t(std::size(kName) - 1)));
}
}
