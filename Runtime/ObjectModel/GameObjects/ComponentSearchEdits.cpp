/*
 * Keeps one global edit count and small caches of child searches that are checked against it. A
 * caller reads the count, searches, then passes that earlier count to Remember; Answer accepts the
 * note while the count is unchanged.
 */
#include "Runtime/ObjectModel/GameObjects/ComponentSearchEdits.h"

#include "Runtime/ObjectModel/Serialize/TransferFlags.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace
{
// 0 is no note's count.
std::atomic<uint64_t> s_ComponentSearchEdits{1};
}

uint64_t ComponentSearchEdits()
{
    return s_ComponentSearchEdits.load(std::memory_order_relaxed);
}

void NoteComponentSearchEdit()
{
    s_ComponentSearchEdits.fetch_add(1, std::memory_order_relaxed);
}

void NoteSearchEditOfRead(uint32_t transferOptions)
{
    if ((transferOptions & kTransferObjectNotRegistered) == 0)
        NoteComponentSearchEdit();
}

bool ChildSearchNotes::Answer(const void* key, int32_t start, int32_t& found) const
{
    const uint64_t edits = ComponentSearchEdits();
    // A note from 2 that found 5 answers starts 2 to 5; start 6 needs a new search. A note that
    // found nothing answers every start from 2 on.
    for (const Note& note : m_Notes)
    {
        // Every child from the note's start up to its match was looked at and did not match.
        if (note.key == key && note.edits == edits && note.from <= start && (note.found < 0 || start <= note.found))
        {
            found = note.found;
            return true;
        }
    }
    return false;
}

void ChildSearchNotes::Remember(const void* key, uint64_t editsBefore, int32_t start, int32_t found)
{
    Note* slot = std::find_if(std::begin(m_Notes), std::end(m_Notes), [key](const Note& note) { return note.key == key; });
    if (slot == std::end(m_Notes))
    {
        // Reached just for a key without a note, so refreshing a known key does not advance the
        // replacement order.
        slot = &m_Notes[m_Oldest];
        m_Oldest = uint8_t((m_Oldest + 1) % std::size(m_Notes));
    }
    *slot = Note{key, editsBefore, start, found};
}
