/*
 * Small game classes: units that take damage and report power, a squad that ranks them, and a
 * battle that tells its handlers about hits. A hit runs from Battle::Hit through the target's own
 * TakeDamage to the damaged handlers, so a handler sees the health after the change. Squad holds
 * members and scores as parallel lists, so an edit to one needs the same edit at the same index of
 * the other.
 */
#include "tests/ClassLibrary/ReviewClasses.h"

#include "Managed/ClassLibrary/Text.h"
#include "libtavrec/vm/corlib/NumberText.h"

namespace review
{
using tavrec::vm::corlib::Concat;
using tavrec::vm::corlib::FormatInt32;

void Unit::CtorBody(StringRef unitName, int32_t unitHealth, int32_t unitAttack)
{
    name = unitName;
    health = unitHealth;
    attack = unitAttack;
    ++created;
}
int32_t Unit::GetPowerBody()
{
    return attack;
}
void Unit::TakeDamageBody(int32_t amount)
{
    // Health stops at 0: 10 less 4 is 6, 10 less 15 is 0.
    health = amount >= health ? 0 : health - amount;
}
bool Unit::IsAliveBody()
{
    return health > 0;
}
TavrecString* Unit::ToStringBody()
{
    auto text = New<StringBuilder>(32);
    text->Append(name.Get())->Append(u" (hp ", 5)->Append(health);
    text->Append(u", power ", 8)->Append(static_cast<float>(GetPower()) * powerScale)->Append(u')');
    return text->ToString();
}

void Hero::CtorBody(StringRef, int32_t heroLevel)
{
    level = heroLevel;
}
int32_t Hero::GetPowerBody()
{
    // Attack 5 at level 3 gives 5 * 3 + 1 = 16.
    return Unit::GetPowerBody() * level + 1;
}
void Hero::TakeDamageBody(int32_t amount)
{
    // Whole-number division: 5 becomes 2, and 1 becomes 0.
    Unit::TakeDamageBody(amount / 2);
}

void Squad::Enlist(Ref<Unit> unit, int32_t score)
{
    // Taken before the Add, so the first unit gets rank 1.
    rankByName[unit->name] = members->Count() + 1;
    members->Add(unit);
    scores->Add(score);
}
bool Squad::Dismiss(Ref<Unit> unit)
{
    int32_t index = members->IndexOf(unit);
    if (index < 0)
        return false;
    members->RemoveAt(index);
    scores->RemoveAt(index);
    rankByName->Remove(unit->name);
    return true;
}
int32_t Squad::TotalPower()
{
    int32_t total = 0;
    for (int32_t i = 0; i < members->Count(); ++i)
        total += members[i]->GetPower();
    return total;
}
Ref<Unit> Squad::Strongest()
{
    Ref<Unit> best = nullptr;
    // The strict comparison keeps the earliest of equals; an empty squad gives null.
    for (int32_t i = 0; i < members->Count(); ++i)
        if (best == nullptr || members[i]->GetPower() > best->GetPower())
            best = members[i];
    return best;
}

const StringLiteral kHitSeparator(u" hit ");
void DamageLog::CtorBody(StringRef logLabel)
{
    label = logLabel;
}
void DamageLog::OnDamage(Ref<Unit> target, int32_t amount)
{
    text->Append(Concat(label.Get(), u":"_managed, target->name.Get(), kHitSeparator.Get(), FormatInt32(amount), u";"_managed));
}

void Battle::Subscribe(Ref<DamageHandler> handler)
{
    damaged = DamageHandler::Combine(damaged, handler);
}
void Battle::Unsubscribe(Ref<DamageHandler> handler)
{
    damaged = DamageHandler::Remove(damaged, handler);
}
void Battle::Hit(Ref<IDamageable> target, int32_t amount)
{
    target->TakeDamage(amount);
    ++hits;
    if (damaged != nullptr)
        damaged->Invoke(Ref<Unit>(static_cast<Unit*>(target.Get())), amount);
}
void Battle::CountDamageBody(Ref<Unit>, int32_t amount)
{
    totalDamage += amount;
}
}
