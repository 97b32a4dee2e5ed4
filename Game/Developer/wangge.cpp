#include "Game/Developer/wangge.tav.h"

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/Renderer.h"

namespace gamedeveloper
{
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

void wangge::Start()
{
    Object_Scene = New<ovrinengine::GameObject>(get_gameObject()->get_name());
    Ref<ovrinengine::MeshFilter> filter = ovrinengine::ComponentAs<ovrinengine::MeshFilter>(
        Object_Scene->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    Ref<ovrinengine::MeshRenderer> renderer = ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(
        Object_Scene->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    _trailMesh = New<ovrinengine::Mesh>();
    _trailMesh->set_name(corlib::Concat(get_gameObject()->get_name(), u"TrailMesh"_managed));
    if (Object::op_Implicit(filter))
        filter->set_mesh(_trailMesh);
    if (Object::op_Implicit(renderer))
        renderer->set_material(_material);
    Setpos();
}

void wangge::Setpos()
{
    if (Object::op_Implicit(_base))
        v_base = _base->get_position();
    if (Object::op_Implicit(_tip))
        v_tip = _tip->get_position();
    SetMeshvertices();
}

void wangge::SetMeshvertices()
{
    const int32_t n = pos;
    if (n <= 2 || _trailMesh.Get() == nullptr)
        return;
    const Vector3 d{Dis, 0, 0};
    const Vector3 step{(v_base.x - v_tip.x) / float(n), (v_base.y - v_tip.y) / float(n), (v_base.z - v_tip.z) / float(n)};
    auto vertices = ArrayOf<Vector3>::New(2 * n);
    auto uvs = ArrayOf<Vector2>::New(2 * n);
    auto triangles = ArrayOf<int32_t>::New(6 * n - 6);
    for (int32_t k = 0; k < n; ++k)
    {
        const Vector3 along{v_base.x - float(k) * step.x, v_base.y - float(k) * step.y, v_base.z - float(k) * step.z};
        vertices->Data()[2 * k] = Vector3::op_Addition(along, d);
        vertices->Data()[2 * k + 1] = Vector3::op_Subtraction(along, d);
        uvs->Data()[2 * k] = Vector2{0, float(k) / float(n)};
        uvs->Data()[2 * k + 1] = Vector2{1, float(k) / float(n)};
        if (k == 0)
            continue;
        int32_t* at = triangles->Data() + 6 * (k - 1);
        const int32_t quad[] = {2 * k - 2, 2 * k - 1, 2 * k, 2 * k + 1, 2 * k, 2 * k - 1};
        for (int32_t i = 0; i < 6; ++i)
            at[i] = quad[i];
    }
    _trailMesh->Clear();
    _trailMesh->set_vertices(vertices);
    _trailMesh->set_uv(uvs);
    _trailMesh->set_triangles(triangles);
    _trailMesh->RecalculateNormals();
}
}
