// The stored project settings read from arbitrary bytes: the first byte picks the manager, the rest
// is its stored data. No input may crash or allocate beyond what its bytes can hold, and once read
// and repaired, what a manager writes must read back to the same bytes.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Input/KeyNames.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GameManagers/Settings/BuildSettings.h"
#include "Runtime/PlayerLoop/Settings/PlayerSettings.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"

#include <cstdlib>
#include <vector>

static std::vector<Object*>& Managers()
{
    static std::vector<Object*> managers = [] {
        RunRuntimeInitEntries();
        BuildKeyNameTable();
        return std::vector<Object*>{CreateObjectFromCode<TimeManager>(), CreateObjectFromCode<BuildSettings>(),
                                    CreateObjectFromCode<PlayerSettings>(), CreateObjectFromCode<QualitySettings>(),
                                    CreateObjectFromCode<InputManager>()};
    }();
    return managers;
}

static std::vector<uint8_t> LoadAndWrite(Object& manager, const uint8_t* data, size_t size)
{
    ReadObjectFromBuffer(manager, data, size, 0);
    manager.CheckConsistency();
    manager.AfterLoad(1);
    std::vector<uint8_t> written;
    WriteObjectToBuffer(manager, written, 0);
    return written;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetPrintfHook(DiscardConsoleOutput);
    Object& manager = *Managers()[data[0] % Managers().size()];
    std::vector<uint8_t> first = LoadAndWrite(manager, data + 1, size - 1);
    if (LoadAndWrite(manager, first.data(), first.size()) != first)
        std::abort();
    return 0;
}
