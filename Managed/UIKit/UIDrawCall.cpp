#include "Managed/UIKit/UIDrawCall.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <cmath>

namespace uikit
{
using ovrinengine::Object;

namespace
{
// Released calls kept, inactive, for the next calls made: a screen opened after another closed takes
// their objects and meshes instead of making new ones. Their material copies go with the release, so
// that a closed screen's textures are not held. Never destroyed: the collector may be gone when
// statics are.
constexpr size_t kKeptCalls = 64;

tavrec::gc::ScannedVector<Ref<UIDrawCall>>& KeptCalls()
{
    static auto* calls = new tavrec::gc::ScannedVector<Ref<UIDrawCall>>();
    return *calls;
}

// One move along an axis, as two widgets' poses give it: each pose is read through world space, so
// widgets moved together differ in the last bits of where they went (of their places' size).
bool SameMove(float moved, float other, float now, float drawn)
{
    return std::fabs(moved - other) <= 1e-5f * (1.0f + std::fabs(now) + std::fabs(drawn));
}

// The mesh's vertex count read on the engine's mesh: asked of every moved call every frame, where
// the managed property's call was most of the question. A mesh destroyed from outside is asked
// through the property, which answers for it as before.
int32_t VertexCountOf(Ref<ovrinengine::Mesh> mesh)
{
    if (const ::Mesh* native = ScriptingWrapperTo<::Mesh>(ToScriptingObject(mesh.Get())))
        return int32_t(native->GetVertexCount());
    return mesh->get_vertexCount();
}
}

void UIDrawCall::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIDrawCall>>>();
}

int32_t UIDrawCall::get_renderQueue()
{
    return mRenderQueue;
}

void UIDrawCall::set_renderQueue(int32_t value)
{
    mRenderQueue = value;
    if (Object::op_Implicit(mDynamicMat))
        mDynamicMat->set_renderQueue(value);
}

Ref<ovrinengine::Material> UIDrawCall::get_baseMaterial()
{
    return mMaterial;
}

Ref<ovrinengine::Material> UIDrawCall::get_dynamicMaterial()
{
    return mDynamicMat;
}

bool UIDrawCall::get_isClipped()
{
    return mClipped;
}

int32_t UIDrawCall::get_vertexCount()
{
    return Object::op_Implicit(mMesh) ? mMesh->get_vertexCount() : 0;
}

int32_t UIDrawCall::get_triangleCount()
{
    return get_vertexCount() / 2;
}

Ref<UIDrawCall> UIDrawCall::Create(Ref<UIPanel> owner, int32_t index)
{
    StringRef name = corlib::Concat(u"_UIDrawCall "_managed, owner->get_name(), u" "_managed, index);
    for (auto& kept = KeptCalls(); !kept.empty();)
    {
        Ref<UIDrawCall> call = kept.back();
        kept.pop_back();
        // Destroyed while kept (a scene unloaded).
        if (!Object::op_Implicit(call) || !Object::op_Implicit(call->mMesh))
            continue;
        Ref<ovrinengine::GameObject> go = call->get_gameObject();
        go->set_name(name);
        go->set_layer(owner->get_gameObject()->get_layer());
        call->panel = owner;
        list->Add(call);
        call->FollowPanel();
        go->SetActive(true);
        return call;
    }
    auto go = New<ovrinengine::GameObject>(name);
    go->set_hideFlags(ovrinengine::HideFlags::DontSave);
    go->set_layer(owner->get_gameObject()->get_layer());
    go->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>());
    Ref<ovrinengine::MeshRenderer> renderer = ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(
        go->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    Ref<UIDrawCall> call = ovrinengine::ComponentAs<UIDrawCall>(go->AddComponent(ovrinengine::TypeObjectOf<UIDrawCall>()).Get());
    call->panel = owner;
    call->widgets = New<corlib::List<Ref<UIWidget>>>();
    call->mRenderer = renderer;
    if (Object::op_Implicit(renderer))
    {
        renderer->set_castShadows(false);
        renderer->set_receiveShadows(false);
    }
    call->mMesh = New<ovrinengine::Mesh>();
    call->mMesh->set_hideFlags(ovrinengine::HideFlags::DontSave);
    call->mMesh->MarkDynamic();
    Ref<ovrinengine::MeshFilter> filter =
        ovrinengine::ComponentAs<ovrinengine::MeshFilter>(go->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    if (Object::op_Implicit(filter))
        filter->set_sharedMesh(call->mMesh);
    list->Add(call);
    call->FollowPanel();
    return call;
}

void UIDrawCall::Set(Ref<ovrinengine::Material> material, bool clipped, const ovrinengine::Vector4& region,
                     const ovrinengine::Vector2& softness)
{
    if (!ReferenceEquals(material, mMaterial) || clipped != mClipped || !Object::op_Implicit(mDynamicMat))
    {
        if (Object::op_Implicit(mDynamicMat))
            Object::DestroyImmediate(mDynamicMat);
        mDynamicMat = nullptr;
        mMaterial = material;
        mClipped = clipped;
        if (Object::op_Implicit(material))
        {
            mDynamicMat = New<ovrinengine::Material>(material);
            mDynamicMat->set_hideFlags(ovrinengine::HideFlags::DontSave);
            if (clipped)
            {
                // The clip variant of the material's shader, named after it; none found keeps the
                // shader, which then draws unclipped beyond the dropped quads.
                Ref<ovrinengine::Shader> base = material->get_shader();
                if (Object::op_Implicit(base))
                {
                    Ref<ovrinengine::Shader> clipped =
                        ovrinengine::Shader::Find(corlib::Concat(base->get_name(), u" (SoftClip)"_managed));
                    if (Object::op_Implicit(clipped))
                        mDynamicMat->set_shader(clipped);
                }
            }
            mDynamicMat->set_renderQueue(mRenderQueue);
        }
        if (Object::op_Implicit(mRenderer))
            mRenderer->set_material(mDynamicMat);
    }
    if (clipped && Object::op_Implicit(mDynamicMat))
    {
        // The shader maps the panel-space position into -1..1 across the region and fades the
        // last softness pixels towards each edge.
        const float halfWidth = region.z > 0.0f ? region.z * 0.5f : 1.0f;
        const float halfHeight = region.w > 0.0f ? region.w * 0.5f : 1.0f;
        // A vector property is set as a colour of its four values; the names' IDs are taken once,
        // as a scroll sets the region every frame.
        static const int32_t clipRange = ovrinengine::Shader::PropertyToID(u"_ClipRange0"_managed);
        static const int32_t clipArgs = ovrinengine::Shader::PropertyToID(u"_ClipArgs0"_managed);
        mDynamicMat->SetColor(clipRange, ovrinengine::Color{-region.x / halfWidth, -region.y / halfHeight, 1.0f / halfWidth, 1.0f / halfHeight});
        const float sharp = 1000.0f;
        mDynamicMat->SetColor(clipArgs, ovrinengine::Color{softness.x > 0.0f ? halfWidth / softness.x : sharp,
                                                           softness.y > 0.0f ? halfHeight / softness.y : sharp, 0.0f, 1.0f});
    }
}

bool UIDrawCall::HoldsItsWidgetsGeometry()
{
    // A widget filled again is known without its widgets walked (a thousand recoloured sprites).
    if (mWidgetRefilled || mVertsBuffer.Get() == nullptr)
        return false;
    int32_t count = 0;
    for (int32_t i = 0; i < widgets->Count(); ++i)
        count += widgets->Get(i)->mVertexCount;
    return mVertsBuffer->Length() == count && count != 0 && VertexCountOf(mMesh) == count;
}

bool UIDrawCall::FollowMove()
{
    // The clip shader cuts by the vertices' own positions, which would stay where they were.
    if (!HoldsItsWidgetsGeometry() || !Object::op_Implicit(panel) || panel->get_clipping() != UIPanel::Clipping::None)
        return false;
    ovrinengine::Vector3 offset{};
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = widgets->Get(i);
        const ovrinengine::Matrix4x4& now = widget->mLastPose;
        const ovrinengine::Matrix4x4& drawn = widget->mDrawnPose;
        if (!SameButTranslation(now, drawn))
            return false;
        const ovrinengine::Vector3 moved{now.m03 - drawn.m03, now.m13 - drawn.m13, now.m23 - drawn.m23};
        if (i == 0)
            offset = moved;
        else if (!SameMove(moved.x, offset.x, now.m03, drawn.m03) || !SameMove(moved.y, offset.y, now.m13, drawn.m13) ||
                 !SameMove(moved.z, offset.z, now.m23, drawn.m23))
            return false;
    }
    mFollowOffset = offset;
    return true;
}

bool UIDrawCall::FillPositions()
{
    if (!HoldsItsWidgetsGeometry())
        return false;
    ovrinengine::Vector3* verts = mVertsBuffer->Data();
    int32_t at = 0;
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = widgets->Get(i);
        ovrinengine::Matrix4x4 pose = widget->mLastPose;
        widget->mDrawnPose = pose;
        const ovrinengine::Vector3* from = widget->mVerts->Data();
        for (int32_t v = 0; v < widget->mVertexCount; ++v, ++at)
            verts[at] = pose.MultiplyPoint3x4(from[v]);
    }
    verticesWritten += at;
    mMesh->set_vertices(mVertsBuffer);
    // The count did not change, so setting the vertices kept the old bounds.
    mMesh->RecalculateBounds();
    DropOffset();
    return true;
}

void UIDrawCall::DropOffset()
{
    if (mFollowOffset.x == 0.0f && mFollowOffset.y == 0.0f && mFollowOffset.z == 0.0f)
        return;
    mFollowOffset = ovrinengine::Vector3{};
    FollowPanel();
}

void UIDrawCall::Fill(ListOf<UIWidget> run, float panelAlpha)
{
    mWidgetRefilled = false;
    int32_t count = 0;
    for (int32_t i = 0; i < run->Count(); ++i)
        count += run->Get(i)->mVertexCount;
    // As many vertices as last time: the buffers are written again and the mesh keeps its
    // triangles, which only depend on the count.
    const bool sameCount = mVertsBuffer.Get() != nullptr && mVertsBuffer->Length() == count && count > 0 &&
                           mMesh->get_vertexCount() == count;
    if (!sameCount)
    {
        mVertsBuffer = ArrayOf<ovrinengine::Vector3>::New(count);
        mUVBuffer = ArrayOf<ovrinengine::Vector2>::New(count);
        mColBuffer = ArrayOf<ovrinengine::Color32>::New(count);
    }
    ovrinengine::Vector3* verts = mVertsBuffer->Data();
    ovrinengine::Vector2* uvs = mUVBuffer->Data();
    ovrinengine::Color32* cols = mColBuffer->Data();
    int32_t at = 0;
    // Its own list again (its widgets only moved) is kept as it is.
    const bool same = ReferenceEquals(run, widgets);
    if (!same)
        widgets->Clear();
    for (int32_t i = 0; i < run->Count(); ++i)
    {
        Ref<UIWidget> widget = run->Get(i);
        if (!same)
            widgets->Add(widget);
        widget->drawCall = this;
        ovrinengine::Matrix4x4 pose = widget->mLastPose;
        widget->mDrawnPose = pose;
        const int32_t vertexCount = widget->mVertexCount;
        if (vertexCount == 0)
            continue;
        // Read through plain pointers: the compiler cannot tell the writes below from the
        // widget's members, and would read each again for every vertex.
        const ovrinengine::Vector3* from = widget->mVerts->Data();
        const ovrinengine::Color* quadColours = widget->mCols->Data();
        std::copy_n(widget->mUVs->Data(), vertexCount, uvs + at);
        ovrinengine::Color32 quadColour{};
        for (int32_t v = 0; v < vertexCount; ++v, ++at)
        {
            verts[at] = pose.MultiplyPoint3x4(from[v]);
            // A quad's four corners share its colour: converted once.
            if (v % 4 == 0)
            {
                ovrinengine::Color colour = quadColours[v / 4];
                colour.a *= panelAlpha;
                quadColour = ovrinengine::Color32::op_Implicit(colour);
            }
            cols[at] = quadColour;
        }
    }
    verticesWritten += count;
    DropOffset();
    if (sameCount)
    {
        mMesh->set_vertices(mVertsBuffer);
        mMesh->set_uv(mUVBuffer);
        mMesh->set_colors32(mColBuffer);
        // The count did not change, so setting the vertices kept the old bounds.
        mMesh->RecalculateBounds();
        return;
    }
    auto triangles = ArrayOf<int32_t>::New(count / 4 * 6);
    for (int32_t quad = 0; quad < count / 4; ++quad)
    {
        int32_t* t = triangles->Data() + quad * 6;
        const int32_t first = quad * 4;
        t[0] = first;
        t[1] = first + 1;
        t[2] = first + 2;
        t[3] = first + 2;
        t[4] = first + 3;
        t[5] = first;
    }
    mMesh->Clear();
    // The bounds are taken from these vertices as they are set (after Clear their count always
    // changes): no second pass over them.
    mMesh->set_vertices(mVertsBuffer);
    mMesh->set_uv(mUVBuffer);
    mMesh->set_colors32(mColBuffer);
    mMesh->set_triangles(triangles);
}

void UIDrawCall::FollowPanel()
{
    if (!Object::op_Implicit(panel))
        return;
    // On the engine's transforms: a moving panel's calls follow it every frame.
    ::Transform* from = EngineTransformOf(panel->get_transform());
    ::Transform* to = EngineTransformOf(get_transform());
    if (from == nullptr || to == nullptr)
        return;
    PlaceAt(*to, MovedBy(*from, WorldPlaceOf(*from), mFollowOffset));
}

void UIDrawCall::Release()
{
    if (widgets.Get() != nullptr)
    {
        for (int32_t i = 0; i < widgets->Count(); ++i)
            if (ReferenceEquals(widgets->Get(i)->drawCall, this))
                widgets->Get(i)->drawCall = nullptr;
        widgets->Clear();
    }
    mFollowOffset = ovrinengine::Vector3{};
    list->Remove(this);
    if (Object::op_Implicit(mDynamicMat))
        Object::DestroyImmediate(mDynamicMat);
    mDynamicMat = nullptr;
    mMaterial = nullptr;
    if (Object::op_Implicit(mRenderer))
        mRenderer->set_material(nullptr);
    auto& kept = KeptCalls();
    if (kept.size() < kKeptCalls && Object::op_Implicit(this) && Object::op_Implicit(mMesh))
    {
        panel = nullptr;
        kept.push_back(this);
        get_gameObject()->SetActive(false);
        return;
    }
    if (Object::op_Implicit(mMesh))
        Object::DestroyImmediate(mMesh);
    mMesh = nullptr;
    if (Object::op_Implicit(this))
        Object::DestroyImmediate(get_gameObject());
}

void UIDrawCall::OnDestroy()
{
    list->Remove(this);
    if (Object::op_Implicit(panel))
        panel->drawCalls->Remove(this);
}
}
