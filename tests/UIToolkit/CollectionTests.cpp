// IndexedSet: constant-time membership and removal that moves the last element into the gap, the
// walks by position, and the operations it refuses; ObjectPool: counts, reuse and a double release.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/UI/Layout/ListPools.tav.h"
#include "Managed/UI/Utility/IndexedSet.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tests/UIToolkit/UITestFixture.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <string>

namespace uitest
{
namespace
{
using ElementSet = ui::collections::IndexedSet<Ref<ui::ICanvasElement>>;
namespace corlib = tavrec::vm::corlib;

class IndexedSetTest : public UITest
{
protected:
    // Every test starts with A, B, C and D at positions 0 to 3.
    void SetUp() override
    {
        UITest::SetUp();
        m_Set = tavrec::vm::New<ElementSet>();
        for (const char* name : {"A", "B", "C", "D"})
            m_Set->Add(Element(name));
    }
    // Makes an element and records it for Named, but does not add it to the set; that is left to
    // the caller.
    Ref<ui::ICanvasElement> Element(const char* name)
    {
        auto made = MakeElement(name);
        m_Elements.push_back(made.Get());
        return Ref<ui::ICanvasElement>(made.Get());
    }
    // Searches all elements made so far, whether or not they are in the set, so a removed one can
    // still be looked up. The first match wins, and an unknown name gives null.
    Ref<ui::ICanvasElement> Named(const char* name)
    {
        for (RecordingElement* element : m_Elements)
            if (tavrec::vm::String::ToUtf8(element->name.Get()) == name)
                return Ref<ui::ICanvasElement>(element);
        return nullptr;
    }
    // The names in position order, each position checked against the map.
    std::string Order()
    {
        std::string names;
        for (int32_t i = 0; i < m_Set->get_Count(); ++i)
        {
            Ref<ui::ICanvasElement> element = m_Set->get_Item(i);
            EXPECT_EQ(m_Set->IndexOf(element), i);
            // The unchecked cast holds because the elements these tests put in the set all come
            // from Element.
            names += tavrec::vm::String::ToUtf8(static_cast<RecordingElement*>(element.Get())->name.Get());
        }
        return names;
    }

    tavrec::gc::Root<ElementSet> m_Set;
    tavrec::gc::ScannedVector<RecordingElement*> m_Elements;
};

// B leaves position 1 and D moves there from 3, which gives ADC with D's mapping changed to 1. C
// is then the last element, so its removal moves nothing.
TEST_F(IndexedSetTest, RemovalMovesTheLastElementIntoTheGap)
{
    EXPECT_TRUE(m_Set->Remove(Named("B")));
    EXPECT_EQ(Order(), "ADC");
    EXPECT_EQ(m_Set->IndexOf(Named("D")), 1);
    EXPECT_FALSE(m_Set->Contains(Named("B")));
    EXPECT_EQ(m_Set->IndexOf(Named("B")), -1);
    EXPECT_FALSE(m_Set->Remove(Named("B")));

    EXPECT_TRUE(m_Set->Remove(Named("C")));
    EXPECT_EQ(Order(), "AD");
}

// Here the element leaving is also the one that would fill the gap, so no mapping of another
// element may change.
TEST_F(IndexedSetTest, RemovingTheLastElementKeepsTheOthersInPlace)
{
    m_Set->Remove(Named("D"));
    EXPECT_EQ(Order(), "ABC");
}

TEST_F(IndexedSetTest, AddingAMemberChangesNothing)
{
    m_Set->Add(Named("B"));
    EXPECT_EQ(Order(), "ABCD");
    EXPECT_EQ(m_Set->get_Count(), 4);
}

// A goes from position 0 and D takes its place, giving DBC. Position 0 has to be tested again
// before the walk moves on, or D would survive; D then goes and C moves in, giving CB.
TEST_F(IndexedSetTest, RemoveAllTestsTheMovedElementAgain)
{
    m_Set->RemoveAll(corlib::Predicate<Ref<ui::ICanvasElement>>::New<&RecordingElement::NamedAOrD>());
    EXPECT_EQ(Order(), "CB");
}

// Each removal refills position 0 with another match, so the walk has to end by the shrinking
// count, not by the four elements it began with.
TEST_F(IndexedSetTest, RemoveAllThatMatchesEveryElementEmptiesTheSet)
{
    for (RecordingElement* element : m_Elements)
        element->name = Text("A");
    m_Set->RemoveAll(corlib::Predicate<Ref<ui::ICanvasElement>>::New<&RecordingElement::NamedAOrD>());
    EXPECT_EQ(m_Set->get_Count(), 0);
}

TEST_F(IndexedSetTest, SortMapsEveryElementToItsNewPosition)
{
    auto reversed = tavrec::vm::New<ElementSet>();
    for (const char* name : {"E", "B", "D", "A", "C"})
        reversed->Add(Element(name));
    // The fixture now holds five new elements, while those of SetUp remain in m_Elements.
    // Named("A") would find the older A, so this test checks through Order alone.
    m_Set = reversed;
    m_Set->Sort(corlib::Comparison<Ref<ui::ICanvasElement>>::New<&RecordingElement::ByName>());
    EXPECT_EQ(Order(), "ABCDE"); // Order checks IndexOf at every position
}

// With D gone the set is ABC, and X takes position 1 from B. B's mapping has to go along with it,
// or Contains would still find an element the list no longer holds.
TEST_F(IndexedSetTest, AssigningAPositionReplacesItsMapping)
{
    m_Set->Remove(Named("D"));
    Ref<ui::ICanvasElement> x = Element("X");
    m_Set->set_Item(1, x);
    EXPECT_EQ(Order(), "AXC");
    EXPECT_EQ(m_Set->IndexOf(x), 1);
    EXPECT_FALSE(m_Set->Contains(Named("B")));
}

TEST_F(IndexedSetTest, ClearEmptiesListAndMap)
{
    m_Set->Clear();
    EXPECT_EQ(m_Set->get_Count(), 0);
    EXPECT_FALSE(m_Set->Contains(Named("A")));
    // Adding a former member shows that the map was emptied too: a leftover entry would make C
    // count as present, and Add would ignore it.
    m_Set->Add(Named("C"));
    EXPECT_EQ(Order(), "C");
}

// Four elements from index 1 fill slots 1 to 4 of the six and leave both ends null. From index 3
// they would need 3 + 4 = 7 slots, so the copy is refused.
TEST_F(IndexedSetTest, CopyToWritesThePositionsFromTheIndex)
{
    auto array = tavrec::vm::ArrayOf<Ref<ui::ICanvasElement>>::New(6);
    m_Set->CopyTo(array, 1);
    EXPECT_EQ(array->Data()[0].Get(), nullptr);
    EXPECT_EQ(array->Data()[1].Get(), Named("A").Get());
    EXPECT_EQ(array->Data()[4].Get(), Named("D").Get());
    EXPECT_EQ(array->Data()[5].Get(), nullptr);
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->CopyTo(array, 3); }), "ArgumentException");
}

TEST_F(IndexedSetTest, RefusedOperationsRaise)
{
    std::string message;
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->Insert(0, Named("A")); }, &message), "NotSupportedException");
    EXPECT_EQ(message, "Random Insertion is semantically invalid, since this structure does not guarantee ordering.");
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->GetEnumerator(); }), "NotImplementedException");
    // The valid positions are 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->RemoveAt(4); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->get_Item(-1); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(ovrintest::ThrownBy([&] { m_Set->RemoveAll(nullptr); }), "NullReferenceException");
    // None of the refused calls may have changed the set on its way to raising.
    EXPECT_EQ(Order(), "ABCD");
    auto empty = tavrec::vm::New<ElementSet>();
    EXPECT_EQ(ovrintest::ThrownBy([&] { empty->RemoveAt(0); }), "ArgumentOutOfRangeException");
    EXPECT_FALSE(empty->get_IsReadOnly());
}
}
}

namespace uitest
{
namespace
{
using ComponentList = tavrec::vm::ListOf<engine::Component>;
using ComponentListPool = ui::ObjectPool<ComponentList>;

class ObjectPoolTest : public UITest
{
protected:
    // The counts given should satisfy all = active + inactive, where all is the number of elements
    // the pool has created.
    static void ExpectCounts(ComponentListPool* pool, int all, int active, int inactive)
    {
        EXPECT_EQ(pool->get_countAll(), all);
        EXPECT_EQ(pool->get_countActive(), active);
        EXPECT_EQ(pool->get_countInactive(), inactive);
    }
};

// An empty pool creates an element on Get, and a released one is reused before another is created.
// The second Get in a row finds nothing inactive, so it makes a new list and the total rises to 2.
TEST_F(ObjectPoolTest, AReleasedElementIsHandedOutAgain)
{
    auto pool = tavrec::vm::New<ComponentListPool>();
    ExpectCounts(pool.Get(), 0, 0, 0);
    ComponentList first = pool->Get();
    ExpectCounts(pool.Get(), 1, 1, 0);
    pool->Release(first);
    ExpectCounts(pool.Get(), 1, 0, 1);
    EXPECT_EQ(pool->Get().Get(), first.Get());
    ExpectCounts(pool.Get(), 1, 1, 0);
    ComponentList second = pool->Get();
    EXPECT_NE(second.Get(), first.Get());
    ExpectCounts(pool.Get(), 2, 2, 0);
}

TEST_F(ObjectPoolTest, ReleasingTheTopElementAgainLogsOnceAndKeepsItOnce)
{
    auto pool = tavrec::vm::New<ComponentListPool>();
    ComponentList list = pool->Get();
    pool->Release(list);
    ovrintest::LogCapture log;
    pool->Release(list);
    EXPECT_EQ(log.CountMessagesContaining("Internal error. Trying to destroy object that is already released to pool."), 1u);
    // Were the list stored twice, inactive would be 2, and two later callers could be handed the
    // same list.
    ExpectCounts(pool.Get(), 1, 0, 1);
}

TEST_F(ObjectPoolTest, TheToolkitsListPoolEmptiesAReleasedList)
{
    ComponentList list = ui::ComponentListPool::Get();
    list->Add(MakeObject("held")->get_transform());
    // Emptying on release keeps a pooled list from holding on to the components of its last user.
    ui::ComponentListPool::Release(list);
    EXPECT_EQ(list->Count(), 0);
    // This pool is shared and may already hold other lists; the same one comes back because the
    // last released is the first handed out.
    EXPECT_EQ(ui::ComponentListPool::Get().Get(), list.Get());
    // Given back because the pool outlives this test.
    ui::ComponentListPool::Release(list);
}
}
}
