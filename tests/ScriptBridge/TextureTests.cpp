// OvrinEngine.Texture, Texture2D and RenderTexture through their stubs and bindings: construction
// with its defaults and refusals, the data size, Apply and the readable check, and a render
// texture's own size.

#include "Managed/Engine/Texture.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include <string>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;

class ManagedTextureTest : public BridgeTest
{
protected:
    Texture2D& Native(engine::Texture2D* wrapper)
    {
        Object* object = ScriptingObjectGetNativePointer(ToScriptingObject(wrapper));
        EXPECT_NE(object, nullptr);
        m_Objects.push_back(object->GetInstanceID());
        return *static_cast<Texture2D*>(object);
    }
};

TEST_F(ManagedTextureTest, ConstructorsMakeTexturesWithTheirDefaults)
{
    Ref<engine::Texture2D> plain = New<engine::Texture2D>(4, 4);
    Texture2D& texture = Native(plain);
    EXPECT_EQ(texture.GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture.HasMipMap());
    EXPECT_EQ(texture.GetStoredColorSpace(), 1);
    EXPECT_EQ(plain->get_width(), 4);
    EXPECT_EQ(plain->get_height(), 4);

    Ref<engine::Texture2D> alpha = New<engine::Texture2D>(10000, 2, engine::TextureFormat::Alpha8, false);
    Texture2D& wide = Native(alpha);
    EXPECT_EQ(wide.GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FALSE(wide.HasMipMap());
    EXPECT_EQ(alpha->get_width(), 10000);
    EXPECT_EQ(Ref<engine::Texture>(alpha)->get_height(), 2);
}

TEST_F(ManagedTextureTest, RefusedSizesAndFormatsRaiseAndLeaveNoTexture)
{
    struct Case
    {
        int width, height;
        engine::TextureFormat format;
        const char* logged;
    };
    const Case cases[] = {
        {10001, 4, engine::TextureFormat::ARGB32, "Texture has out of range width / height"},
        {4, -1, engine::TextureFormat::ARGB32, "Texture has out of range width / height"},
        {4, 4, static_cast<engine::TextureFormat>(15), "TextureFormat is invalid!"}};
    for (const Case& c : cases)
    {
        LogCapture log;
        const size_t before = Object::FindObjectsOfClassID(Texture2D::kClassID, nullptr, false);
        std::string message;
        EXPECT_EQ(ThrownBy([&] { New<engine::Texture2D>(c.width, c.height, c.format, true); }, &message),
                  "OvrinException");
        EXPECT_EQ(message, "Failed to create texture because of invalid parameters.");
        EXPECT_TRUE(log.HasMessageContaining(c.logged)) << c.logged;
        EXPECT_EQ(size_t(Object::FindObjectsOfClassID(Texture2D::kClassID, nullptr, false)), before);
    }
}

TEST_F(ManagedTextureTest, ApplyUploadsAndANoLongerReadableTextureRaises)
{
    Ref<engine::Texture2D> managed = New<engine::Texture2D>(8, 8);
    Texture2D& texture = Native(managed);
    texture.SetName("Canvas");
    managed->Apply();
    EXPECT_TRUE(texture.IsReadable());
    managed->Apply(false, true);
    EXPECT_FALSE(texture.IsReadable());
    std::string message;
    EXPECT_EQ(ThrownBy([&] { managed->Apply(); }, &message), "OvrinException");
    EXPECT_EQ(message,
              "Texture 'Canvas' is not readable, the texture memory can not be accessed from scripts. You "
              "can make the texture readable in the Texture Import Settings.");

    Object::DestroyByInstanceID(texture.GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->get_width(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->Apply(); }), "NullReferenceException");
}

TEST_F(ManagedTextureTest, ARenderTextureAnswersItsOwnSize)
{
    RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
    m_Objects.push_back(texture->GetInstanceID());
    texture->SetWidth(320);
    texture->SetHeight(200);
    Ref<engine::RenderTexture> managed(static_cast<engine::RenderTexture*>(ToManagedObject(ObjectToScriptingWrapper(texture))));
    ASSERT_NE(managed.Get(), nullptr);
    EXPECT_EQ(managed->get_width(), 320);
    // Through the base, the override answers.
    EXPECT_EQ(Ref<engine::Texture>(managed)->get_height(), 200);
    Object::DestroyByInstanceID(texture->GetInstanceID());
    EXPECT_EQ(ThrownBy([&] { managed->get_width(); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([&] { managed->get_height(); }), "NullReferenceException");
}
}
}
