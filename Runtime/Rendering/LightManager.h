#pragma once
// The light manager: the lights enabled on active game objects, in the order they joined, which
// light culling walks; and, object by object, how a camera's active lights are spent on it: in the
// forward loop one main directional light, per-pixel lights for the additive passes, up to four
// vertex lights and the rest folded with ambient light and probes into spherical harmonics; in the
// vertex-lit loop up to eight fixed-function lights.

#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <vector>

class Light;
class LightProbes;
struct ActiveLight;
struct ActiveLights;
struct VisibleNode;

// What light culling reads of a light, one record per light of the list and in its order, so that
// culling streams over one array instead of visiting every light. The light keeps it current as its
// values and its transform change.
struct LightCullRecord
{
    Light* light;
    Vector3f position; // the light's cached world position
    float range;
    float radius; // of the light's sphere: the range, times the spot secant for a spot light
    float spotCotangent;
    uint32_t cullingMask;
    int32_t type;
    int32_t lightmapMode; // 2 for an area light, else m_Lightmapping when actually lightmapped, else 0
    int32_t renderMode;
    // Never active: an area light, one baked only, one dimmer than 0.01 or one not valid to render.
    bool neverActive;
    bool hasCookieReference; // whether the cookie resolves is asked when culling
};

class LightManager
{
public:
    // A light already in the list moves to its end.
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // In an array, so that light culling reads one light after another without chasing links.
    const std::vector<Light*>& GetAllLights() const { return m_Lights; }
    const std::vector<LightCullRecord>& GetCullRecords() const { return m_CullRecords; }
    // Remakes the record of a light in the list from its values.
    void UpdateCullRecord(const Light& light);
    // The lights of the type whose culling mask holds layer, in list order (out starts empty).
    void CollectLightsForObject(std::vector<Light*>& out, int type, int layer);
    // Counts every change of the list and of its lights' values and transforms: equal between two
    // frames, every light reads as it did.
    uint64_t GetGeneration() const { return m_Generation; }

private:
    uint64_t m_Generation = 0;
    std::vector<Light*> m_Lights;
    std::vector<LightCullRecord> m_CullRecords; // m_CullRecords[i] is m_Lights[i]'s
};

LightManager& GetLightManager();

struct LightImportance
{
    int32_t index; // into the active lights' records
    float importance;
};

// What ranking reads of an active light, worked out once per loop rather than once per object the
// light reaches: no script runs while a loop chooses its objects' lights.
struct LightRankTerms
{
    Vector3f position;
    float importance;  // brightness, times 16 for a shadowed directional light
    float attenuation; // 25 / range² for a local light; none for a directional one
    float shift;       // +1000 important, -1000 not important, else 0
    bool directional;
};
// One entry per record of lights, in its order.
void MakeLightRankTerms(const ActiveLights& lights, std::vector<LightRankTerms>& terms);

// One pair per index, highest importance first, seen from centre; terms is MakeLightRankTerms's.
void SortLightsByImportance(std::vector<LightImportance>& out, const int32_t* indices, int count,
                            const LightRankTerms* terms, const Vector3f& centre);

// The forward loop's choice for one object, followed in its buffer by addLightCount per-pixel and
// then vertexLightCount vertex light pointers.
struct ForwardLightsBlock
{
    float sh[27]; // coefficient i's r, g, b at 3i, 3i + 1, 3i + 2
    const ActiveLight* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float addLightFade;
    float vertexLightFade;

    const ActiveLight* const* Lights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* const* VertexLights() const { return Lights() + addLightCount; }
};

struct ForwardLightsRequest
{
    const int32_t* indices = nullptr; // the object's active-light indices, in group order
    int count = 0;
    bool objectLightmapped = false;
    bool dualLightmaps = false;
    bool vertexLitOnly = false;
    int pixelLightCount = 0;
    bool noAddPass = false;
    float ambient[4] = {0, 0, 0, 0};
    // The scene's light probes when they hold cells (looked up once per loop), or null.
    const LightProbes* lightProbes = nullptr;
    // Where the loop keeps the offsets of its ambient-only blocks (lit, vertex-lit; SIZE_MAX until
    // appended), or null: every object no light reaches shares its kind's block instead of a copy.
    size_t* ambientOnlyBlocks = nullptr;
    // The loop's ranking terms of the active lights, or null: made for each object.
    const LightRankTerms* rankTerms = nullptr;
};

// Appends the object's block to buffer; answers its byte offset.
size_t FindForwardLightsForObject(std::vector<uint8_t>& buffer, const ActiveLights& lights,
                                  const VisibleNode& node, const ForwardLightsRequest& request);
inline const ForwardLightsBlock& ForwardLightsAt(const std::vector<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}
// Appends the count and the records of the vertex-lit loop's lights; answers the byte offset.
size_t FindVertexLightsForObject(std::vector<uint8_t>& buffer, const ActiveLights& lights,
                                 const LightRankTerms* terms, const VisibleNode& node, const int32_t* indices,
                                 int count);

// The light, seen from the object, added to the coefficients with the weight.
void AddLightToSH(const VisibleNode& node, const Light& light, float sh[27], float weight);
// The seven SH vectors of the built-in values.
void SetSHConstants(const float sh[27]);
// What a loop last set of its base passes' lights: the harmonics and the main light are set again
// only when they differ. Forget() whenever something else may have written them.
struct ForwardBaseLightsState
{
    bool shKnown = false;
    float sh[27] = {};
    bool mainKnown = false;
    const ActiveLight* mainLight = nullptr;

    void Forget() { shKnown = mainKnown = false; }
};
void SetupForwardBaseLights(const ForwardLightsBlock& block, ForwardBaseLightsState* applied = nullptr);
void SetupForwardAddLight(const Light& light, float fade);
void SetupVertexLights(int count, const ActiveLight* const* records);
// The index of "VERTEXLIGHT_ON".
int VertexLightKeyword();
