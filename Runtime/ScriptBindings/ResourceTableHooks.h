#pragma once
// The player's resource table and built-in resources, which sit above the bindings: the player
// installs these when it registers its classes. Without them no resource is found.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

struct ResourceTableHooks
{
    // The instance IDs stored under the path (ASCII-lowered by the table), in table order.
    void (*resourcesInPath)(const std::string& path, std::vector<int32_t>& instanceIDs);
    // Every entry (lower-case path, instance ID) in table order.
    void (*allResources)(std::vector<std::pair<std::string, int32_t>>& entries);
    // Loads the recorded dependencies of the resource before it is handed out.
    void (*preloadDependencies)(int32_t instanceID);
    // The built-in resource of the class and file name, or null.
    Object* (*builtinResource)(int classID, const char* name);
};

ResourceTableHooks& GetResourceTableHooks();
