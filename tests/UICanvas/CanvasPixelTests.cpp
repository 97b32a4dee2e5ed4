// Overlay canvases drawn by the canvas manager through the OpenGL ES 3.0 device on Mesa with the
// content folder's "UI/Default": each frame is written as PNG (clean under pngcheck) and
// ImageMagick's compare finds no pixel that differs by more than 1% from the raw GL scene: overlays,
// a group's alpha, masks, a camera's scene under a world canvas, and the device's screenshot.

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/UICanvas/CanvasGroup.h"
#include "tests/UICanvas/CanvasPixelTest.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ovrintest::kSceneSize;
using ovrintest::RawQuad;

// One canvas unit is one pixel: the scene's 16 pixels are canvas x and y from -8 to 8.
constexpr float kHalf = kSceneSize / 2.0f;
float ClipX(float canvasX)
{
    return canvasX / kHalf;
}

using canvastest::CanvasPixelTest;

constexpr ColorRGBA32 kOpaqueBlack(0, 0, 0, 255);
constexpr ColorRGBA32 kRed(255, 0, 0, 255);

TEST_F(CanvasPixelTest, OverlayQuad)
{
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    m_Tree->MakeQuad("left", *canvas.GetGameObjectPtr(), &UIMaterial(), -8, -8, 0, 8, ColorRGBA32(255, 128, 0, 255));
    ExpectFrameMatches(DrawOverlays(), {{-1.0f, 0.0f, {1.0f, 128.0f / 255.0f, 0.0f, 1.0f}}}, "overlay-quad");
}

TEST_F(CanvasPixelTest, GroupAlphaHalf)
{
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    m_Tree->scene.AddComponent<CanvasGroup>(*canvas.GetGameObjectPtr()).SetAlpha(0.5f);
    m_Tree->MakeQuad("whole", *canvas.GetGameObjectPtr(), &UIMaterial(), -8, -8, 8, 8);
    // White at alpha 128/255 blended over opaque black.
    const float a = 128.0f / 255.0f;
    ExpectFrameMatches(DrawOverlays(), {{-1.0f, 1.0f, {a, a, a, a * a + (1.0f - a)}}}, "group-alpha");
}

TEST_F(CanvasPixelTest, OneMask)
{
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    CanvasRenderer& mask = m_Tree->MakeQuad("mask", *canvas.GetGameObjectPtr(), &UIMaterial(), -8, -8, 0, 8, kOpaqueBlack);
    mask.SetIsMask(true);
    m_Tree->MakeQuad("content", *mask.GetGameObjectPtr(), &UIMaterial(1, 3, 1), -8, -8, 8, 8, kRed);
    // A sibling after the mask is not clipped.
    m_Tree->MakeQuad("after", *canvas.GetGameObjectPtr(), &UIMaterial(), 4, -8, 8, 8, ColorRGBA32(0, 0, 255, 255));
    ExpectFrameMatches(DrawOverlays(), {{-1.0f, 0.0f, {1, 0, 0, 1}}, {0.5f, 1.0f, {0, 0, 1, 1}}}, "one-mask");
}

// The third mask writes bit 2 (its reference 3 has two bits set), the bit its content tests.
TEST_F(CanvasPixelTest, ThreeNestedMasks)
{
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    CanvasRenderer& first = m_Tree->MakeQuad("first", *canvas.GetGameObjectPtr(), &UIMaterial(), -8, -8, 4, 8, kOpaqueBlack);
    CanvasRenderer& second = m_Tree->MakeQuad("second", *first.GetGameObjectPtr(), &UIMaterial(1, 3), -6, -8, 8, 8, kOpaqueBlack);
    CanvasRenderer& third = m_Tree->MakeQuad("third", *second.GetGameObjectPtr(), &UIMaterial(3, 3), -8, -8, 2, 8, kOpaqueBlack);
    for (CanvasRenderer* mask : {&first, &second, &third})
        mask->SetIsMask(true);
    m_Tree->MakeQuad("content", *third.GetGameObjectPtr(), &UIMaterial(7, 3, 7), -8, -8, 8, 8, kRed);
    ExpectFrameMatches(DrawOverlays(), {{ClipX(-6), ClipX(2), {1, 0, 0, 1}}}, "three-masks");
}

// An opaque unlit colour for the camera's occluder, with depth writes.
std::string OccluderShader()
{
    const std::string binds = "Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] Vector 5 [_Color]";
    return "Shader \"Test/Occluder\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { Cull Off "
           "Program \"vp\" { SubProgram \"gles3 \" { " +
           binds +
           " \"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
           "void main () { gl_Position = (glstate_matrix_mvp * _glesVertex); }\n#endif\n#ifdef FRAGMENT\n"
           "uniform lowp vec4 _Color;\nout lowp vec4 _glesFragColor;\nvoid main () { _glesFragColor = _Color; }\n"
           "#endif\n\" } } } } Fallback Off }";
}

// An orthographic camera looking down +z sees a green occluder at depth 5 in front of a world
// canvas's blue quad at depth 10, which the canvas's depth test (4, less or equal) hides behind
// it; the overlay's red quad (depth test 8, always) lies over both.
TEST_F(CanvasPixelTest, OverlayOverACamerasOccluderWithAWorldCanvasBehindIt)
{
    ovrintest::TestScene& scene = m_Tree->scene;
    GameObject& cameraObject = scene.MakeActive("camera");
    Camera& camera = scene.AddComponent<Camera>(cameraObject);
    camera.SetClearFlags(kCameraClearSolidColor);
    camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f);

    Shader* occluderShader = CreateObjectFromCode<Shader>();
    scene.Track(*occluderShader);
    ASSERT_TRUE(occluderShader->SetScript(OccluderShader()));
    Material* green = Material::CreateMaterialForShader(occluderShader, 0);
    scene.Track(*green);
    green->SetColor(Fragmora::PropertyID("_Color"), ColorRGBAf(0, 1, 0, 1));
    Mesh* quad = CreateObjectFromCode<Mesh>();
    scene.Track(*quad);
    const Vector3f corners[4] = {{-0.5f, -1, 0}, {-0.5f, 1, 0}, {0.5f, 1, 0}, {0.5f, -1, 0}};
    quad->SetVertices(corners, 4);
    const uint32_t triangles[6] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(quad->SetTriangles(triangles, 6, 0, kPrimitiveTriangles));
    GameObject& occluder = scene.MakeActive("occluder");
    occluder.FindTransform()->SetLocalPosition(Vector3f(0, 0, 5));
    scene.AddComponent<MeshFilter>(occluder).SetSharedMesh(PPtr<Mesh>(quad));
    MeshRenderer& renderer = scene.AddComponent<MeshRenderer>(occluder);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialAtIndex(PPtr<Material>(green), 0);

    Canvas& world = m_Tree->MakeCanvas("world", nullptr, kRenderModeWorldSpace);
    world.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, 10));
    m_Tree->MakeQuad("behind", *world.GetGameObjectPtr(), &UIMaterial(), -0.75f, -1, 0.75f, 1, ColorRGBA32(0, 0, 255, 255));
    Canvas& overlay = m_Tree->MakeCanvas("overlay");
    m_Tree->MakeQuad("over", *overlay.GetGameObjectPtr(), &UIMaterial(), -8, -8, -5, 8, kRed);

    ClearTo(0, 0, 0);
    m_Device->InvalidateState();
    CanvasManager& manager = *GetCanvasManager();
    manager.UpdateCanvasRectTransforms();
    UpdateAllRenderers();
    manager.EmitWorldCanvases();
    RenderManagerInstance().RenderCameras();
    manager.RenderOverlays();
    IntermediateRenderersClear();
    ExpectFrameMatches(ReadFrame(),
                       {{-0.75f, 0.75f, {0, 0, 1, 1}}, {-0.5f, 0.5f, {0, 1, 0, 1}}, {-1.0f, ClipX(-5), {1, 0, 0, 1}}},
                       "camera-scene");
}

// The device's screenshot of the frame, taken after the overlay pass, holds the overlays.
TEST_F(CanvasPixelTest, ScreenshotIncludesTheOverlays)
{
    Canvas& canvas = m_Tree->MakeCanvas("overlay");
    m_Tree->MakeQuad("right", *canvas.GetGameObjectPtr(), &UIMaterial(), 0, -8, 8, 8, ColorRGBA32(0, 255, 128, 255));
    DrawOverlays();
    std::vector<uint8_t> shot(size_t(kSceneSize) * kSceneSize * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(0, 0, kSceneSize, kSceneSize, shot.data()));
    ExpectFrameMatches(shot, {{0.0f, 1.0f, {0.0f, 1.0f, 128.0f / 255.0f, 1.0f}}}, "screenshot");
}
}
