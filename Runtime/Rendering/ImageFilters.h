#pragma once
// A camera's image filters: behaviours whose OnRenderImage reads the picture from one render texture
// and writes it to another. Filters marked to act after opaque geometry run between the opaque and
// the transparent lists, the others at the camera's end; each group chains from the camera's texture
// to its destination through temporary textures, two of which ping-pong however long the chain.

#include "Runtime/ObjectModel/BaseClasses/OwnedObject.h"
#include "Runtime/Rendering/Camera.h"

#include <vector>

class Material;
class RenderTexture;

class ImageFilters
{
public:
    ImageFilters() = default;
    // The textures of a camera destroyed mid-frame go back to the pool.
    ~ImageFilters();
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    // Ordered by the behaviours' component order on their game object; a behaviour added twice keeps
    // both entries.
    void Add(const ImageFilter& filter);
    // Every entry of the behaviour and render function, from both lists.
    void Remove(const ImageFilter& filter);
    bool Empty() const { return m_AfterOpaque.empty() && m_Final.empty(); }
    const std::vector<ImageFilter>& GetAfterOpaque() const { return m_AfterOpaque; }
    const std::vector<ImageFilter>& GetFinal() const { return m_Final; }
    // Both lists, the after-opaque one first.
    std::vector<ImageFilter> GetAll() const;
    bool Contains(const ImageFilter& filter) const;

    // Takes the camera's first (with depth) and second (without) textures for the frame.
    void Prepare(bool needFirst, bool hdr, int antiAliasing);
    // Null once destroyed: the frame's scripts may destroy them.
    RenderTexture* GetFirstTexture() const;
    RenderTexture* GetFinalTexture() const;
    RenderTexture* GetTargetAfterOpaque(bool needFirst, bool afterOpaqueDone) const;
    // Runs one group. The filters run scripts that may destroy the camera (and this record with it):
    // cameraID is looked up again after every filter, and false answers that the camera is gone.
    bool Run(int cameraID, RenderTexture* destination, bool needFirst, bool afterOpaque, bool grabbedFromScreen,
             bool hdr);
    // The first and second textures back to the pool (after the final group, or a frame cut short).
    void ReleaseTextures();

    // Copies source onto destination with "Hidden/BlitCopy".
    static void BlitCopy(RenderTexture* source, RenderTexture* destination);
    // A full-target quad drawn with the material's pass (every pass for -1) from source into
    // destination (null: the back buffer).
    static void Blit(RenderTexture* source, RenderTexture* destination, Material* material, int pass,
                     bool setTarget);

    // The error of a device that cannot run filters is logged once per process; tests reset it.
    static void ResetUnsupportedErrorForTests();

private:
    std::vector<ImageFilter> m_AfterOpaque;
    std::vector<ImageFilter> m_Final;
    LiveObjectPointer<RenderTexture> m_FirstTexture;
    LiveObjectPointer<RenderTexture> m_SecondTexture;
    LiveObjectPointer<RenderTexture> m_FinalTexture;
};

// Whether the device renders into non-power-of-two textures at all (else filters are skipped).
bool ImageFiltersSupported();
