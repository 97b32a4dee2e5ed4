/*
 * Helpers that turn a rune id into its table row, its description text and its icon. They take
 * missing rows, sprites and atlases without failing, so callers can pass on what they found.
 */
#include "Game/UI/Rune/RuneScreens.h"

#include "Game/Data/TableRows.h"
#include "Game/UI/Common/TipText.h"
#include "Game/UI/Hero/HeroScreenCommon.h"
#include "Game/UI/UIMethod.tav.h"

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;

tavrec::vm::Ref<ConfigsData::TxtRuneSkill> RuneRowOrLog(uint32_t runeId)
{
    tavrec::vm::Ref<ConfigsData::TxtRuneSkill> row = gamedata::TableRowOf(ConfigsData::cfg_runeSkill.Get(), runeId);
    if (row.Get() == nullptr)
        LogMissingRowOnce("RuneSkill", runeId);
    return row;
}

std::string RuneDescText(tavrec::vm::Ref<ConfigsData::TxtRuneSkill> row)
{
    std::string text = row.Get() != nullptr ? Utf8Of(row->desc) : std::string();
    // The search is for two characters, a backslash and an n. In a\nb the pair at index 1 shrinks
    // to one line break, and the search resumes at index 2, just past it.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

void ShowRuneIcon(tavrec::vm::Ref<uikit::UISprite> sprite, tavrec::vm::Ref<uikit::UIAtlas> atlas, const std::string& name)
{
    if (!Object::op_Implicit(sprite))
        return;
    if (Object::op_Implicit(atlas))
        sprite->set_atlas(atlas);
    else
        atlas = sprite->get_atlas();
    tavrec::vm::StringRef named = tavrec::vm::String::FromUtf8Length(name.data(), name.size());
    // If the atlas has neither the name nor any sprite, the sprite keeps its present name.
    if (Object::op_Implicit(atlas) && UIMethod::SearchAtlas(atlas, named))
        sprite->set_spriteName(named);
    else if (Object::op_Implicit(atlas) && atlas->get_spriteList().Get() != nullptr && atlas->get_spriteList()->Count() > 0)
        sprite->set_spriteName(atlas->get_spriteList()->Get(0)->name);
}
}
