#pragma once
// What the UI kit's benchmarks share: a device that draws nothing but reads as the ES 3.0 one (so
// the kit's shader keeps its programs and its panels their draw calls), the engine with the canvas
// and physics modules, the script runtime with the given assemblies after the engine's, the clock,
// the delayed calls, the kit's shader by name (from the folder of the writer's shaders,
// tools/ContentWriter/Shaders), its material, an atlas of square sprites and a dynamic font over
// Liberation Sans.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UIKit/UIAtlas.tav.h"
#include "Runtime/AssetFiles/RegisterAssetFilesTypes.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/RegisterGameManagersTypes.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/IMGUI/RegisterIMGUITypes.h"
#include "Runtime/MeshRenderers/RegisterMeshRenderersTypes.h"
#include "Runtime/MeshTexture/RegisterMeshTextureTypes.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/RegisterMonoTypes.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/RegisterObjectModelTypes.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Rendering/RegisterRenderingTypes.h"
#include "Runtime/Rendering/RenderManager.h"
#include "Runtime/Shaders/Fragmora/Program.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersTypes.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RegisterTextTypes.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "Runtime/UICanvas/UIModule.h"
#include "bench/Support/BenchEngineStart.h"
#include "bench/Support/FrameScriptsStart.h"
#include "bench/Support/NothingDrawnVBO.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// A combined GLSL program that applies nothing.
class KitBenchProgram final : public GpuProgram
{
public:
    KitBenchProgram() { m_ProgramType = kGpuProgramCombinedGLSL; }
    void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
};

// A device that draws nothing but reads as the ES 3.0 one and makes a program of every text, so the
// kit's shader keeps its programs and properties.
class KitBenchDevice final : public NullGfxDevice
{
public:
    KitBenchDevice() { m_RendererKind = kRendererGLES30; }
    GpuProgram* CreateGpuProgram(const char*, GpuProgramParameterInfo&) override { return new KitBenchProgram(); }
    // One handle for every set: nothing is drawn with it.
    TextureCombinersHandle* CreateTextureCombiners(int, const Fragmora::TexEnvDescription*, const Fragmora::DevicePropertySheet*,
                                                   bool, bool) override
    {
        return reinterpret_cast<TextureCombinersHandle*>(&m_Combiners);
    }
    void DeleteTextureCombiners(TextureCombinersHandle*& combiners) override { combiners = nullptr; }
    // Meshes draw nothing but are counted, so a frame shows what it drew.
    VBO* CreateVBO() override { return new NothingDrawnVBO(); }
    void DeleteVBO(VBO* buffer) override { delete buffer; }
    void DestroySubProgram(Fragmora::SubProgram* variant) override
    {
        variant->DestroyParameterTables();
        delete variant->program;
        delete variant;
    }

private:
    int m_Combiners = 0;
};

// Once per process; the assemblies follow the engine's ("UIKit.dll", ...).
inline void StartKitForBench(const char* shaderFolder, std::initializer_list<const char*> assemblies)
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    StartEngineAreasForBench({&RegisterObjectModelTypes, &RegisterGameManagersTypes, &RegisterAssetFilesTypes,
                              &RegisterMeshTextureTypes, &RegisterShadersTypes, &RegisterRenderingTypes,
                              &RegisterMeshRenderersTypes, &RegisterTextTypes, &RegisterIMGUITypes, &AddPhysicsModule, &RegisterMonoTypes, &RegisterUIModule});
    std::vector<std::string> names = {"OvrinEngine.dll"};
    names.insert(names.end(), assemblies.begin(), assemblies.end());
    StartFrameScriptsForBench(names);
    static KitBenchDevice device;
    SetCurrentGfxDevice(&device);
    Fragmora::InitializeGlobals();
    auto* mapper = CreateObjectFromCode<ScriptMapper>();
    SetGameManagerSlot(kScriptMapperSlot, mapper);
    std::ifstream in(std::string(shaderFolder) + "/Unlit-TransparentColored.shader");
    std::stringstream text;
    text << in.rdbuf();
    auto* shader = CreateObjectFromCode<Shader>();
    if (!shader->SetScript(text.str()))
        std::fprintf(stderr, "the kit's shader did not parse\n");
    mapper->AddShader(shader, shader->GetName());
}

inline tavrec::vm::Ref<ovrinengine::Material> KitBenchMaterial()
{
    return tavrec::vm::New<ovrinengine::Material>(ovrinengine::Shader::Find(tavrec::vm::String::New("Unlit/Transparent Colored")));
}

// A dynamic font over Liberation Sans, drawn with the kit's material; the font, its texture and its
// material go into made, for the caller to destroy (left, each would outlive the benchmark).
inline tavrec::vm::Ref<ovrinengine::Font> KitBenchFont(tavrec::gc::ScannedVector<ovrinengine::Object*>& made)
{
    Font* font = CreateObjectFromCode<Font>();
    Texture2D* texture = NewTexture2DObject(0, kMemTexture);
    font->SetConvertCase(Font::kDynamicConvertCase);
    font->SetFontSize(20);
    // Named as the content writer names the kit's font.
    font->GetFontNames() = {"Liberation Sans"};
    font->SetTexture(texture);
    std::ifstream in("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    font->GetFontData().Assign(bytes.data(), bytes.data() + bytes.size());
    tavrec::vm::Ref<ovrinengine::Material> material = KitBenchMaterial();
    auto* native = static_cast<Material*>(ScriptingObjectGetNativePointer(ToScriptingObject(material.Get())));
    font->SetMaterial(native);
    font->AfterLoad(0);
    // Given to the material once the load made it the font's 2D texture, as a loaded font's is.
    native->SetTexture(Fragmora::PropertyID("_MainTex"), texture);
    tavrec::vm::Ref<ovrinengine::Font> managed = ovrinengine::ComponentAs<ovrinengine::Font>(ToManagedObject(ObjectToScriptingWrapper(font)));
    made.push_back(managed.Get());
    made.push_back(ovrinengine::ComponentAs<ovrinengine::Object>(ToManagedObject(ObjectToScriptingWrapper(texture))).Get());
    made.push_back(material.Get());
    return managed;
}

// An atlas over a 64 x 64 texture in the kit's material, listing the sprites, each size x size; its
// game object, material and texture go into made, for the caller to destroy.
inline tavrec::vm::Ref<uikit::UIAtlas> KitBenchAtlas(tavrec::gc::ScannedVector<ovrinengine::Object*>& made,
                                                    std::initializer_list<const char*> sprites, int size)
{
    auto atlasObject = tavrec::vm::New<ovrinengine::GameObject>(tavrec::vm::String::New("Atlas"));
    made.push_back(atlasObject.Get());
    tavrec::vm::Ref<uikit::UIAtlas> atlas =
        ovrinengine::ComponentAs<uikit::UIAtlas>(atlasObject->AddComponent(ovrinengine::TypeObjectOf<uikit::UIAtlas>()).Get());
    tavrec::vm::Ref<ovrinengine::Material> material = KitBenchMaterial();
    made.push_back(material.Get());
    auto texture = tavrec::vm::New<ovrinengine::Texture2D>(64, 64);
    made.push_back(texture.Get());
    material->set_mainTexture(texture);
    atlas->set_spriteMaterial(material);
    for (const char* name : sprites)
    {
        auto sprite = tavrec::vm::New<uikit::UISpriteData>();
        sprite->name = tavrec::vm::String::New(name);
        sprite->width = size;
        sprite->height = size;
        atlas->get_spriteList()->Add(sprite);
    }
    return atlas;
}

// The player's frame of a screen, headless: the clock, the update and late update passes (the
// panels rebuild what changed), the renderers brought up to date and the cameras drawn into the
// device that draws nothing. The draws it made.
inline int KitBenchPlayerFrame()
{
    GfxDevice& device = *CurrentGfxDevice();
    const int before = device.GetFrameStats().drawCalls;
    GetTimeManager().Update();
    GetBehaviourManager()->Update();
    GetLateBehaviourManager()->Update();
    UpdateAllRenderers();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    RenderCameras();
    return device.GetFrameStats().drawCalls - before;
}

// A canvas renderer's quad of the half size about its centre, its texture's whole rect, for the
// canvas side's elements.
inline tavrec::vm::Ref<tavrec::vm::corlib::List<ovrinengine::UIVertex>> KitBenchCanvasQuad(float half)
{
    auto quad = tavrec::vm::New<tavrec::vm::corlib::List<ovrinengine::UIVertex>>();
    const float corners[4][2] = {{-half, -half}, {-half, half}, {half, half}, {half, -half}};
    for (int k = 0; k < 4; ++k)
    {
        ovrinengine::UIVertex vertex = ovrinengine::UIVertex::simpleVert;
        vertex.position = ovrinengine::Vector3{corners[k][0], corners[k][1], 0.0f};
        vertex.uv0 = ovrinengine::Vector2{float(k >> 1), float(k & 1)};
        quad->Add(vertex);
    }
    return quad;
}

// The text generator's settings for the kit's labels' text: white, 20 pixels, rich text, wrapped
// within the extents' width, centred.
inline ovrinengine::TextGenerationSettings KitBenchTextSettings(tavrec::vm::Ref<ovrinengine::Font> font, ovrinengine::Vector2 extents)
{
    ovrinengine::TextGenerationSettings settings{};
    settings.font = font;
    settings.color = ovrinengine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = 20;
    settings.lineSpacing = 1.0f;
    settings.richText = true;
    settings.horizontalOverflow = ovrinengine::HorizontalWrapMode::Wrap;
    settings.verticalOverflow = ovrinengine::VerticalWrapMode::Overflow;
    settings.generationExtents = extents;
    settings.pivot = ovrinengine::Vector2{0.5f, 0.5f};
    return settings;
}

// A canvas element of a canvas-path peer: a rect transform and a renderer under parent, or under
// the canvas root when parent is null.
inline tavrec::vm::Ref<ovrinengine::CanvasRenderer> CanvasElement(GameObject* canvasRoot, const char* name,
                                                                tavrec::vm::Ref<ovrinengine::Transform> parent = nullptr)
{
    GameObject* element = CreateGameObjectWithComponentList(name, 0, 0, "RectTransform", "CanvasRenderer", nullptr);
    element->Activate();
    tavrec::vm::Ref<ovrinengine::CanvasRenderer> renderer = ovrinengine::ComponentAs<ovrinengine::CanvasRenderer>(
        ToManagedObject(ObjectToScriptingWrapper(element->QueryComponent<CanvasRenderer>())));
    if (parent.Get() == nullptr)
        parent = ovrinengine::ComponentAs<ovrinengine::Transform>(ToManagedObject(ObjectToScriptingWrapper(canvasRoot->QueryComponent<Transform>())));
    renderer->get_transform()->SetParent(parent, false);
    return renderer;
}
