/*
 * Turns Box2D's contact callbacks into enter, stay and exit messages, one set per pair of
 * colliders however many of their fixtures touch. BeginContact, EndContact and PreSolve only
 * update records in a hash table. ReportContacts then walks the table, copies the records worth
 * telling into m_Messages and moves their states on, and only afterwards calls Deliver for the
 * copies, because handlers may change colliders and thereby the table. Rebuilding or removing a
 * collider marks or erases its records in both places. ViewCollision2D reads a record from the
 * side of the receiver being served.
 */
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"

#include "Runtime/ObjectModel/BaseClasses/MessageIdentifier.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/SupportedMessages.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <bit>

// Box2D may name the two fixtures in either order, so the smaller contact ID goes first: IDs 12
// and 7 give a key with 7 in front whichever way they come.
ContactPairTable::Key ContactPairTable::MakeKey(const Collider2D* a, const Collider2D* b)
{
    return b->GetContactID() < a->GetContactID() ? Key{b, a} : Key{a, b};
}

// Marks an erased bucket. No collider lives at this address, and the key must never reach Hash,
// which would dereference it.
ContactPairTable::Key ContactPairTable::DeletedKey()
{
    const auto allOnes = reinterpret_cast<const Collider2D*>(~uintptr_t(0));
    return {allOnes, allOnes};
}

// Reads the IDs through the pointers, so both colliders must exist for as long as their key is in
// the table. The unsigned arithmetic may wrap.
uint32_t ContactPairTable::Hash(const Key& key)
{
    const uint32_t f = uint32_t(key.first->GetContactID());
    const uint32_t s = uint32_t(key.second->GetContactID());
    const uint32_t a = f * 4097u + 0x7ED55D16u;
    const uint32_t b = a ^ s ^ (a >> 19) ^ 0xC761C23Cu;
    const uint32_t c = b * 33u;
    return (c + 0xE9F8CC1Du) ^ ((c + 0x165667B1u) << 9);
}

size_t ContactPairTable::BucketsFor(size_t live, size_t atLeast)
{
    // The size stays a power of two for the index mask, and above twice the live count: 32 live
    // entries at size 64 go to 128, as 64 / 2 is not above 32.
    size_t buckets = std::max(atLeast, kMinBuckets);
    buckets = std::bit_ceil(buckets);
    while (buckets / 2 <= live)
        buckets *= 2;
    return buckets;
}

void ContactPairTable::Rebuild(size_t buckets)
{
    // Only live entries are put back, so deleted marks vanish and m_Occupied falls to m_Live.
    // Disarming keeps Insert from shrinking midway. Earlier pointers to records become invalid.
    std::vector<Bucket> old = std::move(m_Buckets);
    m_ShrinkArmed = false;
    m_Buckets.assign(buckets, Bucket{EmptyKey(), ContactRecord2D{}});
    m_Occupied = m_Deleted = m_Live = 0;
    for (Bucket& bucket : old)
        if (IsLive(bucket.key))
            Insert(bucket.key) = bucket.record;
}

// Probe steps grow by one (offsets 0, 1, 3, 6, 10), which visits every bucket of a power-of-two
// table. An empty bucket ends the search; a deleted one does not, since the key may lie beyond it.
ContactRecord2D* ContactPairTable::Find(const Key& key)
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = Hash(key) & mask;
    for (size_t probe = 1; probe <= m_Buckets.size(); ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
            return &bucket.record;
        if (bucket.key == EmptyKey())
            return nullptr;
        index = (index + probe) & mask;
    }
    return nullptr;
}

void ContactPairTable::ShrinkIfSparse()
{
    m_ShrinkArmed = false;
    const size_t buckets = m_Buckets.size();
    if (!(m_Live < buckets / 5 && buckets > kMinBuckets))
        return;
    // Halves until at least a fifth is live: 1024 buckets with 40 live entries go through 512 and
    // 256 to 128, where 40 is not below 25, unless kMinBuckets stops it sooner.
    size_t size = buckets / 2;
    while (size > kMinBuckets && m_Live < size / 5)
        size /= 2;
    Rebuild(BucketsFor(m_Live, size));
}

ContactRecord2D& ContactPairTable::Insert(const Key& key)
{
    if (ContactRecord2D* found = Find(key))
        return *found;
    if (m_ShrinkArmed)
        ShrinkIfSparse();
    // m_Occupied counts deleted buckets too, so a table worn by many erasures is also rebuilt. At
    // 64 buckets the 33rd occupied one triggers it. At least half the buckets stay empty, which
    // ends the unbounded loop below.
    if (m_Occupied + 1 > m_Buckets.size() / 2)
        Rebuild(BucketsFor(m_Live + 1, kMinBuckets));
    const size_t mask = m_Buckets.size() - 1;
    size_t index = Hash(key) & mask;
    Bucket* target = nullptr;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        // The first deleted bucket on the path is reused. It is already part of m_Occupied, so
        // only a truly empty target raises that count.
        if (bucket.key == DeletedKey() && target == nullptr)
            target = &bucket;
        if (bucket.key == EmptyKey())
        {
            if (target == nullptr)
            {
                target = &bucket;
                ++m_Occupied;
            }
            break;
        }
        index = (index + probe) & mask;
    }
    if (target->key == DeletedKey())
        --m_Deleted;
    target->key = key;
    target->record = ContactRecord2D{};
    ++m_Live;
    return target->record;
}

void ContactPairTable::Erase(const Key& key)
{
    const size_t mask = m_Buckets.size() - 1;
    size_t index = Hash(key) & mask;
    for (size_t probe = 1; probe <= m_Buckets.size(); ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.key == key)
        {
            // Marked deleted rather than empty, so that keys placed further along the path can
            // still be found. No bucket moves here and shrinking waits for the next new key, which
            // lets a ForEach callback erase the entry it is on.
            bucket.key = DeletedKey();
            ++m_Deleted;
            --m_Live;
            m_ShrinkArmed = true;
            return;
        }
        if (bucket.key == EmptyKey())
            return;
        index = (index + probe) & mask;
    }
}

namespace
{
Collider2D* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

bool IsLiveCollider(Collider2D* collider)
{
    return collider->GetGameObjectPtr() != nullptr && collider->IsActiveInHierarchy() && collider->GetEnabled();
}

// Velocity of the body carrying collider at world point p; the ground body without a rigid body.
b2Vec2 VelocityAt(Collider2D* collider, const b2Vec2& p)
{
    const Rigidbody2D* rigidbody = collider->GetAttachedRigidbody();
    const b2Body* body = rigidbody != nullptr && rigidbody->GetBody() != nullptr ? rigidbody->GetBody()
                                                                                 : GetPhysics2DGroundBody();
    if (body == nullptr)
        return b2Vec2_zero;
    const b2Vec2 v = body->GetLinearVelocity();
    const float omega = body->GetAngularVelocity();
    const b2Vec2 c = body->GetWorldCenter();
    // Linear velocity plus the spin's share at p: with omega 2 and p 3 units right of the mass
    // center, a body without linear velocity moves at (0, 6) there.
    return b2Vec2(v.x - omega * (p.y - c.y), v.y + omega * (p.x - c.x));
}

bool TakesCollision2D(const Component* component)
{
    const GameObject* gameObject = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && (gameObject->GetSupportedMessages() & kSupportsCollision2D) != 0;
}

// Whether a side's collision messages reach a script: its collider's game object, or its rigid
// body's where that is another, takes them.
bool SideHears(const Collider2D* collider, const Rigidbody2D* body)
{
    return TakesCollision2D(collider) ||
           (body != nullptr && body->GetGameObjectInstanceID() != collider->GetGameObjectInstanceID() && TakesCollision2D(body));
}

// Whether a message of the pair reaches a script: the collision messages only where one of the four
// receivers' game objects takes them, so that a pair nobody hears costs neither its geometry nor
// its messages. Trigger messages have no bit of their own and always go.
bool SomeoneHears(const ContactRecord2D& record)
{
    return record.isTrigger || SideHears(record.colliderA, record.rigidbodyA) || SideHears(record.colliderB, record.rigidbodyB);
}

// The contact's world points and normal, and the relative velocity at its first point.
void TakeGeometry(ContactRecord2D& record, b2Contact& contact)
{
    const b2Fixture* fixtureA = contact.GetFixtureA();
    const b2Fixture* fixtureB = contact.GetFixtureB();
    record.pointCount = contact.GetManifold()->pointCount;
    record.worldManifold.Initialize(contact.GetManifold(), fixtureA->GetBody()->GetTransform(), fixtureA->GetShape()->m_radius,
                                    fixtureB->GetBody()->GetTransform(), fixtureB->GetShape()->m_radius);
    const b2Vec2 p = record.worldManifold.points[0];
    // B's velocity minus A's; ViewCollision2D relies on this sign.
    const b2Vec2 relative = VelocityAt(ColliderOf(contact.GetFixtureB()), p) - VelocityAt(ColliderOf(contact.GetFixtureA()), p);
    record.relativeVelocity = Vector2f(relative.x, relative.y);
    record.hasGeometry = true;
}
} // namespace

void CollisionListener2D::BeginContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    const ContactPairTable::Key key = ContactPairTable::MakeKey(a, b);
    ContactRecord2D* record = m_Table.Find(key);
    // Another fixture pair of the same two colliders has begun to touch. It only raises the count,
    // so a collider of several shapes enters once.
    if (record != nullptr && (record->state == kContactEntered || record->state == kContactStaying))
    {
        ++record->touchCount;
        record->contact = contact;
        return;
    }
    // A record marked rebuilt goes on as staying and keeps its reported flag, so scripts see no
    // second enter and can still get the exit later.
    const bool resuming = record != nullptr && record->state == kContactRebuilt;
    if (record == nullptr)
        record = &m_Table.Insert(key);
    if (!resuming)
        record->reported = false;
    record->touchCount = 1;
    record->rigidbodyA = a->GetAttachedRigidbody();
    record->rigidbodyB = b->GetAttachedRigidbody();
    record->colliderA = a;
    record->colliderB = b;
    record->reportingToA = false;
    record->state = resuming ? kContactStaying : kContactEntered;
    record->isTrigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    record->contact = contact;
    record->pointCount = 0;
    record->relativeVelocity = Vector2f(0, 0);
    record->hasGeometry = false;
}

void CollisionListener2D::EndContact(b2Contact* contact)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr)
        return;
    const ContactPairTable::Key key = ContactPairTable::MakeKey(a, b);
    ContactRecord2D* record = m_Table.Find(key);
    if (record == nullptr)
        return;
    // Box2D may free the contact after this call, so the pointer must not stay for ReportContacts
    // to read.
    if (record->contact == contact)
        record->contact = nullptr;
    if (--record->touchCount > 0)
        return;
    // An inactive or disabled collider gets no exit message: the next report erases the record in
    // silence. A record already cleared or marked rebuilt keeps its state for BeginContact or
    // ReportContacts to settle. One never reported is erased, so a touch that starts and ends
    // between two reports sends nothing.
    if (!IsLiveCollider(record->colliderA) || !IsLiveCollider(record->colliderB))
        record->state = kContactNone;
    else if (record->state == kContactNone || record->state == kContactRebuilt)
        return;
    else if (!record->reported)
        m_Table.Erase(key);
    else
        record->state = kContactExited;
}

void CollisionListener2D::PreSolve(b2Contact* contact, const b2Manifold*)
{
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    // A pair nobody hears is not looked up: the report marks its geometry missing.
    if (a == nullptr || b == nullptr || !(SideHears(a, a->GetAttachedRigidbody()) || SideHears(b, b->GetAttachedRigidbody())))
        return;
    ContactRecord2D* record = m_Table.Find(ContactPairTable::MakeKey(a, b));
    if (record == nullptr || !(record->state == kContactEntered || record->state == kContactStaying ||
                               record->state == kContactRebuilt))
        return;
    record->contact = contact;
    // Replaces the geometry of the previous pre-solve; with several fixtures touching, scripts see
    // the last one solved.
    TakeGeometry(*record, *contact);
}

void CollisionListener2D::ReportContacts()
{
    m_Table.ForEach([this](const ContactPairTable::Key& key, ContactRecord2D& record) {
        switch (record.state)
        {
        case kContactNone:
            m_Table.Erase(key);
            break;
        case kContactRebuilt:
            // No new contact took the pair up after the rebuild, so it goes out as an exit.
            record.state = kContactExited;
            [[fallthrough]];
        case kContactExited:
            if (SomeoneHears(record))
                m_Messages.push_back(record);
            m_Table.Erase(key);
            break;
        default:
        {
            // From here on the end of the touch becomes an exit instead of being erased at once by
            // EndContact.
            record.reported = true;
            const bool hears = SomeoneHears(record);
            if (!hears)
                record.hasGeometry = false; // the pre-solves skip it
            const auto bothSleep = [&record] {
                return record.rigidbodyA != nullptr && record.rigidbodyB != nullptr && record.rigidbodyA->IsSleeping() &&
                       record.rigidbodyB->IsSleeping();
            };
            // An enter goes out even for sleeping bodies; a stay stops once both sleep. A side
            // without a rigid body, such as the ground, keeps the stays coming.
            if (hears && (record.state == kContactEntered || !bothSleep()))
            {
                // A script that came after the pair's last pre-solve gets the contact as it stands
                // (a trigger's messages carry no geometry).
                if (!record.isTrigger && !record.hasGeometry && record.contact != nullptr)
                    TakeGeometry(record, *record.contact);
                // The copy keeps the entered state for Deliver, while the table's record moves on
                // to staying below.
                m_Messages.push_back(record);
            }
            record.state = kContactStaying;
        }
        }
    });
    // Handlers may rebuild, disable or destroy: the removal operations mark list records as they go.
    for (size_t i = 0; i < m_Messages.size(); ++i)
        Deliver(m_Messages[i]);
    m_Messages.clear();
    m_Messages.shrink_to_fit();
}

void CollisionListener2D::Deliver(ContactRecord2D& record)
{
    // Read once, so that all receivers get the same message even if a handler's change marks the
    // record meanwhile.
    const int state = record.state;
    const MessageIdentifier* message;
    if (record.isTrigger)
        message = state == kContactEntered ? &kMsgOnTriggerEnter2D
                  : state == kContactExited ? &kMsgOnTriggerExit2D
                                            : &kMsgOnTriggerStay2D;
    else
        message = state == kContactEntered ? &kMsgOnCollisionEnter2D
                  : state == kContactExited ? &kMsgOnCollisionExit2D
                                            : &kMsgOnCollisionStay2D;
    const Physics2DSettings* settings = GetPhysics2DSettings();
    const bool changeStops = settings != nullptr && settings->GetChangeStopsCallbacks();
    // The four receiver positions: a collider on its rigid body's game object hears it once.
    Component* receivers[4] = {
        record.rigidbodyA,
        record.rigidbodyA != nullptr && record.rigidbodyA->GetGameObjectPtr() == record.colliderA->GetGameObjectPtr()
            ? nullptr
            : record.colliderA,
        record.rigidbodyB,
        record.rigidbodyB != nullptr && record.rigidbodyB->GetGameObjectPtr() == record.colliderB->GetGameObjectPtr()
            ? nullptr
            : record.colliderB};
    for (int position = 0; position < 4; ++position)
    {
        const bool sideA = position < 2;
        // ViewCollision2D uses this to tell own side from other side, so it must be set before
        // each send.
        record.reportingToA = sideA;
        if (Component* receiver = receivers[position])
        {
            MessageData data{};
            if (record.isTrigger)
            {
                data.type = Collider2D::kClassID;
                data.data = reinterpret_cast<intptr_t>(sideA ? record.colliderB : record.colliderA);
            }
            else
            {
                data.type = kMessageParameterCollision2D;
                // Points into m_Messages, which is emptied after the last delivery; a receiver
                // must not keep it.
                data.data = reinterpret_cast<intptr_t>(&record);
            }
            receiver->SendMessageToGameObject(*message, data);
        }
        // Once a handler's change has cleared the record, the remaining receivers are left out if
        // the settings ask for it.
        if (position < 3 && changeStops && record.state == kContactNone)
            return;
    }
}

void CollisionListener2D::SetContactStateForCollider(const Collider2D& collider, int state)
{
    m_Table.ForEach([&](const ContactPairTable::Key& key, ContactRecord2D& record) {
        if ((key.first == &collider || key.second == &collider) && record.state != kContactNone)
            record.state = state;
    });
    // Queued copies are cleared whichever state the table gets; Deliver looks at the mark after
    // sending.
    for (ContactRecord2D& record : m_Messages)
        if (record.colliderA == &collider || record.colliderB == &collider)
            record.state = kContactNone;
}

void CollisionListener2D::RemoveContactsOfCollider(const Collider2D& collider)
{
    m_Table.ForEach([&](const ContactPairTable::Key& key, ContactRecord2D&) {
        if (key.first == &collider || key.second == &collider)
            m_Table.Erase(key);
    });
    for (ContactRecord2D& record : m_Messages)
        if (record.colliderA == &collider || record.colliderB == &collider)
            record.state = kContactNone;
}

void CollisionListener2D::RemoveContactsOfRigidbody(const Rigidbody2D& body)
{
    m_Table.ForEach([&](const ContactPairTable::Key& key, ContactRecord2D& record) {
        if (record.rigidbodyA == &body || record.rigidbodyB == &body)
            m_Table.Erase(key);
    });
    for (ContactRecord2D& record : m_Messages)
        if (record.rigidbodyA == &body || record.rigidbodyB == &body)
            record.state = kContactNone;
}

Collision2DView ViewCollision2D(const ContactRecord2D& record)
{
    Collision2DView view{};
    const b2Vec2 normal = record.worldManifold.normal;
    if (record.reportingToA)
    {
        view.otherRigidbody = record.rigidbodyB;
        view.otherCollider = record.colliderB;
        view.ownCollider = record.colliderA;
        // Box2D's normal points from A to B, so it is turned for A: each receiver sees it pointing
        // toward itself. The velocity is likewise the receiver's minus the other's: with A moving
        // at (3, 0) and B at rest, A reads (3, 0) and B reads (-3, 0).
        view.normal = Vector2f(-normal.x, -normal.y);
        view.relativeVelocity = Vector2f(-record.relativeVelocity.x, -record.relativeVelocity.y);
    }
    else
    {
        view.otherRigidbody = record.rigidbodyA;
        view.otherCollider = record.colliderA;
        view.ownCollider = record.colliderB;
        view.normal = Vector2f(normal.x, normal.y);
        view.relativeVelocity = record.relativeVelocity;
    }
    view.pointCount = std::min(record.pointCount, 2);
    for (int i = 0; i < view.pointCount; ++i)
        view.points[i] = Vector2f(record.worldManifold.points[i].x, record.worldManifold.points[i].y);
    return view;
}
