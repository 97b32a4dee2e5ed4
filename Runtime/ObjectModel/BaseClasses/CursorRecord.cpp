#include "Runtime/ObjectModel/BaseClasses/CursorRecord.h"

#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"

namespace
{
CursorRecord* s_CursorRecord = nullptr;

CursorRecord& AccessCursorRecord()
{
    if (s_CursorRecord == nullptr)
        s_CursorRecord = new CursorRecord();
    return *s_CursorRecord;
}
}

CursorRecord* PeekCursorRecord()
{
    return s_CursorRecord;
}

void SetDefaultCursorTexture(Object* texture, float hotspotX, float hotspotY)
{
    SetDefaultCursorTexture(texture != nullptr ? texture->GetInstanceID() : 0, hotspotX, hotspotY);
}

void SetDefaultCursorTexture(int32_t textureInstanceID, float hotspotX, float hotspotY)
{
    CursorRecord& record = AccessCursorRecord();
    if (textureInstanceID == 0)
        return;
    const CursorEntry entry{0, textureInstanceID, hotspotX, hotspotY};
    record.current = entry;
    record.defaultCursor = entry;
    record.hasDefault = true;
}

void ResetCursorRecord()
{
    delete s_CursorRecord;
    s_CursorRecord = nullptr;
}
