#pragma once
// The lens flares of the world: one record per source (a LensFlare, or a light with a flare asset),
// a brightness per camera carrying an enabled FlareLayer, and the drawing of each camera's visible
// flares with "Hidden/Internal-Flare". Slots are reused, never shifted. Main thread only.

#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/ObjectModel/Math/Vector3.h"

#include <cstdint>
#include <map>
#include <vector>

class Camera;
class Flare;

struct FlareRecord
{
    ColorRGBAf color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // world position, or forward for a directional source
    int32_t flare = 0;                             // instance ID of the Flare asset
    uint32_t layerMask = ~0u;
    uint32_t ignoreLayers = ~0u;
    float brightness = 0.0f;
    float fadeSpeed = 3.0f;
    bool directional = false;
    bool used = true;
};

class FlareManager
{
public:
    // The manager; its material is made on the first draw that finds the shader.
    static FlareManager& Get();

    int AddFlare();
    void UpdateFlare(int slot, const Flare* flare, const Vector3f& positionOrDirection, bool directional,
                     float brightness, const ColorRGBAf& color, float fadeSpeed, uint32_t layerMask,
                     uint32_t ignoreLayers);
    void DeleteFlare(int slot);
    void AddCamera(const Camera& camera);
    void RemoveCamera(const Camera& camera);

    // Updates the current camera's visibility and fade of every flare, then draws them.
    void RenderFlares();
    // The visibility and fade step alone, for the camera given.
    void UpdateVisibility(Camera& camera);

    const std::vector<FlareRecord>& GetRecords() const { return m_Records; }
    // The camera's brightness per slot, or null when the camera has no FlareLayer registered.
    std::vector<float>* FindBrightness(const Camera& camera);
    // Forgets every record and camera (a restart of the engine under tests).
    void Clear();

private:
    std::vector<FlareRecord> m_Records;
    // Keyed by the camera's instance ID, so a camera destroyed without leaving is never read.
    std::map<int32_t, std::vector<float>> m_Brightness;
    int32_t m_MaterialID = 0;
};

// Installs the rendering's flare entry (class initialisation of FlareLayer).
void InstallFlareManagerHook();
