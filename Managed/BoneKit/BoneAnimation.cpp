/*
 * Plays a decoded bone character on a game object and draws its pose as a mesh. LoadCharacter
 * turns bytes into a native rig and builds managed arrays that run parallel to the rig's clips and
 * bones. Each Update calls Advance, which moves the playback, sends passed triggers to the
 * handlers and has WriteMesh copy the new pose into the engine's mesh. FollowBones then moves the
 * anchor objects that callers asked for. Handlers may destroy the component in the middle of a
 * step, so mAdvancing and mReleaseAfterAdvance put off the rig's deletion until the step is over.
 */
#include "Managed/BoneKit/BoneAnimation.tav.h"

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Math/Quaternion.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/Engine/Rendering/Renderer.tav.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

namespace boneanim
{
using ovrinengine::Object;

namespace
{
constexpr char16_t kKitShaderName[] = u"Unlit/Transparent Colored";

// Clamping first keeps the result within 0 to 255, so the cast loses nothing. It rounds rather
// than cuts: 0.5 gives 127.5 and becomes 128.
uint8_t ColorByte(float value)
{
    return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

// A name that cannot be converted becomes empty. That finds no clip or bone, since DecodeCharacter
// lets no empty name through.
std::string NameOf(StringRef name)
{
    std::string utf8;
    return tavrec::vm::String::ToUtf8Name(name, utf8) ? utf8 : std::string();
}
}

// The state keeps the component and an index rather than a pointer into the rig, because the rig
// can be deleted while script code still holds the state.
void BoneAnimationState::CtorBody(Ref<BoneAnimation> animation, int32_t clip)
{
    mAnimation = animation;
    mClip = clip;
}

StringRef BoneAnimationState::get_name()
{
    return mAnimation->mAnimationClips[mClip]->animationName;
}

ovrinengine::WrapMode BoneAnimationState::get_wrapMode()
{
    bonekit::BoneRig* rig = mAnimation->Rig();
    if (rig == nullptr)
        return ovrinengine::WrapMode::Once;
    // The cast relies on Once and Loop having the same numbers in both enums.
    return static_cast<ovrinengine::WrapMode>(
        rig->playback.State(rig->character.clips[size_t(mClip)].name)->wrapMode);
}

void BoneAnimationState::set_wrapMode(ovrinengine::WrapMode value)
{
    bonekit::BoneRig* rig = mAnimation->Rig();
    if (rig == nullptr)
        return;
    // The playback knows Once and Loop; the engine's other modes hold at the end as Once does.
    rig->playback.State(rig->character.clips[size_t(mClip)].name)->wrapMode =
        value == ovrinengine::WrapMode::Loop ? bonekit::WrapMode::Loop : bonekit::WrapMode::Once;
}

float BoneAnimationState::get_normalizedTime()
{
    bonekit::BoneRig* rig = mAnimation->Rig();
    return rig == nullptr ? 0.0f : rig->playback.NormalizedTime(mClip);
}

void BoneAnimationState::set_normalizedTime(float value)
{
    if (bonekit::BoneRig* rig = mAnimation->Rig())
        rig->playback.SetNormalizedTime(mClip, value);
}

// Null before the first load and after the rig's release, which is why the state's accessors test
// it on each call.
NativePtr<bonekit::BoneRig> BoneAnimation::Rig()
{
    return mRig.Get();
}

bool BoneAnimation::LoadCharacter(Ref<ovrinengine::TextAsset> asset)
{
    // A missing asset still goes through the byte overload: the error is logged and the former
    // character is replaced by an empty one.
    if (!Object::op_Implicit(asset))
        return LoadCharacter(nullptr, u"(no asset)"_managed);
    return LoadCharacter(asset->get_bytes(), asset->get_name());
}

bool BoneAnimation::LoadCharacter(ArrayRef<uint8_t> bytes, StringRef source)
{
    if (mAdvancing)
    {
        // The step in progress reads the rig it would replace.
        ovrinengine::Debug::LogError(
            corlib::Concat(u"BoneAnimation: a character cannot be loaded from a trigger handler ("_managed, source, u")"_managed),
            this);
        return false;
    }
    // Decoding fills a local first. A damaged character is still installed below, with whatever
    // DecodeCharacter could keep, so the component has a rig after every load that gets this far.
    std::string error;
    bonekit::BoneCharacter character;
    if (bytes.Get() == nullptr)
        error = "no bytes";
    else
        character = bonekit::DecodeCharacter(bytes->Data(), size_t(bytes->Length()), error);
    // The old rig goes even when the new bytes turn out damaged, so no clip of the former
    // character can go on playing.
    ReleaseRig();
    // The anchors of the character before follow bones that may be gone.
    DestroyBoneTransforms();
    mRig = new bonekit::BoneRig(std::move(character));
    if (!error.empty())
        ovrinengine::Debug::LogError(corlib::Concat(u"BoneAnimation: the character "_managed, source,
                                                    u" is damaged and loads without clips: "_managed,
                                                    tavrec::vm::String::FromUtf8(error.c_str())),
                                     this);
    // Read from the rig, as the local character has been moved from.
    const bonekit::BoneCharacter& loaded = mRig->character;
    const int32_t clipCount = int32_t(loaded.clips.size());
    // Index i means the same clip in the rig, in mAnimationClips and in mStates. ClipIndex,
    // get_Item and DispatchTrigger depend on that.
    mAnimationClips = ArrayOf<Ref<BoneAnimationClip>>::New(clipCount);
    mStates = ArrayOf<Ref<BoneAnimationState>>::New(clipCount);
    for (int32_t i = 0; i < clipCount; ++i)
    {
        const bonekit::BoneClip& clip = loaded.clips[size_t(i)];
        auto info = New<BoneAnimationClip>();
        info->animationName = tavrec::vm::String::FromUtf8(clip.name.c_str());
        info->fps = clip.frameRate;
        info->frameCount = clip.frameCount;
        info->length = clip.Length();
        mAnimationClips->Set(i, info);
        mStates->Set(i, New<BoneAnimationState>(this, i));
    }
    // The entries start out null, and GetBoneTransform fills one when its bone is first asked for.
    mBoneTransforms = ArrayOf<Ref<ovrinengine::Transform>>::New(int32_t(loaded.bones.size()));
    // Writes the first pose now, so the character need not wait for an Update to appear.
    WriteMesh();
    // False means damaged, not absent: the rig exists and may still have its bones.
    return error.empty();
}

int32_t BoneAnimation::ClipIndex(StringRef name)
{
    if (mRig.Get() == nullptr || !name)
        return -1;
    return mRig->character.FindClip(NameOf(name));
}

// False when there is no rig as well as when the playback turns the name down.
bool BoneAnimation::Play(StringRef name)
{
    return mRig.Get() != nullptr && mRig->playback.Play(NameOf(name));
}

bool BoneAnimation::PlayQueued(StringRef name)
{
    return mRig.Get() != nullptr && mRig->playback.PlayQueued(NameOf(name));
}

bool BoneAnimation::IsPlaying(StringRef name)
{
    return mRig.Get() != nullptr && mRig->playback.IsPlaying(NameOf(name));
}

bool BoneAnimation::get_isPlaying()
{
    return mRig.Get() != nullptr && mRig->playback.IsPlayingAny();
}

void BoneAnimation::Stop()
{
    if (mRig.Get() != nullptr)
        mRig->playback.Stop();
}

int32_t BoneAnimation::GetClipCount()
{
    return mRig.Get() == nullptr ? 0 : mRig->playback.ClipCount();
}

// An unknown name, or no loaded character, gives null.
Ref<BoneAnimationState> BoneAnimation::get_Item(StringRef name)
{
    const int32_t clip = ClipIndex(name);
    if (clip < 0)
        return nullptr;
    return mStates[clip];
}

// Makes an anchor object for the bone on the first request and returns the same one afterwards.
// Anchors are direct children of this object instead of nesting like the bones, because
// FollowBones gives each one its bone's complete pose.
Ref<ovrinengine::Transform> BoneAnimation::GetBoneTransform(StringRef name)
{
    if (mRig.Get() == nullptr || !name)
        return nullptr;
    const int32_t bone = mRig->character.FindBone(NameOf(name));
    if (bone < 0)
        return nullptr;
    Ref<ovrinengine::Transform> made = mBoneTransforms[bone];
    if (made == nullptr)
    {
        auto go = New<ovrinengine::GameObject>(name);
        go->set_layer(get_gameObject()->get_layer());
        made = go->get_transform();
        made->SetParent(get_transform(), false);
        mBoneTransforms->Set(bone, made);
        // Puts the new anchor on its bone at once; otherwise it would sit at the origin until the
        // next mesh write.
        FollowBones();
    }
    return made;
}

// Delegates are immutable, so Combine makes a new list. A handler that registers another during a
// trigger does not alter the call in progress.
void BoneAnimation::RegisterUserTriggerDelegate(Ref<UserTriggerDelegate> handler)
{
    mUserTriggers = UserTriggerDelegate::Combine(mUserTriggers.Get(), handler.Get());
}

void BoneAnimation::UnregisterUserTriggerDelegate(Ref<UserTriggerDelegate> handler)
{
    mUserTriggers = UserTriggerDelegate::Remove(mUserTriggers.Get(), handler.Get());
}

// This is the array WriteMesh refills in place, not a snapshot. A pose with another vertex count
// replaces it with a new array.
ArrayRef<ovrinengine::Color32> BoneAnimation::get_vertexColors()
{
    return mColors;
}

ArrayRef<ovrinengine::Vector3> BoneAnimation::get_vertices()
{
    return mVertices;
}

// Rises by one with each pose written to the mesh, so an unchanged count means the mesh was not
// rewritten in between.
int32_t BoneAnimation::get_meshWrites()
{
    return mMeshWrites;
}

void BoneAnimation::Advance(float seconds)
{
    // A handler that calls Advance again gets no effect, so steps never nest.
    if (mRig.Get() == nullptr || mAdvancing)
        return;
    // Keeps the component from being collected while handlers run, and lets the callback reach it
    // through the root.
    tavrec::gc::Root<BoneAnimation> self(this);
    mAdvancing = true;
    bonekit::BoneRig* rig = mRig.Get();
    rig->playback.Advance(seconds, [&self, rig](const bonekit::BoneClip& clip, const bonekit::ClipTrigger& trigger) {
        // The playback hands over references to the rig's own elements, so the distance from the
        // start of the vector is the index: the third clip gives 2. A reference to a copy would
        // break this.
        const auto clipIndex = int32_t(&clip - rig->character.clips.data());
        const auto triggerIndex = int32_t(&trigger - clip.triggers.data());
        self.Get()->DispatchTrigger(clipIndex, triggerIndex);
    });
    mAdvancing = false;
    // OnDestroy ran during the step and left the rig in place; the playback no longer uses it
    // here, so it can go.
    if (mReleaseAfterAdvance)
    {
        ReleaseRig();
        return;
    }
    if (Object::op_Implicit(this))
        WriteMesh();
}

void BoneAnimation::DispatchTrigger(int32_t clip, int32_t trigger)
{
    // A handler before may have destroyed the component: the others are not told.
    if (!mUserTriggers || mReleaseAfterAdvance || !Object::op_Implicit(this))
        return;
    const bonekit::BoneClip& source = mRig->character.clips[size_t(clip)];
    const bonekit::ClipTrigger& passed = source.triggers[size_t(trigger)];
    // A new event for each trigger, so a handler may keep it without seeing a later trigger's
    // values.
    auto event = New<UserTriggerEvent>();
    event->boneAnimation = this;
    event->animationName = mAnimationClips[clip]->animationName;
    event->frame = passed.frame;
    event->tag = tavrec::vm::String::FromUtf8(passed.tag.c_str());
    event->boneName = tavrec::vm::String::FromUtf8(passed.bone.c_str());
    mUserTriggers->Invoke(event);
}

void BoneAnimation::Awake()
{
    // A rig already present means that code loaded a character before Awake, and the asset must
    // not replace it.
    if (mRig.Get() == nullptr && Object::op_Implicit(characterAsset))
        LoadCharacter(characterAsset);
}

void BoneAnimation::Update()
{
    Advance(ovrinengine::Time::get_deltaTime());
}

void BoneAnimation::DestroyBoneTransforms()
{
    // The array is null before the first load, and entries for bones nobody asked for are null
    // too. The whole game object is destroyed, as the anchor was made with one of its own.
    for (int32_t i = 0; mBoneTransforms && i < mBoneTransforms->Length(); ++i)
        if (Object::op_Implicit(mBoneTransforms[i]))
            Object::Destroy(mBoneTransforms[i]->get_gameObject());
    mBoneTransforms = nullptr;
}

void BoneAnimation::OnDestroy()
{
    DestroyBoneTransforms();
    // The mesh and mMadeMaterial were created by this component, so it destroys them. A material
    // assigned through atlasMaterial is left alone.
    if (Object::op_Implicit(mMesh))
        Object::Destroy(mMesh);
    if (Object::op_Implicit(mMadeMaterial))
        Object::Destroy(mMadeMaterial);
    // The playback's Advance is still on the call stack and goes on reading the rig, so Advance
    // deletes it afterwards.
    if (mAdvancing)
        mReleaseAfterAdvance = true;
    else
        ReleaseRig();
}

void BoneAnimation::FinalizeBody()
{
    // The garbage collector does not know the rig's native memory, so it is freed here in case
    // OnDestroy did not do it.
    ReleaseRig();
}

void BoneAnimation::ReleaseRig()
{
    // Deleting null does nothing, so this also serves the first load, when there is no rig yet.
    delete mRig.Take();
}

void BoneAnimation::EnsureMesh()
{
    // The mesh is made once, at the first written pose, and again only if something destroyed it.
    if (Object::op_Implicit(mMesh))
        return;
    Ref<ovrinengine::GameObject> go = get_gameObject();
    Ref<ovrinengine::MeshFilter> filter =
        ovrinengine::ComponentAs<ovrinengine::MeshFilter>(go->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    // Components already on the object are reused, and only missing ones are added.
    if (!Object::op_Implicit(filter))
        filter = ovrinengine::ComponentAs<ovrinengine::MeshFilter>(go->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshFilter>()).Get());
    Ref<ovrinengine::MeshRenderer> renderer =
        ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(go->GetComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    if (!Object::op_Implicit(renderer))
        renderer = ovrinengine::ComponentAs<ovrinengine::MeshRenderer>(
            go->AddComponent(ovrinengine::TypeObjectOf<ovrinengine::MeshRenderer>()).Get());
    mMesh = New<ovrinengine::Mesh>();
    mMesh->set_hideFlags(ovrinengine::HideFlags::DontSave);
    // Tells the engine to expect frequent changes to the vertices.
    mMesh->MarkDynamic();
    if (Object::op_Implicit(filter))
        filter->set_sharedMesh(mMesh);
    if (!Object::op_Implicit(renderer))
        return;
    renderer->set_castShadows(false);
    renderer->set_receiveShadows(false);
    Ref<ovrinengine::Material> material = atlasMaterial;
    if (!Object::op_Implicit(material))
    {
        // The one material of the character's atlas, made for it.
        Ref<ovrinengine::Shader> shader =
            ovrinengine::Shader::Find(tavrec::vm::String::NewFromUtf16(kKitShaderName, int32_t(std::size(kKitShaderName) - 1)));
        // Without the shader no material is made, and the renderer keeps what it has.
        if (Object::op_Implicit(shader))
        {
            mMadeMaterial = New<ovrinengine::Material>(shader);
            mMadeMaterial->set_hideFlags(ovrinengine::HideFlags::DontSave);
            if (Object::op_Implicit(atlasTexture))
                mMadeMaterial->set_mainTexture(atlasTexture);
            material = mMadeMaterial;
        }
    }
    if (Object::op_Implicit(material))
        renderer->set_material(material);
}

void BoneAnimation::WriteMesh()
{
    // Callers must have a rig: LoadCharacter has just made one, and Advance has tested for it.
    bonekit::BoneRig* rig = mRig.Get();
    const bonekit::Color tint{mMeshColor.r, mMeshColor.g, mMeshColor.b, mMeshColor.a};
    // When the builder returns false, the mesh, the arrays and the write count all stay as they
    // are.
    if (!rig->builder.Update(rig->character, rig->playback, tint, updateColors, rig->mesh))
        return;
    EnsureMesh();
    const bonekit::BoneMesh& pose = rig->mesh;
    const int32_t count = int32_t(pose.positions.size());
    // While the vertex count holds, the three arrays are refilled in place, which spares new
    // garbage on each frame.
    const bool sameCount = mVertices && mVertices->Length() == count;
    if (!sameCount)
    {
        mVertices = ArrayOf<ovrinengine::Vector3>::New(count);
        mUVs = ArrayOf<ovrinengine::Vector2>::New(count);
        mColors = ArrayOf<ovrinengine::Color32>::New(count);
    }
    ovrinengine::Vector3* vertices = mVertices->Data();
    ovrinengine::Vector2* uvs = mUVs->Data();
    ovrinengine::Color32* colors = mColors->Data();
    for (int32_t i = 0; i < count; ++i)
    {
        const bonekit::Color& c = pose.colors[size_t(i)];
        // All vertices lie at depth 0, so the order of the triangles decides which image covers
        // which.
        vertices[i] = ovrinengine::Vector3{pose.positions[size_t(i)].x, pose.positions[size_t(i)].y, 0.0f};
        uvs[i] = ovrinengine::Vector2{pose.uvs[size_t(i)].x, pose.uvs[size_t(i)].y};
        colors[i] = ovrinengine::Color32{ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a)};
    }
    // The triangles follow the depth order, which a pose may change at any count.
    auto triangles = ArrayOf<int32_t>::New(int32_t(pose.indices.size()));
    std::copy(pose.indices.begin(), pose.indices.end(), triangles->Data());
    // Old triangles may point past a shorter vertex array: going from 40 vertices to 24 would
    // leave indices up to 39. Clearing first removes them.
    if (!sameCount)
        mMesh->Clear();
    mMesh->set_vertices(mVertices);
    mMesh->set_uv(mUVs);
    mMesh->set_colors32(mColors);
    mMesh->set_triangles(triangles);
    if (sameCount)
        mMesh->RecalculateBounds();
    ++mMeshWrites;
    FollowBones();
}

void BoneAnimation::FollowBones()
{
    bonekit::BoneRig* rig = mRig.Get();
    if (rig == nullptr || !mBoneTransforms)
        return;
    // Stops at the shorter of the two, since the rig's mesh may not hold a pose for each bone yet.
    for (int32_t i = 0; i < mBoneTransforms->Length() && size_t(i) < rig->mesh.boneWorld.size(); ++i)
    {
        Ref<ovrinengine::Transform> bone = mBoneTransforms[i];
        if (!Object::op_Implicit(bone))
            continue;
        const bonekit::Affine2D& world = rig->mesh.boneWorld[size_t(i)];
        bone->set_localPosition(ovrinengine::Vector3{world.tx, world.ty, 0.0f});
        bone->set_localRotation(ovrinengine::Quaternion::Euler(0.0f, 0.0f, world.RotationDegrees()));
        // The scale is the length of each axis of the matrix: a = 3 and b = 4 give 5.
        bone->set_localScale(ovrinengine::Vector3{std::hypot(world.a, world.b), std::hypot(world.c, world.d), 1.0f});
    }
}
}
