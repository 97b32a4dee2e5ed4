#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"

#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/ObjectModel/ComponentRuleProbe.h"
#include "tests/ObjectModel/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
int IDOf(const char* name)
{
    return Object::ClassNameToID(name);
}

// The class names of the game object's components, in list order.
std::vector<std::string> ComponentNames(GameObject& gameObject)
{
    std::vector<std::string> names;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        names.push_back(Object::ClassIDToName(gameObject.GetComponentClassIDAtIndex(i)));
    return names;
}

class GameObjectUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // A game object without any component, active.
    GameObject& Bare(const char* name)
    {
        GameObject* gameObject = m_Sweeper.Keep(CreateGameObjectWithComponentList(name, 1, 0, nullptr));
        return *gameObject;
    }
    Component* Add(GameObject& gameObject, const char* className)
    {
        m_Error.clear();
        return AddComponentChecked(gameObject, IDOf(className), nullptr, m_Error);
    }

    ovrintest::ObjectSweeper m_Sweeper;
    std::string m_Error;
};

// Adding

TEST_F(GameObjectUtilityTest, RequirementsAreCreatedFirstAndTheRequestedComponentIsReturned)
{
    GameObject& empty = Bare("Empty");
    Component* renderer = Add(empty, "MeshRenderer");
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetClassID(), IDOf("MeshRenderer"));
    EXPECT_EQ(ComponentNames(empty), (std::vector<std::string>{"Transform", "MeshRenderer"}));
    EXPECT_EQ(m_Error, "");

    GameObject& text = m_Sweeper.MakeGameObject("Text");
    Component* textMesh = Add(text, "TextMesh");
    ASSERT_NE(textMesh, nullptr);
    EXPECT_EQ(ComponentNames(text), (std::vector<std::string>{"Transform", "MeshRenderer", "TextMesh"}));
}

TEST_F(GameObjectUtilityTest, RefusedPlansCreateNothingAndSayWhy)
{
    GameObject& box = m_Sweeper.MakeGameObject("Box");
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
        EXPECT_EQ(ComponentNames(box), (std::vector<std::string>{"Transform", "BoxCollider"})) << c.className;
    }
}

TEST_F(GameObjectUtilityTest, ComponentsPlannedTogetherMustNotConflict)
{
    GameObject& joint = m_Sweeper.MakeGameObject("Joint");
    AddComponentRequestList creation(kMemTempAlloc);
    AddComponentRequestList pending(kMemTempAlloc);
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
    prefab.SetPersistentFlag(false);
}

TEST_F(GameObjectUtilityTest, ASecondTransformIsRefusedWhenProducedDirectly)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Twice");
    std::string error;
    EXPECT_EQ(AddComponentProduce(gameObject, 4, nullptr, nullptr, &error), nullptr);
    EXPECT_EQ(error, "Can't add a Transform component because one is already added.");
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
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
    EXPECT_EQ(AddComponentByClassName(gameObject, "OvrinEngine.Nothing", m_Error), nullptr);
    EXPECT_EQ(m_Error, "Can't add component because class 'Nothing' doesn't exist!");
    EXPECT_EQ(AddComponentByClassName(gameObject, "Material", m_Error), nullptr);
    EXPECT_EQ(m_Error, "Can't add component because 'Material' is not derived from Component.");
}

TEST_F(GameObjectUtilityTest, NameListsLogEachRefusalAndGoOn)
{
    ovrintest::LogCapture log;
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

TEST_F(GameObjectUtilityTest, CreatedGameObjectsAreActiveBeforeTheirComponentsArrive)
{
    GameObject* active = m_Sweeper.Keep(CreateActiveGameObjectWithComponents("Active", "ComponentRuleProbe", nullptr));
    ASSERT_NE(active, nullptr);
    auto* probe = static_cast<ComponentRuleProbe*>(active->FindComponentOfClassID(ComponentRuleProbe::kClassID));
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->afterLoadModes, (std::vector<int>{8, 4}));

    GameObject* hidden =
        m_Sweeper.Keep(CreateGameObjectWithComponentList("Hidden", 0, kHideInHierarchy, "ComponentRuleProbe", nullptr));
    auto* hiddenProbe = static_cast<ComponentRuleProbe*>(hidden->FindComponentOfClassID(ComponentRuleProbe::kClassID));
    EXPECT_FALSE(hidden->IsActiveInHierarchy());
    EXPECT_EQ(hiddenProbe->afterLoadModes, (std::vector<int>{0, 4}));
    EXPECT_EQ(hiddenProbe->GetHideFlags(), unsigned(kHideInHierarchy));
}

TEST_F(GameObjectUtilityTest, ScriptCreatedGameObjectsAreActiveWithATransform)
{
    struct Row
    {
        const char* name;
        const char* expected;
    };
    for (const Row& row : {Row{nullptr, "New Game Object"}, Row{"Player", "Player"}})
    {
        GameObject* gameObject = m_Sweeper.Keep(CreateGameObjectFromScript(row.name));
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), row.expected);
        EXPECT_TRUE(gameObject->IsActiveInHierarchy());
        EXPECT_EQ(ComponentNames(*gameObject), (std::vector<std::string>{"Transform"}));
    }
}

// Removing and destroying

TEST_F(GameObjectUtilityTest, ComponentsOthersRequireCannotBeRemoved)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Hinge");
    Component* body = Add(gameObject, "Rigidbody");
    ASSERT_NE(Add(gameObject, "HingeJoint"), nullptr);
    EXPECT_EQ(CanRemoveComponent(*body, m_Error), 0);
    EXPECT_EQ(m_Error, "Can't remove Rigidbody because HingeJoint depends on it");
    // With two rigid bodies either may go.
    Component* second = AddComponentProduce(gameObject, IDOf("Rigidbody"), nullptr, nullptr, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CanRemoveComponent(*body, m_Error), 1);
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

TEST_F(GameObjectUtilityTest, ATransformDestroyedOnItsOwnLeavesNoLinkToItBehind)
{
    GameObject& top = m_Sweeper.MakeGameObject("Top");
    GameObject& middle = m_Sweeper.MakeGameObject("Middle", true, &top);
    GameObject& bottom = m_Sweeper.MakeGameObject("Bottom", true, &middle);
    Transform* middleTransform = middle.FindTransform();
    ASSERT_EQ(bottom.FindTransform()->GetParent(), middleTransform);
    ASSERT_EQ(top.FindTransform()->GetChildrenCount(), 1);

    DestroyObjectImmediate(middleTransform, 1);
    EXPECT_EQ(middle.GetComponentCount(), 0);
    EXPECT_EQ(top.FindTransform()->GetChildrenCount(), 0);
    EXPECT_EQ(bottom.FindTransform()->GetParent(), nullptr);
}

TEST_F(GameObjectUtilityTest, TransformsGoOnlyWithoutTheDependencyCheckAndRectTransformsNever)
{
    GameObject& plain = m_Sweeper.MakeGameObject("Plain");
    {
        ovrintest::LogCapture log;
        DestroyObjectImmediate(plain.FindTransform(), 0);
        EXPECT_TRUE(log.HasMessageContaining("Can't destroy Transform component of 'Plain'"));
        EXPECT_NE(plain.FindTransform(), nullptr);
    }
    DestroyObjectImmediate(plain.FindTransform(), 1);
    EXPECT_EQ(plain.GetComponentCount(), 0);

    GameObject& rect = m_Sweeper.MakeGameObject("Rect");
    ASSERT_NE(Add(rect, "RectTransform"), nullptr);
    for (int skip : {0, 1})
    {
        ovrintest::LogCapture log;
        DestroyObjectImmediate(rect.FindTransform(), skip);
        EXPECT_TRUE(log.HasMessageContaining("Can't destroy RectTransform component of 'Rect'")) << skip;
        EXPECT_NE(rect.FindTransform(), nullptr);
    }
}

TEST_F(GameObjectUtilityTest, ASingleComponentIsDeactivatedPreparedRemovedAndDeleted)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Single");
    auto* probe = static_cast<ComponentRuleProbe*>(Add(gameObject, "ComponentRuleProbe"));
    ASSERT_NE(probe, nullptr);
    const int32_t id = probe->GetInstanceID();
    ovrintest::ProbeEvents().clear();
    DestroyObjectImmediate(probe);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
    EXPECT_EQ(ovrintest::ProbeEvents(), (std::vector<std::string>{"Single.Deactivate:2", "(detached).Destroyed"}));
    EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform"}));

    // One that destroys itself while being deactivated ends the operation quietly.
    auto* selfDestroying = static_cast<ComponentRuleProbe*>(Add(gameObject, "ComponentRuleProbe"));
    selfDestroying->onDeactivate = [](ComponentRuleProbe& self) { DestroyObjectImmediate(&self); };
    ovrintest::LogCapture log;
    DestroyObjectImmediate(selfDestroying);
    EXPECT_EQ(log.EntryCount(), 0u);
    EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform"}));

    // Detached components are prepared and deleted at once.
    auto* detached = CreateObjectFromCode<ComponentRuleProbe>();
    const int32_t detachedID = detached->GetInstanceID();
    DestroyObjectImmediate(detached);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(detachedID), nullptr);
}

TEST_F(GameObjectUtilityTest, RefusalsWhileDestructionIsForbiddenOrUnderWay)
{
    GameObject& gameObject = m_Sweeper.MakeGameObject("Busy");
    Component* box = Add(gameObject, "BoxCollider");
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
    probe->onDeactivate = [&](ComponentRuleProbe&) { DestroyObjectImmediate(box); };
    ovrintest::LogCapture log;
    gameObject.SetActive(false);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Cannot destroy Component while GameObject is being activated or deactivated.");
    EXPECT_EQ(log.Entries()[0].instanceID, gameObject.GetInstanceID());
    EXPECT_NE(gameObject.FindComponentOfClassID(IDOf("BoxCollider")), nullptr);
}

TEST_F(GameObjectUtilityTest, AHierarchyIsDestroyedDeepestFirstComponentsBeforeTheirGameObject)
{
    std::vector<std::string> order;
    auto recordDestroy = [](void* userData, Object* sender, int) {
        auto* events = static_cast<std::vector<std::string>*>(userData);
        const char* what = ObjectCast<GameObject>(sender) != nullptr ? "" : ".component";
        Component* component = ObjectCast<Component>(sender);
        const char* name = component != nullptr ? component->GetGameObject().GetName() : sender->GetName();
        events->push_back(std::string(name) + what);
    };
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& a = m_Sweeper.MakeGameObject("A", true, &root);
    GameObject& b = m_Sweeper.MakeGameObject("B", true, &root);
    GameObject& a1 = m_Sweeper.MakeGameObject("A1", true, &a);
    for (GameObject* gameObject : {&root, &a, &b, &a1})
    {
        gameObject->AddEventCallback(recordDestroy, &order);
        gameObject->FindTransform()->AddEventCallback(recordDestroy, &order);
    }
    const int32_t ids[] = {root.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID(), a1.GetInstanceID()};
    DestroyObjectImmediate(&root);
    EXPECT_EQ(order, (std::vector<std::string>{"A1.component", "A1", "A.component", "A", "B.component", "B",
                                               "Root.component", "Root"}));
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
}

// Damaged child lists can reach a game object twice, from one parent or from two: it is destroyed
// once, at its first place. Also when the batch's IDs lie far apart, as a game object read with a
// file's ID does from the transform made for it.
TEST_F(GameObjectUtilityTest, AGameObjectReachedTwiceIsDestroyedOnceAtItsFirstPlace)
{
    enum Damage
    {
        kListedTwiceByItsParent,
        kListedAlsoByASibling,
        kListedTwiceWithIDsFarApart
    };
    for (Damage damage : {kListedTwiceByItsParent, kListedAlsoByASibling, kListedTwiceWithIDsFarApart})
    {
        std::vector<std::string> order;
        auto recordDestroy = [](void* userData, Object* sender, int) {
            auto* events = static_cast<std::vector<std::string>*>(userData);
            Component* component = ObjectCast<Component>(sender);
            events->push_back(component != nullptr ? std::string(component->GetGameObject().GetName()) + ".component"
                                                   : std::string(sender->GetName()));
        };
        GameObject& root = m_Sweeper.MakeGameObject("Root");
        GameObject* far = nullptr;
        if (damage == kListedTwiceWithIDsFarApart)
        {
            far = m_Sweeper.Keep(ObjectCast<GameObject>(
                Object::CreateByClassID(GameObject::kClassID, 1 << 28, kMemBaseObject, kCreateObjectDefault)));
            ASSERT_NE(far, nullptr);
            far->SetName("A");
            std::string error;
            ASSERT_NE(AddComponentChecked(*far, Transform::kClassID, nullptr, error), nullptr) << error;
            far->FindTransform()->SetParent(root.FindTransform());
            far->Activate();
        }
        GameObject& a = far != nullptr ? *far : m_Sweeper.MakeGameObject("A", true, &root);
        GameObject& b = m_Sweeper.MakeGameObject("B", true, &root);
        Transform* listing = damage != kListedAlsoByASibling ? root.FindTransform() : b.FindTransform();
        listing->GetChildrenInternal().PushBack(LazyRef<Transform>(a.FindTransform()));
        listing->ChildrenChangedFrom(0);
        for (GameObject* gameObject : {&root, &a, &b})
        {
            gameObject->AddEventCallback(recordDestroy, &order);
            gameObject->FindTransform()->AddEventCallback(recordDestroy, &order);
        }
        const int32_t ids[] = {root.GetInstanceID(), a.GetInstanceID(), b.GetInstanceID()};
        DestroyObjectImmediate(&root);
        EXPECT_EQ(order, (std::vector<std::string>{"A.component", "A", "B.component", "B", "Root.component", "Root"}))
            << damage;
        for (int32_t id : ids)
            EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr) << damage;
    }
}

// A hierarchy whose IDs span more than the small batches' bitmap: the repeat is still found.
TEST_F(GameObjectUtilityTest, AGameObjectReachedTwiceInALargeHierarchyIsDestroyedOnce)
{
    std::vector<int32_t> destroyed;
    auto recordDestroy = [](void* userData, Object* sender, int) {
        static_cast<std::vector<int32_t>*>(userData)->push_back(sender->GetInstanceID());
    };
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    std::vector<int32_t> ids = {root.GetInstanceID()};
    for (int i = 0; i < 1500; ++i)
    {
        GameObject& child = m_Sweeper.MakeGameObject("Child", true, &root);
        child.AddEventCallback(recordDestroy, &destroyed);
        ids.push_back(child.GetInstanceID());
    }
    Transform* first = ObjectCast<GameObject>(Object::FindByInstanceIDUnlocked(ids[1]))->FindTransform();
    root.FindTransform()->GetChildrenInternal().PushBack(LazyRef<Transform>(first));
    root.FindTransform()->ChildrenChangedFrom(0);
    DestroyObjectImmediate(&root);
    EXPECT_EQ(destroyed.size(), ids.size() - 1);
    EXPECT_EQ(std::count(destroyed.begin(), destroyed.end(), ids[1]), 1);
    for (int32_t id : ids)
        EXPECT_EQ(Object::FindByInstanceIDUnlocked(id), nullptr);
}

TEST_F(GameObjectUtilityTest, AChildBeingActivatedSurvivesItsParentsDestructionAsARoot)
{
    GameObject& parent = m_Sweeper.MakeGameObject("Parent");
    GameObject& child = m_Sweeper.MakeGameObject("Child", true, &parent);
    GameObject& grandchild = m_Sweeper.MakeGameObject("Grandchild", true, &child);
    GameObject& sibling = m_Sweeper.MakeGameObject("Sibling", true, &parent);
    const int32_t parentID = parent.GetInstanceID();
    const int32_t siblingID = sibling.GetInstanceID();
    auto* probe = static_cast<ComponentRuleProbe*>(Add(child, "ComponentRuleProbe"));
    probe->onDeactivate = [&](ComponentRuleProbe&) { DestroyObjectImmediate(&parent); };

    ovrintest::LogCapture log;
    child.SetActive(false);
    int refusals = 0;
    for (const ovrintest::CapturedLogEntry& entry : log.Entries())
        if (entry.message == "Cannot destroy GameObject while it is being activated or deactivated.")
        {
            ++refusals;
            EXPECT_EQ(entry.instanceID, child.GetInstanceID());
        }
    EXPECT_EQ(refusals, 2);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(parentID), nullptr);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(siblingID), nullptr);
    EXPECT_EQ(child.FindTransform()->GetParent(), nullptr);
    EXPECT_EQ(grandchild.FindTransform()->GetParent(), child.FindTransform());
}

TEST_F(GameObjectUtilityTest, OtherObjectsAreDeletedAtOnceButAssetBundlesAreRefused)
{
    Object* material = Object::CreateByClassID(IDOf("Material"), 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(material, nullptr);
    const int32_t materialID = material->GetInstanceID();
    DestroyObjectImmediate(material);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(materialID), nullptr);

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

// Searches, broadcast and display text

TEST_F(GameObjectUtilityTest, BroadcastReachesActiveGameObjectsByInstanceIDSkippingTheOnesAHandlerTookOut)
{
    // Made in reverse: run-time instance IDs fall, so the last made has the lowest.
    GameObject* objects[4];
    const char* names[] = {"First", "Second", "Third", "Fourth"};
    for (int i = 3; i >= 0; --i)
    {
        objects[i] = &m_Sweeper.MakeGameObject(names[i]);
        Add(*objects[i], "ComponentRuleProbe");
    }
    ASSERT_LT(objects[0]->GetInstanceID(), objects[1]->GetInstanceID());
    GameObject& inactive = m_Sweeper.MakeGameObject("Inactive", false);
    Add(inactive, "ComponentRuleProbe");
    // The first receiver deactivates the third and destroys the fourth.
    ovrintest::OnProbeMessage() = [&](ComponentRuleProbe& probe) {
        if (&probe.GetGameObject() != objects[0])
            return;
        objects[2]->SetActive(false);
        DestroyObjectImmediate(objects[3]);
    };
    ovrintest::ProbeEvents().clear();
    MessageData data = MakeEmptyMessageData();
    BroadcastMessageToActiveObjects(kMsgOnLevelWasLoaded, data);
    std::vector<std::string> received;
    for (const std::string& event : ovrintest::ProbeEvents())
        if (event.find(".OnLevelWasLoaded") != std::string::npos)
            received.push_back(event);
    EXPECT_EQ(received, (std::vector<std::string>{"First.OnLevelWasLoaded", "Second.OnLevelWasLoaded"}));
}

TEST_F(GameObjectUtilityTest, ComponentSearchesThroughTheHierarchy)
{
    GameObject& root = m_Sweeper.MakeGameObject("Root");
    GameObject& inactiveChild = m_Sweeper.MakeGameObject("InactiveChild", false, &root);
    GameObject& grandchild = m_Sweeper.MakeGameObject("Grandchild", true, &inactiveChild);
    Component* rootBox = Add(root, "BoxCollider");
    Component* childSphere = Add(inactiveChild, "SphereCollider");
    Component* grandchildBox = Add(grandchild, "BoxCollider");

    ComponentPtrArray active(kMemTempAlloc);
    CollectComponentsInChildren(root, false, IDOf("Collider"), active);
    EXPECT_EQ(std::vector<Component*>(active.begin(), active.end()), (std::vector<Component*>{rootBox}));
    ComponentPtrArray all(kMemTempAlloc);
    CollectComponentsInChildren(root, true, IDOf("Collider"), all);
    EXPECT_EQ(std::vector<Component*>(all.begin(), all.end()),
              (std::vector<Component*>{rootBox, childSphere, grandchildBox}));
    ComponentPtrArray exact(kMemTempAlloc);
    CollectComponentsOfClassRecursive(root, IDOf("BoxCollider"), exact);
    EXPECT_EQ(std::vector<Component*>(exact.begin(), exact.end()), (std::vector<Component*>{rootBox, grandchildBox}));

    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("BoxCollider")), grandchildBox);
    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("SphereCollider")), childSphere);
    EXPECT_EQ(FindComponentInParents(grandchild, IDOf("Collider")), nullptr);
    EXPECT_EQ(FindComponentByClassOrScript(grandchild, IDOf("Collider"), nullptr), grandchildBox);
    EXPECT_EQ(FindComponentByClassOrScript(grandchild, 114, nullptr), nullptr);
}

TEST_F(GameObjectUtilityTest, TaggedObjectsAndTheMainCamera)
{
    GameObject& untagged = m_Sweeper.MakeGameObject("Untagged");
    Add(untagged, "Camera");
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
    EXPECT_EQ(tagged, (std::vector<GameObject*>{&disabled, &second, &third}));
    EXPECT_EQ(FindMainCameraComponent(), secondCamera);
}

TEST_F(GameObjectUtilityTest, DisplayText)
{
    std::string text;
    ToDisplayString(text, nullptr);
    EXPECT_EQ(text, "null");
    GameObject& cube = m_Sweeper.MakeGameObject("Cube");
    ToDisplayString(text, cube.FindTransform());
    EXPECT_EQ(text, "Cube (OvrinEngine.Transform)");
    ToDisplayString(text, &cube);
    EXPECT_EQ(text, "Cube (OvrinEngine.GameObject)");
}
}
