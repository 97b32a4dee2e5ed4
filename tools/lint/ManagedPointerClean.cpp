// The safe forms of everything in ManagedPointerMistakes.cpp: nothing here may be reported.

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Managed.h"
#include "tools/lint/ManagedPointerBodies.tav.h"
#include "tools/lint/ManagedPointerTask.h"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace lintclean
{
using namespace tavrec::vm;
using tavrec::gc::Root;

struct IGreeter : Interface<IGreeter>
{
    TAVREC_INTERFACE(IGreeter);
};

struct Unit : ManagedObject
{
    TAVREC_FIELDS(Unit, (Ref<TavrecString>) name, (Ref<IGreeter>) greeter, (NativePtr<void>) cookie);
    TAVREC_STATICS((Ref<TavrecString>) defaultName, (Ref<Unit>) first); // the class's statics block is scanned
};
template <class T>
struct Box : ManagedObject
{
    TAVREC_FIELDS(Box, (T) value);
    TAVREC_STATICS((Ref<Box>) empty);
};

// Value types live inside managed objects and arrays, and so does what they embed.
struct Caption // a runtime-fixed record, described without the field list
{
    TavrecString* text;
};
struct Labelled
{
    TAVREC_STRUCT_FIELDS(Labelled, (int32_t) value, (Ref<TavrecString>) label, (Caption) caption);
};
struct Framed
{
    TAVREC_STRUCT_FIELDS(Framed, (int32_t) width, (Labelled) labelled, (Ref<Unit>) owner);
};
struct Holder : ManagedObject
{
    TAVREC_FIELDS(Holder, (Framed) framed);
};
struct Point // a value type without references may sit anywhere
{
    TAVREC_STRUCT_FIELDS(Point, (int32_t) x, (int32_t) y);
};

tavrec::gc::ScannedVector<TavrecString*> g_Names;
tavrec::gc::ScannedMap<int, Unit*> g_UnitsById;
tavrec::gc::ScannedOrderedMap<TavrecString*, int> g_Counts;
tavrec::gc::ScannedVector<std::pair<int, TavrecArray*>> g_Pairs;
tavrec::gc::ScannedVector<Ref<TavrecString>> g_RefNames;
tavrec::gc::ScannedMap<int, Ref<Unit>> g_RefUnitsById;
tavrec::gc::ScannedVector<Labelled> g_Labelled;
std::vector<Root<TavrecString>> g_Rooted;
std::vector<int> g_Plain;
std::vector<Point> g_Points;
std::vector<std::variant<int, float, double, long, Point>> g_Variants;
std::vector<std::tuple<int, float, Point>> g_Tuples;
std::unordered_map<std::string, const TavrecClass*> g_Classes; // metadata, not managed
std::vector<NativePtr<void>> g_Cookies;                        // native addresses
TavrecString* g_Global;                                        // globals are scanned
Ref<TavrecString> g_RefGlobal;
Labelled g_LabelledGlobal;

struct NativeRecord
{
    int32_t id;
    Root<TavrecString> name;
    Root<IGreeter> greeter;
    std::optional<Root<Unit>> maybe;
    const TavrecClass* klass;
    void* cookie;
    NativePtr<Caption> caption;
    Point point;
};

struct Peer
{
    TavrecString* name; // managed-pointer-lint: allowed (only ever on the stack)
};

thread_local Root<TavrecString> t_Current;
thread_local int t_Depth;
thread_local NativePtr<void> t_Cookie;
thread_local Point t_Point;

struct ThrownRecord
{
    Root<TavrecString> message;
};

std::function<int()> Capture(TavrecString* name, Ref<TavrecString> title, Point point)
{
    Root<TavrecString> rooted = name;
    auto byRoot = [rooted] { return rooted->length; };
    auto byReference = [&name] { return name->length; }; // refers to the scanned stack
    auto refByReference = [&] { return title->length; };
    auto valueByCopy = [point] { return point.x; };
    return byRoot;
}

void Throw(TavrecString* message, Ref<TavrecString> title)
{
    if (message == nullptr)
        throw ThrownRecord{message};
    if (title == nullptr)
        throw ThrownRecord{title.Get()};
    try
    {
        throw 1;
    }
    catch (const ThrownRecord& caught)
    {
    }
    catch (int)
    {
    }
}

int Locals(TavrecString* name)
{
    TavrecString* local = name;
    Ref<TavrecString> ref = name;
    TavrecObjectHeader* items[2] = {name, nullptr};
    Labelled labelled{1, name, {}};
    std::variant<int, TavrecString*> either = name; // on the scanned stack
    std::tuple<Ref<TavrecString>, int> row{name, 1};
    return local->length + ref->length + (items[1] == nullptr) + labelled.value + int(either.index()) +
           std::get<1>(row);
}

void NativeArrays(Unit* unit)
{
    int32_t* counts = new int32_t[4];
    delete[] counts;
    Root<Unit>* rooted = new Root<Unit>[2];
    delete[] rooted;
    // Placed in memory the collector scans.
    void* scanned = tavrec::gc::AllocateUncollectable(sizeof(Unit*));
    Unit** slot = new (scanned) Unit*(unit);
    tavrec::gc::FreeUncollectable(slot);
}
std::unique_ptr<int32_t[]> g_OwnedCounts;
std::unique_ptr<Root<Unit>[]> g_RootedUnits;

template <class T>
struct ScannedCache
{
    tavrec::gc::ScannedVector<T*> items;
};
ScannedCache<Unit> g_UnitCache;
template <class T>
struct PlainCache
{
    std::vector<T> items;
};
PlainCache<int32_t> g_NumberCache;
PlainCache<Root<Unit>> g_RootCache;

void Anys(Unit* unit)
{
    std::any number = 3;
    std::any rooted = Root<Unit>(unit);
    number = std::string("text");
    std::any copy = number;
    auto point = std::make_any<Point>(Point{1, 2});
}

using lintcoroutine::Task;
// A coroutine holding only values and roots.
Task Count(int32_t limit, Root<Unit> unit)
{
    for (int32_t step = 0; step < limit; ++step)
        co_await std::suspend_always{};
    Point point{limit, 0};
    co_return;
}
// Not a coroutine itself: only the lambda inside it suspends.
int32_t StartsACoroutine(Unit* unit)
{
    auto later = []() -> Task { co_return; };
    later();
    return unit->name->length;
}
}

// Bodies holding Refs; raw pointers where something else fixes the type.
namespace lintbodies
{
Ref<Squad> Squad::First()
{
    Ref<Squad> at = this;
    auto made = New<Squad>();
    return at != nullptr ? at : made;
}
// The runtime's slot fixes the parameter: the generator declares the body so.
bool Squad::EqualsBody(TavrecObjectHeader* other)
{
    return other == this;
}
void FillError(TavrecException** error);
// A local the call fills through its address (the embedding API's out parameter).
Ref<Squad> Squad::Made()
{
    TavrecException* error = nullptr;
    FillError(&error);
    return error == nullptr ? this : nullptr;
}
// Not a body: a native helper may hold raw pointers on its stack.
int32_t Count(Squad* squad)
{
    Squad* at = squad;
    return at == nullptr ? 0 : 1;
}
}
