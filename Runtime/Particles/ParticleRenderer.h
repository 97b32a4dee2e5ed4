#pragma once
// ParticleRenderer: draws the legacy emitter's particles on the same game object as camera-facing or
// axis-aligned quads built on the CPU at each draw and streamed through the device's dynamic buffer, and
// keeps its bounds in step with the particles for culling.

#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Rendering/Renderer.h"

#include <vector>

enum LegacyParticleRenderMode : int32_t
{
    kLegacyParticleBillboard = 0,
    kLegacyParticleStretched = 1,       // in the view plane, forward along the velocity
    kLegacyParticleSortedBillboard = 2, // back to front first
    kLegacyParticleStretchedBackward = 3,
    kLegacyParticleHorizontal = 4, // in the simulation space's XZ plane
    kLegacyParticleVertical = 5,   // along the simulation space's Y axis, turned toward the camera
};

// One vertex of a drawn quad: the dynamic buffer's position, normal, colour and uv channels.
struct LegacyParticleVertex
{
    Vector3f position; // view space
    Vector3f normal;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LegacyParticleVertex) == 36, "the dynamic buffer's layout for these channels");

// A texture sheet cell: u, v of its bottom-left corner and its size.
struct UVAnimationFrame
{
    float u, v, width, height;
};

// How a texture sheet is played over a particle's life; saved as "UV Animation".
struct UVAnimation
{
    int32_t xTile = 1;   // columns
    int32_t yTile = 1;   // rows
    float cycles = 1.0f; // plays of the sheet over a life
    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

class ParticleRenderer : public Renderer
{
    OVRIN_DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer, 26)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
public:
    static constexpr uint32_t kQuadChannels = 0xF; // position, normal, colour, uv0

    ParticleRenderer(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    void Reset() override;
    void CheckConsistency() override;
    void UpdateSceneMembership() override;
    void UpdateTransformInfo() override;
    void Render(int subsetIndex, const VertexChannelAssigns& channels) override;

    void GenerateUVAnimationFrames();
    const std::vector<UVAnimationFrame>& GetUVFrames() const { return m_UVFrames; }
    // What every quad of one draw shares. view takes the particles' space to view space; the camera's
    // velocity and forward direction are in the particles' space.
    struct QuadParams
    {
        Matrix4x4f view;
        Vector3f cameraVelocity;
        Vector3f cameraForward;
        float maxSizeFactor; // the drawn size limit's share of the view width (over the far distance in
                             // perspective)
        bool orthographic;
    };
    // Sorts the particles back to front (mode 2 only).
    void SortParticles(ParticleArray& particles, const Matrix4x4f& view) const;
    // The quads of particles [first, end), four vertices each from vertices[0].
    void BuildQuads(const ParticleArray& particles, uint32_t first, uint32_t end, const QuadParams& params,
                    LegacyParticleVertex* vertices) const;

    float m_CameraVelocityScale = 0.0f;
    int32_t m_StretchParticles = kLegacyParticleBillboard;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    float m_MaxParticleSize = 0.25f; // share of the viewport width
    UVAnimation m_UVAnimation;

private:
    ParticleEmitter* FindEmitter() const;

    std::vector<UVAnimationFrame> m_UVFrames;
};

void RegisterClassCallbacks_ParticleRenderer();
