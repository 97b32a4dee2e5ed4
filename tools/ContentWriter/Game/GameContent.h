#pragma once
// Compiles the game's content sources (Game/Content) into what the player and the resource server
// read: the player's data folder at the top of the output (tools/ContentWriter/Game/GameDataFolder.h:
// the levels of "Scenes/", the packaged resources, the default resources), the shipped bundles under "Raw/IOS/" (the iPhone player's shipped root under the data
// path), with the shipped "Version.xml" and "ResourceXML.xml", and the server's copy under
// "server/IOS/" with its own lists. Every list entry carries the file's size and SHA-256.
//
// Sources read so far: "Tables/<name>.csv" (every table the game's loader dispatches, packed as
// text assets into the configuration bundle "Config/config.assetbundle"),
// "Server/Server.json" (the versions, and the bundles the server has newer), "Scenes/" (the
// build settings' level list "Levels.json" and a "<Level>.json" for each) and the UI sources of
// UiContent.h ("Atlases/", "UI/", "Textures/", "Sounds/"), which go into the packaged resources.
//
// Output is deterministic, and all or nothing: every source is read and checked first, so a
// source error writes no file; each file is written beside its place and renamed over it.
// The engine and the script runtime must be started (the objects are engine objects written by
// their transfers; script components are written from live instances of their scripts).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gamecontent
{
class GameDataFolder;

// The table names the configuration bundle must hold (a missing one is an error).
const std::vector<std::string>& RequiredTableNames();
// Names the loader recognises and reads nothing from: allowed, not required.
const std::vector<std::string>& IgnoredTableNames();

// The resource server's side (Server/Server.json): the application's version, the resource set's
// version shipped and on the server, the bundles the server has newer ("<folder>/<file>" to the
// server copy's version, above the shipped copies' 1), and bundles of tables beside the
// configuration: shipped ones ("tableBundles") and ones only the server has ("newOnServer"), each
// "<kind folder>/<name>.assetbundle" to the tables it holds.
struct ServerSettings
{
    std::string gameVersion;
    int64_t shippedVersion = 1;
    int64_t serverVersion = 1;
    std::map<std::string, int64_t> newer;
    std::map<std::string, std::vector<std::string>> tableBundles;
    std::map<std::string, std::vector<std::string>> newOnServer;
};
// Reads the settings' text (file names it in errors); a newer bundle must be one of the shipped paths.
bool ReadServerSettings(const std::string& file, const std::string& text, const std::vector<std::string>& shippedPaths,
                        ServerSettings& settings, std::string& error);

// One output file: its path under the output folder and its bytes.
using OutputFiles = std::map<std::string, std::vector<uint8_t>>;

class UiContent;
// Reads and checks every source and builds every output in memory. False with the error
// ("<file>: <path>: <message>") on the first fault. The UI sources are built into the data
// folder's packaged resources, into ui when given (kept for the caller's checks; it is cleared
// first), else into content dropped once the folder is written; they need the script runtime with
// the UI assemblies (StartUiScripting). resourcePaths, when given, receives the paths of the
// packaged resources written (Resources.Load's), in the order they were added. addResources, when
// given, runs once the levels and the UI content are in, before the data folder is written: a
// writer's way in to add packaged resources (GameDataFolder::AddPackagedResource); false with the
// error stops the build.
using PackagedResourceWriter = std::function<bool(GameDataFolder& folder, std::string& error)>;
bool BuildGameContent(const std::string& contentFolder, OutputFiles& files, std::string& error,
                      std::vector<std::string>* resourcePaths = nullptr, const PackagedResourceWriter& addResources = {},
                      UiContent* ui = nullptr);
// Writes the files under the folder (created when missing).
bool WriteOutputFiles(const std::string& outFolder, const OutputFiles& files, std::string& error);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
}
