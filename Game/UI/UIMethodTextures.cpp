// UIMethod's pictures and models from the packaged resources, with their fallbacks.

#include "Game/Data/ConfigsData.tav.h"
#include "Game/Data/TableRows.h"
#include "Game/UI/UIMethod.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"

#include <initializer_list>
#include <string>

namespace gameui
{
using gamedata::ConfigsData;
using ovrinengine::GameObject;
using ovrinengine::Object;
using ovrinengine::Texture;

namespace
{
template <class T>
Ref<T> LoadResourceOf(TavrecString* path)
{
    return tavrec::vm::As<T>(ovrinengine::Resources::Load(path, ovrinengine::TypeObjectOf<T>()).Get());
}

// folder + name (a null name: the folder alone, which names nothing), else the fallback.
template <class T>
Ref<T> LoadWithFallback(const char* folder, StringRef name, const char* fallback)
{
    Ref<T> found = name.Get() != nullptr ? LoadResourceOf<T>(corlib::Concat({String::New(folder), name.Get()})) : nullptr;
    // The fallback is tried for a null name and also when the named resource fails to load, so a
    // wrong table entry still shows something.
    if (!Object::op_Implicit(found) && fallback != nullptr)
        found = LoadResourceOf<T>(String::New(fallback));
    // The fallback can fail to load as well; callers then get a plain null, which they must be
    // ready for.
    return Object::op_Implicit(found) ? found : nullptr;
}

// The colour file of the hero's colour (2 to 5) in the folder, or none.
Ref<Texture> ColourPicture(uint32_t heroId, const char* folder, std::initializer_list<const char*> files)
{
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros2(heroId);
    if (row.Get() == nullptr || row->color < 2 || row->color > 5)
        return nullptr;
    // Colour 2 is index 0, so colour 4 picks the third name. The range test above keeps the index
    // within 0 to 3, and a caller has to pass four names in colour order. With no fallback given,
    // a missing picture yields null.
    return LoadWithFallback<Texture>(folder, String::New(files.begin()[row->color - 2]), nullptr);
}

// Both fallbacks use the same hero name, so a hero whose card cannot be resolved gets a picture
// and a model that match.
constexpr const char* kHeroFallback = "Texture/Hero/hero_nvjing_09";
constexpr const char* kModelFallback = "Zemmo/hero_nvjing_09";
}

Ref<Texture> UIMethod::SearchHeroTextureBody(uint32_t heroId)
{
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros2(heroId);
    // An unknown hero passes a null name and so ends at the fallback picture.
    return LoadWithFallback<Texture>("Texture/Hero/", row.Get() != nullptr ? row->card : nullptr, kHeroFallback);
}

Ref<Texture> UIMethod::SearchHeroTextureBody(StringRef picName)
{
    return LoadWithFallback<Texture>("Texture/Hero/", picName, kHeroFallback);
}

Ref<Texture> UIMethod::SearchHeroBGTextureBody(uint32_t heroId)
{
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros2(heroId);
    return LoadWithFallback<Texture>("Texture/herobackground/", row.Get() != nullptr ? row->bg : nullptr,
                                     "Texture/herobackground/herobg_chengbao_08");
}

Ref<Texture> UIMethod::SearchChapterMiniMapTextureBody(uint32_t chapterId)
{
    Ref<ConfigsData::FB_Chapter> row = gamedata::TableRowOf<ConfigsData::FB_Chapter>(ConfigsData::cfg_FB_Chapter.Get(), chapterId);
    return LoadWithFallback<Texture>("Texture/miniMap/", row.Get() != nullptr ? row->card : nullptr, "Texture/miniMap/minimap_chuanbo_06");
}

Ref<Texture> UIMethod::SearchCityTextureBody(uint32_t cityId)
{
    Ref<ConfigsData::TxtCity> row = gamedata::TableRowOf<ConfigsData::TxtCity>(ConfigsData::cfg_city.Get(), cityId);
    return LoadWithFallback<Texture>("Texture/City/", row.Get() != nullptr ? row->cityIcon : nullptr, "Texture/City/item_chengzhen_02");
}

Ref<Texture> UIMethod::SetHeroColorTextureBody(uint32_t heroId)
{
    // Unlike the card pictures, these have no default: an unknown hero or a colour outside 2 to 5
    // gives null.
    return ColourPicture(heroId, "Texture/heroColor/", {"ui_kp_l", "ui_kp_ls", "ui_kp_z", "ui_kp_c"});
}

Ref<Texture> UIMethod::SetHeroBgColorTextureBody(uint32_t heroId)
{
    return ColourPicture(heroId, "Texture/herobackground/", {"herobg_lv_01", "herobg_lan_02", "herobg_zi_03", "herobg_cheng_04"});
}

Ref<GameObject> UIMethod::InsHeroModelBody(uint32_t heroId)
{
    Ref<ConfigsData::Hero> row = ConfigsData::Getcfg_heros2(heroId);
    // The card that names the hero's picture names the model too, so a picture and its model must
    // share one name across the two folders. What comes back is the loaded resource itself; no
    // instance is created here.
    return LoadWithFallback<GameObject>("Zemmo/", row.Get() != nullptr ? row->card : nullptr, kModelFallback);
}

Ref<GameObject> UIMethod::InsHeroModelBody(StringRef name)
{
    return LoadWithFallback<GameObject>("Zemmo/", name, kModelFallback);
}
}
