// The forward loop: each object's lights from the light manager, its passes by light mode, sorted
// and drawn through the batcher; base passes carry the main light, the vertex lights and the
// harmonics, one additive pass per extra per-pixel light; lightmapped objects get their lightmap, its
// keywords and scale-offset in every pass but the additive ones. In the opaque list shadowed lights
// cast their shadows: the main directional light's map is rendered for the receivers it lights and
// collected into a screen-space texture that the base passes read; the additive passes read the
// maps of the other lights.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/MeshTexture/RenderBufferManager.h"
#include "Runtime/MeshTexture/RenderTexture.h"
#include "Runtime/ObjectModel/Memory/MemoryLabel.h"
#include "Runtime/Rendering/BatchRenderer.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/CameraRender.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightManager.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/LightmapSettings.h"
#include "Runtime/Rendering/RenderLoop.h"
#include "Runtime/Rendering/RenderLoopHelpers.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/RenderingHooks.h"
#include "Runtime/Rendering/ShadowCasterCulling.h"
#include "Runtime/Rendering/ShadowKeywords.h"
#include "Runtime/Rendering/ShadowMaps.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/Shaders/Fragmora/Pass.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/RuntimeShader.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "Runtime/Shaders/Fragmora/TextureEnvironments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace
{
// What decides whether two consecutive draws may share a batch.
struct PassStateKey
{
    // A default key has a renderer type of -1 and null pointers, so the first draw does not match
    // it and sets up its own state.
    int32_t rendererType = -1;
    int32_t transformType = -1;
    float invScale = -1.0f;
    float lodFade = -1.0f;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    int32_t subShaderIndex = -1;
    int32_t lightMode = Fragmora::kLightModeCount;
    int32_t passIndex = -1;
    const ForwardLightsBlock* lightBlock = nullptr;
    int32_t receivesLightShadow = -1;
    int32_t lightmapIndex = -1;
    Vector4f lightmapScaleOffset = Vector4f(-1.0f, -1.0f, -1.0f, -1.0f);
    uint32_t propertyBlockHash = 0;

    // Compares light blocks by content, since two objects lit alike usually have separate blocks.
    // The order of the lights counts: the same lights listed in another order are a different
    // state.
    static bool SameLights(const ForwardLightsBlock* a, const ForwardLightsBlock* b)
    {
        if (a == b)
            return true;
        if (a == nullptr || b == nullptr || a->mainLight != b->mainLight ||
            a->vertexLightCount != b->vertexLightCount || a->addLightCount != b->addLightCount)
            return false;
        // The list holds the additive lights first and the vertex lights after them; comparing
        // both counts beforehand keeps the range within both blocks.
        const int lights = a->addLightCount + a->vertexLightCount;
        return std::equal(a->Lights(), a->Lights() + lights, b->Lights()) &&
               std::memcmp(a->sh, b->sh, sizeof(a->sh)) == 0 &&
               std::fabs(a->addLightFade - b->addLightFade) <= 0.000001f &&
               std::fabs(a->vertexLightFade - b->vertexLightFade) <= 0.000001f;
    }

    // Keeps pointers to the material, the shader and the light block, not copies, so a key is good
    // only while the loop's light blocks stay where they are. They do during drawing, because the
    // blocks are all made before the first draw.
    PassStateKey(const ForwardObjectData& data, int pass, int mode, const ForwardLightsBlock* block,
                 bool receivesShadow)
        : rendererType(data.rendererType), transformType(data.transform->transformType),
          invScale(data.invScale), lodFade(data.lodFade), material(data.material), shader(data.shader),
          subShaderIndex(data.subShaderIndex), lightMode(mode), passIndex(pass), lightBlock(block),
          receivesLightShadow(receivesShadow ? 1 : 0), lightmapIndex(data.lightmapIndex),
          lightmapScaleOffset(data.lightmapScaleOffset), propertyBlockHash(data.propertyBlockHash)
    {
    }
    PassStateKey() = default;

    // Compared with the object's data as it stands: a key built for every pass and read back at
    // once costs more than the comparison itself.
    bool Matches(const ForwardObjectData& data, int pass, int mode, const ForwardLightsBlock* block,
                 bool receivesShadow) const
    {
        // Indices, types and pointers must be equal, while the scale and the fade have a
        // tolerance. A fade may differ by up to 1/16: objects at 0.50 and 0.55 can share a state,
        // objects at 0.50 and 0.60 cannot.
        return rendererType == data.rendererType && transformType == data.transform->transformType &&
               SameLights(lightBlock, block) && material == data.material && shader == data.shader &&
               subShaderIndex == data.subShaderIndex && lightMode == mode && passIndex == pass &&
               std::fabs(invScale - data.invScale) <= 0.000001f &&
               std::fabs(lodFade - data.lodFade) <= 0.0625f &&
               receivesLightShadow == (receivesShadow ? 1 : 0) && lightmapIndex == data.lightmapIndex &&
               lightmapScaleOffset.x == data.lightmapScaleOffset.x &&
               lightmapScaleOffset.y == data.lightmapScaleOffset.y &&
               lightmapScaleOffset.z == data.lightmapScaleOffset.z &&
               lightmapScaleOffset.w == data.lightmapScaleOffset.w &&
               propertyBlockHash == data.propertyBlockHash;
    }
};

// Pass data packs the pass index in bits 0 to 7 and the light mode in bits 8 to 15, with the first
// and multi flags combined in: 0x0302 without flags is pass 2 in light mode 3.
int PassIndexOf(uint32_t passData)
{
    return int(passData & 0xFF);
}

int LightModeOf(uint32_t passData)
{
    return int((passData >> 8) & 0xFF);
}

// Writes a field of a key at a fixed bit position counted from the most significant bit of the
// first word; a field may straddle two words.
template <int At, int Bits> void Place(uint64_t* words, uint64_t value)
{
    static_assert(Bits > 0 && Bits < 64 && At + Bits <= 256);
    // Cuts the value to its width, so callers may pass values with stray high bits, such as the
    // complement of a 64-bit number. The words are only combined with OR, so they must start at
    // zero and each field must be placed once.
    value &= (uint64_t(1) << Bits) - 1;
    constexpr int word = At / 64;
    constexpr int room = 64 - At % 64;
    if constexpr (Bits <= room)
        words[word] |= value << (room - Bits);
    else
    {
        // The field does not fit in what is left of this word. The lightmap index of an opaque key
        // starts at bit 49 with 16 bits and has room for 15: the upper 15 bits end the first word
        // and the last bit becomes the top bit of the second.
        words[word] |= value >> (Bits - room);
        words[word + 1] |= value << (64 - (Bits - room));
    }
}

// Flipping the sign bit makes signed order match unsigned order: -1 becomes 0x7FFF, 0 becomes
// 0x8000 and 1 becomes 0x8001.
uint64_t Signed16(int16_t value)
{
    return uint16_t(value) ^ 0x8000u;
}

// The 32-bit counterpart of Signed16: the lowest negative number maps to 0 and the highest
// positive one to 0xFFFFFFFF.
uint64_t Signed32(int32_t value)
{
    return uint32_t(value) ^ 0x80000000u;
}

// Ascending in the float's order; both zeros are equal, as they compare.
uint64_t FloatKey(float value)
{
    uint32_t bits = 0;
    // Adding zero turns -0 into +0. Without it the two zeros would have different bits and get
    // different keys.
    const float zeroed = value + 0.0f;
    std::memcpy(&bits, &zeroed, sizeof(bits));
    // Negative floats grow in bits as they fall in value, so all their bits are inverted; the
    // others only get the top bit set. So -1 (0xBF800000) becomes 0x407FFFFF and 1 (0x3F800000)
    // becomes 0xBF800000, in the right order.
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// The keys that follow the distance in the transparent order and precede it in the opaque one:
// 137 bits from At.
template <int At> void PlacePassOrder(uint64_t* words, const ForwardKeyInputs& entry, uint32_t passData)
{
    // 0 sorts before 1, so the first passes of all objects with the same preceding fields come
    // before their later passes.
    Place<At, 1>(words, (passData & kPassFirstFlag) != 0 ? 0 : 1);
    Place<At + 1, 16>(words, entry.lightmapIndex);
    // The complement reverses the order. It also sets the upper half of the 64-bit value, which
    // Place masks off.
    Place<At + 17, 32>(words, ~Signed32(entry.staticBatchIndex)); // descending
    // The material index counts only for objects outside a static batch. The others put 0 here, so
    // that they stay tied on this field and go on to the shader, as ComparePassOrder does.
    Place<At + 49, 16>(words, entry.staticBatchIndex == 0 ? entry.materialIndex : 0);
    Place<At + 65, 32>(words, Signed32(entry.shaderInstanceID));
    Place<At + 97, 32>(words, Signed32(entry.materialInstanceID));
    Place<At + 129, 8>(words, uint32_t(PassIndexOf(passData)));
}

// The same order as PlacePassOrder, written as comparisons: a field added or moved in one has to
// change in the other, or keys and comparators disagree. On a full tie decided becomes false and
// the returned value means nothing.
bool ComparePassOrder(const RenderObjectEntry& ea, const RenderObjectEntry& eb, uint32_t pa, uint32_t pb,
                      bool& decided)
{
    decided = true;
    if ((pa & kPassFirstFlag) != (pb & kPassFirstFlag))
        return (pa & kPassFirstFlag) != 0;
    if (ea.lightmapIndex != eb.lightmapIndex)
        return ea.lightmapIndex < eb.lightmapIndex;
    if (ea.staticBatchIndex != eb.staticBatchIndex)
        return ea.staticBatchIndex > eb.staticBatchIndex;
    if (ea.staticBatchIndex == 0 && ea.materialIndex != eb.materialIndex)
        return ea.materialIndex < eb.materialIndex;
    if (ea.shaderInstanceID != eb.shaderInstanceID)
        return ea.shaderInstanceID < eb.shaderInstanceID;
    if (ea.materialInstanceID != eb.materialInstanceID)
        return ea.materialInstanceID < eb.materialInstanceID;
    if (PassIndexOf(pa) != PassIndexOf(pb))
        return PassIndexOf(pa) < PassIndexOf(pb);
    decided = false;
    return false;
}
}

// Tells whether a pass takes part in the forward loop for one kind of object. ForwardPassPlan asks
// it twice for each pass, without and with additive lights allowed.
bool ShouldRenderForwardPass(uint32_t allowedOptions, uint32_t requiredOptions, int lightMode,
                             bool lightmapped, bool useRGBMVertexLightmaps, bool vertexLitSubShader,
                             bool allowAddPasses)
{
    // One required option that is not allowed is enough to drop the pass. The loop allows none, so
    // there a pass with any required option is left out.
    if ((requiredOptions & ~allowedOptions) != 0)
        return false;
    if (vertexLitSubShader)
    {
        // The three vertex modes exclude each other: an object gets the plain one without a
        // lightmap, and one of the two lightmapped ones, by encoding, with it. Drawing two of them
        // would light the object twice.
        switch (lightMode)
        {
        case Fragmora::kLightModeAlways:
            return true;
        case Fragmora::kLightModeVertex:
            return !lightmapped;
        case Fragmora::kLightModeVertexLM:
            return lightmapped && !useRGBMVertexLightmaps;
        case Fragmora::kLightModeVertexLMRGBM:
            return lightmapped && useRGBMVertexLightmaps;
        default:
            return false;
        }
    }
    return lightMode == Fragmora::kLightModeAlways || lightMode == Fragmora::kLightModeForwardBase ||
           (lightMode == Fragmora::kLightModeForwardAdd && allowAddPasses);
}

namespace
{
// The subshader an entry's shader draws with in the forward loop and its qualifying passes (pass
// index and light mode shifted by 8, in pass order), for objects without and with additional
// per-pixel lights.
struct ForwardPassPlan
{
    // Binds to arrays that outlive the plan, so their memory is used again on the next call of the
    // loop. Their old contents do not matter, as Choose clears both before filling them.
    explicit ForwardPassPlan(std::vector<uint32_t> (&keptPasses)[2]) : passes(keptPasses) {}

    const Shader* shader = nullptr;
    int requestedSubShader = -1;
    bool lightmapped = false;
    int subShader = -1; // -1: the entry draws nothing
    bool vertexLit = false;
    bool noAddPass = false;
    std::vector<uint32_t> (&passes)[2]; // the loop's kept arrays

    // Compares with the subshader that was asked for, not the one chosen, because -1 in an entry
    // means that the plan picks. The null test keeps a fresh plan from matching.
    bool Matches(const Shader* entryShader, int entrySubShader, bool entryLightmapped) const
    {
        return shader != nullptr && entryShader == shader && entrySubShader == requestedSubShader &&
               entryLightmapped == lightmapped;
    }

    // Fills the plan for one shader, requested subshader and lightmap state. It stores the request
    // first, so even a failed choice matches the rest of the run and is not tried again; subShader
    // stays -1 and the loop skips those entries.
    void Choose(const Shader* entryShader, int entrySubShader, bool entryLightmapped, uint32_t allowedOptions,
                bool useRGBMVertexLightmaps)
    {
        shader = entryShader;
        requestedSubShader = entrySubShader;
        lightmapped = entryLightmapped;
        subShader = -1;
        vertexLit = false;
        passes[0].clear();
        passes[1].clear();
        Fragmora::Shader* parsed = entryShader->GetShaderLabShader();
        if (parsed == nullptr || parsed->GetSubShaderCount() == 0)
            return;
        int chosen = entrySubShader;
        // -1 leaves the choice to the render paths: the forward one first, then the vertex-lit one
        // that suits the lightmap state. Only that second step sets vertexLit, so a subshader
        // requested by number has its passes filtered as a forward one.
        if (chosen == -1)
        {
            chosen = parsed->GetRenderPathSubShader(Fragmora::kPathForward);
            if (chosen == -1)
            {
                vertexLit = true;
                chosen = parsed->GetRenderPathSubShader(lightmapped ? Fragmora::kPathVertexLitLightmapped
                                                                    : Fragmora::kPathVertexLit);
            }
        }
        // Also catches the case where neither path has a subshader and chosen is still -1.
        if (chosen < 0 || chosen >= parsed->GetSubShaderCount())
            return;
        subShader = chosen;
        const Fragmora::SubShader& sub = parsed->GetSubShader(chosen);
        bool hasAddPass = false;
        for (int p = 0; p < sub.GetPassCount() && !hasAddPass; ++p)
            hasAddPass = sub.GetPass(p)->GetLightMode() == Fragmora::kLightModeForwardAdd;
        // Passed on in the light request for a forward subshader that has no pass to draw
        // additional lights with. A vertex-lit one is announced by vertexLitOnly instead.
        noAddPass = !vertexLit && !hasAddPass;
        // Fills passes[0] without and passes[1] with the additive passes. The loop picks between
        // them by whether the object's light block has additive lights, so this work is done once
        // per run and not per object.
        for (int allowAddPasses = 0; allowAddPasses < 2; ++allowAddPasses)
            for (int p = 0; p < sub.GetPassCount(); ++p)
            {
                const Fragmora::Pass& pass = *sub.GetPass(p);
                if (ShouldRenderForwardPass(allowedOptions, pass.GetRequiredOptions(), pass.GetLightMode(),
                                            lightmapped, useRGBMVertexLightmaps, vertexLit,
                                            allowAddPasses != 0))
                    passes[allowAddPasses].push_back(uint32_t(p) | (uint32_t(pass.GetLightMode()) << 8));
            }
    }
};
}

bool CompareForwardOpaque(const RenderObjectList& entries, const RenderPassEntry& a, const RenderPassEntry& b)
{
    return CompareRenderPasses(entries, a, b, true, &ComparePassOrder);
}

bool CompareForwardTransparent(const RenderObjectList& entries, const RenderPassEntry& a,
                               const RenderPassEntry& b)
{
    return CompareRenderPasses(entries, a, b, false, &ComparePassOrder);
}

namespace
{
// An aggregate filled by position: the values have to stay in the order in which ForwardKeyInputs
// declares its fields.
ForwardKeyInputs KeyInputsOf(const RenderObjectEntry& entry)
{
    return {entry.staticBatchIndex, entry.shaderInstanceID, entry.materialInstanceID, entry.sortDistance,
            entry.sortingLayer,     entry.sortingOrder,     entry.queue,              entry.lightmapIndex,
            entry.materialIndex,    entry.distanceSortOrder};
}

// Field by field, read where they are (the distance by its bits): a copy stored in parts and read
// back whole would wait on its stores.
bool SameKeyInputs(const ForwardKeyInputs& kept, const RenderObjectEntry& entry)
{
    // Comparing bits lets a distance that is not a number equal itself, so its key can stand. A
    // change from -0 to +0 only causes a needless rewrite.
    uint32_t keptDistance, distance;
    std::memcpy(&keptDistance, &kept.sortDistance, sizeof(keptDistance));
    std::memcpy(&distance, &entry.sortDistance, sizeof(distance));
    return keptDistance == distance && kept.materialInstanceID == entry.materialInstanceID &&
           kept.shaderInstanceID == entry.shaderInstanceID && kept.staticBatchIndex == entry.staticBatchIndex &&
           kept.sortingLayer == entry.sortingLayer && kept.sortingOrder == entry.sortingOrder &&
           kept.queue == entry.queue && kept.lightmapIndex == entry.lightmapIndex &&
           kept.materialIndex == entry.materialIndex && kept.distanceSortOrder == entry.distanceSortOrder;
}

// Fills the key where it is stored: the loop writes straight into its array.
void WriteForwardPassKey(ForwardPassKey& key, const ForwardKeyInputs& entry, const RenderPassEntry& pass,
                         bool isOpaque)
{
    // Placed in locals, which stay in registers, and stored once.
    uint64_t words[4] = {0, 0, 0, 0};
    // Sorting layer, sorting order and queue lead in both lists, so no distance or material can
    // move a pass out of its queue.
    Place<0, 16>(words, Signed16(entry.sortingLayer));
    Place<16, 16>(words, Signed16(entry.sortingOrder));
    Place<32, 16>(words, Signed16(entry.queue));
    if (isOpaque)
    {
        // For opaque objects the state comes before the distance, which brings draws that can
        // share a batch together. The 137 bits end at 185, where the distance starts.
        PlacePassOrder<48>(words, entry, pass.passData);
        // The sort distance grows towards the camera, so it is negated here. Distances of -5 and
        // -20 give 5 and 20, and the object at -5 comes first.
        Place<185, 32>(words, FloatKey(-entry.sortDistance)); // nearer first
        // Turned round like the distance, so that ties resolve in the opposite direction to the
        // transparent list. The field ends at bit 233 and the rest of the key stays zero.
        Place<217, 16>(words, 0xFFFFu - entry.distanceSortOrder);
    }
    else
    {
        // For transparent objects the distance comes before the state, because blending needs
        // farther surfaces drawn first; the pass order only separates equal distances. Its 137
        // bits from 96 end at 233 too.
        Place<48, 32>(words, FloatKey(entry.sortDistance)); // farther first
        Place<80, 16>(words, entry.distanceSortOrder);
        PlacePassOrder<96>(words, entry, pass.passData);
    }
    // The object index and pass data travel with the sort words, as the draw loop needs them to
    // find the object and its pass.
    key = {{words[0], words[1], words[2], words[3]}, pass.objectIndex, pass.passData};
}

// A list's pass keys, made in the same order every frame in a still scene: a key whose entry, pass
// and inputs are as they were stands. The last frame's sorted order (as positions among the keys in
// the order they were made) stands while no key changed; else it is tried first, and only when the
// keys read through it are out of order are the positions sorted again. Either way the keys read
// through the order are sorted (a permutation of them in order is their sorted order); they stay
// where they were made.
class PassKeyList
{
public:
    PassKeyList(ForwardLoopScratch::KeyedPasses& kept, bool isOpaque) : m_Kept(kept), m_IsOpaque(isOpaque) {}

    // Must be called in the order in which the passes are made, because m_Made is compared with
    // the key at the same position from the last frame. An object inserted early shifts those
    // after it, so their keys are written again.
    void Add(const RenderObjectEntry& entry, const RenderPassEntry& pass)
    {
        std::vector<ForwardPassKey>& keys = m_Kept.keys;
        // Past the end of the kept keys: this frame has more passes than the list held, so a key
        // and its inputs are appended together and stay parallel.
        if (m_Made == keys.size())
        {
            keys.emplace_back();
            m_Kept.inputs.push_back(KeyInputsOf(entry));
            WriteForwardPassKey(keys.back(), m_Kept.inputs.back(), pass, m_IsOpaque);
            m_Changed = true;
        }
        else if (keys[m_Made].objectIndex != pass.objectIndex || keys[m_Made].passData != pass.passData ||
                 !SameKeyInputs(m_Kept.inputs[m_Made], entry))
        {
            m_Kept.inputs[m_Made] = KeyInputsOf(entry);
            WriteForwardPassKey(keys[m_Made], m_Kept.inputs[m_Made], pass, m_IsOpaque);
            m_Changed = true;
        }
        ++m_Made;
    }

    // The frame's keys, and their sorted order.
    const std::vector<ForwardPassKey>& Keys() const { return m_Kept.keys; }
    // Ends the list: call it once, after the last Add. It returns positions into Keys(), not keys.
    // For keys 5, 2, 9 the result is 1, 0, 2.
    const std::vector<uint32_t>& Sort()
    {
        std::vector<ForwardPassKey>& keys = m_Kept.keys;
        std::vector<uint32_t>& order = m_Kept.sortedPositions;
        // Fewer passes than last frame leave the keys made so far unchanged, yet the old order
        // would point past them, so a difference in count is a change as well.
        m_Changed = m_Changed || m_Made != keys.size() || order.size() != m_Made;
        keys.resize(m_Made);
        m_Kept.inputs.resize(m_Made);
        if (!m_Changed)
            return order;
        const auto before = [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; };
        // With an equal count the old order is still a permutation of valid positions, so it can
        // be read through. When objects moved without changing places this costs one pass over the
        // keys instead of a sort.
        if (order.size() == keys.size() && std::is_sorted(order.begin(), order.end(), before))
            return order;
        order.resize(keys.size());
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), before);
        return order;
    }

private:
    // Owned by the render loop's scratch data and so kept between frames. Opaque and transparent
    // lists have one each; sharing one would make their keys overwrite each other.
    ForwardLoopScratch::KeyedPasses& m_Kept;
    bool m_IsOpaque;
    size_t m_Made = 0;
    bool m_Changed = false;
};
}

namespace
{
// Choosing an object's lights reads the active lights' records and the lights (whose every change
// moves the light manager's generation), the request and the object's node: when the first two and
// the request are as in the last frame, an object whose node reads as it did and which has the same
// light indices gets the same block, and takes it again. Kept for objects some light reaches, when
// there are active lights and no light probes (they read the renderer), and not for vertex-lit
// objects (they read the device's light count).
class LightChoiceReuse
{
public:
    // Decides once for the frame whether last frame's choices may be used, then records this
    // frame's shared inputs. The request must already hold its ambient colour, pixel light count
    // and lightmap mode, because they are read here.
    LightChoiceReuse(ForwardLightChoiceCache& cache, const ActiveLights& lights,
                     const ForwardLightsRequest& request, std::vector<uint8_t>& blocks)
        : m_Cache(cache), m_Blocks(blocks), m_Enabled(request.lightProbes == nullptr && !lights.records.empty())
    {
        if (!m_Enabled)
        {
            // A frame that keeps nothing must not leave older choices marked valid for a later
            // frame.
            m_Cache.valid = false;
            return;
        }
        ForwardLightChoiceCache::Shared shared;
        shared.lightsGeneration = GetLightManager().GetGeneration();
        // The address matters as well as the contents: light blocks hold pointers to these
        // records, so a copied block is usable only while the array lies where it did.
        shared.records = lights.records.data();
        shared.recordCount = lights.records.size();
        shared.hasMainLight = lights.hasMainLight;
        shared.linear = QueryPlayerColorSpace() == 1;
        shared.dualLightmaps = request.dualLightmaps;
        shared.pixelLightCount = request.pixelLightCount;
        std::copy(request.ambient, request.ambient + 4, shared.ambient);
        bool same = m_Cache.valid && SameShared(shared, m_Cache.shared) &&
                    m_Cache.records.size() == lights.records.size();
        // SameShared and the size test come first, so the index is within both lists. One record
        // that differs ends the loop and turns reuse off for the whole frame.
        for (size_t i = 0; same && i < lights.records.size(); ++i)
            same = SameRecord(m_Cache.records[i], lights.records[i]);
        m_Reuse = same;
        // Valid again only once this frame's choices are kept whole.
        m_Cache.valid = false;
        m_Cache.shared = shared;
        m_Cache.records.clear();
        // Copies the compared fields by value, since the records themselves may be rewritten in
        // place before the next frame.
        for (const ActiveLight& record : lights.records)
            m_Cache.records.push_back({record.light, record.lightmapMode, record.cullingMask, record.renderMode,
                                       record.lightType, record.hasCookie, record.isOffscreen});
        m_Cache.nextObjects.clear();
        m_Cache.nextIndices.clear();
    }

    // The object's block offset in blocks: the last frame's block copied when it may be, else
    // chosen.
    size_t Choose(const ActiveLights& lights, const VisibleNode& node, const ForwardLightsRequest& request)
    {
        if (!m_Enabled)
            return FindForwardLightsForObject(m_Blocks, lights, node, request);
        // Objects that are not kept still push this zeroed key. Its block size of 0 never matches
        // in SameObject, and pushing it keeps the positions of the objects after it in step with
        // the last frame.
        ForwardLightChoiceCache::Object key = {};
        const bool kept = request.count > 0 && !request.vertexLitOnly;
        if (kept)
        {
            const Vector3f centre = node.transform.worldAABB.GetCenter();
            const Vector3f extent = node.transform.localAABB.GetExtent();
            std::memcpy(key.centre, &centre.x, sizeof(key.centre));
            std::memcpy(key.extent, &extent.x, sizeof(key.extent));
            key.invScale = node.transform.invScale;
            // The layer as a single bit: layer 8 gives 0x100. A node without a renderer counts as
            // layer 0.
            key.layerBit = node.renderer != nullptr ? 1u << (uint32_t(node.renderer->GetLayer()) & 31u) : 1u;
            key.flags = (request.objectLightmapped ? 1u : 0u) | (request.noAddPass ? 2u : 0u);
            // Indices of all objects lie in one array, and each key stores its start and count.
            // The start is read before the insertion, so it is where this object's indices begin.
            key.firstIndex = int32_t(m_Cache.nextIndices.size());
            key.indexCount = request.count;
            m_Cache.nextIndices.insert(m_Cache.nextIndices.end(), request.indices, request.indices + request.count);
        }
        // Objects are matched by the order of the calls, not by identity. If the order shifts, the
        // comparison fails and the lights are chosen afresh, unless the inputs are equal, in which
        // case the choice is equal too.
        const size_t place = m_Cache.nextObjects.size();
        size_t offset;
        if (kept && m_Reuse && place < m_Cache.objects.size() && SameObject(m_Cache.objects[place], key))
        {
            const ForwardLightChoiceCache::Object& last = m_Cache.objects[place];
            // The offset is the end of the new array before copying. The source is the cache's own
            // array, a different vector, so growing m_Blocks cannot move the bytes being read.
            offset = m_Blocks.size();
            const uint8_t* from = m_Cache.blocks.data() + last.blockOffset;
            m_Blocks.insert(m_Blocks.end(), from, from + last.blockSize);
        }
        else
            offset = FindForwardLightsForObject(m_Blocks, lights, node, request);
        if (kept)
        {
            key.blockOffset = int32_t(offset);
            // The block runs from its offset to the end of the array, so the size has to be taken
            // before the next object adds its own.
            key.blockSize = int32_t(m_Blocks.size() - offset);
        }
        m_Cache.nextObjects.push_back(key);
        return offset;
    }

    // After the frame's draws: this frame's choices are the next one's.
    void Keep()
    {
        // Swapping hands the block array itself to the cache, so pointers into it must no longer
        // be used through m_Blocks afterwards. The arrays that come back keep their memory for the
        // next frame.
        if (!m_Enabled)
            return;
        m_Cache.objects.swap(m_Cache.nextObjects);
        m_Cache.indices.swap(m_Cache.nextIndices);
        m_Cache.blocks.swap(m_Blocks);
        m_Cache.valid = true;
    }

private:
    static bool SameShared(const ForwardLightChoiceCache::Shared& a, const ForwardLightChoiceCache::Shared& b)
    {
        return a.lightsGeneration == b.lightsGeneration && a.records == b.records &&
               a.recordCount == b.recordCount && a.hasMainLight == b.hasMainLight && a.linear == b.linear &&
               a.dualLightmaps == b.dualLightmaps && a.pixelLightCount == b.pixelLightCount &&
               std::memcmp(a.ambient, b.ambient, sizeof(a.ambient)) == 0;
    }

    static bool SameRecord(const ForwardLightChoiceCache::Record& a, const ActiveLight& b)
    {
        return a.light == b.light && a.lightmapMode == b.lightmapMode && a.cullingMask == b.cullingMask &&
               a.renderMode == b.renderMode && a.lightType == b.lightType && a.hasCookie == b.hasCookie &&
               a.isOffscreen == b.isOffscreen;
    }

    // Floats by their bits: the choice is a function of the bits.
    bool SameObject(const ForwardLightChoiceCache::Object& last, const ForwardLightChoiceCache::Object& key) const
    {
        // The index counts are compared before the indices, so std::equal reads the same length on
        // both sides. Last frame's indices sit in m_Cache.indices, this frame's in nextIndices.
        return last.blockSize > 0 && std::memcmp(last.centre, key.centre, sizeof(key.centre)) == 0 &&
               std::memcmp(last.extent, key.extent, sizeof(key.extent)) == 0 &&
               std::memcmp(&last.invScale, &key.invScale, sizeof(key.invScale)) == 0 &&
               last.layerBit == key.layerBit && last.flags == key.flags && last.indexCount == key.indexCount &&
               std::equal(m_Cache.indices.begin() + last.firstIndex,
                          m_Cache.indices.begin() + last.firstIndex + last.indexCount,
                          m_Cache.nextIndices.begin() + key.firstIndex);
    }

    ForwardLightChoiceCache& m_Cache;
    std::vector<uint8_t>& m_Blocks;
    bool m_Enabled;
    bool m_Reuse = false;
};
}

// Makes a single key outside a PassKeyList, through the same writer, so it compares correctly with
// keys made by the loop.
ForwardPassKey MakeForwardPassKey(const RenderObjectEntry& entry, const RenderPassEntry& pass, bool isOpaque)
{
    ForwardPassKey key;
    WriteForwardPassKey(key, KeyInputsOf(entry), pass, isOpaque);
    return key;
}

namespace
{
// A shadowed light's shadow for one call of the loop: the main directional light's, or one of an
// additive pass.
struct LightShadow
{
    // Points into the camera's active lights, so lights are told apart by comparing record
    // addresses.
    const ActiveLight* light = nullptr;
    // A temporary buffer held from the shadow rendering until all passes are drawn; the loop gives
    // it back at its end. Null means that no shadow resulted.
    RenderTexture* texture = nullptr;
    Matrix4x4f worldToShadow[4];
    MinMaxBox receivers;
};

// Sets what a receiving pass reads: the shadow matrix, the texture, the fade and the sampling
// offsets. These are shared device values, so they have to be set again for each shadowed light,
// before its pass is set.
void SetupShadowReceiverParams(Camera& camera, const Light& light, RenderTexture& texture,
                               const Matrix4x4f& worldToShadow, bool dualLightmapsInForward)
{
    GfxDevice& device = *CurrentGfxDevice();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    builtins.matrices[kShaderMatWorldToShadow] = worldToShadow;
    if (Fragmora::PropertySheet* global = Fragmora::PropertySheet::GetGlobal())
        global->SetTexture(Fragmora::PropertyID("_ShadowMapTexture"),
                           Fragmora::TexEnvTextureOrNull(&texture));
    // Point lights also pass their position and the reciprocal of their range: a range of 10 gives
    // 0.1.
    if (light.GetType() == kLightPoint)
        builtins.vectors[kShaderVecLightPositionRange] =
            Vector4f(light.GetWorldPosition(), 1.0f / light.GetRange());
    Vector4f fade, centreAndType;
    ComputeShadowFadeParams(camera, light.m_Shadows.m_Strength, fade, centreAndType);
    builtins.vectors[kShaderVecLightmapFade] = fade;
    // With dual lightmaps in forward the last two components are zeroed here, while the lightmap
    // fade set above keeps the full values.
    builtins.vectors[kShaderVecLightShadowData] =
        dualLightmapsInForward ? Vector4f(fade.x, fade.y, 0.0f, 0.0f) : fade;
    builtins.vectors[kShaderVecShadowFadeCenterAndType] = centreAndType;
    // Half a texel of the texture, so the four offsets are the corners of a one-texel square
    // around the sample. A width of 1024 gives about 0.00049. The lower limit of 1 prevents a
    // division by zero.
    const float w = 0.5f / float(std::max(texture.GetWidth(), 1)),
                h = 0.5f / float(std::max(texture.GetHeight(), 1));
    builtins.vectors[kShaderVecShadowOffsets0 + 0] = Vector4f(-w, -h, 0.0f, 0.0f);
    builtins.vectors[kShaderVecShadowOffsets0 + 1] = Vector4f(w, -h, 0.0f, 0.0f);
    builtins.vectors[kShaderVecShadowOffsets0 + 2] = Vector4f(-w, h, 0.0f, 0.0f);
    builtins.vectors[kShaderVecShadowOffsets0 + 3] = Vector4f(w, h, 0.0f, 0.0f);
}

struct CollectorItem
{
    // From the top: 16 bits of mesh key, 2 bits of transform type and 14 bits of depth. Shifted
    // right by 14 it leaves mesh and transform, which is what the batching test compares.
    uint32_t key;
    uint32_t collectorHash;
    int objectIndex;
};

// Draws the collector pass of every receiver into a screen-sized texture that holds, per pixel,
// how much of the light reaches it; the map goes back to the pool.
RenderTexture* CollectScreenSpaceShadows(RenderLoop& loop, const std::vector<ForwardObjectData>& objects,
                                         const std::vector<int>& receivers, RenderTexture* shadowMap,
                                         const Light& light, const Matrix4x4f worldToShadow[4],
                                         const ShadowCullData& data, bool softShadows,
                                         bool dualLightmapsInForward, bool clearCamera)
{
    (void)clearCamera; // the collection keeps a depth buffer of its own, so it always clears it
    GfxDevice& device = *CurrentGfxDevice();
    Camera& camera = loop.GetCamera();
    std::vector<CollectorItem> items;
    items.reserve(receivers.size());
    const Matrix4x4f& worldToClip = camera.GetWorldToClipMatrix();
    for (int index : receivers)
    {
        const ForwardObjectData& object = objects[size_t(index)];
        // The index is tested first, since entries without a usable subshader have -1 there and
        // must not reach the pass lookup.
        if (object.subShaderIndex < 0 ||
            object.shader->GetShadowCollectorPass(object.subShaderIndex) == nullptr)
            continue;
        const TransformInfo& info = object.renderer->GetUpdatedTransformInfo();
        const Vector3f& c = info.worldAABB.GetCenter();
        // Only the z and w rows of the matrix, stored by columns, are worked out for the box
        // centre, as the sort needs nothing but its depth.
        const float z = worldToClip[2] * c.x + worldToClip[6] * c.y + worldToClip[10] * c.z + worldToClip[14];
        const float w = worldToClip[3] * c.x + worldToClip[7] * c.y + worldToClip[11] * c.z + worldToClip[15];
        const float depth = std::clamp(z / w, 0.0f, 1.0f);
        // Depth in 14 bits: 0.5 gives 8191.5, cut to 8191, and 1 gives 16383. It only orders
        // draws, so the lost precision changes no picture.
        const uint32_t depthBits = depth >= 1.0f ? 0x3FFFu : uint32_t(depth * 16383.0f) & 0x3FFFu;
        object.material->GetProperties();
        items.push_back({(object.renderer->GetMeshKey() & 0xFFFFu) << 16 |
                             (uint32_t(info.transformType) & 3u) << 14 | depthBits,
                         object.material->GetShadowCollectorHash(), index});
    }
    // The pass hash comes first to keep pass changes few; within it come mesh and transform, so
    // that equal meshes are neighbours, and then nearer centres first.
    std::sort(items.begin(), items.end(),
              [](const CollectorItem& a, const CollectorItem& b) {
                  return a.collectorHash != b.collectorHash ? a.collectorHash < b.collectorHash
                                                            : a.key < b.key;
              });

    RenderTexture* screen = RenderBufferManager::Get().GetTempBuffer(-1, -1, 2, kRTFormatARGB32, 0);
    if (screen == nullptr)
    {
        // The map is released on this path too, because the caller replaces its pointer with the
        // returned null and could not release it later.
        RenderBufferManager::Get().ReleaseTempBuffer(shadowMap);
        return nullptr;
    }
    RenderTexture::SetActive(screen);
    // Red, green and blue start at 1, which leaves pixels that no collector pass covers fully lit.
    const float white[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    device.Clear(7, white, 1.0f, 0);
    camera.SetupRender(0);
    SetupShadowReceiverParams(camera, light, *shadowMap, worldToShadow[0], dualLightmapsInForward);
    SetCascadeShaderParams(worldToShadow, data.splitDistances, data.cascadeSpheres);
    light.ApplyColorAndTexture(1.0f);
    // Set after SetupRender, so that the collector draws use the loop's own world-to-camera
    // matrix.
    device.SetViewMatrix(loop.GetWorldToCamera().GetPtr());

    BatchRenderer batch;
    const VertexChannelAssigns* channels = nullptr;
    const CollectorItem* previous = nullptr;
    for (const CollectorItem& item : items)
    {
        const ForwardObjectData& object = objects[size_t(item.objectIndex)];
        BaseRenderer& renderer = *object.renderer;
        const TransformInfo& info = renderer.GetUpdatedTransformInfo();
        if (object.hasCustomProperties)
            renderer.ApplyCustomProperties(*object.material, object.shader, object.subShaderIndex);
        const uint32_t blockHash = renderer.GetPropertyBlockHash();
        // Where the property block changes from the previous item's, the batch is flushed first,
        // so its draws keep their own properties, and this item is drawn at once by itself. With
        // no previous item the hash to compare with is 0.
        if (blockHash !=
            (previous != nullptr ? objects[size_t(previous->objectIndex)].propertyBlockHash : 0u))
        {
            batch.Flush();
            if (const VertexChannelAssigns* own =
                    object.material->SetShadowCollectorPass(object.shader, object.subShaderIndex))
            {
                SetDeviceWorldMatrixAndType(info.worldMatrix, info.transformType);
                renderer.Render(object.subsetIndex, *own);
            }
            // Forces the next item to set the pass again, as the direct draw used the pass with
            // this object's properties.
            channels = nullptr;
            previous = &item;
            continue;
        }
        // The depth bits are shifted out, so items of the same mesh, transform type and hash share
        // a pass at whatever depth.
        if (previous == nullptr || channels == nullptr || (item.key >> 14) != (previous->key >> 14) ||
            item.collectorHash != previous->collectorHash)
        {
            batch.Flush();
            channels = object.material->SetShadowCollectorPass(object.shader, object.subShaderIndex);
        }
        previous = &item;
        if (channels != nullptr)
            batch.Add(renderer, object.subsetIndex, channels, info.worldMatrix, info.transformType);
    }
    // Draws still waiting in the batch read the shadow map, so they must go out before the map
    // returns to the pool and may be handed to someone else.
    batch.Flush();
    RenderBufferManager::Get().ReleaseTempBuffer(shadowMap);
    // The blur takes the collected texture and its result replaces it. The caller owns whichever
    // texture is returned and has to release it.
    if (light.m_Shadows.m_Type == 2 && softShadows)
        screen = BlurScreenSpaceShadows(screen, camera.GetFar(), light.m_Shadows.m_Softness,
                                        light.m_Shadows.m_SoftnessFade);
    return screen;
}

// The light's map and, for a directional light where the device collects in screen space, the
// collected texture; false when no shadow resulted.
bool RenderLightShadow(RenderLoop& loop, const std::vector<ForwardObjectData>& objects,
                       const std::vector<int>& receivers, ShadowCullData& data, LightShadow& shadow,
                       bool softShadows, bool dualLightmapsInForward, bool clearCamera)
{
    // Leaves the render target, view matrix and, after a collection, the shadow keywords changed.
    // The loop therefore sets up its target, keywords and view again before drawing objects.
    const Light& light = *shadow.light->light;
    const int type = light.GetType();
    SetShadowKeywords(type, light.m_Shadows.m_Type, false, softShadows);
    CurrentGfxDevice()->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    shadow.texture = RenderLightShadowMap(data, *shadow.light, shadow.receivers, dualLightmapsInForward,
                                          shadow.worldToShadow);
    if (shadow.texture != nullptr && GetGraphicsCaps().hasScreenSpaceShadows && type == kLightDirectional)
    {
        // The light's keywords are set once more after the map has been drawn, so that the
        // collector passes that follow use them.
        SetShadowKeywords(type, light.m_Shadows.m_Type, false, softShadows);
        // The map is consumed here: the collection releases it and returns the screen texture in
        // its place, so shadow.texture stays the one buffer to release.
        shadow.texture =
            CollectScreenSpaceShadows(loop, objects, receivers, shadow.texture, light, shadow.worldToShadow,
                                      data, softShadows, dualLightmapsInForward, clearCamera);
    }
    else
        SetShadowsOffKeywords();
    return shadow.texture != nullptr;
}
}

// Draws one list in phases: each entry gets its passes and lights, the pass keys are sorted, the
// camera is cleared, shadow maps are rendered for the receivers found, and then the passes are
// drawn in order. Shadows have to wait for the first phase, which collects their lights and
// bounds, and the device state is restored at the end.
void ForwardRenderLoopRender(RenderLoop& loop, const RenderObjectList& entries, bool isOpaque, bool linear,
                             bool clearCamera)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    Camera& camera = loop.GetCamera();
    // No device of this system reports RGBM vertex lightmaps; soft vegetation is not an option yet.
    const bool useRGBMVertexLightmaps = false;
    const uint32_t allowedOptions = 0;

    const CameraCullResults* results = loop.GetCullResults();
    const RenderSettings* settings = GetRenderSettingsPtr();
    ForwardLightsRequest request;
    request.pixelLightCount = RenderingQualityPixelLightCount();
    const LightmapSettings* lightmaps = LightmapSettingsInstance();
    request.dualLightmaps = lightmaps != nullptr && lightmaps->m_LightmapsMode == kDualLightmapsMode;
    request.lightProbes = GetLightProbes();
    if (settings != nullptr)
    {
        // In linear rendering the stored ambient colour is converted first, because the lighting
        // adds it to linear light.
        const ColorRGBAf ambient =
            linear ? GammaToLinearColor(settings->m_AmbientLight) : settings->m_AmbientLight;
        request.ambient[0] = ambient.r;
        request.ambient[1] = ambient.g;
        request.ambient[2] = ambient.b;
        request.ambient[3] = ambient.a;
    }
    // SIZE_MAX means that no such block exists yet. Index 0 is for forward subshaders, index 1 for
    // vertex-lit ones.
    size_t ambientOnlyBlocks[2] = {SIZE_MAX, SIZE_MAX};
    request.ambientOnlyBlocks = ambientOnlyBlocks;
    // An empty list that lives as long as the program, so activeLights can be a reference even
    // without culling results.
    static const ActiveLights s_NoLights;
    const ActiveLights& activeLights = results != nullptr ? results->activeLights : s_NoLights;
    // The transparent list neither collects receivers nor renders shadow maps.
    const bool shadowsOn = isOpaque && results != nullptr && DeviceSupportsShadows() &&
                           RenderingQualityShadows() != 0 && RenderingQualityShadowDistance() > 0.0f;
    LightShadow mainShadow;
    std::vector<LightShadow> shadowedLights;
    std::vector<int> receiverIndices;
    const float shadowDistance = RenderingQualityShadowDistance();

    ForwardLoopScratch& scratch = loop.GetForwardScratch();
    std::vector<ForwardObjectData>& objects = scratch.objects;
    std::vector<uint8_t>& lightBlocks = scratch.lightBlocks;
    objects.clear();
    lightBlocks.clear();
    objects.reserve(entries.Size());
    PassKeyList passKeys(scratch.keyedPasses[isOpaque ? 1 : 0], isOpaque);
    lightBlocks.reserve(entries.Size() * (sizeof(ForwardLightsBlock) + 4 * sizeof(const ActiveLight*)));
    ForwardPassPlan plan(scratch.runPasses);
    // The terms and the pointer to them come before the first choice of lights, which receives
    // them through the request.
    MakeLightRankTerms(activeLights, scratch.rankTerms);
    request.rankTerms = scratch.rankTerms.data();
    LightChoiceReuse lightChoices(scratch.lightChoices[isOpaque ? 1 : 0], activeLights, request, lightBlocks);
    // Without active lights or probes every object takes the loop's ambient-only block of its kind,
    // made for the first one: nothing of the object is read for its lights.
    const bool lightsReachNothing =
        activeLights.records.empty() && (request.lightProbes == nullptr || !request.lightProbes->HasCells());
    for (uint32_t i = 0; i < entries.Size(); ++i)
    {
        const RenderObjectEntry& entry = entries[i];
        const BaseRenderer& renderer = *entry.node->renderer;
        // The entry keeps the renderer's lightmap index byte.
        const bool lightmapped = entry.lightmapIndex < BaseRenderer::kLightmappedWithoutTexture;
        // Appended before the tests that may skip the entry, so that objects[i] belongs to
        // entries[i]. The pass keys and the receiver list both store i and rely on this.
        ForwardObjectData& object = AppendForwardObjectData(objects, entry);
        // Entries come in runs of one shader: the subshader and its qualifying passes are chosen
        // once per run (for objects with and without additional per-pixel lights).
        if (!plan.Matches(entry.shader, entry.subShaderIndex, lightmapped))
            plan.Choose(entry.shader, entry.subShaderIndex, lightmapped, allowedOptions,
                        useRGBMVertexLightmaps);
        if (plan.subShader < 0)
            continue;
        object.subShaderIndex = plan.subShader;

        request.objectLightmapped = lightmapped;
        request.vertexLitOnly = plan.vertexLit;
        request.noAddPass = plan.noAddPass;
        size_t blockOffset;
        const size_t ambientOnly = ambientOnlyBlocks[plan.vertexLit ? 1 : 0];
        if (lightsReachNothing && ambientOnly != SIZE_MAX)
            blockOffset = ambientOnly;
        else
        {
            // The node's slice of the camera's per-object light lists.
            NodeLightIndices(results, *entry.node, request.indices, request.count);
            blockOffset = lightChoices.Choose(activeLights, *entry.node, request);
        }
        // An offset is stored rather than a pointer, since the block array may still grow and move
        // while later entries are handled.
        object.lightBlockOffset = int32_t(blockOffset);
        if (shadowsOn && IsInShadowRange(results->shadowCullData, entry.node->transform.worldAABB))
        {
            // Each drawable object within range goes on the list, before the test whether it
            // receives shadows; that test only governs the lights and bounds below.
            receiverIndices.push_back(int(i));
            const ActiveLight* main = ForwardLightsAt(lightBlocks, blockOffset).mainLight;
            if (renderer.GetReceiveShadows() && main != nullptr && main->light->m_Shadows.m_Type != 0)
            {
                // The first shadowed main light found becomes the one main shadow of this call.
                // Objects with another main light do not widen its bounds and draw their base pass
                // without its shadow.
                if (mainShadow.light == nullptr)
                    mainShadow.light = main;
                if (main == mainShadow.light)
                    mainShadow.receivers.Encapsulate(entry.node->transform.worldAABB);
            }
            const ForwardLightsBlock& lights = ForwardLightsAt(lightBlocks, blockOffset);
            const Fragmora::Shader* parsed = entry.shader->GetShaderLabShader();
            // Additive lights count only when the subshader declares shadows for its additive
            // passes; otherwise a map would be rendered that no pass reads.
            if (renderer.GetReceiveShadows() && parsed != nullptr &&
                parsed->GetSubShader(plan.subShader).forwardAddShadows)
                for (int l = 0; l < lights.addLightCount; ++l)
                {
                    const ActiveLight* light = lights.Lights()[l];
                    if (light->light->m_Shadows.m_Type == 0)
                        continue;
                    auto found =
                        std::find_if(shadowedLights.begin(), shadowedLights.end(),
                                     [&](const LightShadow& shadowed) { return shadowed.light == light; });
                    if (found == shadowedLights.end())
                    {
                        // A local light wholly beyond the shadow distance casts none.
                        const float ahead =
                            -loop.GetWorldToCamera().MultiplyPoint3(light->light->GetWorldPosition()).z;
                        // A light 60 units ahead with a range of 5 reaches in to 55, so with a
                        // shadow distance of 50 it is left out. A directional light has no such
                        // reach and is always kept.
                        if (light->lightType != kLightDirectional &&
                            ahead - light->light->GetRange() > shadowDistance)
                            continue;
                        found = shadowedLights.emplace(shadowedLights.end());
                        found->light = light;
                    }
                    // The receivers' boxes add up per light, so each map later covers the objects
                    // that read it.
                    found->receivers.Encapsulate(entry.node->transform.worldAABB);
                }
        }
        // Read from the block and not from the request, as only the chosen lights tell whether
        // additive passes have anything to draw.
        const bool allowAddPasses = ForwardLightsAt(lightBlocks, blockOffset).addLightCount != 0;
        const std::vector<uint32_t>& qualifying = plan.passes[allowAddPasses ? 1 : 0];
        // With passes 0 and 1 both entries carry the multi flag but only pass 0 carries the first
        // flag. The first flag steers the sort; the multi flag stops an object from merging with
        // itself.
        const uint32_t multi = qualifying.size() > 1 ? kPassMultiFlag : 0;
        uint32_t first = kPassFirstFlag;
        for (const uint32_t pass : qualifying)
        {
            passKeys.Add(entry, {int32_t(i), multi | first | pass});
            first = 0;
        }
    }
    const std::vector<uint32_t>& order = passKeys.Sort();
    const std::vector<ForwardPassKey>& passes = passKeys.Keys();

    // The device converts on write only when the target is not a texture, that is, when linear
    // results go straight to the screen.
    const bool sRGBWrite = linear && camera.GetCurrentTargetTexture() == nullptr;
    device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    device->SetSRGBWrite(sRGBWrite);
    if (clearCamera)
        camera.ClearCamera(false);

    int savedScissor[4] = {};
    // The additive passes narrow the scissor to each local light, so the state found here is kept
    // and put back after each such draw and at the end.
    device->GetScissorRect(savedScissor);
    const bool scissorWasEnabled = device->IsScissorEnabled();
    const RectInt savedScissorRect = {savedScissor[0], savedScissor[1], savedScissor[2], savedScissor[3]};
    const RectInt targetPixels = RoundRectToIntRect(camera.ComputeTargetPixelRect());
    static const float s_NoHarmonics[27] = {};
    SetShadowsOffKeywords();
    const bool softShadows = SoftShadowsEnabled();
    bool shadowsRendered = false;
    if (mainShadow.light != nullptr && mainShadow.light->lightType == kLightDirectional &&
        mainShadow.light->light->m_Shadows.m_Strength > 0.0f)
    {
        // A copy, because the culling results are const and the shadow step takes its data by
        // non-const reference. Each light starts from the same unchanged data.
        ShadowCullData shadowData = results->shadowCullData;
        // Widens the bounds a little, so that a flat receiver still has a volume: a floor with y
        // from 0 to 0 becomes -0.01 to 0.01.
        const float grow = 0.01f;
        mainShadow.receivers.min = mainShadow.receivers.min - Vector3f(grow, grow, grow);
        mainShadow.receivers.max = mainShadow.receivers.max + Vector3f(grow, grow, grow);
        const bool dualInForward = request.dualLightmaps && lightmaps->UsesDualLightmapsInForward();
        if (!RenderLightShadow(loop, objects, receiverIndices, shadowData, mainShadow, softShadows,
                               dualInForward, clearCamera))
            mainShadow.light = nullptr;
        shadowsRendered = true;
        // The shadow step left its own target bound. The camera's target is set again here, after
        // the camera has been cleared, so the clear must not be repeated.
        camera.SetupRender(kRenderFlagSetTarget);
        SetShadowsOffKeywords();
        device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    }
    else
        mainShadow.light = nullptr;
    for (LightShadow& shadowed : shadowedLights)
    {
        // A light without strength would darken nothing. Its texture stays null, which the
        // additive pass tests before it turns the keywords on.
        if (!(shadowed.light->light->m_Shadows.m_Strength > 0.0f))
            continue;
        ShadowCullData shadowData = results->shadowCullData;
        const float grow = 0.01f;
        shadowed.receivers.min = shadowed.receivers.min - Vector3f(grow, grow, grow);
        shadowed.receivers.max = shadowed.receivers.max + Vector3f(grow, grow, grow);
        // Each map stays allocated until all passes are drawn, because the additive passes of
        // different lights are mixed in the sorted order.
        RenderLightShadow(loop, objects, receiverIndices, shadowData, shadowed, softShadows, false,
                          clearCamera);
        shadowsRendered = true;
    }
    if (!shadowedLights.empty())
    {
        camera.SetupRender(kRenderFlagSetTarget);
        SetShadowsOffKeywords();
        device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    }
    BatchRenderer batcher;
    PassStateKey previous;
    const VertexChannelAssigns* channels = nullptr;
    QueueRenderables queues(loop);
    ForwardBaseLightsState baseLights;
    for (const uint32_t position : order)
    {
        const ForwardPassKey& passEntry = passes[position];
        const ForwardObjectData& data = objects[uint32_t(passEntry.objectIndex)];
        // Waiting draws belong to the earlier queue and go out first, before Enter starts the next
        // one.
        if (queues.IsLaterQueue(data.queue))
        {
            batcher.Flush();
            queues.Enter(data.queue);
        }
        BaseRenderer& renderer = *data.renderer;
        const TransformInfo& transform = *data.transform;
        const int lightMode = LightModeOf(passEntry.passData);
        const int passIndex = PassIndexOf(passEntry.passData);

        const ForwardLightsBlock* block = data.lightBlockOffset >= 0
                                              ? &ForwardLightsAt(lightBlocks, size_t(data.lightBlockOffset))
                                              : nullptr;
        // The same range test as when the receivers were collected, so only objects that could
        // have entered a light's bounds read a shadow.
        const bool receivesLightShadow = shadowsRendered && renderer.GetReceiveShadows() &&
                                         IsInShadowRange(results->shadowCullData, transform.worldAABB);
        bool stateChanged = true;
        // Additive passes always take the other branch: they change the light between draws, so
        // their state cannot be shared, and the flush there sends out earlier batched draws before
        // the direct ones.
        if (lightMode != Fragmora::kLightModeForwardAdd &&
            previous.Matches(data, passIndex, lightMode, block, receivesLightShadow))
        {
            stateChanged = false;
            // An object drawing several passes may not merge with itself, nor a caster with its shadow.
            if (!data.staticallyBatched && ((passEntry.passData & kPassMultiFlag) != 0 ||
                                            (mainShadow.texture != nullptr && renderer.GetCastShadows())))
                batcher.Flush();
        }
        else
        {
            batcher.Flush();
            previous = PassStateKey(data, passIndex, lightMode, block, receivesLightShadow);
        }

        // The ambient light and the base lights stay on the device until a script may have changed them.
        if (queues.TakeStateMayHaveChanged())
        {
            // Looked up again: the callbacks may have destroyed the settings or the lightmaps.
            if (const RenderSettings* now = GetRenderSettingsPtr())
                now->ApplyToShaders();
            lightmaps = LightmapSettingsInstance();
            // Makes the next base pass send its lights again instead of trusting what it last set.
            baseLights.Forget();
        }
        // Done for each object, even when the state matches. Since matching fades may differ
        // slightly, objects that share a state still set their own values.
        ApplyObjectScaleAndLODFade(*device, data.lodFade, data.invScale);
        if (data.hasCustomProperties)
            renderer.ApplyCustomProperties(*data.material, data.shader, data.subShaderIndex);
        if (lightMode == Fragmora::kLightModeForwardAdd)
        {
            // One draw per additional per-pixel light, each within the light's screen rectangle.
            const int count = block != nullptr ? block->addLightCount : 0;
            for (int l = 0; l < count; ++l)
            {
                const ActiveLight& light = *block->Lights()[l];
                // Only the last additive light is faded, the others run at full strength: with
                // three lights and a fade of 0.4 the factors are 1, 1 and 0.4. This lets the light
                // at the limit of the count blend in and out.
                SetupForwardAddLight(*light.light, l == count - 1 ? block->addLightFade : 1.0f);
                const bool local = light.lightType != kLightDirectional;
                // A directional light reaches the whole target, so only local lights get a
                // rectangle.
                if (local)
                    SetScissorFromViewportRect(light.screenRect, targetPixels, false, *device);
                const bool shadowed = receivesLightShadow && light.light->m_Shadows.m_Type != 0;
                if (shadowed)
                {
                    const auto found =
                        std::find_if(shadowedLights.begin(), shadowedLights.end(),
                                     [&](const LightShadow& entry) { return entry.light == &light; });
                    // The light may be absent, as one beyond the shadow distance is not recorded,
                    // or present without a texture. In both cases it is drawn unshadowed.
                    if (found != shadowedLights.end() && found->texture != nullptr)
                    {
                        SetupShadowReceiverParams(camera, *light.light, *found->texture,
                                                  found->worldToShadow[0], false);
                        SetShadowKeywords(light.lightType, light.light->m_Shadows.m_Type, !local,
                                          softShadows);
                    }
                }
                // The additive light has replaced the light values on the device, so the
                // remembered base lights no longer describe them.
                baseLights.Forget();
                if (const VertexChannelAssigns* own =
                        data.material->SetPassWithShader(passIndex, data.shader, data.subShaderIndex))
                {
                    SetDeviceWorldMatrixAndType(transform.worldMatrix, transform.transformType);
                    // Drawn directly and not through the batcher, because the light, scissor and
                    // keywords change before the next draw.
                    renderer.Render(data.subsetIndex, *own);
                }
                if (shadowed)
                    SetShadowsOffKeywords();
                if (local)
                    RestoreScissor(scissorWasEnabled, savedScissorRect, *device);
            }
            // The vertex channels of the earlier pass no longer apply. The next base or vertex
            // pass does not match the additive key just stored, so it sets its own.
            channels = nullptr;
            continue;
        }
        if (stateChanged)
        {
            device->SetWorldMatrix(Matrix4x4f::identity.GetPtr());
            switch (lightMode)
            {
            case Fragmora::kLightModeVertex:
            case Fragmora::kLightModeVertexLM:
            case Fragmora::kLightModeVertexLMRGBM:
                ApplyLightmapState(lightmaps, data.lightmapIndex, data.lightmapScaleOffset, true);
                if (block != nullptr)
                    SetupVertexLights(block->vertexLightCount, block->VertexLights());
                else
                    device->DisableLights(0);
                // Vertex lighting uses the same device lights, so the next base pass must send its
                // values in full.
                baseLights.Forget();
                break;
            case Fragmora::kLightModeForwardBase:
                if (block != nullptr)
                    SetupForwardBaseLights(*block, &baseLights);
                ApplyLightmapState(lightmaps, data.lightmapIndex, data.lightmapScaleOffset, false);
                // The texture test is needed as well: when no main shadow resulted, its light is
                // null and would equal the null main light of a block without one.
                if (receivesLightShadow && block != nullptr && block->mainLight == mainShadow.light &&
                    mainShadow.texture != nullptr)
                {
                    const Light& light = *mainShadow.light->light;
                    SetupShadowReceiverParams(camera, light, *mainShadow.texture, mainShadow.worldToShadow[0],
                                              false);
                    SetShadowKeywords(light.GetType(), light.m_Shadows.m_Type, true, softShadows);
                }
                break;
            default:
                device->DisableLights(0);
                // A pass that runs in all modes gets no lights and zero harmonics, so that nothing
                // is left over from the object drawn before it.
                SetSHConstants(s_NoHarmonics);
                baseLights.Forget();
                ApplyLightmapState(lightmaps, data.lightmapIndex, data.lightmapScaleOffset, false);
                break;
            }
            // The pass is set after the lights, lightmap and shadow keywords, because those select
            // and feed the shader. Once it is set, the keywords can go off again for the passes
            // that follow.
            channels = data.material->SetPassWithShader(passIndex, data.shader, data.subShaderIndex);
            if (lightMode == Fragmora::kLightModeForwardBase)
                SetShadowsOffKeywords();
        }
        // Without channels the pass could not be set and the object is skipped, as are the
        // following ones that match its state.
        if (channels != nullptr)
            batcher.Add(renderer, data.subsetIndex, channels, transform.worldMatrix, transform.transformType);
    }
    // Sends out the last batch while the shadow textures it may read are still held; they are
    // released just below.
    batcher.Flush();
    SetShadowsOffKeywords();
    RestoreScissor(scissorWasEnabled, savedScissorRect, *device);
    if (mainShadow.texture != nullptr)
        RenderBufferManager::Get().ReleaseTempBuffer(mainShadow.texture);
    for (const LightShadow& shadowed : shadowedLights)
        if (shadowed.texture != nullptr)
            RenderBufferManager::Get().ReleaseTempBuffer(shadowed.texture);
    queues.Finish();
    device->SetSRGBWrite(false);
    device->SetViewMatrix(loop.GetWorldToCamera().GetPtr());
    // Comes last, because it swaps the light blocks into the cache and the draws above read them
    // through pointers.
    lightChoices.Keep();
}
