// UIMethod's sprite names, texts and atlas search by game value.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableText.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/UI/Common/UIAtlasManager.tav.h"
#include "Game/UI/Common/UIConstValue.tav.h"
#include "Game/UI/PlayerHeads.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Managed/UIKit/UISprite.tav.h"

#include <algorithm>
#include <string>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::Object;
namespace String = tavrec::vm::String;

namespace
{
// The name at position value - first of the table, or the fallback outside it.
StringRef NameAt(uint32_t value, uint32_t first, std::initializer_list<const char*> names, const char* fallback = "")
{
    // The test value >= first guards the subtraction, which would otherwise wrap to a huge index.
    // With first 1, value 3 gives index 2 and so the third name, while value 0 gives the fallback.
    const uint64_t index = uint64_t(value) - first;
    const char* name = value >= first && index < names.size() ? names.begin()[index] : fallback;
    return String::New(name);
}

// The colour code of a hero colour (1 white to 5 orange), or null.
StringRef ColourCode(uint32_t color)
{
    switch (color)
    {
    case 1: return UIConstValue::get_White();
    case 2: return UIConstValue::get_Greed();
    case 3: return UIConstValue::get_Blue();
    case 4: return UIConstValue::get_Purple();
    case 5: return UIConstValue::get_Orange();
    default: return nullptr;
    }
}

// Null means that the table is not loaded or lacks the hero; nothing is logged here, and both name
// methods below turn it into an empty string.
Ref<ConfigsData::Hero> HeroRow(uint32_t heroId)
{
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::Hero>>> rows = ConfigsData::cfg_hero;
    Ref<ConfigsData::Hero> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(heroId, &row))
        return nullptr;
    return row;
}

// Shared test of the three SearchAtlas overloads. A null name matches nothing, and an atlas that
// is null or fails the object test counts as not holding the sprite, so the callers can pass list
// entries unchecked.
bool Holds(uikit::UIAtlas* atlas, StringRef spName)
{
    if (spName.Get() == nullptr || !Object::op_Implicit(atlas))
        return false;
    Ref<corlib::List<Ref<uikit::UISpriteData>>> sprites = atlas->get_spriteList();
    if (sprites.Get() == nullptr)
        return false;
    // Every icon pays a pass over the list. Icon names share their prefixes ("item_..."): compared
    // from the end, most differ at their first character looked at.
    const std::u16string_view wanted = gamedata::ViewOf(spName);
    // The count is read once, so the list must not shrink during the pass.
    const int32_t count = sprites->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        uikit::UISpriteData* sprite = sprites->EntryAt(i).Get();
        // A null sprite gets an empty view here. The null checks in the condition below are still
        // needed, as an empty wanted name would otherwise match a sprite that has no name. The
        // size comparison must come before std::equal, which takes only the start of the second
        // range and would read past a shorter name.
        const std::u16string_view name = sprite != nullptr ? gamedata::ViewOf(sprite->name) : std::u16string_view();
        if (sprite != nullptr && sprite->name.Get() != nullptr && name.size() == wanted.size() &&
            std::equal(wanted.rbegin(), wanted.rend(), name.rbegin()))
            return true;
    }
    return false;
}
}

// This table starts at 0, unlike the hero colour tables, which start at 1: colour 0 has its own
// frame, colour 3 gives "ui_bb_tbk_lan", and 6 or more gives an empty name.
StringRef UIMethod::SetItemColorIconBody(uint32_t color)
{
    return NameAt(color, 0, {"ui_bb_tbk_hui", "ui_bb_tbk_bai", "ui_bb_tbk_lv", "ui_bb_tbk_lan", "ui_bb_tbk_zi", "ui_bb_tbk_cheng"});
}

StringRef UIMethod::ItemStringColorBody(uint32_t color)
{
    // ColourCode returns null outside 1 to 5; the next line turns that into an empty string so the
    // result can be joined to other text without a check.
    StringRef code = ColourCode(color);
    return code.Get() != nullptr ? code : StringRef(String::New(""));
}

StringRef UIMethod::SetHeroPropertyIconBody(StringRef property)
{
    // The labels are the table's keys and are compared whole, so 暴击 does not catch 暴击伤害 and the
    // order of the entries has no effect. A label changed in the interface text must be changed
    // here too, or its icon name becomes empty.
    static constexpr std::pair<std::u16string_view, const char*> kIcons[] = {
        {u"生命", "ui_xxjm_tb_sm"}, {u"攻击", "ui_xxjm_tb_gj"},     {u"物防", "ui_xxjm_tb_wf"}, {u"法防", "ui_xxjm_tb_ff"},
        {u"格挡", "ui_xxjm_tbgd"},  {u"暴击", "ui_xxjm_tb_bj"},     {u"暴击伤害", "ui_xxjm_tb_bs"},
        {u"命中", "ui_xxjm_tb_mz"}, {u"穿透", "ui_xxjm_tb_ct"},     {u"闪避", "ui_xxjm_tb_sb"}, {u"韧性", "ui_xxjm_tb_rx"},
    };
    if (property.Get() != nullptr)
        for (const auto& [label, sprite] : kIcons)
            if (gamedata::ViewOf(property) == label)
                return String::New(sprite);
    return String::New("");
}

// Counted from 1: colour 3 gives "ui_txk_k_lan", while 0 and anything above 5 give an empty name.
StringRef UIMethod::SetHeroColorIconBody(uint32_t color)
{
    return NameAt(color, 1, {"ui_txk_k_bai", "ui_txk_k_lv", "ui_txk_k_lan", "ui_txk_k_zi", "ui_txk_k_cheng"});
}

StringRef UIMethod::SetHeroModelBgBody(uint32_t color)
{
    // Colours 1 and 2 share one background name, so the list keeps five entries and the later
    // colours stay at their positions.
    return NameAt(color, 1, {"ui_yxjj_xkp_lv", "ui_yxjj_xkp_lv", "ui_yxjj_xkp_lan", "ui_yxjj_xkp_zi", "ui_yxjj_xkp_cheng"});
}

StringRef UIMethod::SetQualityIconBody(uint32_t quality)
{
    // Qualities 1 to 5 use the letter names and 6 to 12 the numbered ones, the number running two
    // behind the quality: 6 gives "_04" and 12 gives "_10". From 13 on the name is empty.
    return NameAt(quality, 1,
                  {"ui_dw_xxjm_b", "ui_dw_xxjm_a", "ui_dw_xxjm_s", "ui_dw_xxjm_ss", "ui_dw_xxjm_sss", "ui_dw_xxjm_cheng_04",
                   "ui_dw_xxjm_cheng_05", "ui_dw_xxjm_cheng_06", "ui_dw_xxjm_cheng_07", "ui_dw_xxjm_cheng_08",
                   "ui_dw_xxjm_cheng_09", "ui_dw_xxjm_cheng_10"});
}

StringRef UIMethod::SetHeroStarBody(uint32_t quality)
{
    // The star text repeats every three qualities: 1, 2, 3 give "1", "2", "3" and 4 starts again
    // at "1". The remainder is 0 for multiples of three, which is why "3" stands first, and it
    // cannot leave the table.
    return NameAt(quality % 3, 0, {"3", "1", "2"});
}

StringRef UIMethod::SetHeroStypeBody(uint32_t type)
{
    return NameAt(type, 1, {"ui_dw_xxjm_li", "ui_dw_xxjm_min", "ui_dw_xxjm_zhi"});
}

StringRef UIMethod::SetHeroSkillIconBody(uint32_t color)
{
    // Only 2 and 3 have names of their own; every other value, 0 and 1 included, takes the
    // fallback "item_skill_03".
    return NameAt(color, 2, {"item_skill_01", "item_skill_02"}, "item_skill_03");
}

StringRef UIMethod::SetCampNameBody(uint32_t camp)
{
    // The two literals themselves: the HUD writes the name at every refresh.
    return camp == 1 ? u"秩序"_managed : u"混沌"_managed;
}

StringRef UIMethod::SetCampSpNameBody(uint32_t camp)
{
    // Splits the camps as SetCampNameBody does: 1 is one side and every other value, 0 included,
    // the other, so name and sprite agree.
    return NameAt(camp, 1, {"ui_kp_zy_lm"}, "ui_kp_zy_hd");
}

StringRef UIMethod::HonorLvIconBody(uint32_t lv)
{
    // Level 17 stands apart from the run 1 to 5 and must be answered before the table, which would
    // give it the empty name that levels 0, 6 to 16 and 18 upward get.
    if (lv == 17)
        return String::New("ui_dc_jjc_tb_ys");
    return NameAt(lv, 1, {"ui_dc_jjc_tb_pm", "ui_dc_jjc_tb_xs", "ui_dc_jjc_tb_zs", "ui_dc_jjc_tb_ss", "ui_dc_jjc_tb_ds"});
}

StringRef UIMethod::SetHeroNameColorBody(uint32_t heroId)
{
    Ref<ConfigsData::Hero> row = HeroRow(heroId);
    // A missing hero and a colour outside 1 to 5 both end as a null code, so the one test below
    // covers them.
    StringRef code = row.Get() != nullptr ? ColourCode(row->color) : nullptr;
    return code.Get() != nullptr ? code : StringRef(String::New(""));
}

StringRef UIMethod::SetHeroNameAndColorBody(uint32_t heroId)
{
    Ref<ConfigsData::Hero> row = HeroRow(heroId);
    StringRef code = row.Get() != nullptr ? ColourCode(row->color) : nullptr;
    // Without a code the name is left out too. This test also protects the next line: a code can
    // only come from a row that was found, so row is not null from here on.
    if (code.Get() == nullptr)
        return String::New("");
    StringRef name = row->name.Get() != nullptr ? row->name : StringRef(String::New(""));
    return tavrec::vm::corlib::Concat({code.Get(), name.Get(), u"[-]"_managed});
}

namespace
{
// The head icon table's row a head id draws (0 counting as 36); none when the table lacks it or
// is not loaded.
Ref<ConfigsData::TxtHeadIcon> HeadIconRow(uint32_t headId)
{
    constexpr uint32_t kDefaultHead = 36;
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeadIcon>>> rows = ConfigsData::cfg_headIcon;
    Ref<ConfigsData::TxtHeadIcon> row;
    if (rows.Get() == nullptr || !rows->TryGetValue(headId == 0 ? kDefaultHead : headId, &row))
        return nullptr;
    return row;
}
}

// A head without a row leaves the sprite as it was, with no log entry; SetPlayerHeadIconOrLog is
// the variant that reports it.
void UIMethod::SetPlayerHeadIconBody(uint32_t headId, Ref<uikit::UISprite> sp_icon)
{
    if (Ref<ConfigsData::TxtHeadIcon> row = HeadIconRow(headId); row.Get() != nullptr)
        SetHeroIcon(row->icon, sp_icon);
}

void SetPlayerHeadIconOrLog(uint32_t head, Ref<uikit::UISprite> sprite)
{
    // Tables not loaded (no head table, or an empty one) draw nothing, as SetPlayerHeadIcon does; a
    // loaded table without the head is the failure the rows report.
    Ref<corlib::Dictionary<uint32_t, Ref<ConfigsData::TxtHeadIcon>>> rows = ConfigsData::cfg_headIcon;
    // True here means only that there is nothing to report yet: it holds for unloaded tables as
    // well as for a head whose row was found.
    bool drawn = rows.Get() == nullptr || rows->Count() == 0 || HeadIconRow(head).Get() != nullptr;
    if (drawn)
        try
        {
            UIMethod::SetPlayerHeadIcon(head, sprite);
        }
        catch (const TavrecExceptionWrapper&)
        {
            // A managed exception from the drawing ends in the same log entry as a missing row
            // instead of reaching the caller. The entry shows the head as it was passed, so 0 is
            // logged as 0 although row 36 was looked up.
            drawn = false;
        }
    if (!drawn)
        gamelogin::Debuger::LogError(String::New(("HeroId:" + std::to_string(head) + ",is error").c_str()));
}

void UIMethod::SetHeroIconBody(StringRef iconName, Ref<uikit::UISprite> sp)
{
    if (!Object::op_Implicit(sp))
        return;
    // Without a live atlas manager the sprite keeps its present atlas, but its name is still set
    // below.
    if (Ref<UIAtlasManager> atlases = UIAtlasManager::instance; Object::op_Implicit(atlases))
        sp->set_atlas(atlases->heroAtlas);
    sp->set_spriteName(iconName);
}

bool UIMethod::SearchAtlasBody(Ref<uikit::UIAtlas> atlas, StringRef spName)
{
    return Holds(atlas.Get(), spName);
}

Ref<uikit::UIAtlas> UIMethod::SearchAtlasBody(Ref<corlib::List<Ref<uikit::UIAtlas>>> atlases, StringRef spName)
{
    // The first atlas in list order that holds the name wins, so the order of the list decides
    // between atlases sharing a sprite name. A null list gives null.
    for (int32_t i = 0; atlases.Get() != nullptr && i < atlases->Count(); ++i)
        if (Ref<uikit::UIAtlas> atlas = atlases->Get(i); Holds(atlas.Get(), spName))
            return atlas;
    return nullptr;
}

Ref<uikit::UIAtlas> UIMethod::SearchAtlasBody(ArrayRef<uikit::UIAtlas> atlases, StringRef spName)
{
    // Same search and same first-match rule as the list overload, for an array.
    for (int32_t i = 0; atlases.Get() != nullptr && i < atlases->Length(); ++i)
        if (Ref<uikit::UIAtlas> atlas = atlases->Get(i); Holds(atlas.Get(), spName))
            return atlas;
    return nullptr;
}

bool UIMethod::SetSpriteFromAtlasesBody(Ref<uikit::UISprite> sprite, Ref<corlib::List<Ref<uikit::UIAtlas>>> atlases, StringRef spName)
{
    if (!Object::op_Implicit(sprite))
        return false;
    // The sprite's atlas changes only on a match. The name is set in both cases, so after a miss
    // the sprite carries the new name with its old atlas; the return value tells the caller which
    // case it was.
    Ref<uikit::UIAtlas> atlas = SearchAtlas(atlases, spName);
    if (atlas.Get() != nullptr)
        sprite->set_atlas(atlas);
    sprite->set_spriteName(spName);
    return atlas.Get() != nullptr;
}
}
