// Every way managed code is handed a reference gives a Ref, so using a null one throws
// System.NullReferenceException instead of reaching through a null pointer: plain methods have no
// slot dispatcher to check the receiver for them.

#include "libtavrec/vm/Managed.h"
#include "tests/ClassLibrary/NullReferenceTests.tav.h"
#include "tests/Tavrec/ThrownBy.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>

using namespace tavrec::vm;
using ovrintest::ThrownBy;
using ovrintest::nulls::DeepProbe;
using ovrintest::nulls::IReadable;
using ovrintest::nulls::Probe;
using ovrintest::nulls::Reading;
using ovrintest::nulls::Stranger;

int32_t Probe::Read()
{
    return value;
}

int32_t Probe::ValueOfBody(Ref<Probe> probe)
{
    return probe->value;
}

int32_t Probe::PeekBody()
{
    return value;
}

namespace
{
int32_t PeekThrough(Ref<IReadable> readable)
{
    return readable->Peek();
}

// What hands references out hands a Ref, and a Ref stays one pointer-sized word.
static_assert(std::is_same_v<decltype(New<Probe>()), Ref<Probe>>);
static_assert(std::is_same_v<decltype(As<Probe>(nullptr)), Ref<Probe>>);
static_assert(std::is_same_v<decltype(ArrayOf<int32_t>::New(1)), Ref<ArrayOf<int32_t>>>);
static_assert(std::is_same_v<decltype(std::declval<ArrayOf<Probe*>&>().Get(0)), Ref<Probe>>);
static_assert(std::is_same_v<decltype(std::declval<ArrayOf<Probe*>&>()[0]), Ref<Probe>&>);
static_assert(std::is_same_v<decltype(std::declval<ArrayOf<Ref<Probe>>&>().Get(0)), Ref<Probe>>);
static_assert(std::is_same_v<decltype(std::declval<corlib::List<Probe*>&>().Get(0)), Ref<Probe>>);
static_assert(std::is_same_v<decltype(std::declval<corlib::List<Ref<Probe>>&>().Get(0)), Ref<Probe>>);
static_assert(std::is_same_v<decltype(std::declval<ArrayOf<int32_t>&>().Get(0)), int32_t>);
static_assert(std::is_same_v<decltype(Reading::Remove(nullptr, nullptr)), Ref<Reading>>);
static_assert(sizeof(Ref<Probe>) == sizeof(Probe*) && std::is_trivially_copyable_v<Ref<Probe>>);
}

TEST(NullReferences, EveryHandedOutReferenceThrowsOnUseWhenNull)
{
    auto keep = New<Probe>();
    keep->value = 7;
    auto rows = ArrayOf<Ref<Probe>>::New(1);
    auto pointers = ArrayOf<Probe*>::New(1);
    ListOf<Probe> queue = New<corlib::List<Ref<Probe>>>();
    queue->Add(nullptr);
    Probe::shared = nullptr;
    const struct
    {
        const char* use;
        std::string thrown;
    } cases[] = {
        {"a plain method on New's result set to null", ThrownBy([] {
             auto probe = New<Probe>();
             probe = nullptr;
             probe->Read();
         })},
        {"a plain method on As of another class", ThrownBy([] { As<Probe>(New<Stranger>())->Read(); })},
        {"a null element read by Get", ThrownBy([&] { rows->Get(0)->Read(); })},
        {"a null element read by []", ThrownBy([&] { (*rows)[0]->Read(); })},
        {"a null element read through the array's Ref", ThrownBy([&] { rows[0]->Read(); })},
        {"a null pointer element read by Get", ThrownBy([&] { pointers->Get(0)->Read(); })},
        {"a null pointer element read by []", ThrownBy([&] { (*pointers)[0]->Read(); })},
        {"a null list element read by Get", ThrownBy([&] { queue->Get(0)->Read(); })},
        {"a null list element read through the list's Ref", ThrownBy([&] { queue[0]->Read(); })},
        {"a null static field through its proxy", ThrownBy([] { Probe::shared->Read(); })},
        {"a null static field through the statics block", ThrownBy([] { Probe::Statics()->shared->Read(); })},
        {"a null Ref parameter inside a body", ThrownBy([] { Probe::ValueOf(nullptr); })},
        {"a field read through a null Ref", ThrownBy([&] { (void)keep->next->value; })},
        {"an array from ArrayOf::New set to null", ThrownBy([] {
             auto numbers = ArrayOf<int32_t>::New(1);
             numbers = nullptr;
             (void)numbers->Length();
         })},
        {"a delegate that Remove left null", ThrownBy([&] {
             auto reading = Reading::New<&Probe::Read>(keep);
             Reading::Remove(reading, reading)->Invoke();
         })},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.thrown, "NullReferenceException") << row.use;
}

TEST(NullReferences, NonNullReferencesStillReachTheirObjects)
{
    auto probe = New<Probe>();
    probe->value = 5;
    auto rows = ArrayOf<Probe*>::New(2);
    (*rows)[0] = probe;
    rows->Set(1, probe);
    EXPECT_EQ(rows->Get(0)->Read(), 5);
    EXPECT_EQ((*rows)[1]->Read(), 5);
    EXPECT_EQ(rows->Data()[0], probe.Get()) << "a store through [] reaches the element itself";
    EXPECT_EQ(As<Probe>(probe)->Read(), 5);
    EXPECT_EQ(As<Stranger>(probe), nullptr);
    EXPECT_EQ(Probe::ValueOf(probe), 5);
    auto reading = Reading::New<&Probe::Read>(probe);
    EXPECT_EQ(Reading::Combine(reading, nullptr)->Invoke(), 5);

    // A Ref passes where its base, an interface of it or a raw pointer is expected, and a raw
    // pointer to the base casts back to the class.
    Ref<Probe> deep = New<DeepProbe>();
    deep->value = 6;
    Ref<TavrecObjectHeader> object = deep;
    Ref<IReadable> readable = deep;
    ManagedObject* raw = deep;
    EXPECT_EQ(PeekThrough(deep), 6);
    EXPECT_EQ(PeekThrough(New<DeepProbe>()), 0);
    EXPECT_EQ(readable->Peek(), 6);
    EXPECT_EQ(object.Get(), raw);
    EXPECT_EQ(static_cast<DeepProbe*>(deep), deep);
    EXPECT_EQ(static_cast<Probe*>(raw), deep);
    EXPECT_TRUE(deep != nullptr && deep == object && deep);
    Ref<Probe> none = As<DeepProbe>(New<Probe>());
    EXPECT_TRUE(none == nullptr && !none);
}

// A local taken from a static field holds the value it read, as a C# local does: a later write to
// the static, by a handler or a script between the read and the use, does not reach it.
TEST(StaticFields, ALocalTakenFromAStaticKeepsItsValueWhenTheStaticChanges)
{
    static_assert(!std::is_copy_constructible_v<std::remove_cvref_t<decltype(Probe::shared)>>,
                  "a copy of the proxy would be an alias of the static");
    auto first = New<Probe>();
    first->value = 1;
    Probe::shared = first;
    auto taken = Probe::shared.Get();
    Ref<Probe> named = Probe::shared;
    Probe::shared = nullptr;
    ASSERT_TRUE(taken && named);
    EXPECT_EQ(taken->Read(), 1);
    EXPECT_EQ(named->Read(), 1);

    auto second = New<Probe>();
    second->value = 2;
    Probe::shared = second;
    EXPECT_EQ(taken->Read(), 1) << "a local follows no later write";
    EXPECT_EQ(Probe::shared->Read(), 2);
    Probe::shared = nullptr;
}
