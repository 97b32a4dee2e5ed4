// Building runtime shaders from the parse tree, and programs from their parsed variants.

#include "Runtime/Shaders/Fragmora/ShaderBuilder.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderRecords/SubProgram.h"
#include "Runtime/ShaderNames/FastPropertyName.h"
#include "Runtime/ShaderNames/ShaderErrors.h"
#include "Runtime/Shaders/Fragmora/ParseContext.h"
#include "Runtime/Shaders/Fragmora/PassStateApplication.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/Shaders/Fragmora/TexEnv.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>

namespace Fragmora
{
namespace
{
// The most texture units any device here combines; programs sampling more cannot run.
constexpr int kMaxCombinedTextureUnits = 32;
// Byte sizes reported along with each use of a texture or a texture matrix property.
constexpr int kTextureStageBytes = 80;
constexpr int kTextureMatrixBytes = 64;

// The device's variants of one keyword set, in the order they were filed.
struct KeywordSetVariants
{
    // One bit per keyword number; variants belong together only when the whole mask is equal.
    uint64_t keywords;
    std::vector<SubProgram*> usable;
    std::vector<SubProgram*> failed;
};

// More textures than the device combines make the variant's program unusable.
void MarkIfTooManyTextures(SubProgram& variant)
{
    // The smaller limit applies: a device with 16 units rejects a variant with 17 textures, and
    // one reporting 48 is still held to 32. The first table must already hold its textures when
    // this runs.
    const int units = std::min(GetGraphicsCaps().maxTextureImageUnits, kMaxCombinedTextureUnits);
    if (variant.program != nullptr && static_cast<int>(variant.parameters[0]->GetTextureParams().Size()) > units)
        variant.program->MarkNotSupported();
}

void CopyChannelBindings(const ParserChannelBindings& parsed, VertexChannelAssigns& channels)
{
    // The index is the target and the stored value is its source; -1 leaves the target unbound.
    // The direct flag is recalculated once, after the last binding.
    for (int target = 0; target < kInputTargetCount; ++target)
        if (parsed.targets[target] != -1)
            channels.Bind(parsed.targets[target], target);
    channels.RecalculateIsDirect();
}
} // namespace

// Serves both loose parameters, with constantBuffer -1, and those of a buffer, with its index in
// the table. Each parameter added is also reported to use.
void AddProgramValueParams(GpuProgramParameters& table, const std::vector<ParserValueParam>& matrices,
                           const std::vector<ParserValueParam>& values, int constantBuffer, PropertyUse& use)
{
    for (const ParserValueParam& value : values)
        table.AddVectorParam(value.index, value.kind, value.count, value.name.c_str(), constantBuffer, &use);
    for (const ParserValueParam& matrix : matrices)
        table.AddMatrixParam(matrix.index, matrix.kind, matrix.name.c_str(), matrix.count, 4, constantBuffer, &use);
}

// The caller owns the result, even when its program is null because there is no device or creation
// failed; BuildProgram files such a variant as failed. Parameters come either from the program's
// own description or from the parsed text, not from both.
SubProgram* BuildSubProgram(const ParserSubProgram& parsed, ShaderErrors& errors, PropertyUse& use)
{
    auto* variant = new SubProgram();
    GfxDevice* device = CurrentGfxDevice();
    GpuProgramParameterInfo info;
    variant->program = device != nullptr ? device->CreateGpuProgram(parsed.text.c_str(), info) : nullptr;
    // The program's own description becomes the first table (the program may keep references into
    // it); a device with one program per fog mode fills a table per mode, the others share one.
    const bool described = info.parameters != nullptr;
    variant->parameters[0] = described ? info.parameters : new GpuProgramParameters();
    // The variant holds the table from here on, so info must no longer refer to it.
    info.parameters = nullptr;
    // Without the flag the other entries are the same pointer as entry 0, so whoever destroys the
    // variant must free that table only once. With the flag they start empty, and only entry 0 is
    // filled here.
    for (int mode = 1; mode < SubProgram::kFogVariantCount; ++mode)
        variant->parameters[mode] = info.programFlag ? new GpuProgramParameters() : variant->parameters[0];
    GpuProgramParameters& table = *variant->parameters[0];
    if (info.channels != nullptr)
        variant->channels = *info.channels;
    if (info.errors != nullptr)
        errors.Assign(*info.errors);

    // Channels come from the first source that binds a target: the program's own, then the parsed
    // ones, then a single binding of source 0 to target 1.
    if (variant->channels.targetMask == 0)
        CopyChannelBindings(parsed.channels, variant->channels);
    if (variant->channels.targetMask == 0)
        variant->channels.Bind(0, 1);

    if (described)
    {
        // A program that reported its own parameters (GLSL reflects its uniforms) has them at
        // their real locations; the text's declarations would add second entries at the register
        // numbers of another compiler. Its properties are the pass's uses all the same.
        for (const ValueParameter& value : table.GetValueParams())
            use.Add(value.nameID, value.PreparedBytes());
        for (const TextureParameter& texture : table.GetTextureParams())
            use.Add(texture.nameID, kTextureStageBytes);
        MarkIfTooManyTextures(*variant);
        return variant;
    }

    AddProgramValueParams(table, parsed.matrixParams, parsed.valueParams, -1, use);
    if (!parsed.constantBuffers.empty())
    {
        // Empties the table's buffer list first, so it ends up with just the buffers declared in
        // the text.
        table.ClearConstantBuffers();
        for (const ParserConstantBuffer& buffer : parsed.constantBuffers)
        {
            // Stays -1 when no binding names the buffer. With entries of the same name at 0 and
            // then 2, the result is 2.
            int bindPoint = -1;
            for (const ParserBufferBinding& binding : parsed.bufferBindings)
                if (binding.name == buffer.name)
                    bindPoint = binding.index; // the last entry of the name wins
            const int index = table.AddConstantBuffer(buffer.name.c_str(), buffer.size, bindPoint);
            if (device != nullptr)
                device->SetConstantBufferInfo(table.GetConstantBuffers()[index].nameID,
                                              table.GetConstantBuffers()[index].size);
            // The index ties these parameters to the buffer just added, unlike the -1 of the loose
            // ones above.
            AddProgramValueParams(table, buffer.matrixParams, buffer.valueParams, index, use);
        }
    }
    table.ResolveNameIndices();
    for (const ParserTextureParam& texture : parsed.textureParams)
        table.AddTextureParam(texture.index, texture.samplerIndex, texture.name.c_str(), texture.dimension, &use);
    MarkIfTooManyTextures(*variant);
    for (const ParserBufferBinding& buffer : parsed.bufferParams)
        table.AddBufferParam(buffer.index, buffer.name.c_str(), &use);
    return variant;
}

// Groups the variants by keyword mask, builds those meant for this device, and offers the usable
// ones of each set, or the failed ones if none is usable. The caller receives the program with one
// reference. It may hold no variants at all when every one is skipped.
Program* BuildProgram(const ParserProgram& parsed, int slot, int32_t gpuProgramID, ShaderErrors& errors,
                      PropertyUse& use)
{
    static const int kShadowsNative = ShaderKeywordMap::GetOrCreate("SHADOWS_NATIVE");
    // A keyword numbered 64 or above has no bit in the mask, and shifting that far would be
    // undefined. The mask is then 0 and no variant is skipped for native shadows; number 5 would
    // give 32.
    const uint64_t shadowsNative = kShadowsNative < 64 ? uint64_t(1) << kShadowsNative : 0;
    const int renderer = CurrentRendererKind();
    const bool anyText = renderer == kRendererUnknown;
    // With an unknown renderer native shadows are assumed, so the variants that need them are
    // kept.
    const bool nativeShadows = anyText || GetGraphicsCaps().hasNativeShadowMap;

    std::vector<KeywordSetVariants> sets;
    for (const auto& subProgram : parsed.subPrograms)
    {
        // The set is entered before the skips below, so a set may stay empty; it then adds nothing
        // to the count or to the program.
        auto set = std::find_if(sets.begin(), sets.end(),
                                [&](const KeywordSetVariants& entry) { return entry.keywords == subProgram->keywords; });
        if (set == sets.end())
        {
            sets.push_back({subProgram->keywords, {}, {}});
            // The push may have moved the vector's storage, so the iterator is taken again.
            set = sets.end() - 1;
        }
        if ((subProgram->keywords & shadowsNative) != 0 && !nativeShadows)
            continue;
        if (!IsGpuProgramSourceSupported(subProgram->text.c_str()))
            continue;
        // A null program counts as failed, as does one marked for too many textures. Property uses
        // are recorded while building, so even a variant destroyed below leaves its uses with the
        // pass.
        SubProgram* variant = BuildSubProgram(*subProgram, errors, use);
        (variant->program != nullptr && variant->program->IsSupported() ? set->usable : set->failed).push_back(variant);
    }

    // Must count exactly what the next loop adds, because the program is created with this size.
    // One set with 2 usable and 1 failed and another with 0 usable and 3 failed give 2 + 3 = 5.
    size_t offered = 0;
    for (const KeywordSetVariants& set : sets)
        offered += !set.usable.empty() ? set.usable.size() : set.failed.size();
    auto* program = new Program(static_cast<int>(offered), slot);
    program->SetGpuProgramID(gpuProgramID);
    for (KeywordSetVariants& set : sets)
    {
        const bool preferred = !set.usable.empty();
        for (SubProgram* variant : preferred ? set.usable : set.failed)
            program->AddSubProgram(variant, set.keywords);
        // Failed variants of a set with usable ones were not handed to the program, so they are
        // destroyed here. Where none is usable, the failed ones were added and must be left alone.
        if (preferred)
            for (SubProgram* variant : set.failed)
                DestroySubProgramThroughDevice(variant);
    }
    return program;
}

// Returns a pass with one reference, which BuildSubShader releases after adding it. Uses by the
// state, the programs and the texture stages all gather in the pass's propertyUse.
Pass* BuildPass(const ParserPass& parsed, ShaderErrors& errors, std::vector<int32_t>& subShaderProperties)
{
    auto* pass = new Pass(kPassNormal);
    pass->state.CopyFromParsed(parsed.state, subShaderProperties, pass->propertyUse);
    CopyChannelBindings(parsed.state.channels, pass->channels);
    pass->tags = parsed.state.tags;
    pass->name = parsed.state.name;
    for (int slot = 0; slot < kProgramSlotCount; ++slot)
    {
        if (parsed.programs[slot] == nullptr)
            continue;
        Program* program = BuildProgram(*parsed.programs[slot], slot, parsed.state.gpuProgramID, errors,
                                        pass->propertyUse);
        pass->programChannelMask |= pass->state.AttachProgram(slot, program);
        // Drops the builder's own reference; the pass state has to keep the program alive from
        // here.
        program->Release();
    }
    pass->textureStages.reserve(parsed.textureStages.size());
    for (const ParserTextureStage& stage : parsed.textureStages)
    {
        RegisterPropertyUse(subShaderProperties, pass->propertyUse, stage.textureProperty, kTextureStageBytes);
        RegisterPropertyUse(subShaderProperties, pass->propertyUse, stage.matrixProperty, kTextureMatrixBytes);
        TexEnvDescription description{};
        description.textureProperty = stage.textureProperty;
        description.textureDimension = kTexDimAny;
        description.colorCombiner = stage.colorCombiner;
        description.alphaCombiner = stage.alphaCombiner;
        description.matrixProperty = stage.matrixProperty;
        // A stage without a constant colour gets a literal of four zeros, so the field is set in
        // both cases.
        description.constantColor = ToPropertyRef(stage.hasConstantColor ? stage.constantColor
                                                                         : ColorOrProperty::Literal(0, 0, 0, 0));
        pass->textureStages.push_back(description);
    }
    return pass;
}

Pass* BuildGrabPass(const ParserGrabPass& parsed)
{
    auto* pass = new Pass(kPassGrab);
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    // An unnamed grab keeps the texture name that the Pass constructor gave it.
    if (!parsed.textureName.empty())
        pass->grabTextureName = PropertyID(parsed.textureName.c_str());
    return pass;
}

// Returns null when a UsePass finds no pass: one unresolved reference drops the whole subshader,
// and BuildShader goes on with the others. Only a malformed reference adds an error here. Used
// passes are shared with the shader they come from, not copied.
SubShader* BuildSubShader(const ParserSubShader& parsed, const ShaderNameLookup& lookup, ShaderErrors& errors)
{
    auto* subShader = new SubShader();
    std::vector<int32_t> properties; // the properties its passes read
    for (const auto& parsedPass : parsed.passes)
    {
        if (parsedPass->kind == kParserPassNormal)
        {
            Pass* pass = BuildPass(static_cast<const ParserPass&>(*parsedPass), errors, properties);
            subShader->AddPass(pass);
            pass->Release();
            continue;
        }
        if (parsedPass->kind == kParserPassGrab)
        {
            Pass* pass = BuildGrabPass(static_cast<const ParserGrabPass&>(*parsedPass));
            subShader->AddPass(pass);
            pass->Release();
            continue;
        }
        const std::string& text = static_cast<const ParserUsePass&>(*parsedPass).passName;
        // Splits at the last slash, since shader names may contain slashes: "A/B/BASE" gives
        // shader "A/B" and pass "BASE". No slash, or only a leading one, leaves no shader name and
        // is an error.
        const size_t slash = text.rfind('/');
        std::vector<Pass*> found;
        if (slash == std::string::npos || slash == 0)
            errors.AddError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false);
        else
        {
            // Finding the shader may load and parse it: the name the loader sees is kept.
            const std::string shaderName = CurrentShaderName();
            const Shader* shader = lookup.Find(text.substr(0, slash));
            CurrentShaderName() = shaderName;
            // Only the first subshader of the other shader is searched, and every pass of that
            // name is taken, in order.
            if (shader != nullptr && shader->GetSubShaderCount() > 0)
                shader->GetSubShader(0).FindPassesByName(text.substr(slash + 1), found);
        }
        if (found.empty())
        {
            // Deleting the subshader also releases the passes added so far; found is empty, so no
            // other reference is left over.
            delete subShader;
            return nullptr;
        }
        for (Pass* pass : found)
        {
            subShader->AddPass(pass);
            // The search gave each pass a reference and AddPass took another, so the first is
            // given back.
            pass->Release();
        }
    }
    subShader->tags = parsed.tags;
    subShader->lod = parsed.lod;
    return subShader;
}

// The result may have no subshaders; ParseShader checks for that. PostLoad is not called here, so
// until it runs the path table holds only -1 and the active index is 0.
Shader* BuildShader(const ParserShader& tree, const ShaderNameLookup& lookup, ShaderErrors& errors)
{
    auto* shader = new Shader();
    // A shader naming itself gets an error and keeps an empty fallbackName, so ResolveFallback
    // returns at once.
    if (!tree.fallback.empty() && tree.fallback == tree.name)
        errors.AddError("can't fallback to the same shader name '" + tree.name + "'", 0, true);
    else
        shader->fallbackName = tree.fallback;
    shader->customEditorName = tree.customEditor;
    shader->dependencies = tree.dependencies;

    auto* defaults = new PropertySheet();
    for (const ParserProperty& property : tree.properties)
    {
        const int32_t id = PropertyID(property.name.c_str());
        switch (property.kind)
        {
        case kPropertyColor:
            // A colour is stored as a vector like any other; the mark is what tells the two apart.
            defaults->MarkColorProperty(id);
            defaults->SetVector(id, property.defaultValue);
            break;
        case kPropertyVector:
            defaults->SetVector(id, property.defaultValue);
            break;
        case kPropertyFloat:
        case kPropertyRange:
            defaults->SetFloat(id, property.defaultValue[0]);
            break;
        case kPropertyTexture:
            defaults->SetTexEnvFromDeclaration(id, property);
            break;
        default:
            break;
        }
    }
    // Has to come before the support check, which would otherwise create an empty sheet and test
    // against that.
    shader->SetDefaultProperties(defaults);

    for (const auto& parsed : tree.subShaders)
        if (SubShader* subShader = BuildSubShader(*parsed, lookup, errors))
            shader->AddSubShader(subShader);
    // The clones must be in the list before the check, so that the fallback's subshaders are
    // tested against this shader's defaults and can stand in when its own are removed.
    shader->ResolveFallback(lookup, tree.name.c_str());
    shader->CheckDependenciesAndSupport(lookup, tree.name.c_str());
    return shader;
}

// The caller owns the returned shader. The tree stays in outTree even when null is returned after
// a successful parse, so it can still be read then.
Shader* ParseShader(const char* text, size_t length, const ShaderNameLookup& lookup,
                    std::unique_ptr<ParserShader>& outTree, ShaderErrors& errors, int rendererType)
{
    errors.ClearNonPersistent();
    outTree = RunParser(text, length, rendererType, errors);
    // Only errors present after parsing stop the build. Errors added while building do not by
    // themselves reject a shader that still has a subshader.
    if (outTree == nullptr || errors.HasErrors())
        return nullptr;
    Shader* shader = BuildShader(*outTree, lookup, errors);
    if (shader->GetSubShaderCount() > 0)
        return shader;
    // With the fallback switched off, an empty shader is still refused, but without this error, so
    // a null result does not imply that an error was added.
    if (!outTree->fallbackOff)
        errors.AddError("No subshaders can run on this graphics card", -1, true);
    delete shader;
    return nullptr;
}
} // namespace Fragmora
