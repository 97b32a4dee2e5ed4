#pragma once
// The battle characters (Game/Content/Characters/<name>.json) as hero-model prefabs of the packaged
// resources, under "Zemmo/<name>" where the game's model loader looks after the local bundle: a game
// object with a mesh filter, a mesh renderer and the kit's BoneAnimation, whose character asset is
// the compiled character (a text asset "<name>"), over its atlas texture (flat placeholder parts,
// one per image) and a material of the kit's coloured shader. Content without UI has no kit shaders:
// its characters carry no material, and the animation makes one of the kit's shader when it wakes.

#include <string>

class Shader;

namespace gamecontent
{
class GameDataFolder;

// The packaged resource path of a character's prefab.
std::string CharacterResourcePath(const std::string& name);
// Every character of the content folder, in name order; false with the source's error ("<file>:
// <JSON path>: ...") on the first fault. A folder without characters adds nothing.
bool AddCharacterResources(const std::string& contentFolder, Shader* atlasShader, GameDataFolder& folder,
                           std::string& error);
}
