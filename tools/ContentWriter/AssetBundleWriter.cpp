#include "tools/ContentWriter/AssetBundleWriter.h"

#include "Runtime/AssetFiles/AssetBundles/AssetBundle.h"
#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Utilities/File.h"
#include "Runtime/ObjectModel/Utilities/FileUtilities.h"
#include "Runtime/ObjectModel/Utilities/PathUtility.h"
#include "tools/ContentWriter/ContentFileSet.h"
#include "tools/StreamWriter/StreamWriter.h"

namespace bundlewriter
{
namespace
{
class DirectoryWriter
{
public:
    explicit DirectoryWriter(std::vector<uint8_t>& bytes) : m_Cacher(bytes) { m_Transfer.GetCachedWriter().InitWrite(m_Cacher); }
    ~DirectoryWriter() { m_Transfer.GetCachedWriter().CompleteWriting(); }

    template <class T>
    void Value(const T& value)
    {
        m_Transfer.Transfer(const_cast<T&>(value), "value");
    }
    // Strings are padded to 4 after their bytes.
    void Text(const std::string& text)
    {
        Value(text);
        m_Transfer.Align();
    }
    void Entry(const AssetEntry& entry)
    {
        Value(entry.preloadIndex);
        Value(entry.preloadSize);
        Value(entry.asset);
    }

private:
    MemoryCacheWriter m_Cacher;
    BinaryWriteTransfer m_Transfer{kTransferNoOptions};
};
}

std::vector<uint8_t> WriteBundleDirectory(const BundleDirectory& directory)
{
    std::vector<uint8_t> bytes;
    {
        DirectoryWriter out(bytes);
        out.Text(directory.name);
        out.Value(directory.preloadTable);
        out.Value(int32_t(directory.container.size()));
        for (const AssetEntry& entry : directory.container)
        {
            out.Text(entry.name);
            out.Entry(entry);
        }
        out.Entry(directory.mainAsset);
        out.Value(int32_t(directory.scripts.size()));
        for (const ScriptRecord& script : directory.scripts)
        {
            out.Text(script.className);
            out.Text(script.nameSpace);
            out.Text(script.assemblyName);
            out.Value(script.hash);
        }
        out.Value(directory.classes);
        out.Value(directory.runtimeCompatibility);
    }
    return bytes;
}
}

namespace bundlewriter
{
std::vector<uint8_t> WriteBundleStream(const std::string& fileName, const BundleDirectory& directory,
                                       const std::vector<Object*>& objects)
{
    // The directory is read into a bundle object, so that the engine's own transfer writes it with
    // its references converted to the file's.
    const std::vector<uint8_t> directoryBytes = WriteBundleDirectory(directory);
    auto* source = CreateObjectFromCode<AssetBundle>();
    {
        MemoryCacheReader cacher(directoryBytes.data(), directoryBytes.size());
        BinaryReadTransfer transfer(0);
        transfer.GetCachedReader().InitRead(cacher, 0, directoryBytes.size());
        source->VirtualTransfer(transfer);
        transfer.GetCachedReader().End();
    }
    // The inner file stays in memory: through a file it cost a write flushed to the disk and a read.
    std::vector<uint8_t> file;
    {
        ContentFileSet files;
        files.AddFile(fileName, fileName);
        files.Place(*source, fileName, 1);
        int32_t localID = 2;
        for (Object* object : objects)
            files.Place(*object, fileName, localID++);
        file = std::move(files.BuildAll()[fileName]);
    }
    Object::DeleteObject(source);
    streamwriter::StreamOptions options;
    options.compressed = false;
    // The stream reader expects inner files at 16-byte positions.
    options.fileAlignment = 16;
    return streamwriter::WriteStream({{fileName, std::move(file)}}, options);
}
}
