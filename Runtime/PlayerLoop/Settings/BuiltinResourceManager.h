#pragma once
// The built-in resources: the objects of the default resource file that the engine and scripts ask
// for by file name and class ("Internal-ErrorShader.shader" as a Shader). Names match exactly, case
// included, and the class must be the registered one, not a base of it.

#include <cstdint>
#include <string>
#include <vector>

class Object;

struct BuiltinResource
{
    const char* name;
    int32_t classID;
    int32_t localFileID;
    int32_t instanceID;
};

class BuiltinResourceManager
{
public:
    // The name the persistent manager maps, ignoring case, to the file actually read.
    static constexpr const char* kResourceFilePath = "Library/ovrin default resources";

    // Registers the engine's table (afresh when called again) and sorts it; identities are
    // reserved, nothing is read.
    void InitializeResources();
    // Destroys the table's objects that are loaded; each is read again on its next use (with the
    // textures of the graphics context then current).
    void UnloadResources();
    // Bumped whenever the resources load (InitializeResources) or unload: a lookup that failed may
    // succeed once it changes, never before.
    uint32_t GetGeneration() const { return m_Generation; }
    void RegisterResource(int32_t localFileID, const char* name, const char* className);
    // By name (byte order), then class ID.
    void SortResources();
    // Null when name and class do not both match an entry.
    const BuiltinResource* FindResource(const char* name, int32_t classID) const;
    // The entry's object, read from the resource file on first use; null without a message when
    // nothing is registered so, null with an error when the file does not give an object of the class.
    Object* GetResource(int32_t classID, const char* name) const;

    const std::vector<BuiltinResource>& GetResources() const { return m_Resources; }
    const std::string& GetResourceFilePath() const { return m_ResourceFilePath; }

private:
    std::vector<BuiltinResource> m_Resources;
    std::string m_ResourceFilePath;
    uint32_t m_Generation = 0;
};

// The process-wide table; empty from runtime start until InitializeBuiltinResources.
BuiltinResourceManager& GetBuiltinResourceManager();
void InitializeBuiltinResources();

// The rows of the engine's table in registration order, for start-up and for writers of the
// default resource file.
struct BuiltinResourceRow
{
    int32_t localFileID;
    const char* name;
    const char* className;
};
const std::vector<BuiltinResourceRow>& BuiltinResourceTable();
