/*
 * Gives the collection tests method bodies that fill, index and walk a list, a dictionary and an
 * array. Join feeds the members, the ranks and the static list and counter together, and the
 * totals read them back.
 */
#include "tests/ClassLibrary/CollectionForm.h"
#include "Managed/ClassLibrary/Text.h"

namespace review::form
{
void Member::CtorBody(int32_t start)
{
    trace = start;
}

void Roster::StaticCtorBody()
{
    ++staticRuns;
    shared->Add(joined); // the initialisers ran first: the list exists
}
void Roster::Join(Ref<Member> member)
{
    members->Add(member);
    // The count is taken after the add, so ranks start at 1. Traces other than 7 share the key
    // "later", and a further one overwrites its rank.
    ranks[member->trace == 7 ? u"first"_managed : u"later"_managed] = members->Count();
    joined++;
    shared->Add(members->Count());
}
int32_t Roster::Larger(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
void Roster::FillSlots(int32_t value)
{
    for (int32_t i = 0; i < slots->Length(); ++i)
        slots[i] = value;
}
int32_t Roster::SlotTotal()
{
    int32_t total = 0;
    for (int32_t i = 0; i < slots->Length(); ++i)
        total += slots[i];
    return total;
}
int32_t Roster::TraceTotal(bool grow)
{
    int32_t total = 0;
    for (auto member : *members)
    {
        total += member->trace;
        // Changing the list makes the walk's next step throw, so no total is returned.
        if (grow)
            members->Add(New<Member>(member->trace + 1));
    }
    return total;
}
int32_t Roster::RankTotal(bool grow)
{
    int32_t total = 0;
    for (auto [name, rank] : *ranks)
    {
        total += rank;
        // The longer name is a new key, so this adds an entry.
        if (grow)
            ranks[corlib::Concat(name, u"+"_managed)] = rank;
    }
    return total;
}
StringRef Roster::Describe(int32_t level, float speed)
{
    return corlib::Concat(u"Lv."_managed, level, u" x"_managed, speed, u' ', members->Count() > 0);
}
ObjectRef Roster::FirstMember()
{
    KindOf(members[0]); // an element as an object argument
    return members[0];
}
StringRef Roster::KindOfBody(ObjectRef value)
{
    return value == nullptr ? nullptr : corlib::Concat(value);
}
}
