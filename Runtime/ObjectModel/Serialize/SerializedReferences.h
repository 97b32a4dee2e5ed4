#pragma once
// Conversion of object references between instance IDs and the (m_FileID, m_PathID) pairs of the
// file being read or written. The persistent manager installs the translation when it starts;
// without one every reference converts to null.

#include <cstdint>

// What the translation answers for references (0, local ID) to the objects of the file being read,
// by local ID (0 where it must look further): read in place, so that a file's own references skip
// the translation. The table holds while the count at moves stands where it stood when it was
// taken (the translation's owner raises it whenever the table may move or stop answering).
struct LocalReferenceTable
{
    const int32_t* instanceIDs = nullptr;
    uint32_t count = 0;
    const uint64_t* moves = nullptr;
    uint64_t movesWhenTaken = 0;

    bool IsCurrent() const { return moves != nullptr && *moves == movesWhenTaken; }
    // The reference's instance ID when the table answers it; 0 otherwise.
    int32_t Find(int32_t fileID, int32_t pathID) const
    {
        return fileID == 0 && pathID > 0 && uint32_t(pathID) < count && *moves == movesWhenTaken
                   ? instanceIDs[pathID]
                   : 0;
    }
};

class SerializedReferenceTranslation
{
public:
    virtual ~SerializedReferenceTranslation() = default;
    // (0, 0) for an object that belongs to no file.
    virtual void InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) = 0;
    // 0 for a null or unknown reference.
    virtual int32_t LocationToInstanceID(int32_t fileID, int32_t pathID) = 0;
};

// Installs (or with null removes) the translation; answers the one installed before.
SerializedReferenceTranslation* SetSerializedReferenceTranslation(SerializedReferenceTranslation* translation);

void InstanceIDToSerializedLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID);
// Path ID 0 is the null reference.
void SerializedReferenceToInstanceID(int32_t fileID, int32_t pathID, int32_t& instanceID);
// A reference read from a file: the file's table answers its own objects, the translation the rest.
inline int32_t FileReferenceToInstanceID(const LocalReferenceTable& table, int32_t fileID, int32_t pathID)
{
    int32_t instanceID = table.Find(fileID, pathID);
    if (instanceID == 0)
        SerializedReferenceToInstanceID(fileID, pathID, instanceID);
    return instanceID;
}
