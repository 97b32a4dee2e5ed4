#pragma once
// The raw-GL peer of frames drawn with the built-in "Diffuse" shader: the same meshes in raw GL
// calls with the test's own GLSL and GLM matrices, lit by the lighting terms written out here
// (the ambient light, a main directional light at twice its colour, a vertex light, the sun per
// vertex as the vertex-lit subshader lights it, an additive directional, point or spot light
// through its falloff and cookie, a point light's hard shadows through a distance cube the peer
// renders itself, a lightmap at twice its value) and fogged linearly as the
// device's fog patch does. For GLSL ES 3.00 or 1.00 (es2) on the current context.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <vector>

namespace ovrintest
{
// A mesh in raw arrays.
struct RawMesh
{
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint16_t> indices;
};

struct RawDiffuseObject
{
    const RawMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};
    // Lit by twice its lightmap at the scale-offset instead of by the lights.
    bool lightmapped = false;
    glm::vec4 lightmapScaleOffset{1.0f, 1.0f, 0.0f, 0.0f};
};

enum class RawLightKind
{
    kDirectional,
    kPoint,
    kSpot,
};

// The light of an additive pass, placed as a light's transform places it: it shines along its
// turn of +z, over its range (in world units, the transform's scale left out).
struct RawAddedLight
{
    RawLightKind kind = RawLightKind::kDirectional;
    glm::vec3 position{0.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    float range = 1.0f, spotAngle = 30.0f;
    // Point lights fade through the falloff lookup, or (through the cube cookie) by the falloff's
    // own curve. A directional light's cookie spans cookieSize across its direction; a spot
    // light always draws through the 2D cookie, projected over its cone.
    bool throughCookie = false;
    float cookieSize = 1.0f;
    // A point light's hard shadows: the casters' distance to the light over its range in a cube of
    // that many texels a side, four bytes a texel; a point farther than the nearest caster (less 3
    // percent of its distance) keeps 1 - strength of the light. None while the size is 0.
    int shadowCubeSize = 0;
    float shadowStrength = 1.0f;
};

// Colours are the light's colour times its intensity; "toward" points at a directional light.
struct RawDiffuseLights
{
    glm::vec3 ambient{0.0f};
    glm::vec3 sunToward{0.0f, 0.0f, 1.0f}, sun{0.0f};
    // Vertex-lit: the sun lit per vertex, as the lamp is.
    bool sunPerVertex = false;
    // A point light lit per vertex; none while lamp is black.
    glm::vec3 lampPosition{0.0f}, lamp{0.0f};
    float lampRange = 1.0f;
    // The light of an additive pass; none while added is black.
    RawAddedLight addedLight;
    glm::vec3 added{0.0f};
    // Linear fog from start to end; additive passes fade to black.
    bool linearFog = false;
    float fogStart = 0.0f, fogEnd = 1.0f;
    glm::vec3 fogColor{0.0f};
};

// RGBA texels of a square of size texels a side (a cube: six such faces); empty: none.
struct RawTexels
{
    int size = 0;
    std::vector<uint8_t> texels;
};

// Linearly filtered: the lightmap clamped, the 2D cookie repeated, the cube cookie clamped; the
// falloff lookup is one clamped row of alpha texels over the squared distance in ranges.
struct RawDiffuseTextures
{
    RawTexels lightmap, cookie, cubeCookie;
    std::vector<uint8_t> falloff;
};

// The falloff lookup by its texel rule: texel i holds the falloff (1 / (1 + 25 x), faded linearly to
// 0 from 0.64 to 1 of the squared distance in ranges) at i / 1024, in 8 bits (neither OpenGL ES
// device has a 16-bit alpha format), so sampled it sits half a texel off the curve.
std::vector<uint8_t> FalloffTexels();

struct RawFrameTarget
{
    unsigned framebuffer = 0;
    int width = 0, height = 0;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::mat4 viewProjection{1.0f};
};

// The raw peers' frame start: the framebuffer bound and cleared, depth-tested, nothing else on.
void BeginRawFrame(unsigned framebuffer, int width, int height, const glm::vec4& clearColor);

// Every object's base pass, then (with an added light) every object's additive pass; the frame
// read back as RGBA rows from the bottom. Leaves blending off and depth writes on.
std::vector<uint8_t> DrawRawDiffuseFrame(const RawFrameTarget& target, const std::vector<RawDiffuseObject>& objects,
                                         const RawDiffuseLights& lights, const RawDiffuseTextures& textures = {},
                                         bool es2 = false);
}
