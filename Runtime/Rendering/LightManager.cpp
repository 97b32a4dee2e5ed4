/*
 * Keeps the enabled lights in a list with a parallel array of culling records, and spends a
 * camera's active lights on objects one by one. For an object, the lights reaching it are ranked
 * by importance, split among the kinds of lighting and appended to a byte buffer as a
 * variable-sized block; the Setup functions later turn such choices into built-in shader values
 * and keywords. Blocks are known by byte offset because the buffer may move as it grows. They hold
 * raw pointers into the active lights' records, so those records must stay in place until the
 * blocks have been used.
 */
#include "Runtime/Rendering/LightManager.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/Math/Color.h"
#include "Runtime/Rendering/CameraCulling.h"
#include "Runtime/Rendering/Light.h"
#include "Runtime/Rendering/LightCulling.h"
#include "Runtime/Rendering/LightProbes.h"
#include "Runtime/Rendering/RenderSettings.h"
#include "Runtime/Rendering/Renderer.h"
#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/MaterialProperties.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// SetupForwardBaseLights packs one vertex light into each component of its position and
// attenuation vectors, so this cannot exceed four without a new layout there.
constexpr int kMaxVertexLights = 4;

// The light's colour as shaders take it: linear in a linear project.
ColorRGBAf ShaderColor(const Light& light)
{
    return QueryPlayerColorSpace() == 1 ? GammaToLinearColor(light.m_Color) : light.m_Color;
}

int FixedFunctionLightCapacity()
{
    // A device that reports 16 lights gives 8, one that reports 4 gives 4.
    return std::min(GetGraphicsCaps().maxLights, 8);
}

// The light importances of ranked positions, for the cross-fades.
float ImportanceAt(const std::vector<LightImportance>& ranked, int position)
{
    // The position is a rank, not a record index, and is not checked: callers make sure that both
    // neighbours of a faded light exist.
    return ranked[size_t(position)].importance;
}

// A block with fades of 1 and all else zero, made in place at the buffer's end: the buffer's
// value-initialised bytes clear it at less cost than filling a local block and copying it in. It
// stays valid until its light pointers are appended.
ForwardLightsBlock& AppendEmptyBlock(std::vector<uint8_t>& buffer, size_t offset)
{
    // The offset must be the buffer's current size, since resize clears only the bytes it adds. It
    // may also move the buffer, which ends any reference to an earlier block.
    buffer.resize(offset + sizeof(ForwardLightsBlock));
    auto& block = *reinterpret_cast<ForwardLightsBlock*>(buffer.data() + offset);
    block.addLightFade = block.vertexLightFade = 1.0f;
    return block;
}

// The block's per-pixel and then vertex light pointers, after it.
void AppendLightPointers(std::vector<uint8_t>& buffer, const std::vector<const ActiveLight*>& perPixel,
                         const std::vector<const ActiveLight*>& vertex)
{
    // Per-pixel pointers go first because VertexLights() finds its own by skipping addLightCount
    // pointers.
    for (const std::vector<const ActiveLight*>* list : {&perPixel, &vertex})
        if (!list->empty())
        {
            const auto* pointers = reinterpret_cast<const uint8_t*>(list->data());
            // This may move the buffer, so callers finish writing their block, counts included,
            // before they append its pointers.
            buffer.insert(buffer.end(), pointers, pointers + list->size() * sizeof(const ActiveLight*));
        }
}

// Kept between objects and frames, so that choosing an object's lights allocates only when its
// list is longer than any before it on the thread.
struct LightChoiceScratch
{
    std::vector<LightRankTerms> terms; // for a caller without its own
    std::vector<LightImportance> ranked;
    std::vector<const ActiveLight*> perPixel, vertex;
};

LightChoiceScratch& ThreadScratch()
{
    // One scratch per thread lets threads choose lights side by side. Its contents last only until
    // the next choice on the same thread, so no caller may keep a reference to them.
    thread_local LightChoiceScratch scratch;
    return scratch;
}

// The answer serves both as the test for probe lighting and as the renderer to interpolate for;
// null means the object takes no probes.
Renderer* ProbeLitRenderer(const VisibleNode& node, const LightProbes* probes)
{
    if (probes == nullptr || !probes->HasCells() || node.renderer == nullptr ||
        node.renderer->GetRendererType() == kRendererTypeIntermediateMesh)
        return nullptr;
    // A node's renderer need not be a Renderer; when the cast fails the object counts as not lit
    // by probes.
    Renderer* renderer = dynamic_cast<Renderer*>(node.renderer);
    return renderer != nullptr && renderer->GetUseLightProbes() ? renderer : nullptr;
}
}

// Blocks and pointer lists alternate in one buffer. With the block's size a multiple of the
// pointer's alignment, both kinds start at aligned offsets, which the reinterpret_casts rely on.
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "the pointers follow the block");

LightManager& GetLightManager()
{
    static LightManager manager;
    return manager;
}

namespace
{
// The record is a snapshot: a later change to the light shows in culling only once
// UpdateCullRecord has remade it.
LightCullRecord MakeCullRecord(const Light& light)
{
    LightCullRecord record;
    record.light = const_cast<Light*>(&light);
    record.position = light.GetWorldPosition();
    record.range = light.GetRange();
    // A spot light's sphere is widened by its secant: a range of 10 and a secant of 1.25 give a
    // radius of 12.5.
    record.radius =
        light.GetType() == kLightSpot ? light.GetRange() * light.GetSpotSecant() : light.GetRange();
    record.spotCotangent = light.GetSpotCotangent();
    record.cullingMask = light.GetCullingMask();
    record.type = light.GetType();
    const bool bakedOnly = light.IsActuallyLightmapped() && light.GetLightmapping() == 2;
    record.lightmapMode = light.GetType() == kLightArea   ? 2
                          : light.IsActuallyLightmapped() ? light.GetLightmapping()
                                                          : 0;
    record.renderMode = light.GetRenderMode();
    // Worked out here so that culling can skip the light on one flag. The intensity test is
    // strict, so exactly 0.01 still passes it.
    record.neverActive = light.GetType() == kLightArea || bakedOnly || light.GetIntensity() < 0.01f ||
                         !light.IsValidToRender();
    record.hasCookieReference = !light.GetCookie().IsNull();
    return record;
}
}

void LightManager::AddLight(Light& light)
{
    ++m_Generation;
    // Drops any earlier entry, so that a light is never listed twice. It raises the generation as
    // well, so an add counts as two changes; the generation is meant to be compared for equality,
    // not used as a count of calls.
    RemoveLight(light);
    // Taken before the push, when the size is still the index the light is about to get.
    light.m_ManagerIndex = int32_t(m_Lights.size());
    m_Lights.push_back(&light);
    m_CullRecords.push_back(MakeCullRecord(light));
}

void LightManager::RemoveLight(Light& light)
{
    // Raised even for a light that is not in the list, which costs a reader at most a needless
    // refresh.
    ++m_Generation;
    if (light.m_ManagerIndex < 0)
        return;
    const size_t index = size_t(light.m_ManagerIndex);
    // Erased in place rather than swapped with the last light, because the list keeps the order of
    // joining; both arrays must lose the same index to stay parallel.
    m_Lights.erase(m_Lights.begin() + ptrdiff_t(index));
    m_CullRecords.erase(m_CullRecords.begin() + ptrdiff_t(index));
    // The lights behind the gap move down by one: taking index 1 out of four lights turns indices
    // 2 and 3 into 1 and 2.
    for (size_t later = index; later < m_Lights.size(); ++later)
        m_Lights[later]->m_ManagerIndex = int32_t(later);
    // A negative index is the mark of a light outside the list, tested by RemoveLight and
    // UpdateCullRecord.
    light.m_ManagerIndex = -1;
}

void LightManager::UpdateCullRecord(const Light& light)
{
    ++m_Generation;
    // A light outside the list has no record to remake, so for it only the generation changes.
    if (light.m_ManagerIndex >= 0)
        m_CullRecords[size_t(light.m_ManagerIndex)] = MakeCullRecord(light);
}

void LightManager::CollectLightsForObject(std::vector<Light*>& out, int type, int layer)
{
    out.clear();
    for (Light* light : m_Lights)
    {
        // The mask by 31 keeps the shift within the 32 bits of the culling mask; a layer of 33
        // would test bit 1.
        if (light->GetType() == type && (light->GetCullingMask() & (1u << (uint32_t(layer) & 31u))) != 0)
            out.push_back(light);
    }
}

int VertexLightKeyword()
{
    static const int s_Keyword = ShaderKeywordMap::GetOrCreate("VERTEXLIGHT_ON");
    return s_Keyword;
}

void MakeLightRankTerms(const ActiveLights& lights, std::vector<LightRankTerms>& terms)
{
    terms.clear();
    for (const ActiveLight& record : lights.records)
    {
        const Light& light = *record.light;
        const ColorRGBAf& c = light.m_Color;
        LightRankTerms& term = terms.emplace_back();
        term.position = light.GetWorldPosition();
        // The weights sum to 1, so a white light of intensity 2 scores 2. The colour is read as
        // stored, without ShaderColor's conversion, so the ranking does not depend on the colour
        // space.
        term.importance = light.GetIntensity() * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
        term.directional = light.GetType() == kLightDirectional;
        if (term.directional)
            term.importance *= light.m_Shadows.m_Type != 0 ? 16.0f : 1.0f;
        term.attenuation = term.directional ? 0.0f : LightQuadraticAttenuation(light.GetRange());
        // The shift keeps the three render modes apart for ordinary brightnesses: an important
        // light of 1 ranks at 1001, above an automatic one of 5. The cross-fades also use a gap of
        // 1000 to tell that two neighbours differ in mode.
        term.shift = light.GetRenderMode() == kLightRenderImportant      ? 1000.0f
                     : light.GetRenderMode() == kLightRenderNotImportant ? -1000.0f
                                                                         : 0.0f;
    }
}

void SortLightsByImportance(std::vector<LightImportance>& out, const int32_t* indices, int count,
                            const LightRankTerms* terms, const Vector3f& centre)
{
    out.clear();
    for (int i = 0; i < count; ++i)
    {
        const LightRankTerms& term = terms[indices[i]];
        float importance = term.importance;
        // Local lights weaken with the squared distance: at the edge of its range the product is
        // 25, which leaves 1/26 of the importance.
        if (!term.directional)
            importance *= 1.0f / (1.0f + SqrMagnitude(term.position - centre) * term.attenuation);
        // Added after the attenuation, so that distance cannot shrink the separation between
        // render modes.
        if (term.shift != 0.0f)
            importance += term.shift;
        out.push_back({indices[i], importance});
    }
    // An object's list is short: sorted by insertion, which keeps equal lights in group order
    // (as std::sort does for so few), and long lists go to std::sort.
    constexpr int kInsertionSortLimit = 16;
    if (count > kInsertionSortLimit)
    {
        std::sort(out.begin(), out.end(),
                  [](const LightImportance& a, const LightImportance& b)
                  { return a.importance > b.importance; });
        return;
    }
    for (size_t i = 1; i < out.size(); ++i)
    {
        const LightImportance moving = out[i];
        size_t at = i;
        // The strict comparison stops at an equal light, so 3, 5, 5 becomes 5, 5, 3 with the two
        // fives still in their first order.
        for (; at > 0 && out[at - 1].importance < moving.importance; --at)
            out[at] = out[at - 1];
        out[at] = moving;
    }
}

// Ranks the lights, deals them out as main, per-pixel, vertex or harmonics, works out the
// cross-fades, adds the probes and appends the pointers last. The offset may be that of an earlier
// shared block, so the buffer does not grow on every call.
size_t FindForwardLightsForObject(std::vector<uint8_t>& buffer, const ActiveLights& lights,
                                  const VisibleNode& node, const ForwardLightsRequest& request)
{
    Renderer* probeLit = ProbeLitRenderer(node, request.lightProbes);
    const size_t offset = buffer.size();
    // A probe-lit object needs harmonics of its own even without lights, so it cannot use the
    // shared block.
    if (request.count == 0 && probeLit == nullptr)
    {
        // No light reaches the object: ambient light alone (none for vertex-lit passes), the same
        // for every such object of the loop.
        size_t* shared = request.ambientOnlyBlocks != nullptr
                             ? &request.ambientOnlyBlocks[request.vertexLitOnly ? 1 : 0]
                             : nullptr;
        // The kept offset is good only for the same buffer and the same ambient colour; both slots
        // must go back to SIZE_MAX when either changes.
        if (shared != nullptr && *shared != SIZE_MAX)
            return *shared;
        ForwardLightsBlock& block = AppendEmptyBlock(buffer, offset);
        if (!request.vertexLitOnly)
            for (int channel = 0; channel < 3; ++channel)
                block.sh[channel] = request.ambient[channel] * 3.5449078f;
        if (shared != nullptr)
            *shared = offset;
        return offset;
    }
    // The directional and on-screen lights lead the object's list; vertex-lit objects take all.
    int n = request.count;
    if (!request.vertexLitOnly)
    {
        n = 0;
        // Stops at the first off-screen record, so the group order matters: on, on, off, on gives
        // n = 2.
        while (n < request.count && !lights.records[size_t(request.indices[n])].isOffscreen)
            ++n;
    }
    const Vector3f centre = node.transform.worldAABB.GetCenter();
    LightChoiceScratch& scratch = ThreadScratch();
    const LightRankTerms* terms = request.rankTerms;
    // The fallback works through every active light for each object, so a loop over many objects
    // should pass its own terms.
    if (terms == nullptr)
    {
        MakeLightRankTerms(lights, scratch.terms);
        terms = scratch.terms.data();
    }
    std::vector<LightImportance>& ranked = scratch.ranked;
    SortLightsByImportance(ranked, request.indices, n, terms, centre);

    // The reference holds only while the buffer does not grow: nothing may be appended between
    // here and AppendLightPointers.
    ForwardLightsBlock& block = AppendEmptyBlock(buffer, offset);
    std::vector<const ActiveLight*>& perPixel = scratch.perPixel;
    std::vector<const ActiveLight*>& vertex = scratch.vertex;
    perPixel.clear();
    vertex.clear();
    if (request.vertexLitOnly)
    {
        // Only the strongest lights that fit are kept and the rest are dropped; the harmonics and
        // the main light stay zero in such a block.
        const int count = std::min(n, FixedFunctionLightCapacity());
        for (int i = 0; i < count; ++i)
            vertex.push_back(&lights.records[size_t(ranked[size_t(i)].index)]);
        block.vertexLightCount = count;
        AppendLightPointers(buffer, perPixel, vertex);
        return offset;
    }
    // A node without a renderer is treated as being on layer 0.
    const uint32_t layerBit =
        node.renderer != nullptr ? 1u << (uint32_t(node.renderer->GetLayer()) & 31u) : 1u;
    // The candidate comes from the head of the active lights, not from the object's own indices,
    // so its culling mask is tested here against the object's layer.
    if (lights.hasMainLight && !lights.records.empty())
    {
        const ActiveLight& first = lights.records[0];
        if ((first.cullingMask & layerBit) != 0 && !first.hasCookie &&
            !(probeLit != nullptr && !request.dualLightmaps && first.lightmapMode == 1))
            block.mainLight = &first;
    }
    // SetSHConstants multiplies coefficient 0 by 1 / (2√π), about 0.2821, and 0.2821 times 3.5449
    // is 1, so the ambient colour comes out unchanged. This assigns rather than adds, so it must
    // come before any AddLightToSH.
    for (int channel = 0; channel < 3; ++channel)
        block.sh[channel] = request.ambient[channel] * 3.5449078f;

    // A position in the ranking, set only when an automatic light fills the last per-pixel place;
    // -1 means that there is nothing to cross-fade.
    int lastAutomaticPixel = -1;
    for (int i = 0; i < n; ++i)
    {
        const int32_t index = ranked[size_t(i)].index;
        const ActiveLight& record = lights.records[size_t(index)];
        const int mode = record.renderMode;
        const bool realtimeOnLightmapped = request.objectLightmapped && record.lightmapMode == 0;
        // The first record chosen as main before the loop is drawn there; had another light become main,
        // the first (a cookie sun) is ranked like the rest.
        if (index == 0 && block.mainLight == &record && !realtimeOnLightmapped)
            continue;
        // The walk goes from most to least important, so the first directional light that
        // qualifies is also the strongest one that does.
        if (block.mainLight == nullptr && record.lightType == kLightDirectional &&
            mode != kLightRenderNotImportant && !record.hasCookie && !realtimeOnLightmapped)
        {
            block.mainLight = &record;
            continue;
        }
        // Important lights go per-pixel even past the limit, while automatic ones fill what is
        // left. With a limit of 2, one important light leaves room for one automatic light, and
        // three important lights leave none.
        const bool pixel = !request.noAddPass &&
                           (mode == kLightRenderImportant ||
                            (mode == kLightRenderAuto && int(perPixel.size()) < request.pixelLightCount));
        if (pixel)
        {
            perPixel.push_back(&record);
            if (int(perPixel.size()) == request.pixelLightCount && mode != kLightRenderImportant)
                lastAutomaticPixel = i;
            continue;
        }
        // A lightmapped object takes no vertex or harmonic lights, so what was not chosen above is
        // dropped for it.
        if (request.objectLightmapped)
            continue;
        // Vertex lights are passed as positions, which a directional light lacks, so it goes to
        // the harmonics, as does a local light that finds the four places full.
        if (record.lightType == kLightDirectional || int(vertex.size()) == kMaxVertexLights)
            AddLightToSH(node, *record.light, block.sh, 1.0f);
        else
            vertex.push_back(&record);
    }

    // The last automatic per-pixel light fades out as the next light nears it, handing its share
    // to the vertex lights or, when directional, to the harmonics.
    const int vertexBefore = int(vertex.size());
    bool fellOff = false;
    const int f = lastAutomaticPixel;
    // The fade compares the light with both neighbours in the ranking, so the first and the last
    // light are not faded.
    if (f >= 1 && f < n - 1)
    {
        const float gap = ImportanceAt(ranked, f - 1) - ImportanceAt(ranked, f + 1);
        if (gap < 1000.0f)
        {
            // Importances 5, 4, 1 give 3 / 4.001, a fade of about 0.75; with 5, 1, 1 it is 0, so a
            // swap of the last two makes no jump. The 0.001 avoids a division by zero when all
            // three are equal.
            block.addLightFade = std::clamp(
                (ImportanceAt(ranked, f) - ImportanceAt(ranked, f + 1)) / (gap + 0.001f), 0.0f, 1.0f);
            if (!request.objectLightmapped)
            {
                const ActiveLight& faded = lights.records[size_t(ranked[size_t(f)].index)];
                if (faded.lightType == kLightDirectional)
                    AddLightToSH(node, *faded.light, block.sh, 1.0f - block.addLightFade);
                else
                {
                    // Placed first because SetupForwardBaseLights gives slot 0 the share 1 -
                    // addLightFade, which is what the per-pixel side gives up.
                    vertex.insert(vertex.begin(), &faded);
                    if (int(vertex.size()) > kMaxVertexLights)
                    {
                        // Pushed out of the vertex lights: into the harmonics, as every weaker light.
                        AddLightToSH(node, *vertex.back()->light, block.sh, 1.0f);
                        vertex.pop_back();
                        fellOff = true;
                    }
                }
            }
        }
    }
    if (!vertex.empty())
    {
        block.vertexLightFade = 1.0f;
        // The ranking position reckoned for the weakest vertex light: two per-pixel and three
        // vertex lights give 4. When the faded light pushed one out, the weakest left is one place
        // higher.
        const int k = int(perPixel.size()) + vertexBefore - 1 - (fellOff ? 1 : 0);
        if (k >= 1 && k < n - 1)
        {
            const float gap = ImportanceAt(ranked, k - 1) - ImportanceAt(ranked, k + 1);
            // The same fade as for the per-pixel light, so that the weakest vertex light dims as
            // the one below it comes near.
            if (gap < 1000.0f)
                block.vertexLightFade = std::clamp(
                    (ImportanceAt(ranked, k) - ImportanceAt(ranked, k + 1)) / (gap + 0.001f), 0.0f, 1.0f);
        }
    }
    block.addLightCount = int32_t(perPixel.size());
    block.vertexLightCount = int32_t(vertex.size());

    if (probeLit != nullptr)
    {
        float coefficients[27] = {};
        float weights[4] = {};
        float extrusion = 0.0f;
        int cell = -1;
        request.lightProbes->GetInterpolatedProbe(probeLit->GetLightProbePosition(centre), probeLit,
                                                  coefficients, cell, weights, extrusion);
        // Probe coefficients share the block's layout and are added on top of the ambient colour
        // and any lights already folded in.
        for (int i = 0; i < 27; ++i)
            block.sh[i] += coefficients[i];
    }
    // Must stay the last step: the block's reference may no longer hold after it.
    AppendLightPointers(buffer, perPixel, vertex);
    return offset;
}

// Writes a count followed by that many record pointers, strongest light first. The ranking terms
// are required here, unlike in the forward choice.
size_t FindVertexLightsForObject(std::vector<uint8_t>& buffer, const ActiveLights& lights,
                                 const LightRankTerms* terms, const VisibleNode& node, const int32_t* indices,
                                 int count)
{
    std::vector<LightImportance>& ranked = ThreadScratch().ranked;
    SortLightsByImportance(ranked, indices, count, terms, node.transform.worldAABB.GetCenter());
    const int32_t kept = std::min(count, FixedFunctionLightCapacity());
    const size_t offset = buffer.size();
    // The count takes a whole pointer-sized slot to keep the pointers aligned: with 8-byte
    // pointers, three lights take 8 + 24 = 32 bytes. A negative count reserves no pointers.
    buffer.resize(offset + sizeof(const ActiveLight*) +
                  size_t(std::max(kept, 0)) * sizeof(const ActiveLight*));
    std::memcpy(buffer.data() + offset, &kept, sizeof(kept));
    for (int32_t i = 0; i < kept; ++i)
    {
        const ActiveLight* record = &lights.records[size_t(ranked[size_t(i)].index)];
        // The pointers start one slot in, after the count.
        std::memcpy(buffer.data() + offset + sizeof(const ActiveLight*) * size_t(i + 1), &record,
                    sizeof(record));
    }
    return offset;
}

// Treats the light as if it shone from one direction on the whole object, judged from the centre
// of its bounds, and adds its projection onto nine basis functions per colour channel.
void AddLightToSH(const VisibleNode& node, const Light& light, float sh[27], float weight)
{
    const Vector3f centre = node.transform.worldAABB.GetCenter();
    Vector3f direction(0.0f, 0.0f, 0.0f);
    float strength = light.GetIntensity();
    if (light.GetType() == kLightDirectional)
        direction = light.GetDirectionTowardLight();
    else
    {
        const Vector3f toLight = light.GetWorldPosition() - centre;
        const float length = Magnitude(toLight);
        // A light at the very centre has no direction; the zero vector then leaves all but
        // coefficients 0 and 6 untouched.
        if (length > 0.00001f)
            direction = toLight / length;
        const float invScale = node.transform.invScale != 0.0f ? node.transform.invScale : 1.0f;
        // Dividing by the inverse scale brings the local extent to world size: an inverse scale of
        // 0.5 doubles it. An inverse scale of zero is read as 1 above to avoid the division.
        const float radiusSquared = SqrMagnitude(node.transform.localAABB.GetExtent() / invScale);
        const float rangeSquared = light.GetRange() * light.GetRange();
        // A light smaller than the object can reach only part of it, so it is weakened by the
        // ratio of squares: a range of 5 against a radius of 10 leaves a quarter.
        if (radiusSquared > rangeSquared)
            strength *= rangeSquared / radiusSquared;
        // The distance counts as at least the object's radius, so that a light near the centre of
        // a large object does not light all of it at full strength.
        const float distanceSquared = std::max(length * length, radiusSquared);
        strength *= 1.0f / (1.0f + distanceSquared * 25.0f / rangeSquared);
    }
    const ColorRGBAf c = ShaderColor(light);
    const float scale = strength * 2.0f * weight * 2.956793f;
    const float x = direction.x, y = direction.y, z = direction.z;
    // The linear terms come in the order y, z, x, with y and x negated; SetSHConstants undoes both
    // when it fills its vectors, so the two must change together.
    const float basis[9] = {0.282095f,
                            -0.488603f * y,
                            0.488603f * z,
                            -0.488603f * x,
                            1.092548f * x * y,
                            -1.092548f * y * z,
                            0.946175f * (z * z - 1.0f / 3.0f),
                            -1.092548f * x * z,
                            0.546274f * (x * x - y * y)};
    for (int i = 0; i < 9; ++i)
    {
        // Added, not assigned, so the caller must have given the coefficients a starting value.
        sh[3 * i + 0] += c.r * scale * basis[i];
        sh[3 * i + 1] += c.g * scale * basis[i];
        sh[3 * i + 2] += c.b * scale * basis[i];
    }
}

void SetSHConstants(const float sh[27])
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // The basis normalisations, worked out once.
    struct Normalisations
    {
        float k0, k1, k2, k3;
    };
    // Made on the first call and kept, so the square roots are not taken again for each object.
    static const Normalisations s_K = []
    {
        const float sqrtPi = std::sqrt(3.14159265358979f);
        return Normalisations{1.0f / (2.0f * sqrtPi), std::sqrt(3.0f) / (3.0f * sqrtPi),
                              std::sqrt(15.0f) / (8.0f * sqrtPi), std::sqrt(5.0f) / (16.0f * sqrtPi)};
    }();
    const float k0 = s_K.k0, k1 = s_K.k1, k2 = s_K.k2, k3 = s_K.k3;
    Vector4f* vectors = device->GetBuiltinParamValues().vectors;
    for (int channel = 0; channel < 3; ++channel)
    {
        auto L = [&](int j) { return sh[3 * j + channel]; };
        // Coefficients 3, 1, 2 become x, y, z. Coefficient 6 stands for z² - 1/3, so its constant
        // part is taken off w here and its z² part goes into the next group.
        vectors[kShaderVecSHAr + channel] =
            Vector4f(-k1 * L(3), -k1 * L(1), k1 * L(2), k0 * L(0) - k3 * L(6));
        // The products xy, yz, z² and xz, in that order. The channel offsets need these vectors to
        // follow the first three directly in the built-in values.
        vectors[kShaderVecSHAr + 3 + channel] = Vector4f(k2 * L(4), -k2 * L(5), 3.0f * k3 * L(6), -k2 * L(7));
    }
    // Coefficient 8, which belongs to x² - y², for red, green and blue.
    vectors[kShaderVecSHC] = Vector4f(k2 / 2.0f * sh[24], k2 / 2.0f * sh[25], k2 / 2.0f * sh[26], 1.0f);
}

void SetupForwardBaseLights(const ForwardLightsBlock& block, ForwardBaseLightsState* applied)
{
    // Compared byte by byte against the last set, since neighbouring objects often share their
    // harmonics. Without a state they are set on each call.
    if (applied == nullptr || !applied->shKnown || std::memcmp(applied->sh, block.sh, sizeof(block.sh)) != 0)
    {
        SetSHConstants(block.sh);
        if (applied != nullptr)
        {
            std::memcpy(applied->sh, block.sh, sizeof(block.sh));
            applied->shKnown = true;
        }
    }
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    ShaderKeywordSet& keywords = GlobalShaderKeywords();
    const int count = std::min<int>(block.vertexLightCount, kMaxVertexLights);
    if (count > 0)
    {
        float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = {1, 1, 1, 1};
        const ActiveLight* const* vertex = block.VertexLights();
        // Runs over all four slots, not just those in use, so that the lights of an earlier object
        // are overwritten with black.
        for (int j = 0; j < kMaxVertexLights; ++j)
        {
            Vector4f color(0, 0, 0, 0);
            if (j < count)
            {
                const Light& light = *vertex[j]->light;
                float t = light.GetIntensity() * 2.0f;
                // Slot 0 takes the share given up by the fading per-pixel light. With a single
                // vertex light this rule wins and vertexLightFade is not applied.
                if (j == 0 && block.addLightFade != 1.0f)
                    t *= 1.0f - block.addLightFade;
                else if (j == count - 1)
                    t *= block.vertexLightFade;
                const ColorRGBAf c = ShaderColor(light);
                color = Vector4f(c.r * t, c.g * t, c.b * t, c.a * t);
                attenuation[j] = LightQuadraticAttenuation(light.GetRange());
                const Vector3f& p = light.GetWorldPosition();
                x[j] = p.x;
                y[j] = p.y;
                z[j] = p.z;
            }
            values.vectors[kShaderVecLightColor0 + j] = color;
        }
        values.vectors[kShaderVec4LightPosX0] = Vector4f(x[0], x[1], x[2], x[3]);
        values.vectors[kShaderVec4LightPosX0 + 1] = Vector4f(y[0], y[1], y[2], y[3]);
        values.vectors[kShaderVec4LightPosX0 + 2] = Vector4f(z[0], z[1], z[2], z[3]);
        values.vectors[kShaderVec4LightAtten0] =
            Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]);
        // Vertex lights are not tracked in the state, so the vectors and this keyword are set for
        // each block.
        keywords.Enable(VertexLightKeyword());
    }
    else
        keywords.Disable(VertexLightKeyword());
    if (applied != nullptr)
    {
        // Returns from the whole function, so anything that must run for every object belongs
        // above this point. mainKnown tells a main light known to be absent from one never set.
        if (applied->mainKnown && applied->mainLight == block.mainLight)
            return;
        applied->mainKnown = true;
        applied->mainLight = block.mainLight;
    }
    // Without a main light only its colour is set to black; the position, matrix and type keyword
    // keep their last values.
    if (block.mainLight != nullptr)
    {
        const Light& light = *block.mainLight->light;
        const Vector3f& toward = light.GetDirectionTowardLight();
        // A w of 0 marks a direction rather than a position.
        values.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(toward.x, toward.y, toward.z, 0.0f);
        light.ComputeLightTextureMatrix(light.GetWorldToLightMatrix(),
                                        values.matrices[kShaderMatLightMatrix0]);
        light.EnableTypeKeyword();
        light.ApplyColorAndTexture(1.0f);
    }
    else
        values.vectors[kShaderVecPixelLightColor0] = Vector4f(0, 0, 0, 0);
}

// Writes the same position, matrix and keyword that a base pass uses for its main light, so a kept
// ForwardBaseLightsState must be forgotten before the next base pass.
void SetupForwardAddLight(const Light& light, float fade)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    if (light.GetType() == kLightDirectional)
    {
        const Vector3f& toward = light.GetDirectionTowardLight();
        values.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(toward.x, toward.y, toward.z, 0.0f);
    }
    else
    {
        const Vector3f& p = light.GetWorldPosition();
        // A w of 1 marks a position, from which the shader can work out a direction for each
        // point.
        values.vectors[kShaderVecWorldSpaceLightPos0] = Vector4f(p.x, p.y, p.z, 1.0f);
    }
    light.ComputeLightTextureMatrix(light.GetWorldToLightMatrix(), values.matrices[kShaderMatLightMatrix0]);
    light.EnableTypeKeyword();
    light.ApplyColorAndTexture(fade);
}

void SetupVertexLights(int count, const ActiveLight* const* records)
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    // A negative count is taken as zero and a large one is cut to what the device reports, so
    // records past that are not read.
    const int used = std::clamp(count, 0, GetGraphicsCaps().maxLights);
    for (int j = 0; j < used; ++j)
        records[j]->light->SetupVertexLight(j, records[j]->fade);
    // Called also when no light was set, so that the device learns of an empty set too.
    device->DisableLights(used);
}
