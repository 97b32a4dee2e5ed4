#pragma once
// What the graphic and image tests share: graphics of a test class on their own game objects, the
// native canvas renderer and material behind a wrapper, and materials whose shaders declare the
// stencil properties, on a device that runs their passes.

#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Sprite.tav.h"
#include "Managed/Engine/Rendering/Texture.tav.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Particles/Sprites/Sprite.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UICanvas/CanvasRenderer.h"
#include "tests/Support/LogCapture.h"
#include "tests/UICanvas/CanvasTestSupport.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace uitest
{
// Declares the properties the stencil copies and the mask's copy set.
inline constexpr char kMaskableShader[] =
    "Shader \"UI/Maskable\" { Properties { _Stencil (\"s\", Float) = 0 _StencilComp (\"c\", Float) = 8 "
    "_ColorMask (\"m\", Float) = 15 } SubShader { Pass { ZTest [_ZT] } } }";
inline constexpr char kPlainShader[] = "Shader \"UI/Plain\" { Properties { _Color (\"c\", Color) = (1, 1, 1, 1) } SubShader { Pass { ZTest [_ZT] } } }";

template <class T>
T* Native(tavrec::vm::ManagedObject* wrapper)
{
    return static_cast<T*>(ScriptingObjectGetNativePointer(ToScriptingObject(reinterpret_cast<TavrecObjectHeader*>(wrapper))));
}

class GraphicTest : public UITest
{
protected:
    // The materials' shaders need a device that runs their pass.
    void SetUp() override
    {
        UITest::SetUp();
        m_PreviousDevice = CurrentGfxDevice();
        SetCurrentGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        UITest::TearDown();
        SetCurrentGfxDevice(m_PreviousDevice);
    }
    // A graphic of class T on its own game object under parent, its rectangle (0, 0, width, height)
    // around its pivot, anchored at the parent's corner.
    template <class T>
    Ref<T> MakeGraphicOf(const char* name, engine::GameObject* parent, float width, float height,
                         engine::Vector2 pivot = engine::Vector2{0, 0})
    {
        Ref<engine::GameObject> go = MakeObject(name, parent);
        Ref<T> graphic = Add<T>(go.Get());
        Ref<engine::RectTransform> rect = graphic->get_rectTransform();
        rect->set_pivot(pivot);
        rect->set_anchorMin(engine::Vector2{0, 0});
        rect->set_anchorMax(engine::Vector2{0, 0});
        rect->set_anchoredPosition(engine::Vector2{0, 0});
        rect->set_sizeDelta(engine::Vector2{width, height});
        return graphic;
    }
    Ref<PlainGraphic> MakeGraphic(const char* name, engine::GameObject* parent = nullptr, float width = 100, float height = 50)
    {
        return MakeGraphicOf<PlainGraphic>(name, parent, width, height);
    }
    static CanvasRenderer& RendererOf(ui::Graphic* graphic) { return *Native<CanvasRenderer>(graphic->get_canvasRenderer().Get()); }
    // The graphic's vertices as the frame's rebuild hands them over.
    static const CanvasRenderer& Drawn(ui::Graphic* graphic)
    {
        Frame();
        return RendererOf(graphic);
    }
    Ref<engine::Material> MakeMaterial(const char* text)
    {
        Shader* shader = nullptr;
        {
            ovrintest::LogCapture quiet; // a new shader parses its empty text first
            shader = CreateObjectFromCode<Shader>();
        }
        EXPECT_TRUE(shader->SetScript(text));
        auto managed = static_cast<engine::Shader*>(ToManagedObject(ObjectToScriptingWrapper(shader)));
        m_Made.push_back(managed);
        auto material = tavrec::vm::New<engine::Material>(Ref<engine::Shader>(managed));
        m_Made.push_back(material.Get());
        return material;
    }
    static float FloatOf(engine::Material* material, const char* property)
    {
        return Native<Material>(material)->GetFloat(Fragmora::PropertyID(property));
    }
    // A sprite of the whole of its rectangle, borders left, bottom, right, top in pixels.
    Ref<engine::Sprite> MakeSprite(float width, float height, Vector4f border = Vector4f(0, 0, 0, 0), float pixelsPerUnit = 100,
                                   engine::Texture2D* texture = nullptr)
    {
        ::Sprite* sprite = CreateObjectFromCode<::Sprite>();
        sprite->m_Rect = Rectf(0, 0, width, height);
        sprite->m_Border = border;
        sprite->m_PixelsToUnits = pixelsPerUnit;
        SpriteRenderData& data = sprite->GetRenderDataForEdit();
        data.textureRect = Rectf(0, 0, width, height);
        if (texture != nullptr)
            data.texture = Native<Texture2D>(texture);
        auto managed = static_cast<engine::Sprite*>(ToManagedObject(ObjectToScriptingWrapper(sprite)));
        m_Made.push_back(managed);
        return managed;
    }
    static std::string NameOf(engine::Object* object) { return tavrec::vm::String::ToUtf8(object->get_name()); }

    canvastest::CombinerDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};
}
