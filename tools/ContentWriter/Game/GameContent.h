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
#include <memory>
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

class UiContent;

// What BuildGameContent made, ready to be written: the bundles' and the lists' bytes by their
// paths under the output folder, and the data folder, kept with its objects (and the UI content's
// when the caller keeps none) so that its files are built straight into their places when written:
// through a buffer of their own, each would be held whole in memory first. A UI content the caller
// gave must outlive it.
struct OutputFiles
{
    OutputFiles();
    ~OutputFiles();
    OutputFiles(const OutputFiles&) = delete;
    OutputFiles& operator=(const OutputFiles&) = delete;
    // Drops what was built.
    void Clear();

    std::map<std::string, std::vector<uint8_t>> bytes;
    // Files of the same bytes as another (the server's copy of a shipped bundle): path to the path
    // in bytes, written from those bytes rather than a copy held of them.
    std::map<std::string, std::string> copies;
    // The bytes of the file at the path (a copy's, those of the file it copies); null for none.
    const std::vector<uint8_t>* Find(const std::string& path) const;
    // The data folder's files, built as WriteOutputFiles writes them; null once written.
    std::unique_ptr<UiContent> ownUi;
    std::unique_ptr<GameDataFolder> dataFolder;
};

// Reads and checks every source and builds every output but the data folder's files in memory
// (those are built as they are written). False with the error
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
// Writes the files under the folder (created when missing), the data folder's first; the data
// folder and its objects go once written. False with the error naming the first file that could
// not be written.
bool WriteOutputFiles(const std::string& outFolder, OutputFiles& files, std::string& error);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string Sha256Hex(const std::vector<uint8_t>& bytes);
}
