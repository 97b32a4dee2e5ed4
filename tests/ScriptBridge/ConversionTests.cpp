// What every binding's receiver and engine-object arguments become: one table of the wrappers a
// binding can be handed, through the plain and the throwing converter; and a Boolean byte of 2.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/api/RuntimeApi.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <string>

namespace ovrintest
{
namespace
{
class ConversionTest : public BridgeTest
{
};

TEST_F(ConversionTest, WrappersBecomeTheirObjectOnlyWhenItLivesAndIsOfTheClass)
{
    GameObject& gameObject = MakeGameObject("converted");
    Transform* transform = gameObject.QueryComponent<Transform>();
    ScriptingObject* transformWrapper = ObjectToScriptingWrapper(transform);
    ScriptingObject* gameObjectWrapper = ObjectToScriptingWrapper(&gameObject);
    // A wrapper that knows the instance ID only, as one made before its object was bound.
    ScriptingObject* byID = NewScriptingWrapperForClassID(transform->GetClassID());
    ScriptingObjectSetInstanceID(byID, transform->GetInstanceID());
    ScriptingObject* unbound = NewScriptingWrapperForClassID(transform->GetClassID());
    GameObject& gone = MakeGameObject("gone");
    ScriptingObject* destroyed = ObjectToScriptingWrapper(gone.QueryComponent<Transform>());
    DestroyObjectImmediate(&gone);
    // A wrapper whose instance ID names an object of another class.
    ScriptingObject* otherClassByID = NewScriptingWrapperForClassID(transform->GetClassID());
    ScriptingObjectSetInstanceID(otherClassByID, gameObject.GetInstanceID());

    const struct
    {
        const char* name;
        ScriptingObject* wrapper;
        Transform* expected;
    } cases[] = {
        {"null", nullptr, nullptr},
        {"instance ID 0", unbound, nullptr},
        {"cached pointer", transformWrapper, transform},
        {"by instance ID", byID, transform},
        {"destroyed", destroyed, nullptr},
        {"cached pointer of another class", gameObjectWrapper, nullptr},
        {"instance ID of another class", otherClassByID, nullptr},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(ScriptingWrapperTo<Transform>(row.wrapper), row.expected) << row.name;
        std::string message = "(none)";
        const std::string thrown =
            ThrownBy([&] { ScriptingWrapperToOrThrow<Transform>(row.wrapper); }, &message);
        EXPECT_EQ(thrown, row.expected != nullptr ? "nothing" : "NullReferenceException") << row.name;
        if (row.expected == nullptr)
        {
            EXPECT_EQ(message, "") << row.name;
        }
    }
    // A stored object not loaded yet: the converter loads it by the wrapper's instance ID.
    TemporaryFolder folder;
    const std::string path = folder.File("stored.assets");
    {
        Transform* stored = CreateObjectFromCode<Transform>();
        SerializedFileWriter writer;
        writer.AddEngineObject(1, *stored, kTransferFileReferences);
        ASSERT_TRUE(writer.WriteToFile(path));
        Object::DeleteObject(stored);
    }
    ScriptingObject* persistent = NewScriptingWrapperForClassID(transform->GetClassID());
    ScriptingObjectSetInstanceID(persistent, GetPersistentManager()->InstanceIDFromPathAndLocalID(path, 1));
    ASSERT_EQ(Object::FindByInstanceIDUnlocked(ScriptingObjectGetInstanceID(persistent)), nullptr);
    Transform* loaded = ScriptingWrapperTo<Transform>(persistent);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), ScriptingObjectGetInstanceID(persistent));
    EXPECT_EQ(ScriptingWrapperToOrThrow<Transform>(persistent), loaded);
    Object::DestroyByInstanceID(loaded->GetInstanceID());

    // One wrapper per object: converting back gives the cached one.
    EXPECT_EQ(ObjectToScriptingWrapper(transform), transformWrapper);
    EXPECT_EQ(ObjectToScriptingWrapper(nullptr), nullptr);
}

// The registered function of a declaration, to hand it what managed code may: a Boolean byte of 2.
template <class Call> typename Call::Function Registered()
{
    return reinterpret_cast<typename Call::Function>(
        const_cast<void*>(tavrec::vm::InternalCalls::FindByName(Call::signature)));
}

TEST_F(ConversionTest, ABooleanArgumentOfTwoActsAsTrue)
{
    using ovrinengine::ManagedBoolean;
    const ManagedBoolean two = ManagedBoolean::FromByte(2);
    GameObject& gameObject = MakeGameObject("flags");
    auto* managed =
        static_cast<ovrinengine::GameObject*>(ToManagedObject(ObjectToScriptingWrapper(&gameObject)));

    Registered<ovrinengine::GameObject::Calls::SetActive>()(managed, two);
    EXPECT_TRUE(gameObject.IsSelfActive());
    const bool activeSelf = managed->get_activeSelf();
    EXPECT_EQ(static_cast<int>(reinterpret_cast<const uint8_t&>(activeSelf)), 1); // answered as 0 or 1

    // The flags of a query: 2 everywhere finds what true everywhere finds.
    auto* type =
        tavrec::api::TypeGetObject(tavrec::api::ClassType(tavrec::vm::ClassOf<ovrinengine::Transform>()));
    auto byTwo = Registered<ovrinengine::GameObject::Calls::GetComponentsInternal>()(managed, type, two, two,
                                                                                     two, two);
    auto byTrue = managed->GetComponentsInternal(type, true, true, true, true);
    ASSERT_EQ(byTwo->Length(), byTrue->Length());
    EXPECT_EQ(tavrec::api::ObjectClass(byTwo), tavrec::api::ObjectClass(byTrue)); // typed, as asked
    EXPECT_EQ(byTwo->Length(), 1);

    Registered<ovrinengine::GameObject::Calls::SetActive>()(managed, ManagedBoolean::FromByte(0));
    EXPECT_FALSE(gameObject.IsSelfActive());
}
}
}
