#pragma once
// Declared first in a benchmark that loads a level: the level goes as the benchmark returns (any
// return), since its objects and behaviours would join the scenes and update lists of the
// program's later benchmarks, and so does what its scripts destroyed as they went (at the delayed
// calls' next pass, which would otherwise be a later benchmark's frame), and then the assets it
// loaded that nothing uses any longer (which the next level's load would otherwise unload, inside
// a later benchmark's timing).

#include "Runtime/AssetFiles/Persistent/UnloadUnusedAssets.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/PlayerLoop/Player/LevelLoading.h"

struct LevelUnloadedAtEnd
{
    LevelUnloadedAtEnd() = default;
    LevelUnloadedAtEnd(const LevelUnloadedAtEnd&) = delete;
    LevelUnloadedAtEnd& operator=(const LevelUnloadedAtEnd&) = delete;
    ~LevelUnloadedAtEnd()
    {
        UnloadCurrentLevel();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        CollectAndUnloadUnusedAssets(true);
    }
};
