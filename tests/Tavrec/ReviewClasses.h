#pragma once
// Three kinds of class as game code writes them: a unit hierarchy with an interface, statics and
// text; a squad keeping units and numbers in generic collections; a battle raising a delegate to
// listeners that come and go.

#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/corlib/Collections.h"
#include "libtavrec/vm/corlib/Text.h"

namespace zoo
{
using namespace tavrec::vm;
using tavrec::vm::corlib::Dictionary;
using tavrec::vm::corlib::List;
using tavrec::vm::corlib::StringBuilder;

struct IDamageable : Interface<IDamageable>
{
    TAVREC_INTERFACE(IDamageable);
    TAVREC_ABSTRACT(void, TakeDamage, int32_t amount);
    TAVREC_ABSTRACT(bool, IsAlive);
};

struct Unit : ManagedObject, IDamageable
{
    TAVREC_FIELDS(Unit, (Ref<TavrecString>) name, (int32_t) health, (int32_t) attack);
    TAVREC_INTERFACES(IDamageable);
    TAVREC_STATICS((int32_t) created, (float) powerScale);
    TAVREC_STATIC_CONSTRUCTOR();
    TAVREC_CONSTRUCTOR(TavrecString* name, int32_t health, int32_t attack);
    TAVREC_VIRTUAL(int32_t, GetPower);
    TAVREC_IMPLEMENT(IDamageable, TakeDamage);
    TAVREC_IMPLEMENT(IDamageable, IsAlive);
    TAVREC_OVERRIDE(ToString); // "Name (hp 90, power 18.5)"
};

struct Hero : Unit
{
    TAVREC_FIELDS(Hero, (int32_t) level);
    TAVREC_CONSTRUCTOR(TavrecString* name, int32_t level);
    TAVREC_OVERRIDE(GetPower);
    TAVREC_OVERRIDE(TakeDamage); // armour takes half
};

struct Squad : ManagedObject
{
    TAVREC_FIELDS(Squad, (Ref<List<Ref<Unit>>>) members, (Ref<List<int32_t>>) scores, (Ref<Dictionary<Ref<TavrecString>, int32_t>>) rankByName);
    TAVREC_CONSTRUCTOR();
    TAVREC_METHOD(void, Enlist, Ref<Unit> unit, int32_t score); // Ref parameters: use on null throws
    TAVREC_METHOD(bool, Dismiss, Ref<Unit> unit);
    TAVREC_METHOD(int32_t, TotalPower);
    TAVREC_METHOD(Unit*, Strongest);
};

TAVREC_DELEGATE(DamageHandler, void, Ref<Unit> target, int32_t amount);

// A listener that writes what it hears.
struct DamageLog : ManagedObject
{
    TAVREC_FIELDS(DamageLog, (Ref<StringBuilder>) text, (Ref<TavrecString>) label);
    TAVREC_CONSTRUCTOR(TavrecString* label);
    TAVREC_METHOD(void, OnDamage, Ref<Unit> target, int32_t amount);
};

struct Battle : ManagedObject
{
    TAVREC_FIELDS(Battle, (Ref<DamageHandler>) damaged, (int32_t) hits);
    TAVREC_STATICS((int32_t) totalDamage);
    TAVREC_METHOD(void, Subscribe, DamageHandler* handler);
    TAVREC_METHOD(void, Unsubscribe, DamageHandler* handler);
    TAVREC_METHOD(void, Hit, IDamageable* target, int32_t amount);
    TAVREC_STATIC_METHOD(void, CountDamage, Ref<Unit> target, int32_t amount);
};
}
