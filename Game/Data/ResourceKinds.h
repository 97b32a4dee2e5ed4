#pragma once
// The resource kinds' numbers and the folders their bundles live in, under the shipped root
// ("Raw/IOS/" under the data path) and the local one ("IOS/" under the persistent data path). One
// table for the game's path operations (ResourcePaths.tav) and the content writer that lays the
// bundles out where those operations look.

namespace gamedata
{
constexpr const char* kShippedBundleFolder = "Raw/IOS/";
constexpr const char* kLocalBundleFolder = "IOS/";
constexpr const char* kBundleExtension = ".assetbundle";

// Mes.LoadType's values by name, for the writer (which has no managed enum).
constexpr int kResourceKindConfig = 9;
constexpr int kResourceKindHeroModel = 11;

// The kind's folder ("Config/"); null for the kinds without one (0 None, 8 Max) and for values
// outside the kinds.
constexpr const char* ResourceKindFolder(int kind)
{
    constexpr const char* kFolders[] = {
        nullptr,           "Texture/Hero/", "Texture/HeroColor/", "Texture/HeroBg/", "Texture/City/",
        "Texture/Map/",    "UIPrefabs/",    "Atlases/",           nullptr,            "Config/",
        "SceneMap/",       "HeroMode/",     "HeroEff/",           "HeroSound/",
    };
    return kind >= 0 && kind < static_cast<int>(sizeof(kFolders) / sizeof(kFolders[0])) ? kFolders[kind] : nullptr;
}
}
