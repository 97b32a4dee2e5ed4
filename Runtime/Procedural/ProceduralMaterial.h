#pragma once
// ProceduralMaterial: a material whose textures the procedural-texture kit generates from a graph
// in a package. What is here: its fields, the resolution of its references, its after-load step
// and the instance copy a renderer takes of it. The texture system, its worker, linking, the kit's
// inputs and the stored form come with the procedural materials' subsystem; until then nothing is
// queued or generated.

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/Shaders/Material.h"

#include <cfloat>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

class ProceduralTexture;
class SubstanceArchive;
class Texture2D;

struct SubstanceValue
{
    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // integer and enumeration values as floats
    PPtr<Texture2D> texture;                     // the source image of an image input
};

struct SubstanceEnumItem
{
    int32_t value = 0;
    std::string text;
};

// One input of the graph.
struct SubstanceInput
{
    std::string name; // "$outputsize", "$randomseed" and "$time" are built in
    std::string label;
    std::string group;
    int32_t type = 1; // 7 enumeration, 8 texture reference
    SubstanceValue value;
    int32_t internalType = 0; // 0..3 one to four floats, 4 an integer, 5 an image, 8..10 two to four integers
    uint32_t internalIndex = 0;
    uint32_t internalIdentifier = 0;
    uint32_t currentIdentifier = 0;
    std::vector<std::string> componentLabels;
    float minimum = -FLT_MAX;
    float maximum = FLT_MAX;
    float step = 0.0f;
    std::vector<SubstanceEnumItem> enumValues;
    uint32_t flags = 8; // sent to the kit again
    std::set<uint32_t> alteredTexturesUID;
};

class ProceduralMaterial : public Material
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, 185)
public:
    // "m_Flags" bits.
    enum : uint32_t
    {
        kFlagAnimated = 0x4,            // takes "$time" every frame
        kFlagCloneTexturesFirst = 0x8,  // the texture list still names the source's textures
        kFlagConstantSizeAndSeed = 0x20, // "$outputsize" and "$randomseed" linked in as constants
        kFlagForceGenerate = 0x40,
        kFlagPackageOwnsLinkedData = 0x80,
        kFlagBroken = 0x800, // never queued, linked or generated
    };
    // "m_LoadingBehavior" 3: baked, the package may be absent.
    static constexpr int kBehaviorBakedAndDiscarded = 3;

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);

    void AfterLoad(int mode) override;
    // Mode 0 resolves (and loads) on the main thread; mode 1 takes only objects in memory or
    // loaded by ID with their class checked, as the loading thread may. A reference that yields no
    // object of the right class is cleared; a missing texture list, texture or (unless baked)
    // package marks the material broken.
    void ResolveReferences(int mode);

    // A renderer's copy: the package, graph, sizes, the source's textures (cloned before its first
    // generation), inputs and loading behaviour; flags without the source's cloning, constant-input
    // and package-binary bits, then with cloning and package-binary set. No hash, handle or mip flag.
    static ProceduralMaterial* CreateInstanceCopy(const ProceduralMaterial& source);

    void SetPackage(PPtr<SubstanceArchive> package) { m_SubstancePackage = package; }
    PPtr<SubstanceArchive> GetPackagePPtr() const { return m_SubstancePackage; }
    SubstanceArchive* GetPackage() const;
    void SetPrototypeName(const std::string& name) { m_PrototypeName = name; }
    const std::string& GetPrototypeName() const { return m_PrototypeName; }
    void SetSize(int width, int height) { m_Width = width, m_Height = height; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    bool GetGenerateMipmaps() const { return m_GenerateMipmaps; }
    void SetTextures(const std::vector<PPtr<ProceduralTexture>>& textures) { m_Textures = textures; }
    const std::vector<PPtr<ProceduralTexture>>& GetTexturePPtrs() const { return m_Textures; }
    // The textures resolved, in graph order (null for one that is gone).
    std::vector<ProceduralTexture*> GetTextures() const;
    std::vector<SubstanceInput>& GetInputs() { return m_Inputs; }
    const std::vector<SubstanceInput>& GetInputs() const { return m_Inputs; }
    const uint8_t* GetHash() const { return m_Hash; }
    void SetHash(const uint8_t hash[16]);
    int GetAnimationUpdateRate() const { return m_AnimationUpdateRate; }
    void SetAnimationUpdateRate(int milliseconds) { m_AnimationUpdateRate = milliseconds; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    // The image inputs' source textures, in input order, as the last resolution found them.
    std::vector<Texture2D*> GetInputSourceTextures() const;

private:
    template <class T>
    T* ResolveField(PPtr<T>& reference, int mode);

    PPtr<SubstanceArchive> m_SubstancePackage;
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    uint8_t m_Hash[16] = {};
    // Kept as references, not pointers: any of these objects may be destroyed before the material.
    std::vector<PPtr<Texture2D>> m_InputSourceTextures; // the image inputs' slots as far as built
    int32_t m_AnimationUpdateRate = 42;
    uint32_t m_Flags = 0;
    int32_t m_LoadingBehavior = 1;
};

void AddClassCallbacks_ProceduralMaterial();
