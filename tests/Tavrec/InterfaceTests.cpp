// Interfaces at work: calls through each of a class's interfaces, interface bases at the object's
// address (and the start-up check that names a class whose base is not), interface types as class
// types (traced by the collector, checked in arrays, named by records and reflection objects),
// delegates bound through the target's slots (made directly or from a MethodInfo), and abstract
// classes refused at creation.

#include "tests/Tavrec/CollectorTestSupport.h"
#include "tests/Tavrec/ContractClasses.h"

#include "tests/Tavrec/ThrownBy.h"
#include "tests/Tavrec/TypeObjects.h"

#include "libtavrec/gc/GarbageCollector.h"
#include "libtavrec/icalls/ObjectCalls.h"
#include "libtavrec/icalls/ReflectionCalls.h"
#include "libtavrec/icalls/TypeCalls.h"
#include "libtavrec/vm/ClassRecordCheck.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace tavrec::vm;
using namespace contracts;
using ovrintest::ThrownBy;

namespace
{
// Checks that calls, casts, array stores and delegates made through an interface or a base class
// end at the right body for the object's own class. The tests create objects of the Contracts
// classes, use them through interface pointers or Ref, and compare answers chosen to tell the
// classes and instances apart. Faulty layouts and records are built by hand or on a copy, so the
// real class records stay unchanged. Exceptions are caught by ThrownBy, which returns the
// exception's class name and can also hand back its message.
std::string Text(TavrecString* string)
{
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

std::string TypeName(const TavrecType* type)
{
    return Type::GetName(type, kTypeNameReflection);
}

using ovrintest::ClearStack;

// A tile the survival test counts when finalised, numbered 1 to 8.
Tile* KeptTile(int32_t number)
{
    // Both the side and the name carry the number, so a tile can be identified through any of its
    // interfaces: tile 5 has side kKeptTileSide + 5 and the name "tile 5".
    return New<Tile>(kKeptTileSide + number, String::New(("tile " + std::to_string(number)).c_str()));
}

// Fills a keeper with eight tiles reachable only through interface-typed references.
__attribute__((noinline)) Keeper* KeeperOfEightTiles()
{
    // The tiles are created in this separate, non-inlined frame so that the caller never has a
    // direct Tile pointer of its own.
    Keeper* keeper = New<Keeper>();
    keeper->Keep(KeptTile(1));
    keeper->names = ArrayOf<Ref<INamed>>::New(3);
    // No tile is stored here: the eight are spread over shape, names, counted and the static held.
    keeper->counters = ArrayOf<Ref<ICounted>>::New(1);
    keeper->counted = ArrayOf<Ref<ICounted>>::New(3);
    for (int32_t i = 0; i < 3; ++i)
    {
        // For i = 0 to 2, names receives tiles 2, 3 and 4, and counted receives tiles 5, 6 and 7.
        keeper->names->Set(i, KeptTile(2 + i));
        keeper->counted->Set(i, KeptTile(5 + i));
    }
    // The last tile hangs on a static field and not on the keeper, so it tests tracing from static
    // storage. The field outlives this call, and the caller has to clear it.
    Keeper::Statics()->held = KeptTile(8);
    return keeper;
}
}

TEST(Interfaces, EachOfThreeInterfacesReachesItsOwnBody)
{
    Tile* tile = New<Tile>(3, String::New("three"));
    IShape* shape = tile;
    INamed* named = tile;
    ICounted* counted = tile;
    // The C++ conversion and As<I> agree, and both are the object pointer dispatch expects.
    EXPECT_EQ(static_cast<void*>(shape), static_cast<void*>(tile));
    // Compared as void*, because comparing the typed pointers would first convert the tile to the
    // interface and so hide an offset between the two.
    EXPECT_EQ(static_cast<void*>(named), static_cast<void*>(tile));
    EXPECT_EQ(static_cast<void*>(counted), static_cast<void*>(tile));
    EXPECT_EQ(As<IShape>(tile), shape);
    EXPECT_EQ(As<INamed>(tile), named);
    EXPECT_EQ(As<ICounted>(tile), counted);
    // An object without the interface gives null here, not an exception.
    EXPECT_EQ(As<ICounted>(New<Stranger>()), nullptr);

    // The side of 3 shows in each number: the area is 3 * 3 = 9, Count(10) gives 10 + 3 = 13 and
    // Count(1) gives 1 + 3 = 4.
    EXPECT_EQ(shape->Area(), 9);
    EXPECT_EQ(Text(named->Name()), "three");
    EXPECT_EQ(counted->Count(10), 13);
    EXPECT_EQ(As<ICounted>(tile)->Count(1), 4);
}

// One call site alternating between two implementers reaches each one's body, before and after
// its cache stops replacing its entry.
TEST(Interfaces, ACallSiteAlternatingBetweenClassesReachesEachBody)
{
    IShape* shapes[] = {New<Wolf>(), New<Tile>(4, String::New("four"))};
    // Even rounds call the wolf (7) and odd rounds the tile (4 * 4 = 16) through the same
    // expression, so the receiver's class changes on each pass.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(shapes[i % 2]->Area(), i % 2 == 0 ? 7 : 16) << "call " << i;
}

// A class listing only ITop implements IMiddle and IBottom too: C++ conversions, references
// converted along the interfaces, As<I> and Is<I>, and calls through each reach the class's bodies.
TEST(Interfaces, DerivedInterfacesAreImplementedWithoutBeingListed)
{
    struct Case
    {
        const char* name;
        // A function and not an object, so the table holds no managed reference and each object is
        // created when its row runs.
        Ref<ITop> (*make)();
        int32_t first; // what Bottom answers; Middle and Top answer the next two numbers
    };
    const Case cases[] = {
        {"Layered lists ITop only", [] { return Ref<ITop>(New<Layered>()); }, 1},
        {"Stacked lists ITop and IMiddle", [] { return Ref<ITop>(New<Stacked>()); }, 11},
        {"Forked meets IBottom through ITop and ISide", [] { return Ref<ITop>(New<Forked>()); }, 21},
        {"LayeredChild has them from its base", [] { return Ref<ITop>(New<LayeredChild>()); }, 1},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const Ref<ITop> top = row.make();
        const int32_t first = row.first;
        Ref<IMiddle> middle = top;
        Ref<IBottom> bottom = middle;
        // Goes from ITop to IBottom in one step, whereas bottom above went by way of IMiddle; both
        // have to give the same object.
        Ref<IBottom> fromTop = top;
        EXPECT_TRUE(ReferenceEquals(bottom, top) && ReferenceEquals(fromTop, top));
        // Consecutive answers show which body ran: for Stacked, first is 11, so Bottom gives 11,
        // Middle 12 and Top 13.
        EXPECT_EQ(top->Top(), first + 2);
        EXPECT_EQ(middle->Middle(), first + 1);
        EXPECT_EQ(bottom->Bottom(), first);
        EXPECT_EQ(fromTop->Bottom(), first);
        EXPECT_TRUE(ReferenceEquals(As<IBottom>(top), top));
        EXPECT_TRUE(ReferenceEquals(As<IMiddle>(bottom), top));
        EXPECT_TRUE(Is<IBottom>(top) && Is<IMiddle>(bottom) && Is<ITop>(bottom));
        // Forked, the row whose first is 21, is the one class here with ISide; for the other rows
        // the test must answer false.
        EXPECT_EQ(Is<ISide>(bottom), first == 21);
        EXPECT_EQ(As<IBottom>(top)->Bottom(), first);
    }
    // Forked inherits IBottom along two paths. Reaching it through ISide must end at the same
    // body, 21, as reaching it through ITop did in the table.
    Forked* forked = New<Forked>();
    Ref<ISide> side = forked;
    EXPECT_EQ(Ref<IBottom>(side)->Bottom(), 21);
    EXPECT_EQ(side->Side(), 24);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument in two.
    EXPECT_EQ((InterfaceBaseOffset<Forked, IBottom>()), 0);
    EXPECT_EQ((InterfaceBaseOffset<Forked, ISide>()), 0);
    EXPECT_EQ((InterfaceBaseOffset<Layered, IMiddle>()), 0);
    EXPECT_EQ(ClassRecordCheck::FindProblem(ClassOf<Forked>()), "");
    EXPECT_FALSE(Is<IBottom>(New<Stranger>()));
    EXPECT_EQ(As<IMiddle>(New<Stranger>()), nullptr);
}

TEST(Interfaces, BasesAtTheObjectAddressPassTheLayoutCheck)
{
    EXPECT_EQ((InterfaceBaseOffset<Tile, IShape>()), 0);
    EXPECT_EQ((InterfaceBaseOffset<Tile, INamed>()), 0);
    EXPECT_EQ((InterfaceBaseOffset<Tile, ICounted>()), 0);
    EXPECT_EQ((InterfaceBaseOffset<Wolf, IShape>()), 0);

    // An interface with a data member sits after the header: the check names class and interface.
    std::ptrdiff_t misplaced = InterfaceBaseOffset<Misplaced, ISized>();
    // The header takes up the first bytes of the object, so a base placed after it starts at the
    // header's size, the +16 in the message below.
    EXPECT_EQ(misplaced, static_cast<std::ptrdiff_t>(kObjectHeaderSize));
    ClassDescription bad;
    bad.nameSpace = "Contracts";
    bad.name = "Misplaced";
    bad.interfaces = {ClassOf<IShape>(), ClassOf<INamed>()};
    // Offsets pair with interfaces by index. The misplaced one is second, so the message names
    // INamed although the number was measured on ISized.
    bad.interfaceBaseOffsets = {0, misplaced};
    EXPECT_EQ(InterfaceLayoutProblem(bad), "Contracts.Misplaced: interface Contracts.INamed sits at +16, not at the object's address");
    // The same description with its second offset set to zero passes, which shows that the offset
    // alone caused the complaint.
    bad.interfaceBaseOffsets = {0, 0};
    EXPECT_EQ(InterfaceLayoutProblem(bad), "");
}

TEST(Interfaces, InterfaceTypesAreClassTypesEverywhere)
{
    struct Case
    {
        const TavrecType* type;
        const char* name;
    };
    const TavrecField* shapeField = Class::GetFieldFromName(ClassOf<Keeper>(), "shape");
    const TavrecField* namesField = Class::GetFieldFromName(ClassOf<Keeper>(), "names");
    const TavrecField* heldField = Class::GetFieldFromName(ClassOf<Keeper>(), "held");
    // The last argument is the parameter count: Keep takes one, FirstName none.
    const TavrecMethod* keep = Class::GetMethodFromName(ClassOf<Keeper>(), "Keep", 1);
    const TavrecMethod* firstName = Class::GetMethodFromName(ClassOf<Keeper>(), "FirstName", 0);
    // These lookups must succeed before the table below is built, because its rows dereference the
    // records.
    ASSERT_NE(shapeField, nullptr);
    ASSERT_NE(namesField, nullptr);
    ASSERT_NE(heldField, nullptr);
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(firstName, nullptr);
    const Case cases[] = {
        {TypeOf<IShape*>(), "Contracts.IShape"},
        {TypeOf<Ref<INamed>>(), "Contracts.INamed"},
        {TypeOf<ArrayOf<ICounted*>*>(), "Contracts.ICounted[]"},
        {shapeField->type, "Contracts.IShape"},
        {namesField->type, "Contracts.INamed[]"},
        {heldField->type, "Contracts.IShape"},
        {keep->parameters[0].type, "Contracts.IShape"},
        {firstName->returnType, "Contracts.INamed"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TypeName(c.type), c.name);
    // An interface pointer has to be recorded as a class type; a reference is what the collector
    // and the array checks expect to find.
    EXPECT_EQ(TypeOf<IShape*>()->kind, kTypeClass);
    EXPECT_TRUE(Type::IsReference(TypeOf<IShape*>()));
    EXPECT_FALSE(ClassOf<IShape>()->isValueType);
    EXPECT_EQ(ClassRecordCheck::FindProblem(ClassOf<Keeper>()), "");
}

// What managed code reads through FieldInfo.FieldType, ParameterInfo.ParameterType and
// MethodInfo.ReturnType: the interface's own type object, never System.IntPtr's.
TEST(Interfaces, ReflectionObjectsNameInterfaceTypes)
{
    using tavrec::icalls::ReflectionCalls::MonoMethodInfo;
    // Uses EXPECT_NE because ASSERT_NE returns without a value and can't stand in a lambda that
    // returns one. A missing field yields null, which the loop's ASSERT_NE then reports under the
    // row's name.
    const auto field = [](const char* name) {
        const TavrecField* record = Class::GetFieldFromName(ClassOf<Keeper>(), name);
        EXPECT_NE(record, nullptr) << name;
        return record != nullptr ? Reflection::FieldObject(ClassOf<Keeper>(), record)->type.Get() : nullptr;
    };
    const TavrecMethod* keep = Class::GetMethodFromName(ClassOf<Keeper>(), "Keep", 1);
    const TavrecMethod* firstName = Class::GetMethodFromName(ClassOf<Keeper>(), "FirstName", 0);
    ASSERT_NE(keep, nullptr);
    ASSERT_NE(firstName, nullptr);
    ArrayOf<corlib::ParameterInfo*>* parameters = Reflection::ParameterObjects(keep, nullptr);
    // Fatal on a mismatch, since the table reads element 0.
    ASSERT_EQ(parameters->Length(), 1);
    MonoMethodInfo info{};
    // Fills info, whose ret holds the return type's object and is cast to MonoType in the table.
    tavrec::icalls::ReflectionCalls::GetMethodInfo(firstName, &info);

    struct Case
    {
        const char* what;
        corlib::MonoType* type; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* fullName;
        TavrecClass* klass;
    };
    // Array types are looked up with both element spellings, Ref<INamed> for names and ICounted*
    // for counters. KeeperOfEightTiles fills counters with an array of Ref<ICounted>, so the two
    // spellings have to stand for one array class.
    const Case cases[] = {
        {"field shape", field("shape"), "Contracts.IShape", ClassOf<IShape>()},
        {"field names", field("names"), "Contracts.INamed[]", ManagedClassOf<ArrayOf<Ref<INamed>>*>()},
        {"field counters", field("counters"), "Contracts.ICounted[]", ManagedClassOf<ArrayOf<ICounted*>*>()},
        {"static held", field("held"), "Contracts.IShape", ClassOf<IShape>()},
        {"parameter given", parameters->Get(0)->ClassImpl.Get(), "Contracts.IShape", ClassOf<IShape>()},
        {"return of FirstName", reinterpret_cast<corlib::MonoType*>(info.ret), "Contracts.INamed", ClassOf<INamed>()},
    };
    corlib::MonoType* intPtrType = ovrintest::TypeOfClass(g_CoreClasses.intPtrClass);
    for (const Case& c : cases)
    {
        ASSERT_NE(c.type, nullptr) << c.what;
        EXPECT_NE(c.type, intPtrType) << c.what;
        // Compares addresses, so an equal but separately created type object would fail.
        EXPECT_EQ(c.type, ovrintest::TypeOfClass(c.klass)) << c.what << ": one type object per type";
        EXPECT_EQ(Text(tavrec::icalls::TypeCalls::GetFullName(c.type, true, false)), c.fullName) << c.what;
    }
    // GetName leaves out the namespace that GetFullName includes.
    EXPECT_EQ(Text(tavrec::icalls::TypeCalls::GetName(field("shape"))), "IShape");
}

TEST(Interfaces, ObjectsHeldOnlyThroughInterfaceReferencesSurviveCollection)
{
    // The counter is global and may already be above zero, for example when the test is repeated,
    // so the check compares with this starting value.
    int32_t finalizedBefore = g_TilesFinalized.load();
    Keeper* keeper = KeeperOfEightTiles();
    // Has to come after the tiles are made and before the collection. Stale tile pointers left on
    // the stack could otherwise keep tiles alive and let the test pass without the interface
    // references being traced.
    ClearStack();
    tavrec::gc::Collect(0);
    // Finalizers are run before the counter is compared, so that a tile the collection found dead
    // would show up in it.
    tavrec::gc::InvokeFinalizers();
    for (int i = 0; i < 10000; ++i)
        New<Stranger>()->mark = -1; // reuse of a freed tile would overwrite it

    EXPECT_EQ(g_TilesFinalized.load(), finalizedBefore);
    EXPECT_EQ(keeper->shape->Area(), (kKeptTileSide + 1) * (kKeptTileSide + 1));
    for (int32_t i = 0; i < 3; ++i)
    {
        INamed* named = keeper->names->Get(i);
        EXPECT_EQ(Text(named->Name()), "tile " + std::to_string(2 + i));
        // Count(0) returns the bare side, which identifies the tile: for i = 2 it is kKeptTileSide
        // + 7, the side of tile 7.
        EXPECT_EQ(keeper->counted->Get(i)->Count(0), kKeptTileSide + 5 + i);
        // ICounted has no C++ conversion to INamed. The cast to the object header relies on
        // interface bases lying at the object's address, and As then does the checked conversion.
        EXPECT_EQ(Text(As<INamed>(reinterpret_cast<TavrecObjectHeader*>(keeper->counted->Get(i).Get()))->Name()),
                  "tile " + std::to_string(5 + i));
    }
    EXPECT_EQ(Text(As<INamed>(reinterpret_cast<TavrecObjectHeader*>(Keeper::Statics()->held.Get()))->Name()), "tile 8");
    // FirstName returns element 0 of names, which is tile 2, so an interface reference also
    // survives as a return value.
    EXPECT_EQ(Text(keeper->FirstName()->Name()), "tile 2");
    // Releases tile 8, which would otherwise stay reachable through the static field after the
    // test.
    Keeper::Statics()->held = nullptr;
}

TEST(Interfaces, InterfaceArraysTakeImplementorsAndRefuseOthers)
{
    // One array has Ref elements and the other plain pointers, so that the store check is
    // exercised for both forms.
    auto refs = ArrayOf<Ref<INamed>>::New(2);
    auto pointers = ArrayOf<ICounted*>::New(2);
    Tile* tile = New<Tile>(2, String::New("two"));
    refs->Set(0, tile);
    pointers->Set(0, tile);
    EXPECT_EQ(Text(refs->Get(0)->Name()), "two");
    EXPECT_EQ(pointers->Get(0)->Count(1), 3);
    // Null has no class to check and is accepted by an array of any reference type.
    refs->Set(1, nullptr);
    EXPECT_EQ(refs->Get(1).Get(), nullptr);

    Stranger* stranger = New<Stranger>();
    // The casts get past the compiler, which would reject a Stranger as an INamed. Set therefore
    // has to find the mismatch at run time from the object's own class.
    EXPECT_EQ(ThrownBy([&] { refs->Set(1, reinterpret_cast<INamed*>(stranger)); }), "ArrayTypeMismatchException");
    EXPECT_EQ(ThrownBy([&] { pointers->Set(1, reinterpret_cast<ICounted*>(stranger)); }), "ArrayTypeMismatchException");
    // An implementor of another interface only is refused too.
    Wolf* wolf = New<Wolf>();
    EXPECT_EQ(ThrownBy([&] { refs->Set(1, reinterpret_cast<INamed*>(wolf)); }), "ArrayTypeMismatchException");
    // The refused stores must leave the element as it was, still null from the earlier Set.
    EXPECT_EQ(refs->Get(1).Get(), nullptr);
}

TEST(Delegates, OverAVirtualMethodCallTheTargetsOverride)
{
    Wolf* wolf = New<Wolf>();
    Beast* beast = New<Beast>();
    // The template argument names Beast's body, yet the delegate calls Wolf's, because binding
    // goes through the slot of the target's class. With a plain Beast as target, the same argument
    // gives "...".
    EXPECT_EQ(Text(TextSource::New<&Beast::SpeakBody>(wolf)->Invoke()), "Howl");
    EXPECT_EQ(Text(TextSource::New<&Beast::SpeakBody>(beast)->Invoke()), "...");
    EXPECT_EQ(Text(TextSource::New<&Wolf::SpeakBody>(wolf)->Invoke()), "Howl");
    EXPECT_EQ(Text(TextSource::New<&Beast::Kind>(wolf)->Invoke()), "beast"); // not virtual: that method

    // Interface methods bind to the target's implementation.
    EXPECT_EQ(Measure::New<&IShape::AreaBody>(wolf)->Invoke(), 7);
    EXPECT_EQ(Measure::New<&IShape::AreaBody>(New<Tile>(4, String::New("four")))->Invoke(), 16);

    // Reflection's path makes delegates through the same binding.
    auto* made = reinterpret_cast<TextSource*>(Delegates::Make(ClassOf<TextSource>(), wolf, &MethodRecord<&Beast::SpeakBody>::record));
    EXPECT_EQ(Text(made->Invoke()), "Howl");

    // Two delegates over one virtual method and target stay equal.
    EXPECT_TRUE(Delegates::Equal(TextSource::New<&Beast::SpeakBody>(wolf), TextSource::New<&Beast::SpeakBody>(wolf)));
    // Compares a delegate made by New with one made by Delegates::Make; equality must not depend
    // on how a delegate was created.
    EXPECT_TRUE(Delegates::Equal(TextSource::New<&Beast::SpeakBody>(wolf), made));
    // A second wolf has the same class and method but is another object, so the delegates differ.
    EXPECT_FALSE(Delegates::Equal(TextSource::New<&Beast::SpeakBody>(wolf), TextSource::New<&Beast::SpeakBody>(New<Wolf>())));
}

// Delegate.CreateDelegate(Type, object, MethodInfo) over the base's MethodInfo of a virtual method.
TEST(Delegates, MadeFromAMethodInfoOfAVirtualMethodCallTheTargetsOverride)
{
    using tavrec::icalls::DelegateCalls::CreateDelegate_internal;
    // Looked up on Beast, so the record is the base's. Nothing in it mentions Wolf, and the
    // override has to come from the target.
    const TavrecMethod* speak = Class::GetMethodFromName(ClassOf<Beast>(), "Speak", 0);
    ASSERT_NE(speak, nullptr);
    TavrecObjectHeader* speakInfo = Reflection::MethodObject(speak, nullptr);
    TavrecObjectHeader* textSource = ovrintest::TypeOfClass(ClassOf<TextSource>());
    struct Case
    {
        Beast* target; // managed-pointer-lint: allowed (a table of cases on the test's stack)
        const char* spoken;
    };
    const Case cases[] = {
        {New<Wolf>(), "Howl"},
        {New<Beast>(), "..."},
    };
    for (const Case& c : cases)
    {
        auto* made = reinterpret_cast<TextSource*>(CreateDelegate_internal(textSource, c.target, speakInfo, true));
        ASSERT_NE(made, nullptr);
        // The result arrives as a general object reference and was cast unchecked, so its class is
        // confirmed before it is invoked.
        EXPECT_EQ(made->klass, ClassOf<TextSource>());
        EXPECT_EQ(made->target, c.target);
        EXPECT_EQ(Text(made->Invoke()), c.spoken);
        // A delegate bound through reflection must equal one made directly over the same method
        // and target.
        EXPECT_TRUE(Delegates::Equal(made, TextSource::New<&Beast::SpeakBody>(c.target)));
    }
}

TEST(AbstractClasses, CreatingAnInstanceThrowsAsTheClassLibraryDoes)
{
    struct Case
    {
        TavrecClass* klass;
        const char* message;
    };
    const Case cases[] = {
        {ClassOf<Figure>(), "Cannot create an abstract class."},
        {ClassOf<IShape>(), "Cannot create an instance of an interface."},
    };
    for (const Case& c : cases)
    {
        std::string message;
        // Both Allocate and New have to refuse the class; the message is read from the first, and
        // tells an abstract class from an interface.
        EXPECT_EQ(ThrownBy([&] { Object::Allocate(c.klass); }, &message), "MissingMethodException") << c.message;
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(ThrownBy([&] { Object::New(c.klass); }), "MissingMethodException");
    }
    EXPECT_EQ(New<Square>()->Corners(), 4);
    // Called through the abstract base this time, so the answer 4 comes from Square's override by
    // way of the slot.
    Figure* figure = New<Square>();
    EXPECT_EQ(figure->Corners(), 4);
}

TEST(AbstractClasses, AnAbstractSlotWithoutBodyThrowsAndFailsTheStartUpCheck)
{
    // The record an abstract slot holds has a body that throws instead of a null address.
    const TavrecMethod* corners = &MethodRecord<&Figure::CornersBody>::record;
    ASSERT_NE(corners->methodPointer, nullptr);
    ASSERT_NE(corners->invoker, nullptr);
    Square* square = New<Square>();
    std::string message;
    // An instance method's body takes the object first and its own method record last. Calling it
    // by address skips the slot, which for a Square would lead to Square's override instead of the
    // throwing body.
    auto body = reinterpret_cast<int32_t (*)(void*, const TavrecMethod*)>(corners->methodPointer);
    EXPECT_EQ(ThrownBy([&] { body(square, corners); }, &message), "TypeLoadException");
    // The message names the class of the object passed in, Square, and not Figure, which declares
    // the method.
    EXPECT_EQ(message, "Method 'Corners' in type 'Contracts.Square' does not have an implementation.");

    // A concrete class whose slot still holds the abstract method is a record fault at start-up.
    TavrecClass faulty = *ClassOf<Square>();
    // Copying the record copied just the pointer to the slot table. The slots are copied too, so
    // that the change below doesn't reach the real Square, and the vector has to live until the
    // check is done.
    std::vector<const TavrecMethod*> slots(faulty.vtable, faulty.vtable + faulty.vtableCount);
    slots[corners->slot] = corners;
    faulty.vtable = slots.data();
    faulty.methodCount = 0;
    // The copied type still points at the real Square; this makes the faulty record refer to
    // itself.
    faulty.byValueType.data = &faulty;
    EXPECT_EQ(ClassRecordCheck::FindProblem(&faulty), "Contracts.Square: abstract method Corners has no body in a class that is not abstract");
    EXPECT_EQ(ClassRecordCheck::FindProblem(ClassOf<Square>()), "");
    // Figure also has an abstract method without a body, but it passes because the class itself is
    // abstract.
    EXPECT_EQ(ClassRecordCheck::FindProblem(ClassOf<Figure>()), "");
}
