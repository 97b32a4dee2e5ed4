/*
 * Routes reference conversions through one process-wide translation held in an atomic pointer. The
 * pointer is not owned: replacing it deletes nothing, and the caller gets the previous one back.
 */
#include "Runtime/ObjectModel/Serialize/SerializedReferences.h"

#include <atomic>

static std::atomic<SerializedReferenceTranslation*> s_Translation{nullptr};

SerializedReferenceTranslation* SetSerializedReferenceTranslation(SerializedReferenceTranslation* translation)
{
    return s_Translation.exchange(translation);
}

void InstanceIDToSerializedLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID)
{
    // Both outputs are set to the null reference first, which stands if no translation runs.
    fileID = pathID = 0;
    SerializedReferenceTranslation* translation = s_Translation.load();
    if (instanceID != 0 && translation != nullptr)
        translation->InstanceIDToLocation(instanceID, fileID, pathID);
}

void SerializedReferenceToInstanceID(int32_t fileID, int32_t pathID, int32_t& instanceID)
{
    instanceID = 0;
    // Loaded once, so the null test and the call use the same pointer.
    SerializedReferenceTranslation* translation = s_Translation.load();
    if (pathID != 0 && translation != nullptr)
        instanceID = translation->LocationToInstanceID(fileID, pathID);
}
