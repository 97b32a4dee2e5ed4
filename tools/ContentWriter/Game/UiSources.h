#pragma once
// The UI sources' JSON read into plain trees, before any class is looked up: the atlases
// ("Atlases/<atlas>.json": sprite names, pixel sizes, colours), the screens' prefabs
// ("UI/<Screen>.json": a tree of game objects with their components and serialized fields by name)
// and the placeholder pictures ("Textures/<list>.json"). Every error names the file and the JSON
// path; a tree's names and reference paths are checked here, the classes and fields when built.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace gamecontent
{
struct AtlasSpriteSource
{
    std::string name;
    int width = 0, height = 0;
    uint8_t rgb[3] = {};
};

struct AtlasSource
{
    std::string file;
    std::string name; // the file's stem: the atlas's object, material and texture names
    int padding = 2;
    int maximumSize = 2048;
    std::vector<AtlasSpriteSource> sprites;
};

struct ComponentSource
{
    std::string className;
    nlohmann::json fields; // an object: serialized field name to value
    std::string jsonPath;  // of the component, for errors ("/root/children/0/components/1")
    bool enabled = true;   // false: a script component that starts disabled (a tween played later)
};

// The tags a screen's game object may carry beyond the built-in ones, in the order the content's
// tag manager numbers them from its first user tag: the drop surfaces the draggable cards compare
// by name.
inline constexpr const char* kScreenTags[] = {"Drag and Drop Root", "Drag and Drop Item"};
// The first user tag's number (the tag manager's); a built-in tag is not a screen's to carry.
inline constexpr uint16_t kFirstScreenTag = 20000;

struct ScreenNode
{
    std::string name;
    int layer = 5; // "UI"
    uint16_t tag = 0; // "Untagged", or kFirstScreenTag + the index in kScreenTags
    bool active = true;
    float position[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
    std::vector<ComponentSource> components;
    std::vector<ScreenNode> children;
    std::string jsonPath;
};

struct ScreenSource
{
    std::string file;
    std::string resourcePath; // what Resources.Load asks for ("GameScene/UI/LoginMainUI")
    // The classes whose literal Find paths are read against this screen.
    std::vector<std::string> findFrom;
    ScreenNode root;
};

// A placeholder picture: a flat colour with its name printed.
struct TextureSource
{
    std::string resourcePath; // "Texture/Hero/hero_nvjing_09"
    int width = 0, height = 0;
    uint8_t rgb[3] = {};
};

// A generated sound: a short sine tone.
struct SoundSource
{
    std::string resourcePath; // "HeroSound/hit"
    float frequency = 440.0f;
    float seconds = 0.25f;
    float amplitude = 0.5f;
    // The clip's load mode ("m_Stream"): a background tune kept compressed in memory is not
    // decoded whole each time a level that names it loads.
    bool compressedInMemory = false;
};

bool ReadAtlasSource(const std::string& file, const std::string& text, AtlasSource& atlas, std::string& error);
bool ReadScreenSource(const std::string& file, const std::string& text, ScreenSource& screen, std::string& error);
bool ReadTextureList(const std::string& file, const std::string& text, std::vector<TextureSource>& textures,
                     std::string& error);

bool ReadSoundList(const std::string& file, const std::string& text, std::vector<SoundSource>& sounds, std::string& error);

// The node at a path of child names below node ("" is node itself); null when a name is missing.
// ambiguous is set when a step has two children of that name.
const ScreenNode* FindScreenNode(const ScreenNode& node, const std::string& path, bool& ambiguous);

// A resource path of names separated by "/": no empty, "." or ".." name, no "\\", no control characters.
bool IsCleanResourcePath(const std::string& path);

// Literal Find paths of the classes a screen names ("findFrom"), read from the game's code: a
// class's files are "<Class>.cpp", "<Class>.tav" and "<Class>Members.inl" anywhere under the
// folder. Each path is tried from every object of the screen carrying that class (from the root
// when none does); a path found from none is missing, and so is one that passes a duplicate name.
struct MissingFindPath
{
    std::string screen;    // the screen's file
    std::string className; // whose code reads the path
    std::string path;
    // Found only through a step with two children of one name: which one Find takes is the first
    // in order, never a reliable layout.
    bool throughDuplicate = false;
};
std::vector<MissingFindPath> CheckFindPaths(const std::vector<ScreenSource>& screens, const std::string& gameFolder);
// "<screen>: <class> reads \"<path>\", which the layout lacks" (or "… only through two children of one name").
std::string DescribeMissingFindPath(const MissingFindPath& path);
// The literal paths of transform.Find("…") / Find("…") calls in a text.
std::vector<std::string> LiteralFindPaths(const std::string& code);
}
