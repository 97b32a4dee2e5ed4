#pragma once
// What a caller that edits a transform needs to know of the edit afterwards: whether code of others
// ran in it that may have moved other transforms. The transform-changed handlers are engine code
// that mostly moves nothing (a collider or a renderer taking the new pose): only those that moved
// something count.

#include <cstdint>

// Counts, on the main thread, the notes that code of others may run (activation, parent-changed and
// broadcast messages, loads) and the transform-changed deliveries in which a handler edited a local
// value or parent link. Unchanged across an edit: nothing moved in it but the edited transform and
// its subtree.
uint64_t TransformEditsByOthers();
