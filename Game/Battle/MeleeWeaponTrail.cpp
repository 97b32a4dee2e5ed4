/*
 * Draws a ribbon behind a moving weapon by sampling its position over time and rebuilding a mesh
 * from the samples. Start makes a separate trail object and its mesh. Each Update then runs the
 * emit timer, adds or moves a sample, drops the expired ones and hands the rest to BuildStrip. The
 * list _points is shared by all these steps and runs from the oldest sample to the newest, an
 * order that the strip's texture and triangles rely on.
 */
#include "Game/Battle/MeleeWeaponTrail.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Math/Mathf.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Renderer.tav.h"

#include <algorithm>
#include <cmath>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector3;

namespace
{
// The value of a gradient of count entries at life fraction t: between the entries around
// t (count - 1), as the trail's colours and widths are read.
template <class Value, class Lerp>
Value Gradient(const Value* values, int32_t count, float t, Lerp lerp)
{
    // With three entries and t = 0.25, c is 0.5: the result lies halfway between entries 0 and 1.
    const float c = t * float(count - 1);
    const int32_t last = count - 1;
    const int32_t lo = std::clamp(int32_t(std::floor(c)), 0, last);
    // The inner clamp lifts hi to at least 1, so at t = 0, where floor and ceil both give 0, the
    // two entries still differ and the factor is 0.
    const int32_t hi = std::clamp(std::clamp(int32_t(std::ceil(c)), 1, last), 0, last);
    return lerp(values[lo], values[hi], ovrinengine::Mathf::InverseLerp(float(lo), float(hi), c));
}
}

void MeleeWeaponTrail::set_Emit(bool value)
{
    _emit = value;
}

int32_t MeleeWeaponTrail::get_pointCount()
{
    return _points->Count();
}

Ref<MeleeWeaponTrail::Point> MeleeWeaponTrail::GetPoint(int32_t index)
{
    return _points->Get(index);
}

Ref<ovrinengine::Mesh> MeleeWeaponTrail::get_trailMesh()
{
    return _trailMesh;
}

ArrayRef<Vector3> MeleeWeaponTrail::get_stripVertices()
{
    return _stripVertices;
}

ArrayRef<ovrinengine::Vector2> MeleeWeaponTrail::get_stripUVs()
{
    return _stripUVs;
}

ArrayRef<int32_t> MeleeWeaponTrail::get_stripTriangles()
{
    return _stripTriangles;
}

Ref<ovrinengine::Transform> MeleeWeaponTrail::Anchor()
{
    // Without a tip transform the samples follow this object's own transform.
    return Object::op_Implicit(_base_tip) ? Ref<ovrinengine::Transform>(_base_tip) : get_transform();
}

void MeleeWeaponTrail::Start()
{
    _lastPosition = get_transform()->get_position();
    _o = New<ovrinengine::GameObject>(u"Trail"_managed);
    // The strip's vertices are world positions, so the trail object has no parent and an identity
    // transform. Any offset, turn or scale here would be applied on top of them.
    _o->get_transform()->SetParent(nullptr);
    _o->get_transform()->set_position(Vector3{0.0f, 0.0f, 0.0f});
    _o->get_transform()->set_rotation(ovrinengine::Quaternion::get_identity());
    _o->get_transform()->set_localScale(Vector3{1.0f, 1.0f, 1.0f});
    Ref<ovrinengine::MeshFilter> filter =
        ovrinengine::ComponentAs<ovrinengine::MeshFilter>(_o->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    Ref<ovrinengine::MeshRenderer> renderer =
        ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(_o->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    if (Object::op_Implicit(renderer))
        renderer->set_material(_material);
    _trailMesh = New<ovrinengine::Mesh>();
    _trailMesh->set_name(corlib::Concat(get_gameObject()->get_name(), u"TrailMesh"_managed));
    if (Object::op_Implicit(filter))
        filter->set_mesh(_trailMesh);
}

void MeleeWeaponTrail::OnDisable()
{
    // The trail object is not a child of this one and would otherwise stay in the scene.
    if (Object::op_Implicit(_o))
        Object::Destroy(_o);
}

// Drags the newest sample along to the anchor and needs at least one sample. Its timeCreated and
// _lastPosition stay unchanged, so the sample keeps ageing and the distance keeps building up from
// the last added one.
void MeleeWeaponTrail::MoveLastPoint()
{
    const Vector3 anchor = Anchor()->get_position();
    Ref<Point> last = _points->Get(_points->Count() - 1);
    last->basePosition = Vector3::op_Addition(anchor, jianjuli);
    last->tipPosition = Vector3::op_Addition(anchor, Addjuli);
}

void MeleeWeaponTrail::AddPoint()
{
    const Vector3 anchor = Anchor()->get_position();
    auto point = New<Point>();
    // Both offsets are added in world axes, so they do not turn with the weapon.
    point->basePosition = Vector3::op_Addition(anchor, jianjuli);
    point->tipPosition = Vector3::op_Addition(anchor, Addjuli);
    point->timeCreated = ovrinengine::Time::get_time();
    _points->Add(point);
    // This is the object's own position, not the anchor's, because Update measures the distance
    // moved with the same transform.
    _lastPosition = get_transform()->get_position();
}

void MeleeWeaponTrail::Update()
{
    // An _emitTime of 0 means no time limit, so the countdown is skipped.
    if (_emit && _emitTime != 0.0f)
    {
        _emitTime -= ovrinengine::Time::get_deltaTime();
        // A countdown that lands exactly on 0 would read as unlimited from the next frame on, so
        // it is pushed below 0 to end the emission.
        if (_emitTime == 0.0f)
            _emitTime = -1.0f;
        if (_emitTime < 0.0f)
            _emit = false;
    }
    // The object goes only after its last sample has expired, which lets the ribbon fade out
    // first.
    if (!_emit && _points->Count() == 0 && _autoDestruct)
    {
        if (Object::op_Implicit(_o))
            Object::Destroy(_o);
        Object::Destroy(get_gameObject());
    }
    // Without a main camera no sample is added or expired and the mesh stays as it is, though the
    // emit timer above has already run.
    if (!Object::op_Implicit(ovrinengine::Camera::get_main()))
        return;
    const float moved = Vector3::Distance(_lastPosition, get_transform()->get_position());
    if (_emit)
    {
        const int32_t count = _points->Count();
        if (moved > _minVertexDistance)
        {
            // The angle test needs two segments, hence three samples; with fewer, a new one is
            // always added. Past _maxVertexDistance one is added even on a straight path.
            bool add = count < 3 || moved > _maxVertexDistance;
            if (!add)
            {
                // Compares the directions of the last two tip segments, so curves get more samples
                // than straight stretches.
                const Vector3 older = Vector3::op_Subtraction(_points->Get(count - 2)->tipPosition, _points->Get(count - 3)->tipPosition);
                const Vector3 newer = Vector3::op_Subtraction(_points->Get(count - 1)->tipPosition, _points->Get(count - 2)->tipPosition);
                add = Vector3::Angle(older, newer) > _maxAngle;
            }
            if (add)
                AddPoint();
            else
                MoveLastPoint();
        }
        else if (count > 0)
            MoveLastPoint();
    }
    // True just on the frame when emission stops, so one sample is marked for each stop.
    if (!_emit && _lastFrameEmit && _points->Count() > 0)
        _points->Get(_points->Count() - 1)->lineBreak = true;
    // Stored after the test above, which needs the previous frame's value.
    _lastFrameEmit = _emit;
    const float now = ovrinengine::Time::get_time();
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int32_t i = _points->Count() - 1; i >= 0; --i)
        if (now - _points->Get(i)->timeCreated > _lifeTime)
            _points->RemoveAt(i);
    if (!Object::op_Implicit(_trailMesh))
        return;
    // A single sample spans no area. The mesh is cleared so that the last strip does not stay on
    // screen.
    if (_points->Count() < 2)
    {
        _trailMesh->Clear();
        return;
    }
    BuildStrip();
}

void MeleeWeaponTrail::BuildStrip()
{
    const int32_t n = _points->Count();
    // The arrays are reused while the sample count holds. They go to the mesh whole, so their
    // lengths must fit exactly: three samples take 6 vertices and 12 indices. All four are sized
    // together, so checking one is enough.
    if (!_stripVertices || _stripVertices->Length() != 2 * n)
    {
        _stripVertices = ArrayOf<Vector3>::New(2 * n);
        _stripColors = ArrayOf<ovrinengine::Color>::New(2 * n);
        _stripUVs = ArrayOf<ovrinengine::Vector2>::New(2 * n);
        _stripTriangles = ArrayOf<int32_t>::New(6 * (n - 1));
    }
    Vector3* vertices = _stripVertices->Data();
    ovrinengine::Color* colors = _stripColors->Data();
    ovrinengine::Vector2* uvs = _stripUVs->Data();
    const float now = ovrinengine::Time::get_time();
    for (int32_t i = 0; i < n; ++i)
    {
        Ref<Point> point = _points->Get(i);
        // Age as a share of the lifetime: 0 for a new sample, at most 1 because Update has just
        // removed older ones.
        const float t = (now - point->timeCreated) / _lifeTime;
        ovrinengine::Color color = ovrinengine::Color::Lerp(ovrinengine::Color::get_white(), ovrinengine::Color{1.0f, 1.0f, 1.0f, 0.0f}, t);
        if (_colors && _colors->Length() > 0)
            color = Gradient(_colors->Data(), _colors->Length(), t,
                             [](ovrinengine::Color a, ovrinengine::Color b, float f) { return ovrinengine::Color::Lerp(a, b, f); });
        float halfWidth = 0.0f;
        // The size widens the strip in proportion to its base-to-tip length. A size of 1 adds half
        // that length at each end, doubling the width; 0 leaves it as sampled.
        if (_sizes && _sizes->Length() > 0)
            halfWidth = Gradient(_sizes->Data(), _sizes->Length(), t,
                                 [](float a, float b, float f) { return ovrinengine::Mathf::Lerp(a, b, f); }) * 0.5f;
        const Vector3 along = Vector3::op_Subtraction(point->tipPosition, point->basePosition);
        vertices[2 * i] = Vector3::op_Subtraction(point->basePosition, Vector3::op_Multiply(along, halfWidth));
        vertices[2 * i + 1] = Vector3::op_Addition(point->tipPosition, Vector3::op_Multiply(along, halfWidth));
        colors[2 * i] = color;
        colors[2 * i + 1] = color;
        // The texture runs from the oldest sample to the newest, its whole width.
        const float u = float(i) / float(n - 1);
        uvs[2 * i] = ovrinengine::Vector2{u, 0.0f};
        uvs[2 * i + 1] = ovrinengine::Vector2{u, 1.0f};
        if (i == 0)
            continue;
        // Joins this sample to the previous one with two triangles: for i = 1 they are 0, 1, 2 and
        // 3, 2, 1.
        int32_t* triangle = _stripTriangles->Data() + 6 * (i - 1);
        triangle[0] = 2 * i - 2;
        triangle[1] = 2 * i - 1;
        triangle[2] = 2 * i;
        triangle[3] = 2 * i + 1;
        triangle[4] = 2 * i;
        triangle[5] = 2 * i - 1;
    }
    // Cleared first, because the old triangles may point past the end of a shorter vertex array.
    _trailMesh->Clear();
    _trailMesh->set_vertices(_stripVertices);
    _trailMesh->set_colors(_stripColors);
    _trailMesh->set_uv(_stripUVs);
    _trailMesh->set_triangles(_stripTriangles);
}
}
