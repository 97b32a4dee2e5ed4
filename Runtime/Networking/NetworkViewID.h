#pragma once
// The identity of a network view: a level prefix, an ID and its type (a scene view ID or one
// allocated from a batch), with its compact bit form of 16 or 32 bits.

#include <cstdint>
#include <string>

class NetKitBitStream;

struct NetworkViewID
{
    static constexpr uint32_t kAllocatedID = 0;
    static constexpr uint32_t kSceneID = 1;
    // Allocated IDs the compact form carries are below this.
    static constexpr uint32_t kAllocatedIDLimit = 1u << 29;

    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedID;

    NetworkViewID() = default;
    NetworkViewID(uint32_t levelPrefix, uint32_t id, uint32_t type) : m_LevelPrefix(levelPrefix), m_ID(id), m_Type(type) {}
    // A scene view ID with level prefix 0.
    static NetworkViewID Scene(uint32_t id) { return {0, id, kSceneID}; }
    static NetworkViewID Allocated(uint32_t id) { return {0, id, kAllocatedID}; }

    // Whether the compact form can carry this ID: scene IDs below 16384 with level prefixes below
    // 32768, allocated IDs below 2^29.
    bool FitsCompactForm() const;
    // The shortest compact form. An ID that does not fit is refused (false, nothing written): a
    // truncated form would read back as another view's ID.
    bool Write(NetKitBitStream& stream) const;
    // Reads a compact form into this ID (which starts from zero); false, leaving the ID zero and the
    // read position where it was, when the stream holds too few bits. The 64-bit form, which no writer produces, reads as its type
    // bit alone with prefix and ID zero.
    bool Read(NetKitBitStream& stream);
    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // Stored data keeps the ID and its type; the level prefix comes from the loaded level.
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }
};
