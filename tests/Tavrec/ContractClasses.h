#pragma once
// Classes (in the Zoo assembly, namespace Contracts) behind the interface, delegate and
// abstract-class and boxed-value tests: a class with three interfaces, a holder of objects through interface-typed
// fields, arrays and statics (lists over an interface type are the class library's:
// tests/ClassLibrary), a base with a virtual method and its override, and an
// abstract class with a concrete child.

#include "libtavrec/vm/Managed.h"

#include <atomic>

namespace contracts
{
using namespace tavrec::vm;

struct IShape : Interface<IShape>
{
    TAVREC_INTERFACE(IShape);
    TAVREC_ABSTRACT(int32_t, Area);
};
struct INamed : Interface<INamed>
{
    TAVREC_INTERFACE(INamed);
    TAVREC_ABSTRACT(TavrecString*, Name);
};
struct ICounted : Interface<ICounted>
{
    TAVREC_INTERFACE(ICounted);
    TAVREC_ABSTRACT(int32_t, Count, int32_t extra);
};

// Three interfaces, each base at the object's address.
struct Tile : ManagedObject, IShape, INamed, ICounted
{
    TAVREC_FIELDS(Tile, (int32_t) side, (Ref<TavrecString>) label);
    TAVREC_INTERFACES(IShape, INamed, ICounted);
    TAVREC_CONSTRUCTOR(int32_t side, TavrecString* label);
    TAVREC_IMPLEMENT(IShape, Area);
    TAVREC_IMPLEMENT(INamed, Name);
    TAVREC_IMPLEMENT(ICounted, Count);
    TAVREC_OVERRIDE(Finalize);
};
// Finalised tiles whose side is above kKeptTileSide (the ones a test keeps alive).
extern std::atomic<int32_t> g_TilesFinalized;
constexpr int32_t kKeptTileSide = 100;

// Implements none of the interfaces.
struct Stranger : ManagedObject
{
    TAVREC_FIELDS(Stranger, (int32_t) mark);
};

// Holds tiles only through interface-typed references.
struct Keeper : ManagedObject
{
    TAVREC_FIELDS(Keeper, (Ref<IShape>) shape, (Ref<ArrayOf<Ref<INamed>>>) names, (Ref<ArrayOf<ICounted*>>) counters,
                  (Ref<ArrayOf<Ref<ICounted>>>) counted);
    TAVREC_STATICS((Ref<IShape>) held);
    TAVREC_METHOD(void, Keep, IShape* given);
    TAVREC_METHOD(Ref<INamed>, FirstName);
};

// A virtual method, its override, and a method that is not virtual.
struct Beast : ManagedObject
{
    TAVREC_FIELDS(Beast);
    TAVREC_VIRTUAL(TavrecString*, Speak);
    TAVREC_METHOD(TavrecString*, Kind);
};
struct Wolf : Beast, IShape
{
    TAVREC_FIELDS(Wolf);
    TAVREC_INTERFACES(IShape);
    TAVREC_OVERRIDE(Speak);
    TAVREC_IMPLEMENT(IShape, Area);
};
TAVREC_DELEGATE(TextSource, TavrecString*);
TAVREC_DELEGATE(Measure, int32_t);

// An abstract class (refused at creation) and a concrete child.
struct Figure : ManagedObject
{
    TAVREC_FIELDS(Figure, (int32_t) scale);
    TAVREC_ABSTRACT(int32_t, Corners);
};
struct Square : Figure
{
    TAVREC_FIELDS(Square);
    TAVREC_OVERRIDE(Corners);
};

// An interface with a data member by mistake: its base cannot share the object's address.
struct ISized : Interface<ISized>
{
    TAVREC_INTERFACE(ISized);
    int32_t misplaced;
};
struct Misplaced : ManagedObject, ISized
{
};

// Enums with members declared as the generator declares them; Access carries System.FlagsAttribute.
enum class Suit : int32_t
{
    Hearts = 1,
    Spades = 2,
    Low = -1,
};
enum class Access : uint8_t
{
    None = 0,
    Read = 1,
    Write = 2,
    ReadWrite = 3,
    Execute = 4,
};
enum class Bits : uint16_t
{
    One = 1,
    Two = 2,
};
struct FlagsAttribute : ManagedObject
{
    TAVREC_FIELDS(FlagsAttribute);
};
}
