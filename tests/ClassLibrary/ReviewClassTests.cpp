// The review classes at work: typed virtual and interface calls, statics, text, generic
// collections of references and values, and delegates whose listeners come and go.

#include "tests/ClassLibrary/ReviewClasses.h"
#include "tests/Tavrec/ThrownBy.h"

#include "libtavrec/gc/CollectorLibrary.h"
#include "libtavrec/vm/corlib/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace tavrec::vm;
using namespace review;
using ovrintest::ThrownBy;

namespace
{
std::string Text(TavrecString* string)
{
    // A null string gets its own text, so a failed comparison tells it apart from an empty one.
    return string != nullptr ? String::ToUtf8(string) : "(null)";
}

TavrecString* Managed(const char* text)
{
    return String::New(text);
}
}

TEST(ReviewClasses, UnitsDispatchThroughTheirSlotsAndInterface)
{
    // Statics outlive a single test, so the count is compared with its value on entry and not with
    // a fixed number.
    int32_t createdBefore = Unit::Statics()->created;
    Unit* grunt = New<Unit>(Managed("Grunt"), 30, 4);
    Hero* hero = New<Hero>(Managed("Ayla"), 3);
    EXPECT_EQ(Unit::Statics()->created, createdBefore + 2); // the hero's constructor ran the unit's

    Unit* asUnit = hero;
    EXPECT_EQ(grunt->GetPower(), 4);
    EXPECT_EQ(asUnit->GetPower(), 16); // attack 5 * level 3 + 1

    // Converted to the interface, both objects are reached through the same call, and the result
    // depends on the class of each.
    IDamageable* targets[] = {grunt, hero};
    for (IDamageable* target : targets)
        target->TakeDamage(20);
    // The unit loses the full 20 from 30, while the hero loses 10.
    EXPECT_EQ(grunt->health, 10);
    EXPECT_EQ(hero->health, 90); // armour took half
    // This is more than the 10 health left. Health stops at 0 instead of going to -40, as the text
    // below shows, and the unit counts as dead in the loop that follows.
    targets[0]->TakeDamage(50);
    // Alternating classes miss the interface call's cache until it stops replacing its entry.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(targets[i % 2]->IsAlive(), i % 2 == 1) << i;

    // ToString through System.Object's slot builds the text with a float.
    EXPECT_EQ(Text(static_cast<ManagedObject*>(asUnit)->ToString()), "Ayla (hp 90, power 24)");
    // The text shows GetPower times 1.5: 4 * 1.5 = 6 here and 16 * 1.5 = 24 for the hero above.
    // Whole results print without a decimal part; only the level 0 case, (1 * 0 + 1) * 1.5, shows
    // one.
    EXPECT_EQ(Text(grunt->ToString()), "Grunt (hp 0, power 6)");
    hero->attack = 1;
    EXPECT_EQ(Text(hero->ToString()), "Ayla (hp 90, power 6)");
    hero->level = 0;
    EXPECT_EQ(Text(hero->ToString()), "Ayla (hp 90, power 1.5)");
}

TEST(ReviewClasses, NullReceiversAndFieldsThrowNullReference)
{
    // The null sits in a different place in each case: an argument, a field of a new object, the
    // state behind a delegate's target, and the delegate itself.
    EXPECT_EQ(ThrownBy([] { New<Battle>()->Hit(nullptr, 1); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([] { New<Squad>()->Enlist(nullptr, 1); }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([] { (void)New<DamageLog>(nullptr)->label->length; }), "NullReferenceException");
    EXPECT_EQ(ThrownBy([] { DamageHandler::New<&DamageLog::OnDamage>(New<DamageLog>(nullptr))->Invoke(nullptr, 1); }),
              "NullReferenceException");
    // A battle without listeners holds a null delegate. Invoking it directly throws, whereas Hit
    // copes with it, as the listener test below relies on.
    EXPECT_EQ(ThrownBy([] { New<Battle>()->damaged->Invoke(nullptr, 1); }), "NullReferenceException");
}

TEST(ReviewClasses, SquadKeepsUnitsAndScoresInLists)
{
    Squad* squad = New<Squad>();
    Unit* grunt = New<Unit>(Managed("Grunt"), 30, 4);
    Hero* hero = New<Hero>(Managed("Ayla"), 2);
    Unit* archer = New<Unit>(Managed("Archer"), 20, 7);
    squad->Enlist(grunt, 10);
    squad->Enlist(hero, 20);
    squad->Enlist(archer, 30);
    // The hero's power at level 2 is 5 * 2 + 1 = 11.
    EXPECT_EQ(squad->TotalPower(), 4 + 11 + 7);
    EXPECT_EQ(squad->Strongest(), hero);
    // The rank is the position at enlistment, counted from 1.
    EXPECT_EQ(squad->rankByName->Get(Managed("Archer")), 3); // a key of equal text, another object

    // Dismissing has to update the members, the scores and the name lookup together. The archer's
    // score of 30 therefore moves from index 2 to index 1, in step with the archer.
    EXPECT_TRUE(squad->Dismiss(hero));
    EXPECT_FALSE(squad->Dismiss(hero));
    EXPECT_EQ(squad->members->Count(), 2);
    EXPECT_EQ(squad->scores->Get(1), 30);
    EXPECT_EQ(squad->Strongest(), archer);
    EXPECT_FALSE(squad->rankByName->ContainsKey(Managed("Ayla")));
    // These checks accept any managed exception, whatever its class. They cover an index equal to
    // the count, a missing key, a duplicate key and a null key.
    EXPECT_THROW(squad->members->Get(2), TavrecExceptionWrapper);
    EXPECT_THROW(squad->rankByName->Get(Managed("Ayla")), TavrecExceptionWrapper);
    EXPECT_THROW(squad->rankByName->Add(Managed("Grunt"), 9), TavrecExceptionWrapper);
    EXPECT_THROW(squad->rankByName->Set(nullptr, 9), TavrecExceptionWrapper);
}

namespace
{
// Only the squad's collections hold the units once this returns.
__attribute__((noinline)) Squad* SquadOfFreshUnits(int32_t count)
{
    // If this were inlined, the caller's stack frame could still hold unit pointers, and the
    // collector would then keep units alive that the collections had failed to hold.
    Squad* squad = New<Squad>();
    // Name, health, attack and score all derive from i, so a unit whose memory was reused can be
    // recognised later.
    for (int32_t i = 0; i < count; ++i)
        squad->Enlist(New<Unit>(corlib::FormatInt32(i), i, i), i * 10);
    return squad;
}
}

TEST(ReviewClasses, CollectionsKeepTheirElementsAcrossCollections)
{
    Squad* squad = SquadOfFreshUnits(200);
    for (int i = 0; i < 3; ++i)
    {
        // The order matters across passes: a collection frees memory, and the next pass allocates
        // over it. A unit lost from the squad would then probably read as attack 0.
        for (int j = 0; j < 2000; ++j)
            New<Unit>(nullptr, 0, 0); // garbage to reuse freed memory
        GC_gcollect();
    }
    // Stops the test here if the count is wrong, since the loop below indexes up to 199.
    ASSERT_EQ(squad->members->Count(), 200);
    for (int32_t i = 0; i < 200; ++i)
    {
        EXPECT_EQ(squad->members->Get(i)->attack, i);
        EXPECT_EQ(squad->scores->Get(i), i * 10);
        // The lookup uses the name stored in the unit itself, so it also checks that the strings
        // and the dictionary's keys survived.
        EXPECT_EQ(squad->rankByName->Get(squad->members->Get(i)->name), i + 1);
    }
}

TEST(ReviewClasses, DictionaryReusesRemovedEntries)
{
    auto map = New<Dictionary<Ref<TavrecString>, int32_t>>();
    // Adding the round to each value exposes anything left over from an earlier round: key 7 must
    // give 7, then 8, then 9. Add throws on a duplicate key, so later rounds also need the clear
    // to have worked.
    for (int32_t round = 0; round < 3; ++round)
    {
        for (int32_t i = 0; i < 50; ++i)
            map->Add(corlib::FormatInt32(i), i + round);
        EXPECT_EQ(map->Count(), 50);
        // Removes the 25 even keys, so 7 must still be found and 8 must not.
        for (int32_t i = 0; i < 50; i += 2)
            EXPECT_TRUE(map->Remove(corlib::FormatInt32(i)));
        int32_t value = 0;
        EXPECT_TRUE(map->TryGetValue(corlib::FormatInt32(7), &value));
        EXPECT_EQ(value, 7 + round);
        EXPECT_FALSE(map->TryGetValue(corlib::FormatInt32(8), &value));
        int32_t seen = 0;
        map->ForEach([&](TavrecString*, int32_t) { ++seen; });
        // Enumeration skips the removed entries.
        EXPECT_EQ(seen, 25);
        // A clear keeps the storage for the next round but forgets every entry and its references.
        auto* keys = map->_keys.Get();
        map->Clear();
        EXPECT_EQ(map->_keys.Get(), keys);
        EXPECT_EQ(map->Count(), 0);
        EXPECT_FALSE(map->TryGetValue(corlib::FormatInt32(7), &value));
        EXPECT_FALSE(map->Remove(corlib::FormatInt32(7)));
        seen = 0;
        map->ForEach([&](TavrecString*, int32_t) { ++seen; });
        EXPECT_EQ(seen, 0);
        // Walks the whole array, not just the count, because a key left in an unused slot would
        // stay reachable and never be collected.
        for (int32_t i = 0; i < keys->Length(); ++i)
            EXPECT_TRUE(keys->Data()[i] == nullptr) << "slot " << i;
    }
}

TEST(ReviewClasses, BattleRaisesItsDelegateToListenersThatComeAndGo)
{
    Battle* battle = New<Battle>();
    DamageLog* left = New<DamageLog>(Managed("L"));
    DamageLog* right = New<DamageLog>(Managed("R"));
    Unit* target = New<Unit>(Managed("Orc"), 100, 1);

    DamageHandler* toLeft = DamageHandler::New<&DamageLog::OnDamage>(left);
    battle->Subscribe(toLeft);
    battle->Subscribe(DamageHandler::New<&DamageLog::OnDamage>(right));
    battle->Subscribe(DamageHandler::New<&DamageLog::OnDamage>(left));
    // Read before the static handler is subscribed, because the total is shared by all battles.
    int32_t totalBefore = Battle::Statics()->totalDamage;
    // CountDamage is bound without a target object, so static and instance handlers share one
    // list.
    battle->Subscribe(DamageHandler::New<&Battle::CountDamage>());
    // The left log is subscribed twice and hears the hit twice.
    battle->Hit(target, 5);
    EXPECT_EQ(Text(left->text->ToString()), "L:Orc hit 5;L:Orc hit 5;");
    EXPECT_EQ(Text(right->text->ToString()), "R:Orc hit 5;");
    EXPECT_EQ(Battle::Statics()->totalDamage, totalBefore + 5);

    // A delegate made again over the same target and method is equal: it removes the last one.
    battle->Unsubscribe(DamageHandler::New<&DamageLog::OnDamage>(left));
    battle->Unsubscribe(DamageHandler::New<&Battle::CountDamage>());
    battle->Unsubscribe(DamageHandler::New<&DamageLog::OnDamage>(New<DamageLog>(Managed("X")))); // not there: no change
    // Left and right remain, once each, and the static total no longer moves.
    battle->Hit(target, 2);
    EXPECT_EQ(Text(left->text->ToString()), "L:Orc hit 5;L:Orc hit 5;L:Orc hit 2;");
    EXPECT_EQ(Text(right->text->ToString()), "R:Orc hit 5;R:Orc hit 2;");
    EXPECT_EQ(Battle::Statics()->totalDamage, totalBefore + 5);

    battle->Unsubscribe(toLeft);
    battle->Unsubscribe(DamageHandler::New<&DamageLog::OnDamage>(right));
    // Removing the last handler leaves null, not an empty delegate.
    EXPECT_EQ(battle->damaged, nullptr);
    // Hit still works without listeners: it is counted, and the health ends at 100 - 5 - 2 - 1 =
    // 92.
    battle->Hit(target, 1);
    EXPECT_EQ(battle->hits, 3);
    EXPECT_EQ(target->health, 92);
}

TEST(ReviewClasses, DelegateCombineAndRemoveFollowTheListRules)
{
    DamageLog* a = New<DamageLog>(Managed("a"));
    DamageLog* b = New<DamageLog>(Managed("b"));
    // Makes a new delegate on each call, so the checks below depend on equality of target and
    // method, not on identity.
    auto make = [](DamageLog* log) { return DamageHandler::New<&DamageLog::OnDamage>(log); };
    Unit* target = New<Unit>(Managed("t"), 1, 1);
    // Fresh builders on each call mean the result shows only what this handler delivered, with the
    // text of a before the bar and that of b after it. A null handler gives just the bar.
    auto heard = [&](DamageHandler* handler) {
        a->text = New<StringBuilder>(4);
        b->text = New<StringBuilder>(4);
        if (handler != nullptr)
            handler->Invoke(target, 1);
        return Text(a->text->ToString()) + "|" + Text(b->text->ToString());
    };
    EXPECT_EQ(DamageHandler::Combine(nullptr, nullptr), nullptr);
    DamageHandler* single = make(a);
    // With one side null, the other operand itself comes back, not a copy.
    EXPECT_EQ(DamageHandler::Combine(single, nullptr), single);
    EXPECT_EQ(DamageHandler::Combine(nullptr, single), single);
    EXPECT_TRUE(Delegates::Equal(make(a), make(a)));
    EXPECT_FALSE(Delegates::Equal(make(a), make(b)));

    // [a, b, a] minus [b, a] is [a]; minus [a, a] (not contiguous) is unchanged.
    DamageHandler* aba = DamageHandler::Combine(DamageHandler::Combine(make(a), make(b)), make(a));
    EXPECT_EQ(heard(aba), "a:t hit 1;a:t hit 1;|b:t hit 1;");
    DamageHandler* tail = DamageHandler::Combine(make(b), make(a));
    EXPECT_EQ(heard(DamageHandler::Remove(aba, tail)), "a:t hit 1;|");
    // When nothing matches, the very same delegate is returned.
    EXPECT_EQ(DamageHandler::Remove(aba, DamageHandler::Combine(make(a), make(a))), aba);
    EXPECT_EQ(DamageHandler::Remove(aba, aba), nullptr);
    // One handler that is there twice: its last occurrence goes, so [a, b] is left, not [b, a].
    DamageHandler* withoutLastA = DamageHandler::Remove(aba, make(a));
    // The heard text can't show order between the two logs, since [a, b] and [b, a] read the same
    // there, so the lists are compared directly.
    EXPECT_TRUE(Delegates::Equal(withoutLastA, DamageHandler::Combine(make(a), make(b))));
    EXPECT_FALSE(Delegates::Equal(withoutLastA, DamageHandler::Combine(make(b), make(a))));
    EXPECT_EQ(DamageHandler::Remove(nullptr, single), nullptr);
    EXPECT_EQ(DamageHandler::Remove(single, nullptr), single);
    // Combining leaves both operands as they were.
    EXPECT_EQ(heard(single), "a:t hit 1;|");
}
