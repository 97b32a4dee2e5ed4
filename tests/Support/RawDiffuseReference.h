#pragma once
// The raw-GL peer of frames drawn with the built-in "Diffuse" shader: the same meshes in raw GL
// calls with the test's own GLSL and GLM matrices, lit by the lighting terms written out here
// (the ambient light, a main directional light at twice its colour, a vertex light, an additive
// directional light through a cookie, a lightmap at twice its value) and fogged linearly as the
// device's fog patch does. For GLSL ES 3.00 or 1.00 (es2) on the current context.

#include <glm/glm.hpp>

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

// Colours are the light's colour times its intensity; "toward" points at a directional light.
struct RawDiffuseLights
{
    glm::vec3 ambient{0.0f};
    glm::vec3 sunToward{0.0f, 0.0f, 1.0f}, sun{0.0f};
    // A point light lit per vertex; none while lamp is black.
    glm::vec3 lampPosition{0.0f}, lamp{0.0f};
    float lampRange = 1.0f;
    // A directional light of an additive pass; none while fill is black. Through the cookie, at
    // toCookie from world space, when the textures hold one.
    glm::vec3 fillToward{0.0f, 0.0f, 1.0f}, fill{0.0f};
    bool fillThroughCookie = false;
    glm::mat4 toCookie{1.0f};
    // Linear fog from start to end; additive passes fade to black.
    bool linearFog = false;
    float fogStart = 0.0f, fogEnd = 1.0f;
    glm::vec3 fogColor{0.0f};
};

// Square RGBA textures, linearly filtered: the lightmap clamped, the cookie repeated. Empty: none.
struct RawDiffuseTextures
{
    int size = 0;
    std::vector<uint8_t> lightmap, cookie;
};

struct RawFrameTarget
{
    unsigned framebuffer = 0;
    int width = 0, height = 0;
    glm::vec4 clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    glm::mat4 viewProjection{1.0f};
};

// The raw peers' frame start: the framebuffer bound and cleared, depth-tested, nothing else on.
void BeginRawFrame(unsigned framebuffer, int width, int height, const glm::vec4& clearColor);

// Every object's base pass, then (with a fill light) every object's additive pass; the frame
// read back as RGBA rows from the bottom. Leaves blending off and depth writes on.
std::vector<uint8_t> DrawRawDiffuseFrame(const RawFrameTarget& target, const std::vector<RawDiffuseObject>& objects,
                                         const RawDiffuseLights& lights, const RawDiffuseTextures& textures = {},
                                         bool es2 = false);
}
