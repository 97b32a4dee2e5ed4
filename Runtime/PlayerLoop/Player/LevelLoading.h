#pragma once
// Level loading, main-thread half: resolving a level name or build index to its files, the record of
// the loaded level and of the objects kept across loads, and the completions the level operation
// calls once the loading thread has read a level (replace, add, or the first scene from the main data).

#include <cstdint>
#include <string>

class Object;
class ObjectBuckets;

// 0 gives null; else the live object of the ID, else the object loaded through the persistent
// manager; null when it can be neither found nor loaded.
Object* InstanceIDToObjectOrLoad(int instanceID);

// buildIndex -1 resolves by name: a level streamed from a loaded asset bundle first, else the build
// settings' scene of that name. False, with the build-settings message logged, for an unknown level.
bool ResolveLevelToLoad(const std::string& name, int buildIndex, std::string& levelPath,
                        std::string& sharedAssetsPath, int& resolvedIndex);
bool IsLevelInLoadedBundle(const std::string& name);

// The object (0 for none) and everything it references survive replacing loads.
void MarkDontDestroyOnLoad(Object* object);
// Empties the survivor list and records buildIndex as the loaded level.
void ResetLoadedLevel(int buildIndex);
int GetLoadedLevelIndex();
// The build settings' name of the loaded level, the bundle level's name, or empty.
std::string GetLoadedLevelName();
// The survivors' instance IDs, in list order.
int GetDontDestroyOnLoadCount();

// Operation type 0: the survivors are kept, the current level is destroyed (roots first), the new
// one integrated and awoken, unused assets unloaded and "OnLevelWasLoaded" sent with the index.
void CompleteLevelLoad(int buildIndex, const std::string& levelPath, ObjectBuckets& buckets);
// Operation type 1: the level joins the current one; nothing is unloaded and nothing is sent.
void CompleteAdditiveLevelLoad(const std::string& levelPath, ObjectBuckets& buckets);
// Operation type 2: the first scene, from the main data.
void CompleteMainDataLoad(ObjectBuckets& buckets);

// Destroys every game object of the scene (roots first) except the persistent and kept ones and the
// parents of kept ones up to their roots, then the level managers; prints the time it took.
void UnloadCurrentLevel();
