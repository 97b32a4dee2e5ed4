// Every way of holding a managed reference where the collector does not see it. Each line marked
// "lint:" must be reported with that rule, and nothing else may be.

#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Managed.h"
#include "tools/lint/ManagedPointerBodies.tav.h"
#include "tools/lint/ManagedPointerTask.h"

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lintmistakes
{
using namespace tavrec::vm;

struct IGreeter : Interface<IGreeter>
{
    TAVREC_INTERFACE(IGreeter);
};

struct Unit : ManagedObject
{
    TAVREC_FIELDS(Unit, (Ref<TavrecString>) name,
                  (std::vector<Ref<TavrecString>>) aliases); // lint: container
    struct Node // nested, but neither the statics block nor a value type
    {
        Unit* next;      // lint: native-struct
        Ref<Unit> after; // lint: native-struct
    };
    struct Statics // the first form's statics block: not what TAVREC_STATICS declares
    {
        Ref<TavrecString> defaultName; // lint: native-struct
    };
};

// Named like the statics block, but not made by TAVREC_STATICS or not inside a managed class.
struct Legacy : ManagedObject
{
    TAVREC_FIELDS(Legacy);
    struct StaticFields
    {
        Ref<TavrecString> label; // lint: native-struct
    };
};
struct NativeWithStatics
{
    struct StaticFields
    {
        using Owner = NativeWithStatics;
        Ref<TavrecString> label; // lint: native-struct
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
std::vector<Ref<TavrecString>> g_RefNames;                  // lint: container
std::unordered_map<int, Ref<Unit>> g_RefUnitsById;          // lint: container
std::map<int, std::optional<Ref<TavrecString>>> g_Optional; // lint: container
std::vector<Ref<IGreeter>> g_Greeters;                      // lint: container
std::vector<IGreeter*> g_RawGreeters;                       // lint: container
// A tuple's and a variant's elements are a parameter pack, wherever the reference sits in it.
std::vector<std::variant<int, TavrecString*>> g_Variants;               // lint: container
std::vector<std::variant<int, float, double, long, Ref<Unit>>> g_Late; // lint: container
std::map<int, std::tuple<int, float, Unit*>> g_Tuples;                  // lint: container

std::vector<TavrecString*> Collect();                       // lint: container
void Consume(const std::vector<TavrecString*>& names);      // lint: container
std::vector<Ref<Unit>> CollectUnits();                      // lint: container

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
    Ref<TavrecString> title;                 // lint: native-struct
    Ref<Unit> squad[2];                      // lint: native-struct
    std::optional<Ref<TavrecString>> maybe;  // lint: native-struct
    std::pair<int, Ref<Unit>> numbered;      // lint: native-struct
    IGreeter* greeter;                       // lint: native-struct
    std::variant<int, Ref<Unit>> either;     // lint: native-struct
    std::tuple<Ref<TavrecString>, int> row;  // lint: native-struct
};

class NativeOwner
{
    TavrecObjectHeader* m_Target = nullptr; // lint: native-struct
    Ref<ManagedObject> m_Listener;          // lint: native-struct
};

// A struct that is a value type only by its name: nothing declares it to the runtime.
struct LooksLikeAValue
{
    TavrecString* label; // lint: native-struct
};

// Passed as an argument of a runtime template, embedded in a managed class's field list without
// being declared a value type: both still native.
struct Passed
{
    Ref<TavrecString> label; // lint: native-struct
};
static_assert(!IsRef<Passed>::value);
struct Embedded
{
    Ref<TavrecString> label; // lint: native-struct
};
struct Embedding : ManagedObject
{
    TAVREC_FIELDS(Embedding, (Embedded) embedded);
};

// A value type holding a reference is as unseen as the reference when it is kept natively.
struct Labelled
{
    TAVREC_STRUCT_FIELDS(Labelled, (int32_t) value, (Ref<TavrecString>) label);
};
struct Framed
{
    TAVREC_STRUCT_FIELDS(Framed, (int32_t) width, (Labelled) labelled);
};
std::vector<Labelled> g_Labelled;       // lint: container
std::map<int, Framed> g_Framed;         // lint: container
struct NativeView
{
    Labelled labelled; // lint: native-struct
    Framed frames[2];  // lint: native-struct
};
thread_local Labelled t_Labelled; // lint: thread-local

thread_local TavrecString* t_Current;       // lint: thread-local
thread_local TavrecObjectHeader* t_Last[2]; // lint: thread-local
thread_local Ref<TavrecString> t_RefCurrent; // lint: thread-local
thread_local Ref<Unit> t_RefLast[2];         // lint: thread-local

std::function<int()> Capture(TavrecString* name, Unit* unit, Ref<TavrecString> title, Labelled labelled)
{
    auto byCopy = [name] { return name->length; };                   // lint: lambda-capture
    auto implicitCopy = [=] { return unit->name->length + name->length; }; // lint: lambda-capture
    auto refByCopy = [title] { return title->length; };              // lint: lambda-capture
    auto refImplicitCopy = [=] { return title->length; };            // lint: lambda-capture
    auto valueByCopy = [labelled] { return labelled.value; };        // lint: lambda-capture
    return byCopy;
}

void Throw(TavrecString* message, Ref<TavrecString> title, Labelled labelled)
{
    if (message == nullptr)
        throw message; // lint: exception
    if (title == nullptr)
        throw title; // lint: exception
    if (labelled.value == 0)
        throw labelled; // lint: exception
    try
    {
        Consume({});
    }
    catch (TavrecString* caught) // lint: exception
    {
    }
    catch (Ref<Unit> caught) // lint: exception
    {
    }
    catch (const Ref<TavrecString>& caught) // lint: exception
    {
    }
}

void Locals(TavrecString* name)
{
    std::vector<TavrecString*> local{name}; // lint: container
    auto* owned = new std::vector<Unit*>(); // lint: container
    delete owned;
    std::vector<Ref<TavrecString>> refs{name}; // lint: container
}

// Memory from new, and owners of arrays, are native whatever their element.
void NativeArrays()
{
    Unit** units = new Unit*[4];                 // lint: native-new
    delete[] units;
    auto* title = new Ref<TavrecString>();       // lint: native-new
    delete title;
    Labelled* labels = new Labelled[2];          // lint: native-new
    delete[] labels;
    auto* either = new std::variant<int, Unit*>(); // lint: native-new
    delete either;
}
std::unique_ptr<Unit*[]> g_OwnedUnits;          // lint: container
std::unique_ptr<Ref<TavrecString>[]> g_OwnedRefs; // lint: container
std::shared_ptr<TavrecString*[]> g_SharedNames; // lint: container

// A container of the template's parameter is native wherever the parameter is a managed type:
// reported in the template and where it is instantiated so.
template <class T>
struct Cache
{
    std::vector<T*> items; // lint: container
    int32_t hits = 0;
};
Cache<Unit> g_UnitCache; // lint: container
Cache<int> g_NumberCache;

// std::any keeps what it holds in native memory (or inline in itself, by luck).
void Erase(std::any value);
void Anys(Unit* unit, Ref<TavrecString> name)
{
    std::any held = unit;                         // lint: any
    held = name;                                  // lint: any
    Erase(unit);                                  // lint: any
    auto made = std::make_any<Unit*>(unit);       // lint: any
    held.emplace<Ref<Unit>>(unit);                // lint: any
}

// A coroutine's locals and parameters live in its frame, native memory, across a suspension.
using lintcoroutine::Task;
Task Walk(Unit* start, int32_t steps) // lint: coroutine-frame
{
    Ref<TavrecString> name = start->name; // lint: coroutine-frame
    for (int32_t step = 0; step < steps; ++step)
        co_await std::suspend_always{};
    Labelled labelled{}; // lint: coroutine-frame
    labelled.label = name;
}
Task Finish(Ref<Unit> unit) // lint: coroutine-frame
{
    co_return;
}
}

// A body of a generated class holds Refs: a raw pointer's null test and calls skip C#'s rules.
namespace lintbodies
{
Ref<Squad> Squad::Last()
{
    Squad* at = this; // lint: raw-in-body
    while (at->next != nullptr)
        at = at->next;
    auto* name = this->name.Get(); // lint: raw-in-body
    return name == nullptr ? nullptr : at;
}
int32_t Squad::Length(Ref<Squad> from)
{
    int32_t length = 0;
    for (TavrecObjectHeader* at = from; at != nullptr; at = static_cast<Squad*>(at)->next) // lint: raw-in-body
        ++length;
    return length;
}
}
