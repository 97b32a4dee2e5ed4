#pragma once
// The process-wide cursor record: the current and the default cursor, filled from the player
// settings. Made on first use, freed at engine shutdown. Main thread only.

#include <cstdint>

class Object;

struct CursorEntry
{
    int32_t kind = 0;
    int32_t textureInstanceID = 0;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

struct CursorRecord
{
    CursorEntry current;
    CursorEntry defaultCursor;
    bool hasDefault = false;
};

// Null until the first use makes the record.
CursorRecord* PeekCursorRecord();
// Makes the record when missing; a null texture changes nothing else, any other becomes both the
// current and the default cursor.
void SetDefaultCursorTexture(Object* texture, float hotspotX, float hotspotY);
// The same by the texture's instance ID (0 for none), so that a settings object can name a texture
// that is not loaded yet.
void SetDefaultCursorTexture(int32_t textureInstanceID, float hotspotX, float hotspotY);
// Frees the record; the next use makes a fresh one.
void ResetCursorRecord();
