// The repaint of 100 controls (50 labels, 50 bordered buttons) through GUIStyle drawing (state
// choice, clip rectangles, the text mesh cache, nine-sliced backgrounds through the clip materials)
// against what a user would otherwise write for the same frame: the same text meshes and the same
// background quads copied straight into the dynamic vertex buffer and drawn with the same materials.

#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/IMGUI/GUISkinDrawing.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GLESBench.h"
#include "tools/ContentWriter/ContentShaders.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kControls = 100;
const char* const kLiberationSansPath = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// Finds a shader by name and makes it on first use. The reference into the map lets the assignment
// below fill the entry itself, so a second request returns the same object. A name without text
// returns null; its entry stays null, and the text is looked up again on the next request.
Shader* LoadContentShader(const char* name)
{
    static std::map<std::string, Shader*> shaders;
    Shader*& shader = shaders[name];
    if (shader == nullptr)
        if (const char* text = FindContentShaderText(name))
        {
            shader = CreateObjectFromCode<Shader>();
            shader->SetScript(text);
        }
    return shader;
}

struct Control
{
    // A control doesn't own its style: it points at one of the two GUIStyle objects in the
    // benchmark, which must outlive the control list.
    GUIContent content;
    Rectf rect;
    const GUIStyle* style;
};

// What a user writes for one control: the background grid and the text mesh into the buffer.
struct DirectFrame
{
    Material* textureMaterial = nullptr;
    Material* textMaterial = nullptr;
    Texture2D* background = nullptr;

    // Draws the controls in order, background first and text over it. generators must run parallel
    // to controls, since entry i supplies the text of control i. Being kept out of line, the loop
    // stays a real call and isn't merged into the timing code around it.
    __attribute__((noinline)) void Draw(const std::vector<Control>& controls,
                                        const std::vector<TextMeshGenerator*>& generators) const
    {
        DynamicVBO& buffer = CurrentGfxDevice()->GetDynamicVBO();
        for (size_t i = 0; i < controls.size(); ++i)
        {
            const Rectf& r = controls[i].rect;
            // Instance ID 0 stands for no texture, so the plain labels go straight on to their
            // text.
            if (controls[i].style->m_States[0].m_Background.GetInstanceID() != 0)
            {
                void* vertices = nullptr;
                void* indices = nullptr;
                // A nine-sliced quad is a grid of 4 x 4 = 16 vertices with nine cells of two
                // triangles, 9 * 6 = 54 indices. When no chunk is granted, the background is left
                // out and the text still follows.
                if (buffer.GetChunk(kTextMeshChannelMask, 16, 54, kPrimitiveTriangles, &vertices, &indices))
                {
                    // The cuts lie 4 units inside the edges, as in the button's m_Border. Control
                    // 1, at x = 160 and y = 10 with a size of 140 x 22, gives xs 160, 164, 296,
                    // 300 and ys 32, 28, 14, 10. The ys descend, so texture coordinate 0 falls on
                    // the edge at y + height.
                    const float xs[4] = {r.x, r.x + 4, r.x + r.width - 4, r.x + r.width};
                    const float ys[4] = {r.y + r.height, r.y + r.height - 4, r.y + 4, r.y};
                    // The same border in texture space: 4 of the 32 texels is 0.125, and 28 of 32
                    // is 0.875. A background of another size or a changed border needs new numbers
                    // here.
                    const float uv[4] = {0, 0.125f, 0.875f, 1};
                    WriteGUIGrid(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), xs, ys, uv,
                                 uv, ColorRGBA32(255, 255, 255, 255));
                    // The chunk is released with the counts really written before it is drawn. The
                    // draw itself depends on SetPass returning the channels to bind.
                    buffer.ReleaseChunk(16, 54);
                    if (const VertexChannelAssigns* channels = textureMaterial->SetPass(0))
                        buffer.DrawChunk(*channels);
                }
            }
            const Mesh& mesh = *generators[i]->GetMesh();
            void* vertices = nullptr;
            void* indices = nullptr;
            const uint32_t vertexCount = mesh.GetVertexCount(), indexCount = mesh.GetIndexCount();
            if (buffer.GetChunk(kTextMeshChannelMask, vertexCount, indexCount, kPrimitiveTriangles, &vertices,
                                &indices))
            {
                // The bytes are copied without conversion, so the generated mesh must have the
                // vertex layout asked for in GetChunk, with a stride of kTextMeshVertexStride, and
                // two-byte indices.
                std::memcpy(vertices, mesh.GetVertexData().GetDataPointer(),
                            size_t(vertexCount) * kTextMeshVertexStride);
                std::memcpy(indices, mesh.GetIndexBuffer().data(), size_t(indexCount) * 2);
                buffer.ReleaseChunk(vertexCount, indexCount);
                if (const VertexChannelAssigns* channels = textMaterial->SetPass(0))
                    buffer.DrawChunk(*channels);
            }
        }
    }
};

void BM_GUIRepaint100Controls_VsDirectDynamicVBO(benchmark::State& state)
{
    // The types are registered before the device and the objects below are created.
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterTextTypes, &RegisterIMGUITypes});
    HeadlessGLESDevice gles;
    if (gles.failure != nullptr)
    {
        state.SkipWithError(gles.failure);
        return;
    }
    // Installed before anything is drawn and set back to null at the end, so the lookup serves
    // this benchmark alone.
    SetBuiltinShaderLoader(&LoadContentShader);

    std::ifstream in(kLiberationSansPath, std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* glyphs = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(16);
    font->GetFontNames() = {"Liberation Sans"};
    font->SetTexture(glyphs);
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    // Called once the size, names, glyph texture and font data are all in place.
    font->AfterLoad(0);
    Texture2D* background = NewTexture2DObject(0, kMemTexture);
    background->InitTexture(32, 32, kTexFormatRGBA32, 0, 1, 0);
    background->UpdateImageDataKeepMips();

    GUIStyle label;
    label.m_Font = font;
    // The button starts as a copy of the label and so shares its font; the lines below add what
    // sets it apart.
    GUIStyle button = label;
    button.m_States[GUIStyle::kNormal].m_Background = PPtr<Texture2D>(background);
    button.m_Border = RectOffset{4, 4, 4, 4};
    button.m_Padding = RectOffset{6, 6, 3, 3};
    button.m_Alignment = 4;
    std::vector<Control> controls(kControls);
    for (int i = 0; i < kControls; ++i)
    {
        controls[size_t(i)].content.m_Text.FromUTF8(("Control " + std::to_string(i)).c_str());
        // Four columns 150 apart and rows 24 apart: control 5 lands at x = 160, y = 34. With a
        // size of 140 x 22 no two controls overlap.
        controls[size_t(i)].rect = Rectf(float(10 + (i % 4) * 150), float(10 + (i / 4) * 24), 140, 22);
        // Even indices are labels and odd ones buttons, which gives the 50 of each.
        controls[size_t(i)].style = i % 2 == 0 ? &label : &button;
    }

    InputEvent repaint;
    repaint.type = kGUIEventRepaint;
    GUIState gui;
    gui.SetEvent(&repaint);
    // The clip state is opened for the repaint event before the first DrawGUIStyle and stays open
    // for all the repeated frames.
    gui.m_Clip.BeginOnGUI(repaint);
    auto ours = [&]
    {
        for (const Control& control : controls)
            DrawGUIStyle(*control.style, gui, control.rect, control.content, false, false, false, false);
    };
    ours(); // glyphs into the texture, generators into the cache
    std::vector<TextMeshGenerator*> generators;
    // Fetched once, outside the timing, in the order of the controls. The raw pointers are used
    // throughout the timed runs, so the flush of the generators has to wait until after them.
    for (const Control& control : controls)
        generators.push_back(TextMeshGenerator::Get(control.content.m_Text, font, control.style->m_Alignment,
                                                    3, 0, 16, 1, true, true, ColorRGBA32(0, 0, 0, 255)));
    const DirectFrame direct{GetGUITextureClipMaterial(), GetGUITextClipMaterial(), background};
    SideBySide(state, 1, 1.3, ours, [&] { direct.Draw(controls, generators); });
    // Rendering is finished before the textures and the font it may still use are deleted. The
    // font goes before glyphs, the texture it was given.
    gles.device->FinishRendering();
    TextMeshGenerator::Flush();
    Object::DeleteObject(background);
    Object::DeleteObject(font);
    Object::DeleteObject(glyphs);
    SetBuiltinShaderLoader(nullptr);
}
BENCHMARK(BM_GUIRepaint100Controls_VsDirectDynamicVBO)->Unit(benchmark::kMicrosecond);
} // namespace
