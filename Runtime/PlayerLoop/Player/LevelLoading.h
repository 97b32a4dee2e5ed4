#pragma once
// Resolving instance IDs on the main thread, loading what is not in memory yet.

class Object;

// 0 gives null; else the live object of the ID, else the object loaded through the persistent
// manager; null when it can be neither found nor loaded.
Object* InstanceIDToObjectOrLoad(int instanceID);
