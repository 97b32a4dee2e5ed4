/*
 * Builds serialized files one after another and, while an object's transfer runs, answers which
 * file and local ID each reference leads to. AddFile has to come before Place, because Place drops
 * an object whose file name is not known. BuildEach installs the set as the current reference
 * translation and marks the file being written in m_Writing, and InstanceIDToLocation adds to that
 * file's externals as the transfers ask. BuildAll and WriteAll are both BuildEach with sinks of
 * their own: one memory sink used again for each file, or a partial file per name that is
 * committed once whole.
 */
#include "tools/ContentWriter/ContentFileSet.h"

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "tools/ContentWriter/PartialFileSink.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

ContentFileSet::~ContentFileSet() = default;

void ContentFileSet::AddFile(const std::string& fileName, const std::string& referencePath)
{
    m_Files.push_back({fileName, referencePath, {}, {}});
}

size_t ContentFileSet::FileIndex(const std::string& fileName) const
{
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        if (m_Files[i].name == fileName)
            return i;
    }
    return SIZE_MAX;
}

void ContentFileSet::Place(Object& object, const std::string& fileName, int32_t localID)
{
    const size_t file = FileIndex(fileName);
    if (file == SIZE_MAX)
        return;
    // Only the pointer is kept, so the object must live until the files are built. An object
    // placed twice is written twice, while references to it go to the last place.
    m_Files[file].objects.emplace_back(localID, &object);
    m_Placements[object.GetInstanceID()] = {file, localID};
}

void ContentFileSet::InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 0;
    pathID = 0;
    // An object that was never placed, or a question asked outside BuildEach, is answered with (0,
    // 0).
    auto found = m_Placements.find(instanceID);
    if (found == m_Placements.end() || m_Writing == SIZE_MAX)
        return;
    pathID = found->second.localID;
    if (found->second.file == m_Writing)
        return;
    std::vector<size_t>& externals = m_Files[m_Writing].externals;
    auto external = std::find(externals.begin(), externals.end(), found->second.file);
    if (external == externals.end())
        external = externals.insert(externals.end(), found->second.file);
    // File ID 0 means the writing file itself, so externals count from 1. If file 2 first refers
    // to file 4, externals becomes {4} and the ID is 1; the next new file gets 2, and file 4 stays
    // 1.
    fileID = static_cast<int32_t>(external - externals.begin()) + 1;
}

bool ContentFileSet::BuildEach(const SinkOpener& open, const SinkDone& done)
{
    SerializedReferenceTranslation* const previous = SetSerializedReferenceTranslation(this);
    bool built = true;
    for (size_t i = 0; i < m_Files.size() && built; ++i)
    {
        File& file = m_Files[i];
        SerializedFileSink* sink = open(file.name);
        if (sink == nullptr)
        {
            built = false;
            break;
        }
        m_Writing = i;
        bool sinkFailed = false;
        // The externals are those the objects' transfers meet, in order.
        const auto build = [&](bool inPlace) {
            file.externals.clear();
            SerializedFileWriter writer;
            for (const auto& [localID, object] : file.objects)
            {
                if (inPlace)
                    writer.AddEngineObjectInPlace(localID, *object, kTransferFileReferences);
                else
                    writer.AddEngineObject(localID, *object, kTransferFileReferences);
            }
            // The list is complete only after the objects are added, since their transfers fill
            // it.
            for (size_t external : file.externals)
                writer.AddExternal({m_Files[external].referencePath, 0, {}});
            const size_t externals = file.externals.size();
            // Building in place runs each transfer again: it must meet no reference the first did not.
            return writer.BuildInto(*sink, sinkFailed) && file.externals.size() == externals;
        };
        // Each object's bytes straight into the file; should an object write other bytes the second
        // time, the file starts again with each object written once, into a buffer of its own.
        bool whole = build(true);
        // A second attempt helps when an object's bytes differed, not when the sink itself failed.
        if (!whole && !sinkFailed)
            whole = sink->Restart() && build(false);
        built = whole && done(file.name, *sink);
    }
    // Failures leave the loop without returning, so the previous translation is put back on
    // success and failure alike.
    m_Writing = SIZE_MAX;
    SetSerializedReferenceTranslation(previous);
    return built;
}

std::map<std::string, std::vector<uint8_t>> ContentFileSet::BuildAll()
{
    std::map<std::string, std::vector<uint8_t>> built;
    MemoryFileSink sink;
    BuildEach([&](const std::string&) { return &sink; },
              [&](const std::string& name, SerializedFileSink&) {
                  built[name] = sink.TakeBytes();
                  sink.Restart();
                  return true;
              });
    return built;
}

bool ContentFileSet::WriteAll(const std::string& folder, std::string* failure)
{
    // No folder is not the root: "/" + name would write there.
    if (folder.empty())
    {
        if (failure != nullptr)
            *failure = "no output folder given";
        return false;
    }
    // Held outside the callbacks so the sink lives from its opening to Commit and the failure
    // message can name its path.
    std::unique_ptr<PartialFileSink> file;
    const bool written = BuildEach(
        [&](const std::string& name) -> SerializedFileSink* {
            file = std::make_unique<PartialFileSink>(folder + "/" + name);
            return file->IsOpen() ? file.get() : nullptr;
        },
        [&](const std::string&, SerializedFileSink&) { return file->Commit(); });
    if (!written && failure != nullptr && file != nullptr)
        *failure = file->Path() + ": cannot be written (" + std::strerror(errno) + ")";
    return written;
}
