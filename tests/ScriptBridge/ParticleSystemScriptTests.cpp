// OvrinEngine.ParticleSystem through its stubs and bindings: the playing state after play, pause
// and stop, emission, its rate and start rotation, the live particles' count, the chains of child
// systems that the managed forms act on, and destroyed systems; OvrinEngine.Particle's layout and
// accessors.

#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "libtavrec/gc/Root.h"
#include "tests/Particles/ParticleTestSupport.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;

// Drives native particle systems through their managed wrappers and checks each side against the
// other: a managed call is verified on the native object, and native changes are read back through
// the wrapper. The fixture builds each system on its own active game object, notes the object's id
// in m_Objects, and hands the system over stopped and empty, so that a test's first expectations
// do not depend on playing on awake. Wrappers used across several calls are held in a gc root. The
// value test at the end needs no engine objects and looks only at the memory of a particle.
class ParticleSystemScriptTest : public BridgeTest
{
protected:
    // A stopped system on a new active game object, under parent when given.
    ::ParticleSystem& MakeSystem(const char* name, ::ParticleSystem* parent = nullptr)
    {
        return *ObjectCast<::ParticleSystem>(Component(MakeHolder(name, parent), "ParticleSystem"));
    }
    // Without withSystem the holder gets a Transform alone, which the chain test needs as a gap
    // between two systems.
    GameObject& MakeHolder(const char* name, ::ParticleSystem* parent, bool withSystem = true)
    {
        // The component list ends at its first null. With withSystem false the class names are
        // "Transform", null, null, so the last null is not reached.
        GameObject& holder =
            *CreateGameObjectWithComponentList(name, 1, 0, "Transform", withSystem ? "ParticleSystem" : nullptr, nullptr);
        // Kept as an id and not as a pointer, since a test may destroy the object or its
        // components itself.
        m_Objects.push_back(holder.GetInstanceID());
        if (parent != nullptr)
            holder.QueryComponent<Transform>()->SetParent(parent->GetGameObject().QueryComponent<Transform>());
        // The lookup gives null for a holder made without a system, which then needs no reset.
        if (::ParticleSystem* system = ObjectCast<::ParticleSystem>(Component(holder, "ParticleSystem")))
        {
            // Whatever playing on awake did: back to a stopped system without particles.
            system->Stop();
            // Cleared after the stop: in the other order a system still emitting could fill again.
            system->Clear(false);
        }
        return holder;
    }
    GameObject& MakeEmptyHolder(const char* name, ::ParticleSystem* parent) { return MakeHolder(name, parent, false); }
    static ::Component* Component(GameObject& holder, const char* className)
    {
        return holder.FindComponentOfClassID(Object::ClassNameToID(className));
    }
    // The returned pointer is not rooted. A caller that goes on using it over further managed
    // calls puts it in a tavrec::gc::Root; a single immediate call can do without.
    static engine::ParticleSystem* Wrapped(::ParticleSystem& system)
    {
        return static_cast<engine::ParticleSystem*>(ToManagedObject(ObjectToScriptingWrapper(&system)));
    }
};

// Walks one system through stopped, playing, paused and stopping, with no engine update in
// between, so each expectation shows what the call itself changed.
TEST_F(ParticleSystemScriptTest, PlayPauseAndStopSetTheStateScriptsRead)
{
    ::ParticleSystem& system = MakeSystem("sparks");
    tavrec::gc::Root<engine::ParticleSystem> managed(Wrapped(system));
    EXPECT_FALSE(managed->get_isPlaying());
    EXPECT_FALSE(managed->get_isPaused()) << "stopped is not paused";
    EXPECT_FALSE(managed->IsAlive(false));

    managed->Play(false);
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_TRUE(managed->get_isPlaying());
    EXPECT_FALSE(managed->get_isPaused());
    EXPECT_TRUE(managed->IsAlive(false));

    managed->Pause(false);
    EXPECT_FALSE(managed->get_isPlaying());
    EXPECT_TRUE(managed->get_isPaused());
    EXPECT_TRUE(managed->IsAlive(false)) << "a paused system is alive";

    managed->Play();
    // Stop only marks the end of emission here: stopEmitting is set while the system still reads
    // as playing, because no update runs in this test to finish it.
    managed->Stop();
    EXPECT_TRUE(managed->get_isPlaying()) << "the engine's update ends a stopped system";
    EXPECT_FALSE(managed->get_isPaused());
    EXPECT_TRUE(system.GetState().stopEmitting);

    // Turning emission off does two things, clearing the module's switch and blocking procedural
    // simulation, and both are checked.
    managed->set_enableEmission(false);
    EXPECT_FALSE(system.GetEmissionModule().enabled);
    EXPECT_TRUE(system.GetState().proceduralBlocked);
    managed->set_enableEmission(true);
    EXPECT_TRUE(system.GetEmissionModule().enabled);

    // 1.25 has an exact float form, so the value can be compared with EXPECT_EQ after passing
    // through the binding.
    managed->set_startRotation(1.25f);
    EXPECT_EQ(system.GetInitialModule().startRotation.scalar, 1.25f);
    EXPECT_EQ(managed->get_startRotation(), 1.25f);

    // The rate's constant, held to at least 0 as the module holds it.
    managed->set_emissionRate(24.0f);
    EXPECT_EQ(system.GetEmissionModule().GetEmissionData().rate.scalar, 24.0f);
    EXPECT_EQ(managed->get_emissionRate(), 24.0f);
    managed->set_emissionRate(-3.0f);
    EXPECT_EQ(managed->get_emissionRate(), 0.0f);

    // The live particles, as the engine's update leaves them.
    EXPECT_EQ(managed->get_particleCount(), 0);
    // The particles go straight into the native array, without emission or an update, so the count
    // read by scripts goes 0, 3 and, after Clear, 0 again.
    for (int i = 0; i < 3; ++i)
        particletest::PlaceParticle(system.GetParticles(), Vector3f(float(i), 0, 0), Vector3f(0, 1, 0), 1.0f, 1.0f);
    EXPECT_EQ(managed->get_particleCount(), 3);
    system.Clear(false);
    EXPECT_EQ(managed->get_particleCount(), 0);
}

// root -> a -> d, root -> b (no system) -> c, root -> e: c is cut off by b.
TEST_F(ParticleSystemScriptTest, ChildFormsActOnTheUnbrokenChainDepthFirst)
{
    ::ParticleSystem& root = MakeSystem("root");
    ::ParticleSystem& a = MakeSystem("a", &root);
    GameObject& b = MakeEmptyHolder("b", &root);
    ::ParticleSystem& e = MakeSystem("e", &root);
    ::ParticleSystem& d = MakeSystem("d", &a);
    // Made without a parent and attached afterwards, because MakeHolder takes the parent as a
    // particle system and b has none.
    GameObject& c = MakeHolder("c", nullptr);
    c.QueryComponent<Transform>()->SetParent(b.QueryComponent<Transform>());
    ::ParticleSystem& cut = *ObjectCast<::ParticleSystem>(Component(c, "ParticleSystem"));
    tavrec::gc::Root<engine::ParticleSystem> managed(Wrapped(root));

    // The ids are compared in order: d, the child of a, comes before e although e was created
    // first, which a breadth-first walk would turn round.
    auto systems = engine::ParticleSystem::GetParticleSystems(managed.Get());
    std::vector<int32_t> found;
    for (int32_t i = 0; i < systems->Length(); ++i)
        found.push_back(systems->Get(i)->GetInstanceID());
    EXPECT_EQ(found, (std::vector<int32_t>{root.GetInstanceID(), a.GetInstanceID(), d.GetInstanceID(), e.GetInstanceID()}));

    managed->Play();
    for (::ParticleSystem* system : {&root, &a, &d, &e})
        EXPECT_TRUE(system->IsPlaying()) << system->GetName();
    EXPECT_FALSE(cut.IsPlaying()) << "below a child without a system";

    // First the single form, which must leave a playing, then the child form, which must pause the
    // rest although the root is paused already.
    managed->Pause(false);
    EXPECT_TRUE(root.IsPaused());
    EXPECT_TRUE(a.IsPlaying()) << "only this system";
    managed->Pause(true);
    for (::ParticleSystem* system : {&a, &d, &e})
        EXPECT_TRUE(system->IsPaused()) << system->GetName();

    // Only d alive: the child form sees it, the single form does not.
    for (::ParticleSystem* system : {&root, &a, &d, &e})
    {
        // Both steps are needed before the IsAlive checks, as a system that is merely stopped
        // still counts as playing until an update ends it.
        system->Stop();
        system->Clear(false);
    }
    Wrapped(d)->Play(false);
    EXPECT_TRUE(managed->IsAlive(true));
    EXPECT_FALSE(managed->IsAlive(false));
    // Called on the root, which is stopped already; the call must still go down and reach d two
    // levels below.
    managed->Stop(true);
    EXPECT_TRUE(d.GetState().stopEmitting);
}

// The wrapper outlives its native system, so scripts can still hold it. The instance calls listed
// here must raise, while the static chain query answers null.
TEST_F(ParticleSystemScriptTest, ADestroyedSystemRaisesNullReference)
{
    ::ParticleSystem& system = MakeSystem("gone");
    engine::ParticleSystem* gone = Wrapped(system);
    tavrec::gc::Root<engine::ParticleSystem> keep(gone);
    DestroyObjectImmediate(&system);
    EXPECT_EQ(engine::ParticleSystem::GetParticleSystems(gone).Get(), nullptr);
    // Play, Stop, Pause and IsAlive appear both for the single system and for the chain, so that
    // neither path passes over a destroyed system in silence.
    const std::vector<std::function<void()>> calls = {
        [&] { gone->get_isPlaying(); },      [&] { gone->get_isPaused(); },
        [&] { gone->set_enableEmission(true); }, [&] { gone->get_startRotation(); },
        [&] { gone->set_startRotation(1); }, [&] { gone->Play(); },
        [&] { gone->Play(false); },          [&] { gone->Stop(); },
        [&] { gone->Stop(false); },          [&] { gone->Pause(true); },
        [&] { gone->Pause(false); },         [&] { gone->IsAlive(true); },
        [&] { gone->IsAlive(false); },       [&] { gone->get_emissionRate(); },
        [&] { gone->set_emissionRate(1); },  [&] { gone->get_particleCount(); },
    };
    for (size_t i = 0; i < calls.size(); ++i)
    {
        std::string message;
        EXPECT_EQ(ThrownBy(calls[i], &message), "NullReferenceException") << "call " << i;
        // The exception carries no text of its own, and scripts see it that way.
        EXPECT_EQ(message, "") << "call " << i;
    }
}

// Sets every field to its place in the block counted from 1, then reads the block as plain floats.
// A moved field shows up by index: the angular velocity, set to 9, has to be found at index 8.
TEST(ParticleValueTest, FifteenFloatsInTheEnginesOrder)
{
    // Fifteen floats and no padding; the memcpy below relies on the two sizes being equal.
    static_assert(sizeof(engine::Particle) == 15 * sizeof(float));
    engine::Particle particle{};
    particle.set_position({1, 2, 3});
    particle.set_velocity({4, 5, 6});
    particle.set_size(7);
    particle.set_rotation(8);
    particle.set_angularVelocity(9);
    particle.set_energy(10);
    particle.set_startEnergy(11);
    particle.set_color({12, 13, 14, 15});
    float floats[15];
    // Copied out instead of read through a cast pointer, which would break the aliasing rules.
    std::memcpy(floats, &particle, sizeof floats);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(floats[i], float(i + 1)) << i;
    EXPECT_EQ(particle.get_color().a, 15.0f);
    EXPECT_EQ(particle.get_velocity().y, 5.0f);
    EXPECT_EQ(particle.get_startEnergy(), 11.0f);
}
}
}
