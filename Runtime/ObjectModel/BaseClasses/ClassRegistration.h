#pragma once
// How the class registry is filled at start-up. Each class contributes its class callbacks (register,
// initialise, post-initialise, clean-up), stored by class ID; the engine runs the register callbacks
// once (base classes first, then the derived-class matrix is built), the initialise and
// post-initialise callbacks later in start-up, and the clean-up callbacks at shutdown. The classes of
// the optional engine modules register through the module table.

typedef void (*ClassCallback)();

struct ClassCallbacksRecord
{
    ClassCallback registerClass;
    ClassCallback initialize;
    ClassCallback postInitialize;
    ClassCallback cleanup;
};

// Stores the callbacks at index classID; a class ID registered twice is logged and the later
// callbacks win. Null for callbacks a class does not have.
void RegisterClassCallbacks(int classID, ClassCallback registerClass, ClassCallback initialize,
                            ClassCallback postInitialize, ClassCallback cleanup);
// The stored callbacks of a class ID; null when none are stored.
const ClassCallbacksRecord* FindClassCallbacks(int classID);

// Each runner walks the class IDs in ascending order and re-reads the bounds after every call, so a
// callback may register further class callbacks.
void RunClassRegistrationCallbacks(); // then builds the derived-class matrix
void RunClassInitializeCallbacks();
void RunClassPostInitializeCallbacks();
void RunClassCleanupCallbacks(); // then frees the callbacks; a later registration starts anew

// An optional engine module: its register-classes callback registers its classes' callbacks.
struct EngineModuleEntry
{
    void (*registerClasses)(void* context);
    void (*initialize)();
};

const int kMaxEngineModules = 10;

// Appends an entry; entries beyond kMaxEngineModules are refused with an error.
void AddEngineModule(const EngineModuleEntry& entry);
// What fills the module table, with AddEngineModule: the engine's composition knows its modules.
using EngineModuleCollector = void (*)();
// Installs the collector (null removes it) and answers the one installed before. Without one the
// table stays empty.
EngineModuleCollector SetEngineModuleCollector(EngineModuleCollector collector);
// Runs the collector when the table is empty, then each register-classes callback.
void InitializeModules(void* context);
// Runs the collector when the table is empty, then each initialise callback.
void RunEngineModuleInits();
int GetEngineModuleCount();
