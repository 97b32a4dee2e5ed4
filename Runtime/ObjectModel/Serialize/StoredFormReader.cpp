/*
 * Keeps one read function per class ID in a table that starts all null; registering an ID again
 * replaces its entry.
 */
#include "Runtime/ObjectModel/Serialize/StoredFormReader.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

namespace
{
StoredFormRead s_Reads[kClassCount] = {};
}

void RegisterStoredFormRead(int classID, StoredFormRead read)
{
    if (classID >= 0 && classID < kClassCount)
        s_Reads[classID] = read;
}

StoredFormRead FindStoredFormRead(int classID)
{
    // An out-of-range ID answers null, like an unregistered class.
    return classID >= 0 && classID < kClassCount ? s_Reads[classID] : nullptr;
}
