#include "tools/ContentWriter/AssetBundleWriter.h"

#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"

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
