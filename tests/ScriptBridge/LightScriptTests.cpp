// OvrinEngine.Light through its stubs and bindings: the colour stored exactly as set, in either
// colour space, the light's derived colour following it, and a destroyed light.

#include "Managed/Engine/Rendering/Light.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Shaders/MaterialProperties.h"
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

// Creates native lights together with the managed wrappers through which the tests call.
class LightScriptTest : public BridgeTest
{
protected:
    ::Light& MakeLight()
    {
        GameObject& owner = *CreateGameObjectWithComponentList("lamp", 0, 0, "Transform", "Light", nullptr);
        // Records the owner's ID instead of a pointer, which stays valid as a value even after a
        // test destroys the light.
        m_Objects.push_back(owner.GetInstanceID());
        return *owner.QueryComponent<::Light>();
    }
    // The result is a plain pointer, so both tests put it in a gc root before going on.
    static engine::Light* Wrapped(::Light& light)
    {
        return static_cast<engine::Light*>(ToManagedObject(ObjectToScriptingWrapper(&light)));
    }
};

TEST_F(LightScriptTest, AColourIsReadBackAsSetAndTheFinalColourFollowsIt)
{
    ::Light& light = MakeLight();
    // An intensity other than 1 makes the factor visible in the final colour: 0.25 in gamma space
    // becomes 0.5.
    light.SetIntensity(2.0f);
    tavrec::gc::Root<engine::Light> managed(Wrapped(light));
    struct Case
    {
        int colorSpace; // 0 gamma, 1 linear
        engine::Color color;
    };
    // Out of range and negative values are stored too: nothing clamps a light's colour.
    const Case cases[] = {{0, {0.25f, 0.5f, 0.75f, 1.0f}}, {0, {3.0f, -1.0f, 0.0f, 0.5f}}, {1, {0.5f, 0.2f, 1.0f, 0.3f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colorSpace << " " << c.color.r);
        // Static, so that the lambda can read it without a capture and sees the current row's
        // value whenever it is asked.
        static int s_Space;
        s_Space = c.colorSpace;
        SetColorSpaceQuery([] { return s_Space; });
        managed->set_color(c.color);
        const engine::Color back = managed->get_color();
        // Compared exactly, without tolerance: a conversion to linear and back on the way would
        // show up here.
        EXPECT_EQ(back.r, c.color.r);
        EXPECT_EQ(back.g, c.color.g);
        EXPECT_EQ(back.b, c.color.b);
        EXPECT_EQ(back.a, c.color.a);
        EXPECT_EQ(light.m_Color.g, c.color.g) << "the light stores it as given";
        const ColorRGBAf stored(c.color.r, c.color.g, c.color.b, c.color.a);
        // In linear space the conversion comes before the intensity, on the shaded colour only;
        // the stored one stays as set.
        const ColorRGBAf shaded = c.colorSpace == 1 ? GammaToLinearColor(stored) : stored;
        EXPECT_FLOAT_EQ(light.GetFinalColor().r, shaded.r * 2.0f) << "recomputed from the new colour";
        EXPECT_FLOAT_EQ(light.GetFinalColor().b, shaded.b * 2.0f);
    }
    // The query is global and would otherwise go on answering with this test's last colour space.
    SetColorSpaceQuery(nullptr);
}

TEST_F(LightScriptTest, ADestroyedLightRaisesNullReference)
{
    ::Light& light = MakeLight();
    engine::Light* managed = Wrapped(light);
    // The root keeps the wrapper alive, so the calls below reach a managed object whose native
    // light is gone.
    tavrec::gc::Root<engine::Light> root(managed);
    DestroyObjectImmediate(&light);
    const std::vector<std::function<void()>> calls = {
        [&] { managed->get_color(); },
        [&] { managed->set_color(engine::Color{1, 1, 1, 1}); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        std::string message = "unset";
        EXPECT_EQ(ThrownBy(calls[i], &message), "NullReferenceException") << "call " << i;
        // Accepts an empty text or one the helper left alone; any other wording fails.
        EXPECT_TRUE(message.empty() || message == "unset") << "call " << i << ": " << message;
    }
}
}
}
