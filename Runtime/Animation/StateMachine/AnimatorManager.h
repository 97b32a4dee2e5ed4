#pragma once
// The animator manager: the two lists of Animators that take part in the frame, and the four passes
// the player loop runs over them. Animators in fixed-step mode (update mode 1) are in the physics
// list, updated once per fixed step; all others are in the normal list, updated once per frame.
// Each pass hands one whole list to UpdateAnimators, which runs the heavy per-Animator work as jobs
// on the workers and everything that may call scripts on the main thread between the job groups.
// Main thread only.

#include "Runtime/ObjectModel/Utilities/DynamicArray.h"

#include <cstdint>

class Animator;

class AnimatorManager
{
public:
    AnimatorManager() = default;
    AnimatorManager(const AnimatorManager&) = delete;
    AnimatorManager& operator=(const AnimatorManager&) = delete;
    virtual ~AnimatorManager() = default;

    // The four passes, in the order of their hook slots: each runs only when its list is not empty
    // and time moves (a fixed step above 0; for the normal list see IsTimeAdvancing).
    virtual void FixedControllerPass();
    virtual void FixedWriteBackPass();
    virtual void ControllerPass();
    virtual void WriteBackPass();

    // Lists an enabled Animator with a controller reference on an active game object; an Animator
    // already listed must leave first.
    void AddAnimator(Animator& animator);
    // Takes the last entry into the Animator's place in each list it is in.
    void RemoveAnimator(Animator& animator);

    const DynamicArray<Animator*>& GetNormalList() const { return m_NormalList; }
    const DynamicArray<Animator*>& GetPhysicsList() const { return m_PhysicsList; }

    // A positive frame delta, or a paused world (time scale 0) whose unscaled delta still moves, so
    // that Animators in unscaled-time mode keep playing.
    static bool IsTimeAdvancing(float deltaTime, float timeScale, double unscaledDeltaTime);

    // Advances count Animators: the controller pass (state machines, clips, root motion, events)
    // and the write-back pass (IK, poses and values written back), each when asked.
    static void UpdateAnimators(Animator* const* animators, uint32_t count, float deltaTime, bool controllerPass,
                                bool writePass, float unscaledDeltaTime);

private:
    // One pass over the list, when its time moves.
    void UpdatePhysicsList(bool controllerPass);
    void UpdateNormalList(bool controllerPass);

    DynamicArray<Animator*> m_NormalList;
    DynamicArray<Animator*> m_PhysicsList;
};

// The process's manager, made by the Animator's class initialisation and freed by its clean-up.
void CreateAnimatorManager();
void DestroyAnimatorManager();
// Null before CreateAnimatorManager and after DestroyAnimatorManager.
AnimatorManager* GetAnimatorManager();

// The player loop's four animator hooks, each a pass of the process's manager (none without one).
void AnimatorFixedWriteBackHook();
void AnimatorWriteBackHook();
void AnimatorControllerHook();
void AnimatorFixedControllerHook();
