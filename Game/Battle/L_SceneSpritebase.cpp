/*
 * Builds one background layer as a single textured quad and lets callers tint and shift it
 * afterwards. CreatBackground picks the half sizes, makes a child object with a mesh filter and a
 * renderer, and leaves that renderer disabled. The object and renderer it stores are what the
 * remaining methods work on, so they do nothing, or return null, until it has run.
 */
#include "Game/Battle/L_SceneSpritebase.tav.h"

#include "Game/Battle/EffectShader.h"

#include "Managed/Engine/EngineAssembly.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Mesh.h"
#include "Managed/Engine/Rendering/Renderer.h"

#include <algorithm>
#include <iterator>

namespace gamebattle
{
using ovrinengine::Object;
using ovrinengine::Vector2;
using ovrinengine::Vector3;

namespace
{
// The scroll between two waves is one section: half a wide layer, a third of a narrow one.
constexpr int32_t kWideSection = 512;
constexpr int32_t kNarrowSection = 256;
}

// With Is_Beforeandafter set, a num below 1 keeps the Tilex and Tiley already stored and still
// builds a quad. Without it, a num of 0 or less builds nothing, and Object_Scene stays as it was.
void L_SceneSpritebase::CreatBackground(int32_t num)
{
    if (Is_Beforeandafter)
    {
        if (num == 1)
        {
            // Tilex and Tiley are half sizes, doubled when the vertices are laid out: a Tiley of
            // 320 makes a quad 640 high.
            Tilex = q_X * 0.5f;
            Tiley = 320;
        }
        else if (num >= 2)
        {
            Tilex = q_X;
            Tiley = 320;
        }
    }
    else
    {
        if (num <= 0)
            return;
        Tilex = H_X;
        Tiley = 128;
    }
    Object_Scene = New<ovrinengine::GameObject>(u"_BGTime"_managed);
    Ref<ovrinengine::MeshFilter> filter = ovrinengine::ComponentAs<ovrinengine::MeshFilter>(
        Object_Scene->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    meshRender = ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(
        Object_Scene->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    mesh = New<ovrinengine::Mesh>();

    // The top-left corner at the origin, the quad reaching right and down.
    auto vertices = ArrayOf<Vector3>::New(4);
    // The corners go bottom left, top left, top right, bottom right. The texture coordinates below
    // follow the same order and must change with it.
    vertices->Data()[0] = Vector3{0, -2 * Tiley, 0};
    vertices->Data()[1] = Vector3{0, 0, 0};
    vertices->Data()[2] = Vector3{2 * Tilex, 0, 0};
    vertices->Data()[3] = Vector3{2 * Tilex, -2 * Tiley, 0};
    auto triangles = ArrayOf<int32_t>::New(6);
    // Two triangles share the diagonal from corner 0 to corner 2, both wound the same way, so they
    // face the same side.
    const int32_t order[] = {0, 1, 2, 2, 3, 0};
    std::copy(std::begin(order), std::end(order), triangles->Data());
    auto uvs = ArrayOf<Vector2>::New(4);
    uvs->Data()[0] = Vector2{0, 0};
    uvs->Data()[1] = Vector2{0, 1};
    uvs->Data()[2] = Vector2{1, 1};
    uvs->Data()[3] = Vector2{1, 0};
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    if (Object::op_Implicit(filter))
        filter->set_mesh(mesh);
    mesh->set_uv(uvs);
    mesh->RecalculateNormals();
    // A level gives its layers no material: they draw with the effects' tinted shader.
    if (!Object::op_Implicit(spriteSheetMaterial))
        if (Ref<ovrinengine::Shader> shader = EffectSheetShader(); Object::op_Implicit(shader))
            spriteSheetMaterial = New<ovrinengine::Material>(shader);
    if (Object::op_Implicit(meshRender))
    {
        meshRender->set_castShadows(false);
        meshRender->set_receiveShadows(false);
        meshRender->set_material(spriteSheetMaterial);
        if (Ref<ovrinengine::Material> material = meshRender->get_material(); Object::op_Implicit(material))
            material->set_renderQueue(renderQueue);
        // Drawn once its texture arrives: an untextured layer (a narrow map's back layer, a
        // scenery missing from both copies) would cover the field in white.
        meshRender->set_enabled(false);
    }
    Ref<ovrinengine::Transform> at = Object_Scene->get_transform();
    // The parent is set before the local position, so the zero offset is measured from this
    // object.
    at->set_parent(get_transform());
    at->set_localPosition(Vector3{0, 0, 0});
}

// A destroyed object comes back as a null reference, so callers need just a null test.
Ref<ovrinengine::GameObject> L_SceneSpritebase::GetObject_Scene()
{
    return Object::op_Implicit(Object_Scene) ? Ref<ovrinengine::GameObject>(Object_Scene) : Ref<ovrinengine::GameObject>();
}

void L_SceneSpritebase::OnSetcolour(ovrinengine::Color color)
{
    if (!Object::op_Implicit(Object_Scene) || !Object::op_Implicit(meshRender))
        return;
    if (Ref<ovrinengine::Material> material = meshRender->get_material(); Object::op_Implicit(material))
        material->SetColor(u"_TintColor"_managed, color);
}

void L_SceneSpritebase::SetStartpos(int32_t n)
{
    if (!Object::op_Implicit(Object_Scene))
        return;
    const int32_t section = Is_Beforeandafter ? kWideSection : kNarrowSection;
    // Wave 1 sits at 0 and later ones move the layer left: n = 3 gives -1024 with wide sections
    // and -512 with narrow ones.
    Object_Scene->get_transform()->set_localPosition(Vector3{float(-(n - 1) * section), 0, 0});
}
}
