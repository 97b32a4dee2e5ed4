// OvrinEngine.Renderer through its stubs and bindings: the material lists with null and destroyed
// elements, the renderer's own copies, flags, lightmap slot, bounds and the 16-bit sorting order.

#include "Managed/Engine/Rendering/Renderer.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"

#include "libtavrec/gc/Root.h"
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::Ref;
using MaterialArray = tavrec::vm::ArrayOf<Ref<engine::Material>>;

// Pairs one native MeshRenderer with its managed wrapper, so a test can write through one side and
// read the result back on the other. SetUp builds the game object and fills both members before
// each test body. Tests make materials with MakeMaterial, pass them across the bridge with
// Wrapped, and compare the renderer's slots through SlotIDs. Objects created here or by the
// getters under test have their instance IDs added to m_Objects.
class ManagedRendererTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        GameObject& owner = *CreateGameObjectWithComponentList("drawn", 0, 0, "Transform", "MeshRenderer", nullptr);
        m_Objects.push_back(owner.GetInstanceID());
        m_Renderer = static_cast<Renderer*>(owner.FindComponentOfClassID(Object::ClassNameToID("MeshRenderer")));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use m_Renderer without checking it again.
        ASSERT_NE(m_Renderer, nullptr);
        m_Managed = Wrapped<engine::Renderer>(m_Renderer);
    }
    template <class T> T* Wrapped(Object* object)
    {
        // The cast is unchecked: T must be the managed class that matches the object's native
        // type.
        return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
    }
    Material& MakeMaterial(const char* name)
    {
        Material* material = CreateObjectFromCode<Material>();
        material->SetName(name);
        m_Objects.push_back(material->GetInstanceID());
        return *material;
    }
    // Compares by instance ID without resolving the slots, so an empty slot shows as 0 and still
    // counts towards the length.
    std::vector<int32_t> SlotIDs() const
    {
        std::vector<int32_t> ids;
        for (const PPtr<Material>& slot : m_Renderer->GetMaterials())
            ids.push_back(slot.GetInstanceID());
        return ids;
    }

    Renderer* m_Renderer = nullptr;
    tavrec::gc::Root<engine::Renderer> m_Managed;
};

TEST_F(ManagedRendererTest, SharedMaterialsStoreWhatTheElementsResolveTo)
{
    Material& first = MakeMaterial("first");
    Material& gone = MakeMaterial("gone");
    // The wrapper has to be taken while the native material exists. After the destroy it is a
    // non-null managed reference with no native object behind it, which is a different case from a
    // null element.
    engine::Material* goneWrapper = Wrapped<engine::Material>(&gone);
    Object::DestroyByInstanceID(gone.GetInstanceID());

    // Element 1 is never set, so the array holds a live, a null and a destroyed material, in that
    // order.
    auto materials = MaterialArray::New(3);
    materials->Set(0, Wrapped<engine::Material>(&first));
    materials->Set(2, goneWrapper);
    m_Managed->set_sharedMaterials(materials);
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{first.GetInstanceID(), 0, 0})) << "null and destroyed: empty slots";
    auto shared = m_Managed->get_sharedMaterials();
    ASSERT_EQ(shared->Length(), 3);
    EXPECT_EQ(shared->Get(0).Get(), Wrapped<engine::Material>(&first));
    EXPECT_EQ(shared->Get(1).Get(), nullptr);
    EXPECT_EQ(shared->Get(2).Get(), nullptr);
    EXPECT_EQ(m_Managed->get_sharedMaterial().Get(), Wrapped<engine::Material>(&first));

    // materials = takes the same path; only a null array differs.
    m_Managed->set_materials(MaterialArray::New(1));
    // One null element gives one empty slot, not an empty list. That also leaves a recognisable
    // state for the check that the refused null array changes nothing.
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{0}));
    std::string message;
    EXPECT_EQ(ThrownBy([&] { m_Managed->set_materials(nullptr); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "material array is null");
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{0})) << "the refused array changed nothing";

    // Here null is a valid value that clears the list, while the materials setter above throws for
    // it.
    m_Managed->set_sharedMaterials(nullptr);
    EXPECT_TRUE(SlotIDs().empty());
    EXPECT_EQ(m_Managed->get_sharedMaterial().Get(), nullptr);
    EXPECT_EQ(m_Managed->get_sharedMaterials()->Length(), 0);

    // material = grows an empty list to one slot and keeps longer lists' length.
    m_Managed->set_material(Wrapped<engine::Material>(&first));
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{first.GetInstanceID()}));
    // Growing to two leaves the first material in slot 0 and adds an empty slot 1. Assigning null
    // then empties slot 0 only, and the list stays two long.
    m_Renderer->SetMaterialCount(2);
    m_Managed->set_material(nullptr);
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{0, 0}));
}

TEST_F(ManagedRendererTest, MaterialGettersHandOutTheRenderersOwnCopies)
{
    Material& first = MakeMaterial("first");
    Material& second = MakeMaterial("second");
    m_Renderer->SetMaterialCount(2);
    m_Renderer->SetMaterialAtIndex(PPtr<Material>(&first), 0);
    m_Renderer->SetMaterialAtIndex(PPtr<Material>(&second), 1);
    LogCapture log;
    // The first read makes the copy and puts it in slot 0, so this getter changes the renderer.
    // The shared getter used further down returns whatever the slot holds, which by then is the
    // copy.
    engine::Material* copy = m_Managed->get_material().Get();
    ASSERT_NE(copy, nullptr);
    auto* native = static_cast<Material*>(ScriptingObjectGetNativePointer(ToScriptingObject(copy)));
    // The getter created this material, not MakeMaterial, so its ID has to be recorded here.
    m_Objects.push_back(native->GetInstanceID());
    EXPECT_STREQ(native->GetName(), "first (Instance)");
    EXPECT_EQ(SlotIDs()[0], native->GetInstanceID()) << "the copy takes the slot";
    EXPECT_EQ(m_Managed->get_material().Get(), copy) << "made once";
    EXPECT_EQ(m_Managed->get_sharedMaterial().Get(), copy);

    // Slot 0 already holds the renderer's own copy and comes back unchanged; only slot 1 is still
    // shared and gets copied by this call.
    auto copies = m_Managed->get_materials();
    ASSERT_EQ(copies->Length(), 2);
    EXPECT_EQ(copies->Get(0).Get(), copy);
    auto* secondCopy = static_cast<Material*>(ScriptingObjectGetNativePointer(ToScriptingObject(copies->Get(1).Get())));
    ASSERT_NE(secondCopy, nullptr);
    m_Objects.push_back(secondCopy->GetInstanceID());
    EXPECT_STREQ(secondCopy->GetName(), "second (Instance)");
    EXPECT_EQ(SlotIDs(), (std::vector<int32_t>{native->GetInstanceID(), secondCopy->GetInstanceID()}));
    EXPECT_EQ(m_Managed->get_materials()->Length(), 2) << "copies are not copied again";
    EXPECT_EQ(m_Managed->get_materials()->Get(1).Get(), copies->Get(1).Get());
}

TEST_F(ManagedRendererTest, FlagsSlotsAndOrderReachTheEngine)
{
    m_Managed->set_castShadows(false);
    m_Managed->set_receiveShadows(false);
    EXPECT_FALSE(m_Renderer->GetCastShadows());
    EXPECT_FALSE(m_Renderer->GetReceiveShadows());
    m_Managed->set_castShadows(true);
    EXPECT_TRUE(m_Renderer->GetCastShadows());
    m_Managed->set_enabled(false);
    EXPECT_FALSE(m_Renderer->GetEnabled());
    EXPECT_FALSE(m_Managed->get_enabled());
    m_Managed->set_enabled(true);
    EXPECT_TRUE(m_Managed->get_enabled());
    // Visibility is compared with the engine's own answer, so the test does not depend on whether
    // a camera has drawn the object.
    EXPECT_EQ(m_Managed->get_isVisible(), m_Renderer->IsVisibleInAnyCamera());

    EXPECT_EQ(m_Managed->get_sortingLayerID(), 0) << "the default layer";
    struct OrderCase
    {
        int32_t set, stored;
    };
    // Orders outside the signed 16-bit range wrap by 65536 and are not clamped: 70000 - 65536 =
    // 4464, 32768 - 65536 = -32768, and -32769 + 65536 = 32767. Both getters must report the
    // wrapped value.
    for (const OrderCase& row : {OrderCase{5, 5}, {-1, -1}, {70000, 4464}, {32768, -32768}, {-32769, 32767}})
    {
        m_Managed->set_sortingOrder(row.set);
        EXPECT_EQ(m_Renderer->GetSortingOrder(), row.stored) << row.set;
        EXPECT_EQ(m_Managed->get_sortingOrder(), row.stored) << row.set;
    }

    m_Managed->set_lightmapIndex(3);
    EXPECT_EQ(m_Managed->get_lightmapIndex(), 3);
    // Also sets the value that the refused index below has to leave in place.
    m_Managed->set_lightmapIndex(-1);
    EXPECT_EQ(m_Renderer->GetLightmapIndex(), -1);
    {
        LogCapture log;
        // 300 is past the limit of 256, so the setter logs a message and keeps the previous -1; it
        // neither throws nor truncates the index.
        m_Managed->set_lightmapIndex(300);
        EXPECT_TRUE(log.HasMessageContaining("Lightmap index must be less than 256"));
        EXPECT_EQ(m_Managed->get_lightmapIndex(), -1);
    }
    // These values are exact in binary floating point, so the comparisons need no tolerance.
    m_Managed->set_lightmapTilingOffset(engine::Vector4{2, 3, 0.25f, 0.5f});
    EXPECT_EQ(m_Renderer->GetLightmapTilingOffset(), Vector4f(2, 3, 0.25f, 0.5f));
    EXPECT_EQ(m_Managed->get_lightmapTilingOffset().w, 0.5f);

    const AABB& world = m_Renderer->GetWorldAABB();
    engine::Bounds bounds = m_Managed->get_bounds();
    EXPECT_EQ(bounds.get_center().x, world.GetCenter().x);
    EXPECT_EQ(bounds.get_extents().y, world.GetExtent().y);
}

TEST_F(ManagedRendererTest, ADestroyedRendererRaisesNullReference)
{
    // Only the native renderer goes; m_Managed still holds the wrapper. m_Renderer dangles from
    // here on and must not be used again in this test.
    Object::DestroyByInstanceID(m_Renderer->GetInstanceID());
    engine::Renderer* gone = m_Managed;
    // Each entry makes one call on the wrapper. The lambdas capture by reference, so gone has to
    // outlive the list. The materials setter gets a real, empty array, because a null one would be
    // refused before the renderer is looked at.
    const std::vector<std::function<void()>> calls = {
        [&] { gone->get_enabled(); },
        [&] { gone->set_enabled(true); },
        [&] { gone->get_isVisible(); },
        [&] { gone->set_castShadows(true); },
        [&] { gone->set_receiveShadows(true); },
        [&] { gone->get_material(); },
        [&] { gone->set_material(nullptr); },
        [&] { gone->get_sharedMaterial(); },
        [&] { gone->get_sharedMaterials(); },
        [&] { gone->set_sharedMaterials(nullptr); },
        [&] { gone->get_materials(); },
        [&] { gone->set_materials(MaterialArray::New(0)); },
        [&] { gone->get_bounds(); },
        [&] { gone->get_lightmapIndex(); },
        [&] { gone->set_lightmapIndex(0); },
        [&] { gone->get_lightmapTilingOffset(); },
        [&] { gone->set_lightmapTilingOffset(engine::Vector4{}); },
        [&] { gone->get_sortingLayerID(); },
        [&] { gone->get_sortingOrder(); },
        [&] { gone->set_sortingOrder(1); },
    };
    // The index in the failure text counts from 0 in the list above, so "call 5" is get_material.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(ThrownBy(calls[i]), "NullReferenceException") << "call " << i;
    // The array is checked first.
    std::string message;
    // Both faults raise the same exception class, so only the message shows that the null array
    // was noticed before the destroyed renderer.
    EXPECT_EQ(ThrownBy([&] { gone->set_materials(nullptr); }, &message), "NullReferenceException");
    EXPECT_EQ(message, "material array is null");
}
}
}
