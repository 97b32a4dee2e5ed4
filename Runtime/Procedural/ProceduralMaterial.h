#pragma once
// ProceduralMaterial: a material whose textures the procedural-texture kit generates from a graph
// in a package. What is here: its fields, the resolution of its references, its after-load step,
// the instance copy a renderer takes of it, its inputs (set by name, applied with the value rules,
// sent to the kit engine handle), its generation step with its image inputs and disk cache, and the
// linked handle's release, and its stored form. Inputs set by name and generation requests go
// through the texture system's queues (SubstanceSystem).

#include "Runtime/ObjectModel/BaseClasses/PersistentReference.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Platform/ProceduralKit/ProceduralKit.h"
#include "Runtime/ObjectModel/Threads/Mutex.h"
#include "Runtime/Shaders/Material.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ImageBuffer;
class ProceduralTexture;
class SubstanceArchive;
class Texture2D;

struct SubstanceValue
{
    static const char* GetTypeString() { return "SubstanceValue"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    float scalar[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // integer and enumeration values as floats
    PPtr<Texture2D> texture;                     // the source image of an image input
};

struct SubstanceEnumItem
{
    static const char* GetTypeString() { return "SubstanceEnumItem"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t value = 0;
    std::string text;
};

// One input of the graph.
struct SubstanceInput
{
    static const char* GetTypeString() { return "SubstanceInput"; }
    // The stored order differs from the declaration order: "flags" and the altered outputs come
    // before the enumeration items; "currentIdentifier" is not stored.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // "flags" bits; the others are carried unchanged.
    enum : uint32_t
    {
        kFlagNeverHint = 0x1,
        kFlagChanged = 0x2,     // not sent to the kit yet
        kFlagHintPending = 0x4,
        kFlagResend = 0x8,      // sent again: new, read, or the handle was released
        kFlagClamp = 0x10,
    };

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

// The record linking makes, shared by every material linked together (their user count).
struct SubstanceLinkedData
{
    void* binary = nullptr;  // 32-byte aligned (std::aligned_alloc) unless the package keeps it
    bool ownsBinary = true;  // false for the copy an archive keeps (SubstanceArchive::SaveLinkedData)
    ProceduralKit::Handle* handle = nullptr;
    int userCount = 0;
};

// The components of an input's "internalType" (0 for an image, 6, 7 and unknown types).
uint32_t SubstanceComponentCount(int32_t internalType);

class ProceduralMaterial : public Material
{
    OVRIN_DECLARE_OBJECT_CLASS(ProceduralMaterial, Material, 185)
    OVRIN_DECLARE_VIRTUAL_TRANSFER()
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
        kFlagRegenerateAll = 0x1000, // every output at each computation
        kFlagLastOfBatch = 0x2000,   // the last material of a linked batch, until processed
        kFlagRemoved = 0x4000,       // detached from the texture system
        kFlagCacheWritten = 0x8000,  // its cache files were written
        kFlagInputChangedSinceLoad = 0x10000, // the disk cache is neither read nor written
    };
    static constexpr int kBehaviorCachedQueued = 4;
    static constexpr int kBehaviorCachedNotQueued = 5;
    // "m_LoadingBehavior" 3: baked, the package may be absent.
    static constexpr int kBehaviorBakedAndDiscarded = 3;

    ProceduralMaterial(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralMaterial() override;

    void AfterLoad(int mode) override;
    // After reading, possibly on the loading thread: resolves through the thread-safe lookup and
    // queues behaviours 1 and 4 for linking.
    void AfterLoadThreaded() override;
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
    // The worker sets and clears bits while the main thread reads them.
    uint32_t GetFlags() const { return m_Flags.load(); }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    void AddFlags(uint32_t flags) { m_Flags |= flags; }
    void ClearFlags(uint32_t flags) { m_Flags &= ~flags; }
    // The texture system's loading generation when the material was made.
    int GetLoadingGeneration() const { return m_LoadingGeneration; }
    int GetLoadingBehavior() const { return m_LoadingBehavior; }
    void SetLoadingBehavior(int behavior) { m_LoadingBehavior = behavior; }
    // The image inputs' source textures, in input order, as the last resolution found them.
    std::vector<Texture2D*> GetInputSourceTextures() const;

    // The first input of the name (same length and bytes), or null. Callers hold InputMutex().
    SubstanceInput* FindInput(const std::string& name);
    // Main thread: sets the input of the name to v's four scalars (v's texture is not carried);
    // an unknown name is ignored.
    void SetInputValue(const std::string& name, const SubstanceValue& value);
    // Applies a value with the input's rules (enumeration snap, integer rounding, clamp), marks
    // a change, and unlinks the material when a constant "$outputsize" or "$randomseed" is set.
    // `value` is left as applied. Any thread; an unknown name is ignored.
    void ApplyInputValue(const std::string& name, SubstanceValue& value);
    // Main thread, every frame for a time-driven material: "$time" follows the clock at most once
    // per "m_AnimationUpdateRate" milliseconds, and at once when the clock went back.
    void UpdateAnimation(float time);
    // Worker: pass 0 sends the values of the inputs that changed or must be resent, pass 1 their
    // hints; `altered` collects the base identifiers of the outputs they change. Linked only.
    void ApplyInputsToKit(int pass, bool& changed, std::set<uint32_t>& altered);
    // Asks for the textures again: an instance copy clones its textures first; a baked material
    // (behaviour 3) is not regenerated while the world plays.
    void RequestRegeneration();
    // An instance copy's own textures: clones of the ones it shares with its source, then queued
    // for linking (forced to generate for behaviours 0 and 5). Nothing for behaviour 3 while the
    // world plays.
    void InstantiateTextures();
    // After the device lost or reloaded its textures, for every procedural material: generated and
    // baked textures are made anew on their next upload and, with reload, their materials queued
    // again; unload alone (and a baked material, behaviour 3) unloads and reloads the textures
    // instead. Waits for the texture system before and after.
    static void RebuildAll(bool unload, bool reload);

    // One generation step on the thread that runs it: the changed inputs and the outputs they
    // alter (with those never shown, or all under kFlagRegenerateAll) go to the kit, which computes
    // them into `outputs` through the system's output callback. True when the outputs must be
    // delivered (a broken material delivers nothing at once); false when nothing was computed.
    // `cachedOutputs`, when given, receives the base identifiers of the outputs read from the disk cache.
    bool Generate(std::map<ProceduralTexture*, ProceduralKit::SubstanceTextureData>& outputs,
                  std::set<uint32_t>* cachedOutputs = nullptr);
    // Pushes, for the pass (0 values, 1 hints), the current identifiers of the textures whose base
    // identifier is altered and not cached, entering them in the system's output map.
    void ApplyOutputsToKit(bool& changed, int pass, std::set<uint32_t>& altered, const std::set<uint32_t>& cached);
    // The kit asks for the pixels of the image input at its handle index: the input's slot is
    // prepared for the request's size and format (kit codes 0, 1, 8, 9, 12, 16, 17, 24; 16 and 24
    // with 16-bit channels) and filled from the source texture, mirrored to the kit's top row first
    // (transparent black without a source, opaque red when it cannot be read).
    void ApplyTextureInput(uint32_t kitInputIndex, const ProceduralKit::SubstanceTextureInput& request);
    // Frees the converted images (the records and 16-bit buffers stay until prepared again).
    void ReleaseTextureInputImages();
    // Test seam: the allocation of a 16-bit input buffer of that many values, zeroed and freed with
    // std::free (null means out of memory). Null restores the default.
    using TextureInputBufferAllocator = uint16_t* (*)(size_t values);
    static void SetTextureInputBufferAllocatorForTests(TextureInputBufferAllocator allocator);
    // Copies the image inputs' sources (every level, as RGBA32) when the material is queued, on
    // the thread that owns them: a computation on the worker reads the copies, never a texture a
    // script may rewrite or destroy meanwhile.
    void CaptureTextureInputs();
    // The kit record of an image slot, or null.
    const ProceduralKit::SubstanceTextureInput* GetTextureInputRecord(size_t slot) const;

    // The kit engine handle of the linked record, or null.
    ProceduralKit::Handle* GetSubstanceHandle() const
    {
        const SubstanceLinkedData* linked = m_LinkedData.load();
        return linked ? linked->handle : nullptr;
    }
    // The record linking made (shared by the materials linked together), or null.
    const SubstanceLinkedData* GetLinkedData() const { return m_LinkedData.load(); }
    // Takes a user of the record linking made.
    void SetLinkedData(SubstanceLinkedData* linked);
    // Leaves the record (releasing the handle and the binary it owns with the last user) and marks
    // every input to be sent again.
    void ReleaseSubstanceHandle();
    // Kit memory budget levels (SubstanceBudgetLevelToBytes) while generated and between.
    int GetProcessingBudgetLevel() const { return m_ProcessingBudgetLevel; }
    void SetProcessingBudgetLevel(int level) { m_ProcessingBudgetLevel = level; }
    int GetIdleBudgetLevel() const { return m_IdleBudgetLevel; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    void SetLastAnimationTime(float time) { m_LastAnimationTime = time; }

    // The one lock of every material's inputs (recursive).
    static Mutex& InputMutex();

private:
    template <class T>
    T* ResolveField(PPtr<T>& reference, int mode);
    struct TextureInputSlot;
    static void CaptureTextureInput(TextureInputSlot& slot);

    int32_t m_ProcessingBudgetLevel = 0;
    int32_t m_IdleBudgetLevel = 4;
    PPtr<SubstanceArchive> m_SubstancePackage;
    std::string m_PrototypeName;
    int32_t m_Width = 9;
    int32_t m_Height = 9;
    bool m_GenerateMipmaps = true;
    std::vector<PPtr<ProceduralTexture>> m_Textures;
    std::vector<SubstanceInput> m_Inputs;
    uint8_t m_Hash[16] = {};
    // Kept as references, not pointers: any of these objects may be destroyed before the material.
    // One image input's slot: its source, the image converted for the kit, the kit's record of it
    // (whose address the kit keeps until it computes: slots never move) and 16-bit channels.
    struct TextureInputSlot
    {
        PPtr<Texture2D> source;
        std::unique_ptr<ImageBuffer> converted;
        ProceduralKit::SubstanceTextureInput record;
        struct FreeBuffer
        {
            void operator()(uint16_t* values) const { std::free(values); }
        };
        std::unique_ptr<uint16_t[], FreeBuffer> buffer;
        size_t bufferValues = 0;
        // The source as CaptureTextureInputs found it: its levels, or why it could not be read.
        bool captured = false;
        std::vector<std::unique_ptr<ImageBuffer>> sourceLevels;
        int32_t sourceID = 0;
        bool sourceInMemory = false; // when unreadable: compressed in memory, or not in memory
    };
    std::vector<std::unique_ptr<TextureInputSlot>> m_TextureInputs; // the image inputs' slots as far as built
    int32_t m_AnimationUpdateRate = 42;
    float m_LastAnimationTime = 0.0f;
    std::atomic<SubstanceLinkedData*> m_LinkedData{nullptr}; // set by the worker's link step
    std::atomic<uint32_t> m_Flags{0};
    int32_t m_LoadingGeneration = 0;
    int32_t m_LoadingBehavior = 1;
};

void AddClassCallbacks_ProceduralMaterial();
