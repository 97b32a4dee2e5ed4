// Collection fields in the generated form: made by their initialisers, a static list reached by
// its own name, and indexers over arrays, lists and dictionaries checked as Get and Set check.

#include "tests/ClassLibrary/CollectionForm.h"
#include "tests/Tavrec/ThrownBy.h"

#include "Managed/ClassLibrary/Reflection.h"
#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

using namespace tavrec::vm;
using namespace review::form;

using ovrintest::ThrownBy;

TEST(CollectionForm, NewInitialisersMakeTheDeclaredObjects)
{
    auto roster = New<Roster>();
    ASSERT_NE(roster->members.Get(), nullptr);
    EXPECT_EQ(roster->members->klass, ClassOf<corlib::List<Ref<Member>>>());
    EXPECT_EQ(roster->ranks->Count(), 0);
    EXPECT_EQ(roster->slots->Length(), 3);
    EXPECT_EQ(roster->seats->Length(), 2);
    EXPECT_EQ(roster->seats->klass->elementClass, ClassOf<Member>());
    EXPECT_EQ(roster->first->trace, 7) << "the constructor arguments were passed";
    EXPECT_NE(New<Roster>()->members.Get(), roster->members.Get()) << "each instance makes its own";
}

TEST(CollectionForm, StaticsByTheirOwnNamesRunTheStaticConstructorFirst)
{
    // Run alone (as ctest runs it), the first use of any static is this one, through its name:
    // the static constructor has run before it, after the initialisers made the list.
    EXPECT_EQ(Roster::shared[0].Get(), 0) << "the static constructor added to the initialised list";
    EXPECT_EQ(Roster::staticRuns, 1);
    const int32_t before = Roster::joined;
    auto roster = New<Roster>();
    roster->Join(roster->first);
    roster->Join(New<Member>(1));
    EXPECT_EQ(Roster::joined, before + 2);
    EXPECT_EQ(Roster::Statics()->joined, before + 2) << "the name and Statics() are one field";
    Roster::joined = 10;
    Roster::joined += 5;
    EXPECT_EQ(Roster::Statics()->joined, 15);
    EXPECT_EQ(Roster::joined++, 15);
    EXPECT_EQ(--Roster::joined, 15);
    EXPECT_EQ(Roster::shared[Roster::shared->Count() - 1].Get(), 2) << "-> and [] on a static reference";
    EXPECT_TRUE(Roster::shared != nullptr);
    corlib::List<int32_t>* raw = Roster::shared;
    EXPECT_EQ(raw, Roster::Statics()->shared.Get());
    EXPECT_EQ(Roster::staticRuns, 1);
}

TEST(CollectionForm, IndexersReadAndWriteThroughTheCheckedCalls)
{
    auto roster = New<Roster>();
    ArrayRef<int32_t> slots = roster->slots;
    slots[0] = 4;
    slots[1] += 3;
    slots[2] = slots[0];
    ++slots[2];
    EXPECT_EQ(roster->SlotTotal(), 12);
    EXPECT_EQ(slots->Get(2), 5);

    roster->Join(roster->first);
    roster->Join(New<Member>(2));
    ListOf<Member> members = roster->members;
    EXPECT_EQ(members[1]->trace, 2) << "-> on an element";
    members[0] = members[1];
    EXPECT_EQ(members->Get(0), members->Get(1));
    Member* raw = members[0];
    EXPECT_EQ(raw, members->Get(1).Get());
    members[1] = nullptr;
    EXPECT_TRUE(members[1] == nullptr);
    DictionaryOf<TavrecString, int32_t> ranks = roster->ranks;
    EXPECT_EQ(ranks[u"first"_managed].Get(), 1);
    EXPECT_EQ(ranks[u"later"_managed].Get(), 2);

    // Out of range, a missing key, a null container and an element of the wrong class throw.
    ArrayRef<Member> seats = roster->seats;
    ArrayRef<int32_t> none = nullptr;
    ObjectRef anything = New<Roster>();
    Ref<ArrayOf<ObjectRef>> covariant(reinterpret_cast<ArrayOf<ObjectRef>*>(seats.Get()));
    const std::pair<std::string, std::string> cases[] = {
        {ThrownBy([&] { slots[3] = 1; }), "IndexOutOfRangeException"},
        {ThrownBy([&] { (void)static_cast<int32_t>(slots[-1]); }), "IndexOutOfRangeException"},
        {ThrownBy([&] { members[2] = nullptr; }), "ArgumentOutOfRangeException"},
        {ThrownBy([&] { (void)static_cast<int32_t>(ranks[u"absent"_managed]); }), "KeyNotFoundException"},
        {ThrownBy([&] { none[0] = 1; }), "NullReferenceException"},
        {ThrownBy([&] { covariant[0] = anything; }), "ArrayTypeMismatchException"},
    };
    for (const auto& [thrown, expected] : cases)
        EXPECT_EQ(thrown, expected);
    EXPECT_EQ(seats[0].Get(), nullptr) << "the refused store left the element";
}

// A local takes the element's value, as C# copies it: the place items[i] names lives only in its
// expression, so no local can alias it and follow (or write through to) the element.
template <class P>
concept ReadAsAPlacedLocal = requires(P& local) { static_cast<typename P::Value>(local); };
template <class P>
concept WrittenAsAPlacedLocal = requires(P& local, typename P::Value value) { local = value; };

TEST(CollectionForm, ALocalTakenFromAnElementKeepsItsValueWhenTheElementChanges)
{
    using IntElement = ElementAccess<ArrayOf<int32_t>, int32_t>;
    using MemberElement = ElementAccess<corlib::List<Ref<Member>>, int32_t>;
    static_assert(!std::is_copy_constructible_v<IntElement> && !std::is_move_constructible_v<IntElement>);
    static_assert(!ReadAsAPlacedLocal<IntElement> && !WrittenAsAPlacedLocal<IntElement>);
    static_assert(!ReadAsAPlacedLocal<MemberElement> && !WrittenAsAPlacedLocal<MemberElement>);

    auto roster = New<Roster>();
    ArrayRef<int32_t> slots = roster->slots;
    slots[0] = 4;
    auto taken = slots[0].Get();
    int32_t typed = slots[0];
    slots[0] = 9;
    EXPECT_EQ(taken, 4);
    EXPECT_EQ(typed, 4);
    EXPECT_EQ(slots[1] = slots[0], 9) << "an assignment's value is the value assigned";
    EXPECT_EQ(++slots[1], 10);
    EXPECT_EQ(slots[1]++, 10);
    EXPECT_EQ(slots->Get(1), 11);

    roster->Join(New<Member>(1));
    ListOf<Member> members = roster->members;
    auto first = members[0].Get();
    members[0] = New<Member>(2);
    ASSERT_TRUE(first != nullptr);
    EXPECT_EQ(first->trace, 1);
    EXPECT_EQ(members[0]->trace, 2);
}

// System.Action and Func instances are delegate classes of their signature: called as any delegate,
// and Delegate.CreateDelegate checks a method against the instance's Invoke.
TEST(CollectionForm, ClassLibraryGenericDelegatesCallAndCheckTheirSignature)
{
    auto roster = New<Roster>();
    auto join = corlib::Action<Ref<Member>>::New<&Roster::Join>(roster);
    roster->onJoin = join;
    roster->onJoin->Invoke(New<Member>(7));
    EXPECT_EQ(roster->members->Count(), 1);
    EXPECT_EQ((corlib::Func3<int32_t, int32_t, int32_t>::New<&Roster::Larger>(roster)->Invoke(2, 9)), 9);

    const TavrecMethod* record = Class::GetMethodFromName(ClassOf<Roster>(), "Join", 1);
    ASSERT_NE(record, nullptr);
    auto* info = reinterpret_cast<corlib::MethodInfo*>(Reflection::MethodObject(record, ClassOf<Roster>()));
    TavrecMulticastDelegate* made = corlib::DelegateCreateDelegate(corlib::TypeOfObject(join.Get()), roster.Get(), info);
    EXPECT_EQ(made->klass, ClassOf<corlib::Action<Ref<Member>>>());
    static_cast<corlib::Action<Ref<Member>>*>(made)->Invoke(New<Member>(8));
    EXPECT_EQ(roster->members->Count(), 2);
    corlib::SystemType* ints = corlib::TypeOfObject(corlib::Action<int32_t>::New<&Roster::FillSlots>(roster).Get());
    EXPECT_EQ(ThrownBy([&] { corlib::DelegateCreateDelegate(ints, roster.Get(), info); }), "ArgumentException");
}

// foreach over a list or a dictionary (for over *list, ForEach) throws InvalidOperationException
// when the collection changes during the walk, at the step after the change, as C#'s enumerator
// does; a walk without a change visits every item once; an index loop sees the change.
TEST(CollectionForm, AWalkThrowsWhenItsCollectionChanges)
{
    using Ints = corlib::List<int32_t>;
    using Ranks = corlib::Dictionary<Ref<TavrecString>, int32_t>;
    const auto list = [] {
        Ref<Ints> list = New<Ints>();
        for (int32_t i = 1; i <= 3; ++i)
            list->Add(i);
        return list;
    };
    const auto ranks = [] {
        Ref<Ranks> ranks = New<Ranks>();
        ranks->Add(u"a"_managed, 1);
        ranks->Add(u"b"_managed, 2);
        ranks->Add(u"c"_managed, 3);
        return ranks;
    };
    struct Case
    {
        const char* name;
        std::function<int32_t()> walk; // the sum of what the walk saw before it stopped
        const char* thrown;
        int32_t seen;
    };
    const Case cases[] = {
        {"a list walk without a change", [&] { int32_t s = 0; for (int32_t x : *list()) s += x; return s; }, "nothing", 6},
        {"an empty list", [&] { int32_t s = 0; for (int32_t x : *New<Ints>()) s += x; return s; }, "nothing", 0},
        {"an add during a list walk", [&] { Ref<Ints> l = list(); int32_t s = 0; for (int32_t x : *l) { s += x; l->Add(9); } return s; }, "InvalidOperationException", 1},
        {"a removal at the last item", [&] { Ref<Ints> l = list(); int32_t s = 0; for (int32_t x : *l) { s += x; if (x == 3) l->RemoveAt(0); } return s; }, "InvalidOperationException", 6},
        {"a set during ForEach", [&] { Ref<Ints> l = list(); int32_t s = 0; l->ForEach([&](int32_t x) { s += x; l->Set(0, 5); }); return s; }, "InvalidOperationException", 1},
        {"a clear during ForEach", [&] { Ref<Ints> l = list(); int32_t s = 0; l->ForEach([&](int32_t x) { s += x; l->Clear(); }); return s; }, "InvalidOperationException", 1},
        {"an index loop adding", [&] { Ref<Ints> l = list(); int32_t s = 0; for (int32_t i = 0; i < l->Count() && i < 5; ++i) { s += l[i]; l->Add(1); } return s; }, "nothing", 8},
        {"a dictionary walk without a change", [&] { int32_t s = 0; for (auto [key, value] : *ranks()) s += value; return s; }, "nothing", 6},
        {"an add during ForEach", [&] { Ref<Ranks> r = ranks(); int32_t s = 0; r->ForEach([&](StringRef, int32_t v) { s += v; r->Set(u"d"_managed, 4); }); return s; }, "InvalidOperationException", 1},
        {"a removal during a dictionary walk", [&] { Ref<Ranks> r = ranks(); int32_t s = 0; for (auto pair : *r) { s += pair.Value; r->Remove(pair.Key); } return s; }, "InvalidOperationException", 1},
        {"a clear during ForEach", [&] { Ref<Ranks> r = ranks(); int32_t s = 0; r->ForEach([&](StringRef, int32_t v) { s += v; r->Clear(); }); return s; }, "InvalidOperationException", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int32_t seen = -1;
        std::string message;
        EXPECT_EQ(ThrownBy([&] { seen = c.walk(); }, &message), c.thrown);
        if (std::string(c.thrown) == "nothing")
            EXPECT_EQ(seen, c.seen);
        else
            EXPECT_EQ(message, "Collection was modified; enumeration operation may not execute.");
    }
}

// The same from bodies written in the form: a walk that adds throws, one that does not sums.
TEST(CollectionForm, BodiesWalkWithForeach)
{
    auto roster = New<Roster>();
    roster->Join(New<Member>(7));
    roster->Join(New<Member>(3));
    EXPECT_EQ(roster->TraceTotal(false), 10);
    EXPECT_EQ(roster->RankTotal(false), 3);
    EXPECT_EQ(ThrownBy([&] { roster->TraceTotal(true); }), "InvalidOperationException");
    EXPECT_EQ(ThrownBy([&] { roster->RankTotal(true); }), "InvalidOperationException");
    EXPECT_EQ(roster->members->Count(), 3) << "the walk stopped after the first add";
}

// What C# bodies write without thinking, as the form spells it: numbers, a Boolean and a char in
// a concatenation, a list element where an object is expected.
TEST(CollectionForm, NumbersConcatenateAndElementsPassAsObjects)
{
    auto roster = New<Roster>();
    EXPECT_EQ(String::ToUtf8(roster->Describe(3, 1.5f)), "Lv.3 x1.5 False");
    auto member = New<Member>(7);
    roster->Join(member);
    EXPECT_EQ(String::ToUtf8(roster->Describe(-12, 0.25f)), "Lv.-12 x0.25 True");
    EXPECT_TRUE(ReferenceEquals(roster->FirstMember(), member));
    EXPECT_EQ(String::ToUtf8(Roster::KindOf(member)), "Review.Form.Member");
    EXPECT_EQ(Roster::KindOf(nullptr), nullptr);
    EXPECT_EQ(String::ToUtf8(corlib::Concat(int64_t{5000000000}, u'!', 2.5, uint32_t{4000000000u}, nullptr)), "5000000000!2.54000000000");
}
