#pragma once
// Writes serialized files: header, metadata (engine version, target platform, object table,
// externals) and the object data, each object's bytes produced by the engine's own binary write
// transfer. Version 9 by default; older layouts, big-endian metadata and 64-bit path IDs on request
// so that readers can be tested against every form.

#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/AssetFiles/Serialize/SerializedFile.h"

#include <cstdint>
#include <string>
#include <vector>

class Object;

struct SerializedFileLayout
{
    uint32_t version = kSerializedFormatVersion;
    bool bigEndian = false;
    bool longIDs = false;
    std::string engineVersion = kSerializedEngineVersion;
    int32_t targetPlatform = kSerializedTargetPlatform;
    uint32_t typeTreeCount = 0;
    // Keep the objects in the order they were added instead of sorting them by path ID.
    bool keepObjectOrder = false;
};

struct WrittenObject
{
    int64_t pathID = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t isDestroyed = 0;
    std::vector<uint8_t> bytes;
    // An object written where the file is built (AddEngineObjectInPlace): its transfer runs again
    // into the file, which must give the size measured when it was added.
    Object* source = nullptr;
    uint32_t options = 0;
    size_t measuredSize = 0;

    size_t Size() const { return source != nullptr ? measuredSize : bytes.size(); }
};

struct WrittenExternal
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

// The bytes a struct's binary write transfer produces, starting at stream position 0.
template <class T>
std::vector<uint8_t> WriteTransferBytes(T& object, uint32_t options = kTransferNoOptions)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(cacher);
    object.Transfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The blocks a transfer writes through; a file built in place has one block of room past its end.
constexpr int32_t kTransferBlockSize = 256;

// Where a built file's bytes go, first to last. The build appends to Pending() and lets the sink
// pass them on (a file sink writes them out; a memory sink keeps them all as the file).
class SerializedFileSink
{
public:
    virtual ~SerializedFileSink() = default;
    std::vector<uint8_t>& Pending() { return m_Pending; }
    // Where the next byte lands in the file.
    size_t Position() const { return m_Passed + m_Pending.size(); }
    // Told the whole file's size before the first byte.
    virtual void Expect(size_t) {}
    // Passes the pending bytes on, all of them or once there are enough to be worth a write; false
    // when they could not be.
    virtual bool Pass(bool all) = 0;
    // Back to an empty file, for a build that starts again.
    virtual bool Restart() = 0;

protected:
    std::vector<uint8_t> m_Pending;
    size_t m_Passed = 0;
};

// Keeps the whole file in memory.
class MemoryFileSink : public SerializedFileSink
{
public:
    // Reserved whole, so that appending moves nothing.
    void Expect(size_t fileSize) override { m_Pending.reserve(fileSize + kTransferBlockSize); }
    bool Pass(bool) override { return true; }
    bool Restart() override
    {
        m_Pending.clear();
        return true;
    }
    std::vector<uint8_t> TakeBytes() { return std::move(m_Pending); }
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(SerializedFileLayout layout = {}) : m_Layout(std::move(layout)) {}

    template <class T>
    void AddObject(int64_t pathID, int16_t classID, T& object)
    {
        AddObjectBytes(pathID, classID, WriteTransferBytes(object));
    }
    // An engine object, through its own write transfer (references converted when the options ask).
    void AddEngineObject(int64_t pathID, Object& object, uint32_t options = kTransferNoOptions);
    // The same bytes, produced by the transfer straight into the built file instead of a buffer of
    // their own: the transfer runs now only to measure them (meeting every reference the object
    // makes) and again in Build, so the object must not change in between.
    void AddEngineObjectInPlace(int64_t pathID, Object& object, uint32_t options = kTransferNoOptions);
    void AddObjectBytes(int64_t pathID, int16_t classID, std::vector<uint8_t> bytes);
    void AddObject(WrittenObject object) { m_Objects.push_back(std::move(object)); }
    void AddExternal(WrittenExternal external) { m_Externals.push_back(std::move(external)); }
    // Stores the type tree the object was written with (trees equal to one stored already are shared),
    // so that a reader whose class changed its layout can convert the object's bytes.
    void AddStoredTypeTree(int64_t pathID, const TypeTreeNode& tree);
    // An engine object with the type tree of its current layout.
    void AddEngineObjectWithTypeTree(int64_t pathID, Object& object, uint32_t options = kTransferNoOptions);

    // The whole file. Object data lies at 4-aligned positions from a 16-aligned data offset. Empty,
    // with the error logged, when an object added in place wrote another size than it measured.
    std::vector<uint8_t> Build() const;
    // The same bytes into the sink. False when an object added in place wrote another size than it
    // measured (logged; what the sink took is no file) or when the sink failed (sinkFailed set).
    bool BuildInto(SerializedFileSink& sink, bool& sinkFailed) const;
    bool WriteToFile(const std::string& path) const;

private:
    std::vector<uint8_t> BuildMetadata(const std::vector<const WrittenObject*>& objects, const std::vector<uint32_t>& starts) const;

    SerializedFileLayout m_Layout;
    std::vector<WrittenObject> m_Objects;
    std::vector<WrittenExternal> m_Externals;
    std::vector<TypeTreeNode> m_StoredTrees;
    std::vector<std::pair<int32_t, uint32_t>> m_StoredTreeOfObject;
};
