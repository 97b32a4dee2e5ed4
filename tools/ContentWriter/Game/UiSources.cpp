#include "tools/ContentWriter/Game/UiSources.h"

#include "tools/ContentWriter/Game/ContentJson.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <cstdio>
#include <set>

namespace gamecontent
{
namespace
{
constexpr int64_t kLargestPicture = 4096;
constexpr size_t kDeepestTree = 64;
const char* const kResourcePathRule = "a resource path is names joined by \"/\" (no \"..\", \"\\\" or control characters)";

bool HasControlCharacters(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A colour from its name when the source gives none: the same name, the same colour, mid-bright
// so that the printed name reads on it.
void ColourOfName(const std::string& name, uint8_t (&rgb)[3])
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    for (int i = 0; i < 3; ++i)
        rgb[i] = uint8_t(64 + ((hash >> (8 * i)) & 0xff) % 128);
}

// "#rrggbb" into rgb; false for any other text.
bool ParseColour(const std::string& text, uint8_t (&rgb)[3])
{
    if (text.size() != 7 || text[0] != '#')
        return false;
    for (int i = 0; i < 3; ++i)
    {
        unsigned value = 0;
        for (int k = 0; k < 2; ++k)
        {
            const char c = text[size_t(1 + 2 * i + k)];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                return false;
            value = value * 16 + unsigned(digit);
        }
        rgb[i] = uint8_t(value);
    }
    return true;
}

// The optional "colour" of a picture, else its name's.
bool ReadColour(JsonFields& fields, const std::string& name, uint8_t (&rgb)[3])
{
    std::string colour;
    if (!fields.Text("colour", colour, false))
        return false;
    if (colour.empty())
    {
        ColourOfName(name, rgb);
        return true;
    }
    return ParseColour(colour, rgb) || fields.Fail("colour", "\"#rrggbb\" is expected");
}

bool ReadSize(JsonFields& fields, int& width, int& height)
{
    int64_t w = 0, h = 0;
    if (!fields.Integer("width", w, true, 1, kLargestPicture) || !fields.Integer("height", h, true, 1, kLargestPicture))
        return false;
    width = int(w), height = int(h);
    return true;
}

// Components' fields are moved out of the document, which is dropped once the screen is read.
bool ReadNode(const std::string& file, const std::string& path, nlohmann::json& value, size_t depth,
              ScreenNode& node, std::string& error)
{
    node.jsonPath = path;
    JsonFields fields(file, path, value, error);
    int64_t layer = node.layer;
    if (!fields.Text("name", node.name, true) || !fields.Integer("layer", layer, false, 0, 31) ||
        !fields.Boolean("active", node.active, false) || !fields.Numbers("position", node.position, 3, false) ||
        !fields.Numbers("scale", node.scale, 3, false))
        return false;
    node.layer = int(layer);
    std::string tag;
    if (!fields.Text("tag", tag, false))
        return false;
    if (!tag.empty())
    {
        const auto known = std::find(std::begin(kScreenTags), std::end(kScreenTags), std::string_view(tag));
        if (known == std::end(kScreenTags))
            return fields.Fail("tag", "\"" + tag + "\" is not a screen's tag (\"Drag and Drop Root\" or \"Drag and Drop Item\")");
        node.tag = uint16_t(kFirstScreenTag + (known - std::begin(kScreenTags)));
    }
    // Find paths split names at "/": a name holding one could never be found.
    if (node.name.empty() || node.name.find('/') != std::string::npos || HasControlCharacters(node.name))
        return fields.Fail("name", "a game object's name is not empty and has no \"/\" or control characters");
    const nlohmann::json* components = fields.Array("components", false);
    if (components == nullptr)
        return false;
    for (size_t i = 0; i < components->size(); ++i)
    {
        const std::string componentPath = fields.PathOf("components") + "/" + std::to_string(i);
        nlohmann::json& componentValue = value.at("components")[i];
        JsonFields component(file, componentPath, componentValue, error);
        ComponentSource source;
        source.jsonPath = componentPath;
        if (!component.Text("class", source.className, true) || component.Object("fields", false) == nullptr ||
            !component.Boolean("enabled", source.enabled, false) || !component.Finish())
            return false;
        const auto given = componentValue.find("fields");
        source.fields = given != componentValue.end() ? std::move(*given) : nlohmann::json::object();
        node.components.push_back(std::move(source));
    }
    const nlohmann::json* children = fields.Array("children", false);
    if (children == nullptr)
        return false;
    if (!children->empty() && depth >= kDeepestTree)
        return fields.Fail("children", "the tree is deeper than " + std::to_string(kDeepestTree) + " levels");
    for (size_t i = 0; i < children->size(); ++i)
    {
        node.children.emplace_back();
        if (!ReadNode(file, fields.PathOf("children") + "/" + std::to_string(i), value.at("children")[i], depth + 1,
                      node.children.back(), error))
            return false;
    }
    return fields.Finish();
}
}

bool IsCleanResourcePath(const std::string& path)
{
    if (path.empty() || HasControlCharacters(path) || path.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    while (true)
    {
        const size_t end = path.find('/', start);
        const std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.empty() || name == "." || name == "..")
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool ReadAtlasSource(const std::string& file, const std::string& text, AtlasSource& atlas, std::string& error)
{
    atlas = AtlasSource{};
    atlas.file = file;
    const size_t slash = file.find_last_of('/');
    const std::string base = file.substr(slash == std::string::npos ? 0 : slash + 1);
    atlas.name = base.substr(0, base.rfind('.'));
    nlohmann::json document;
    if (!ParseJson(file, text, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    int64_t padding = atlas.padding, maximum = atlas.maximumSize;
    const nlohmann::json* sprites = nullptr;
    if (!fields.Integer("padding", padding, false, 0, 16) || !fields.Integer("maximumSize", maximum, false, 16, kLargestPicture) ||
        (sprites = fields.Array("sprites", true)) == nullptr || !fields.Finish())
        return false;
    atlas.padding = int(padding), atlas.maximumSize = int(maximum);
    std::set<std::string> names;
    for (size_t i = 0; i < sprites->size(); ++i)
    {
        const std::string path = "/sprites/" + std::to_string(i);
        JsonFields sprite(file, path, (*sprites)[i], error);
        AtlasSpriteSource source;
        if (!sprite.Text("name", source.name, true) || !ReadSize(sprite, source.width, source.height) ||
            !ReadColour(sprite, source.name, source.rgb) || !sprite.Finish())
            return false;
        if (source.name.empty() || HasControlCharacters(source.name))
            return sprite.Fail("name", "a sprite's name is not empty and has no control characters");
        if (!names.insert(source.name).second)
            return sprite.Fail("name", "the atlas has a sprite \"" + source.name + "\" already");
        atlas.sprites.push_back(std::move(source));
    }
    return true;
}

bool ReadScreenSource(const std::string& file, const std::string& text, ScreenSource& screen, std::string& error)
{
    screen = ScreenSource{};
    screen.file = file;
    nlohmann::json document;
    if (!ParseJson(file, text, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    const nlohmann::json* findFrom = nullptr;
    const nlohmann::json* root = nullptr;
    if (!fields.Text("resource", screen.resourcePath, true) || (findFrom = fields.Array("findFrom", false)) == nullptr ||
        (root = fields.Object("root", true)) == nullptr)
        return false;
    if (!IsCleanResourcePath(screen.resourcePath))
        return fields.Fail("resource", kResourcePathRule);
    for (size_t i = 0; i < findFrom->size(); ++i)
    {
        if (!(*findFrom)[i].is_string())
            return fields.Fail("findFrom", "class names are expected");
        screen.findFrom.push_back((*findFrom)[i].get<std::string>());
    }
    return ReadNode(file, "/root", document.at("root"), 0, screen.root, error) && fields.Finish();
}

namespace
{
// A list of resources ({"<key>": [{"path": …, …}, …]}): each entry's fields read by readEntry,
// its path clean and listed once.
template <class Source, class ReadEntry>
bool ReadResourceList(const std::string& file, const std::string& text, const char* key, std::vector<Source>& sources,
                      std::string& error, ReadEntry&& readEntry)
{
    sources.clear();
    nlohmann::json document;
    if (!ParseJson(file, text, document, error))
        return false;
    JsonFields fields(file, "", document, error);
    const nlohmann::json* list = fields.Array(key, true);
    if (list == nullptr || !fields.Finish())
        return false;
    std::set<std::string> paths;
    for (size_t i = 0; i < list->size(); ++i)
    {
        JsonFields entry(file, std::string("/") + key + "/" + std::to_string(i), (*list)[i], error);
        Source source;
        if (!entry.Text("path", source.resourcePath, true) || !readEntry(entry, source) || !entry.Finish())
            return false;
        if (!IsCleanResourcePath(source.resourcePath))
            return entry.Fail("path", kResourcePathRule);
        if (!paths.insert(source.resourcePath).second)
            return entry.Fail("path", "listed twice");
        sources.push_back(std::move(source));
    }
    return true;
}
}

bool ReadTextureList(const std::string& file, const std::string& text, std::vector<TextureSource>& textures,
                     std::string& error)
{
    return ReadResourceList(file, text, "textures", textures, error, [](JsonFields& entry, TextureSource& source) {
        return ReadSize(entry, source.width, source.height) && ReadColour(entry, source.resourcePath, source.rgb);
    });
}

bool ReadSoundList(const std::string& file, const std::string& text, std::vector<SoundSource>& sounds, std::string& error)
{
    return ReadResourceList(file, text, "sounds", sounds, error, [](JsonFields& entry, SoundSource& source) {
        if (!entry.Number("frequency", source.frequency, false) || !entry.Number("seconds", source.seconds, false) ||
            !entry.Number("amplitude", source.amplitude, false))
            return false;
        // Audible and short: a tone is a placeholder, never a piece of music.
        if (!(source.frequency >= 20.0f && source.frequency <= 20000.0f))
            return entry.Fail("frequency", "20 to 20000 hertz");
        if (!(source.seconds > 0.0f && source.seconds <= 10.0f))
            return entry.Fail("seconds", "above 0 and up to 10");
        if (!(source.amplitude > 0.0f && source.amplitude <= 1.0f))
            return entry.Fail("amplitude", "above 0 and up to 1");
        std::string load = "decompressOnLoad";
        if (!entry.Text("load", load, false))
            return false;
        if (load != "decompressOnLoad" && load != "compressedInMemory")
            return entry.Fail("load", "\"decompressOnLoad\" or \"compressedInMemory\"");
        source.compressedInMemory = load == "compressedInMemory";
        return true;
    });
}

const ScreenNode* FindScreenNode(const ScreenNode& node, const std::string& path, bool& ambiguous)
{
    const ScreenNode* at = &node;
    size_t start = 0;
    while (at != nullptr && start < path.size())
    {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        const ScreenNode* next = nullptr;
        for (const ScreenNode& child : at->children)
            if (child.name == name)
            {
                if (next != nullptr)
                    ambiguous = true;
                else
                    next = &child;
            }
        at = next;
        start = end + 1;
    }
    return at;
}

std::vector<std::string> LiteralFindPaths(const std::string& code)
{
    // A transform's Find("…") with a plain literal (a call that builds its path is not read), in
    // either the managed form or the C++ bodies' u"…"_managed literals; GameObject.Find searches
    // the whole scene, not a screen.
    static const std::regex kFind(R"re((\w*)\s*(?:\.|->)\s*Find\s*\(\s*u?"((?:[^"\\\n]|\\.)*)"(?:_managed)?\s*\))re");
    std::vector<std::string> paths;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), kFind); it != std::sregex_iterator(); ++it)
        if ((*it)[1].str() != "GameObject")
            paths.push_back((*it)[2].str());
    return paths;
}

std::string DescribeMissingFindPath(const MissingFindPath& path)
{
    return path.screen + ": " + path.className + " reads \"" + path.path + "\", which the layout " +
           (path.throughDuplicate ? "has only through two children of one name" : "lacks");
}

std::vector<MissingFindPath> CheckFindPaths(const std::vector<ScreenSource>& screens, const std::string& gameFolder)
{
    std::vector<std::string> entries;
    std::error_code failed;
    for (auto it = std::filesystem::recursive_directory_iterator(gameFolder, failed);
         !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
        if (it->is_regular_file(failed))
            entries.push_back(it->path().string());
    std::sort(entries.begin(), entries.end());
    std::vector<MissingFindPath> missing;
    for (const ScreenSource& screen : screens)
        for (const std::string& className : screen.findFrom)
        {
            std::set<std::string> paths;
            for (const std::string& entry : entries)
            {
                const std::string name = entry.substr(entry.find_last_of('/') + 1);
                if (name != className + ".cpp" && name != className + ".tav" && name != className + "Members.inl")
                    continue;
                // Code that cannot be read names no paths: its screen's lookups are reported missing.
                std::string code, unread;
                ReadContentSource(entry, code, unread);
                for (std::string& path : LiteralFindPaths(code))
                    paths.insert(std::move(path));
            }
            // Where the class's code runs: every object carrying it, else the root.
            std::vector<const ScreenNode*> origins;
            const std::function<void(const ScreenNode&)> collect = [&](const ScreenNode& node) {
                for (const ComponentSource& component : node.components)
                    if (component.className == className)
                        origins.push_back(&node);
                for (const ScreenNode& child : node.children)
                    collect(child);
            };
            collect(screen.root);
            if (origins.empty())
                origins.push_back(&screen.root);
            for (const std::string& path : paths)
            {
                bool found = false, throughDuplicate = false;
                for (const ScreenNode* origin : origins)
                {
                    bool ambiguous = false;
                    const bool reached = FindScreenNode(*origin, path, ambiguous) != nullptr;
                    found = found || (reached && !ambiguous);
                    throughDuplicate = throughDuplicate || (reached && ambiguous);
                }
                if (!found)
                    missing.push_back({screen.file, className, path, throughDuplicate});
            }
        }
    return missing;
}
}
