#include "Runtime/Procedural/ProceduralMaterial.h"

#include "Runtime/Image/ImageReference.h"
#include "Runtime/MeshTexture/Texture2D.h"
#include "Runtime/ObjectModel/BaseClasses/ClassRegistration.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"

#include <cstring>

OVRIN_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

namespace
{
constexpr int kImageInput = 5;
constexpr int kAfterLoadFromFile = 0x2;

Material* CopyForRenderer(Material& source)
{
    return ProceduralMaterial::CreateInstanceCopy(static_cast<ProceduralMaterial&>(source));
}

void InitializeProceduralMaterialClass()
{
    Material::SetProceduralInstanceCopier(&CopyForRenderer);
}

void CleanupProceduralMaterialClass()
{
    Material::SetProceduralInstanceCopier(nullptr);
}
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        m_LoadingGeneration = system->GetLoadingGeneration();
}

ProceduralMaterial::~ProceduralMaterial()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->RemoveMaterial(*this); // the worker may hold work of it
    ReleaseSubstanceHandle();
}

void ProceduralMaterial::SetHash(const uint8_t hash[16])
{
    std::memcpy(m_Hash, hash, sizeof m_Hash);
}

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

void ProceduralMaterial::ResolveReferences(int mode)
{
    if (m_Textures.empty())
    {
        m_Flags |= kFlagBroken;
        return;
    }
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
        if (system && m_LoadingBehavior != 0 && m_LoadingBehavior != kBehaviorCachedNotQueued)
            system->QueueForProcessing(*this);
    }
    if (system)
        system->AddAnimatedMaterial(*this);
}

void ProceduralMaterial::AfterLoadThreaded()
{
    Super::AfterLoadThreaded();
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
    copy->m_Flags = (source.m_Flags & ~(kFlagCloneTexturesFirst | kFlagConstantSizeAndSeed | kFlagPackageOwnsLinkedData)) |
                    kFlagCloneTexturesFirst | kFlagPackageOwnsLinkedData;
    copy->m_LoadingBehavior = source.m_LoadingBehavior;
    copy->ResolveReferences(0);
    return copy;
}

void AddClassCallbacks_ProceduralMaterial()
{
    RegisterClassCallbacks(ProceduralMaterial::kClassID, &ProceduralMaterial::RegisterClass,
                           &InitializeProceduralMaterialClass, nullptr, &CleanupProceduralMaterialClass);
}
