// The tree imposter on the OpenGL ES 3.0 device on Mesa: two prototypes pictured by the hidden
// camera through the landed camera rendering into one render texture, each in its own strip on the
// cleared background, and drawn again only when the view turns.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/MeshRenderers/MeshRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/BaseClasses/BaseObject.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeImposter.h"
#include "tests/GfxDevice/GLES30Scene.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/SceneTestSupport.h"
#include "tests/Terrain/TerrainTestSupport.h"

namespace
{
// Unlit, the material's "_Color" opaque; with a dependency, the tree shader naming it.
std::string ImposterTestShader(const std::string& name, const std::string& dependency)
{
    std::string text =
        "Shader \"" + name +
        "\" {\nProperties {\n_Color (\"c\", Color) = (1, 1, 1, 1)\n_HalfOverCutoff (\"h\", Float) = 1\n}\n"
        "SubShader {\nPass {\nCull Off\nProgram \"vp\" {\nSubProgram \"gles3 \" {\nBind \"vertex\" Vertex\n"
        "\"!!GLES3#version 300 es\n#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 glstate_matrix_mvp;\n"
        "void main ()\n{\n  gl_Position = (glstate_matrix_mvp * _glesVertex);\n}\n#endif\n#ifdef FRAGMENT\n"
        "uniform lowp vec4 _Color;\nout lowp vec4 _glesFragData;\nvoid main ()\n{\n"
        "  _glesFragData = vec4(_Color.rgb, 1.0);\n}\n#endif\n\"\n}\n}\n}\n}\n";
    if (!dependency.empty())
        text += "Dependency \"BillboardShader\" = \"" + dependency + "\"\n";
    return text + "}\n";
}

class TreeImposterGL : public ovrintest::GLES30SceneTest
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        GLES30SceneTest::SetUp();
        Fragmora::InitializeGlobals();
        shaders = std::make_unique<terraintest::TestShaderMapper>();
        scene = std::make_unique<ovrintest::TestScene>();
        AddShader(ImposterTestShader("Test/TreeImposter", ""));
        Shader* tree = AddShader(ImposterTestShader("Test/Tree", "Test/TreeImposter"));
        data = CreateObjectFromCode<TerrainData>();
        // Two trees 4 high and about 2 wide: red, then green.
        for (const ColorRGBAf& color : {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1)})
        {
            Material* material = Track(Material::CreateMaterialForShader(tree, 0));
            material->SetColor(Fragmora::PropertyID("_Color"), color);
            AddPrototype(*material);
        }
        data->GetTreeDatabase().RefreshPrototypes();
    }
    void TearDown() override
    {
        imposter.reset();
        Object::DeleteObject(data);
        scene.reset();
        for (Object* object : objects)
            Object::DeleteObject(object);
        shaders.reset();
        GLES30SceneTest::TearDown();
    }
    template <class T> T* Track(T* object)
    {
        objects.push_back(object);
        return object;
    }
    Shader* AddShader(const std::string& text) { return shaders->Add(text); }
    // A quad standing on the pivot: x from -1 to 1, y from 0 to 4.
    void AddPrototype(Material& material)
    {
        Mesh* mesh = Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[4] = {{-1, 0, 0}, {1, 0, 0}, {-1, 4, 0}, {1, 4, 0}};
        mesh->SetVertices(corners, 4);
        const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        mesh->SetTriangles(triangles, 6, 0, kPrimitiveTriangles);
        GameObject& prefab = scene->MakeGameObject("tree");
        scene->AddComponent<MeshFilter>(prefab).SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = scene->AddComponent<MeshRenderer>(prefab);
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(PPtr<Material>(&material), 0);
        data->GetTreeDatabase().GetPrototypes().push_back(TreePrototype{PPtr<GameObject>(&prefab), 1.0f});
    }

    std::unique_ptr<terraintest::TestShaderMapper> shaders;
    std::unique_ptr<ovrintest::TestScene> scene;
    TerrainData* data = nullptr;
    std::unique_ptr<TreeImposter> imposter;
    std::vector<Object*> objects;
};
} // namespace

TEST_F(TreeImposterGL, EachPrototypesStripShowsItsTreeOnTheClearedBackground)
{
    ASSERT_TRUE(RenderTexture::IsUsable());
    imposter = std::make_unique<TreeImposter>(data->GetTreeDatabase());
    ASSERT_TRUE(imposter->IsActive());
    RenderTexture* texture = imposter->GetTexture();
    ASSERT_NE(texture, nullptr);
    // Two strips of aspect 2 / 4, widened by 1.9 / 2 for the billboard: 0.475 each.
    EXPECT_EQ(texture->GetWidth(), 256);
    EXPECT_EQ(texture->GetHeight(), 256);
    GameObject& viewer = scene->MakeActive("viewer");
    Camera& camera = scene->AddComponent<Camera>(viewer);
    EXPECT_FALSE(imposter->UpdateForCamera(camera));
    const std::vector<uint8_t> atlas = ReadTexture(texture->GetTextureID(), 256, 256);
    const std::vector<Rectf>& areas = imposter->GetAreas();
    ASSERT_EQ(areas.size(), 2u);
    const ovrintest::Pixel colours[2] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
    for (size_t i = 0; i < 2; ++i)
    {
        const int middle = int((areas[i].x + areas[i].width / 2.0f) * 256.0f);
        // The tree fills its strip's middle from its foot to its top...
        for (int y : {16, 128, 240})
            ovrintest::ExpectNear(At(atlas, middle, y), colours[i], ("strip " + std::to_string(i)).c_str());
    }
    // ... and the background shows beyond the last strip: 0.2 grey, clear.
    ovrintest::ExpectNear(At(atlas, 255, 128), {51, 51, 51, 0}, "background");
    // Turned by less than a tenth of a degree: not drawn again.
    const float pitch = imposter->GetLastPitch();
    viewer.FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.0005f));
    imposter->UpdateForCamera(camera);
    EXPECT_EQ(imposter->GetLastPitch(), pitch);
    EXPECT_EQ(imposter->GetLastYaw(), 0.0f);
    viewer.FindTransform()->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.01f));
    imposter->UpdateForCamera(camera);
    EXPECT_NEAR(imposter->GetLastYaw(), 0.01f, 1e-5f);
}
