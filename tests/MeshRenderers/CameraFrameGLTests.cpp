// A camera's whole frame on the OpenGL ES 3.0 device into the scene framebuffer: a six-sided sky,
// an unlit cube, an ambient-lit sphere and a transparent plane, without fog and with linear and
// exponential fog. Each frame reads back within 1/255 of the same meshes drawn with raw GL, the
// test's own GLSL and GLM matrices; through a device client it is bit-identical to the direct one.

#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/MeshRenderers/LineRenderer.h"
#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/BuiltinTextures.h"
#include "Runtime/MeshTexture/Cubemap.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/Flare.h"
#include "Runtime/Rendering/FlareLayer.h"
#include "Runtime/Rendering/FlareManager.h"
#include "Runtime/Rendering/HaloManager.h"
#include "Runtime/Rendering/LensFlare.h"
#include "Runtime/Rendering/ImageFilters.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/Projector.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "tests/GfxDevice/GLES20Scene.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/GfxDevice/GLESTestContext.h"
#include "tests/Support/RawDiffuseReference.h"
#include "tests/Support/DefaultShaderLoaded.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tools/ContentWriter/ContentShaders.h"
#include "tools/PrimitiveMeshes/PrimitiveMeshes.h"
#include "tests/Support/LogCapture.h"

#include <GLES3/gl3.h>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ovrintest
{
namespace
{
struct FogCase
{
    const char* name;
    bool fog;
    int mode;
};
const FogCase kFogCases[] = {{"no fog", false, 3}, {"linear fog", true, 1}, {"exponential fog", true, 2}};
constexpr float kFogStart = 2.0f, kFogEnd = 9.0f, kFogDensity = 0.15f;
const float kFogColor[4] = {0.5f, 0.5f, 0.6f, 1.0f};
const float kAmbient[4] = {0.6f, 0.4f, 0.8f, 1.0f};
const float kSkyColors[6][3] = {{0.9f, 0.1f, 0.1f}, {0.1f, 0.9f, 0.1f}, {0.1f, 0.1f, 0.9f},
                                {0.9f, 0.9f, 0.1f}, {0.1f, 0.9f, 0.9f}, {0.9f, 0.1f, 0.9f}};

struct Shape
{
    std::vector<glm::vec3> positions;
    std::vector<uint16_t> indices;
};

Shape CubeShape()
{
    Shape shape;
    for (int face = 0; face < 6; ++face)
    {
        const int axis = face / 2;
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        const uint16_t base = uint16_t(shape.positions.size());
        for (int corner = 0; corner < 4; ++corner)
        {
            glm::vec3 p(0.0f);
            p[axis] = sign;
            p[(axis + 1) % 3] = corner == 0 || corner == 3 ? -1.0f : 1.0f;
            p[(axis + 2) % 3] = corner < 2 ? -1.0f : 1.0f;
            shape.positions.push_back(p * 0.4f);
        }
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            shape.indices.push_back(uint16_t(base + i));
    }
    return shape;
}

Shape SphereShape()
{
    Shape shape;
    const int rings = 6, segments = 8;
    for (int r = 0; r <= rings; ++r)
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = float(r) / rings * 3.1415927f, phi = float(s) / segments * 6.2831853f;
            shape.positions.push_back(glm::vec3(0.5f) * glm::vec3(std::sin(theta) * std::cos(phi),
                                                                  std::cos(theta),
                                                                  std::sin(theta) * std::sin(phi)));
        }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            for (uint16_t i : {a, b, uint16_t(a + 1), uint16_t(a + 1), b, uint16_t(b + 1)})
                shape.indices.push_back(i);
        }
    return shape;
}

Shape PlaneShape()
{
    return {{{-0.8f, -0.3f, 0}, {0.8f, -0.3f, 0}, {0.8f, 0.3f, 0}, {-0.8f, 0.3f, 0}}, {0, 1, 2, 0, 2, 3}};
}

struct SceneObject
{
    Shape shape;
    glm::vec3 position;
    float color[4];
    bool lit;
    bool transparent;
};

std::vector<SceneObject> SceneObjects()
{
    return {{CubeShape(), {-0.6f, 0.2f, 4.0f}, {0.9f, 0.3f, 0.2f, 1.0f}, false, false},
            {SphereShape(), {0.6f, 0.1f, 6.0f}, {0.5f, 0.9f, 0.4f, 1.0f}, true, false},
            {PlaneShape(), {0.0f, -0.45f, 3.0f}, {0.2f, 0.3f, 1.0f, 0.5f}, false, true}};
}

// The test's own shader text: a colour, times twice the ambient light when lit (the device holds
// it halved), fogged by the device's patch, blended when transparent.
std::string ObjectShader(bool lit, bool transparent)
{
    const std::string colour = lit ? "_Color * glstate_lightmodel_ambient * 2.0" : "_Color";
    const std::string binds =
        std::string("Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] Vector 5 [_Color]") +
        (lit ? " Vector 6 [glstate_lightmodel_ambient]" : "");
    const std::string ambient = lit ? "uniform lowp vec4 glstate_lightmodel_ambient;\n" : "";
    std::string text =
        "Shader \"Test/Object\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Tags { "
        "\"Queue\" = \"" +
        std::string(transparent ? "Transparent" : "Geometry") + "\" } Pass { Tags { \"LightMode\" = \"" +
        (lit ? "ForwardBase" : "Always") + "\" } Cull Off " +
        (transparent ? "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off " : "") + "Program \"vp\" { ";
    text += "SubProgram \"gles \" { " + binds +
            " \"!!GLES\n#ifdef VERTEX\nattribute highp vec4 _glesVertex;\nuniform highp mat4 "
            "glstate_matrix_mvp;\n"
            "void main () { gl_Position = (glstate_matrix_mvp * _glesVertex); }\n#endif\n#ifdef FRAGMENT\n"
            "uniform lowp vec4 _Color;\n" +
            ambient + "void main () { gl_FragData[0] = " + colour + "; }\n#endif\n\" } ";
    text += "SubProgram \"gles3 \" { " + binds +
            " \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 "
            "glstate_matrix_mvp;\n"
            "void main () { gl_Position = (glstate_matrix_mvp * _glesVertex); }\n#endif\n#ifdef FRAGMENT\n"
            "uniform lowp vec4 _Color;\n" +
            ambient + "out lowp vec4 _glesFragColor;\nvoid main () { _glesFragColor = " + colour +
            "; }\n#endif\n\" } ";
    return text + "} } } Fallback Off }";
}

// Six fixed-function faces in the sky's face order, never fogged.
std::string SkyShader()
{
    std::string text = "Shader \"Test/Sky\" { SubShader { Tags { \"Queue\" = \"Background\" } ";
    for (const auto& c : kSkyColors)
        text += "Pass { ZWrite Off Cull Off Fog { Mode Off } Color (" + std::to_string(c[0]) + ", " +
                std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", 1) } ";
    return text + "} }";
}

const glm::mat4 kView = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1));
glm::mat4 Projection(float nearPlane)
{
    return glm::perspective(glm::radians(60.0f), 1.0f, nearPlane, 1000.0f);
}

// The sky's cube: corners of the six faces as the engine draws them.
const float kSkyCorners[6][4][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}};

// The frame in raw ES 3.0 calls: opaque objects, the sky, then the transparent plane.
std::vector<uint8_t> RawFrame(const FogCase& fogCase, unsigned framebuffer, bool es2 = false)
{
    const std::string vertex =
        std::string(es2 ? "attribute vec4 p;\nvarying float f;\n"
                        : "#version 300 es\nin vec4 p;\nout float f;\n") +
        "uniform mat4 mvp;\nuniform vec4 fogParams;\nuniform int fogMode;\n"
        "void main() {\n  gl_Position = mvp * p;\n  f = 1.0;\n"
        "  if (fogMode == 1) f = clamp(fogParams.z * gl_Position.z + fogParams.w, 0.0, 1.0);\n"
        "  if (fogMode == 2) f = clamp(exp2(-fogParams.y * gl_Position.z), 0.0, 1.0);\n}\n";
    const std::string fragment =
        std::string(es2 ? "precision highp float;\nvarying float f;\n#define o gl_FragColor\n"
                        : "#version 300 es\nprecision highp float;\nin float f;\nout vec4 o;\n") +
        "uniform vec4 c;\nuniform vec4 fogColor;\nvoid main() { o = vec4(mix(fogColor.rgb, c.rgb, f), c.a); "
        "}\n";
    std::string error;
    const GLuint program = LinkTestProgram(vertex.c_str(), fragment.c_str(), error);
    EXPECT_NE(program, 0u) << error;
    BeginRawFrame(framebuffer, kSceneSize, kSceneSize, glm::vec4(0, 0, 0, 1));
    glUseProgram(program);
    const GLint location = glGetAttribLocation(program, "p");
    glEnableVertexAttribArray(GLuint(location));
    const int mode = fogCase.fog ? fogCase.mode : 0;
    const float range = kFogEnd - kFogStart;
    const float fogParams[4] = {kFogDensity * 1.2011224f, kFogDensity * 1.442695f, -1.0f / range,
                                kFogEnd / range};
    glUniform4fv(glGetUniformLocation(program, "fogParams"), 1, fogParams);
    glUniform4fv(glGetUniformLocation(program, "fogColor"), 1, kFogColor);
    auto draw = [&](const glm::mat4& mvp, const float color[4], const void* positions,
                    const uint16_t* indices, int count, int fog)
    {
        glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
        glUniform4fv(glGetUniformLocation(program, "c"), 1, color);
        glUniform1i(glGetUniformLocation(program, "fogMode"), fog);
        glVertexAttribPointer(GLuint(location), 3, GL_FLOAT, GL_FALSE, 12, positions);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_SHORT, indices);
    };
    const std::vector<SceneObject> objects = SceneObjects();
    auto drawObject = [&](const SceneObject& object)
    {
        float color[4];
        for (int i = 0; i < 4; ++i)
            color[i] = object.lit && i < 4 ? object.color[i] * kAmbient[i] : object.color[i];
        const glm::mat4 mvp = Projection(0.3f) * kView * glm::translate(glm::mat4(1.0f), object.position);
        draw(mvp, color, object.shape.positions.data(), object.shape.indices.data(),
             int(object.shape.indices.size()), mode);
    };
    for (const SceneObject& object : objects)
        if (!object.transparent)
            drawObject(object);
    // The sky: scaled around the camera, its far plane pushed to infinity.
    glm::mat4 skyProjection = Projection(0.003f);
    skyProjection[2][2] = -0.99999899f;
    skyProjection[2][3] = -1.0f;
    skyProjection[3][2] = -1.9999990f * 0.003f;
    const glm::mat4 skyMVP = skyProjection * kView * glm::scale(glm::mat4(1.0f), glm::vec3(10000.0f));
    glDepthMask(GL_FALSE);
    const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
    for (int face = 0; face < 6; ++face)
    {
        const float color[4] = {kSkyColors[face][0], kSkyColors[face][1], kSkyColors[face][2], 1.0f};
        draw(skyMVP, color, kSkyCorners[face], quad, 6, 0);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const SceneObject& object : objects)
        if (object.transparent)
            drawObject(object);
    std::vector<uint8_t> frame(size_t(kSceneSize) * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    // Nothing of the peer's state may reach the device's next frame.
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthMask(GL_TRUE);
    glDisableVertexAttribArray(GLuint(location));
    glUseProgram(0);
    glDeleteProgram(program);
    return frame;
}

// The largest difference of any channel of any pixel.
int LargestDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? largest : 256;
}

// How the cube gets its colour: from its material, or (with a block) from a property block laid
// over a material of another colour.
struct CubeColor
{
    bool fromBlock = false;
    float color[4] = {0, 0, 0, 0};
};

// Builds the scene on the device (programs and buffers are the device's), renders one frame
// through the render manager, reads it back and destroys the scene.
std::vector<uint8_t> DrawEngineFrame(GfxDevice& device, const FogCase& fogCase, GfxDeviceClient* client,
                                     std::vector<uint8_t> (*read)(), const CubeColor* cube = nullptr)
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
        owned.push_back(settings);
        settings->Reset();
        settings->m_Fog = fogCase.fog;
        settings->m_FogMode = fogCase.mode;
        settings->m_LinearFogStart = kFogStart;
        settings->m_LinearFogEnd = kFogEnd;
        settings->m_FogDensity = kFogDensity;
        settings->m_FogColor = ColorRGBAf(kFogColor[0], kFogColor[1], kFogColor[2], kFogColor[3]);
        settings->m_AmbientLight = ColorRGBAf(kAmbient[0], kAmbient[1], kAmbient[2], kAmbient[3]);
        SetGameManagerSlot(kRenderSettingsSlot, settings);
        settings->ApplyFog();

        auto makeMaterial = [&](const std::string& text)
        {
            Shader* shader = CreateObjectFromCode<Shader>();
            EXPECT_TRUE(shader->SetScript(text)) << text;
            Material* material = Material::CreateMaterialForShader(shader, 0);
            owned.push_back(material);
            owned.push_back(shader);
            return material;
        };
        settings->SetSkyboxMaterial(makeMaterial(SkyShader()));
        GameObject& cameraObject = scene.MakeActive("Camera");
        Camera& camera = scene.AddComponent<Camera>(cameraObject);
        camera.SetClearFlags(kCameraClearSkybox);
        camera.SetRenderingPathSetting(kRenderPathForward);
        bool first = true;
        for (const SceneObject& object : SceneObjects())
        {
            const bool isCube = first;
            first = false;
            Mesh* mesh = CreateObjectFromCode<Mesh>();
            owned.push_back(mesh);
            std::vector<Vector3f> positions;
            for (const glm::vec3& p : object.shape.positions)
                positions.emplace_back(p.x, p.y, p.z);
            mesh->SetVertices(positions.data(), uint32_t(positions.size()));
            std::vector<uint32_t> indices(object.shape.indices.begin(), object.shape.indices.end());
            EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
            Material* material = makeMaterial(ObjectShader(object.lit, object.transparent));
            const float* color = isCube && cube != nullptr && !cube->fromBlock ? cube->color : object.color;
            material->SetColor(Fragmora::PropertyID("_Color"),
                               ColorRGBAf(color[0], color[1], color[2], color[3]));
            GameObject& gameObject = scene.MakeActive("Object");
            gameObject.FindTransform()->SetLocalPosition(
                Vector3f(object.position.x, object.position.y, object.position.z));
            MeshFilter& filter = scene.AddComponent<MeshFilter>(gameObject);
            MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
            filter.SetSharedMesh(PPtr<Mesh>(mesh));
            renderer.SetMaterialCount(1);
            renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
            if (isCube && cube != nullptr && cube->fromBlock)
            {
                const float* c = cube->color;
                renderer.GetPropertyBlockForEdit().AddColor(Fragmora::PropertyID("_Color"),
                                                            ColorRGBAf(c[0], c[1], c[2], c[3]));
                renderer.ComputePropertyBlockHash();
            }
        }
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        if (client != nullptr)
            client->AcquireThreadOwnership();
        frame = read();
        if (client != nullptr)
            client->ReleaseThreadOwnership();
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    return frame;
}

class CameraFrameGL : public GLES30SceneTest
{
protected:
    void SetUp() override
    {
        StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        m_Build = CreateObjectFromCode<BuildSettings>();
        m_Build->enableDynamicBatching = true;
        SetGameManagerSlot(kBuildSettingsSlot, m_Build);
        RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSceneSize), float(kSceneSize)));
    }
    void TearDown() override
    {
        SetGameManagerSlot(kBuildSettingsSlot, nullptr);
        Object::DeleteObject(m_Build);
        // A frame through a device client leaves the client current: the scene's device goes in
        // the base tear-down.
        SetCurrentGfxDevice(m_Device);
        GLES30SceneTest::TearDown();
    }

    std::vector<uint8_t> EngineFrame(GfxDevice& device, const FogCase& fogCase,
                                     GfxDeviceClient* client = nullptr, const CubeColor* cube = nullptr)
    {
        return DrawEngineFrame(device, fogCase, client, &GLES30SceneTest::ReadFrame, cube);
    }

    BuildSettings* m_Build = nullptr;
};

// Lit frames: a sphere and a plane in a two-pass material, the base pass lit by the ambient light
// and the main directional light, the additive pass by an important point light. The test's own
// lighting terms: colour times (twice the halved ambient plus the light colour times N.L), and for
// the point light N.L times a falloff reaching 0 at its range, in light-texture units.
const float kLitColor[4] = {0.9f, 0.6f, 0.3f, 1.0f};
const float kLitAmbient[4] = {0.2f, 0.2f, 0.25f, 1.0f};
const glm::vec3 kSunColor(1.0f, 0.9f, 0.7f), kLampColor(0.4f, 0.9f, 1.0f), kLampPosition(0.5f, 0.4f, 3.8f);
constexpr float kSunIntensity = 0.8f, kLampIntensity = 1.2f, kLampRange = 2.5f;
const glm::quat kSunTurn = glm::normalize(glm::quat(0.92f, 0.25f, -0.3f, 0.05f));

// The lit shader's text in the dialect of one device: GLSL ES 3.00 for "gles3", 1.00 for "gles".
std::string LitProgramText(bool es2, bool additive)
{
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out", varyingIn = es2 ? "varying" : "in";
    const std::string vertex =
        in + " highp vec4 _glesVertex;\n" + in + " highp vec3 _glesNormal;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "uniform highp mat4 _Object2World;\n" + out + " highp vec3 n;\n" + out + " highp vec3 w;\n"
        "void main () { gl_Position = glstate_matrix_mvp * _glesVertex; w = (_Object2World * _glesVertex).xyz;"
        " n = (_Object2World * vec4(_glesNormal, 0.0)).xyz; }\n";
    const std::string target = es2 ? "gl_FragData[0]" : "o";
    const std::string common = varyingIn + " highp vec3 n;\n" + varyingIn +
                               " highp vec3 w;\nuniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
                               "uniform highp vec4 _LightColor0;\n" + (es2 ? "" : "out lowp vec4 o;\n");
    const std::string fragment =
        additive ? common + "uniform highp mat4 _LightMatrix0;\nvoid main () { highp vec3 l = (_LightMatrix0 * "
                            "vec4(w, 1.0)).xyz; highp float f = clamp(1.0 - dot(l, l), 0.0, 1.0); highp float d = "
                            "max(0.0, dot(normalize(n), normalize(_WorldSpaceLightPos0.xyz - w))); " +
                            target + " = vec4(_Color.rgb * _LightColor0.rgb * d * f * f, 0.0); }\n"
                 : common + "uniform highp vec4 glstate_lightmodel_ambient;\nvoid main () { highp float d = "
                            "max(0.0, dot(normalize(n), _WorldSpaceLightPos0.xyz)); " +
                            target + " = vec4(_Color.rgb * (glstate_lightmodel_ambient.rgb * 2.0 + "
                                     "_LightColor0.rgb * d), _Color.a); }\n";
    return std::string(es2 ? "\"!!GLES\n" : "\"!!GLES3#version 300 es\n") + "#ifdef VERTEX\n" + vertex +
           "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n\"";
}

std::string LitShader()
{
    auto program = [&](bool additive)
    {
        return "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"normal\" Normal " +
               LitProgramText(true, additive) + " } SubProgram \"gles3 \" { Bind \"vertex\" Vertex Bind \"normal\" "
               "Normal " + LitProgramText(false, additive) + " } } ";
    };
    return "Shader \"Test/Lit\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Tags { "
           "\"LightMode\" = \"ForwardBase\" } Cull Off " +
           program(false) + "} Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZWrite Off Blend One One " +
           program(true) + "} } Fallback Off }";
}

struct LitObject
{
    Shape shape;
    std::vector<glm::vec3> normals;
    glm::vec3 position;
};

std::vector<LitObject> LitObjects()
{
    LitObject sphere{SphereShape(), {}, {-0.2f, 0.1f, 4.5f}};
    for (const glm::vec3& p : sphere.shape.positions)
        sphere.normals.push_back(glm::normalize(p));
    LitObject plane{PlaneShape(), std::vector<glm::vec3>(4, glm::vec3(0, 0, -1)), {0.3f, -0.35f, 4.0f}};
    return {sphere, plane};
}

// The same frame in raw ES 3.0 calls: every base pass, then every additive pass.
std::vector<uint8_t> RawLitFrame(unsigned framebuffer, bool withLamp, bool es2 = false)
{
    const std::string head = es2 ? "" : "#version 300 es\n";
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out", varyingIn = es2 ? "varying" : "in";
    const std::string vertex = head + in + " vec4 p;\n" + in + " vec3 nIn;\nuniform mat4 mvp;\nuniform mat4 model;\n" +
                               out + " vec3 n;\n" + out + " vec3 w;\nvoid main() { gl_Position = mvp * p; w = (model * p).xyz;"
                               " n = (model * vec4(nIn, 0.0)).xyz; }\n";
    const std::string fragmentHead = head + "precision highp float;\n" + varyingIn + " vec3 n;\n" + varyingIn +
                                     " vec3 w;\nuniform vec4 c;\nuniform vec3 light;\n" +
                                     (es2 ? "#define o gl_FragColor\n" : "out vec4 o;\n");
    const std::string baseText = fragmentHead + "uniform vec3 toward;\nuniform vec3 ambient;\n"
                                 "void main() { float d = max(0.0, dot(normalize(n), toward));"
                                 " o = vec4(c.rgb * (ambient + light * d), c.a); }\n";
    const std::string addText = fragmentHead + "uniform vec3 lamp;\nuniform float range;\n"
                                "void main() { vec3 l = (w - lamp) / range; float f = clamp(1.0 - dot(l, l), 0.0, 1.0);"
                                " float d = max(0.0, dot(normalize(n), normalize(lamp - w)));"
                                " o = vec4(c.rgb * light * d * f * f, 0.0); }\n";
    const char* base = baseText.c_str();
    const char* add = addText.c_str();
    std::string error;
    const GLuint basePass = LinkTestProgram(vertex.c_str(), base, error);
    EXPECT_NE(basePass, 0u) << error;
    const GLuint addPass = LinkTestProgram(vertex.c_str(), add, error);
    EXPECT_NE(addPass, 0u) << error;
    BeginRawFrame(framebuffer, kSceneSize, kSceneSize, glm::vec4(0, 0, 0, 1));
    const std::vector<LitObject> objects = LitObjects();
    auto drawAll = [&](GLuint program)
    {
        glUseProgram(program);
        const GLint p = glGetAttribLocation(program, "p"), n = glGetAttribLocation(program, "nIn");
        glEnableVertexAttribArray(GLuint(p));
        glEnableVertexAttribArray(GLuint(n));
        for (const LitObject& object : objects)
        {
            const glm::mat4 model = glm::translate(glm::mat4(1.0f), object.position);
            const glm::mat4 mvp = Projection(0.3f) * kView * model;
            glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
            glUniformMatrix4fv(glGetUniformLocation(program, "model"), 1, GL_FALSE, glm::value_ptr(model));
            glUniform4fv(glGetUniformLocation(program, "c"), 1, kLitColor);
            glVertexAttribPointer(GLuint(p), 3, GL_FLOAT, GL_FALSE, 12, object.shape.positions.data());
            glVertexAttribPointer(GLuint(n), 3, GL_FLOAT, GL_FALSE, 12, object.normals.data());
            glDrawElements(GL_TRIANGLES, GLsizei(object.shape.indices.size()), GL_UNSIGNED_SHORT,
                           object.shape.indices.data());
        }
        glDisableVertexAttribArray(GLuint(p));
        glDisableVertexAttribArray(GLuint(n));
    };
    glUseProgram(basePass);
    const glm::vec3 toward = kSunTurn * glm::vec3(0, 0, -1);
    const glm::vec3 sun = kSunColor * kSunIntensity;
    const glm::vec3 ambient = glm::vec3(kLitAmbient[0], kLitAmbient[1], kLitAmbient[2]);
    glUniform3fv(glGetUniformLocation(basePass, "toward"), 1, glm::value_ptr(toward));
    glUniform3fv(glGetUniformLocation(basePass, "light"), 1, glm::value_ptr(sun));
    glUniform3fv(glGetUniformLocation(basePass, "ambient"), 1, glm::value_ptr(ambient));
    drawAll(basePass);
    if (withLamp)
    {
        glUseProgram(addPass);
        const glm::vec3 lamp = kLampColor * kLampIntensity;
        glUniform3fv(glGetUniformLocation(addPass, "lamp"), 1, glm::value_ptr(kLampPosition));
        glUniform3fv(glGetUniformLocation(addPass, "light"), 1, glm::value_ptr(lamp));
        glUniform1f(glGetUniformLocation(addPass, "range"), kLampRange);
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        drawAll(addPass);
    }
    std::vector<uint8_t> frame(size_t(kSceneSize) * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDepthMask(GL_TRUE);
    glUseProgram(0);
    glDeleteProgram(basePass);
    glDeleteProgram(addPass);
    return frame;
}

std::vector<uint8_t> ReadBoundFrame()
{
    std::vector<uint8_t> frame(size_t(kSceneSize) * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    return frame;
}

GfxDeviceClient* s_ReadingClient = nullptr;
// The frame read on this thread, which borrows the context from the client's render thread.
std::vector<uint8_t> ReadThroughClient()
{
    s_ReadingClient->AcquireThreadOwnership();
    std::vector<uint8_t> frame = ReadBoundFrame();
    s_ReadingClient->ReleaseThreadOwnership();
    return frame;
}

// The lit frames' render settings: no fog, the lit ambient colour; owned by the frame.
// A light on an active object of its own, reaching every layer.
Light& AddSceneLight(TestScene& scene, int type, const glm::vec3& position, const glm::quat& turn,
                     const glm::vec3& color, float intensity, int renderMode, float range)
{
    GameObject& object = scene.MakeActive("Light");
    object.FindTransform()->SetLocalPosition(Vector3f(position.x, position.y, position.z));
    object.FindTransform()->SetLocalRotation(Quaternionf(turn.x, turn.y, turn.z, turn.w));
    Light& light = scene.AddComponent<Light>(object);
    light.SetType(type);
    light.m_Color = ColorRGBAf(color.x, color.y, color.z, 1.0f);
    light.SetIntensity(intensity);
    light.SetRange(range);
    light.SetRenderMode(renderMode);
    light.SetCullingMask(~0u);
    return light;
}

void InstallLitRenderSettings(std::vector<Object*>& owned, const float (&ambient)[4] = kLitAmbient)
{
    RenderSettings* settings = CreateObjectFromCode<RenderSettings>();
    owned.push_back(settings);
    settings->Reset();
    settings->m_Fog = false;
    settings->m_AmbientLight = ColorRGBAf(ambient[0], ambient[1], ambient[2], ambient[3]);
    SetGameManagerSlot(kRenderSettingsSlot, settings);
    settings->ApplyFog();
}

// A forward camera at the origin clearing to black.
Camera& AddForwardCamera(TestScene& scene, int renderingPath = kRenderPathForward)
{
    Camera& camera = scene.AddComponent<Camera>(scene.MakeActive("Camera"));
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetRenderingPathSetting(renderingPath);
    return camera;
}

// An active object at the position drawing the shape (with its normals, when given) in the material.
MeshRenderer& AddMeshObject(TestScene& scene, std::vector<Object*>& owned, const Shape& shape,
                            const std::vector<glm::vec3>& normals, const glm::vec3& position, Material* material)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    owned.push_back(mesh);
    std::vector<Vector3f> positions, meshNormals;
    for (const glm::vec3& p : shape.positions)
        positions.emplace_back(p.x, p.y, p.z);
    for (const glm::vec3& n : normals)
        meshNormals.emplace_back(n.x, n.y, n.z);
    mesh->SetVertices(positions.data(), uint32_t(positions.size()));
    if (!meshNormals.empty())
        mesh->SetNormals(meshNormals.data(), uint32_t(meshNormals.size()));
    std::vector<uint32_t> indices(shape.indices.begin(), shape.indices.end());
    EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
    GameObject& gameObject = scene.MakeActive("Object");
    gameObject.FindTransform()->SetLocalPosition(Vector3f(position.x, position.y, position.z));
    scene.AddComponent<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
    MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
    return renderer;
}

// The material the lit frames' camera filter blits its picture with (null: a plain copy).
Material* s_FrameFilterMaterial = nullptr;
void BlitFrameFilter(Behaviour&, Object* source, Object* destination)
{
    auto* from = static_cast<RenderTexture*>(source);
    auto* to = static_cast<RenderTexture*>(destination);
    if (s_FrameFilterMaterial != nullptr)
        ImageFilters::Blit(from, to, s_FrameFilterMaterial, -1, true);
    else
        ImageFilters::BlitCopy(from, to);
}

// With filtered, the camera's picture goes through a filter of BlitFrameFilter.
std::vector<uint8_t> DrawLitEngineFrame(GfxDevice& device, bool withLamp, std::vector<uint8_t> (*read)(),
                                        bool filtered = false)
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(LitShader()));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(kLitColor[0], kLitColor[1], kLitColor[2], kLitColor[3]));
        owned.push_back(material);
        owned.push_back(shader);
        Camera& camera = AddForwardCamera(scene);
        if (filtered)
        {
            // A light stands in for the script behaviour that would own the filter.
            Light& behaviour = scene.AddComponent<Light>(*camera.GetGameObjectPtr());
            behaviour.SetEnabled(false);
            camera.AddImageFilter({&behaviour, &BlitFrameFilter, false, false});
        }
        auto addLight = [&](int type, const glm::vec3& position, const glm::quat& turn, const glm::vec3& color,
                            float intensity, int renderMode)
        {
            Light& light = AddSceneLight(scene, type, position, turn, color, intensity, renderMode, kLampRange);
            light.RefreshDerivedState();
            light.RefreshTransformCache();
        };
        addLight(kLightDirectional, glm::vec3(0.0f), kSunTurn, kSunColor, kSunIntensity, kLightRenderAuto);
        if (withLamp)
            addLight(kLightPoint, kLampPosition, glm::quat(1, 0, 0, 0), kLampColor, kLampIntensity,
                     kLightRenderImportant);
        for (const LitObject& object : LitObjects())
            AddMeshObject(scene, owned, object.shape, object.normals, object.position, material);
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        frame = read();
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    return frame;
}

// The platform's side of the render thread's hand-over: the test's context.
GLESContext* s_FrameContext = nullptr;
void MakeFrameContextCurrent()
{
    SetCurrentGLESContext(s_FrameContext);
}
void ClearFrameContext()
{
    SetCurrentGLESContext(nullptr);
}

TEST_F(CameraFrameGL, FramesWithSkyFogAndAmbientReadBackAsRawGLAndThroughTheClientAsDrawnDirectly)
{
    s_FrameContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeFrameContextCurrent, ClearFrameContext, nullptr});
    Pixel unfoggedSphere = {};
    for (const FogCase& fogCase : kFogCases)
    {
        SCOPED_TRACE(fogCase.name);
        const std::vector<uint8_t> drawn = EngineFrame(*m_Device, fogCase);
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(threaded ? "render thread" : "client on this thread");
            std::vector<uint8_t> throughClient;
            {
                GfxDeviceClient client(threaded, 0, nullptr);
                client.AttachExistingDevice(m_Device);
                throughClient = EngineFrame(client, fogCase, &client);
            }
            ASSERT_EQ(drawn.size(), throughClient.size());
            EXPECT_EQ(std::memcmp(drawn.data(), throughClient.data(), drawn.size()), 0);
        }
        const std::vector<uint8_t> peer = RawFrame(fogCase, m_Framebuffer);
        m_Device->InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
        // The sky's +z face fills the corners; the sphere covers the pixel right of the centre, fogged
        // apart from the frame without fog.
        ExpectNear(At(drawn, 0, kSceneSize - 1), {230, 26, 26, 255}, "sky");
        const Pixel sphere = At(drawn, 9, 8);
        EXPECT_NE(sphere, At(drawn, 0, kSceneSize - 1));
        if (!fogCase.fog)
            unfoggedSphere = sphere;
        else
            EXPECT_NE(sphere, unfoggedSphere);
    }
}

TEST_F(CameraFrameGL, ObjectsUnderADirectionalAndAPointLightReadBackAsRawGL)
{
    for (bool withLamp : {false, true})
    {
        SCOPED_TRACE(withLamp ? "directional and point light" : "directional light");
        const std::vector<uint8_t> drawn = DrawLitEngineFrame(*m_Device, withLamp, &GLES30SceneTest::ReadFrame);
        const std::vector<uint8_t> peer = RawLitFrame(m_Framebuffer, withLamp);
        m_Device->InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
        for (bool threaded : {false, true})
        {
            SCOPED_TRACE(threaded ? "render thread" : "client on this thread");
            s_FrameContext = GetCurrentGLESContext();
            SetGfxDevicePlatformHooks({nullptr, nullptr, MakeFrameContextCurrent, ClearFrameContext, nullptr});
            std::vector<uint8_t> throughClient;
            {
                GfxDeviceClient client(threaded, 0, nullptr);
                client.AttachExistingDevice(m_Device);
                s_ReadingClient = &client;
                throughClient = DrawLitEngineFrame(client, withLamp, &ReadThroughClient);
                s_ReadingClient = nullptr;
            }
            EXPECT_EQ(throughClient, drawn);
        }
        if (withLamp)
        {
            // The lamp brightens the sphere near it.
            const std::vector<uint8_t> sunOnly = DrawLitEngineFrame(*m_Device, false, &GLES30SceneTest::ReadFrame);
            m_Device->InvalidateState();
            EXPECT_GT(LargestDifference(drawn, sunOnly), 8);
        }
    }
}

// A camera filter that inverts the colours gives the frame drawn without it, inverted; one that
// copies with "Hidden/BlitCopy" gives it unchanged.
TEST_F(CameraFrameGL, ACameraFilterInvertsTheFrameAndTheBlitCopyKeepsIt)
{
    const char* copyText = FindContentShaderText("Internal-BlitCopy.shader");
    ASSERT_NE(copyText, nullptr);
    Shader* copy = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(copy->SetScript(copyText));
    EXPECT_STREQ(copy->GetName(), "Hidden/BlitCopy");
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(copy, "Hidden/BlitCopy");
    Shader* invert = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(invert->SetScript("Shader \"Invert\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } "
                                  "SubShader { Pass { ZTest Always Cull Off ZWrite Off Fog { Mode Off } "
                                  "SetTexture [_MainTex] { combine one - texture } } } }"));
    Material* inverting = Material::CreateMaterialForShader(invert, 0);

    const std::vector<uint8_t> plain = DrawLitEngineFrame(*m_Device, true, &GLES30SceneTest::ReadFrame);
    m_Device->InvalidateState();
    s_FrameFilterMaterial = nullptr;
    const std::vector<uint8_t> copied = DrawLitEngineFrame(*m_Device, true, &GLES30SceneTest::ReadFrame, true);
    m_Device->InvalidateState();
    s_FrameFilterMaterial = inverting;
    const std::vector<uint8_t> inverted = DrawLitEngineFrame(*m_Device, true, &GLES30SceneTest::ReadFrame, true);
    m_Device->InvalidateState();
    s_FrameFilterMaterial = nullptr;
    EXPECT_LE(LargestDifference(copied, plain), 1);
    ASSERT_EQ(inverted.size(), plain.size());
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        if (i % 4 != 3)
            worst = std::max(worst, std::abs(int(inverted[i]) - (255 - int(plain[i]))));
    EXPECT_LE(worst, 1);
    EXPECT_GT(LargestDifference(inverted, plain), 100);

    // The pool's textures hold this device's surfaces.
    RenderBufferManager::Get().Cleanup();
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(inverting);
    Object::DeleteObject(invert);
    Object::DeleteObject(mapper);
    Object::DeleteObject(copy);
}

// The built-in shader of that file, found by the script mapper under its own name.
Shader* MapBuiltinShader(ScriptMapper& mapper, const char* file, const char* name)
{
    const char* text = FindContentShaderText(file);
    EXPECT_NE(text, nullptr);
    if (text == nullptr)
        return nullptr;
    Shader* shader = CreateObjectFromCode<Shader>();
    EXPECT_TRUE(shader->SetScript(text));
    EXPECT_STREQ(shader->GetName(), name);
    mapper.AddShader(shader, name);
    return shader;
}

// With the built-in shader, a lens flare adds its element's colour, over the flare texture, around
// the pixel its source projects to; the rest of the cleared target stays black. The texture is white
// but for its first texel, which only a quad drawn without its texture coordinates reads everywhere.
TEST_F(CameraFrameGL, TheBuiltinFlareShaderAddsTheElementsColourWhereTheSourceProjects)
{
    std::vector<Object*> owned;
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* flareShader = MapBuiltinShader(*mapper, "Internal-Flare.shader", "Hidden/Internal-Flare");
    ASSERT_NE(flareShader, nullptr);
    owned.push_back(flareShader);
    Texture2D* image = CreateObjectFromCode<Texture2D>();
    owned.push_back(image);
    ASSERT_TRUE(image->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, 0));
    std::memset(image->GetRawImageData(0), 255, 4 * 4 * 4);
    std::memset(image->GetRawImageData(0), 0, 3); // texel (0, 0) black
    image->SetFilterMode(0);
    image->SetWrapMode(1);
    image->UpdateImageData();
    Flare* flare = CreateObjectFromCode<Flare>();
    owned.push_back(flare);
    flare->Reset();
    flare->m_FlareTexture = PPtr<Texture>(image);
    flare->m_TextureLayout = 2; // the whole texture
    flare->m_UseFog = false;
    FlareElement& element = flare->m_Elements[0];
    element.m_Size = 20.0f; // half size 1 at depth 5
    element.m_Color = ColorRGBAf(1.0f, 0.5f, 0.25f, 0.0f);
    element.m_UseLightColor = false;
    element.m_Zoom = false;

    const Vector3f flareSource(1.2f, -0.6f, 5.0f);
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        Camera& camera = AddForwardCamera(scene);
        FlareManager::Get().Clear();
        scene.AddComponent<FlareLayer>(*camera.GetGameObjectPtr()).AddToManager();
        GameObject& source = scene.MakeActive("Source");
        source.FindTransform()->SetPosition(flareSource);
        LensFlare& lensFlare = scene.AddComponent<LensFlare>(source);
        lensFlare.m_Flare = PPtr<Flare>(flare);
        lensFlare.AddToManager(); // outside play mode one frame fades it fully in

        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        m_Device->FinishRendering();
        const std::vector<uint8_t> frame = ReadFrame();
        EXPECT_EQ((*FlareManager::Get().FindBrightness(camera))[size_t(lensFlare.GetFlareSlot())], 1.0f);
        const Vector3f viewport = camera.WorldToViewportPoint(flareSource);
        const int x = int(viewport.x * kSceneSize), y = int(viewport.y * kSceneSize);
        ExpectNear(At(frame, x, y), {255, 128, 64, 255}, "flare centre");
        // The quad's half size of 1 at depth 5 spans about 2.8 pixels each way.
        ExpectNear(At(frame, x + 2, y - 2), {255, 128, 64, 255}, "flare corner");
        ExpectNear(At(frame, x - 5, y + 5), {0, 0, 0, 255}, "beside the flare");
        ExpectNear(At(frame, 0, kSceneSize - 1), {0, 0, 0, 255}, "target corner");
        lensFlare.RemoveFromManager();
    }
    FlareManager::Get().Clear();
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    for (Object* object : owned)
        Object::DeleteObject(object);
}

// A bilinear, clamped read of a square single-channel texture at (u, v), as a share of full scale.
float SampleBilinear(const uint8_t* texels, int size, float u, float v)
{
    const float x = u * float(size) - 0.5f, y = v * float(size) - 0.5f;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const float fx = x - float(x0), fy = y - float(y0);
    auto texel = [&](int tx, int ty)
    { return float(texels[std::clamp(ty, 0, size - 1) * size + std::clamp(tx, 0, size - 1)]) / 255.0f; };
    const float bottom = texel(x0, y0) * (1 - fx) + texel(x0 + 1, y0) * fx;
    const float top = texel(x0, y0 + 1) * (1 - fx) + texel(x0 + 1, y0 + 1) * fx;
    return bottom * (1 - fy) + top * fy;
}

// The share of a halo's colour the built-in halo shader adds at a pixel, for a halo of size s on the
// 60° camera's axis at depth d, over the falloff texture's texels. The disc is a square pyramid, its
// rim at depth d and its apex pulled 0.333 s toward the camera; its texture coordinates run from 0 to
// 1 across the rim, nothing is drawn past it.
float HaloGlowAt(int x, int y, float d, float s, const uint8_t* falloff, int falloffSize)
{
    const float focal = 1.0f / std::tan(glm::radians(30.0f));
    const float nx = (float(x) + 0.5f) / (kSceneSize / 2) - 1.0f,
                ny = (float(y) + 0.5f) / (kSceneSize / 2) - 1.0f;
    // Depth of the pyramid where the pixel's ray meets it: d - 0.333 (s - the max-norm offset).
    const float depth = (d - 0.333f * s) / (1.0f - 0.333f * std::max(std::abs(nx), std::abs(ny)) / focal);
    const float rx = nx * depth / focal / s, ry = ny * depth / focal / s;
    if (std::max(std::abs(rx), std::abs(ry)) > 1.0f)
        return 0.0f;
    return SampleBilinear(falloff, falloffSize, 0.5f + 0.5f * rx, 0.5f + 0.5f * ry);
}

// With the built-in shader, a point light's halo adds its colour over black, fully at the light's
// projected centre, fading with the render settings' falloff texture to nothing at its size.
TEST_F(CameraFrameGL, TheBuiltinHaloShaderAddsTheLightsColourFadingOutwardFromItsCentre)
{
    SetCurrentGfxDevice(m_Device);
    CreateBuiltinTextures(); // the default falloff
    AssignBuiltinTexturesToDevice();
    std::vector<Object*> owned;
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    Shader* haloShader = MapBuiltinShader(*mapper, "Internal-Halo.shader", "Hidden/Internal-Halo");
    ASSERT_NE(haloShader, nullptr);
    owned.push_back(haloShader);
    HaloManager* halos = CreateObjectFromCode<HaloManager>();
    SetGameManagerSlot(kHaloManagerSlot, halos);
    halos->AfterLoad(0);

    constexpr float kDepth = 10.0f, kRange = 4.0f;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        RenderSettings& settings = *GetRenderSettingsPtr();
        settings.m_HaloStrength = 1.0f; // the light's own colour and range
        settings.ApplyHaloTexture();
        AddForwardCamera(scene);
        Light& light = AddSceneLight(scene, kLightPoint, glm::vec3(0, 0, kDepth), glm::quat(1, 0, 0, 0),
                                     glm::vec3(1.0f, 0.5f, 0.25f), 1.0f, kLightRenderAuto, kRange);
        light.m_DrawHalo = true;
        light.UpdateHalo();
        ASSERT_EQ(halos->GetRecords().size(), 1u);
        EXPECT_EQ(halos->GetRecords()[0].color, ColorRGBA32(255, 128, 64, 255));
        EXPECT_EQ(halos->GetRecords()[0].size, kRange);

        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        m_Device->FinishRendering();
        frame = ReadFrame();
        light.RemoveFromManager();
    }
    // Every pixel against the model over the default falloff's texels.
    const Texture2D* falloff = Texture2D::GetBuiltinRadialFalloffTexture();
    ASSERT_NE(falloff, nullptr);
    ASSERT_EQ(falloff->GetTextureFormat(), kTexFormatAlpha8);
    int largest = 0;
    for (int y = 0; y < kSceneSize; ++y)
        for (int x = 0; x < kSceneSize; ++x)
        {
            const float glow =
                HaloGlowAt(x, y, kDepth, kRange, falloff->GetRawImageData(), falloff->GetDataWidth());
            const Pixel pixel = At(frame, x, y);
            const int expected[3] = {int(255 * glow + 0.5f), int(128 * glow + 0.5f), int(64 * glow + 0.5f)};
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(pixel[size_t(c)] - expected[c]));
        }
    EXPECT_LE(largest, 2);
    ExpectNear(At(frame, kSceneSize / 2, kSceneSize / 2), {252, 126, 63, 255}, "halo centre");
    EXPECT_GT(At(frame, 11, 8)[0], 100) << "halfway out, fading";
    EXPECT_LT(At(frame, 11, 8)[0], 240) << "halfway out, fading";
    ExpectNear(At(frame, 0, 0), {0, 0, 0, 255}, "well outside");
    ExpectNear(At(frame, kSceneSize - 1, kSceneSize / 2), {0, 0, 0, 255}, "past the rim");

    SetGameManagerSlot(kHaloManagerSlot, nullptr);
    Object::DeleteObject(halos);
    Object::DeleteObject(GetHaloMaterial()); // made over the shader that goes below
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    for (Object* object : owned)
        Object::DeleteObject(object);
    DestroyBuiltinTextures();
}

// A line renderer's ribbon, a strip of the dynamic buffer's own vertices, draws on the device: a
// line across the view at depth 5, one unit wide (about 2.8 pixels), covers the rows it crosses in
// its material's colour; the rows away from it keep the clear colour.
TEST_F(CameraFrameGL, ALineRenderersRibbonCoversTheRowsItCrosses)
{
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        AddForwardCamera(scene);
        Shader* shader = CreateObjectFromCode<Shader>();
        owned.push_back(shader);
        EXPECT_TRUE(shader->SetScript(
            "Shader \"Test/Line\" { SubShader { Pass { Cull Off Color (0.25, 0.5, 1, 1) } } }"));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        owned.push_back(material);
        LineRenderer& line = scene.AddComponent<LineRenderer>(scene.MakeActive("Line"));
        line.Reset();
        line.SetUseWorldSpace(true);
        line.SetPositions({Vector3f(-5, 0, 5), Vector3f(5, 0, 5)});
        line.SetWidth(1, 1);
        line.SetMaterialCount(1);
        line.SetMaterialAtIndex(PPtr<Material>(material), 0);
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        m_Device->FinishRendering();
        frame = ReadFrame();
    }
    for (int x : {0, 5, 10, kSceneSize - 1})
    {
        SCOPED_TRACE(x);
        ExpectNear(At(frame, x, kSceneSize / 2 - 1), {64, 128, 255, 255}, "below the line's middle");
        ExpectNear(At(frame, x, kSceneSize / 2), {64, 128, 255, 255}, "above the line's middle");
        ExpectNear(At(frame, x, kSceneSize / 2 + 3), {0, 0, 0, 255}, "above the line");
        ExpectNear(At(frame, x, kSceneSize / 2 - 4), {0, 0, 0, 255}, "below the line");
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
}

constexpr float kCastFieldOfView = 30.0f, kCastNear = 0.5f, kCastFar = 20.0f, kCastDepth = 4.0f;
const uint8_t kCastTexels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
const Shape kCastQuad = {{{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}}, {0, 1, 2, 0, 2, 3}};

// The projector's frame on the device (a client, when given, of the test's device), read back: a
// white quad, and a projector at the camera's place along its view with a narrower cone casting a
// 2 × 2 texture (red, green, blue, white; bilinear, clamped) through "Matrix [_Projector]" of an
// object-linear texture stage, multiplied onto the white.
std::vector<uint8_t> DrawProjectorFrame(GfxDevice& device, GfxDeviceClient* client,
                                        std::vector<uint8_t> (*read)())
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        AddForwardCamera(scene);
        Shader* white = CreateObjectFromCode<Shader>();
        owned.push_back(white);
        EXPECT_TRUE(white->SetScript(ObjectShader(false, false)));
        Material* plain = Material::CreateMaterialForShader(white, 0);
        owned.push_back(plain);
        AddMeshObject(scene, owned, kCastQuad, {}, glm::vec3(0, 0, kCastDepth), plain);

        Texture2D* cookie = CreateObjectFromCode<Texture2D>();
        owned.push_back(cookie);
        EXPECT_TRUE(cookie->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 0));
        std::memcpy(cookie->GetRawImageData(0), kCastTexels, sizeof(kCastTexels));
        cookie->SetFilterMode(1);
        cookie->SetWrapMode(1);
        cookie->UpdateImageData();
        Shader* cast = CreateObjectFromCode<Shader>();
        owned.push_back(cast);
        EXPECT_TRUE(cast->SetScript(
            "Shader \"Test/Cast\" { Properties { _ShadowTex (\"c\", 2D) = \"\" { TexGen ObjectLinear } } "
            "SubShader { Pass { ZWrite Off Cull Off Fog { Mode Off } Blend DstColor Zero Offset -1, -1 "
            "SetTexture [_ShadowTex] { combine texture Matrix [_Projector] } } } }"));
        Material* castMaterial = Material::CreateMaterialForShader(cast, 0);
        owned.push_back(castMaterial);
        castMaterial->SetTexture(Fragmora::PropertyID("_ShadowTex"), cookie);
        Projector& projector = scene.AddComponent<Projector>(scene.MakeActive("Projector"));
        projector.m_FieldOfView = kCastFieldOfView;
        projector.m_NearClipPlane = kCastNear;
        projector.m_FarClipPlane = kCastFar;
        projector.m_Material = PPtr<Material>(castMaterial);
        projector.AddToManager(); // again, at its material's queue

        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        if (client != nullptr)
            client->AcquireThreadOwnership();
        frame = read();
        if (client != nullptr)
            client->ReleaseThreadOwnership();
        projector.RemoveFromManager();
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    return frame;
}

// The projector's frame against raw GL drawing the quad white and again through the projector's
// matrix, the texture coordinate Translate(0.5, 0.5, 0) × P × Scale(1, 1, -1) × Scale(0.5, 0.5, 1)
// × W × world of each vertex, divided per pixel; through a device client it is bit-identical.
TEST_F(CameraFrameGL, AProjectorCastsItsTextureThroughItsMatrixAsRawGLAndThroughTheClient)
{
    s_FrameContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeFrameContextCurrent, ClearFrameContext, nullptr});
    const std::vector<uint8_t> frame = DrawProjectorFrame(*m_Device, nullptr, &GLES30SceneTest::ReadFrame);
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "render thread" : "client on this thread");
        std::vector<uint8_t> throughClient;
        {
            GfxDeviceClient client(threaded, 0, nullptr);
            client.AttachExistingDevice(m_Device);
            throughClient = DrawProjectorFrame(client, &client, &GLES30SceneTest::ReadFrame);
        }
        SetCurrentGfxDevice(m_Device);
        EXPECT_EQ(throughClient, frame);
    }
    m_Device->InvalidateState();

    // The peer: the quad white, then again through the projector's matrix.
    std::string error;
    const GLuint program = LinkTestProgram(
        "#version 300 es\nin vec4 p;\nuniform mat4 mvp;\nuniform mat4 projector;\nout vec4 t;\n"
        "void main() { gl_Position = mvp * p; t = projector * p; }\n",
        "#version 300 es\nprecision highp float;\nin vec4 t;\nuniform sampler2D cookie;\nuniform int "
        "projected;\n"
        "out vec4 o;\nvoid main() { o = projected == 1 ? texture(cookie, t.xy / t.w) : vec4(1.0); }\n",
        error);
    ASSERT_NE(program, 0u) << error;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, kCastTexels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    BeginRawFrame(m_Framebuffer, kSceneSize, kSceneSize, glm::vec4(0, 0, 0, 1));
    glUseProgram(program);
    const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, kCastDepth));
    const glm::mat4 mvp = Projection(0.3f) * kView * world;
    const glm::mat4 projectorMatrix =
        glm::translate(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 0.0f)) *
        glm::perspective(glm::radians(kCastFieldOfView), 1.0f, kCastNear, kCastFar) *
        glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) *
        glm::scale(glm::mat4(1.0f), glm::vec3(0.5f, 0.5f, 1.0f)) * world;
    glUniformMatrix4fv(glGetUniformLocation(program, "mvp"), 1, GL_FALSE, glm::value_ptr(mvp));
    glUniformMatrix4fv(glGetUniformLocation(program, "projector"), 1, GL_FALSE,
                       glm::value_ptr(projectorMatrix));
    const GLint location = glGetAttribLocation(program, "p");
    glEnableVertexAttribArray(GLuint(location));
    glVertexAttribPointer(GLuint(location), 3, GL_FLOAT, GL_FALSE, 12, kCastQuad.positions.data());
    glUniform1i(glGetUniformLocation(program, "projected"), 0);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kCastQuad.indices.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -1);
    glDepthMask(GL_FALSE);
    glUniform1i(glGetUniformLocation(program, "projected"), 1);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, kCastQuad.indices.data());
    std::vector<uint8_t> raw(size_t(kSceneSize) * kSceneSize * 4);
    glReadPixels(0, 0, kSceneSize, kSceneSize, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glDisable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisableVertexAttribArray(GLuint(location));
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteTextures(1, &texture);

    EXPECT_LE(LargestDifference(frame, raw), 1);
    ExpectNear(At(frame, 0, 0), {0, 0, 0, 255}, "beside the quad");
}

TEST_F(CameraFrameGL, ARenderersPropertyBlockDrawsAsTheSameValueSetInItsMaterialDirectlyAndThroughTheClient)
{
    s_FrameContext = GetCurrentGLESContext();
    SetGfxDevicePlatformHooks({nullptr, nullptr, MakeFrameContextCurrent, ClearFrameContext, nullptr});
    const FogCase& noFog = kFogCases[0];
    CubeColor inMaterial, inBlock;
    const float violet[4] = {0.6f, 0.2f, 0.8f, 1.0f};
    std::copy(violet, violet + 4, inMaterial.color);
    std::copy(violet, violet + 4, inBlock.color);
    inBlock.fromBlock = true;
    const std::vector<uint8_t> expected = EngineFrame(*m_Device, noFog, nullptr, &inMaterial);
    const std::vector<uint8_t> drawn = EngineFrame(*m_Device, noFog, nullptr, &inBlock);
    EXPECT_EQ(drawn, expected);
    ExpectNear(At(drawn, 6, 8), {153, 51, 204, 255}, "the cube in the block's colour");
    for (bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "render thread" : "client on this thread");
        std::vector<uint8_t> throughClient;
        {
            GfxDeviceClient client(threaded, 0, nullptr);
            client.AttachExistingDevice(m_Device);
            throughClient = EngineFrame(client, noFog, &client, &inBlock);
        }
        EXPECT_EQ(throughClient, expected);
    }
}

// The light choice in pixels: one sphere in a flat shader whose base pass shows a quarter of the main
// light's colour plus the harmonics' constant term, and whose additive pass adds a quarter of each
// per-pixel light's colour; no ambient light.
std::string LightChoiceShader()
{
    const std::string vertex = "in highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
                               "void main () { gl_Position = glstate_matrix_mvp * _glesVertex; }\n";
    auto program = [&](bool additive) {
        const std::string fragment =
            std::string("uniform highp vec4 _LightColor0;\nuniform highp vec4 ovrin_SHAr;\nuniform highp vec4 "
                        "ovrin_SHAg;\nuniform highp vec4 ovrin_SHAb;\nout lowp vec4 o;\nvoid main () { o = ") +
            (additive ? "vec4(_LightColor0.rgb * 0.25, 0.0); }\n"
                      : "vec4(_LightColor0.rgb * 0.25 + vec3(ovrin_SHAr.w, ovrin_SHAg.w, ovrin_SHAb.w), 1.0); }\n");
        return "Program \"vp\" { SubProgram \"gles3 \" { Bind \"vertex\" Vertex \"!!GLES3#version 300 es\n"
               "#ifdef VERTEX\n" + vertex + "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n\" } } ";
    };
    return "Shader \"Test/LightChoice\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off " +
           program(false) + "} Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Cull Off ZWrite Off Blend One One " +
           program(true) + "} } Fallback Off }";
}

struct ChoiceLight
{
    int type;
    glm::vec3 color;
    float intensity;
    int renderMode;
    bool cookie;
};

const glm::vec3 kChoiceSpherePosition(0.0f, 0.0f, 4.0f);
const glm::vec3 kChoiceLampPosition(0.3f, 0.8f, 2.5f);

int s_ChoicePixelLights = 0;

// The frame of the sphere under the lights, with the quality's pixel light count; the sphere's
// harmonics of the light given last, as the forward choice would add them, in sh when asked.
std::vector<uint8_t> DrawLightChoiceFrame(GfxDevice& device, const std::vector<ChoiceLight>& lights, int pixelLights,
                                          float* lastLightSH = nullptr)
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    RenderingHooks& hooks = GetRenderingHooks();
    const RenderingHooks saved = hooks;
    s_ChoicePixelLights = pixelLights;
    hooks.qualityPixelLightCount = [] { return s_ChoicePixelLights; };
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        const float noAmbient[4] = {0, 0, 0, 1};
        InstallLitRenderSettings(owned, noAmbient);
        Shader* shader = CreateObjectFromCode<Shader>();
        EXPECT_TRUE(shader->SetScript(LightChoiceShader()));
        Material* material = Material::CreateMaterialForShader(shader, 0);
        owned.push_back(material);
        owned.push_back(shader);
        Texture2D* cookie = CreateBuiltinTexture2D(4, 4, kTexFormatRGBA32, false,
                                                   [](uint8_t* texel, int, int, int, int) { std::fill(texel, texel + 4, 255); });
        owned.push_back(cookie);
        AddForwardCamera(scene);
        Light* last = nullptr;
        for (const ChoiceLight& wanted : lights)
        {
            const glm::vec3 position = wanted.type == kLightDirectional ? glm::vec3(0.0f) : kChoiceLampPosition;
            Light& light = AddSceneLight(scene, wanted.type, position, kSunTurn, wanted.color, wanted.intensity,
                                         wanted.renderMode, 10.0f);
            if (wanted.cookie)
                light.SetCookie(PPtr<Texture>(cookie));
            light.RefreshDerivedState();
            light.RefreshTransformCache();
            last = &light;
        }
        MeshRenderer& renderer = AddMeshObject(scene, owned, SphereShape(), {}, kChoiceSpherePosition, material);
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        frame = ReadBoundFrame();
        if (lastLightSH != nullptr && last != nullptr)
        {
            VisibleNode node;
            node.transform.worldAABB = renderer.GetWorldAABB();
            node.transform.localAABB = renderer.GetSharedMeshPPtr().Resolve()->GetBounds();
            node.transform.invScale = 1.0f;
            std::fill(lastLightSH, lastLightSH + 27, 0.0f);
            AddLightToSH(node, *last, lastLightSH, 1.0f);
        }
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    hooks = saved;
    return frame;
}

// A cookie sun, the brightest directional light and so the first record, while a dimmer important
// directional light is the main light: the sun still lights the sphere, per pixel. The frame is the
// main light's frame plus the sun's own (drawn alone, as the main light, in the same quarter).
TEST_F(CameraFrameGL, ACookieSunBesideADimmerImportantMainLightStillLightsTheObject)
{
    const ChoiceLight sun{kLightDirectional, glm::vec3(1.0f, 0.8f, 0.6f), 1.0f, kLightRenderAuto, true};
    const ChoiceLight dim{kLightDirectional, glm::vec3(0.4f, 0.6f, 1.0f), 0.2f, kLightRenderImportant, false};
    ChoiceLight plainSun = sun;
    plainSun.cookie = false;
    const std::vector<uint8_t> both = DrawLightChoiceFrame(*m_Device, {sun, dim}, 1);
    const std::vector<uint8_t> mainOnly = DrawLightChoiceFrame(*m_Device, {dim}, 1);
    const std::vector<uint8_t> sunOnly = DrawLightChoiceFrame(*m_Device, {plainSun}, 1);
    const Pixel centre = At(both, kSceneSize / 2, kSceneSize / 2);
    const Pixel main = At(mainOnly, kSceneSize / 2, kSceneSize / 2), alone = At(sunOnly, kSceneSize / 2, kSceneSize / 2);
    EXPECT_GT(alone[0], 40) << "the sun alone lights the sphere";
    ExpectNear(centre, {main[0] + alone[0], main[1] + alone[1], main[2] + alone[2], 255}, "main light and sun");
    ExpectNear(At(both, 0, 0), {0, 0, 0, 255}, "background");
}

// Six lamps, two pixel lights: the second one's cross-fade also makes it the first vertex light and
// pushes the fourth out, into the harmonics. The sphere is brighter than under the five strongest by
// the harmonics' constant term of that sixth lamp.
TEST_F(CameraFrameGL, AVertexLightPushedOutByTheCrossFadeLightsTheObjectThroughTheHarmonics)
{
    std::vector<ChoiceLight> lamps;
    for (float intensity : {0.9f, 0.6f, 0.5f, 0.45f, 0.4f, 0.35f})
        lamps.push_back({kLightPoint, glm::vec3(1.0f, 0.9f, 0.8f), intensity, kLightRenderAuto, false});
    float sh[27];
    const std::vector<uint8_t> six = DrawLightChoiceFrame(*m_Device, lamps, 2, sh);
    lamps.pop_back();
    const std::vector<uint8_t> five = DrawLightChoiceFrame(*m_Device, lamps, 2);
    const Pixel withSixth = At(six, kSceneSize / 2, kSceneSize / 2), without = At(five, kSceneSize / 2, kSceneSize / 2);
    Pixel expected = without;
    for (int c = 0; c < 3; ++c)
    {
        // The constant term of the SH vectors: k0 L0 - k3 L6.
        const float constant = 0.282095f * sh[c] - 0.078848f * sh[18 + c];
        expected[size_t(c)] = std::min(255, without[size_t(c)] + int(std::lround(constant * 255.0f)));
    }
    EXPECT_GT(expected[0] - without[0], 10) << "the sixth lamp's share is visible";
    ExpectNear(withSixth, expected, "five lamps and the sixth in the harmonics");
}

// The built-in "Diffuse" shader, found by its name and its legacy name, on a sphere: lit by the
// ambient light (as harmonics) and the main directional light at twice the light's colour, then also
// by a vertex light and an additive directional light, or by an additive point light (through the
// falloff lookup, which the peer fills by its texel rule), spot light or cube-cookied point light;
// or, lightmapped, by twice its lightmap at the renderer's scale-offset. Below the forward
// subshader's LOD it is drawn with its vertex-lit subshader: twice the device's vertex lights (the
// sun and a lamp, per vertex) and the ambient light, or twice its lightmap. The peer is the test's
// own GLSL.
const float kDiffuseColor[4] = {0.8f, 0.7f, 0.5f, 1.0f};
constexpr float kDiffuseSunIntensity = 0.35f;
const glm::vec4 kLightmapScaleOffset(0.75f, 0.5f, 0.125f, 0.25f);
// With more lights: a lamp that is not important (a vertex light of the base pass) and an important
// directional fill light (an additive pass).
const glm::vec3 kVertexLampColor(0.4f, 0.9f, 1.0f), kVertexLampPosition(0.7f, 0.5f, 2.4f);
constexpr float kVertexLampIntensity = 0.6f, kVertexLampRange = 3.0f, kFillIntensity = 0.15f;
const glm::vec3 kFillColor(0.9f, 0.5f, 1.0f);
const glm::quat kFillTurn = glm::normalize(glm::quat(0.7f, -0.3f, 0.6f, 0.1f));

enum DiffuseLighting
{
    kDiffuseUnderTheSun,
    kDiffuseLightmapped,
    kDiffuseWithMoreLights,
    kDiffuseWithACookie, // the same with the additive light through a repeating cookie
    // Under the sun with an important point light (through the falloff lookup), spot light (through
    // a round cookie) or point light through a cube cookie in the additive pass.
    kDiffuseWithAPointLight,
    kDiffuseWithASpotLight,
    kDiffuseWithAPointCookie,
    // Under a LOD limit that rejects the forward subshader: the vertex-lit one, with the sun and an
    // important lamp both as the device's vertex lights, or lightmapped.
    kDiffuseVertexLit,
    kDiffuseVertexLitLightmapped,
};
constexpr DiffuseLighting kDiffuseCases[] = {
    kDiffuseUnderTheSun,      kDiffuseLightmapped,     kDiffuseWithMoreLights,
    kDiffuseWithACookie,      kDiffuseWithAPointLight, kDiffuseWithASpotLight,
    kDiffuseWithAPointCookie, kDiffuseVertexLit,       kDiffuseVertexLitLightmapped};
constexpr int kDiffuseVertexLitLOD = 100;
bool IsLightmapped(DiffuseLighting lighting)
{
    return lighting == kDiffuseLightmapped || lighting == kDiffuseVertexLitLightmapped;
}
bool IsVertexLit(DiffuseLighting lighting)
{
    return lighting == kDiffuseVertexLit || lighting == kDiffuseVertexLitLightmapped;
}
constexpr float kCookieSize = 0.7f;
const char* DiffuseCaseName(DiffuseLighting lighting)
{
    return lighting == kDiffuseUnderTheSun   ? "under the sun"
           : lighting == kDiffuseLightmapped ? "lightmapped"
           : lighting == kDiffuseWithACookie ? "with a vertex light and an additive light through a cookie"
           : lighting == kDiffuseWithAPointLight      ? "with an additive point light"
           : lighting == kDiffuseWithASpotLight       ? "with an additive spot light"
           : lighting == kDiffuseWithAPointCookie     ? "with an additive point light through a cube cookie"
           : lighting == kDiffuseVertexLit            ? "vertex-lit under the sun and a lamp"
           : lighting == kDiffuseVertexLitLightmapped ? "vertex-lit and lightmapped"
                                                      : "with a vertex light and an additive light";
}
constexpr int kLightmapSize = 4;

// A 4x4 lightmap of distinct colours.
RawTexels LightmapTexels()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < kLightmapSize * kLightmapSize; ++i)
        for (int value : {40 + 13 * i, 200 - 9 * i, 60 + 7 * (i % 5) * 6, 255})
            texels.push_back(uint8_t(value));
    return {kLightmapSize, std::move(texels)};
}

// A 4x4 cookie whose alpha steps across it.
RawTexels CookieTexels()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < kLightmapSize * kLightmapSize; ++i)
        for (int value : {255, 255, 255, 30 + (i * 37) % 226})
            texels.push_back(uint8_t(value));
    return {kLightmapSize, std::move(texels)};
}

struct DiffuseSphere
{
    RawMesh mesh;
    glm::vec3 position{0.1f, -0.05f, 3.0f};
    DiffuseSphere()
    {
        Shape shape = SphereShape();
        const int rings = 6, segments = 8;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s)
                mesh.uvs.emplace_back(float(s) / segments, float(r) / rings);
        for (const glm::vec3& p : shape.positions)
            mesh.normals.push_back(glm::normalize(p));
        // Wound so that the outside faces the camera: "Diffuse" culls back faces.
        for (size_t i = 0; i + 2 < shape.indices.size(); i += 3)
            std::swap(shape.indices[i + 1], shape.indices[i + 2]);
        mesh.positions = std::move(shape.positions);
        mesh.indices = std::move(shape.indices);
    }
};

constexpr int kSpotCookieSize = 8, kCubeCookieSize = 4;

// An 8x8 spot cookie: a pattern within the circle the cone cuts, no light outside it even where
// its texels are filtered.
RawTexels SpotCookieTexels()
{
    std::vector<uint8_t> texels;
    for (int y = 0; y < kSpotCookieSize; ++y)
        for (int x = 0; x < kSpotCookieSize; ++x)
        {
            const float dx = (x + 0.5f) / kSpotCookieSize - 0.5f, dy = (y + 0.5f) / kSpotCookieSize - 0.5f;
            const bool inside = dx * dx + dy * dy <= 0.3f * 0.3f;
            for (int value : {255, 255, 255, inside ? 90 + (x * 53 + y * 29) % 166 : 0})
                texels.push_back(uint8_t(value));
        }
    return {kSpotCookieSize, std::move(texels)};
}

// Six 4x4 faces of a cube cookie, each with its own alpha steps.
RawTexels CubeCookieTexels()
{
    std::vector<uint8_t> texels;
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < kCubeCookieSize * kCubeCookieSize; ++i)
            for (int value : {255, 255, 255, 40 + (face * 31 + i * 23) % 216})
                texels.push_back(uint8_t(value));
    return {kCubeCookieSize, std::move(texels)};
}

// The turn that takes +z (a light's forward) to a direction.
glm::quat TurnTowards(const glm::vec3& direction)
{
    const glm::vec3 from(0, 0, 1), to = glm::normalize(direction);
    const glm::vec3 axis = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + glm::dot(from, to), axis.x, axis.y, axis.z));
}

// The light of a case's additive pass, if it has one.
struct AddedLight
{
    int type = -1;
    glm::vec3 position{0.0f};
    glm::quat turn{1, 0, 0, 0};
    glm::vec3 color{0.0f};
    float intensity = 0.0f;
    float range = kVertexLampRange;
    bool cookie = false; // a 2D cookie for directional and spot lights, a cube for point lights
};
const glm::vec3 kAddedLampPosition(-0.2f, 0.25f, 2.58f), kSpotPosition(-0.5f, 0.45f, 2.3f);
constexpr float kAddedLampRange = 1.3f, kSpotRange = 1.8f, kSpotAngle = 70.0f, kAddedLampIntensity = 0.8f;

AddedLight AddedLightOf(DiffuseLighting lighting)
{
    AddedLight light;
    switch (lighting)
    {
    case kDiffuseWithMoreLights:
    case kDiffuseWithACookie:
        light = {kLightDirectional, glm::vec3(0.0f), kFillTurn, kFillColor, kFillIntensity};
        light.cookie = lighting == kDiffuseWithACookie;
        return light;
    case kDiffuseWithAPointLight:
    case kDiffuseWithAPointCookie:
        light = {kLightPoint,      kAddedLampPosition,  kFillTurn,
                 kVertexLampColor, kAddedLampIntensity, kAddedLampRange};
        light.cookie = lighting == kDiffuseWithAPointCookie;
        return light;
    case kDiffuseWithASpotLight:
        return {kLightSpot, kSpotPosition,       TurnTowards(DiffuseSphere().position - kSpotPosition),
                kFillColor, kAddedLampIntensity, kSpotRange,
                true};
    default:
        return light;
    }
}

std::vector<uint8_t> RawDiffuseFrame(unsigned framebuffer, DiffuseLighting lighting, bool es2 = false)
{
    const DiffuseSphere sphere;
    RawDiffuseObject object{&sphere.mesh, glm::translate(glm::mat4(1.0f), sphere.position),
                            glm::make_vec4(kDiffuseColor)};
    object.lightmapped = IsLightmapped(lighting);
    if (object.lightmapped)
        object.lightmapScaleOffset = kLightmapScaleOffset;
    RawDiffuseLights lights;
    lights.ambient = glm::make_vec3(kLitAmbient);
    lights.sunToward = kSunTurn * glm::vec3(0, 0, -1);
    lights.sun = kSunColor * kDiffuseSunIntensity;
    lights.sunPerVertex = IsVertexLit(lighting);
    if (lighting == kDiffuseWithMoreLights || lighting == kDiffuseWithACookie || IsVertexLit(lighting))
        lights.lamp = kVertexLampColor * kVertexLampIntensity;
    lights.lampPosition = kVertexLampPosition;
    lights.lampRange = kVertexLampRange;
    const AddedLight added = AddedLightOf(lighting);
    if (added.type != -1)
    {
        const RawLightKind kind = added.type == kLightDirectional ? RawLightKind::kDirectional
                                  : added.type == kLightPoint     ? RawLightKind::kPoint
                                                                  : RawLightKind::kSpot;
        lights.addedLight = {kind,       added.position, added.turn, added.range,
                             kSpotAngle, added.cookie,   kCookieSize};
        lights.added = added.color * added.intensity;
    }
    const bool spot = added.type == kLightSpot;
    RawDiffuseTextures textures;
    textures.lightmap = LightmapTexels();
    textures.cookie = spot ? SpotCookieTexels() : CookieTexels();
    textures.cubeCookie = CubeCookieTexels();
    textures.falloff = FalloffTexels();
    const RawFrameTarget target{framebuffer, kSceneSize, kSceneSize, glm::vec4(0, 0, 0, 1),
                                Projection(0.3f) * kView};
    return DrawRawDiffuseFrame(target, {object}, lights, textures, es2);
}

// An RGBA32 texture of the engine holding the texels, for the caller to apply.
Texture2D* MakeEngineTexture(const RawTexels& square, std::vector<Object*>& owned)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    owned.push_back(texture);
    EXPECT_TRUE(texture->InitTexture(square.size, square.size, kTexFormatRGBA32, 0, 1, 0));
    std::memcpy(texture->GetRawImageData(), square.texels.data(), square.texels.size());
    return texture;
}

// The vertex-lit cases draw on a forward camera under the LOD limit, or on a vertex-lit camera,
// whose loop picks the vertex-lit subshader itself.
std::vector<uint8_t> DrawDiffuseEngineFrame(GfxDevice& device, Shader& diffuse, DiffuseLighting lighting,
                                            int renderingPath = kRenderPathForward)
{
    const bool lightmapped = IsLightmapped(lighting);
    diffuse.SetMaximumLOD(IsVertexLit(lighting) && renderingPath == kRenderPathForward ? kDiffuseVertexLitLOD : -1);
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        LightmapSettings* lightmaps = CreateObjectFromCode<LightmapSettings>();
        owned.push_back(lightmaps);
        if (lightmapped)
        {
            Texture2D* lightmap = MakeEngineTexture(LightmapTexels(), owned);
            lightmap->SetWrapMode(1);
            lightmap->Apply(false, false);
            lightmaps->m_Lightmaps.push_back({PPtr<Texture2D>(lightmap), {}, {}});
            lightmaps->RebuildTextureIdTable();
        }
        SetGameManagerSlot(kLightmapSettingsSlot, lightmaps);
        Material* material = Material::CreateMaterialForShader(&diffuse, 0);
        owned.push_back(material);
        material->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(kDiffuseColor[0], kDiffuseColor[1],
                                                                      kDiffuseColor[2], kDiffuseColor[3]));
        AddForwardCamera(scene, renderingPath);
        Texture2D* cookie = MakeEngineTexture(CookieTexels(), owned);
        cookie->Apply(false, false);
        Texture2D* spotCookie = MakeEngineTexture(SpotCookieTexels(), owned);
        spotCookie->Apply(false, false);
        Cubemap* cubeCookie = CreateObjectFromCode<Cubemap>();
        owned.push_back(cubeCookie);
        const RawTexels cubeTexels = CubeCookieTexels();
        EXPECT_TRUE(cubeCookie->InitTexture(cubeTexels.size, cubeTexels.size, kTexFormatRGBA32, 0, 6, 0));
        std::memcpy(cubeCookie->GetRawImageData(), cubeTexels.texels.data(), cubeTexels.texels.size());
        cubeCookie->UpdateImageDataKeepMips();
        auto addLight = [&](int type, const glm::vec3& position, const glm::quat& turn,
                            const glm::vec3& color, float intensity, int renderMode,
                            Texture* lightCookie = nullptr, float range = kVertexLampRange)
        {
            Light& light = AddSceneLight(scene, type, position, turn, color, intensity, renderMode, range);
            light.SetSpotAngle(kSpotAngle);
            light.SetCookie(PPtr<Texture>(lightCookie));
            light.m_CookieSize = kCookieSize;
            light.RefreshDerivedState();
            light.RefreshTransformCache();
        };
        addLight(kLightDirectional, glm::vec3(0.0f), kSunTurn, kSunColor, kDiffuseSunIntensity,
                 kLightRenderAuto);
        if (lighting == kDiffuseWithMoreLights || lighting == kDiffuseWithACookie)
            addLight(kLightPoint, kVertexLampPosition, glm::quat(1, 0, 0, 0), kVertexLampColor,
                     kVertexLampIntensity, kLightRenderNotImportant);
        const AddedLight added = AddedLightOf(lighting);
        Texture* const cookies[] = {spotCookie, cookie,
                                    cubeCookie}; // by light type: spot, directional, point
        if (added.type != -1)
            addLight(added.type, added.position, added.turn, added.color, added.intensity,
                     kLightRenderImportant, added.cookie ? cookies[added.type] : nullptr, added.range);
        if (IsVertexLit(lighting))
            addLight(kLightPoint, kVertexLampPosition, glm::quat(1, 0, 0, 0), kVertexLampColor,
                     kVertexLampIntensity, kLightRenderImportant);

        const DiffuseSphere sphere;
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        owned.push_back(mesh);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uvs;
        for (const glm::vec3& v : sphere.mesh.positions)
            positions.emplace_back(v.x, v.y, v.z);
        for (const glm::vec3& v : sphere.mesh.normals)
            normals.emplace_back(v.x, v.y, v.z);
        for (const glm::vec2& v : sphere.mesh.uvs)
            uvs.emplace_back(v.x, v.y);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetNormals(normals.data(), uint32_t(normals.size()));
        mesh->SetUV(0, uvs.data(), uint32_t(uvs.size()));
        mesh->SetUV(1, uvs.data(), uint32_t(uvs.size()));
        std::vector<uint32_t> indices(sphere.mesh.indices.begin(), sphere.mesh.indices.end());
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles));
        GameObject& gameObject = scene.MakeActive("Sphere");
        gameObject.FindTransform()->SetLocalPosition(
            Vector3f(sphere.position.x, sphere.position.y, sphere.position.z));
        scene.AddComponent<MeshFilter>(gameObject).SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(gameObject);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(material), 0);
        if (lightmapped)
        {
            renderer.SetLightmapIndex(0);
            renderer.SetLightmapTilingOffset(Vector4f(kLightmapScaleOffset.x, kLightmapScaleOffset.y,
                                                      kLightmapScaleOffset.z, kLightmapScaleOffset.w));
        }
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        frame = ReadBoundFrame();
    }
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    SetGameManagerSlot(kLightmapSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    diffuse.SetMaximumLOD(-1);
    return frame;
}

TEST_F(CameraFrameGL, TheDiffuseShaderLightsASphereAsRawGLUnderTheSunAndFromItsLightmap)
{
    const char* text = FindContentShaderText("Diffuse.shader");
    ASSERT_NE(text, nullptr);
    SetCurrentGfxDevice(m_Device);
    // "_MainTex" defaults to the white texture; a lightmap's missing second and third textures are black.
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    // Point lights draw through the falloff lookup: it holds the values of its texel rule.
    const Texture2D* lookup = Texture2D::GetBuiltinFalloffLookupTexture();
    ASSERT_NE(lookup, nullptr);
    ASSERT_EQ(lookup->GetTextureFormat(), kTexFormatAlpha8);
    ASSERT_NE(lookup->GetRawImageData(), nullptr);
    const std::vector<uint8_t> rule = FalloffTexels();
    EXPECT_EQ(std::vector<uint8_t>(lookup->GetRawImageData(), lookup->GetRawImageData() + rule.size()), rule);
    EXPECT_EQ(rule.front(), 255);
    EXPECT_EQ(rule.back(), 0);
    Shader* diffuse = CreateObjectFromCode<Shader>();
    ASSERT_TRUE(diffuse->SetScript(text));
    EXPECT_TRUE(diffuse->IsSupported());
    // The forward subshader, and below its LOD only the vertex-lit one, for both kinds of object.
    const Fragmora::Shader& parsed = *diffuse->GetShaderLabShader();
    EXPECT_EQ(parsed.GetRenderPathSubShader(Fragmora::kPathForward), 0);
    diffuse->SetMaximumLOD(kDiffuseVertexLitLOD);
    EXPECT_EQ(diffuse->GetShaderLabShader()->GetRenderPathSubShader(Fragmora::kPathForward), -1);
    EXPECT_EQ(diffuse->GetShaderLabShader()->GetRenderPathSubShader(Fragmora::kPathVertexLit), 1);
    EXPECT_EQ(diffuse->GetShaderLabShader()->GetRenderPathSubShader(Fragmora::kPathVertexLitLightmapped), 1);
    diffuse->SetMaximumLOD(-1);
    ScriptMapper* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    mapper->AddShader(diffuse, "Diffuse");
    EXPECT_EQ(mapper->FindShader("Diffuse"), diffuse);
    EXPECT_EQ(mapper->FindShader(" Diffuse"), diffuse); // the legacy name
    // The material of renderers without one is made again over the mapper's "Diffuse".
    Object::DeleteObject(Material::GetDefaultDiffuseMaterial());
    Material* fallback = Material::GetDefaultDiffuseMaterial();
    EXPECT_EQ(fallback->GetShader(), diffuse);
    Object::DeleteObject(fallback);
    std::vector<uint8_t> sunOnly, withoutCookie;
    for (DiffuseLighting lighting : kDiffuseCases)
    {
        SCOPED_TRACE(DiffuseCaseName(lighting));
        const std::vector<uint8_t> drawn = DrawDiffuseEngineFrame(*m_Device, *diffuse, lighting);
        const std::vector<uint8_t> peer = RawDiffuseFrame(m_Framebuffer, lighting);
        if (lighting == kDiffuseUnderTheSun)
            sunOnly = drawn;
        else
            EXPECT_GT(LargestDifference(drawn, sunOnly), 8);
        if (lighting == kDiffuseWithMoreLights)
            withoutCookie = drawn;
        if (lighting == kDiffuseWithACookie)
            EXPECT_GT(LargestDifference(drawn, withoutCookie), 2);
        m_Device->InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
        if (IsVertexLit(lighting))
        {
            const std::vector<uint8_t> vertexLitPath =
                DrawDiffuseEngineFrame(*m_Device, *diffuse, lighting, kRenderPathVertexLit);
            m_Device->InvalidateState();
            EXPECT_LE(LargestDifference(vertexLitPath, peer), 1) << "on the vertex-lit path";
        }
        // The sphere covers the centre; the corner keeps the clear colour.
        const Pixel centre = At(drawn, kSceneSize / 2, kSceneSize / 2);
        EXPECT_GT(int(centre[0]) + int(centre[1]) + int(centre[2]), 60);
        ExpectNear(At(drawn, 0, 0), {0, 0, 0, 255}, "background");
    }
    SetGameManagerSlot(kScriptMapperSlot, nullptr);
    Object::DeleteObject(mapper);
    Object::DeleteObject(diffuse);
    DestroyBuiltinTextures();
}

// The same frames, lit ones too, on the ES 2.0 device (its "gles" programs and fixed-function sky), in a child
// process whose driver gives ES 2.0, into a framebuffer of the scene's size.
TEST(CameraFrameES2, FramesWithSkyFogAmbientAndLightsReadBackAsRawGL)
{
    if (!InES2ChildProcess())
        return;
    StartEngineForTests();
    GLES20Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    GfxDevice& device = *scene.device;
    const unsigned framebuffer = scene.Framebuffer();
    Fragmora::InitializeGlobals();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSceneSize), float(kSceneSize)));
    for (const FogCase& fogCase : kFogCases)
    {
        SCOPED_TRACE(fogCase.name);
        const std::vector<uint8_t> drawn = DrawEngineFrame(device, fogCase, nullptr, &ReadBoundFrame);
        const std::vector<uint8_t> peer = RawFrame(fogCase, framebuffer, true);
        device.InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
        const size_t corner = (size_t(kSceneSize - 1) * kSceneSize) * 4;
        ExpectNear({drawn[corner], drawn[corner + 1], drawn[corner + 2], drawn[corner + 3]},
                   {230, 26, 26, 255}, "sky");
    }
    // A renderer's property block draws as the same colour set in its material.
    CubeColor inMaterial, inBlock;
    const float violet[4] = {0.6f, 0.2f, 0.8f, 1.0f};
    std::copy(violet, violet + 4, inMaterial.color);
    std::copy(violet, violet + 4, inBlock.color);
    inBlock.fromBlock = true;
    const std::vector<uint8_t> expected =
        DrawEngineFrame(device, kFogCases[0], nullptr, &ReadBoundFrame, &inMaterial);
    EXPECT_EQ(DrawEngineFrame(device, kFogCases[0], nullptr, &ReadBoundFrame, &inBlock), expected);
    const size_t cube = (size_t(8) * kSceneSize + 6) * 4;
    ExpectNear({expected[cube], expected[cube + 1], expected[cube + 2], expected[cube + 3]},
               {153, 51, 204, 255}, "the cube in the block's colour");
    // Lit by the main directional light and by a point light in the additive pass.
    for (bool withLamp : {false, true})
    {
        SCOPED_TRACE(withLamp ? "directional and point light" : "directional light");
        const std::vector<uint8_t> drawn = DrawLitEngineFrame(device, withLamp, &ReadBoundFrame);
        const std::vector<uint8_t> peer = RawLitFrame(framebuffer, withLamp, true);
        device.InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
    }
    // "Diffuse" in its "gles" programs, under the sun and lightmapped.
    CreateBuiltinTextures();
    AssignBuiltinTexturesToDevice();
    Shader* diffuse = CreateObjectFromCode<Shader>();
    EXPECT_TRUE(diffuse->SetScript(FindContentShaderText("Diffuse.shader")));
    for (DiffuseLighting lighting : kDiffuseCases)
    {
        SCOPED_TRACE(DiffuseCaseName(lighting));
        const std::vector<uint8_t> drawn = DrawDiffuseEngineFrame(device, *diffuse, lighting);
        const std::vector<uint8_t> peer = RawDiffuseFrame(framebuffer, lighting, true);
        device.InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), 1);
        if (IsVertexLit(lighting))
        {
            const std::vector<uint8_t> vertexLitPath =
                DrawDiffuseEngineFrame(device, *diffuse, lighting, kRenderPathVertexLit);
            device.InvalidateState();
            EXPECT_LE(LargestDifference(vertexLitPath, peer), 1) << "on the vertex-lit path";
        }
        const size_t centre = (size_t(kSceneSize / 2) * kSceneSize + kSceneSize / 2) * 4;
        EXPECT_GT(int(drawn[centre]) + int(drawn[centre + 1]) + int(drawn[centre + 2]), 60);
    }
    Object::DeleteObject(diffuse);
    DestroyBuiltinTextures();
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
}

// A platform that registers no back-buffer record (a headless context drawing into a framebuffer
// of its own, as the benchmarks do): the framebuffer bound when the device was made is the back
// buffer, so a camera's frame lands there rather than in the surfaceless default framebuffer.
TEST(CameraFrameWithoutBackBufferRecord, DrawsIntoTheFramebufferBoundWhenTheDeviceWasMade)
{
    TemporaryFolder home;
    setenv("OVRIN_USER_DATA_PATH", home.Path().c_str(), 1);
    StartEngineForTests();
    const HeadlessPlayerDevice player(kSceneSize);
    ASSERT_NE(player.Device(), nullptr) << player.Error();
    GfxDevice& device = *player.Device();
    const unsigned framebuffer = player.Framebuffer();
    Fragmora::InitializeGlobals();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSceneSize), float(kSceneSize)));
    ASSERT_EQ(device.GetRenderer(), kRendererGLES30);
    const std::vector<uint8_t> drawn = DrawEngineFrame(device, kFogCases[0], nullptr, &ReadBoundFrame);
    const std::vector<uint8_t> peer = RawFrame(kFogCases[0], framebuffer);
    EXPECT_LE(LargestDifference(drawn, peer), 1);
    const size_t corner = (size_t(kSceneSize - 1) * kSceneSize) * 4;
    ExpectNear({drawn[corner], drawn[corner + 1], drawn[corner + 2], drawn[corner + 3]}, {230, 26, 26, 255},
               "sky");
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
}
}

// The light pre-pass path: "Diffuse" through its normals and final passes, the built-in lighting
// shader and the light volumes, against the raw forward frame of the same lights. The light buffer
// keeps 2^-light in eight bits, so a pixel can be two steps off the forward sum.
constexpr int kPrePassTolerance = 2;
constexpr DiffuseLighting kPrePassCases[] = {kDiffuseUnderTheSun, kDiffuseWithAPointLight, kDiffuseWithASpotLight,
                                             kDiffuseWithAPointCookie};

// The built-in textures and a script mapper holding content shaders under their names, for one
// test's frames; the pool's textures and the shaders go before the device does.
class ContentShaderSet
{
public:
    ContentShaderSet(std::initializer_list<std::pair<const char*, const char*>> files)
    {
        CreateBuiltinTextures();
        AssignBuiltinTexturesToDevice();
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetGameManagerSlot(kScriptMapperSlot, m_Mapper);
        for (const auto& [file, name] : files)
        {
            Shader* shader = CreateObjectFromCode<Shader>();
            EXPECT_TRUE(shader->SetScript(FindContentShaderText(file))) << file;
            EXPECT_TRUE(shader->IsSupported()) << file;
            m_Mapper->AddShader(shader, name);
            m_Shaders.push_back(shader);
        }
    }
    ~ContentShaderSet()
    {
        // Every buffer of the frames went back to the pool.
        EXPECT_EQ(RenderBufferManager::Get().GetTakenCount(), 0u);
        RenderBufferManager::Get().Cleanup();
        SetGameManagerSlot(kScriptMapperSlot, nullptr);
        Object::DeleteObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            Object::DeleteObject(shader);
        DestroyBuiltinTextures();
    }
    ContentShaderSet(const ContentShaderSet&) = delete;
    ContentShaderSet& operator=(const ContentShaderSet&) = delete;
    Shader& operator[](size_t index) const { return *m_Shaders[index]; }

private:
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

// A test's frames on the ES 2.0 device of a child process (see CameraFrameES2 above).
void OnES2Scene(void (*frames)(GfxDevice& device, unsigned framebuffer))
{
    if (!InES2ChildProcess())
        return;
    StartEngineForTests();
    GLES20Scene scene;
    ASSERT_TRUE(scene.Start()) << scene.Error();
    Fragmora::InitializeGlobals();
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetGameManagerSlot(kBuildSettingsSlot, build);
    RenderManagerInstance().SetWindowRect(Rectf(0, 0, float(kSceneSize), float(kSceneSize)));
    frames(*scene.device, scene.Framebuffer());
    SetGameManagerSlot(kBuildSettingsSlot, nullptr);
    Object::DeleteObject(build);
}

// The pre-pass frames of the cases on the device, each compared with the raw forward frame. The
// camera draws into a texture with its own depth and stencil, copied onto the back buffer at the
// end; the copy's material is made again over this mapper's shader (an earlier test's went, and the
// default shader is there to stand in for it). The lights' volumes are marked with the default shader.
void ExpectPrePassFramesAsForward(GfxDevice& device, unsigned framebuffer, bool es2)
{
    const ovrintest::DefaultShaderLoaded loaded(FindContentShaderText("Internal-ErrorShader.shader"));
    const ContentShaderSet shaders{{"Diffuse.shader", "Diffuse"},
                                   {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
                                   {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows"},
                                   {"Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals"},
                                   {"Internal-BlitCopy.shader", "Hidden/BlitCopy"}};
    Shader& diffuse = shaders[0];
    EXPECT_EQ(diffuse.GetShaderLabShader()->GetRenderPathSubShader(Fragmora::kPathLightPrePass), 0);
    GetRenderingHooks().builtinMesh = &SharedPrimitiveMesh;
    for (DiffuseLighting lighting : kPrePassCases)
    {
        SCOPED_TRACE(DiffuseCaseName(lighting));
        ovrintest::LogCapture log;
        const std::vector<uint8_t> drawn = DrawDiffuseEngineFrame(device, diffuse, lighting, kRenderPathPrePass);
        const std::vector<uint8_t> peer = RawDiffuseFrame(framebuffer, lighting, es2);
        device.InvalidateState();
        EXPECT_LE(LargestDifference(drawn, peer), kPrePassTolerance);
        EXPECT_EQ(log.EntryCount(), 0u) << log.ConsoleText();
        const size_t centre = (size_t(kSceneSize / 2) * kSceneSize + kSceneSize / 2) * 4;
        EXPECT_GT(int(drawn[centre]) + int(drawn[centre + 1]) + int(drawn[centre + 2]), 60);
        ExpectNear({drawn[0], drawn[1], drawn[2], drawn[3]}, {0, 0, 0, 255}, "background");
    }
    GetRenderingHooks().builtinMesh = nullptr;
    // The point lights drew as spheres and the spot light as the pyramid.
    std::vector<std::string> asked = SharedPrimitiveMeshNames();
    DestroySharedPrimitiveMeshes();
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"icosphere.fbx", "pyramid.fbx"}));
}

TEST_F(CameraFrameGL, ThePrePassPathLightsDiffuseAsTheForwardPassesDo)
{
    SetCurrentGfxDevice(m_Device);
    ExpectPrePassFramesAsForward(*m_Device, m_Framebuffer, false);
}

TEST(CameraFrameES2, ThePrePassPathLightsDiffuseAsTheForwardPassesDo)
{
    OnES2Scene([](GfxDevice& device, unsigned framebuffer) { ExpectPrePassFramesAsForward(device, framebuffer, true); });
}

// The camera's depth textures on the pre-pass path: the pre-pass objects' depth and normals from the
// pre-pass buffers, the objects without pre-pass passes added as the forward loop draws them; read
// back through a filter that shows them (raw depth, the depth-normals texture's high depth byte and
// its normal), they are the forward path's textures of the same scene.
std::string ShowDepthProgram(bool es2)
{
    const std::string in = es2 ? "attribute" : "in", out = es2 ? "varying" : "out", varyingIn = es2 ? "varying" : "in";
    return std::string(es2 ? "\"!!GLES\n" : "\"!!GLES3#version 300 es\n") + "#ifdef VERTEX\n" + in +
           " highp vec4 _glesVertex;\n" + in + " highp vec4 _glesMultiTexCoord0;\nuniform highp mat4 glstate_matrix_mvp;\n" +
           out + " highp vec2 uv;\nvoid main () { gl_Position = glstate_matrix_mvp * _glesVertex; uv = "
           "_glesMultiTexCoord0.xy; }\n#endif\n#ifdef FRAGMENT\nuniform highp sampler2D _CameraDepthTexture;\n"
           "uniform highp sampler2D _CameraDepthNormalsTexture;\n" +
           varyingIn + " highp vec2 uv;\n" + (es2 ? "" : "out highp vec4 o;\n") +
           "void main () { highp float d = " + (es2 ? "texture2D" : "texture") +
           "(_CameraDepthTexture, uv).x; highp vec4 dn = " + (es2 ? "texture2D" : "texture") +
           "(_CameraDepthNormalsTexture, uv); " + (es2 ? "gl_FragData[0]" : "o") +
           " = vec4(d, dn.z, dn.x, dn.y); }\n#endif\n\"";
}

std::vector<uint8_t> DrawDepthShownFrame(GfxDevice& device, Shader& diffuse, Shader& forwardOnly, int renderingPath)
{
    SetCurrentGfxDevice(&device);
    device.InvalidateState();
    std::vector<Object*> owned;
    std::vector<uint8_t> frame;
    {
        TestScene scene;
        InstallLitRenderSettings(owned);
        Shader* show = CreateObjectFromCode<Shader>();
        owned.push_back(show);
        EXPECT_TRUE(show->SetScript("Shader \"Test/ShowDepth\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off "
                                    "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex Bind \"texcoord\" "
                                    "TexCoord0 " + ShowDepthProgram(true) + " } SubProgram \"gles3 \" { Bind \"vertex\" "
                                    "Vertex Bind \"texcoord\" TexCoord0 " + ShowDepthProgram(false) + " } } } } }"));
        s_FrameFilterMaterial = Material::CreateMaterialForShader(show, 0);
        owned.push_back(s_FrameFilterMaterial);
        Camera& camera = AddForwardCamera(scene, renderingPath);
        camera.SetDepthTextureMode(3);
        camera.SetFar(8.0f); // the depth-normals texture's depth byte then tells the objects apart
        Light& behaviour = scene.AddComponent<Light>(*camera.GetGameObjectPtr());
        behaviour.SetEnabled(false);
        camera.AddImageFilter({&behaviour, &BlitFrameFilter, false, false});
        Light& sun = AddSceneLight(scene, kLightDirectional, glm::vec3(0.0f), kSunTurn, kSunColor, 1.0f,
                                   kLightRenderAuto, 1.0f);
        sun.RefreshDerivedState();
        sun.RefreshTransformCache();
        Material* lit = Material::CreateMaterialForShader(&diffuse, 0);
        Material* flat = Material::CreateMaterialForShader(&forwardOnly, 0);
        owned.push_back(lit);
        owned.push_back(flat);
        const DiffuseSphere sphere;
        AddMeshObject(scene, owned, {sphere.mesh.positions, sphere.mesh.indices}, sphere.mesh.normals,
                      sphere.position, lit);
        // Behind the sphere on the left, in front of it on the right, wound to face the camera.
        Shape plane = PlaneShape();
        plane.indices = {0, 2, 1, 0, 3, 2};
        const std::vector<glm::vec3> facing(4, glm::vec3(0, 0, -1));
        AddMeshObject(scene, owned, plane, facing, {-0.5f, 0.1f, 3.6f}, flat);
        AddMeshObject(scene, owned, plane, facing, {0.6f, -0.2f, 2.4f}, flat);
        UpdateAllRenderers();
        RenderManagerInstance().RenderCameras();
        device.FinishRendering();
        frame = ReadBoundFrame();
    }
    s_FrameFilterMaterial = nullptr;
    SetGameManagerSlot(kRenderSettingsSlot, nullptr);
    for (Object* object : owned)
        Object::DeleteObject(object);
    return frame;
}

void ExpectPrePassDepthTextureAsForward(GfxDevice& device)
{
    const ContentShaderSet shaders{{"Diffuse.shader", "Diffuse"},
                                   {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting"},
                                   {"Camera-DepthTexture.shader", "Hidden/Camera-DepthTexture"},
                                   {"Camera-DepthNormalTexture.shader", "Hidden/Camera-DepthNormalTexture"},
                                   {"Internal-CombineDepthNormals.shader", "Hidden/Internal-CombineDepthNormals"},
                                   {"Internal-BlitCopy.shader", "Hidden/BlitCopy"}};
    Shader* forwardOnly = CreateObjectFromCode<Shader>();
    EXPECT_TRUE(forwardOnly->SetScript("Shader \"Test/ForwardOnly\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } "
                                       "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off Color (1, 0, 0, 1) } } }"));
    EXPECT_EQ(forwardOnly->GetShaderLabShader()->GetRenderPathSubShader(Fragmora::kPathLightPrePass), -1);
    const std::vector<uint8_t> prePass = DrawDepthShownFrame(device, shaders[0], *forwardOnly, kRenderPathPrePass);
    device.InvalidateState();
    const std::vector<uint8_t> forward = DrawDepthShownFrame(device, shaders[0], *forwardOnly, kRenderPathForward);
    device.InvalidateState();
    // The depths to a step; the normals, rebuilt from the normals buffer's bytes, to a few.
    int depthDifference = 0, normalDifference = 0;
    for (size_t i = 0; i < prePass.size(); i += 4)
    {
        depthDifference = std::max({depthDifference, std::abs(prePass[i] - forward[i]),
                                    std::abs(prePass[i + 1] - forward[i + 1])});
        normalDifference = std::max({normalDifference, std::abs(prePass[i + 2] - forward[i + 2]),
                                     std::abs(prePass[i + 3] - forward[i + 3])});
    }
    EXPECT_LE(depthDifference, 1);
    EXPECT_LE(normalDifference, 3);
    // Both planes and the sphere cover pixels of depths of their own in both textures.
    std::vector<int> depths;
    for (size_t i = 0; i < prePass.size(); i += 4)
        for (int channel : {0, 1})
            if (std::find(depths.begin(), depths.end(), prePass[i + channel] + 256 * channel) == depths.end())
                depths.push_back(prePass[i + channel] + 256 * channel);
    EXPECT_GE(depths.size(), 8u) << ::testing::PrintToString(depths);
    Object::DeleteObject(forwardOnly);
}

TEST_F(CameraFrameGL, ThePrePassDepthTextureHoldsTheObjectsTheForwardLoopDrewAsTheForwardPathsDoes)
{
    SetCurrentGfxDevice(m_Device);
    ExpectPrePassDepthTextureAsForward(*m_Device);
}

TEST(CameraFrameES2, ThePrePassDepthTextureHoldsTheObjectsTheForwardLoopDrewAsTheForwardPathsDoes)
{
    OnES2Scene([](GfxDevice& device, unsigned) { ExpectPrePassDepthTextureAsForward(device); });
}
}
