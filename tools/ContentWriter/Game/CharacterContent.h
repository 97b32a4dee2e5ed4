#pragma once
// The battle characters (Game/Content/Characters/<name>.json) and the hero models made of them
// (Game/Content/Models/Models.json: {"models": [{"name": "archer", "character": "archer"}, ...]},
// "character" the name when left out). A model is a game object with a mesh filter, a mesh renderer
// and the kit's BoneAnimation, whose character asset is the compiled character (a text asset
// "<character>"), over its atlas texture (flat placeholder parts, one per image). Each model is
// written twice, where the game's model loader looks: the shipped bundle "HeroMode/<name>.assetbundle"
// (its main asset the prefab, with its own copies of the material, shader and script), and the
// packaged resource "Zemmo/<name>" it falls back on; both draw with a material of the kit's coloured
// shader. Content without UI has no kit shaders: its models carry no material, and the animation
// makes one of the kit's shader when it wakes.

#include <cstdint>
#include <string>
#include <vector>

class Shader;
class TextAsset;
class Texture2D;

namespace datafolder
{
class MadeObjects;
}

namespace gamecontent
{
class GameDataFolder;

// A hero model's bundle bytes, for the folder of hero models.
struct HeroModelBundle
{
    std::string name; // the file is "<name>.assetbundle"
    std::vector<uint8_t> bytes;
};

class PlaceholderPainter;

// A character source compiled: its checked bytes as the text asset "<name>" a BoneAnimation reads,
// and its atlas of flat placeholder parts, both kept by made. False with the source's error.
bool CompileCharacter(const std::string& file, const std::string& text, const std::string& name,
                      const PlaceholderPainter& painter, datafolder::MadeObjects& made, TextAsset*& asset,
                      Texture2D*& texture, std::string& error);
// The packaged resource path of a hero model's prefab.
std::string CharacterResourcePath(const std::string& name);
// Every character of the content folder checked, in name order, and each model of the list added
// to the packaged resources and written as a bundle (in list order). False with the source's error
// ("<file>: <JSON path>: ...") on the first fault. Without characters or a model list nothing is added.
bool AddCharacterResources(const std::string& contentFolder, Shader* atlasShader, GameDataFolder& folder,
                           std::vector<HeroModelBundle>& bundles, std::string& error);
}
