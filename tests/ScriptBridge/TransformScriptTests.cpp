// OvrinEngine.Transform driven from managed code and read back from the engine: world and local
// values through the twins, translation in both spaces, re-parenting that keeps the world or the
// local pose, children by index, the has-changed byte, and refusals of bad receivers.

#include "Managed/Engine/EngineAssembly.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Math/Quaternion.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

class TransformScriptTest : public BridgeTest
{
protected:
    Transform& Made(const char* name) { return *MakeGameObject(name).QueryComponent<Transform>(); }
    static engine::Transform* Managed(Transform& transform)
    {
        return ManagedAs<engine::Transform>(ObjectToScriptingWrapper(&transform));
    }
};

::testing::AssertionResult Near(const Vector3f& got, const Vector3f& expected)
{
    if (std::fabs(got.x - expected.x) < 1e-4f && std::fabs(got.y - expected.y) < 1e-4f &&
        std::fabs(got.z - expected.z) < 1e-4f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << got.x << ", " << got.y << ", " << got.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}
Vector3f Engine(engine::Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

TEST_F(TransformScriptTest, WorldAndLocalValuesReachTheEngine)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    child.SetParent(&parent);
    parent.SetPosition(Vector3f(10, 0, 0));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    engine::Transform* managed = Managed(child);

    managed->set_localPosition(engine::Vector3{1, 2, 3});
    EXPECT_TRUE(Near(child.GetLocalPosition(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(Near(Engine(managed->get_position()), Vector3f(12, 4, 6)));
    managed->set_position(engine::Vector3{0, 0, 0});
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->get_localPosition()), Vector3f(-5, 0, 0)));
    managed->set_localScale(engine::Vector3{3, 1, 1});
    EXPECT_TRUE(Near(child.GetLocalScale(), Vector3f(3, 1, 1)));
    EXPECT_TRUE(Near(Engine(managed->get_lossyScale()), Vector3f(6, 2, 2)));
    EXPECT_TRUE(Near(Engine(managed->TransformPoint(engine::Vector3{1, 0, 0})), Engine(managed->get_position()) + Vector3f(6, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->InverseTransformPoint(managed->TransformPoint(engine::Vector3{1, 2, 3}))),
                     Vector3f(1, 2, 3)));
}

TEST_F(TransformScriptTest, TranslateMovesInWorldOrOwnAxes)
{
    Transform& turned = Made("turned");
    turned.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(M_PI / 2)));
    engine::Transform* managed = Managed(turned);
    // Self (the default): along the local x axis, which now points along world -z.
    managed->Translate(engine::Vector3{1, 0, 0});
    EXPECT_TRUE(Near(turned.GetPosition(), turned.TransformDirection(Vector3f(1, 0, 0))));
    EXPECT_TRUE(Near(turned.GetPosition(), Vector3f(0, 0, -1)));
    managed->Translate(engine::Vector3{1, 0, 0}, engine::Space::World);
    EXPECT_TRUE(Near(turned.GetPosition(), Vector3f(1, 0, -1)));
    EXPECT_TRUE(Near(Engine(managed->TransformDirection(engine::Vector3{0, 0, 1})), Vector3f(1, 0, 0)));
    EXPECT_TRUE(Near(Engine(managed->InverseTransformDirection(engine::Vector3{1, 0, 0})), Vector3f(0, 0, 1)));
}

TEST_F(TransformScriptTest, SetParentKeepsTheWorldOrTheLocalPose)
{
    Transform& parent = Made("parent");
    Transform& child = Made("child");
    parent.SetPosition(Vector3f(5, 0, 0));
    child.SetPosition(Vector3f(1, 1, 1));
    engine::Transform* managedChild = Managed(child);
    managedChild->SetParent(Managed(parent));
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(managedChild->get_parent().Get(), Managed(parent));
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(1, 1, 1)));
    // Back to a root keeping the local values, which become the world ones.
    managedChild->SetParent(nullptr, false);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_EQ(managedChild->get_parent().Get(), nullptr);
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(-4, 1, 1)));
    // A destroyed parent makes a root.
    managedChild->SetParent(Managed(parent));
    Transform& gone = Made("gone");
    engine::Transform* goneWrapper = Managed(gone);
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    managedChild->SetParent(goneWrapper, true);
    EXPECT_EQ(child.GetParent(), nullptr);
    EXPECT_TRUE(Near(child.GetPosition(), Vector3f(-4, 1, 1)));
}

TEST_F(TransformScriptTest, ChildrenByIndexAndTheHasChangedByte)
{
    Transform& parent = Made("parent");
    Transform& first = Made("first");
    Transform& second = Made("second");
    first.SetParent(&parent);
    second.SetParent(&parent);
    engine::Transform* managed = Managed(parent);
    EXPECT_EQ(managed->get_childCount(), 2);
    EXPECT_EQ(managed->GetChild(1).Get(), Managed(second));
    for (int32_t index : {-1, 2, std::numeric_limits<int32_t>::min()})
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { managed->GetChild(index); }, &message), "OvrinException") << index;
        EXPECT_EQ(message, "Transform child out of bounds");
    }
    EXPECT_EQ(ThrownBy([&] { Managed(first)->GetChild(0); }), "OvrinException");

    managed->set_hasChanged(false);
    EXPECT_FALSE(parent.GetHasChanged());
    // A Boolean byte of 2 (from data or reflection) is stored as true.
    using SetHasChanged = engine::Transform::Calls::set_hasChanged;
    reinterpret_cast<SetHasChanged::Function>(const_cast<void*>(tavrec::vm::InternalCalls::FindByName(
        SetHasChanged::signature)))(managed, engine::ManagedBoolean::FromByte(2));
    EXPECT_TRUE(parent.GetHasChanged());
    EXPECT_TRUE(managed->get_hasChanged());
}

TEST_F(TransformScriptTest, BadReceiversRaiseAndBadFloatsFollowTheFloatRules)
{
    Transform& gone = Made("gone");
    engine::Transform* destroyed = Managed(gone);
    DestroyObjectImmediate(gone.GetGameObjectPtr());
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { destroyed->get_position(); },
             [&] { destroyed->set_localPosition(engine::Vector3{}); },
             [&] { destroyed->TransformPoint(engine::Vector3{}); },
             [&] { destroyed->get_childCount(); },
             [&] { destroyed->Translate(engine::Vector3{1, 0, 0}); },
         })
        EXPECT_EQ(ThrownBy(call), "NullReferenceException");

    Transform& live = Made("live");
    engine::Transform* managed = Managed(live);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    managed->set_localPosition(engine::Vector3{nan, std::numeric_limits<float>::infinity(), 3e38f});
    const engine::Vector3 read = managed->get_localPosition();
    EXPECT_TRUE(std::isnan(read.x));
    EXPECT_TRUE(std::isinf(read.y));
    EXPECT_EQ(read.z, 3e38f);
}
}
}
