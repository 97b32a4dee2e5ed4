/*
 * Draws diffuse-lit objects with plain GLES calls and hand-written shaders, giving a reference
 * image to compare the engine's own drawing with. DrawRawDiffuseFrame links the program, makes its
 * textures, renders a point light's distance cube if that light casts shadows, draws a base pass
 * and, for a light that is not black, blends a second pass over it before reading the pixels back.
 * ToLight picks both the matrix and the attenuation branch for that second pass. The functions
 * share GL's current state, so the order of binds matters, and a context must be current
 * throughout.
 */
#include "tests/Support/RawDiffuseReference.h"

#include "tests/GfxDevice/GLESTestContext.h"

#include <GLES3/gl3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace ovrintest
{
namespace
{
// One source serves both language versions: ES 2 uses attribute and varying, ES 3 uses in and out
// and needs its version line first in the text. The lamp is lit per vertex and fades with 1 / (1 +
// 25 d² / range²): at half the range that is 1 / 7.25, at the full range 1 / 26. Texture
// coordinates are scaled by st.xy and moved by st.zw for the lightmap. Fog is 1 where none applies
// and falls to 0 where only the fog colour is left.
std::string DiffuseVertexText(bool es2)
{
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out";
    return std::string(es2 ? "" : "#version 300 es\n") + in + " vec4 p;\n" + in + " vec3 nIn;\n" + in +
           " vec2 uvIn;\nuniform mat4 mvp;\nuniform mat4 model;\nuniform vec4 st;\n" + out + " vec3 n;\n" +
           out + " vec2 uv;\n" + out + " vec3 vertexLight;\n" + out + " vec3 w;\n" + out +
           " float fog;\nuniform vec3 lampPosition;\nuniform vec3 lamp;\nuniform float lampRange;\n"
           "uniform vec3 vertexToward;\nuniform vec3 vertexSun;\nuniform vec4 fogParams;\n"
           "void main() { gl_Position = mvp * p; n = (model * vec4(nIn, 0.0)).xyz;"
           " uv = uvIn * st.xy + st.zw; w = (model * p).xyz; vec3 to = lampPosition - w;"
           " float d = max(0.0, dot(normalize(n), normalize(to)));"
           " vertexLight = lamp * 2.0 * d / (1.0 + dot(to, to) * 25.0 / (lampRange * lampRange))"
           " + vertexSun * 2.0 * max(0.0, dot(normalize(n), vertexToward));"
           " fog = fogParams.x > 0.5 ? clamp(fogParams.z * gl_Position.z + fogParams.w, 0.0, 1.0) : 1.0; }\n";
}

// How the fragment program attenuates the light of a pass.
enum LightAttenuation
{
    // The values go to the fragment program as integers, which tests for 1 to 4 and takes those
    // below 2 as directional. Reordering them means changing the shader text too.
    kUnattenuated,
    kThroughTheCookie,     // a directional light's 2D cookie
    kThroughTheFalloff,    // a point light's falloff lookup
    kThroughTheSpotCookie, // the falloff's curve times the 2D cookie over the cone
    kThroughTheCubeCookie, // the falloff's curve times the cube cookie
};

// The defines let one body call texture and textureCube in both versions. A lightmapped object
// takes twice its lightmap's colour and skips the lights. Otherwise x is the squared distance in
// ranges, and a scales the per-pixel light. The spot branch divides by w to project onto the
// cookie and requires positive z, since points behind the light would project onto the cookie as
// well. Fog is mixed in last and leaves alpha alone.
std::string DiffuseFragmentText(bool es2)
{
    const std::string in = es2 ? "varying" : "in";
    return std::string(es2 ? "" : "#version 300 es\n") + "precision highp float;\n" + in + " vec3 n;\n" + in +
           " vec2 uv;\n" + in + " vec3 vertexLight;\n" + in + " vec3 w;\n" + in +
           " float fog;\nuniform vec4 c;\nuniform vec3 toward;\nuniform vec3 sun;\n"
           "uniform vec3 ambient;\nuniform sampler2D cookie;\nuniform sampler2D falloff;\n"
           "uniform samplerCube cubeCookie;\nuniform int attenuation;\nuniform mat4 toLight;\n"
           "uniform vec3 lightPosition;\nuniform sampler2D lightmap;\nuniform float lightmapped;\n"
           "uniform vec3 fogColor;\nuniform samplerCube shadowCube;\nuniform vec4 shadow;\n" +
           (es2 ? "#define o gl_FragColor\n#define texture texture2D\n"
                : "out vec4 o;\n#define textureCube texture\n") +
           // Over the squared distance in ranges: 1 / (1 + 25 x), faded linearly to 0 from 0.64 to 1.
           "float Falloff(float x) { float a = 1.0 / (25.0 * x + 1.0);"
           " return x < 0.64 ? a : x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64) / 0.36); }\n"
           "void main() { vec3 lit;"
           " if (lightmapped > 0.5) lit = c.rgb * 2.0 * texture(lightmap, uv).rgb; else {"
           " vec3 to = attenuation < 2 ? toward : normalize(lightPosition - w);"
           " vec4 l = toLight * vec4(w, 1.0); float x = dot(l.xyz, l.xyz); float a = 1.0;"
           " if (attenuation == 1) a = texture(cookie, l.xy).a;"
           " if (attenuation == 2) a = texture(falloff, vec2(x, 0.5)).a;"
           " if (attenuation == 3)"
           " a = Falloff(x) * texture(cookie, l.xy / l.w + 0.5).a * (l.z > 0.0 ? 1.0 : 0.0);"
           " if (attenuation == 4) a = Falloff(x) * textureCube(cubeCookie, l.xyz).a;"
           // A point light's shadow (shadow x on): the nearest caster's distance over the range
           // (shadow z its inverse), less 3 percent of the point's, leaves 1 - strength (shadow y).
           " if (shadow.x > 0.5) { vec3 fromLight = w - lightPosition;"
           " float nearest = dot(textureCube(shadowCube, fromLight),"
           " vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));"
           " a *= nearest >= length(fromLight) * shadow.z * 0.97 ? 1.0 : shadow.y; }"
           " float d = max(0.0, dot(normalize(n), to));"
           " lit = c.rgb * (sun * 2.0 * d * a + ambient + vertexLight); }"
           " o = vec4(mix(fogColor, lit, fog), c.a); }\n";
}

// World to the added light's space, in ranges for the kinds that fade with distance.
glm::mat4 ToLight(const RawAddedLight& light, LightAttenuation& attenuation)
{
    if (light.kind == RawLightKind::kDirectional)
    {
        // Turned into the light's axes, cookieSize world units span one repeat of the cookie, and
        // the world origin lands on its middle at 0.5, 0.5. With a size of 10, a point 5 units
        // along the light's x axis gets 1.0. Depth is flattened to 0, since a directional light
        // does not fade.
        attenuation = light.throughCookie ? kThroughTheCookie : kUnattenuated;
        // Across the light's direction in cookie sizes, centred on the light.
        return glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f)) *
               glm::scale(glm::mat4(1.0f),
                          glm::vec3(1.0f / light.cookieSize, 1.0f / light.cookieSize, 0.0f)) *
               glm::mat4_cast(glm::inverse(light.turn));
    }
    const glm::mat4 toLightSpace =
        glm::inverse(glm::translate(glm::mat4(1.0f), light.position) * glm::mat4_cast(light.turn));
    // Dividing by the range makes a point at the light's reach have length 1, which is where the
    // falloff ends. The range must not be 0.
    const glm::mat4 inRanges = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f / light.range)) * toLightSpace;
    if (light.kind == RawLightKind::kPoint)
    {
        // Both point-light kinds use the same matrix: the lookup needs only the length of the
        // result, the cube cookie its direction too.
        attenuation = light.throughCookie ? kThroughTheCubeCookie : kThroughTheFalloff;
        return inRanges;
    }
    // The cone's perspective: w is twice the depth over the cone's cotangent.
    attenuation = kThroughTheSpotCookie;
    // Only w changes, so x, y and z stay in ranges for the falloff. For a 90 degree cone the entry
    // is 2 tan 45° = 2; a point on the cone's edge with x = z gives x / w = 0.5, and the shader's
    // added 0.5 puts it at the cookie's border, 1.0.
    glm::mat4 cone(1.0f);
    cone[2][3] = 2.0f * std::tan(glm::radians(light.spotAngle) * 0.5f);
    cone[3][3] = 0.0f;
    return cone * inRanges;
}

// Leaves the unit active and the texture bound, which the callers rely on when they upload their
// images. The minifying filter has to be set: GL's default one wants mipmaps, and a texture with a
// single level would then count as incomplete.
GLuint MakeTexture(GLenum unit, GLenum target, GLint wrap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(unit);
    glBindTexture(target, texture);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}

GLuint MakeSquareTexture(GLenum unit, const RawTexels& square, GLint wrap)
{
    const GLuint texture = MakeTexture(unit, GL_TEXTURE_2D, wrap);
    // Without texels the texture keeps its name but gets no image, so it can still be bound and
    // deleted like the others.
    if (!square.texels.empty())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, square.size, square.size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     square.texels.data());
    return texture;
}

GLuint MakeCubeTexture(GLenum unit, const RawTexels& faces)
{
    const GLuint texture = MakeTexture(unit, GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE);
    // The six faces lie one after another, in GL's order from positive X to negative Z. At size 4
    // a face takes 64 bytes, so fewer than 384 bytes upload nothing.
    const size_t faceBytes = size_t(faces.size) * size_t(faces.size) * 4;
    if (faces.texels.size() >= faceBytes * 6)
        for (int face = 0; face < 6; ++face)
            glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, faces.size, faces.size, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, faces.texels.data() + faceBytes * size_t(face));
    return texture;
}

GLuint MakeFalloffTexture(GLenum unit, const std::vector<uint8_t>& row)
{
    const GLuint texture = MakeTexture(unit, GL_TEXTURE_2D, GL_CLAMP_TO_EDGE);
    if (!row.empty())
    {
        // The row has one byte per texel, so its length need not be a multiple of 4. With the
        // default alignment GL could expect padding past the end of the data; the default is put
        // back for later uploads.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, GLsizei(row.size()), 1, 0, GL_ALPHA, GL_UNSIGNED_BYTE,
                     row.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    return texture;
}

// Every object's faces turned away from a point light (as a casters' pass culling front faces draws
// them), each texel their distance to the light over its range in four bytes.
std::string DistanceVertexText(bool es2)
{
    // Passes on the world position and the turned normal, from which the fragment program tells
    // which side faces the light.
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out";
    return std::string(es2 ? "" : "#version 300 es\n") + in + " vec4 p;\n" + in +
           " vec3 nIn;\nuniform mat4 mvp;\nuniform mat4 model;\n" + out + " vec3 w;\n" + out +
           " vec3 n;\nvoid main() { gl_Position = mvp * p; w = (model * p).xyz; n = (model * vec4(nIn, 0.0)).xyz; }\n";
}

std::string DistanceFragmentText(bool es2)
{
    // Surfaces facing the light are discarded, so a lit surface is not compared with its own
    // stored distance. The distance is split over four bytes by powers of 255, each channel less
    // the part the next one carries. A distance of 0.5 leaves 127 / 255 in red and again in green,
    // and 127 / 255 + 127 / 255 / 255 is already 0.49999. The cap of 0.999 keeps fract from
    // turning a full range into 0.
    const std::string in = es2 ? "varying" : "in";
    return std::string(es2 ? "" : "#version 300 es\n") + "precision highp float;\n" + in + " vec3 w;\n" + in +
           " vec3 n;\nuniform vec3 lightPosition;\nuniform float inverseRange;\n" +
           (es2 ? "#define o gl_FragColor\n" : "out vec4 o;\n") +
           "void main() { if (dot(n, lightPosition - w) > 0.0) discard;"
           " float d = min(length(w - lightPosition) * inverseRange, 0.999);"
           " vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);"
           " o = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0); }\n";
}

// The point light's distance cube on the unit, point-sampled, its faces looked at from the light as
// GL's cube map lookup orients them; the caller deletes it. Leaves the framebuffer unbound.
GLuint RenderShadowCube(GLenum unit, const RawAddedLight& light, const std::vector<RawDiffuseObject>& objects,
                        bool es2)
{
    std::string error;
    const GLuint program = LinkTestProgram(DistanceVertexText(es2).c_str(), DistanceFragmentText(es2).c_str(), error);
    EXPECT_NE(program, 0u) << error;
    const int size = light.shadowCubeSize;
    const GLuint cube = MakeTexture(unit, GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE);
    // The four bytes form one number, and blending neighbouring texels byte by byte would give
    // distances that no caster has.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Storage for all six faces must exist before they are attached to the framebuffer; the
    // contents come from the drawing.
    for (int face = 0; face < 6; ++face)
        glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, GL_RGBA, size, size, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    // One depth buffer serves all six faces, as each face clears it before drawing.
    GLuint depth = 0, framebuffer = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, size, size);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    glUseProgram(program);
    const auto uniform = [&](const char* name) { return glGetUniformLocation(program, name); };
    glUniform3fv(uniform("lightPosition"), 1, glm::value_ptr(light.position));
    glUniform1f(uniform("inverseRange"), 1.0f / light.range);
    const GLint p = glGetAttribLocation(program, "p"), n = glGetAttribLocation(program, "nIn");
    // View directions in the order of GL's face constants, each with the up vector that makes the
    // rendered image match the way the cube lookup reads that face. A changed up vector would turn
    // or mirror the shadows on its face.
    const glm::vec3 directions[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const glm::vec3 ups[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    // Ninety degrees at a square aspect makes the six views meet without gaps. The far plane lies
    // a little past the range, and the near plane shrinks with ranges below 1: a range of 10 gives
    // 0.01 to 10.1, a range of 0.5 gives 0.005 to 0.505.
    const glm::mat4 projection =
        glm::perspective(glm::radians(90.0f), 1.0f, std::min(0.01f, 0.01f * light.range), 1.01f * light.range);
    for (int face = 0; face < 6; ++face)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               cube, 0);
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // White decodes to slightly more than 1, farther than a point within the range compares
        // with, so directions without a caster stay lit. The call also unbinds the vertex buffers,
        // which the client-side arrays below need.
        BeginRawFrame(framebuffer, size, size, glm::vec4(1.0f));
        const glm::mat4 view = glm::lookAt(light.position, light.position + directions[face], ups[face]);
        for (const RawDiffuseObject& object : objects)
        {
            const RawMesh& mesh = *object.mesh;
            glUniformMatrix4fv(uniform("mvp"), 1, GL_FALSE, glm::value_ptr(projection * view * object.model));
            glUniformMatrix4fv(uniform("model"), 1, GL_FALSE, glm::value_ptr(object.model));
            glEnableVertexAttribArray(GLuint(p));
            glVertexAttribPointer(GLuint(p), 3, GL_FLOAT, GL_FALSE, 12, mesh.positions.data());
            glEnableVertexAttribArray(GLuint(n));
            glVertexAttribPointer(GLuint(n), 3, GL_FLOAT, GL_FALSE, 12, mesh.normals.data());
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_SHORT, mesh.indices.data());
        }
    }
    // The arrays point into the meshes' own memory, so they are not left enabled for later draws.
    glDisableVertexAttribArray(GLuint(p));
    glDisableVertexAttribArray(GLuint(n));
    glUseProgram(0);
    glDeleteProgram(program);
    // The framebuffer is unbound and deleted, but the cube stays bound to its unit for the pass
    // that samples it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &depth);
    return cube;
}
}

// Sets the state both kinds of pass start from. The scissor test and the write masks are dealt
// with before the clear, because a clear obeys them and would otherwise miss pixels or channels.
// The buffers are unbound so that the pointers given to the attribute and draw calls are read as
// client memory rather than as offsets.
void BeginRawFrame(unsigned framebuffer, int width, int height, const glm::vec4& clearColor)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    for (GLenum capability : {GL_BLEND, GL_STENCIL_TEST, GL_CULL_FACE, GL_SCISSOR_TEST})
        glDisable(capability);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

std::vector<uint8_t> DrawRawDiffuseFrame(const RawFrameTarget& target, const std::vector<RawDiffuseObject>& objects,
                                         const RawDiffuseLights& lights, const RawDiffuseTextures& textures, bool es2)
{
    std::string error;
    const GLuint program = LinkTestProgram(DiffuseVertexText(es2).c_str(), DiffuseFragmentText(es2).c_str(), error);
    EXPECT_NE(program, 0u) << error;
    const RawAddedLight& added = lights.addedLight;
    // A black added light gets no second pass, so its shadow cube would not be used.
    const bool shadowed = lights.added != glm::vec3(0.0f) && added.kind == RawLightKind::kPoint && added.shadowCubeSize > 0;
    // The entries are evaluated in order, one per texture unit. Rendering the shadow cube changes
    // the framebuffer, viewport and program, so it has to come before the frame itself is begun.
    // Unit 4 gets an empty cube when there is no shadow, which keeps the clean-up the same in both
    // cases.
    const GLuint textureNames[] = {MakeSquareTexture(GL_TEXTURE0, textures.lightmap, GL_CLAMP_TO_EDGE),
                                   MakeSquareTexture(GL_TEXTURE1, textures.cookie, GL_REPEAT),
                                   MakeFalloffTexture(GL_TEXTURE2, textures.falloff),
                                   MakeCubeTexture(GL_TEXTURE3, textures.cubeCookie),
                                   shadowed ? RenderShadowCube(GL_TEXTURE4, added, objects, es2)
                                            : MakeTexture(GL_TEXTURE4, GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE)};
    glActiveTexture(GL_TEXTURE0);
    BeginRawFrame(target.framebuffer, target.width, target.height, target.clearColor);
    glUseProgram(program);
    auto uniform = [&](const char* name) { return glGetUniformLocation(program, name); };
    const float fogRange = lights.fogEnd - lights.fogStart;
    // Gives fog = (end - z) / (end - start). With start 10 and end 30 the factors are -0.05 and
    // 1.5, so a depth of 20 keeps half of the object's colour.
    glUniform4f(uniform("fogParams"), lights.linearFog ? 1.0f : 0.0f, 0.0f, -1.0f / fogRange,
                lights.fogEnd / fogRange);
    glUniform3fv(uniform("fogColor"), 1, glm::value_ptr(lights.fogColor));
    const glm::vec3 none(0.0f);
    glUniform3fv(uniform("toward"), 1, glm::value_ptr(lights.sunToward));
    // The sun goes either to the fragment program or to the vertex program and the other gets
    // black, so it is counted once.
    glUniform3fv(uniform("sun"), 1, glm::value_ptr(lights.sunPerVertex ? none : lights.sun));
    glUniform3fv(uniform("vertexToward"), 1, glm::value_ptr(lights.sunToward));
    glUniform3fv(uniform("vertexSun"), 1, glm::value_ptr(lights.sunPerVertex ? lights.sun : none));
    glUniform3fv(uniform("ambient"), 1, glm::value_ptr(lights.ambient));
    glUniform3fv(uniform("lampPosition"), 1, glm::value_ptr(lights.lampPosition));
    glUniform3fv(uniform("lamp"), 1, glm::value_ptr(lights.lamp));
    glUniform1f(uniform("lampRange"), lights.lampRange);
    // Each sampler needs its own unit: left at 0, the 2D and cube samplers would share one, and GL
    // refuses to draw when different sampler types do.
    glUniform1i(uniform("lightmap"), 0);
    glUniform1i(uniform("cookie"), 1);
    glUniform1i(uniform("falloff"), 2);
    glUniform1i(uniform("cubeCookie"), 3);
    glUniform1i(uniform("shadowCube"), 4);
    // The base pass has neither shadow nor attenuation; both are switched on only for the added
    // light.
    glUniform4f(uniform("shadow"), 0.0f, 1.0f, 1.0f, 0.0f);
    glUniform1i(uniform("attenuation"), kUnattenuated);
    const GLint p = glGetAttribLocation(program, "p"), n = glGetAttribLocation(program, "nIn"),
                uv = glGetAttribLocation(program, "uvIn");
    // Both passes draw through this, so they use the same geometry and matrices and produce equal
    // depths.
    auto drawAll = [&](float alphaScale)
    {
        for (const RawDiffuseObject& object : objects)
        {
            const RawMesh& mesh = *object.mesh;
            const glm::mat4 mvp = target.viewProjection * object.model;
            glUniformMatrix4fv(uniform("mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix4fv(uniform("model"), 1, GL_FALSE, glm::value_ptr(object.model));
            glUniform4fv(uniform("st"), 1, glm::value_ptr(object.lightmapScaleOffset));
            // The scale is 1 in the base pass and 0 in the added one, where blending would
            // otherwise add the object's alpha a second time.
            glUniform4f(uniform("c"), object.color.r, object.color.g, object.color.b, object.color.a * alphaScale);
            glUniform1f(uniform("lightmapped"), object.lightmapped ? 1.0f : 0.0f);
            // An input the program does not read has no location.
            const std::pair<GLint, std::pair<int, const void*>> inputs[] = {{p, {3, mesh.positions.data()}},
                                                                            {n, {3, mesh.normals.data()}},
                                                                            {uv, {2, mesh.uvs.data()}}};
            for (const auto& [location, data] : inputs)
                if (location >= 0)
                {
                    glEnableVertexAttribArray(GLuint(location));
                    glVertexAttribPointer(GLuint(location), data.first, GL_FLOAT, GL_FALSE, data.first * 4,
                                          data.second);
                }
            glDrawElements(GL_TRIANGLES, GLsizei(mesh.indices.size()), GL_UNSIGNED_SHORT, mesh.indices.data());
        }
    };
    drawAll(1.0f);
    if (lights.added != none)
    {
        // The added light's pass: its term added over the base pass, ambient, sun and lamp left out.
        const RawAddedLight& light = lights.addedLight;
        // Chosen by ToLight along with the matrix; the two must go to the program together.
        LightAttenuation attenuation = kUnattenuated;
        const glm::mat4 toLight = ToLight(light, attenuation);
        // The light shines along its own positive z axis, so the direction towards it is the
        // turned negative one. Point and spot lights work theirs out per pixel from the position
        // instead.
        glUniform3fv(uniform("toward"), 1, glm::value_ptr(light.turn * glm::vec3(0, 0, -1)));
        glUniform3fv(uniform("lightPosition"), 1, glm::value_ptr(light.position));
        glUniform3fv(uniform("sun"), 1, glm::value_ptr(lights.added));
        glUniform3fv(uniform("vertexSun"), 1, glm::value_ptr(none));
        glUniform3fv(uniform("ambient"), 1, glm::value_ptr(none));
        glUniform3fv(uniform("lamp"), 1, glm::value_ptr(none));
        // With a black fog colour, fog only dims the added term; the fog's own colour is already
        // in the base pass.
        glUniform3fv(uniform("fogColor"), 1, glm::value_ptr(none));
        glUniformMatrix4fv(uniform("toLight"), 1, GL_FALSE, glm::value_ptr(toLight));
        glUniform1i(uniform("attenuation"), attenuation);
        // A strength of 0.7 and a range of 10 give 0.3 and 0.1. A point 5 units away then compares
        // with 5 × 0.1 × 0.97 = 0.485: a caster stored at 0.4 leaves 30 percent of the light, one
        // at 0.49 leaves it whole.
        if (shadowed)
            glUniform4f(uniform("shadow"), 1.0f, 1.0f - light.shadowStrength, 1.0f / light.range, 0.0f);
        // Depth is already laid down, and LEQUAL lets the equal depths of this pass through, so
        // only the visible surfaces receive the added light. ONE, ONE sums the passes, clamped at
        // full brightness by a target of 8 bits a channel.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        drawAll(0.0f);
        glDisable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ZERO);
        glDepthMask(GL_TRUE);
    }
    for (GLint location : {p, n, uv})
        if (location >= 0)
            glDisableVertexAttribArray(GLuint(location));
    // Four bytes per pixel, which also meets GL's default row alignment at any width. The first
    // row is the bottom one, as GL reads upwards.
    std::vector<uint8_t> frame(size_t(target.width) * size_t(target.height) * 4);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // Nothing of the peer's state may reach the device's next frame.
    glUseProgram(0);
    glDeleteProgram(program);
    // Units 3 and 4 hold cubes and the lower ones 2D textures, so each is unbound from its own
    // target. Counting down ends with unit 0 active.
    for (int unit = 4; unit >= 0; --unit)
    {
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glBindTexture(unit >= 3 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, 0);
    }
    glDeleteTextures(GLsizei(std::size(textureNames)), textureNames);
    return frame;
}

// The same curve as Falloff in the fragment program, tabulated over the squared distance in
// ranges; a change to one must be made in the other.
std::vector<uint8_t> FalloffTexels()
{
    constexpr int kFalloffSize = 1024;
    std::vector<uint8_t> texels;
    for (int i = 0; i < kFalloffSize; ++i)
    {
        // Texel 0 is 255. Texel 512 stands for x = 0.5, where 1 / 13.5 gives 19. From 0.64 the
        // linear fade sets in, and the last texel, at x = 1023 / 1024, rounds to 0, so clamping to
        // the edge keeps points beyond the range dark.
        const double x = i / double(kFalloffSize), a = 1.0 / (25.0 * x + 1.0);
        const double falloff = x < 0.64 ? a : x > 1.0 ? 0.0 : a * (1.0 - (x - 0.64) / 0.36);
        texels.push_back(uint8_t(int(falloff * 255.0 + 0.5)));
    }
    return texels;
}
}
