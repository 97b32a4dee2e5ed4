// A camera's depth textures on the OpenGL ES 3.0 device, drawn by the replacement shaders
// "Hidden/Camera-DepthTexture" and "Hidden/Camera-DepthNormalTexture" over objects in "Diffuse" (a
// box before a slanted wall), read back and compared with the depth of the same meshes drawn by raw
// GL with GLM matrices into a depth texture of its own: within 1e-3 at every pixel (both depth
// textures read through the same raw-GL pass that writes each texel's depth into a colour's bytes;
// the depth and normals texture's linear depth against the raw depth made linear), and the normals
// those of the box's front and the wall. Replacement rendering read back the same way: which slots
// draw, with which subshader, each of its passes, front to back.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/ReplacementRender.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/QuadMeshes.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
constexpr int kDepthFrameSize = 48;
constexpr float kDepthNear = 0.3f, kDepthFar = 20.0f;

struct DepthObject
{
    QuadGeometry geometry;
    Vector3f position;
};

// The box before the wall, which leans back from bottom to top, filling the view.
std::vector<DepthObject> DepthObjects()
{
    QuadGeometry wall;
    wall.AddQuad({Vector3f(-7, -6, 4), Vector3f(-7, 6, 10), Vector3f(7, 6, 10), Vector3f(7, -6, 4)});
    return {{BoxGeometry(0.5f), Vector3f(0.3f, -0.2f, 3.0f)}, {wall, Vector3f(0, 0, 0)}};
}

// Draws each texel's depth of a depth texture into the bound framebuffer's colour, in three bytes.
std::vector<float> ReadDepthTexture(GLuint texture)
{
    std::string error;
    const GLuint program = LinkTestProgram(
        "#version 300 es\nin vec2 p;\nout vec2 uv;\nvoid main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, "
        "0.0, 1.0); }\n",
        "#version 300 es\nprecision highp float;\nin vec2 uv;\nuniform highp sampler2D depth;\nout vec4 o;\n"
        "void main() { float d = min(texture(depth, uv).r, 0.99999); vec3 bytes = floor(fract(d * vec3(1.0, "
        "255.0, "
        "65025.0)) * 255.0); o = vec4(bytes / 255.0, 1.0); }\n",
        error);
    EXPECT_NE(program, 0u) << error;
    const TestFramebuffer target(kDepthFrameSize, kDepthFrameSize);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Name());
    glViewport(0, 0, kDepthFrameSize, kDepthFrameSize);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(program, "depth"), 0);
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    const GLint p = glGetAttribLocation(program, "p");
    glEnableVertexAttribArray(GLuint(p));
    glVertexAttribPointer(GLuint(p), 2, GL_FLOAT, GL_FALSE, 0, corners);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDisableVertexAttribArray(GLuint(p));
    std::vector<uint8_t> bytes(size_t(kDepthFrameSize) * kDepthFrameSize * 4);
    glReadPixels(0, 0, kDepthFrameSize, kDepthFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glUseProgram(0);
    glDeleteProgram(program);
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<float> depths;
    for (size_t i = 0; i < bytes.size(); i += 4)
        depths.push_back(float(bytes[i]) / 255.0f + float(bytes[i + 1]) / 65025.0f +
                         float(bytes[i + 2]) / 16581375.0f);
    return depths;
}

// A colour texture's level 0 as RGBA bytes, bottom row first.
std::vector<uint8_t> ReadColorTexture(GLuint texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<uint8_t> bytes(size_t(kDepthFrameSize) * kDepthFrameSize * 4);
    glReadPixels(0, 0, kDepthFrameSize, kDepthFrameSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glDeleteFramebuffers(1, &framebuffer);
    return bytes;
}

// One draw of the raw-GL peer: an object with a depth test, moved nearer in clip space by a
// fraction of w as a replacement pass may move it.
struct RawDepthDraw
{
    int object;
    GLenum depthFunc = GL_LEQUAL;
    float nearer = 0.0f;
};

// The same meshes in raw GL into a 16-bit depth texture, drawn in order: the camera at the origin
// looking along +z.
std::vector<float> RawDepths(const std::vector<DepthObject>& objects, const std::vector<RawDepthDraw>& draws)
{
    std::string error;
    const GLuint program = LinkTestProgram(
        "#version 300 es\nin vec4 p;\nuniform mat4 mvp;\nuniform float nearer;\nvoid main() { gl_Position = "
        "mvp * "
        "p; gl_Position.z -= nearer * gl_Position.w; }\n",
        "#version 300 es\nprecision mediump float;\nout vec4 o;\nvoid main() { o = vec4(0.0); }\n", error);
    EXPECT_NE(program, 0u) << error;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kDepthFrameSize, kDepthFrameSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glViewport(0, 0, kDepthFrameSize, kDepthFrameSize);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glClearDepthf(1.0f);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(program);
    const glm::mat4 viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, kDepthNear, kDepthFar) *
                                     glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
    const GLint p = glGetAttribLocation(program, "p");
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindVertexArray(0);
    glEnableVertexAttribArray(GLuint(p));
    for (const RawDepthDraw& draw : draws)
    {
        const DepthObject& object = objects[size_t(draw.object)];
        const glm::mat4 mvp =
            viewProjection * glm::translate(glm::mat4(1.0f), glm::vec3(object.position.x, object.position.y,
                                                                       object.position.z));
        glDepthFunc(draw.depthFunc);
        glUniform1f(glGetUniformLocation(program, "nearer"), draw.nearer);
        glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
        glVertexAttribPointer(GLuint(p), 3, GL_FLOAT, GL_FALSE, sizeof(Vector3f),
                              object.geometry.positions.data());
        glDrawElements(GL_TRIANGLES, GLsizei(object.geometry.indices.size()), GL_UNSIGNED_SHORT,
                       object.geometry.indices.data());
    }
    glDisableVertexAttribArray(GLuint(p));
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    const std::vector<float> depths = ReadDepthTexture(texture);
    glDeleteTextures(1, &texture);
    return depths;
}

// The objects in the scene, each drawn with its material; their meshes join owned.
void AddDepthObjects(TestScene& scene, const std::vector<DepthObject>& objects,
                     const std::vector<Material*>& materials, std::vector<Object*>& owned)
{
    for (size_t i = 0; i < objects.size(); ++i)
    {
        Mesh* mesh = MakeQuadMesh(objects[i].geometry);
        owned.push_back(mesh);
        GameObject& gameObject = scene.MakeActive("Object");
        gameObject.FindTransform()->SetLocalPosition(objects[i].position);
        scene.AddComponent<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(materials[i]), 0);
    }
}

class DepthTextureGL : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        m_Frame = {kDepthFrameSize, kDepthFrameSize};
        StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kDepthFrameSize), float(kDepthFrameSize)));
    }
};

TEST_F(DepthTextureGL, TheCamerasDepthTextureReadsBackAsTheRawGLDepthOfTheSameMeshes)
{
    SetCurrentGfxDevice(m_Device);
    std::vector<Object*> owned;
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* diffuse = CreateObjectFromCode<Shader>();
    Shader* depthShader = CreateObjectFromCode<Shader>();
    Shader* depthNormalsShader = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(diffuse->SetScript(FindContentShaderText("Diffuse.shader")));
    ASSERT_TRUE(depthShader->SetScript(FindContentShaderText("Camera-DepthTexture.shader")));
    ASSERT_TRUE(depthNormalsShader->SetScript(FindContentShaderText("Camera-DepthNormalTexture.shader")));
    mapper->AddShader(depthShader, "Hidden/Camera-DepthTexture");
    mapper->AddShader(depthNormalsShader, "Hidden/Camera-DepthNormalTexture");
    Material* material = Material::CreateMaterialForShader(diffuse, 0);
    owned = {material, diffuse, depthShader, depthNormalsShader, mapper, build};
    std::vector<float> drawn;
    std::vector<uint8_t> depthNormals;
    const std::vector<DepthObject> objects = DepthObjects();
    {
        TestScene scene;
        Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
        camera.SetNear(kDepthNear);
        camera.SetFar(kDepthFar);
        camera.SetDepthTextureMode(3); // depth, and depth and normals
        AddDepthObjects(scene, objects, {material, material}, owned);
        UpdateAllRenderers();
        CameraCullResults results;
        CameraCull(camera, kCullLightsAndShadows, results);
        // The depth texture takes the current camera's size, as during the camera's frame.
        RenderManagerInstance().SetCurrentCamera(&camera);
        RenderDepthTextures(camera, results);
        RenderTexture* texture = camera.DepthTextureSlot(0).Get();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), kDepthFrameSize);
        m_Device->FinishRendering();
        drawn = ReadDepthTexture(GLuint(TextureIdMap::Query(texture->GetTextureID())));
        RenderTexture* normals = camera.DepthTextureSlot(1).Get();
        ASSERT_NE(normals, nullptr);
        depthNormals = ReadColorTexture(GLuint(TextureIdMap::Query(normals->GetTextureID())));
        for (int slot = 0; slot < 2; ++slot)
        {
            RenderBufferManager::Get().ReleaseTempBuffer(camera.DepthTextureSlot(slot).Get());
            camera.DepthTextureSlot(slot).Set(nullptr);
        }
        RenderManagerInstance().SetCurrentCamera(nullptr);
        m_Device->InvalidateState();
    }
    const std::vector<float> raw = RawDepths(objects, {{0}, {1}});
    ASSERT_EQ(drawn.size(), raw.size());
    float largest = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i)
        largest = std::max(largest, std::fabs(drawn[i] - raw[i]));
    EXPECT_LE(largest, 1e-3f);
    // The box stands before the wall, which leans back: nearer at the bottom than at the top.
    const auto at = [&](int x, int y) { return drawn[size_t(y) * kDepthFrameSize + size_t(x)]; };
    const int boxX = kDepthFrameSize / 2 + 4, boxY = kDepthFrameSize / 2 - 3;
    EXPECT_LT(at(boxX, boxY), at(2, kDepthFrameSize / 2));
    EXPECT_LT(at(2, 2), at(2, kDepthFrameSize - 3));
    EXPECT_LT(at(2, kDepthFrameSize - 3), 0.9999f);

    // The depth and normals texture: the linear depth over the far clip in two bytes, as the raw
    // GL depth gives it, and the view-space normal in two (stereographic): the box's front faces
    // the camera, the wall leans back.
    ASSERT_EQ(depthNormals.size(), raw.size() * 4);
    float largestLinear = 0.0f;
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const float ndc = 2.0f * raw[i] - 1.0f;
        const float viewDepth =
            2.0f * kDepthNear * kDepthFar / (kDepthFar + kDepthNear - ndc * (kDepthFar - kDepthNear));
        const float encoded =
            float(depthNormals[i * 4 + 2]) / 255.0f + float(depthNormals[i * 4 + 3]) / 65025.0f;
        largestLinear = std::max(largestLinear, std::fabs(encoded - viewDepth / kDepthFar));
    }
    EXPECT_LE(largestLinear, 1e-3f);
    const auto normalAt = [&](int x, int y)
    {
        const uint8_t* e = &depthNormals[(size_t(y) * kDepthFrameSize + size_t(x)) * 4];
        const glm::vec2 q = (glm::vec2(e[0], e[1]) / 255.0f * 2.0f - 1.0f) * 1.7777f;
        return glm::vec3(2.0f * q, 1.0f - glm::dot(q, q)) / (1.0f + glm::dot(q, q));
    };
    EXPECT_LT(glm::length(normalAt(boxX, boxY) - glm::vec3(0, 0, 1)), 0.02f);
    EXPECT_LT(glm::length(normalAt(2, kDepthFrameSize / 2) - glm::normalize(glm::vec3(0, 1, 2))), 0.02f);
    RenderBufferManager::Get().Cleanup();
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
}

// A replacement pass into the depth: its depth test, and whether it moves the mesh nearer by 0.2 of
// clip w (0.1 of the depth range).
std::string DepthPass(const char* zTest, bool nearer)
{
    return std::string("Pass { ZTest ") + zTest +
           " Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex \"!!GLES3#version 300 es\n"
           "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\nvoid main () "
           "{ "
           "gl_Position = glstate_matrix_mvp * _glesVertex;" +
           (nearer ? " gl_Position.z -= 0.2 * gl_Position.w;" : "") +
           " }\n#endif\n#ifdef FRAGMENT\nout mediump vec4 _glesFragData;\nvoid main () { _glesFragData = "
           "vec4(0.0); }\n#endif\n\" } } }";
}

std::string DepthSubShader(const char* renderType, const std::string& passes)
{
    return std::string("SubShader { Tags { \"RenderType\" = \"") + renderType + "\" } " + passes + " } ";
}

TEST_F(DepthTextureGL, ReplacementSlotsSubshadersPassesAndOrderReadBackAsRawGLDrawsTheSame)
{
    SetCurrentGfxDevice(m_Device);
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    std::vector<Object*> owned = {mapper, build};
    const auto makeShader = [&](const std::string& text)
    {
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(text)) << text;
        owned.push_back(shader);
        return shader;
    };
    Shader* diffuse = makeShader(FindContentShaderText("Diffuse.shader"));
    Shader* untagged = makeShader("Shader \"Test/Untagged\" { SubShader { Pass { } } }");
    Shader* cameraDepth = makeShader(FindContentShaderText("Camera-DepthTexture.shader"));
    mapper->AddShader(cameraDepth, "Hidden/Camera-DepthTexture");
    // Subshader 0 answers "Transparent" and draws the depth as it is; subshader 1 answers "Opaque"
    // ("Diffuse"'s value) and draws it nearer.
    Shader* byValue =
        makeShader("Shader \"Test/ByValue\" { " + DepthSubShader("Transparent", DepthPass("LEqual", false)) +
                   DepthSubShader("Opaque", DepthPass("LEqual", true)) + "}");
    // The first pass writes the depth nearer wherever it draws, the second the true depth only
    // behind it: the true depth needs both.
    Shader* twoPasses =
        makeShader("Shader \"Test/TwoPasses\" { " +
                   DepthSubShader("Opaque", DepthPass("Always", true) + DepthPass("Greater", false)) + "}");
    // Without a depth test the last draw stays.
    Shader* lastStays = makeShader("Shader \"Test/LastStays\" { " +
                                   DepthSubShader("Opaque", DepthPass("Always", false)) + "}");

    // The box in "Diffuse" before the wall in a shader without "RenderType".
    const std::vector<DepthObject> objects = DepthObjects();
    Material* boxMaterial = Material::CreateMaterialForShader(diffuse, 0);
    Material* wallMaterial = Material::CreateMaterialForShader(untagged, 0);
    owned.push_back(boxMaterial);
    owned.push_back(wallMaterial);
    constexpr int kBox = 0, kWall = 1;
    const struct
    {
        const char* name;
        Shader* replacement; // null: the camera's depth texture
        const char* tag;
        std::vector<RawDepthDraw> draws;
    } cases[] = {
        {"the camera's depth texture leaves out the shader without the tag", nullptr, "RenderType", {{kBox}}},
        {"the tag's value picks the subshader", byValue, "RenderType", {{kBox, GL_LEQUAL, 0.2f}}},
        {"without a tag every slot draws subshader 0", byValue, "", {{kBox}, {kWall}}},
        {"two passes draw twice", twoPasses, "RenderType", {{kBox, GL_ALWAYS, 0.2f}, {kBox, GL_GREATER}}},
        {"front to back: the wall behind is drawn last",
         lastStays,
         "",
         {{kBox, GL_ALWAYS}, {kWall, GL_ALWAYS}}},
    };
    for (const auto& replacementCase : cases)
    {
        SCOPED_TRACE(replacementCase.name);
        std::vector<float> drawn;
        {
            TestScene scene;
            Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
            camera.SetNear(kDepthNear);
            camera.SetFar(kDepthFar);
            camera.SetDepthTextureMode(1);
            AddDepthObjects(scene, objects, {boxMaterial, wallMaterial}, owned);
            UpdateAllRenderers();
            CameraCullResults results;
            CameraCull(camera, kCullLightsAndShadows, results);
            RenderManagerInstance().SetCurrentCamera(&camera);
            LiveObjectPointer<RenderTexture>& slot = camera.DepthTextureSlot(0);
            RenderTexture* texture = nullptr;
            if (replacementCase.replacement == nullptr)
            {
                RenderDepthTextures(camera, results);
                texture = slot.Get();
            }
            else
            {
                texture = RenderBufferManager::Get().GetTempBuffer(-1, -1, 1, kRTFormatDepth, 0);
                slot.Set(texture);
                ASSERT_NE(texture, nullptr);
                RenderTexture::SetActive(texture);
                const float clear[4] = {};
                ClearRenderTargetOrViewport(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
                camera.SetupRender(0);
                RenderNodesWithReplacement(results.nodes, *replacementCase.replacement, replacementCase.tag);
            }
            ASSERT_NE(texture, nullptr);
            m_Device->FinishRendering();
            drawn = ReadDepthTexture(GLuint(TextureIdMap::Query(texture->GetTextureID())));
            RenderBufferManager::Get().ReleaseTempBuffer(texture);
            slot.Set(nullptr);
            RenderTexture::SetActive(nullptr);
            RenderManagerInstance().SetCurrentCamera(nullptr);
            m_Device->InvalidateState();
        }
        const std::vector<float> raw = RawDepths(objects, replacementCase.draws);
        ASSERT_EQ(drawn.size(), raw.size());
        float largest = 0.0f;
        int covered = 0;
        for (size_t i = 0; i < raw.size(); ++i)
        {
            largest = std::max(largest, std::fabs(drawn[i] - raw[i]));
            covered += raw[i] < 0.9999f;
        }
        EXPECT_LE(largest, 1e-3f);
        EXPECT_GT(covered, 0);
    }
    // The cases differ from each other where the box is: nothing checked is the cleared depth alone.
    const auto boxDepth = [&](const std::vector<RawDepthDraw>& draws)
    {
        return RawDepths(objects,
                         draws)[size_t(kDepthFrameSize / 2 - 3) * kDepthFrameSize + kDepthFrameSize / 2 + 4];
    };
    EXPECT_LT(boxDepth({{kBox, GL_LEQUAL, 0.2f}}) + 0.05f, boxDepth({{kBox}}));
    EXPECT_LT(boxDepth({{kBox}}) + 0.01f, boxDepth({{kWall}}));
    RenderBufferManager::Get().Cleanup();
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        Object::DeleteObject(*it);
}
}
}
