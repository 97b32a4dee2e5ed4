// Every way of holding a managed reference where the collector does not see it. Each line marked
// "lint:" must be reported with that rule, and nothing else may be.

#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Object.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

namespace lintmistakes
{
struct Unit : TavrecObjectHeader
{
    TavrecString* name;
    std::vector<TavrecString*> aliases; // lint: container
    struct Node // nested, but neither the statics block nor a value type
    {
        Unit* next; // lint: native-struct
    };
};

std::vector<TavrecString*> g_Names;                         // lint: container
std::unordered_map<int, Unit*> g_UnitsById;                 // lint: container
std::map<TavrecString*, int> g_Counts;                      // lint: container
std::vector<std::pair<int, TavrecArray*>> g_Pairs;          // lint: container
std::shared_ptr<std::vector<TavrecString*>> g_Shared;       // lint: container
std::queue<TavrecObjectHeader*> g_Pending;                  // lint: container
std::deque<TavrecString*> g_Scanned{};                      // lint: container
std::vector<Unit> g_Copies;                                 // lint: container
using Names = std::vector<TavrecString*>;
Names g_Aliased;                                            // lint: container

std::vector<TavrecString*> Collect();                       // lint: container
void Consume(const std::vector<TavrecString*>& names);      // lint: container

struct Caption
{
    TavrecString* text; // lint: native-struct
};

struct NativeRecord
{
    int32_t id;
    Caption caption; // embedding in a native struct makes nothing a value type
    TavrecString* name; // lint: native-struct
    Unit* units[4];     // lint: native-struct
};

class NativeOwner
{
    TavrecObjectHeader* m_Target = nullptr; // lint: native-struct
};

// A struct that is a value type only by its name: nothing declares it to the runtime.
struct LooksLikeAValue
{
    TavrecString* label; // lint: native-struct
};

thread_local TavrecString* t_Current;       // lint: thread-local
thread_local TavrecObjectHeader* t_Last[2]; // lint: thread-local

std::function<int()> Capture(TavrecString* name, Unit* unit)
{
    auto byCopy = [name] { return name->length; };                   // lint: lambda-capture
    auto implicitCopy = [=] { return unit->name->length + name->length; }; // lint: lambda-capture
    return byCopy;
}

void Throw(TavrecString* message)
{
    if (message == nullptr)
        throw message; // lint: exception
    try
    {
        Consume({});
    }
    catch (TavrecString* caught) // lint: exception
    {
    }
}

void Locals(TavrecString* name)
{
    std::vector<TavrecString*> local{name}; // lint: container
    auto* owned = new std::vector<Unit*>(); // lint: container
    delete owned;
}
}
