#pragma once
// What a search for a class of component over a transform's children finds changes only with an
// edit of a game object's component list (added, removed, reordered, repaired or read), of a
// behaviour's script class or of a transform's child list. Each such place counts itself here, so
// that a search repeated every frame over an unchanged hierarchy can keep its last answer.

#include <cstdint>

// Atomic: objects are read and made on loading threads too. Unchanged between two reads, nothing
// such was edited in between.
uint64_t ComponentSearchEdits();
void NoteComponentSearchEdit();
// A component or child list read with these transfer options. An object read unregistered (on the
// loading path) is reached by no search before its registration, which counts once for the objects
// registered together.
void NoteSearchEditOfRead(uint32_t transferOptions);

// The last answers of a parent's child searches for three keys (the searched classes: the layout
// passes ask for elements, controllers and ignorers), each good while the count stays what it was
// read before its search. A fourth key takes the place of the one noted first.
class ChildSearchNotes
{
public:
    // The search from start for key, when a note answers it: its first match at or after start
    // (-1: none).
    bool Answer(const void* key, int32_t start, int32_t& found) const;
    // A search from start found found; editsBefore is the count read before it began, so an edit
    // made while it ran leaves the note stale.
    void Remember(const void* key, uint64_t editsBefore, int32_t start, int32_t found);

private:
    struct Note
    {
        const void* key = nullptr;
        uint64_t edits = 0;
        int32_t from = 0;
        int32_t found = -1;
    };
    Note m_Notes[3];
    uint8_t m_Oldest = 0;
};
