#include "Managed/UIKit/UIDrawCall.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/UIPanel.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/MeshTexture/Mesh/QuadTriangles.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// What a call's mesh holds: each quad's corners, texture coordinates and colour.
constexpr uint32_t kQuadChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelUV) | (1u << kVertexChannelColor);
// The mesh's indices are 16 bits.
constexpr int32_t kMostVertices = 65535;

// The engine's mesh, written in place: the managed setters would copy every channel once more.
// A mesh destroyed from outside throws as those setters did.
::Mesh& EngineMeshOf(Ref<ovrinengine::Mesh> mesh)
{
    return *ScriptingWrapperToOrThrow<::Mesh>(ToScriptingObject(mesh.Get()));
}

// The mesh holds `count` vertices in the layout and quads a call's fill leaves: they can be
// written where they are, the triangles kept.
bool HoldsQuadsOf(const ::Mesh& mesh, int32_t count)
{
    return count > 0 && mesh.GetVertexCount() == uint32_t(count) && mesh.GetAvailableChannels() == kQuadChannels &&
           mesh.GetSubMeshCount() == 1 && mesh.GetIndexCount() == uint32_t(count / 4 * 6);
}

// After its vertices were written: the bounds found while writing them (as a recalculation
// would find them), two triangles a quad where `newTriangles`, and the users told once.
void FinishQuadWrite(::Mesh& mesh, int32_t count, const MinMaxAABB& box, bool newTriangles, uint32_t written)
{
    const AABB bounds = count > 0 ? box.ToAABB() : AABB::zero;
    mesh.SetBounds(bounds);
    if (newTriangles)
    {
        static std::vector<uint16_t> indices;
        indices.resize(size_t(count / 4) * 6);
        WriteQuadTriangles(indices.data(), 0, uint32_t(count / 4));
        // The one submesh names every vertex: it takes the mesh's range and bounds.
        mesh.SetIndicesWithFlags(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles,
                                 kIndices16Bit | kIndicesMarkCollisionDirty | kIndicesWholeMeshSubMesh);
    }
    else
        mesh.SetSubMeshVertexRangeAndBounds(0, 0, uint32_t(count), bounds);
    mesh.SetChannelsDirty(written, false);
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
    if (mWidgetRefilled || mFilledVertices == 0)
        return false;
    int32_t count = 0;
    for (int32_t i = 0; i < widgets->Count(); ++i)
        count += widgets->Get(i)->mVertexCount;
    return mFilledVertices == count && VertexCountOf(mMesh) == count;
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
    ::Mesh& mesh = EngineMeshOf(mMesh);
    if (!HoldsQuadsOf(mesh, mFilledVertices))
        return false;
    mesh.WaitForRenderFence();
    StrideIterator<Vector3f> verts = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    MinMaxAABB box;
    int32_t at = 0;
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = widgets->Get(i);
        ovrinengine::Matrix4x4 pose = widget->mLastPose;
        widget->mDrawnPose = pose;
        const ovrinengine::Vector3* from = widget->mVerts->Data();
        for (int32_t v = 0; v < widget->mVertexCount; ++v, ++at)
        {
            const ovrinengine::Vector3 moved = pose.MultiplyPoint3x4(from[v]);
            const Vector3f corner(moved.x, moved.y, moved.z);
            verts[at] = corner;
            box.Encapsulate(corner);
        }
    }
    verticesWritten += at;
    FinishQuadWrite(mesh, at, box, false, 1u << kVertexChannelPosition);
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
    // Its own list again (its widgets only moved) is kept as it is.
    const bool same = ReferenceEquals(run, widgets);
    if (!same)
        widgets->Clear();
    int32_t count = 0;
    for (int32_t i = 0; i < run->Count(); ++i)
    {
        Ref<UIWidget> widget = run->Get(i);
        if (!same)
            widgets->Add(widget);
        widget->drawCall = this;
        count += widget->mVertexCount;
    }
    ::Mesh& mesh = EngineMeshOf(mMesh);
    mFilledVertices = 0;
    // Never so for a mesh made from code; the mesh's setters refuse it too.
    if (!mesh.GetIsReadable() || mesh.GetStreamCompression() != 0)
    {
        ErrorStringObjectFormat(mesh.GetInstanceID(), "Not allowed to access vertices on mesh '%s'", mesh.GetName());
        return;
    }
    // As many vertices as last time: written where they are, the triangles kept.
    const bool inPlace = HoldsQuadsOf(mesh, count);
    if (inPlace)
        mesh.WaitForRenderFence();
    else
    {
        mesh.Clear(false);
        if (count > kMostVertices)
        {
            ErrorString("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
            mesh.SetBounds(AABB::zero);
            DropOffset();
            return;
        }
        if (count > 0)
            mesh.RelayoutVertices(uint32_t(count), kQuadChannels);
    }
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> verts = data.MakeStrideIterator<Vector3f>(kVertexChannelPosition);
    StrideIterator<Vector2f> uvs = data.MakeStrideIterator<Vector2f>(kVertexChannelUV);
    StrideIterator<ColorRGBA32> cols = data.MakeStrideIterator<ColorRGBA32>(kVertexChannelColor);
    MinMaxAABB box;
    int32_t at = 0;
    for (int32_t i = 0; i < run->Count(); ++i)
    {
        Ref<UIWidget> widget = run->Get(i);
        ovrinengine::Matrix4x4 pose = widget->mLastPose;
        widget->mDrawnPose = pose;
        const int32_t vertexCount = widget->mVertexCount;
        if (vertexCount == 0)
            continue;
        // Read through plain pointers: the compiler cannot tell the writes below from the
        // widget's members, and would read each again for every vertex.
        const ovrinengine::Vector3* from = widget->mVerts->Data();
        const ovrinengine::Vector2* fromUVs = widget->mUVs->Data();
        const ovrinengine::Color* quadColours = widget->mCols->Data();
        ColorRGBA32 quadColour{};
        for (int32_t v = 0; v < vertexCount; ++v, ++at)
        {
            const ovrinengine::Vector3 moved = pose.MultiplyPoint3x4(from[v]);
            const Vector3f corner(moved.x, moved.y, moved.z);
            verts[at] = corner;
            box.Encapsulate(corner);
            uvs[at] = Vector2f(fromUVs[v].x, fromUVs[v].y);
            // A quad's four corners share its colour: converted once.
            if (v % 4 == 0)
            {
                ovrinengine::Color colour = quadColours[v / 4];
                colour.a *= panelAlpha;
                const ovrinengine::Color32 bytes = ovrinengine::Color32::op_Implicit(colour);
                quadColour = ColorRGBA32(bytes.r, bytes.g, bytes.b, bytes.a);
            }
            cols[at] = quadColour;
        }
    }
    mFilledVertices = count;
    verticesWritten += count;
    FinishQuadWrite(mesh, count, box, !inPlace && count > 0, count > 0 ? kQuadChannels : 0);
    DropOffset();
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
    RemoveSame(list, this);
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
    RemoveSame(list, this);
    if (Object::op_Implicit(panel))
        RemoveSame(panel->drawCalls, this);
}
}
