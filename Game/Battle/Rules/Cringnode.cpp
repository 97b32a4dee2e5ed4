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

// Links a node with a hero, not in the ring yet, behind the last one.
void Append(Cringnode* ring, Ref<Node> node)
{
    ++ring->count;
    ring->finallyNode = node;
    ring->Nodelist->Add(node);
    Ref<Node> first = ring->firstNode;
    if (first.Get() == nullptr)
    {
        ring->firstNode = node;
        ring->lastNode = node;
        node->preNode = node;
        node->nextNode = node;
        return;
    }
    Ref<Node> last = ring->lastNode;
    node->preNode = last;
    node->nextNode = first;
    last->nextNode = node;
    first->preNode = node;
    ring->lastNode = node;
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
    // A node just made is in no ring: only a node given from outside is searched for.
    Append(this, node);
}

void Cringnode::Add(Ref<Node> node)
{
    if (node.Get() == nullptr || node->hero.Get() == nullptr)
    {
        Refuse("Cringnode.Add: a node without a hero is refused; the ring is unchanged");
        return;
    }
    // Linked in twice, the cycle would lose the nodes between.
    for (int32_t i = 0; i < Nodelist->Count(); ++i)
        if (ReferenceEquals(Nodelist->Get(i), node))
        {
            Refuse("Cringnode.Add: a node already in the ring is refused; the ring is unchanged");
            return;
        }
    Append(this, node);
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
    // A node already removed (or never added) leaves the ring as it is. Its id is its index while
    // it is in the ring.
    if (node.Get() == nullptr)
        return;
    int32_t index = node->id;
    if (index < 0 || index >= Nodelist->Count() || !ReferenceEquals(Nodelist->Get(index), node))
    {
        index = -1;
        for (int32_t i = 0; i < Nodelist->Count() && index < 0; ++i)
            if (ReferenceEquals(Nodelist->Get(i), node))
                index = i;
        if (index < 0)
            return;
    }
    Nodelist->RemoveAt(index);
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
    // Every node, not only those behind it: after a rebuild the acting positions go on from the
    // last fight's, so the nodes before it may not hold their indices yet.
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
    const bool rightFirst = mode != WarType::BossMode && playerLR == 2;
    ListOf<ZemmoHero> first = rightFirst ? right : left;
    ListOf<ZemmoHero> second = rightFirst ? left : right;
    const int32_t firstCount = first.Get() != nullptr ? first->Count() : 0;
    const int32_t secondCount = second.Get() != nullptr ? second->Count() : 0;
    // Each team's next living hero from its cursor; false once it has none left.
    auto next = [](ListOf<ZemmoHero> team, int32_t count, int32_t& at, Ref<ZemmoHero>& hero) {
        for (; at < count; ++at)
            if (hero = team->Get(at); Acts(hero))
            {
                ++at;
                return true;
            }
        return false;
    };
    int32_t a = 0, b = 0;
    Ref<ZemmoHero> hero;
    if (mode == WarType::BossMode)
    {
        while (next(first, firstCount, a, hero))
            Add(hero);
        while (next(second, secondCount, b, hero))
            Add(hero);
        return;
    }
    for (bool more = true; more;)
    {
        more = false;
        if (next(first, firstCount, a, hero))
        {
            Add(hero);
            more = true;
        }
        if (next(second, secondCount, b, hero))
        {
            Add(hero);
            more = true;
        }
    }
}
}
