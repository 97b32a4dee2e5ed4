/*
 * Parses a character's JSON and replays it into a BoneCharacterBuilder, stopping at the first
 * fault with an error. Images are read before bones and bones before clips, because each later
 * part looks up names in tables the earlier ones filled. ReadLocal serves bones and keys alike and
 * reports which channels were present, so that a key adds only the channels it names. The
 * builder's Write comes last as a check of the whole, and only then is the character handed out.
 */
#include "tools/ContentWriter/Game/CharacterSource.h"

#include "tools/ContentWriter/BoneCharacter/BoneCharacterWriter.h"
#include "tools/ContentWriter/Game/ContentJson.h"

#include <nlohmann/json.hpp>

#include <map>

namespace gamecontent
{
namespace
{
// A bone's or a key's values: each channel read when it is there. Marks which ones were.
struct Channels
{
    bool position = false, rotation = false, scale = false, color = false, image = false, depth = false;
};

// Each value is loaded from local before it is read, so a channel left out keeps what local held
// on entry. After a failure local may be partly changed.
bool ReadLocal(JsonFields& fields, const nlohmann::json& object, const std::map<std::string, int32_t>& images,
               bonekit::BoneLocal& local, Channels& present)
{
    auto has = [&](const char* name) { return object.contains(name); };
    float pair[2] = {local.position.x, local.position.y};
    present.position = has("position");
    if (!fields.Numbers("position", pair, 2, false))
        return false;
    local.position = {float(pair[0]), float(pair[1])};
    float rotation = local.rotation;
    present.rotation = has("rotation");
    if (!fields.Number("rotation", rotation, false))
        return false;
    local.rotation = float(rotation);
    float scale[2] = {local.scale.x, local.scale.y};
    present.scale = has("scale");
    if (!fields.Numbers("scale", scale, 2, false))
        return false;
    local.scale = {float(scale[0]), float(scale[1])};
    float color[4] = {local.color.r, local.color.g, local.color.b, local.color.a};
    present.color = has("color");
    if (!fields.Numbers("color", color, 4, false))
        return false;
    local.color = {float(color[0]), float(color[1]), float(color[2]), float(color[3])};
    std::string image;
    present.image = has("image");
    if (!fields.Text("image", image, false))
        return false;
    // The test is on the field's presence, not its text, so an empty image name is looked up like
    // any other instead of passing as left out.
    if (present.image)
    {
        const auto found = images.find(image);
        if (found == images.end())
            return fields.Fail("image", "no image named \"" + image + "\"");
        local.image = found->second;
    }
    // Read as 64 bits with the 32-bit limits passed along, so the cast back cannot cut the value.
    int64_t depth = local.depth;
    present.depth = has("depth");
    if (!fields.Integer("depth", depth, false, INT32_MIN, INT32_MAX))
        return false;
    local.depth = int32_t(depth);
    return true;
}
}

bool ReadCharacterSource(const std::string& file, const std::string& text, bonekit::BoneCharacter& character,
                         std::string& error)
{
    nlohmann::json document;
    if (!ParseJson(file, text, document, error))
        return false;
    JsonFields top(file, "", document, error);
    std::string atlas;
    if (!top.Text("atlas", atlas, true))
        return false;
    bonewriter::BoneCharacterBuilder builder(atlas);

    const nlohmann::json* images = top.Object("images", true);
    if (images == nullptr)
        return false;
    std::map<std::string, int32_t> imageIndex;
    JsonFields imageFields(file, "/images", *images, error);
    // The JSON library keeps an object's keys sorted, so images are numbered by name and not by
    // their order in the source: "leg" written before "arm" still gives arm 0 and leg 1.
    for (auto it = images->begin(); it != images->end(); ++it)
    {
        float region[4] = {0, 0, 1, 1};
        if (!imageFields.Numbers(it.key(), region, 4, true))
            return false;
        imageIndex[it.key()] = builder.AddImage(it.key(), float(region[0]), float(region[1]), float(region[2]), float(region[3]));
    }

    const nlohmann::json* bones = top.Array("bones", true);
    if (bones == nullptr)
        return false;
    // Filled before the bones are read, so that a parent listed later can be told from one that
    // does not exist. A bone without a usable name is passed over here and refused in the loop
    // below.
    std::map<std::string, size_t> boneAt;
    for (size_t i = 0; i < bones->size(); ++i)
        if ((*bones)[i].is_object() && (*bones)[i].contains("name") && (*bones)[i]["name"].is_string())
            boneAt.emplace((*bones)[i]["name"].get<std::string>(), i);
    for (size_t i = 0; i < bones->size(); ++i)
    {
        const std::string path = "/bones/" + std::to_string(i);
        JsonFields fields(file, path, (*bones)[i], error);
        std::string name, parent;
        if (!fields.Text("name", name, true) || !fields.Text("parent", parent, false))
            return false;
        // emplace kept the first index of each name, so a repeat shows as a mismatch: for bones a,
        // b, a the third has i = 2 but finds 0.
        if (boneAt.at(name) != i)
            return fields.Fail("name", "a second bone named \"" + name + "\"");
        if (!parent.empty())
        {
            const auto found = boneAt.find(parent);
            if (found == boneAt.end())
                return fields.Fail("parent", "no bone named \"" + parent + "\"");
            // Up the parents from here: back to this bone is a cycle; a parent listed later is refused too.
            std::string at = parent;
            // The step limit ends a walk that enters a cycle this bone is not part of. If the
            // first of three bones, c, has parent a, and a and b are each other's parents, the
            // walk goes a, b, a, b without meeting c and stops after four rounds.
            for (size_t steps = 0; !at.empty() && steps <= bones->size(); ++steps)
            {
                if (at == name)
                    return fields.Fail("parent", "the bones' parents form a cycle through \"" + name + "\"");
                const auto up = boneAt.find(at);
                if (up == boneAt.end())
                    break;
                const nlohmann::json& bone = (*bones)[up->second];
                at = bone.contains("parent") && bone["parent"].is_string() ? bone["parent"].get<std::string>() : "";
            }
            // Tested after the walk so that a cycle gets its own message: with a under b and b
            // under a, bone a is reported as a cycle and not as listed too early.
            if (found->second > i)
                return fields.Fail("parent", "\"" + parent + "\" comes after the bone: a parent is listed first");
        }
        bonekit::BoneLocal rest;
        Channels present;
        if (!ReadLocal(fields, (*bones)[i], imageIndex, rest, present))
            return false;
        float size[2] = {1, 1}, pivot[2] = {0.5, 0.5};
        if (!fields.Numbers("size", size, 2, false) || !fields.Numbers("pivot", pivot, 2, false) || !fields.Finish())
            return false;
        builder.AddBone(name, parent, rest, {float(size[0]), float(size[1])}, {float(pivot[0]), float(pivot[1])});
    }

    const nlohmann::json* clips = top.Array("clips", true);
    if (clips == nullptr || !top.Finish())
        return false;
    for (size_t c = 0; c < clips->size(); ++c)
    {
        const std::string clipPath = "/clips/" + std::to_string(c);
        JsonFields fields(file, clipPath, (*clips)[c], error);
        std::string name, wrap = "once";
        float frameRate = 0;
        int64_t frames = 0;
        if (!fields.Text("name", name, true) || !fields.Number("frameRate", frameRate, true) ||
            !fields.Integer("frames", frames, true, 1, INT32_MAX) || !fields.Text("wrapMode", wrap, false))
            return false;
        // Written as a negation so that a value that is not a number, for which every comparison
        // is false, is refused too.
        if (!(frameRate > 0))
            return fields.Fail("frameRate", "must be above 0");
        if (wrap != "once" && wrap != "loop")
            return fields.Fail("wrapMode", "\"once\" or \"loop\" is expected, not \"" + wrap + "\"");
        builder.AddClip(name, float(frameRate), int32_t(frames), wrap == "loop" ? bonekit::WrapMode::Loop : bonekit::WrapMode::Once);
        const nlohmann::json* keys = fields.Array("keys", false);
        const nlohmann::json* triggers = keys == nullptr ? nullptr : fields.Array("triggers", false);
        if (triggers == nullptr || !fields.Finish())
            return false;
        for (size_t k = 0; k < keys->size(); ++k)
        {
            JsonFields key(file, clipPath + "/keys/" + std::to_string(k), (*keys)[k], error);
            std::string bone;
            int64_t frame = 0;
            // Frames count from 0, so a clip of 30 frames takes keys on 0 to 29.
            if (!key.Text("bone", bone, true) || !key.Integer("frame", frame, true, 0, frames - 1))
                return false;
            if (boneAt.count(bone) == 0)
                return key.Fail("bone", "no bone named \"" + bone + "\"");
            // Starts from the default values, but only the channels marked present are passed on,
            // so a default never becomes a key. One entry with a position and a rotation makes two
            // keys on the same frame.
            bonekit::BoneLocal value;
            Channels present;
            if (!ReadLocal(key, (*keys)[k], imageIndex, value, present) || !key.Finish())
                return false;
            const auto at = int32_t(frame);
            if (present.position)
                builder.PositionKey(bone, at, value.position);
            if (present.rotation)
                builder.RotationKey(bone, at, value.rotation);
            if (present.scale)
                builder.ScaleKey(bone, at, value.scale);
            if (present.color)
                builder.ColorKey(bone, at, value.color);
            if (present.image)
                builder.ImageKey(bone, at, value.image);
            if (present.depth)
                builder.DepthKey(bone, at, value.depth);
        }
        for (size_t t = 0; t < triggers->size(); ++t)
        {
            JsonFields trigger(file, clipPath + "/triggers/" + std::to_string(t), (*triggers)[t], error);
            std::string tag, bone;
            int64_t frame = 0;
            // Integer checks only the lower end here; the clip's end is tested below with a
            // message of its own. In a clip of 30 frames, frame 30 is refused and 29 is named as
            // the last.
            if (!trigger.Integer("frame", frame, true, 0, INT32_MAX) || !trigger.Text("tag", tag, true) ||
                !trigger.Text("bone", bone, false) || !trigger.Finish())
                return false;
            if (frame >= frames)
                return trigger.Fail("frame", "past the clip's last frame " + std::to_string(frames - 1));
            // Unlike a key, a trigger may leave its bone out.
            if (!bone.empty() && boneAt.count(bone) == 0)
                return trigger.Fail("bone", "no bone named \"" + bone + "\"");
            builder.Trigger(int32_t(frame), tag, bone);
        }
    }
    // What the kit's own check finds beyond the fields (keys out of frame order, say).
    if (builder.Write(file, error).empty())
        return false;
    // Copied out only after every check, so a source that fails leaves the caller's character
    // unchanged.
    character = builder.Character();
    return true;
}

std::vector<uint8_t> CompileCharacterSource(const std::string& file, const std::string& text, std::string& error)
{
    bonekit::BoneCharacter character;
    // An empty result means the source was refused, and error says why.
    if (!ReadCharacterSource(file, text, character, error))
        return {};
    return bonekit::EncodeCharacter(character);
}
}
