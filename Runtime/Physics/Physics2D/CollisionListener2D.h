#pragma once
// The 2D world's contact listener: one record per touching pair of colliders, kept while Box2D steps,
// turned after every fixed step into the six 2D script messages to both colliders and their rigid
// bodies. Colliders and bodies that are rebuilt, disabled or removed tell it, so that records never
// outlive their objects and rebuilt fixtures continue with stay messages. Main thread.

#include "Runtime/ObjectModel/Math/Vector2.h"

#include <box2d/b2_collision.h>
#include <box2d/b2_world_callbacks.h>

#include <cstdint>
#include <vector>

class Collider2D;
class Rigidbody2D;

enum ContactState2D : int32_t
{
    kContactNone = 0,
    kContactEntered = 1,
    kContactExited = 2,
    kContactStaying = 3,
    kContactRebuilt = 4,
};

struct ContactRecord2D
{
    Rigidbody2D* rigidbodyA = nullptr;
    Rigidbody2D* rigidbodyB = nullptr;
    Collider2D* colliderA = nullptr;
    Collider2D* colliderB = nullptr;
    // A live Box2D contact of the pair, while it touches (null once one of its contacts ended).
    b2Contact* contact = nullptr;
    int32_t pointCount = 0;
    int32_t touchCount = 0;
    // The geometry and relative velocity of the last pre-solve in which a script on either side took
    // 2D collision messages; nobody's pairs skip it.
    b2WorldManifold worldManifold{};
    Vector2f relativeVelocity{0, 0};
    int32_t state = kContactNone;
    bool reportingToA = false;
    bool isTrigger = false;
    bool reported = false;
    bool hasGeometry = false;
};

// Open addressing from a collider pair (the lower instance ID first) to its record.
class ContactPairTable
{
public:
    struct Key
    {
        const Collider2D* first;
        const Collider2D* second;
        bool operator==(const Key&) const = default;
    };
    static constexpr size_t kMinBuckets = 32;

    ContactPairTable() { Rebuild(kMinBuckets); }
    static Key MakeKey(const Collider2D* a, const Collider2D* b);
    static uint32_t Hash(const Key& key);

    ContactRecord2D* Find(const Key& key);
    // The record of key, inserted default when missing.
    ContactRecord2D& Insert(const Key& key);
    void Erase(const Key& key);
    size_t Size() const { return m_Live; }
    size_t BucketCount() const { return m_Buckets.size(); }

    // visit(key, record) in bucket order; the visit may erase the record it is given.
    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (size_t i = 0; i < m_Buckets.size(); ++i)
            if (IsLive(m_Buckets[i].key))
                visit(m_Buckets[i].key, m_Buckets[i].record);
    }

private:
    struct Bucket
    {
        Key key;
        ContactRecord2D record;
    };
    static Key EmptyKey() { return {nullptr, nullptr}; }
    static Key DeletedKey();
    static bool IsLive(const Key& key) { return !(key == EmptyKey()) && !(key == DeletedKey()); }
    void Rebuild(size_t buckets);
    void ShrinkIfSparse();
    static size_t BucketsFor(size_t live, size_t atLeast);

    std::vector<Bucket> m_Buckets;
    size_t m_Occupied = 0; // live and deleted
    size_t m_Deleted = 0;
    size_t m_Live = 0;
    bool m_ShrinkArmed = false;
};

class CollisionListener2D final : public b2ContactListener
{
public:
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    void ReportContacts();
    void SetContactStateForCollider(const Collider2D& collider, int state);
    void RemoveContactsOfCollider(const Collider2D& collider);
    void RemoveContactsOfRigidbody(const Rigidbody2D& body);

    ContactPairTable& GetTable() { return m_Table; }

private:
    void Deliver(ContactRecord2D& record);

    ContactPairTable m_Table;
    std::vector<ContactRecord2D> m_Messages;
};

// What a collision message's receiver sees of one record: the other side, and the normal and
// relative velocity turned towards the receiver.
struct Collision2DView
{
    Rigidbody2D* otherRigidbody;
    Collider2D* otherCollider;
    Collider2D* ownCollider;
    Vector2f normal;
    Vector2f relativeVelocity;
    int pointCount;
    Vector2f points[2];
};
Collision2DView ViewCollision2D(const ContactRecord2D& record);
