#pragma once
// Conversion of object references between instance IDs and the (m_FileID, m_PathID) pairs of the
// file being read or written. The persistent manager installs the translation when it starts;
// without one every reference converts to null.

#include <cstdint>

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
