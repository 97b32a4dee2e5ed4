#include "Game/Battle/Rules/Cringnode.tav.h"

#include "Game/Battle/ZemmoHero.tav.h"
#include "Managed/Engine/Application/Debug.h"
#include "libtavrec/vm/String.h"

#include <cstdint>

namespace gamebattle
{
namespace
{
using Node = Cringnode::Node;

// A hero that acts: its object not destroyed and its life at least 1.
bool Acts(Ref<ZemmoHero> hero)
{
    return hero != nullptr && hero->Cur_lift >= 1;
}

void Refuse(const char* what)
{
    ovrinengine::Debug::LogError(tavrec::vm::String::New(what));
}
}

Ref<Node> Node::get_PreNode()
{
    return preNode;
}

void Node::set_PreNode(Ref<Node> value)
{
    preNode = value;
}

Ref<Node> Node::get_NextNode()
{
    return nextNode;
}

void Node::set_NextNode(Ref<Node> value)
{
    nextNode = value;
}

int32_t Node::get_ID()
{
    return id;
}

void Node::set_ID(int32_t value)
{
    id = value;
}

Ref<ZemmoHero> Node::get_Hero()
{
    return hero;
}

void Node::set_Hero(Ref<ZemmoHero> value)
{
    hero = value;
}

int32_t Cringnode::get_Count()
{
    return count;
}

void Cringnode::Add(Ref<ZemmoHero> hero)
{
    if (hero.Get() == nullptr)
    {
        Refuse("Cringnode.Add: a missing hero is refused; the ring is unchanged");
        return;
    }
    auto node = New<Node>();
    node->hero = hero;
    node->id = id;
    hero->Num_AtID = id;
    ++id;
    Add(node);
}

void Cringnode::Add(Ref<Node> node)
{
    if (node.Get() == nullptr || node->hero.Get() == nullptr)
    {
        Refuse("Cringnode.Add: a node without a hero is refused; the ring is unchanged");
        return;
    }
    ++count;
    finallyNode = node;
    Nodelist->Add(node);
    Ref<Node> first = firstNode;
    if (first.Get() == nullptr)
    {
        firstNode = node;
        lastNode = node;
        node->preNode = node;
        node->nextNode = node;
        return;
    }
    Ref<Node> last = lastNode;
    node->preNode = last;
    node->nextNode = first;
    last->nextNode = node;
    first->preNode = node;
    lastNode = node;
}

Ref<Node> Cringnode::FirstNode()
{
    return firstNode;
}

Ref<Node> Cringnode::NextNode()
{
    Ref<Node> node = nextNode.Get() != nullptr ? Ref<Node>(nextNode) : Ref<Node>(firstNode);
    // Every pass either returns or removes a node, so an empty ring ends the walk: no living hero
    // is left after one full turn.
    while (node.Get() != nullptr && count > 0)
    {
        nextNode = node->nextNode;
        if (Acts(node->hero))
            return node;
        RemoveNode(node);
        node = nextNode;
    }
    nextNode = nullptr;
    return nullptr;
}

void Cringnode::RemoveNode(Ref<Node> node)
{
    // A node already removed (or never added) leaves the ring as it is.
    if (node.Get() == nullptr || !Nodelist->Remove(node))
        return;
    --count;
    Ref<Node> before = node->preNode;
    Ref<Node> after = node->nextNode;
    const bool alone = count == 0;
    if (!alone)
    {
        before->nextNode = after;
        after->preNode = before;
    }
    if (ReferenceEquals(firstNode, node))
        firstNode = alone ? Ref<Node>() : after;
    if (ReferenceEquals(lastNode, node))
        lastNode = alone ? Ref<Node>() : before;
    if (ReferenceEquals(finallyNode, node))
        finallyNode = lastNode;
    // A walk that would start at the removed node starts behind it.
    if (ReferenceEquals(nextNode, node))
        nextNode = alone ? Ref<Node>() : after;
    for (int32_t i = 0; i < Nodelist->Count(); ++i)
    {
        Ref<Node> each = Nodelist->Get(i);
        each->id = i;
        // A destroyed hero's record is renumbered too: it is dropped only when a walk reaches it.
        Ref<ZemmoHero> hero = each->hero;
        if (hero.Get() != nullptr)
            hero->Num_AtID = i;
    }
}

Ref<ZemmoHero> Cringnode::FindNext(Ref<ZemmoHero> hero)
{
    Ref<Node> node = firstNode;
    for (int32_t step = 0; node.Get() != nullptr && step < count; ++step)
    {
        if (!ReferenceEquals(node->hero, hero))
        {
            node = node->nextNode;
            continue;
        }
        // Dead successors are dropped until a living one follows; each drop shrinks the ring, so
        // the search ends, and it does not shorten the walk that found the hero.
        for (;;)
        {
            Ref<Node> after = node->nextNode;
            if (Acts(after->hero))
                return after->hero;
            // The hero itself, the last one left and dead.
            const bool self = ReferenceEquals(after, node);
            RemoveNode(after);
            if (self)
                return nullptr;
        }
    }
    return nullptr;
}

Ref<Node> Cringnode::FindCurnode(int32_t wanted)
{
    for (int32_t i = 0; i < Nodelist->Count(); ++i)
    {
        Ref<Node> node = Nodelist->Get(i);
        if (node->id == wanted)
            return node;
    }
    return Nodelist->Count() > 0 ? Ref<Node>(Nodelist->Get(0)) : Ref<Node>();
}

void Cringnode::CURNode(Ref<Node> node)
{
    nextNode = node.Get() != nullptr ? Ref<Node>(node->nextNode) : Ref<Node>();
}

void Cringnode::SetNextNode(Ref<Node> node)
{
    nextNode = node;
}

void Cringnode::Oncleat()
{
    firstNode = nullptr;
    lastNode = nullptr;
    nextNode = nullptr;
    finallyNode = nullptr;
    Nodelist->Clear();
    count = 0;
}

void Cringnode::Build(ListOf<ZemmoHero> left, ListOf<ZemmoHero> right, WarType mode, int32_t playerLR)
{
    Oncleat();
    auto living = [](ListOf<ZemmoHero> team) {
        auto heroes = New<corlib::List<Ref<ZemmoHero>>>();
        for (int32_t i = 0; team.Get() != nullptr && i < team->Count(); ++i)
            if (Acts(team->Get(i)))
                heroes->Add(team->Get(i));
        return heroes;
    };
    const bool rightFirst = mode != WarType::BossMode && playerLR == 2;
    ListOf<ZemmoHero> first = living(rightFirst ? right : left);
    ListOf<ZemmoHero> second = living(rightFirst ? left : right);
    if (mode == WarType::BossMode)
    {
        for (int32_t i = 0; i < first->Count(); ++i)
            Add(first->Get(i));
        for (int32_t i = 0; i < second->Count(); ++i)
            Add(second->Get(i));
        return;
    }
    for (int32_t i = 0; i < first->Count() || i < second->Count(); ++i)
    {
        if (i < first->Count())
            Add(first->Get(i));
        if (i < second->Count())
            Add(second->Get(i));
    }
}
}
