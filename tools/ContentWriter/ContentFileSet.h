#pragma once
// Writes a set of serialized files whose objects refer to each other. Each engine object is placed
// in a file at a local ID; while a file is written, references to objects of the same file become
// (0, local ID) and references into another file become an external of the writing file. Every
// object's bytes come from its own write transfer.

#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Object;
class SerializedFileSink;

class ContentFileSet : public SerializedReferenceTranslation
{
public:
    // The reference translation while its files are built (BuildEach), and only then: a set kept
    // until its files are written leaves the engine's own translation to reads in between.
    ContentFileSet() = default;
    ~ContentFileSet() override;
    ContentFileSet(const ContentFileSet&) = delete;
    ContentFileSet& operator=(const ContentFileSet&) = delete;

    // fileName is where WriteAll puts the file; referencePath is how other files name it.
    void AddFile(const std::string& fileName, const std::string& referencePath);
    // The object is written into the file, which must have been added, at the local ID.
    void Place(Object& object, const std::string& fileName, int32_t localID);
    // Builds each file, in the order added, into the sink the caller has for its name, and hands it
    // back once the file is whole; false as soon as a sink fails (null from open: none could be had;
    // false from done), the files after it not built.
    using SinkOpener = std::function<SerializedFileSink*(const std::string& fileName)>;
    using SinkDone = std::function<bool(const std::string& fileName, SerializedFileSink& sink)>;
    bool BuildEach(const SinkOpener& open, const SinkDone& done);
    // Every file's bytes by its file name, as WriteAll writes them (for a writer that keeps them).
    std::map<std::string, std::vector<uint8_t>> BuildAll();
    // Writes every file into the folder, each built straight into its file; false when one cannot
    // be written ("<path>: cannot be written (<reason>)" in failure when given), the files after it
    // not written.
    bool WriteAll(const std::string& folder, std::string* failure = nullptr);

    void InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) override;
    int32_t LocationToInstanceID(int32_t, int32_t) override { return 0; }

private:
    struct Placement
    {
        size_t file;
        int32_t localID;
    };
    struct File
    {
        std::string name;
        std::string referencePath;
        std::vector<std::pair<int32_t, Object*>> objects;
        std::vector<size_t> externals; // indices of other files, in order of first reference
    };

    size_t FileIndex(const std::string& fileName) const;

    std::vector<File> m_Files;
    std::map<int32_t, Placement> m_Placements;
    size_t m_Writing = SIZE_MAX;
};
