// The bodies of OvrinEngine.ParticleSystem and OvrinEngine.Particle.

#include "Managed/Engine/Rendering/ParticleSystem.h"
#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/EngineAssembly.h"
#include "libtavrec/vm/Exception.h"

namespace ovrinengine
{
bool ParticleSystem::get_isPlaying()
{
    return Calls::get_isPlaying::Call(this);
}
bool ParticleSystem::get_isPaused()
{
    return Calls::get_isPaused::Call(this);
}
void ParticleSystem::set_enableEmission(bool value)
{
    Calls::set_enableEmission::Call(this, value);
}
float ParticleSystem::get_startRotation()
{
    return Calls::get_startRotation::Call(this);
}
void ParticleSystem::set_startRotation(float value)
{
    Calls::set_startRotation::Call(this, value);
}
float ParticleSystem::get_emissionRate()
{
    return Calls::get_emissionRate::Call(this);
}
void ParticleSystem::set_emissionRate(float value)
{
    Calls::set_emissionRate::Call(this, value);
}
int32_t ParticleSystem::get_particleCount()
{
    return Calls::get_particleCount::Call(this);
}
void ParticleSystem::Internal_Play()
{
    // Acts on this system alone; reaching the children is the work of Play, and likewise for stop
    // and pause.
    Calls::Internal_Play::Call(this);
}
void ParticleSystem::Internal_Stop()
{
    Calls::Internal_Stop::Call(this);
}
void ParticleSystem::Internal_Pause()
{
    Calls::Internal_Pause::Call(this);
}
bool ParticleSystem::Internal_IsAlive()
{
    return Calls::Internal_IsAlive::Call(this);
}

// A null array (this system destroyed) or element raises NullReferenceException, as the array's and
// the element's use would.
template <class Call> void ParticleSystem::ForEachSystem(bool withChildren)
{
    // The single-system path builds no list and makes just one engine call.
    if (!withChildren)
    {
        Call::Call(this);
        return;
    }
    // The set of systems is fixed before the first call, so children added while the loop runs are
    // not visited.
    ArrayRef<ParticleSystem> systems = GetParticleSystems(this);
    const int32_t count = systems->Length();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ParticleSystem> system = systems[i];
        // Going through operator-> instead of taking the pointer directly is what raises the
        // exception for a null element.
        Call::Call(system.operator->());
    }
}

void ParticleSystem::Play()
{
    // Children are included by default, as they are for Stop.
    Play(true);
}
void ParticleSystem::Play(bool withChildren)
{
    // The template argument selects the engine call, so play, stop and pause share one walk and
    // cannot differ in which systems they reach.
    ForEachSystem<Calls::Internal_Play>(withChildren);
}
void ParticleSystem::Stop()
{
    Stop(true);
}
void ParticleSystem::Stop(bool withChildren)
{
    ForEachSystem<Calls::Internal_Stop>(withChildren);
}
void ParticleSystem::Pause(bool withChildren)
{
    ForEachSystem<Calls::Internal_Pause>(withChildren);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    if (!withChildren)
        return Internal_IsAlive();
    ArrayRef<ParticleSystem> systems = GetParticleSystems(this);
    const int32_t count = systems->Length();
    // Ends at the first live system, so a finished root with one live child still gives true.
    // False means that each system in the array reported itself finished.
    for (int32_t i = 0; i < count; ++i)
        if (Ref<ParticleSystem>(systems[i])->Internal_IsAlive())
            return true;
    return false;
}

ArrayRef<ParticleSystem> ParticleSystem::GetParticleSystemsBody(Ref<ParticleSystem> root)
{
    // A destroyed root fails the engine's test though its reference may not be null. The null
    // array returned here is what makes the callers raise.
    if (!Object::op_Implicit(root))
        return nullptr;
    auto systems = New<corlib::List<Ref<ParticleSystem>>>();
    // The root goes in ahead of its descendants, so the array has at least one element and lists
    // parents before children: a root with children A and B, where A holds A1, gives root, A, A1,
    // B.
    systems->Add(root);
    GetDirectParticleSystemChildrenRecursive(root->get_transform(), systems);
    // Sized from the finished list, so the array has no empty slots at the end.
    auto array = ArrayOf<Ref<ParticleSystem>>::New(systems->Count());
    for (int32_t i = 0; i < systems->Count(); ++i)
        array->Set(i, systems->Get(i));
    return array;
}

void ParticleSystem::GetDirectParticleSystemChildrenRecursiveBody(Ref<Transform> transform,
                                                                  ListOf<ParticleSystem> systems)
{
    // The children are read as they are at each step, as the transform's enumerator reads them.
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Ref<Transform> child = transform->GetChild(i);
        Ref<ParticleSystem> system = child->get_gameObject()->GetComponent<ParticleSystem>();
        // A child without a particle system ends its branch. A system placed below a plain
        // grouping object is therefore not collected, and Play on the root does not start it.
        if (!Object::op_Implicit(system))
            continue;
        systems->Add(system);
        // Recursing straight after the add keeps each system's descendants next to it, before its
        // siblings.
        GetDirectParticleSystemChildrenRecursive(child, systems);
    }
}

// These accessors touch only the particle's own fields and make no engine call. The fields are
// independent: setting the energy leaves the start energy as it was.
Vector3 Particle::get_position() { return m_Position; }
Vector3 Particle::get_velocity() { return m_Velocity; }
float Particle::get_energy() { return m_Energy; }
float Particle::get_startEnergy() { return m_StartEnergy; }
float Particle::get_size() { return m_Size; }
float Particle::get_rotation() { return m_Rotation; }
float Particle::get_angularVelocity() { return m_AngularVelocity; }
Color Particle::get_color() { return m_Color; }
void Particle::set_position(Vector3 value) { m_Position = value; }
void Particle::set_velocity(Vector3 value) { m_Velocity = value; }
void Particle::set_energy(float value) { m_Energy = value; }
void Particle::set_startEnergy(float value) { m_StartEnergy = value; }
void Particle::set_size(float value) { m_Size = value; }
void Particle::set_rotation(float value) { m_Rotation = value; }
void Particle::set_angularVelocity(float value) { m_AngularVelocity = value; }
void Particle::set_color(Color value) { m_Color = value; }
}
