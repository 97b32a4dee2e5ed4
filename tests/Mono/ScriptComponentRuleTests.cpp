// The script side of the component rules: script assets and their kinds, single-instance scripts,
// components that scripts require, and how scripts are named, searched, removed and cloned.

#include "Runtime/AssetFiles/Serialize/RenamedFieldRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/GameObjects/CloneObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "tests/Support/ComponentRuleProbe.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr int kMonoBehaviourID = 114;

// Gives each test a scripting manager of its own in the global manager slot, plus script classes
// described by plain structs, so no script runtime has to load them. Scripts and the manager go in
// TearDown. The manager and the scripts refer to those structs by address, so a struct has to
// outlive its use.
class ScriptComponentRuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        m_Manager = CreateObjectFromCode<MonoManager>();
        // The component rules take no manager as an argument, so the one made here has to be in
        // the slot before a script is added.
        SetGameManagerSlot(kMonoManagerSlot, m_Manager);
        // Links the engine's class ID to the script-side class, so that a script requiring
        // m_RigidbodyClass gets the engine's Rigidbody component.
        m_Manager->SetClassIDToScriptingClass(Object::ClassNameToID("Rigidbody"), &m_RigidbodyClass);
        m_Manager->SetClassIDToScriptingClass(kMonoBehaviourID, &m_BehaviourClass);
    }
    void TearDown() override
    {
        // The slot is cleared before the manager is deleted, so it does not point at a deleted
        // object in between.
        SetGameManagerSlot(kMonoManagerSlot, nullptr);
        Object::DeleteObject(m_Manager);
        // Kept as IDs because some tests destroy their scripts themselves, and a stored pointer
        // would then dangle.
        for (int32_t id : m_Scripts)
            Object::DestroyByInstanceID(id);
    }

    // A script asset of the class, known to the scripting manager.
    MonoScript& Script(ScriptingClass& klass, int kind = kScriptUsable, bool editorScript = false)
    {
        MonoScript* script = CreateObjectFromCode<MonoScript>();
        m_Scripts.push_back(script->GetInstanceID());
        // The asset is named like a file, "Mover.cs", while the class name stays "Mover". Refusal
        // messages quote the first, component names the second.
        script->SetName((std::string(klass.name) + ".cs").c_str());
        script->SetScriptClassName(klass.name);
        script->SetEditorScript(editorScript);
        // The kind is written straight into the script's record, so a test can present an abstract
        // or generic script without having such a class.
        script->SetScriptCacheRecord(&klass, kind);
        m_Manager->RegisterScript(*script);
        return *script;
    }
    // Returns null when the rules refuse the script and leaves the reason in m_Error, which is
    // cleared first so that no text from an earlier attempt remains. The cast needs no check,
    // because the class ID asked for is that of MonoBehaviour.
    MonoBehaviour* AddScript(GameObject& gameObject, ScriptingClass& klass)
    {
        m_Error.clear();
        return static_cast<MonoBehaviour*>(AddComponentChecked(gameObject, kMonoBehaviourID, &klass, m_Error));
    }
    // Lists the display names in component order. The Transform comes first, so the first script
    // added is at index 1.
    static std::vector<std::string> ComponentNames(GameObject& gameObject)
    {
        std::vector<std::string> names;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            std::string name;
            GetComponentDisplayName(name, *gameObject.GetComponentAtIndex(i));
            names.push_back(name);
        }
        return names;
    }

    // The values are the namespace, the class name, the base class, whether a game object may hold
    // only one, and the components the class requires.
    ScriptingClass m_BehaviourClass{"OvrinEngine", "MonoBehaviour", nullptr, false, {}};
    ScriptingClass m_RigidbodyClass{"OvrinEngine", "Rigidbody", nullptr, false, {}};
    // SetUp links no class ID to this class, yet the test with conflicting requirements expects it
    // to be recognised as HingeJoint2D.
    ScriptingClass m_HingeJoint2DClass{"ovrinengine", "HingeJoint2D", nullptr, false, {}};
    ScriptingClass m_Mover{"Game", "Mover", &m_BehaviourClass, false, {}};
    MonoManager* m_Manager = nullptr;
    std::vector<int32_t> m_Scripts;
    // Being a member, it is destroyed after TearDown has run, and before the script classes
    // declared above it.
    ovrintest::ObjectSweeper m_Sweeper;
    std::string m_Error;
};

TEST_F(ScriptComponentRuleTest, ScriptsAreAddedAndMayRepeat)
{
    MonoScript& script = Script(m_Mover);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Player");
    MonoBehaviour* first = AddScript(gameObject, m_Mover);
    ASSERT_NE(first, nullptr) << m_Error;
    EXPECT_EQ(first->GetScriptClass(), &m_Mover);
    // The class does not ask to be the only one of its kind, so a second copy is accepted.
    EXPECT_NE(AddScript(gameObject, m_Mover), nullptr) << m_Error;
    EXPECT_EQ(ComponentNames(gameObject), (std::vector<std::string>{"Transform", "Mover (Script)", "Mover (Script)"}));

    std::string text;
    // Here the text is built from the game object's name and the class with its namespace, unlike
    // the component name "Mover (Script)" above.
    ToDisplayString(text, first);
    EXPECT_EQ(text, "Player (Game.Mover)");
    // Two behaviours use this script, and the search returns the one added first.
    EXPECT_EQ(FindComponentByClassOrScript(gameObject, kMonoBehaviourID, &script), first);
    // No class depends on a script: it can always go.
    EXPECT_EQ(CanRemoveComponent(*first, m_Error), 1);
}

TEST_F(ScriptComponentRuleTest, ScriptsThatCannotBeUsedAreRefusedByKind)
{
    // The editor flag decides between messages only where both are given for one kind:
    // kScriptNotCompiled blames the editor folder when it is set and unfinished compilation when
    // it is not. The bare -2 leads to the message about deriving from MonoBehaviour.
    const struct
    {
        int kind;
        bool editorScript;
        const char* message;
    } cases[] = {
        {kScriptFileNameMismatch, true,
         "Can't add script behaviour Broken.cs. The scripts file name does not match the name of the class defined in "
         "the script!"},
        {kScriptNotCompiled, true,
         "Can't add script behaviour Broken.cs because it is an editor script. To attach a script it needs to be "
         "outside the 'Editor' folder."},
        {kScriptInterface, false, "Can't add script behaviour Broken.cs. The script can't be an interface!"},
        {kScriptAbstract, false, "Can't add script behaviour Broken.cs. The script class can't be abstract!"},
        {kScriptNotCompiled, false, "Script Broken.cs has not finished compilation yet. Please wait until "
                                    "compilation of the script has finished and try again."},
        {kScriptGeneric, false, "Can't add script behaviour Broken.cs. Generic MonoBehaviours are not supported!"},
        {-2, false, "Can't add script behaviour Broken.cs. The script needs to derive from MonoBehaviour!"},
    };
    GameObject& gameObject = m_Sweeper.MakeGameObject("Target");
    // One class per case: the scripting manager finds a script by its class.
    std::vector<ScriptingClass> classes(std::size(cases), ScriptingClass{"", "Broken", &m_BehaviourClass, false, {}});
    // The vector has its full size before the loop, because each script keeps the address of its
    // element and growth would move the elements.
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        Script(classes[i], cases[i].kind, cases[i].editorScript);
        EXPECT_EQ(AddScript(gameObject, classes[i]), nullptr) << cases[i].kind;
        EXPECT_EQ(m_Error, cases[i].message);
    }
    // Only the Transform is left, so none of the refused scripts was attached.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(ScriptComponentRuleTest, SingleInstanceScriptsRefuseASecondOfTheirKind)
{
    ScriptingClass unique{"Game", "Unique", &m_BehaviourClass, true, {}};
    // Does not set the single-instance flag itself. Only its base class does.
    ScriptingClass derived{"Game", "Derived", &unique, false, {}};
    Script(unique);
    Script(derived);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Holder");
    ASSERT_NE(AddScript(gameObject, unique), nullptr);
    // An exact repeat gives the short message. Compare the case with a derived class below, which
    // adds a second sentence.
    EXPECT_EQ(AddScript(gameObject, unique), nullptr);
    EXPECT_EQ(m_Error, "Can't add 'Unique' to Holder because a 'Unique' is already added to the game object!");

    GameObject& other = m_Sweeper.MakeGameObject("Other");
    ASSERT_NE(AddScript(other, derived), nullptr);
    // The existing component is a Derived, but it counts as a Unique through its base class, so
    // the flag on Unique still refuses the second one.
    EXPECT_EQ(AddScript(other, unique), nullptr);
    EXPECT_EQ(m_Error, "Can't add 'Unique' to Other because a 'Derived' is already added to the game object!\nA "
                       "GameObject can only contain one 'Unique' component");
}

TEST_F(ScriptComponentRuleTest, RequiredComponentsAreAddedBeforeTheScript)
{
    ScriptingClass helper{"Game", "Helper", &m_BehaviourClass, false, {}};
    // The null entry sits between two real ones on purpose: it has to be skipped and must not end
    // the list, or Helper would not be added.
    ScriptingClass needy{"Game", "Needy", &m_BehaviourClass, false, {&m_RigidbodyClass, nullptr, &helper}};
    // Helper needs a script asset too, since a required script is added through the same rules as
    // one added directly.
    Script(helper);
    Script(needy);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Needy");
    MonoBehaviour* added = AddScript(gameObject, needy);
    ASSERT_NE(added, nullptr) << m_Error;
    EXPECT_EQ(added->GetScriptClass(), &needy);
    // Requirements come in the order in which the class lists them, and the script that needs them
    // comes last.
    EXPECT_EQ(ComponentNames(gameObject),
              (std::vector<std::string>{"Transform", "Rigidbody", "Helper (Script)", "Needy (Script)"}));
    // What the game object holds already is not added again.
    EXPECT_NE(AddScript(gameObject, needy), nullptr);
    // Four components from the first call plus the second Needy. Rigidbody and Helper were already
    // there and were not repeated.
    EXPECT_EQ(gameObject.GetComponentCount(), 5);
}

TEST_F(ScriptComponentRuleTest, RequirementsThatConflictWithEachOtherRefuseTheScript)
{
    // Neither requirement is on the game object yet. The conflict is between the two, so checking
    // each one against the existing components alone would not find it.
    ScriptingClass both{"Game", "Both", &m_BehaviourClass, false, {&m_RigidbodyClass, &m_HingeJoint2DClass}};
    Script(both);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Both");
    EXPECT_EQ(AddScript(gameObject, both), nullptr);
    EXPECT_EQ(m_Error, "Can't add component 'HingeJoint2D' to Both because it conflicts with the 'Rigidbody' derived "
                       "component!");
    // The Rigidbody, although listed first and acceptable by itself, must not be left behind when
    // the script is refused.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(ScriptComponentRuleTest, ScriptsAreFoundByClassName)
{
    Script(m_Mover);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Named");
    // The bare class name is enough: neither the namespace "Game" nor the file name "Mover.cs" is
    // given.
    Component* added = AddComponentByClassName(gameObject, "Mover", m_Error);
    ASSERT_NE(added, nullptr) << m_Error;
    EXPECT_EQ(static_cast<MonoBehaviour*>(added)->GetScriptClass(), &m_Mover);
}

TEST_F(ScriptComponentRuleTest, AScriptBeingDestroyedIsNotDestroyedAgain)
{
    Script(m_Mover);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Twice");
    MonoBehaviour* behaviour = AddScript(gameObject, m_Mover);
    // Puts the behaviour into the state it has while its game object is being destroyed, without
    // destroying anything yet.
    behaviour->PrepareForGameObjectDestroy();
    ovrintest::LogCapture log;
    DestroyObjectImmediate(behaviour);
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Destroying object multiple times. Don't use DestroyImmediate on the same "
                                        "object in OnDisable or OnDestroy.");
    // The call only logs. The behaviour keeps its place behind the Transform.
    EXPECT_EQ(gameObject.GetComponentIndex(behaviour), 1);
}

TEST_F(ScriptComponentRuleTest, ClonedScriptsKeepTheirScript)
{
    MonoScript& script = Script(m_Mover);
    GameObject& gameObject = m_Sweeper.MakeGameObject("Source");
    ASSERT_NE(AddScript(gameObject, m_Mover), nullptr);
    // The clone is handed to the sweeper at once, before any assertion can leave the test early.
    auto* clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(gameObject)));
    ASSERT_NE(clone, nullptr);
    auto* behaviour = ObjectCast<MonoBehaviour>(clone->GetComponentAtIndex(1));
    ASSERT_NE(behaviour, nullptr);
    // The clone refers to the same script asset, not to a copy of it.
    EXPECT_EQ(behaviour->GetScript(), &script);
    EXPECT_EQ(behaviour->GetInstanceClass(), &m_Mover);
}
}

// Runs after each clone's script instance is made, as script code run there would.
class AfterCloneScript
{
public:
    // Installs a wrapper round the clone hook for as long as this object lives. The hook is a
    // plain function pointer and its lambda cannot capture, so the previous hook and the callback
    // are kept in static members. Two of these objects must therefore not overlap.
    explicit AfterCloneScript(void (*after)(Component& source)) : m_Saved(GetScriptComponentHooks())
    {
        s_Reload = m_Saved.reloadClonedScript;
        s_After = after;
        GetScriptComponentHooks().reloadClonedScript = [](Component& clone, Component& source)
        {
            // The previous hook runs first, so the clone has its script instance before the
            // callback destroys anything. It is null when no hook was installed.
            if (s_Reload != nullptr)
                s_Reload(clone, source);
            s_After(source);
        };
    }
    // Puts the whole set of hooks back, also when the scope is left early, so later clones no
    // longer call the test's callback.
    ~AfterCloneScript() { GetScriptComponentHooks() = m_Saved; }

private:
    // A copy taken before the hook is replaced. A reference would show the replacement and restore
    // nothing.
    const ScriptComponentHooks m_Saved;
    static inline void (*s_Reload)(Component&, Component&) = nullptr;
    static inline void (*s_After)(Component&) = nullptr;
};

// Script code may destroy any object while the clones are made: here the source behaviour being
// cloned. The copy goes on with the source's other behaviours, each copied once.
TEST_F(ScriptComponentRuleTest, CloningGoesOnWhenScriptCodeDestroysTheBehaviourBeingCloned)
{
    ScriptingClass other{"Game", "Other", &m_BehaviourClass, false, {}};
    ScriptingClass third{"Game", "Third", &m_BehaviourClass, false, {}};
    for (ScriptingClass* klass : {&m_Mover, &other, &third})
        Script(*klass);
    GameObject& holder = m_Sweeper.MakeGameObject("Holder");
    // Static because the callback is passed as a plain function pointer and cannot capture locals.
    static int32_t s_DoomedID;
    s_DoomedID = AddScript(holder, m_Mover)->GetInstanceID();
    ASSERT_NE(AddScript(holder, other), nullptr);
    ASSERT_NE(AddScript(holder, third), nullptr);
    GameObject* clone = nullptr;
    {
        // Lives only in this inner block, so the normal hooks are back before the results are
        // checked.
        AfterCloneScript destroyDoomed(
            [](Component& source)
            {
                // The hook runs for every cloned behaviour. The comparison limits the destruction
                // to the first one, while Other and Third are still to be copied.
                if (source.GetInstanceID() == s_DoomedID)
                    DestroyObjectImmediate(&source);
            });
        clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(holder)));
    }
    ASSERT_NE(clone, nullptr);
    std::vector<std::string> classes;
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<MonoBehaviour>(clone->GetComponentAtIndex(i)))
            classes.push_back(behaviour->GetInstanceClass() != nullptr ? behaviour->GetInstanceClass()->name
                                                                       : "");
    // A count of exactly one catches both errors that are possible when the source's component
    // list shrinks during the copy: a behaviour left out and a behaviour copied twice.
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "Other"), 1);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), "Third"), 1);
    // Shows that the callback really ran. Otherwise the counts above would pass without testing
    // anything.
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(s_DoomedID), nullptr);
    // The source had a Transform and three scripts, and only the destroyed one is missing.
    EXPECT_EQ(ComponentNames(holder).size(), 3u);
}

// A behaviour on no game object (a scriptable object's form) is cloned alone: the source its
// clone's script code destroys is not read again.
TEST_F(ScriptComponentRuleTest, CloningABehaviourAloneSurvivesScriptCodeDestroyingTheSource)
{
    MonoScript& script = Script(m_Mover);
    // Created directly and not through AddScript, so it belongs to no game object and the clone
    // starts from the behaviour itself.
    MonoBehaviour* source = CreateObjectFromCode<MonoBehaviour>();
    source->SetScript(&script);
    static int32_t s_SourceID;
    s_SourceID = source->GetInstanceID();
    Object* clone = nullptr;
    {
        AfterCloneScript destroySource(
            [](Component& behaviour)
            {
                if (behaviour.GetInstanceID() == s_SourceID)
                    DestroyObjectImmediate(&behaviour);
            });
        // The source is destroyed inside this call, so the pointer must not be used afterwards.
        // The check below goes by the saved ID.
        clone = m_Sweeper.Keep(CloneObject(*source));
    }
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(s_SourceID), nullptr);
    auto* behaviour = ObjectCast<MonoBehaviour>(clone);
    ASSERT_NE(behaviour, nullptr);
    // The script class must have reached the clone before the source went away, or be taken from
    // the clone's own data.
    EXPECT_EQ(behaviour->GetInstanceClass(), &m_Mover);
}

// The same for a child: destroyed while a later sibling is cloned, it leaves every child after it
// copied.
TEST_F(ScriptComponentRuleTest, CloningCopiesEveryChildLeftWhenScriptCodeDestroysAnEarlierOne)
{
    Script(m_Mover);
    GameObject& parent = m_Sweeper.MakeGameObject("Parent");
    GameObject& first = m_Sweeper.MakeGameObject("First", true, &parent);
    GameObject& second = m_Sweeper.MakeGameObject("Second", true, &parent);
    m_Sweeper.MakeGameObject("Third", true, &parent);
    // The trigger is the behaviour on Second and the victim is First, its earlier sibling.
    static int32_t s_TriggerID, s_VictimID;
    s_TriggerID = AddScript(second, m_Mover)->GetInstanceID();
    s_VictimID = first.GetInstanceID();
    GameObject* clone = nullptr;
    {
        AfterCloneScript destroyFirst(
            [](Component& source)
            {
                // Destroying First moves the remaining children down: Second goes from index 1 to
                // 0 and Third from 2 to 1. A walk that simply went on to index 2 would miss Third.
                if (source.GetInstanceID() == s_TriggerID)
                    DestroyObjectImmediate(Object::FindByInstanceIDUnlocked(s_VictimID));
            });
        clone = m_Sweeper.Keep(ObjectCast<GameObject>(CloneObject(parent)));
    }
    ASSERT_NE(clone, nullptr);
    // The copied children are reached through the clone's own Transform, so only what was really
    // copied is counted.
    Transform* copy = clone->FindTransform();
    ASSERT_NE(copy, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < copy->GetChildrenCount(); ++i)
        names.push_back(copy->GetChild(i)->GetGameObject().GetName());
    // First is not counted here. What matters is that the children from the trigger on are each
    // copied once.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Second"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Third"), 1);
    EXPECT_EQ(Object::FindByInstanceIDUnlocked(s_VictimID), nullptr);
}

TEST_F(ScriptComponentRuleTest, ScriptLookupsWalkInInstanceIDOrderAndDropDeadEntries)
{
    // Has the same class name as m_Mover and differs only in its namespace, so a search by class
    // name alone has two candidates.
    ScriptingClass units{"Units", "Mover", &m_BehaviourClass, false, {}};
    MonoScript* game = &Script(m_Mover);
    MonoScript* unit = &Script(units);
    game->SetNameSpace("Game");
    unit->SetNameSpace("Units");
    for (MonoScript* script : {game, unit})
        script->SetAssemblyName("Game.dll");
    // Which of the two has the lower ID is worked out here, so the test does not depend on how new
    // IDs are handed out.
    MonoScript* lower = game->GetInstanceID() < unit->GetInstanceID() ? game : unit;
    MonoScript* higher = lower == game ? unit : game;
    // Registered again, and the higher ID first: the lower instance ID still answers first.
    m_Manager->RegisterScript(*higher);
    m_Manager->RegisterScript(*lower);
    // The answer does not depend on registration order, so it stays the same when scripts are
    // registered again.
    EXPECT_EQ(m_Manager->FindScriptByClassName("Mover"), lower);
    EXPECT_EQ(m_Manager->FindScript("Mover", "Units", "Game.dll"), unit);
    EXPECT_EQ(m_Manager->FindScript("Mover", "Game", "Game.dll"), game);
    EXPECT_EQ(m_Manager->FindScript("Mover", "Units", "Game"), nullptr) << "names compare whole";
    // An empty namespace is compared like any other and does not stand for every namespace.
    EXPECT_EQ(m_Manager->FindScript("Mover", "", "Game.dll"), nullptr);

    // Read now because the script is destroyed two steps later, and the pointer still serves for a
    // comparison before that.
    const int32_t higherID = higher->GetInstanceID();
    Object::DestroyByInstanceID(lower->GetInstanceID());
    EXPECT_EQ(m_Manager->FindScriptByClassName("Mover"), higher) << "the dead entry is skipped";
    Object::DestroyByInstanceID(higherID);
    EXPECT_EQ(m_Manager->FindScriptByClassName("Mover"), nullptr);
    // The lookup by class must drop dead entries as well, not only the lookup by name.
    EXPECT_EQ(m_Manager->FindScriptByClass(&units), nullptr);
}

// The script classes' two renamed fields, registered with the behaviour's class.
TEST_F(ScriptComponentRuleTest, TheScriptClassesRenamedFieldsAreRegistered)
{
    const struct
    {
        const char* className;
        const char* oldName;
        const char* newName;
    } cases[] = {
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    };
    for (const auto& row : cases)
    {
        // The lookup key is the class with the field's current name, and the result is the set of
        // names the field had before. It is null when nothing is registered for that pair, which
        // the assertion catches before the set is read.
        const RenamedFieldRegistry::OldNames* old = RenamedFieldRegistry::Get()->Find(row.className, row.newName);
        ASSERT_NE(old, nullptr) << row.className;
        EXPECT_EQ(old->count(row.oldName), 1u) << row.className;
    }
}
