// The safe forms of everything in ManagedPointerMistakes.cpp: nothing here may be reported.

#include "libtavrec/gc/Root.h"
#include "libtavrec/gc/ScannedContainers.h"
#include "libtavrec/vm/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lintclean
{
using tavrec::gc::Root;

struct Unit : TavrecObjectHeader
{
    TavrecString* name;
    struct Statics
    {
        TavrecString* defaultName; // the class's statics block is scanned
    };
};

// Declared to the runtime as a value type: it lives inside managed objects and arrays, and so
// does what it embeds.
struct Caption
{
    TavrecString* text;
};
struct Labelled
{
    int32_t value;
    TavrecString* label;
    Caption caption;
};
struct Holder : TavrecObjectHeader
{
    Labelled labelled;
};
// Declared as a value type through the runtime's registration template.
struct Tagged
{
    TavrecString* tag;
};

tavrec::gc::ScannedVector<TavrecString*> g_Names;
tavrec::gc::ScannedMap<int, Unit*> g_UnitsById;
tavrec::gc::ScannedOrderedMap<TavrecString*, int> g_Counts;
tavrec::gc::ScannedVector<std::pair<int, TavrecArray*>> g_Pairs;
std::vector<Root<TavrecString>> g_Rooted;
std::vector<int> g_Plain;
std::unordered_map<std::string, const TavrecClass*> g_Classes; // metadata, not managed
TavrecString* g_Global;                                        // globals are scanned

struct NativeRecord
{
    int32_t id;
    Root<TavrecString> name;
    const TavrecClass* klass;
    void* cookie;
};

struct Peer
{
    TavrecString* name; // managed-pointer-lint: allowed (only ever on the stack)
};

thread_local Root<TavrecString> t_Current;
thread_local int t_Depth;

struct ThrownRecord
{
    Root<TavrecString> message;
};

std::function<int()> Capture(TavrecString* name)
{
    Root<TavrecString> rooted = name;
    auto byRoot = [rooted] { return rooted->length; };
    auto byReference = [&name] { return name->length; }; // refers to the scanned stack
    return byRoot;
}

void Throw(TavrecString* message)
{
    if (message == nullptr)
        throw ThrownRecord{message};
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
    TavrecObjectHeader* items[2] = {name, nullptr};
    return local->length + (items[1] == nullptr);
}
}

// What declares the value type (the runtime's registration templates live in tavrec::vm).
namespace tavrec::vm
{
template <class T>
struct ManagedClass
{
};
}
tavrec::vm::ManagedClass<lintclean::Tagged> s_Tagged;
