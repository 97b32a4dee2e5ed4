/*
 * Answers ray queries on the main physics scene for code that reaches it through IRaycast. A
 * single ray is passed to the physics manager; a batch instead gathers candidate shapes with one
 * box query, sorts them into a CandidateGrid and casts each segment against the few shapes near
 * it. Both paths take m_Lock, and the batch then also takes the scene's query mutex, in that
 * order. Results carry instance IDs instead of pointers, with 0 for a missing collider.
 */
#include "Runtime/Physics/PhysicsRaycast.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/ObjectModel/Memory/MemoryManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Padding on every side of a box, so that flat ones keep some thickness: a floor lying at y = 0
// spans -1e-5 to 1e-5 after growth.
constexpr float kBoxGrowth = 1e-5f;
// Segments no longer than this are skipped, as dividing by their length would give no dependable
// direction.
constexpr float kShortestSegment = 1e-6f;
// The first guess at the candidates; the list grows to hold every overlapping shape.
constexpr uint32_t kInitialCandidates = 256;

PhysicsKitRaycast* s_Service = nullptr;

// The box is the shape's world bounds, already grown, read once per batch and used by both the
// grid and the exact box tests.
struct Candidate
{
    PhysicsKit::Shape* shape;
    MinMaxAABB box;
};

bool Overlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Inclusive comparisons: boxes that just touch overlap.
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y && a.m_Max.y >= b.m_Min.y &&
           a.m_Min.z <= b.m_Max.z && a.m_Max.z >= b.m_Min.z;
}

MinMaxAABB Grown(const MinMaxAABB& box)
{
    const Vector3f growth(kBoxGrowth, kBoxGrowth, kBoxGrowth);
    return MinMaxAABB(box.m_Min - growth, box.m_Max + growth);
}

// The candidates bucketed by a uniform grid over their boxes, so that a segment looks only at the
// ones in the cells its box touches (a batch spread over the whole world would otherwise test every
// segment against every candidate). Each candidate is met once per segment.
class CandidateGrid
{
public:
    explicit CandidateGrid(const std::vector<Candidate>& candidates) : m_Stamps(candidates.size(), 0)
    {
        for (const Candidate& candidate : candidates)
        {
            m_Bounds.Encapsulate(candidate.box.m_Min);
            m_Bounds.Encapsulate(candidate.box.m_Max);
        }
        // The cube root aims at about one cell per candidate: 256 candidates give 6 cells per
        // axis, 216 in all. The cap holds the grid to 16 * 16 * 16 = 4096 cells however many
        // shapes there are.
        const int perAxis = std::clamp(int(std::cbrt(double(candidates.size()))), 1, kMaxCellsPerAxis);
        const Vector3f size = m_Bounds.m_Max - m_Bounds.m_Min;
        for (int axis = 0; axis < 3; ++axis)
        {
            // An axis without extent gets one cell and scale 0, which avoids a division by zero
            // and sends every value to cell 0.
            m_Cells[axis] = size[axis] > 0.0f ? perAxis : 1;
            m_Scale[axis] = size[axis] > 0.0f ? float(m_Cells[axis]) / size[axis] : 0.0f;
        }
        // Two passes: the count of each cell, then its candidates in order.
        m_Starts.assign(size_t(m_Cells[0] * m_Cells[1] * m_Cells[2]) + 1, 0);
        for (int pass = 0; pass < 2; ++pass)
        {
            // In the second pass this is the write position of each cell. It is a copy because
            // m_Starts itself must stay intact for the lookups; the first pass makes no use of it.
            std::vector<uint32_t> next(m_Starts.begin(), m_Starts.end() - 1);
            for (uint32_t index = 0; index < candidates.size(); ++index)
                ForEachCell(candidates[index].box, [&](size_t cell) {
                    // Counting one place further on makes the running sum below yield start
                    // positions. Counts of 2, 0 and 1 are stored as 0, 2, 0, 1 and become 0, 2, 2,
                    // 3: cell 0 owns items 0 and 1, cell 1 none, cell 2 item 2.
                    if (pass == 0)
                        ++m_Starts[cell + 1];
                    else
                        m_Items[next[cell]++] = index;
                });
            if (pass == 0)
            {
                for (size_t cell = 1; cell < m_Starts.size(); ++cell)
                    m_Starts[cell] += m_Starts[cell - 1];
                // The total can exceed the number of candidates, since a shape is listed in every
                // cell its box covers.
                m_Items.resize(m_Starts.back());
            }
        }
    }

    // Calls visit with the index of each candidate whose cells the box touches, once each.
    template <class Visit>
    void ForEachNear(const MinMaxAABB& box, Visit&& visit)
    {
        // A new visit number makes all stamps stale at once, with no clearing. Stamps start at 0
        // and the first visit is 1, so nothing looks visited at the start; a batch has at most
        // INT_MAX segments, too few to wrap the counter. Because of this state a grid serves one
        // lookup at a time.
        ++m_Visit;
        ForEachCell(box, [&](size_t cell) {
            for (uint32_t item = m_Starts[cell]; item < m_Starts[cell + 1]; ++item)
            {
                const uint32_t index = m_Items[item];
                // Already met through another cell that both boxes touch.
                if (m_Stamps[index] == m_Visit)
                    continue;
                m_Stamps[index] = m_Visit;
                visit(index);
            }
        });
    }

private:
    static constexpr int kMaxCellsPerAxis = 16;

    int CellOf(int axis, float value) const
    {
        const float offset = (value - m_Bounds.m_Min[axis]) * m_Scale[axis];
        // The clamp comes before the conversion, as turning an out-of-range float into an int is
        // undefined. With bounds 0 to 10 and 5 cells the scale is 0.5: value 3 gives 1.5 and cell
        // 1, while the upper edge 10 gives 5 and is pulled back to cell 4.
        return std::clamp(int(std::clamp(offset, 0.0f, float(m_Cells[axis] - 1))), 0, m_Cells[axis] - 1);
    }
    template <class Visit>
    void ForEachCell(const MinMaxAABB& box, Visit&& visit) const
    {
        int low[3], high[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // A box wholly outside the bounds visits nothing; without this test the clamping in
            // CellOf would place it in the border cells.
            if (box.m_Max[axis] < m_Bounds.m_Min[axis] || box.m_Min[axis] > m_Bounds.m_Max[axis])
                return;
            low[axis] = CellOf(axis, box.m_Min[axis]);
            high[axis] = CellOf(axis, box.m_Max[axis]);
        }
        for (int z = low[2]; z <= high[2]; ++z)
            for (int y = low[1]; y <= high[1]; ++y)
                for (int x = low[0]; x <= high[0]; ++x)
                    visit(size_t((z * m_Cells[1] + y) * m_Cells[0] + x));
    }

    MinMaxAABB m_Bounds;
    int m_Cells[3] = {1, 1, 1};
    float m_Scale[3] = {0, 0, 0};
    std::vector<uint32_t> m_Starts; // the first item of each cell, and one past the last cell's
    // Candidate indices grouped by cell; those of one cell run from m_Starts[cell] up to, not
    // including, m_Starts[cell + 1].
    std::vector<uint32_t> m_Items;
    std::vector<uint32_t> m_Stamps; // the visit that last met each candidate
    uint32_t m_Visit = 0;
};

// The body a hit belongs to: the collider's rigid body, else the collider.
int32_t BodyInstanceID(const Collider& collider)
{
    const Rigidbody* body = collider.GetAttachedRigidbody();
    return body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}

bool IsFiniteSegment(const BatchedRaycast& segment)
{
    // One NaN or infinite end would spoil the box shared by the whole batch, so such segments are
    // left out of both the gathering and the casting.
    return IsFiniteVector(segment.from) && IsFiniteVector(segment.to);
}
}

bool PhysicsKitRaycast::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                uint32_t layerMask, RayHit& hit)
{
    const PhysicsManager* manager = PeekPhysicsManager();
    if (manager == nullptr)
        return false;
    RaycastHit found;
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        // On a miss the function leaves here, with the caller's hit untouched.
        if (!manager->RaycastClosest(Ray(origin, direction), maxDistance, found, layerMask))
            return false;
    }
    hit.point = found.point;
    hit.normal = found.normal;
    hit.colliderInstanceID = found.collider != nullptr ? found.collider->GetInstanceID() : 0;
    return true;
}

int PhysicsKitRaycast::BatchRaycast(const BatchedRaycast* segments, int count, BatchedRaycastHit* hits,
                                    uint32_t layerMask, bool staticOnly)
{
    // The hits array needs room for count entries, since each segment can add one.
    if (segments == nullptr || hits == nullptr || count <= 0)
        return 0;
    // The whole query under the lock: gathering walks the broad phase as much as the casts do.
    std::lock_guard<std::mutex> hold(m_Lock);
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr)
        return 0;
    // The shapes found are read below: no step may move them meanwhile.
    std::lock_guard<std::recursive_mutex> holdScene(scene->GetQueryMutex());
    MinMaxAABB all;
    for (int i = 0; i < count; ++i)
    {
        if (!IsFiniteSegment(segments[i]))
            continue;
        all.Encapsulate(segments[i].from);
        all.Encapsulate(segments[i].to);
    }
    // Still inverted when no segment had finite ends. Written as a negation so that a NaN also
    // ends the query.
    if (!(all.m_Min.x <= all.m_Max.x))
        return 0;
    all = Grown(all);
    const PhysicsKit::Bounds query{ToKit(all.m_Min), ToKit(all.m_Max)};
    const PhysicsKit::ShapesType kind = staticOnly ? PhysicsKit::kStaticShapes : PhysicsKit::kAllShapes;
    std::vector<PhysicsKit::Shape*> shapes(kInitialCandidates);
    // The count returned may exceed the buffer. With 300 overlapping shapes the first call reports
    // 300 against 256 places, the buffer grows to 300 and the query runs again; the scene mutex is
    // held across both calls.
    uint32_t found = scene->OverlapAABBShapes(query, kind, uint32_t(shapes.size()), shapes.data(), layerMask);
    if (found > shapes.size())
    {
        shapes.resize(found);
        found = scene->OverlapAABBShapes(query, kind, found, shapes.data(), layerMask);
    }
    if (found == 0)
        return 0;
    std::vector<Candidate> candidates;
    candidates.reserve(found);
    for (uint32_t i = 0; i < found && i < shapes.size(); ++i)
    {
        PhysicsKit::Bounds bounds;
        shapes[i]->GetWorldBounds(bounds);
        const MinMaxAABB box(Vector3f(bounds.min.x, bounds.min.y, bounds.min.z),
                             Vector3f(bounds.max.x, bounds.max.y, bounds.max.z));
        candidates.push_back(Candidate{shapes[i], Grown(box)});
    }

    CandidateGrid grid(candidates);
    int written = 0;
    for (int index = 0; index < count; ++index)
    {
        const BatchedRaycast& segment = segments[index];
        if (!IsFiniteSegment(segment))
            continue;
        MinMaxAABB segmentBox;
        segmentBox.Encapsulate(segment.from);
        segmentBox.Encapsulate(segment.to);
        const Vector3f along = segment.to - segment.from;
        const float length = Magnitude(along);
        // The negated test also rejects NaN. The second test is needed because finite ends can lie
        // so far apart that their difference or its square overflows.
        if (!(length > kShortestSegment) || !PhysicsKit::IsUsableValue(length))
            continue;
        const Vector3f direction = along / length;
        // The ray's box, to skip candidates it cannot reach.
        const Vector3f half = along * 0.5f;
        // Half extents around the midpoint: a segment from (0, 0, 0) to (4, 0, 0) has half 2 in x,
        // so its box runs from about -0.00001 to 4.00001 there and 0.00001 to either side in y and
        // z.
        const Vector3f reach = Abs(half) + Vector3f(kBoxGrowth, kBoxGrowth, kBoxGrowth);
        const Vector3f middle = segment.from + half;
        const MinMaxAABB rayBox(middle - reach, middle + reach);
        // Infinity doubles as the sign that nothing was hit. Squared distances order hits just as
        // distances do and save the root.
        float bestSquared = std::numeric_limits<float>::infinity();
        BatchedRaycastHit best{};
        grid.ForEachNear(segmentBox, [&](uint32_t candidateIndex) {
            const Candidate& candidate = candidates[candidateIndex];
            // Sharing a cell means being near, not touching, so the boxes are compared before the
            // costlier cast.
            if (!Overlaps(candidate.box, segmentBox) || !Overlaps(candidate.box, rayBox))
                return;
            PhysicsKit::RaycastHit hit;
            // Passing the length ends the cast at the segment's far end, which relies on the
            // direction being of unit length.
            if (!candidate.shape->Raycast(ToKit(segment.from), ToKit(direction), length,
                                          PhysicsKit::kRaycastImpact | PhysicsKit::kRaycastNormal, hit))
                return;
            const Vector3f point(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z);
            const float squared = SqrMagnitude(point - segment.from);
            const auto* collider = static_cast<const Collider*>(candidate.shape->userData);
            // Must come before the best distance is updated: a trigger in front would otherwise
            // hide the solid shape behind it. At equal distance the shape met first stays.
            if (!(squared < bestSquared) || collider == nullptr || collider->GetIsTrigger())
                return;
            bestSquared = squared;
            // The segment's index goes into the hit because entries are packed: if segments 0 and
            // 2 hit, they fill places 0 and 1.
            best = BatchedRaycastHit{index, point, Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z),
                                     collider->GetInstanceID(), BodyInstanceID(*collider)};
        });
        if (bestSquared != std::numeric_limits<float>::infinity())
            hits[written++] = best;
    }
    return written;
}

void CreatePhysicsRaycast()
{
    // Calling this twice does not make a second service.
    if (s_Service == nullptr)
        s_Service = OVRIN_NEW(PhysicsKitRaycast, kMemPhysics)();
    SetIRaycast(s_Service);
}

void DestroyPhysicsRaycast()
{
    // Withdrawn before it is deleted, and left alone if some other service has taken its place.
    if (GetIRaycast() == s_Service)
        SetIRaycast(nullptr);
    OVRIN_DELETE(s_Service, kMemPhysics);
    s_Service = nullptr;
}
