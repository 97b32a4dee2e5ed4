#include "Game/Battle/CSprite2DAnim.tav.h"

#include "Game/Battle/EffectShader.h"
#include "Game/Battle/GameTime.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Material.h"
#include "Managed/Engine/Rendering/Renderer.h"
#include "Managed/Engine/Rendering/Texture.h"
#include "Managed/UIKit/KitLookups.h"

#include <algorithm>
#include <cmath>

namespace gamebattle
{
using ovrinengine::Object;

int32_t CSprite2DAnim::FrameCount()
{
    // A sheet of no set count shows all its cells (a prefab that never made its quad included).
    return spriteCount >= 1 ? spriteCount : std::max(1, uvAnimationTileX * uvAnimationTileY);
}

float CSprite2DAnim::OnInitBody(bool loop, float duration)
{
    mLoop = loop;
    if (loop)
        return duration;
    return spriteCount > 0 && mFPS > 0 ? float(spriteCount) / float(mFPS) : duration;
}

void CSprite2DAnim::OnInitBuffBody(int32_t n)
{
    mLoop = n > 0;
}

float CSprite2DAnim::GetTime()
{
    return index / float(FrameCount());
}

void CSprite2DAnim::Onfangxiang()
{
    get_transform()->set_localScale(mPosBegin.x - mPosEnd.x <= 0.0f ? ovrinengine::Vector3{1.0f, 1.0f, 1.0f}
                                                                     : ovrinengine::Vector3{-1.0f, 1.0f, 1.0f});
}

ovrinengine::Vector2 CSprite2DAnim::FrameOffset()
{
    const int32_t columns = std::max(1, uvAnimationTileX);
    const float column = std::floor(std::fmod(index, float(columns)));
    const float row = std::floor(index / float(columns));
    // Rows count from the top of the texture.
    return ovrinengine::Vector2{size.x * column, 1.0f - size.y - row * size.y};
}

void CSprite2DAnim::Awake()
{
    size = ovrinengine::Vector2{1.0f / float(std::max(1, uvAnimationTileX)), 1.0f / float(std::max(1, uvAnimationTileY))};
    MyTransform = get_transform();
    Onfangxiang();
    // A prefab of the game's content carries its sheet but no quad (the content bakes no meshes):
    // the quad is made here, once.
    if (!Object::op_Implicit(newEffect) && Object::op_Implicit(Maintexture))
    {
        shader = EffectSheetShader();
        CreateParticle();
        return;
    }
    if (Object::op_Implicit(spriteSheetMaterial))
        return;
    if (!Object::op_Implicit(shader))
        shader = EffectSheetShader();
    if (!Object::op_Implicit(shader))
        return;
    spriteSheetMaterial = New<ovrinengine::Material>(shader);
    spriteSheetMaterial->set_mainTexture(Maintexture);
    if (Object::op_Implicit(newEffect))
        if (Ref<ovrinengine::Renderer> renderer = newEffect->get_renderer(); Object::op_Implicit(renderer))
            renderer->set_material(spriteSheetMaterial);
}

void CSprite2DAnim::Start()
{
}

void CSprite2DAnim::Update()
{
    index += float(mFPS) * std::min(GameTime::get_deltaTime(), kLongestFrame);
    if (index >= float(FrameCount()))
    {
        if (!mLoop)
        {
            Object::Destroy(get_gameObject());
            return;
        }
        index = 0.0f;
    }
    if (!Object::op_Implicit(newEffect))
        return;
    Ref<ovrinengine::Renderer> renderer = newEffect->get_renderer();
    if (!Object::op_Implicit(renderer) || !Object::op_Implicit(renderer->get_material()))
        return;
    renderer->get_material()->set_mainTextureOffset(FrameOffset());
    renderer->get_material()->set_mainTextureScale(size);
}

void CSprite2DAnim::CreatTeat()
{
    shader = EffectSheetShader();
    CreateParticle();
    if (!Object::op_Implicit(newEffect))
        return;
    Ref<ovrinengine::Renderer> renderer = newEffect->get_renderer();
    if (!Object::op_Implicit(renderer) || !Object::op_Implicit(renderer->get_sharedMaterial()))
        return;
    renderer->get_sharedMaterial()->set_mainTextureOffset(FrameOffset());
    renderer->get_sharedMaterial()->set_mainTextureScale(size);
}

void CSprite2DAnim::CreateParticle()
{
    if (!Object::op_Implicit(newEffect))
    {
        newEffect = New<ovrinengine::GameObject>(get_gameObject()->get_name());
        newEffect->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>());
        newEffect->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>());
    }
    mesh = New<ovrinengine::Mesh>();
    if (Ref<ovrinengine::MeshFilter> filter = uikit::ComponentOf<ovrinengine::MeshFilter>(newEffect->get_transform());
        Object::op_Implicit(filter))
        filter->set_mesh(mesh);
    const int32_t columns = std::max(1, uvAnimationTileX);
    const int32_t rows = std::max(1, uvAnimationTileY);
    const bool textured = Object::op_Implicit(Maintexture);
    Tilex = textured ? float(Maintexture->get_width()) * locaScale / float(columns) : 0.0f;
    Tiley = textured ? float(Maintexture->get_height()) * locaScale / float(rows) : 0.0f;
    auto vertices = ArrayOf<ovrinengine::Vector3>::New(4);
    vertices->Data()[0] = ovrinengine::Vector3{-Tilex, -Tiley, 0.0f};
    vertices->Data()[1] = ovrinengine::Vector3{-Tilex, Tiley, 0.0f};
    vertices->Data()[2] = ovrinengine::Vector3{Tilex, Tiley, 0.0f};
    vertices->Data()[3] = ovrinengine::Vector3{Tilex, -Tiley, 0.0f};
    auto triangles = ArrayOf<int32_t>::New(6);
    const int32_t quad[] = {0, 1, 2, 2, 3, 0};
    std::copy(std::begin(quad), std::end(quad), triangles->Data());
    auto uvs = ArrayOf<ovrinengine::Vector2>::New(4);
    uvs->Data()[0] = ovrinengine::Vector2{1.0f, 0.0f};
    uvs->Data()[1] = ovrinengine::Vector2{1.0f, 1.0f};
    uvs->Data()[2] = ovrinengine::Vector2{0.0f, 1.0f};
    uvs->Data()[3] = ovrinengine::Vector2{0.0f, 0.0f};
    mesh->set_vertices(vertices);
    mesh->set_triangles(triangles);
    mesh->set_uv(uvs);
    mesh->RecalculateNormals();
    if (!Object::op_Implicit(spriteSheetMaterial) && Object::op_Implicit(shader))
        spriteSheetMaterial = New<ovrinengine::Material>(shader);
    else if (Object::op_Implicit(spriteSheetMaterial) && Object::op_Implicit(shader))
        spriteSheetMaterial->set_shader(shader);
    if (Ref<ovrinengine::Renderer> renderer = newEffect->get_renderer(); Object::op_Implicit(renderer))
    {
        renderer->set_material(spriteSheetMaterial);
        if (Object::op_Implicit(renderer->get_material()))
            renderer->get_material()->set_mainTexture(Maintexture);
    }
    size = ovrinengine::Vector2{1.0f / float(columns), 1.0f / float(rows)};
    if (spriteCount < 1)
        spriteCount = columns * rows;
    newEffect->get_transform()->set_parent(get_transform());
    newEffect->get_transform()->set_localPosition(mPos);
}
}
