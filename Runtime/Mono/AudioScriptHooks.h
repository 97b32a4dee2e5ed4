#pragma once
// The script runtime's side of the audio layer's script callbacks: managed float arrays under
// collector handles, thread attachment and the OnAudioFilterRead invocation, installed at start-up.

void InstallAudioScriptHooks();
