#pragma once
// Unloading unused assets: every loaded object that nothing in use reaches is destroyed. Roots are
// scene components, asset bundles and objects marked to be kept; marking follows references from
// them and from the manager slots. Objects that came from files keep their file identity, so a later
// reference simply reads them again.

#include <cstdint>

class Object;

// Main thread. Prints how many objects went and the timings of the four phases. Script instances
// and static fields add no roots yet: the player has no script runtime behind its behaviours, so
// includeScripts changes nothing.
void CollectAndUnloadUnusedAssets(bool includeScripts);

// Destroys the live objects among the IDs under the object mutex, in order. Each ID is looked up
// just before its turn, so an object that an earlier destructor already took along is skipped.
void DestroyObjectsByInstanceID(const int32_t* instanceIDs, int count);
