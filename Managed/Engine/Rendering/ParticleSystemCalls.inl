// The internal calls of OvrinEngine.ParticleSystem (InternalCall.h).
struct Calls
{
    using get_isPlaying = InternalCall<"OvrinEngine.ParticleSystem::get_isPlaying()", bool(ParticleSystem*)>;
    using get_isPaused = InternalCall<"OvrinEngine.ParticleSystem::get_isPaused()", bool(ParticleSystem*)>;
    using set_enableEmission =
        InternalCall<"OvrinEngine.ParticleSystem::set_enableEmission(System.Boolean)", void(ParticleSystem*, bool)>;
    using get_startRotation = InternalCall<"OvrinEngine.ParticleSystem::get_startRotation()", float(ParticleSystem*)>;
    using set_startRotation =
        InternalCall<"OvrinEngine.ParticleSystem::set_startRotation(System.Single)", void(ParticleSystem*, float)>;
    using get_emissionRate = InternalCall<"OvrinEngine.ParticleSystem::get_emissionRate()", float(ParticleSystem*)>;
    using set_emissionRate =
        InternalCall<"OvrinEngine.ParticleSystem::set_emissionRate(System.Single)", void(ParticleSystem*, float)>;
    using get_particleCount = InternalCall<"OvrinEngine.ParticleSystem::get_particleCount()", int32_t(ParticleSystem*)>;
    using Internal_Play = InternalCall<"OvrinEngine.ParticleSystem::Internal_Play()", void(ParticleSystem*)>;
    using Internal_Stop = InternalCall<"OvrinEngine.ParticleSystem::Internal_Stop()", void(ParticleSystem*)>;
    using Internal_Pause = InternalCall<"OvrinEngine.ParticleSystem::Internal_Pause()", void(ParticleSystem*)>;
    using Internal_IsAlive = InternalCall<"OvrinEngine.ParticleSystem::Internal_IsAlive()", bool(ParticleSystem*)>;};

private:
// The internal call on this system alone, or on every system GetParticleSystems finds.
template <class Call> void ForEachSystem(bool withChildren);
