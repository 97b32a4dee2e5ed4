// OvrinEngine.MeshFilter, SkinnedMeshRenderer and TrailRenderer through their stubs and bindings:
// the filter's own copy of its mesh and the two ways of storing a mesh, the skinned renderer's
// mesh, the trail's widths, and destroyed receivers.

#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/TrailRenderer.h"
#include "Runtime/MeshRenderers/SkinnedMeshRenderer.h"
#include "Runtime/MeshRenderers/TrailRenderer.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/MeshFilter.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/gc/Root.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <functional>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

// Runs managed component stubs against native components and compares what the two sides see.
// AddComponentOn and MakeMesh build the native objects, Wrapped goes from a native object to its
// managed wrapper, and Native goes back from a managed mesh by instance ID. Objects are recorded
// by ID in m_Objects, and a mesh that a getter creates is recorded when Native looks it up. Each
// test roots its wrappers, because the calls that follow can allocate managed memory.
class MeshComponentScriptTest : public BridgeTest
{
protected:
    // A component of the class on a new game object named name, destroyed with the fixture.
    template <class T> T& AddComponentOn(const char* name, const char* className)
    {
        // The list of component names is variadic and must end in nullptr. The same className is
        // used for creation and for the lookup below, and the cast to T is unchecked, so T has to
        // be the native class of that name.
        GameObject& owner = *CreateGameObjectWithComponentList(name, 0, 0, "Transform", className, nullptr);
        m_Objects.push_back(owner.GetInstanceID());
        T* component = static_cast<T*>(owner.FindComponentOfClassID(Object::ClassNameToID(className)));
        EXPECT_NE(component, nullptr);
        return *component;
    }
    ::Mesh& MakeMesh(const char* name, bool withVertices)
    {
        ::Mesh* mesh = CreateObjectFromCode<::Mesh>();
        mesh->SetName(name);
        // Without this step the mesh has no vertex data at all, the case the filter test needs for
        // its "Bare" mesh.
        if (withVertices)
        {
            const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
            mesh->SetVertices(positions, 3);
        }
        m_Objects.push_back(mesh->GetInstanceID());
        return *mesh;
    }
    template <class T> static T* Wrapped(Object* object)
    {
        // The cast is unchecked: T must be the managed class that belongs to the object's native
        // class.
        return static_cast<T*>(ToManagedObject(ObjectToScriptingWrapper(object)));
    }
    ::Mesh* Native(engine::Mesh* managed)
    {
        // Null passes through, so a getter's result can be handed over directly and the test can
        // assert on the pointer.
        if (managed == nullptr)
            return nullptr;
        ::Mesh* mesh = ObjectCast<::Mesh>(Object::FindByInstanceIDLocked(managed->GetInstanceID()));
        // This also catches meshes the bindings made themselves, which MakeMesh never saw. Looking
        // up the same mesh twice records its ID twice. An ID that no longer resolves gives nullptr
        // and records nothing.
        if (mesh != nullptr)
            m_Objects.push_back(mesh->GetInstanceID());
        return mesh;
    }
};

TEST_F(MeshComponentScriptTest, TheFiltersOwnMeshIsACopyMadeOnce)
{
    MeshFilter& filter = AddComponentOn<MeshFilter>("rock holder", "MeshFilter");
    ::Mesh& rock = MakeMesh("Rock", true);
    // Set from C++, so the filter starts out with a mesh that has no owner and the first managed
    // get_mesh has something to copy.
    filter.SetSharedMesh(PPtr<::Mesh>(&rock));
    tavrec::gc::Root<engine::MeshFilter> managed(Wrapped<engine::MeshFilter>(&filter));

    ::Mesh* copy = Native(managed->get_mesh().Get());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &rock);
    // The copy's name is the shared mesh's name plus " Instance". The lookup further down returns
    // the same pointer, so the suffix is not added again.
    EXPECT_STREQ(copy->GetName(), "Rock Instance");
    EXPECT_EQ(copy->GetVertexCount(), 3u) << "the copy holds the shared mesh's vertices";
    // The copy carries the filter's instance ID as its owner, while the shared mesh keeps owner 0,
    // as checked below.
    EXPECT_EQ(copy->GetOwnerInstanceID(), filter.GetInstanceID());
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), copy->GetInstanceID()) << "the filter shows its copy";
    EXPECT_EQ(Native(managed->get_mesh().Get()), copy) << "made once";
    // Once get_mesh has run, get_sharedMesh returns the copy too and no longer the mesh that was
    // assigned.
    EXPECT_EQ(Native(managed->get_sharedMesh().Get()), copy);
    EXPECT_STREQ(rock.GetName(), "Rock") << "the shared mesh is untouched";
    EXPECT_EQ(rock.GetOwnerInstanceID(), 0);

    // Without a mesh the filter gets a new empty one named after it.
    MeshFilter& empty = AddComponentOn<MeshFilter>("empty holder", "MeshFilter");
    tavrec::gc::Root<engine::MeshFilter> emptyManaged(Wrapped<engine::MeshFilter>(&empty));
    // Must come before get_mesh: reading sharedMesh leaves the filter empty, while reading mesh
    // creates and stores one.
    EXPECT_EQ(emptyManaged->get_sharedMesh().Get(), nullptr);
    ::Mesh* made = Native(emptyManaged->get_mesh().Get());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetVertexCount(), 0u);
    EXPECT_STREQ(made->GetName(), "empty holder");
    EXPECT_EQ(empty.GetSharedMeshPPtr().GetInstanceID(), made->GetInstanceID());
    EXPECT_EQ(Native(emptyManaged->get_mesh().Get()), made);

    // A shared mesh without vertex data is not taken over: other users keep it as it is.
    MeshFilter& sharing = AddComponentOn<MeshFilter>("sharing holder", "MeshFilter");
    ::Mesh& bare = MakeMesh("Bare", false);
    sharing.SetSharedMesh(PPtr<::Mesh>(&bare));
    tavrec::gc::Root<engine::MeshFilter> sharingManaged(Wrapped<engine::MeshFilter>(&sharing));
    ::Mesh* own = Native(sharingManaged->get_mesh().Get());
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &bare);
    // The name comes from the game object, not "Bare Instance": with no vertices to copy, the
    // filter is treated as if it had no mesh.
    EXPECT_STREQ(own->GetName(), "sharing holder");
    EXPECT_STREQ(bare.GetName(), "Bare");
    EXPECT_EQ(bare.GetOwnerInstanceID(), 0);
}

TEST_F(MeshComponentScriptTest, MeshStoresWhatResolvesAndSharedMeshStoresTheInstanceID)
{
    MeshFilter& filter = AddComponentOn<MeshFilter>("holder", "MeshFilter");
    tavrec::gc::Root<engine::MeshFilter> managed(Wrapped<engine::MeshFilter>(&filter));
    ::Mesh& kept = MakeMesh("kept", true);
    ::Mesh& gone = MakeMesh("gone", true);
    // The ID and the wrapper are both taken before the destruction, since the reference gone must
    // not be used after it.
    const int32_t goneID = gone.GetInstanceID();
    tavrec::gc::Root<engine::Mesh> goneWrapper(Wrapped<engine::Mesh>(&gone));
    Object::DestroyByInstanceID(goneID);

    managed->set_sharedMesh(Wrapped<engine::Mesh>(&kept));
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), kept.GetInstanceID());
    EXPECT_EQ(Native(managed->get_sharedMesh().Get()), &kept);

    // This setter stores the ID the wrapper holds without checking that it resolves; set_mesh
    // below resolves first and so ends up with 0 for the same wrapper.
    managed->set_sharedMesh(goneWrapper.Get());
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), goneID) << "a destroyed mesh's ID is kept";
    EXPECT_EQ(managed->get_sharedMesh().Get(), nullptr) << "and resolves to nothing";

    managed->set_mesh(Wrapped<engine::Mesh>(&kept));
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), kept.GetInstanceID());
    managed->set_mesh(goneWrapper.Get());
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), 0) << "a destroyed mesh stores an empty reference";
    // Puts a real ID back first. The reference is already 0 here, so clearing it with null would
    // otherwise prove nothing.
    managed->set_sharedMesh(Wrapped<engine::Mesh>(&kept));
    managed->set_mesh(nullptr);
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), 0);
    managed->set_sharedMesh(Wrapped<engine::Mesh>(&kept));
    managed->set_sharedMesh(nullptr);
    EXPECT_EQ(filter.GetSharedMeshPPtr().GetInstanceID(), 0);
}

TEST_F(MeshComponentScriptTest, SkinnedRendererMeshAndTrailWidthsReachTheEngine)
{
    SkinnedMeshRenderer& skinned = AddComponentOn<SkinnedMeshRenderer>("skinned", "SkinnedMeshRenderer");
    tavrec::gc::Root<engine::SkinnedMeshRenderer> managedSkin(Wrapped<engine::SkinnedMeshRenderer>(&skinned));
    ::Mesh& body = MakeMesh("body", true);
    // A new renderer has no mesh, and unlike the filter's get_mesh this getter does not create
    // one.
    EXPECT_EQ(managedSkin->get_sharedMesh().Get(), nullptr);
    managedSkin->set_sharedMesh(Wrapped<engine::Mesh>(&body));
    EXPECT_EQ(skinned.GetSharedMesh(), &body);
    EXPECT_EQ(Native(managedSkin->get_sharedMesh().Get()), &body);
    managedSkin->set_sharedMesh(nullptr);
    EXPECT_EQ(skinned.GetSharedMesh(), nullptr);

    TrailRenderer& trail = AddComponentOn<TrailRenderer>("trail", "TrailRenderer");
    tavrec::gc::Root<engine::TrailRenderer> managedTrail(Wrapped<engine::TrailRenderer>(&trail));
    // A usual, a zero and a negative width. The end width is three times the start (1.5, 0 and
    // -6), so a swap of the two fields would show. These products are exact in float, so plain
    // equality is enough.
    for (float width : {0.5f, 0.0f, -2.0f})
    {
        managedTrail->set_startWidth(width);
        managedTrail->set_endWidth(width * 3);
        EXPECT_EQ(trail.GetStartWidth(), width) << "stored unchecked";
        EXPECT_EQ(trail.GetEndWidth(), width * 3);
        EXPECT_EQ(managedTrail->get_startWidth(), width);
        EXPECT_EQ(managedTrail->get_endWidth(), width * 3);
    }
}

TEST_F(MeshComponentScriptTest, DestroyedReceiversRaiseNullReference)
{
    engine::MeshFilter* filter = Wrapped<engine::MeshFilter>(&AddComponentOn<MeshFilter>("f", "MeshFilter"));
    engine::SkinnedMeshRenderer* skinned =
        Wrapped<engine::SkinnedMeshRenderer>(&AddComponentOn<SkinnedMeshRenderer>("s", "SkinnedMeshRenderer"));
    engine::TrailRenderer* trail = Wrapped<engine::TrailRenderer>(&AddComponentOn<TrailRenderer>("t", "TrailRenderer"));
    // The roots last to the end of the test, so the wrappers outlive the native objects destroyed
    // below.
    tavrec::gc::Root<engine::MeshFilter> filterRoot(filter);
    tavrec::gc::Root<engine::SkinnedMeshRenderer> skinnedRoot(skinned);
    tavrec::gc::Root<engine::TrailRenderer> trailRoot(trail);
    // The list reads all three native pointers before the loop body first runs, so destroying one
    // component cannot disturb the lookup of the next.
    for (Object* component : {ScriptingObjectGetNativePointer(ToScriptingObject(filter)),
                              ScriptingObjectGetNativePointer(ToScriptingObject(skinned)),
                              ScriptingObjectGetNativePointer(ToScriptingObject(trail))})
        DestroyObjectImmediate(component);
    // Null is an accepted argument for these mesh setters on a live component, as the tests above
    // show, so an exception here comes from the receiver.
    const std::vector<std::function<void()>> calls = {
        [&] { filter->get_mesh(); },
        [&] { filter->set_mesh(nullptr); },
        [&] { filter->get_sharedMesh(); },
        [&] { filter->set_sharedMesh(nullptr); },
        [&] { skinned->get_sharedMesh(); },
        [&] { skinned->set_sharedMesh(nullptr); },
        [&] { trail->get_startWidth(); },
        [&] { trail->set_startWidth(1); },
        [&] { trail->get_endWidth(); },
        [&] { trail->set_endWidth(1); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // The starting value allows for both outcomes: ThrownBy may write an empty message or
        // leave the string alone. Any other text fails.
        std::string message = "unset";
        EXPECT_EQ(ThrownBy(calls[i], &message), "NullReferenceException") << "call " << i;
        EXPECT_TRUE(message.empty() || message == "unset") << "call " << i << ": " << message;
    }
}
}
}
