#include "tools/ContentWriter/ContentFileSet.h"

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <algorithm>

ContentFileSet::ContentFileSet()
{
    m_Previous = SetSerializedReferenceTranslation(this);
}

ContentFileSet::~ContentFileSet()
{
    SetSerializedReferenceTranslation(m_Previous);
}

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
    m_Files[file].objects.emplace_back(localID, &object);
    m_Placements[object.GetInstanceID()] = {file, localID};
}

void ContentFileSet::InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    fileID = 0;
    pathID = 0;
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
    fileID = static_cast<int32_t>(external - externals.begin()) + 1;
}

std::map<std::string, std::vector<uint8_t>> ContentFileSet::BuildAll()
{
    std::map<std::string, std::vector<uint8_t>> built;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        File& file = m_Files[i];
        m_Writing = i;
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
            for (size_t external : file.externals)
                writer.AddExternal({m_Files[external].referencePath, 0, {}});
            const size_t externals = file.externals.size();
            std::vector<uint8_t> bytes = writer.Build();
            // Building in place runs each transfer again: it must meet no reference the first did not.
            if (file.externals.size() != externals)
                bytes.clear();
            return bytes;
        };
        // Each object's bytes straight into the file; should an object write other bytes the second
        // time, each is written once, into a buffer of its own.
        std::vector<uint8_t> bytes = build(true);
        if (bytes.empty())
            bytes = build(false);
        built[file.name] = std::move(bytes);
    }
    m_Writing = SIZE_MAX;
    return built;
}

bool ContentFileSet::WriteAll(const std::string& folder)
{
    bool written = true;
    for (const auto& [name, bytes] : BuildAll())
        written = WriteBufferToFile(bytes.data(), bytes.size(), folder + "/" + name) && written;
    return written;
}
