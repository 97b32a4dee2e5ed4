// The game object utilities over every engine class the player registers: the component rules
// between the engine's own classes, and the classes whose components they look for.

#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/GameObjectUtilityTestFixture.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using GameObjectUtilityTest = ovrintest::GameObjectUtilityFixture;

// Drives the game object utilities with real engine classes: adding components with their
// requirements, refusing those the component rules forbid, removing and destroying objects, and
// searching a hierarchy for components, tags or the main camera. An add first plans what must be
// created and then creates it, so a refusal leaves the object unchanged and puts its reason in
// m_Error, which the tests compare word for word. Immediate destruction and creation from a list
// of names report refusals to the log instead, so those tests hold a LogCapture. Game objects are
// made through the fixture or handed to m_Sweeper with Keep.
TEST_F(GameObjectUtilityTest, RequirementsAreCreatedFirstAndTheRequestedComponentIsReturned)
{
    GameObject& empty = Bare("Empty");
    Component* renderer = Add(empty, "MeshRenderer");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetClassID(), IDOf("MeshRenderer"));
    // Transform, which MeshRenderer requires, must come first in the list, while Add returns the
    // MeshRenderer and not the requirement it made on the way.
    EXPECT_EQ(ComponentNames(empty), (std::vector<std::string>{"Transform", "MeshRenderer"}));
    EXPECT_EQ(m_Error, "");

    // TextMesh requires 4 and 23. The Transform is there already, so the MeshRenderer alone is
    // added, ahead of the TextMesh.
    GameObject& text = m_Sweeper.MakeGameObject("Text");
    Component* textMesh = Add(text, "TextMesh");
    ASSERT_NE(textMesh, nullptr);
    EXPECT_EQ(ComponentNames(text), (std::vector<std::string>{"Transform", "MeshRenderer", "TextMesh"}));
}

TEST_F(GameObjectUtilityTest, RefusedPlansCreateNothingAndSayWhy)
{
    GameObject& box = m_Sweeper.MakeGameObject("Box");
    // The BoxCollider is there for the Rigidbody2D row: it derives from Collider, one of the
    // classes that Rigidbody2D conflicts with. The audio filter row fails for another reason, as
    // its requirement is an abstract class that can't be created on the filter's behalf.
    ASSERT_NE(Add(box, "BoxCollider"), nullptr);
    const struct
    {
        const char* className;
        std::string message;
    } cases[] = {
        {"AudioLowPassFilter",
         "Adding component failed. Add required component of type 'AudioListener' or 'AudioSource' to the game "
         "object 'Box' first."},
        {"Rigidbody2D", "Can't add component 'Rigidbody2D' to Box because it conflicts with the existing 'BoxCollider' "
                        "derived component!"},
        {"Renderer", "Cannot add component of type 'Renderer' because it is abstract. Add component of type that is "
                     "derived from 'Renderer' instead."},
        {"Material", "Can't add component because 'Material' is not derived from Component."},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Add(box, c.className), nullptr) << c.className;
        EXPECT_EQ(m_Error, c.message);
        // All rows share one object, so each refusal must leave it as it was; a component left
        // over from one row would also disturb the next.
        EXPECT_EQ(ComponentNames(box), (std::vector<std::string>{"Transform", "BoxCollider"})) << c.className;
    }
}

TEST_F(GameObjectUtilityTest, ComponentsPlannedTogetherMustNotConflict)
{
    GameObject& joint = m_Sweeper.MakeGameObject("Joint");
    AddComponentRequestList creation(kMemTempAlloc);
    AddComponentRequestList pending(kMemTempAlloc);
    // The game object itself has no Rigidbody; it stands in the pending list as if planned earlier
    // in the same add. The conflict with HingeJoint2D must be found there, and the result is 0
    // with nothing left in the creation list.
    pending.PushBack(AddComponentRequest{IDOf("Rigidbody"), nullptr});
    EXPECT_EQ(AddComponentResolvingRequirements(joint, IDOf("HingeJoint2D"), nullptr, creation, pending, m_Error), 0);
    EXPECT_EQ(m_Error, "Can't add component 'HingeJoint2D' to Joint because it conflicts with the 'Rigidbody' "
                       "derived component!");
    EXPECT_TRUE(creation.Empty());
}

TEST_F(GameObjectUtilityTest, OnlyRepeatableClassesMayBeAddedTwice)
{
    const struct
    {
        const char* className;
        bool secondAccepted;
    } cases[] = {{"BoxCollider", true}, {"AudioSource", true}, {"Rigidbody", false}, {"Camera", false}};
    for (const auto& c : cases)
    {
        GameObject& gameObject = m_Sweeper.MakeGameObject(c.className);
        ASSERT_NE(Add(gameObject, c.className), nullptr) << c.className;
        EXPECT_EQ(Add(gameObject, c.className) != nullptr, c.secondAccepted) << c.className;
        if (!c.secondAccepted)
        {
            EXPECT_EQ(m_Error, std::string("Can't add component '") + c.className + "' to " + c.className +
                                   " because such a component is already added to the game object!");
        }
    }
}

TEST_F(GameObjectUtilityTest, GeneratedPrefabsCannotBeChanged)
{
    GameObject& prefab = m_Sweeper.MakeGameObject("Prefab", false);
    prefab.SetPersistentFlag(true);
    prefab.SetHideFlags(kNotEditable);
    EXPECT_EQ(Add(prefab, "BoxCollider"), nullptr);
    EXPECT_EQ(m_Error, "Can't add component 'BoxCollider' to Prefab because the game object is a generated prefab and "
                       "can only be modified through an AssetPostprocessor.");
    // Taken back so that the object does not go into the fixture's clean-up marked as persistent.
    prefab.SetPersistentFlag(false);
}

TEST_F(GameObjectUtilityTest, ARectTransformReplacesTheTransformAndTakesItsLinks)
{
    GameObject& parent = m_Sweeper.MakeGameObject("Parent");
    GameObject& middle = m_Sweeper.MakeGameObject("Middle", true, &parent);
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &middle);
    Component* rect = Add(middle, "RectTransform");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(ComponentNames(middle), (std::vector<std::string>{"RectTransform"}));
    Transform* rectTransform = middle.FindTransform();
    ASSERT_EQ(rectTransform, rect);
    EXPECT_EQ(rectTransform->GetParent(), parent.FindTransform());
    ASSERT_EQ(rectTransform->GetChildrenCount(), 1);
    EXPECT_EQ(rectTransform->GetChild(0), child.FindTransform());
    // The links have two ends: the child must point at the new RectTransform too, or it would keep
    // a parent that no longer exists.
    EXPECT_EQ(child.FindTransform()->GetParent(), rectTransform);
}

TEST_F(GameObjectUtilityTest, ClassNamesMayCarryTheEnginePrefix)
{
    for (const char* name : {"BoxCollider", "OvrinEngine.BoxCollider"})
    {
        GameObject& gameObject = m_Sweeper.MakeGameObject(name);
        EXPECT_NE(AddComponentByClassName(gameObject, name, m_Error), nullptr) << name;
        EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform", "BoxCollider"}));
    }
    GameObject& gameObject = m_Sweeper.MakeGameObject("Unknown");
    // The prefix is gone from the message: the lookup and the text use the name after the dot.
    EXPECT_EQ(AddComponentByClassName(gameObject, "OvrinEngine.Nothing", m_Error), nullptr);
    EXPECT_EQ(m_Error, "Can't add component because class 'Nothing' doesn't exist!");
    EXPECT_EQ(AddComponentByClassName(gameObject, "Material", m_Error), nullptr);
    EXPECT_EQ(m_Error, "Can't add component because 'Material' is not derived from Component.");
}

TEST_F(GameObjectUtilityTest, NameListsLogEachRefusalAndGoOn)
{
    ovrintest::LogCapture log;
    // The nullptr ends the variable list of names. The second Rigidbody and the unknown class are
    // each logged and skipped, and the BoxCollider behind them must still be added.
    GameObject* gameObject = m_Sweeper.Keep(CreateActiveGameObjectWithComponents(
        "Listed", "Transform", "Rigidbody", "Rigidbody", "NoSuchClass", "BoxCollider", nullptr));
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Listed");
    EXPECT_EQ(ComponentNames(*gameObject), (std::vector<std::string>{"Transform", "Rigidbody", "BoxCollider"}));
    ASSERT_EQ(log.EntryCount(), 2u);
    EXPECT_EQ(log.Entries()[0].message,
              "Can't add component 'Rigidbody' to Listed because such a component is already added to the game object!");
    EXPECT_EQ(log.Entries()[1].message, "Can't add component because class 'NoSuchClass' doesn't exist!");
    EXPECT_EQ(log.Entries()[1].mode, 0x1);
}

TEST_F(GameObjectUtilityTest, ComponentsOthersRequireCannotBeRemoved)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Hinge");
    Component* body = Add(gameObject, "Rigidbody");
    ASSERT_NE(Add(gameObject, "HingeJoint"), nullptr);
    EXPECT_EQ(CanRemoveComponent(*body, m_Error), 0);
    EXPECT_EQ(m_Error, "Can't remove Rigidbody because HingeJoint depends on it");
    // With two rigid bodies either may go.
    Component* second = AddComponentProduce(gameObject, IDOf("Rigidbody"), nullptr, nullptr, nullptr);
    // AddComponentProduce puts the component in without the check that refuses a second Rigidbody,
    // which Add would apply.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CanRemoveComponent(*body, m_Error), 1);
    // The text from the earlier refusal must be gone, so CanRemoveComponent clears m_Error when it
    // allows the removal.
    EXPECT_EQ(m_Error, "");

    // A requirement on an abstract base never blocks removal.
    GameObject& audio = m_Sweeper.MakeGameObject("Audio");
    Component* source = Add(audio, "AudioSource");
    ASSERT_NE(Add(audio, "AudioEchoFilter"), nullptr);
    EXPECT_EQ(CanRemoveComponent(*source, m_Error), 1);

    EXPECT_EQ(CanRemoveComponent(*gameObject.FindTransform(), m_Error), 0);
    EXPECT_EQ(m_Error, "Can't destroy Transform component of 'Hinge'. If you want to destroy the game object, please "
                       "call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");
}

TEST_F(GameObjectUtilityTest, TransformsGoOnlyWithoutTheDependencyCheckAndRectTransformsNever)
{
    GameObject& plain = m_Sweeper.MakeGameObject("Plain");
    {
        ovrintest::LogCapture log;
        // The last argument skips the dependency check. With 0 the Transform is refused and stays;
        // with 1 the same call removes it, leaving the object with no components.
        DestroyObjectImmediate(plain.FindTransform(), 0);
        EXPECT_TRUE(log.HasMessageContaining("Can't destroy Transform component of 'Plain'"));
        EXPECT_NE(plain.FindTransform(), nullptr);
    }
    DestroyObjectImmediate(plain.FindTransform(), 1);
    EXPECT_EQ(plain.GetComponentCount(), 0);

    GameObject& rect = m_Sweeper.MakeGameObject("Rect");
    ASSERT_NE(Add(rect, "RectTransform"), nullptr);
    // For a RectTransform the argument makes no difference: it is refused both times, so one
    // object serves both rounds.
    for (int skip : {0, 1})
    {
        ovrintest::LogCapture log;
        DestroyObjectImmediate(rect.FindTransform(), skip);
        EXPECT_TRUE(log.HasMessageContaining("Can't destroy RectTransform component of 'Rect'")) << skip;
        EXPECT_NE(rect.FindTransform(), nullptr);
    }
}

TEST_F(GameObjectUtilityTest, RefusalsWhileDestructionIsForbiddenOrUnderWay)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Busy");
    Component* box = Add(gameObject, "BoxCollider");
    // The flag holds beyond this call, and while it is set both components and game objects are
    // refused, each with its own message. It is cleared further down, before the second half,
    // which needs to reach a different refusal.
    SetDisallowImmediateDestroy(true);
    {
        ovrintest::LogCapture log;
        DestroyObjectImmediate(box);
        DestroyObjectImmediate(&gameObject);
        ASSERT_EQ(log.EntryCount(), 2u);
        EXPECT_EQ(log.Entries()[0].message,
                  "Destroying components immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead.");
        EXPECT_EQ(log.Entries()[0].instanceID, box->GetInstanceID());
        EXPECT_EQ(log.Entries()[1].message,
                  "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                  "callbacks or OnValidate. You must use Destroy instead.");
    }
    SetDisallowImmediateDestroy(false);

    auto* probe = static_cast<ComponentRuleProbe*>(Add(gameObject, "ComponentRuleProbe"));
    // Runs the destruction of box from inside SetActive(false), so it arrives while the object is
    // part-way through deactivation. The flag is off by then, so this refusal comes from the game
    // object's own state.
    probe->onDeactivate = [&](ComponentRuleProbe&) { DestroyObjectImmediate(box); };
    ovrintest::LogCapture log;
    gameObject.SetActive(false);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Cannot destroy Component while GameObject is being activated or deactivated.");
    // This refusal is logged against the game object, while the component refusal above was logged
    // against the component.
    EXPECT_EQ(log.Entries()[0].instanceID, gameObject.GetInstanceID());
    EXPECT_NE(gameObject.FindComponentOfClassID(IDOf("BoxCollider")), nullptr);
}

TEST_F(GameObjectUtilityTest, OtherObjectsAreDeletedAtOnceButAssetBundlesAreRefused)
{
    Object* material = Object::CreateByClassID(IDOf("Material"), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    const int32_t materialID = material->GetInstanceID();
    DestroyObjectImmediate(material);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(materialID), nullptr);

    // Given to the sweeper because the refusal leaves the bundle alive, so something else has to
    // delete it.
    Object* bundle = m_Sweeper.Keep(Object::CreateByClassID(142, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(bundle, nullptr);
    ovrintest::LogCapture log;
    DestroyObjectImmediate(bundle);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Destroying AssetBundle directly is not permitted.\nUse "
                                        "AssetBundle.UnloadBundle to destroy an asset bundle.");
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(bundle->GetInstanceID()), bundle);
    DestroyObjectImmediate(nullptr);
}

TEST_F(GameObjectUtilityTest, ComponentSearchesThroughTheHierarchy)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    // The grandchild is active itself but sits under an inactive parent, so a search limited to
    // active objects must leave it out along with that parent.
    GameObject& inactiveChild = m_Sweeper.MakeGameObject("InactiveChild", false, &root);
    GameObject& grandchild = m_Sweeper.MakeGameObject("Grandchild", true, &inactiveChild);
    Component* rootBox = Add(root, "BoxCollider");
    Component* childSphere = Add(inactiveChild, "SphereCollider");
    Component* grandchildBox = Add(grandchild, "BoxCollider");

    ComponentPtrArray active(kMemTempAlloc);
    CollectComponentsInChildren(root, false, IDOf("Collider"), active);
    EXPECT_EQ(std::vector<Component*>(active.begin(), active.end()), (std::vector<Component*>{rootBox}));
    ComponentPtrArray all(kMemTempAlloc);
    // With inactive objects included, matches come parent first, then child, then grandchild.
    CollectComponentsInChildren(root, true, IDOf("Collider"), all);
    EXPECT_EQ(std::vector<Component*>(all.begin(), all.end()),
              (std::vector<Component*>{rootBox, childSphere, grandchildBox}));
    ComponentPtrArray exact(kMemTempAlloc);
    CollectComponentsOfClassRecursive(root, IDOf("BoxCollider"), exact);
    EXPECT_EQ(std::vector<Component*>(exact.begin(), exact.end()), (std::vector<Component*>{rootBox, grandchildBox}));

    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("BoxCollider")), grandchildBox);
    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("SphereCollider")), childSphere);
    // FindComponentInParents matches the exact class, so the base Collider finds nothing;
    // FindComponentByClassOrScript accepts derived classes, and finds the BoxCollider for the same
    // ID.
    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("Collider")), nullptr);
    EXPECT_EQ(FindComponentByClassOrScript(grandchild, IDOf("Collider"), nullptr), grandchildBox);
    EXPECT_EQ(FindComponentByClassOrScript(grandchild, 114, nullptr), nullptr);
}

TEST_F(GameObjectUtilityTest, TaggedObjectsAndTheMainCamera)
{
    GameObject& untagged = m_Sweeper.MakeGameObject("Untagged");
    Add(untagged, "Camera");
    // A camera alone is not enough: the search goes by tag 5, which this object lacks.
    EXPECT_EQ(FindMainCameraComponent(), nullptr);

    GameObject& disabled = m_Sweeper.MakeGameObject("Disabled");
    disabled.SetTag(5);
    auto* disabledCamera = static_cast<Behaviour*>(Add(disabled, "Camera"));
    disabledCamera->SetEnabled(false);
    GameObject& second = m_Sweeper.MakeGameObject("Second");
    second.SetTag(5);
    Component* secondCamera = Add(second, "Camera");
    GameObject& third = m_Sweeper.MakeGameObject("Third");
    third.SetTag(5);
    Add(third, "Camera");

    std::vector<GameObject*> tagged;
    FindTaggedActiveGameObjects(5, tagged);
    // The disabled camera does not keep its object out, since the tag search looks at active game
    // objects, not at their components.
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&disabled, &second, &third}));
    // The first tagged object is passed over for its disabled camera, and second comes before
    // third, so the first enabled camera wins.
    EXPECT_EQ(FindMainCameraComponent(), secondCamera);
}
}
