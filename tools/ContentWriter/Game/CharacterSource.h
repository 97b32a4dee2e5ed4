#pragma once
// A battle character's source (Game/Content/Characters/<name>.json) read into the bone kit's
// character and its bytes form:
//
//   {"atlas": "<texture>", "images": {"<name>": [u0, v0, u1, v1], ...},
//    "bones": [{"name", "parent" (empty or an earlier bone), "image" (optional), "size": [w, h],
//               "pivot": [x, y], "position": [x, y], "rotation", "scale": [x, y],
//               "color": [r, g, b, a], "depth"}, ...],
//    "clips": [{"name", "frameRate" (above 0), "frames" (at least 1), "wrapMode": "once" | "loop",
//               "keys": [{"bone", "frame", and any of "position", "rotation", "scale", "color",
//                         "image", "depth"}, ...],
//               "triggers": [{"frame", "tag", "bone"}, ...]}, ...]}
//
// Every fault is refused with the file and the JSON path of the field ("hero.json:
// /clips/1/keys/0/bone: no bone named \"arm\"").

#include "Managed/BoneKit/Format/BoneCharacter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gamecontent
{
bool ReadCharacterSource(const std::string& file, const std::string& text, bonekit::BoneCharacter& character,
                         std::string& error);
// The bytes form of a sound source, or empty with the error.
std::vector<uint8_t> CompileCharacterSource(const std::string& file, const std::string& text, std::string& error);
}
