#include "tests/Support/RawDiffuseReference.h"

#include "tests/GfxDevice/GLESTestContext.h"

#include <GLES3/gl3.h>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace ovrintest
{
namespace
{
std::string DiffuseVertexText(bool es2)
{
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out";
    return std::string(es2 ? "" : "#version 300 es\n") + in + " vec4 p;\n" + in + " vec3 nIn;\n" + in +
           " vec2 uvIn;\nuniform mat4 mvp;\nuniform mat4 model;\nuniform vec4 st;\n" + out + " vec3 n;\n" + out +
           " vec2 uv;\n" + out + " vec3 vertexLight;\n" + out + " vec3 w;\n" + out +
           " float fog;\nuniform vec3 lampPosition;\nuniform vec3 lamp;\nuniform float lampRange;\n"
           "uniform vec4 fogParams;\n"
           "void main() { gl_Position = mvp * p; n = (model * vec4(nIn, 0.0)).xyz;"
           " uv = uvIn * st.xy + st.zw; w = (model * p).xyz; vec3 to = lampPosition - w;"
           " float d = max(0.0, dot(normalize(n), normalize(to)));"
           " vertexLight = lamp * 2.0 * d / (1.0 + dot(to, to) * 25.0 / (lampRange * lampRange));"
           " fog = fogParams.x > 0.5 ? clamp(fogParams.z * gl_Position.z + fogParams.w, 0.0, 1.0) : 1.0; }\n";
}

std::string DiffuseFragmentText(bool es2)
{
    const std::string in = es2 ? "varying" : "in";
    return std::string(es2 ? "" : "#version 300 es\n") + "precision highp float;\n" + in + " vec3 n;\n" + in +
           " vec2 uv;\n" + in + " vec3 vertexLight;\n" + in + " vec3 w;\n" + in +
           " float fog;\nuniform vec4 c;\nuniform vec3 toward;\nuniform vec3 sun;\n"
           "uniform vec3 ambient;\nuniform sampler2D cookie;\nuniform float cookieOn;\nuniform mat4 toCookie;\n"
           "uniform sampler2D lightmap;\nuniform float lightmapped;\nuniform vec3 fogColor;\n" +
           (es2 ? "#define o gl_FragColor\n#define texture texture2D\n" : "out vec4 o;\n") +
           "void main() { vec3 lit;"
           " if (lightmapped > 0.5) lit = c.rgb * 2.0 * texture(lightmap, uv).rgb; else {"
           " float d = max(0.0, dot(normalize(n), toward));"
           " float a = cookieOn > 0.5 ? texture(cookie, (toCookie * vec4(w, 1.0)).xy).a : 1.0;"
           " lit = c.rgb * (sun * 2.0 * d * a + ambient + vertexLight); }"
           " o = vec4(mix(fogColor, lit, fog), c.a); }\n";
}

GLuint MakeTexture(GLenum unit, int size, const std::vector<uint8_t>& texels, GLint wrap)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (!texels.empty())
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return texture;
}
}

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
    const GLuint lightmap = MakeTexture(GL_TEXTURE0, textures.size, textures.lightmap, GL_CLAMP_TO_EDGE);
    const GLuint cookie = MakeTexture(GL_TEXTURE1, textures.size, textures.cookie, GL_REPEAT);
    glActiveTexture(GL_TEXTURE0);
    BeginRawFrame(target.framebuffer, target.width, target.height, target.clearColor);
    glUseProgram(program);
    auto uniform = [&](const char* name) { return glGetUniformLocation(program, name); };
    const float fogRange = lights.fogEnd - lights.fogStart;
    glUniform4f(uniform("fogParams"), lights.linearFog ? 1.0f : 0.0f, 0.0f, -1.0f / fogRange,
                lights.fogEnd / fogRange);
    glUniform3fv(uniform("fogColor"), 1, glm::value_ptr(lights.fogColor));
    glUniform3fv(uniform("toward"), 1, glm::value_ptr(lights.sunToward));
    glUniform3fv(uniform("sun"), 1, glm::value_ptr(lights.sun));
    glUniform3fv(uniform("ambient"), 1, glm::value_ptr(lights.ambient));
    glUniform3fv(uniform("lampPosition"), 1, glm::value_ptr(lights.lampPosition));
    glUniform3fv(uniform("lamp"), 1, glm::value_ptr(lights.lamp));
    glUniform1f(uniform("lampRange"), lights.lampRange);
    glUniform1i(uniform("lightmap"), 0);
    glUniform1i(uniform("cookie"), 1);
    glUniform1f(uniform("cookieOn"), 0.0f);
    const GLint p = glGetAttribLocation(program, "p"), n = glGetAttribLocation(program, "nIn"),
                uv = glGetAttribLocation(program, "uvIn");
    auto drawAll = [&](float alphaScale)
    {
        for (const RawDiffuseObject& object : objects)
        {
            const RawMesh& mesh = *object.mesh;
            const glm::mat4 mvp = target.viewProjection * object.model;
            glUniformMatrix4fv(uniform("mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix4fv(uniform("model"), 1, GL_FALSE, glm::value_ptr(object.model));
            glUniform4fv(uniform("st"), 1, glm::value_ptr(object.lightmapScaleOffset));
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
    if (lights.fill != glm::vec3(0.0f))
    {
        // The fill light's pass: its term added over the base pass, ambient, sun and lamp left out.
        const glm::vec3 none(0.0f);
        glUniform3fv(uniform("toward"), 1, glm::value_ptr(lights.fillToward));
        glUniform3fv(uniform("sun"), 1, glm::value_ptr(lights.fill));
        glUniform3fv(uniform("ambient"), 1, glm::value_ptr(none));
        glUniform3fv(uniform("lamp"), 1, glm::value_ptr(none));
        glUniform3fv(uniform("fogColor"), 1, glm::value_ptr(none));
        if (lights.fillThroughCookie)
        {
            glUniformMatrix4fv(uniform("toCookie"), 1, GL_FALSE, glm::value_ptr(lights.toCookie));
            glUniform1f(uniform("cookieOn"), 1.0f);
        }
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
    std::vector<uint8_t> frame(size_t(target.width) * size_t(target.height) * 4);
    glReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // Nothing of the peer's state may reach the device's next frame.
    glUseProgram(0);
    glDeleteProgram(program);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &lightmap);
    glDeleteTextures(1, &cookie);
    return frame;
}
}
