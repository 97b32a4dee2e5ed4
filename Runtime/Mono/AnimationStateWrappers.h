#pragma once
// The managed handles of legacy animation states (OvrinEngine.AnimationState): one per state, made
// on first request and kept alive by the state's collector handle; when the state goes, its handle
// forgets it (m_Ptr cleared, so every call raises "GetRef") and is let go.

class AnimationState;
struct ScriptingObject;

// Null for a null state or before the script runtime runs.
ScriptingObject* AnimationStateToScriptingWrapper(AnimationState* state);
// Installed as the states' wrapper release function.
void ReleaseAnimationStateWrapper(AnimationState& state);
