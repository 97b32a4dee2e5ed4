#pragma once
// Writes a set of serialized files whose objects refer to each other. Each engine object is placed
// in a file at a local ID; while a file is written, references to objects of the same file become
// (0, local ID) and references into another file become an external of the writing file. Every
// object's bytes come from its own write transfer.

#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;

class ContentFileSet : public SerializedReferenceTranslation
{
public:
    // Installs itself as the reference translation until destroyed.
    ContentFileSet();
    ~ContentFileSet() override;
    ContentFileSet(const ContentFileSet&) = delete;
    ContentFileSet& operator=(const ContentFileSet&) = delete;

    // fileName is where WriteAll puts the file; referencePath is how other files name it.
    void AddFile(const std::string& fileName, const std::string& referencePath);
    // The object is written into the file, which must have been added, at the local ID.
    void Place(Object& object, const std::string& fileName, int32_t localID);
    // Every file's bytes by its file name, as WriteAll writes them (for a writer that keeps them).
    std::map<std::string, std::vector<uint8_t>> BuildAll();
    // Writes every file into the folder; false when one cannot be written.
    bool WriteAll(const std::string& folder);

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
    SerializedReferenceTranslation* m_Previous;
};
