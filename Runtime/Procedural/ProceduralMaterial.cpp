/*
 * Loads, copies and rebuilds materials whose textures are generated from a graph in a package.
 * Transfer restores the stored fields; then AfterLoadThreaded resolves the references of a
 * material read from a file, and AfterLoad those of one made at run time. A renderer's copy starts
 * out sharing its source's textures, and InstantiateTextures later replaces them with clones. The
 * atomic m_Flags carries the state between the threads, including the broken bit that
 * ResolveReferences sets. The SubstanceSystem that queues the work may be absent, so it is tested
 * before each use.
 */
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/ObjectModel/Serialize/AlignedString.h"

#include <cstring>
#include <type_traits>

OVRIN_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

namespace
{
constexpr int kImageInput = 5;
constexpr int kAfterLoadFromFile = 0x2;

// The cast is unchecked, so Material must call the copier only for a source that is a
// ProceduralMaterial.
Material* CopyForRenderer(Material& source)
{
    return ProceduralMaterial::CreateInstanceCopy(static_cast<ProceduralMaterial&>(source));
}

// Material and the texture code reach this class only through these two pointers; the clean-up
// below sets both back to null.
void InitializeProceduralMaterialClass()
{
    Material::SetProceduralInstanceCopier(&CopyForRenderer);
    GetTextureHooks().rebuildProceduralMaterials = &ProceduralMaterial::RebuildAll;
}

void CleanupProceduralMaterialClass()
{
    Material::SetProceduralInstanceCopier(nullptr);
    GetTextureHooks().rebuildProceduralMaterials = nullptr;
}
}

namespace
{
// An ordered set of identifiers: a "set" in the type tree, a count and the values ascending in the
// binary form, as an array's.
template <class TransferFunction>
void TransferIdentifierSet(TransferFunction& transfer, std::set<uint32_t>& identifiers, const char* name)
{
    // A type tree describes only the shape, so one dummy element stands for all values.
    if constexpr (TransferFunction::IsBuildingTypeTree())
    {
        transfer.BeginField(name, "set", &identifiers, kMetaNone);
        transfer.BeginArray("Array", "Array", nullptr, kMetaNone);
        uint32_t element = 0;
        transfer.Transfer(element, "data");
        transfer.EndArray();
        transfer.EndField();
    }
    else if constexpr (!TransferFunction::IsRemapping())
    {
        // A remapping pass skips the set, since it holds plain numbers and no object references.
        // After a read, building the set again restores the ascending order and drops duplicates.
        std::vector<uint32_t> values(identifiers.begin(), identifiers.end());
        transfer.Transfer(values, name);
        if constexpr (TransferFunction::IsReading())
            identifiers = std::set<uint32_t>(values.begin(), values.end());
    }
}

// Only the type tree gets the enclosing "m_Hash" field; other passes handle sixteen single bytes
// in a row, with no count before them.
template <class TransferFunction>
void TransferHash(TransferFunction& transfer, uint8_t (&hash)[16])
{
    static constexpr const char* kByteNames[16] = {
        "bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
        "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
    if constexpr (TransferFunction::IsBuildingTypeTree())
        transfer.BeginField("m_Hash", "Hash128", hash, kMetaNone);
    for (int i = 0; i < 16; ++i)
        transfer.Transfer(hash[i], kByteNames[i]);
    if constexpr (TransferFunction::IsBuildingTypeTree())
        transfer.EndField();
}
}

template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    TransferAlignedString(transfer, text, "text");
}

template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    TransferAlignedString(transfer, name, "name");
    TransferAlignedString(transfer, label, "label");
    TransferAlignedString(transfer, group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    TransferIdentifierSet(transfer, alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    // The flags are atomic, so a plain copy is transferred and then stored back. A stored 0x10805
    // loses 0x1 and 0x10000 on reading and arrives as 0x804: broken and animated.
    uint32_t flags = m_Flags.load();
    transfer.Transfer(flags, "m_Flags");
    // An input changed since load says nothing about the stored values; 0x1 means nothing at run time.
    if constexpr (TransferFunction::IsReading())
        flags &= ~1u;
    // The bit is masked after the transfer, so a write stores it as it was and the next read drops
    // it. Passes that neither read nor write have no new value to store and just clear the bit.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsWriting())
        m_Flags = flags & ~kFlagInputChangedSinceLoad;
    else
        m_Flags &= ~kFlagInputChangedSinceLoad;
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    // Every input read goes to the kit again.
    if constexpr (TransferFunction::IsReading())
        for (SubstanceInput& input : m_Inputs)
            input.flags = (input.flags & ~(SubstanceInput::kFlagHintPending | SubstanceInput::kFlagResend)) |
                          SubstanceInput::kFlagResend;
    TransferAlignedString(transfer, m_PrototypeName, "m_PrototypeName");
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    TransferHash(transfer, m_Hash);
    // A material without a graph name uses its own name as the graph name.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
}

OVRIN_IMPLEMENT_VIRTUAL_TRANSFER(ProceduralMaterial)

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadingGeneration = system->GetLoadingGeneration();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RemoveMaterial(*this); // the worker may hold work of it
    // Must follow the removal, because work still held by the worker could use the handle.
    ReleaseSubstanceHandle();
}

void ProceduralMaterial::SetHash(const uint8_t hash[16])
{
    // The size comes from the member, because the array parameter is really a pointer and its
    // sizeof would be a pointer's. The caller must supply 16 bytes.
    std::memcpy(m_Hash, hash, sizeof m_Hash);
}

// An ID can name an object of another class, so the class is checked before the cast. On failure
// the caller's own field is cleared, so later users see an empty reference instead of a wrong one.
template <class T>
T* ProceduralMaterial::ResolveField(PPtr<T>& reference, int mode)
{
    Object* object = mode == 0 ? static_cast<Object*>(reference.Resolve())
                               : Object::FindOrLoadByInstanceID(reference.GetInstanceID());
    T* typed = object != nullptr && object->IsDerivedFrom<T>() ? static_cast<T*>(object) : nullptr;
    if (typed == nullptr)
        reference = PPtr<T>();
    return typed;
}

SubstanceArchive* ProceduralMaterial::GetPackage() const
{
    return m_SubstancePackage.Resolve();
}

// Null entries are kept so that positions match m_Textures.
std::vector<ProceduralTexture*> ProceduralMaterial::GetTextures() const
{
    std::vector<ProceduralTexture*> textures;
    for (const PPtr<ProceduralTexture>& reference : m_Textures)
        textures.push_back(reference.Resolve());
    return textures;
}

std::vector<Texture2D*> ProceduralMaterial::GetInputSourceTextures() const
{
    std::vector<Texture2D*> textures;
    for (const std::unique_ptr<TextureInputSlot>& slot : m_TextureInputs)
        textures.push_back(slot->source.Resolve());
    return textures;
}

// Stops at the first failure, so without a package no image slot is filled and no texture
// attached. The broken bit is only set here, never cleared; a caller that wants a fresh verdict
// resets the flags first, as CreateInstanceCopy does.
void ProceduralMaterial::ResolveReferences(int mode)
{
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
    // The package is resolved for every behaviour, since ResolveField runs before the behaviour is
    // tested; a baked material merely tolerates its absence.
    if (ResolveField(m_SubstancePackage, mode) == nullptr && m_LoadingBehavior != kBehaviorBakedAndDiscarded)
    {
        m_Flags |= kFlagBroken;
        return;
    }
    size_t image = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != kImageInput)
            continue;
        // Slots are counted over image inputs alone: with internal types 0, 5, 4, 5 the second and
        // fourth inputs get slots 0 and 1. Existing slots are reused on a later call. An input
        // without an image still takes a slot and does not break the material.
        while (m_TextureInputs.size() <= image)
            m_TextureInputs.push_back(std::make_unique<TextureInputSlot>());
        m_TextureInputs[image++]->source = PPtr<Texture2D>(ResolveField(input.value.texture, mode));
    }
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = ResolveField(reference, mode);
        if (texture == nullptr)
        {
            m_Flags |= kFlagBroken;
            return;
        }
        texture->AttachMaterial(*this);
    }
}

void ProceduralMaterial::AfterLoad(int mode)
{
    Super::AfterLoad(mode);
    SubstanceSystem* system = GetSubstanceSystem();
    // A material read from a file was resolved (and queued) by its threaded step; one made at run
    // time here.
    if ((mode & kAfterLoadFromFile) == 0)
    {
        ResolveReferences(0);
        // Behaviours 0 and 5 are not queued here; their generation has to be asked for separately.
        if (system && m_LoadingBehavior != 0 && m_LoadingBehavior != kBehaviorCachedNotQueued)
            system->QueueForProcessing(*this);
    }
    if (system)
        system->AddAnimatedMaterial(*this);
}

void ProceduralMaterial::AfterLoadThreaded()
{
    Super::AfterLoadThreaded();
    // Mode 1, because this may run on the loading thread, where resolving as on the main thread is
    // not allowed.
    ResolveReferences(1);
    if (m_LoadingBehavior == 1 || m_LoadingBehavior == kBehaviorCachedQueued)
        if (SubstanceSystem* system = GetSubstanceSystem())
            system->QueueForLinking(*this);
}

ProceduralMaterial* ProceduralMaterial::CreateInstanceCopy(const ProceduralMaterial& source)
{
    // Made with no textures, so its own after-load step marks it broken; the flags are set below.
    ProceduralMaterial* copy = CreateObjectFromCode<ProceduralMaterial>(kMemBaseObject, 4);
    if (copy == nullptr)
        return nullptr;
    copy->m_SubstancePackage = source.m_SubstancePackage;
    copy->m_PrototypeName = source.m_PrototypeName;
    copy->m_Width = source.m_Width;
    copy->m_Height = source.m_Height;
    copy->m_Textures = source.m_Textures;
    copy->m_AnimationUpdateRate = source.m_AnimationUpdateRate;
    copy->m_Inputs = source.m_Inputs;
    // Source flags of 0x24 (animated, constant size and seed) give 0x8C: 0x20 is dropped, 0x8 and
    // 0x80 are set. Assigning the whole value also removes the broken bit left by the copy's
    // after-load step, while a broken source passes its own bit on.
    copy->m_Flags = (source.m_Flags & ~(kFlagCloneTexturesFirst | kFlagConstantSizeAndSeed | kFlagPackageOwnsLinkedData)) |
                    kFlagCloneTexturesFirst | kFlagPackageOwnsLinkedData;
    copy->m_LoadingBehavior = source.m_LoadingBehavior;
    // Comes last because it reads the package, behaviour, inputs, textures and flags assigned
    // above.
    copy->ResolveReferences(0);
    return copy;
}

void ProceduralMaterial::InstantiateTextures()
{
    // Cleared ahead of the early return as well, so a baked copy in a playing world goes on
    // sharing its source's textures and no longer asks for clones.
    m_Flags &= ~kFlagCloneTexturesFirst;
    if (IsWorldPlaying() && m_LoadingBehavior == kBehaviorBakedAndDiscarded)
        return;
    // A source texture that is gone leaves a null entry, which marks the material broken below.
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* source = reference.Resolve();
        ProceduralTexture* clone = source ? ProceduralTexture::CloneForMaterial(*source, this) : nullptr;
        reference = PPtr<ProceduralTexture>(clone);
    }
    // The flags were copied from the source, whose inputs may already count as sent; the copy gets
    // its own link and needs every value.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= SubstanceInput::kFlagResend;
    // The list now names the clones, which must be attached to this material.
    ResolveReferences(0);
    // Set before queuing, so that the worker finds the flag when it takes the material.
    if (m_LoadingBehavior == 0 || m_LoadingBehavior == kBehaviorCachedNotQueued)
        m_Flags |= kFlagForceGenerate;
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->QueueForLinking(*this);
}

void ProceduralMaterial::RebuildAll(bool unload, bool reload)
{
    std::vector<Object*> found;
    Object::FindObjectsOfClassID(kClassID, &found, true);
    if (found.empty())
        return;
    // By ID from here: a reload from a file runs load steps, which may destroy objects.
    std::vector<int32_t> ids;
    for (Object* object : found)
        ids.push_back(object->GetInstanceID());
    // The worker must be idle before upload states are read and textures are unloaded below.
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForCompletion();
    for (int32_t id : ids)
    {
        ProceduralMaterial* material = PPtr<ProceduralMaterial>(id).Resolve();
        if (material == nullptr)
            continue;
        // A copy, because the steps below may destroy the material and its own list with it.
        const std::vector<PPtr<ProceduralTexture>> textures = material->m_Textures;
        bool regenerate = false;
        for (const PPtr<ProceduralTexture>& reference : textures)
        {
            ProceduralTexture* texture = reference.Resolve();
            // A texture that is gone counts as having nothing uploaded, so the null pointer is not
            // used inside the branch.
            const int state = texture ? texture->GetUploadState() : ProceduralTexture::kUploadNothing;
            if (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated)
            {
                texture->ResetUploadedFormat();
                regenerate = reload;
            }
        }
        // With both unload and reload set, a material of behaviour 1 skips this and is only
        // regenerated, whereas a baked one has its textures unloaded and loaded again. Each step
        // resolves the reference anew, since the previous one may have destroyed the texture.
        if (material->m_LoadingBehavior == kBehaviorBakedAndDiscarded || (unload && !reload))
            for (const PPtr<ProceduralTexture>& reference : textures)
            {
                if (ProceduralTexture* texture = reference.Resolve(); texture && unload)
                    texture->UnloadFromDevice(false);
                if (ProceduralTexture* texture = reference.Resolve(); texture && reload)
                    texture->ReloadToDevice();
            }
        // Looked up again, because the material itself may be gone after the reloads.
        material = PPtr<ProceduralMaterial>(id).Resolve();
        if (material != nullptr && regenerate)
            material->RequestRegeneration();
    }
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->WaitForCompletion();
}

void AddClassCallbacks_ProceduralMaterial()
{
    // The set-up and clean-up functions belong together: one installs the copier and the rebuild
    // hook, the other removes both.
    RegisterClassCallbacks(ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass,
                           &InitializeProceduralMaterialClass, nullptr, &CleanupProceduralMaterialClass);
}
