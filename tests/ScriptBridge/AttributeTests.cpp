// The engine API's attributes as the engine reads them through AttributeHelperEngine: required
// components and the single-instance rule of script classes, and the small attribute classes.

#include "Managed/Engine/Attributes/Attributes.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Attributes/DefaultValueAttribute.h"
#include "Managed/Engine/Attributes/TypeInferenceRuleAttribute.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "libtavrec/vm/String.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
// Goes from the VM's class of T to the engine's ScriptingClass for it, the handle that
// MonoManager's queries take and answer with, so the tests can compare answers by pointer.
template <class T> ScriptingClass* ClassOf()
{
    return ScriptingClassFor(tavrec::vm::ClassOf<T>());
}

// The names of the classes, "null" for a null entry.
std::vector<std::string> Names(const std::vector<ScriptingClass*>& classes)
{
    // Null entries stay in the list as text, so a row can check both how many there are and where
    // they stand, and ScriptingClassName is not called on null.
    std::vector<std::string> names;
    for (ScriptingClass* klass : classes)
        names.push_back(klass != nullptr ? ScriptingClassName(klass) : "null");
    return names;
}

class AttributeTest : public BridgeTest
{
};

TEST_F(AttributeTest, RequiredComponentsFollowTheHelpersThreeForms)
{
    using Names_ = std::vector<std::string>;
    // Each row pairs a class with the full list expected for it. Length and order count too:
    // {"Recorder", "null", "null"} does not match {"Recorder"}.
    const struct
    {
        ScriptingClass* klass;
        Names_ expected;
    } cases[] = {
        // One requirement on a direct subclass of MonoBehaviour: three entries, nulls included.
        {ClassOf<bridgetest::RequiresC>(), {"Recorder", "null", "null"}},
        // Two: compact, in the order the runtime lists them.
        {ClassOf<bridgetest::RequiresTwo>(), {"Recorder", "CoroutineHost"}},
        // D's own first, then its base's, without nulls.
        {ClassOf<bridgetest::RequiresD>(), {"CoroutineHost", "Recorder"}},
        // E names none: no list exists yet when C is read, so C's three-entry form.
        {ClassOf<bridgetest::RequiresE>(), {"Recorder", "null", "null"}},
        {ClassOf<bridgetest::Recorder>(), {}},
    };
    // The class name is streamed into the failure text, since the rows share one expectation.
    for (const auto& row : cases)
        EXPECT_EQ(Names(MonoManager::GetRequiredComponents(row.klass)), row.expected) << ScriptingClassName(row.klass);
}

TEST_F(AttributeTest, TheClassNearestMonoBehaviourThatForbidsASecondInstanceIsAnswered)
{
    // The answer is the class that carries the rule, not the one asked about: DisallowBelow gives
    // DisallowOnC, and DisallowOnC gives itself.
    EXPECT_EQ(MonoManager::GetScriptTypeDisallowingMultiple(ClassOf<bridgetest::DisallowBelow>()),
              ClassOf<bridgetest::DisallowOnC>());
    EXPECT_EQ(MonoManager::GetScriptTypeDisallowingMultiple(ClassOf<bridgetest::DisallowOnC>()),
              ClassOf<bridgetest::DisallowOnC>());
    // Null means that no class in the chain forbids a second instance. MonoBehaviour itself, where
    // the chain ends, gives null as well.
    EXPECT_EQ(MonoManager::GetScriptTypeDisallowingMultiple(ClassOf<bridgetest::DisallowNone>()), nullptr);
    EXPECT_EQ(MonoManager::GetScriptTypeDisallowingMultiple(ClassOf<ovrinengine::MonoBehaviour>()), nullptr);
}

TEST_F(AttributeTest, AScriptThatRequiresOthersGetsThemFirstAndASecondSingleInstanceIsRefused)
{
    // The required scripts have assets, as a game's do.
    for (TavrecClass* klass : {tavrec::vm::ClassOf<bridgetest::Recorder>(), tavrec::vm::ClassOf<bridgetest::CoroutineHost>()})
        MonoScript::CreateForClass(klass);
    // The object starts without scripts, so the scripts found on it later come from the single add
    // below.
    GameObject& gameObject = MakeGameObject("needy");
    gameObject.Activate();
    // The add call names RequiresD alone. Its required list, as the first test shows, is
    // CoroutineHost and then Recorder, and both have to be on the object before RequiresD is.
    ASSERT_NE(AddComponentFromScriptType(gameObject, ovrinengine::TypeObjectOf<bridgetest::RequiresD>()), nullptr);
    // The required scripts came first, each once; the null entries of the answer were skipped.
    std::vector<std::string> scripts;
    // Walks the components in the order they are stored. The cast gives null for anything that is
    // not a script, so built-in components drop out and the vector shows just the order of the
    // scripts.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (auto* behaviour = ObjectCast<MonoBehaviour>(gameObject.GetComponentAtIndex(i)))
            scripts.push_back(ScriptingClassName(behaviour->GetScriptClass()));
    EXPECT_EQ(scripts, (std::vector<std::string>{"CoroutineHost", "Recorder", "RequiresD"}));

    GameObject& single = MakeGameObject("single");
    single.Activate();
    // The first instance is accepted. It is the one that blocks the next add, because the rule
    // found for DisallowBelow is the one on DisallowOnC.
    ASSERT_NE(AddComponentFromScriptType(single, ovrinengine::TypeObjectOf<bridgetest::DisallowOnC>()), nullptr);
    // The capture starts after the accepted add, so the message looked for below belongs to the
    // refused one.
    LogCapture log;
    EXPECT_EQ(AddComponentFromScriptType(single, ovrinengine::TypeObjectOf<bridgetest::DisallowBelow>()), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("Can't add 'DisallowBelow' to single because a 'DisallowOnC' is already added"));
    // The script assets made here go with the fixture, so later tests find none.
    for (TavrecClass* klass : {tavrec::vm::ClassOf<bridgetest::Recorder>(), tavrec::vm::ClassOf<bridgetest::CoroutineHost>(),
                               tavrec::vm::ClassOf<bridgetest::RequiresD>(), tavrec::vm::ClassOf<bridgetest::DisallowOnC>(),
                               tavrec::vm::ClassOf<bridgetest::DisallowBelow>()})
        if (MonoScript* script = AccessMonoManager()->FindScriptByClass(ScriptingClassFor(klass)))
            m_Objects.push_back(script->GetInstanceID());
}

TEST_F(AttributeTest, DefaultValuesCompareByValueAndRulesPrintTheirNames)
{
    using ovrinengine::internal::DefaultValueAttribute;
    // Equal texts are held in separate strings and separate attributes, so a comparison of
    // references would fail here; Equals has to look at the text.
    auto yes = tavrec::vm::New<DefaultValueAttribute>(tavrec::vm::String::New("true"));
    auto alsoYes = tavrec::vm::New<DefaultValueAttribute>(tavrec::vm::String::New("true"));
    auto no = tavrec::vm::New<DefaultValueAttribute>(tavrec::vm::String::New("false"));
    // The null is typed as a StringRef, so the constructor gets a string argument that is null: an
    // attribute without a value.
    auto none = tavrec::vm::New<DefaultValueAttribute>(tavrec::vm::StringRef(nullptr));
    auto alsoNone = tavrec::vm::New<DefaultValueAttribute>(tavrec::vm::StringRef(nullptr));
    EXPECT_TRUE(yes->Equals(alsoYes));
    // Equal objects must have equal hash codes, or a hashed collection would miss one when
    // searched with the other.
    EXPECT_EQ(yes->GetHashCode(), alsoYes->GetHashCode());
    EXPECT_FALSE(yes->Equals(no));
    // The null value is tried on both sides: it differs from a text either way round, and two null
    // values are equal.
    EXPECT_FALSE(yes->Equals(none));
    EXPECT_FALSE(none->Equals(yes));
    EXPECT_TRUE(none->Equals(alsoNone));
    // A plain string with the same text is not equal, because it is not an attribute.
    EXPECT_FALSE(yes->Equals(tavrec::vm::String::New("true")));

    // The rule is passed as an enum value, and ToString answers with the name of that value as
    // text.
    auto rule = tavrec::vm::New<ovrinengineinternal::TypeInferenceRuleAttribute>(
        ovrinengineinternal::TypeInferenceRules::TypeOfFirstArgument);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(rule->ToString()), "TypeOfFirstArgument");
}

TEST_F(AttributeTest, TheSerializationMarksAndTheHelperAreFoundAtWakeUp)
{
    // The cached class entries must be the very classes the VM knows, so they are compared by
    // pointer. The three method entries at the end are checked just for having been found.
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    EXPECT_EQ(common.serializeField, tavrec::vm::ClassOf<ovrinengine::SerializeField>());
    EXPECT_EQ(common.hideInInspector, tavrec::vm::ClassOf<ovrinengine::HideInInspector>());
    EXPECT_EQ(common.serializePrivateVariables, tavrec::vm::ClassOf<ovrinengine::SerializePrivateVariables>());
    EXPECT_EQ(common.iSerializationCallbackReceiver, tavrec::vm::ClassOf<ovrinengine::ISerializationCallbackReceiver>());
    EXPECT_NE(common.onAfterDeserialize, nullptr);
    EXPECT_NE(common.getRequiredComponents, nullptr);
    EXPECT_NE(common.checkIsEditorScript, nullptr);
}
}
}
