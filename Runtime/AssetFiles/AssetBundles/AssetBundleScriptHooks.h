#pragma once
// The scripts a bundle's compatibility check compares its script records with belong to the
// scripting bridge, which sits above the asset files: it installs the lookup at start-up. Without
// one the player has no scripts, so every script record passes.

#include <cstdint>
#include <string>

// The player's script of one record's names, copied out: the check logs before it looks up the
// next record, and a log handler may destroy the script.
struct AssetBundleScriptMatch
{
    uint32_t propertiesHash = 0;
    std::string fullClassName;
};

// True, with match filled, when the player has a script of exactly these class, namespace and
// assembly names.
using AssetBundleScriptLookup = bool (*)(const std::string& className, const std::string& nameSpace,
                                         const std::string& assemblyName, AssetBundleScriptMatch& match);

// Null uninstalls.
void SetAssetBundleScriptLookup(AssetBundleScriptLookup lookup);
AssetBundleScriptLookup GetAssetBundleScriptLookup();
