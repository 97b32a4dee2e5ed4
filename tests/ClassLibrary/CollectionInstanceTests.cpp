// Collection instances across assemblies and over interface types: a generic instance that two
// assemblies declare is one class, a list over an interface type names, traces and keeps its
// elements, and dictionaries over number keys agree with a map.

#include "tests/ClassLibrary/CollectionInstances.h"
#include "tests/Tavrec/ThrownBy.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/Type.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace tavrec::vm;
using instances::CollectionInstancesAssembly;
using instances::DamageableList;

TEST(GeneratedForm, AGenericInstanceTwoAssembliesDeclareIsOneClassListedOnce)
{
    TavrecClass* list = ClassOf<corlib::List<int32_t>>();
    Class::EnsureInitialized(list);
    ASSERT_NE(list->genericClass, nullptr);
    int listed = 0;
    for (const TavrecImage* image : {review::ReviewAssembly().GetImage(), CollectionInstancesAssembly().GetImage()})
        for (uint32_t i = 0; i < image->classCount; ++i)
            listed += image->classes[i] == list ? 1 : 0;
    EXPECT_EQ(listed, 1) << "the first declaration stands";
    EXPECT_TRUE(list->image == review::ReviewAssembly().GetImage() || list->image == CollectionInstancesAssembly().GetImage());
    auto numbers = New<corlib::List<int32_t>>();
    numbers->Add(3);
    EXPECT_EQ(numbers->Get(0), 3);
    EXPECT_EQ(New<review::Squad>()->scores->klass, list) << "the review's bodies use the same class";
}

namespace
{
// Only the list holds the units once this returns.
__attribute__((noinline)) DamageableList* ListOfFreshUnits(int32_t count)
{
    auto list = New<DamageableList>();
    for (int32_t i = 0; i < count; ++i)
        list->Add(New<review::Unit>(String::New(std::to_string(i).c_str()), i + 1, i));
    return list;
}
}

TEST(ClassLibraryInterfaces, AListOverAnInterfaceTypeKeepsItsElementsAcrossCollections)
{
    EXPECT_EQ(Type::GetName(TypeOf<DamageableList*>(), kTypeNameReflection), "System.Collections.Generic.List`1[Game.IDamageable]");
    DamageableList* list = ListOfFreshUnits(100);
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 2000; ++j)
            New<review::Unit>(nullptr, 0, 0); // garbage to reuse freed memory
        GC_gcollect();
    }
    ASSERT_EQ(list->Count(), 100);
    for (int32_t i = 0; i < 100; ++i)
    {
        review::IDamageable* element = list->Get(i);
        EXPECT_TRUE(element->IsAlive()) << i;
        auto* unit = static_cast<review::Unit*>(element);
        EXPECT_EQ(unit->attack, i);
        EXPECT_EQ(String::ToUtf8(unit->name), std::to_string(i));
    }
}

// Clearing drops what the slots referenced (else a cleared list kept its last elements alive); a
// list of values is cleared without visiting its slots, and no read reaches past its new size.
TEST(ClassLibraryInterfaces, ClearingAListDropsItsReferencesAndHidesItsValues)
{
    DamageableList* units = ListOfFreshUnits(3);
    ArrayOf<Ref<review::IDamageable>>* slots = units->_items.Get();
    units->Clear();
    EXPECT_EQ(units->Count(), 0);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(slots->Data()[i].Get(), nullptr) << "slot " << i;
    auto numbers = New<corlib::List<int32_t>>();
    for (int32_t i = 1; i <= 3; ++i)
        numbers->Add(i);
    numbers->Clear();
    EXPECT_EQ(ovrintest::ThrownBy([&] { numbers->Get(0); }), "ArgumentOutOfRangeException");
    numbers->Add(7);
    ASSERT_EQ(numbers->Count(), 1);
    EXPECT_EQ(numbers->Get(0), 7);
    EXPECT_EQ(ovrintest::ThrownBy([&] { numbers->Get(1); }), "ArgumentOutOfRangeException");
}

namespace
{
// A run of adds (Add and TryAdd), sets, removals, look-ups and clears over the keys, checked step
// by step against std::map, then every key and the whole walk. The keys share buckets and stored
// hashes without being equal, so a look-up that trusts the bucket or the hash finds the wrong entry.
template <class Key>
void ExpectTheDictionaryToAgreeWithAMap(const std::vector<Key>& keys)
{
    auto dictionary = New<corlib::Dictionary<Key, int32_t>>();
    std::map<Key, int32_t> model;
    uint32_t seed = 12345;
    for (int32_t step = 0; step < 3000; ++step)
    {
        seed = seed * 1664525u + 1013904223u;
        const Key key = keys[(seed >> 8) % keys.size()];
        SCOPED_TRACE(testing::Message() << "step " << step << ", key " << key);
        int32_t value = -1;
        // Now and then a clear, at whatever fill the run has reached: the look-ups after it find
        // only what was added since.
        if (step % 700 == 699)
        {
            dictionary->Clear();
            model.clear();
        }
        switch (seed >> 30)
        {
        case 0:
            dictionary->Set(key, step);
            model[key] = step;
            break;
        case 1:
            EXPECT_EQ(dictionary->Remove(key), model.erase(key) == 1);
            break;
        case 2:
            if (step % 2 == 0)
                ASSERT_EQ(ovrintest::ThrownBy([&] { dictionary->Add(key, step); }), model.count(key) != 0 ? "ArgumentException" : "nothing");
            else
                ASSERT_EQ(dictionary->TryAdd(key, step), model.count(key) == 0) << "added only when absent, the kept value unchanged";
            model.emplace(key, step);
            break;
        default:
            ASSERT_EQ(dictionary->TryGetValue(key, &value), model.count(key) != 0);
            if (model.count(key) != 0)
                EXPECT_EQ(value, model[key]);
        }
        ASSERT_EQ(dictionary->Count(), int32_t(model.size()));
    }
    for (const Key key : keys)
        EXPECT_EQ(dictionary->ContainsKey(key), model.count(key) != 0) << key;
    std::map<Key, int32_t> walked;
    dictionary->ForEach([&](Key key, int32_t value) { EXPECT_TRUE(walked.emplace(key, value).second) << key; });
    EXPECT_EQ(walked, model);
}
}

TEST(ClassLibraryDictionary, NumberKeysThatShareBucketsOrHashesStayApart)
{
    {
        SCOPED_TRACE("int: a key and the same with the sign bit (one stored hash), negatives, the extremes");
        std::vector<int32_t> keys = {0, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
        for (int32_t i = 1; i <= 24; ++i)
            keys.insert(keys.end(), {i * 64, int32_t(uint32_t(i * 64) | 0x80000000u), -i});
        ExpectTheDictionaryToAgreeWithAMap(keys);
    }
    {
        SCOPED_TRACE("long: keys whose two halves fold to one hash");
        std::vector<int64_t> keys;
        for (int64_t i = 1; i <= 20; ++i)
            keys.insert(keys.end(), {i, i << 32, ((i * 7) << 32) | (i * 7 ^ i), -i});
        ExpectTheDictionaryToAgreeWithAMap(keys);
    }
    {
        SCOPED_TRACE("float: +0 and -0 are one key; others spread over the buckets");
        std::vector<float> keys = {0.0f, -0.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
        for (int32_t i = 1; i <= 30; ++i)
            keys.insert(keys.end(), {float(i) * 0.5f, -float(i) * 4.0f});
        ExpectTheDictionaryToAgreeWithAMap(keys);
        auto zero = New<corlib::Dictionary<float, int32_t>>();
        zero->Add(-0.0f, 1);
        EXPECT_TRUE(zero->ContainsKey(0.0f));
        EXPECT_EQ(ovrintest::ThrownBy([&] { zero->Add(0.0f, 2); }), "ArgumentException");
    }
    {
        SCOPED_TRACE("float and double: every NaN is one key, found again and added once");
        const float quiet = std::numeric_limits<float>::quiet_NaN();
        const float payload = std::bit_cast<float>(std::bit_cast<uint32_t>(quiet) | 0x1234u);
        auto singles = New<corlib::Dictionary<float, int32_t>>();
        singles->Add(quiet, 1);
        EXPECT_TRUE(singles->ContainsKey(quiet));
        EXPECT_TRUE(singles->ContainsKey(payload)) << "another NaN's bits";
        EXPECT_EQ(ovrintest::ThrownBy([&] { singles->Add(payload, 2); }), "ArgumentException");
        EXPECT_TRUE(singles->Remove(quiet));
        EXPECT_EQ(singles->Count(), 0);
        auto doubles = New<corlib::Dictionary<double, int32_t>>();
        doubles->Add(-std::numeric_limits<double>::quiet_NaN(), 1);
        EXPECT_TRUE(doubles->ContainsKey(std::numeric_limits<double>::quiet_NaN()));
        auto list = New<corlib::List<float>>();
        list->Add(1.0f);
        list->Add(quiet);
        EXPECT_EQ(list->IndexOf(payload), 1);
    }
}

// A clear leaves nothing of before to be found, removed or walked, however full the table was and
// however few of its buckets were in use, drops the values' references, and the table then fills
// as a new one does, walked in the order of its adds.
TEST(ClassLibraryDictionary, AClearedTableFindsNothingOfBeforeAndFillsAsANewOne)
{
    struct Case
    {
        const char* name;
        int32_t grownTo; // keys added and cleared first: the buckets the table then has
        std::vector<int32_t> added, removed;
    };
    const Case cases[] = {
        {"never filled", 0, {}, {}},
        {"every bucket in use", 0, {1, 2, 3, 4, 5, 6, 7, 8}, {}},
        {"full, with removed entries", 0, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 5}},
        {"few of many buckets, three in one chain", 32, {1, 33, 65, 2}, {}},
        {"few, the chain's head removed", 32, {1, 33, 65}, {65}},
        {"few, all removed", 32, {1, 33}, {1, 33}},
        {"few, negative keys and the sign bit", 32, {-1, int32_t(0x80000001u), 1}, {}},
    };
    const std::vector<int32_t> refill = {33, 1, 7, 65, -1};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        auto dictionary = New<corlib::Dictionary<int32_t, int32_t>>();
        std::vector<int32_t> before;
        for (int32_t i = 0; i < test.grownTo; ++i)
        {
            dictionary->Add(1000 + i, i);
            before.push_back(1000 + i);
        }
        dictionary->Clear();
        for (const int32_t key : test.added)
        {
            dictionary->Add(key, key * 10);
            before.push_back(key);
        }
        for (const int32_t key : test.removed)
            ASSERT_TRUE(dictionary->Remove(key)) << key;
        const int32_t version = dictionary->Version();
        dictionary->Clear();
        EXPECT_NE(dictionary->Version(), version) << "a walk under way sees the change";
        EXPECT_EQ(dictionary->Count(), 0);
        int32_t walked = 0;
        dictionary->ForEach([&](int32_t, int32_t) { ++walked; });
        EXPECT_EQ(walked, 0);
        for (const int32_t key : before)
        {
            int32_t value = -1;
            EXPECT_FALSE(dictionary->TryGetValue(key, &value)) << key;
            EXPECT_FALSE(dictionary->Remove(key)) << key;
        }
        // Nor the key a cleared slot holds: a chain left in a bucket would reach it (and the adds
        // below would then link entries into cycles).
        ASSERT_FALSE(dictionary->ContainsKey(0));
        for (const int32_t key : refill)
            dictionary->Add(key, key + 1);
        std::vector<int32_t> order;
        dictionary->ForEach([&](int32_t key, int32_t value) {
            order.push_back(key);
            EXPECT_EQ(value, key + 1) << key;
        });
        EXPECT_EQ(order, refill);
        EXPECT_EQ(dictionary->Count(), int32_t(refill.size()));
        EXPECT_FALSE(dictionary->ContainsKey(2));
        EXPECT_EQ(ovrintest::ThrownBy([&] { dictionary->Add(65, 0); }), "ArgumentException");
    }
    auto units = New<corlib::Dictionary<int32_t, Ref<review::IDamageable>>>();
    DamageableList* fresh = ListOfFreshUnits(3);
    for (int32_t i = 0; i < 3; ++i)
        units->Add(i * 8, fresh->Get(i));
    ArrayOf<Ref<review::IDamageable>>* values = units->_values.Get();
    units->Clear();
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(values->Data()[i].Get(), nullptr) << "slot " << i;
}

// RemoveRange takes a run out and moves the later items down over it: the slots it leaves behind
// hold no reference, a walk in progress sees the change, and a range past the count throws with
// the list as it was.
TEST(ClassLibraryInterfaces, RemovingARangeMovesTheLaterItemsDownAndDropsTheLeftSlots)
{
    struct Case
    {
        int32_t index, count;
        std::vector<int32_t> left; // the attacks of the units kept, in order
    };
    const Case cases[] = {{0, 2, {2, 3, 4}}, {1, 3, {0, 4}}, {3, 2, {0, 1, 2}}, {0, 5, {}}, {2, 0, {0, 1, 2, 3, 4}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "from " << c.index << ", " << c.count << " items");
        DamageableList* units = ListOfFreshUnits(5);
        ArrayOf<Ref<review::IDamageable>>* slots = units->_items.Get();
        units->RemoveRange(c.index, c.count);
        ASSERT_EQ(units->Count(), int32_t(c.left.size()));
        for (int32_t i = 0; i < units->Count(); ++i)
            EXPECT_EQ(static_cast<review::Unit*>(units->Get(i).Get())->attack, c.left[size_t(i)]) << i;
        for (int32_t i = units->Count(); i < 5; ++i)
            EXPECT_EQ(slots->Data()[i].Get(), nullptr) << "slot " << i;
    }
    DamageableList* units = ListOfFreshUnits(3);
    for (const std::pair<int32_t, int32_t> range : {std::pair{-1, 1}, std::pair{0, -1}, std::pair{2, 2}, std::pair{4, 0}})
        EXPECT_EQ(ovrintest::ThrownBy([&] { units->RemoveRange(range.first, range.second); }), "ArgumentOutOfRangeException")
            << range.first << ", " << range.second;
    EXPECT_EQ(units->Count(), 3);
    EXPECT_EQ(ovrintest::ThrownBy([&] {
                  for (auto unit : *units)
                      if (unit != nullptr)
                          units->RemoveRange(0, 1);
              }),
              "InvalidOperationException");
}
