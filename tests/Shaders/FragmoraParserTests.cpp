// The Fragmora parser: whole texts into parse trees, render state commands, texture stages,
// properties, programs, and the errors of bad texts.

#include "Runtime/Shaders/Fragmora/ParseContext.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Fragmora/ShaderTags.h"
#include "tests/Shaders/FragmoraTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Fragmora;

// The result of one parse. The shader is null when the text is rejected, but errors can also come
// with a shader, for warnings or bad programs. The tree is owned here, so references taken from it
// hold only as long as this object lives.
struct Parsed
{
    std::unique_ptr<ParserShader> shader;
    ShaderErrors errors;
};

// Used by the tests here in place of RunParser, so that the check for a clean context runs after
// each parse, whether it succeeded or failed. The context is shared between parses: a state,
// string or program left in it would leak into the next one.
Parsed Parse(const std::string& text, int renderer = kRendererGLES30)
{
    Parsed parsed;
    parsed.shader = RunParser(text.data(), text.size(), renderer, parsed.errors);
    // Every parse leaves the context as it found it.
    const ParseContext& context = CurrentParseContext();
    EXPECT_TRUE(context.passStates.empty());
    EXPECT_EQ(context.shader, nullptr);
    EXPECT_EQ(context.errors, nullptr);
    EXPECT_EQ(context.strings, nullptr);
    // Programs are collected in these slots while a pass is being parsed. A slot still filled here
    // means that a program was neither handed to a pass nor freed.
    for (const auto& program : context.pendingPrograms)
        EXPECT_EQ(program, nullptr);
    return parsed;
}

// The state of the only pass of a shader whose subshader holds those commands.
ParserPass& OnlyPass(const Parsed& parsed)
{
    EXPECT_NE(parsed.shader, nullptr) << (ovrintest::ErrorLines(parsed.errors).empty() ? "" : ovrintest::ErrorLines(parsed.errors)[0]);
    // A function that returns a value cannot use ASSERT, so after a failed parse it still has to
    // return some pass. The static one keeps the reference valid, and the failed expectation has
    // already marked the test.
    static ParserPass none(ParserPassState{});
    if (parsed.shader == nullptr || parsed.shader->subShaders.empty() || parsed.shader->subShaders[0]->passes.empty())
        return none;
    ParserBasePass* pass = parsed.shader->subShaders[0]->passes[0].get();
    // The kind tells which derived type stands behind a ParserBasePass. The cast below is right
    // for a normal pass, not for a grab or use pass.
    EXPECT_EQ(pass->kind, kParserPassNormal);
    return *static_cast<ParserPass*>(pass);
}

// Wraps commands in the smallest shader with one pass, so what they do not set keeps the root
// defaults.
std::string InPass(const std::string& commands)
{
    return "Shader \"t\" { SubShader { Pass { " + commands + " } } }";
}

// Expected value for a field written as a number or keyword. Keywords are stored as their number
// in a float, so CULL OFF compares equal to Lit(0).
FloatOrProperty Lit(float value)
{
    return FloatOrProperty::Literal(value);
}

// Expected value for a field written as a name in brackets. The name goes in without them: ZTEST
// [_ZT] gives Prop("_ZT").
FloatOrProperty Prop(const char* name)
{
    return FloatOrProperty::Property(PropertyIdOf(name));
}

TEST(FragmoraParser, TheExampleTextGivesItsTree)
{
    // Keywords are all in capitals here and in mixed case in other tests; both must be accepted.
    const Parsed parsed = Parse("SHADER \"A\" { PROPERTIES { _C (\"Tint\", COLOR) = (1,0,0) } SUBSHADER { LOD 100 "
                                "PASS { NAME \"base\" CULL OFF } } FALLBACK \"B\" }");
    ASSERT_NE(parsed.shader, nullptr);
    const ParserShader& shader = *parsed.shader;
    EXPECT_EQ(shader.name, "A");
    // The current shader name is still readable after the parse, unlike the context, which Parse
    // has just checked to be empty.
    EXPECT_EQ(CurrentShaderName(), "A");
    ASSERT_EQ(shader.properties.size(), 1u);
    EXPECT_EQ(shader.properties[0].name, "_C");
    EXPECT_EQ(shader.properties[0].description, "Tint");
    EXPECT_EQ(shader.properties[0].kind, kPropertyColor);
    // Three components were given, (1,0,0); the alpha is filled in as 1.
    EXPECT_EQ(std::vector<float>(shader.properties[0].defaultValue, shader.properties[0].defaultValue + 4),
              (std::vector<float>{1, 0, 0, 1}));
    ASSERT_EQ(shader.subShaders.size(), 1u);
    EXPECT_EQ(shader.subShaders[0]->lod, 100);
    const ParserPass& pass = OnlyPass(parsed);
    // Pass names are stored in capitals, so "base" becomes "BASE". The shader and property names
    // above keep their case.
    EXPECT_EQ(pass.state.name, "BASE");
    EXPECT_EQ(pass.state.cull, Lit(0));
    // The pass gives no LOD of its own; 100 comes from the enclosing subshader.
    EXPECT_EQ(pass.state.lod, 100);
    EXPECT_EQ(shader.fallback, "B");
    EXPECT_FALSE(shader.fallbackOff);
    EXPECT_TRUE(parsed.errors.GetErrors().empty());
}

// Pins the state that a pass starts from when neither it nor an enclosing block sets anything. The
// command cases below rely on these values for the fields their text leaves alone.
TEST(FragmoraParser, APassWithoutCommandsHasTheRootDefaults)
{
    const Parsed parsed = Parse(InPass(""));
    const ParserPassState& state = OnlyPass(parsed).state;
    EXPECT_EQ(state.zTest, Lit(4));
    EXPECT_EQ(state.zWrite, Lit(1));
    EXPECT_EQ(state.cull, Lit(2));
    EXPECT_EQ(state.alphaTestFunc, Lit(0));
    EXPECT_EQ(state.srcBlend, Lit(1));
    EXPECT_EQ(state.dstBlend, Lit(0));
    EXPECT_EQ(state.srcBlendAlpha, Lit(1));
    EXPECT_EQ(state.dstBlendAlpha, Lit(0));
    EXPECT_EQ(state.blendOp, Lit(0));
    EXPECT_EQ(state.blendOpAlpha, Lit(0));
    EXPECT_EQ(state.colorMask, Lit(15));
    // The five colours start as black with alpha 1, not with alpha 0.
    for (const ColorOrProperty* color : {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission})
        EXPECT_EQ(*color, ColorOrProperty::Literal(0, 0, 0, 1));
    for (const StencilFace* face : {&state.stencilGeneral, &state.stencilFront, &state.stencilBack})
        EXPECT_EQ(*face, StencilFace{});
    EXPECT_EQ(state.stencilGeneral.comp, Lit(8));
    EXPECT_EQ(state.stencilReadMask, Lit(255));
    EXPECT_EQ(state.stencilWriteMask, Lit(255));
    EXPECT_EQ(state.stencilRef, Lit(0));
    // -1 is also what FOG { MODE GLOBAL } stores, so leaving fog out and asking for the global
    // mode give the same state.
    EXPECT_EQ(state.fogMode, -1);
    // Fog start, end, density and colour default to named properties, not to numbers, so their
    // values are not fixed by the parse.
    EXPECT_EQ(state.fogStart, Prop("ovrin_FogStart"));
    EXPECT_EQ(state.fogEnd, Prop("ovrin_FogEnd"));
    EXPECT_EQ(state.fogDensity, Prop("ovrin_FogDensity"));
    EXPECT_EQ(state.fogColor.property, PropertyIdOf("ovrin_FogColor"));
    // -1 stands for no program ID, since an ID of 0 could be written in the text.
    EXPECT_EQ(state.gpuProgramID, -1);
    EXPECT_EQ(state.lod, 0);
    EXPECT_EQ(state.channels, ParserChannelBindings{});
    EXPECT_TRUE(state.tags.empty());
    EXPECT_TRUE(OnlyPass(parsed).textureStages.empty());
}

// One text of pass commands and a check of the state it must give. A check reads the fields its
// commands are about, not the whole state.
struct CommandCase
{
    const char* commands;
    std::function<void(const ParserPassState&)> check;
};

// Texts that give a command twice show that the later one wins, and texts with a bracketed name
// show that a field can take a property in place of a number.
const CommandCase kCommandCases[] = {
    {"BLEND SRCALPHA ONEMINUSSRCALPHA",
     [](const ParserPassState& s) {
         // A single pair of factors is used for colour and alpha alike: 5 and 10 appear in both.
         EXPECT_EQ(s.srcBlend, Lit(5)); EXPECT_EQ(s.dstBlend, Lit(10));
         EXPECT_EQ(s.srcBlendAlpha, Lit(5)); EXPECT_EQ(s.dstBlendAlpha, Lit(10));
     }},
    {"BLEND ONE ONE, ZERO ONE",
     [](const ParserPassState& s) {
         // The pair after the comma goes to alpha alone, so alpha gets 0 and 1 while colour keeps
         // 1 and 1.
         EXPECT_EQ(s.srcBlend, Lit(1)); EXPECT_EQ(s.dstBlend, Lit(1));
         EXPECT_EQ(s.srcBlendAlpha, Lit(0)); EXPECT_EQ(s.dstBlendAlpha, Lit(1));
     }},
    {"BLEND ONE ONE BLEND OFF",
     [](const ParserPassState& s) {
         // OFF has no field of its own. It writes the factors 1 and 0, the root defaults, over the
         // pair set just before, for alpha as well.
         EXPECT_EQ(s.srcBlend, Lit(1)); EXPECT_EQ(s.dstBlend, Lit(0));
         EXPECT_EQ(s.srcBlendAlpha, Lit(1)); EXPECT_EQ(s.dstBlendAlpha, Lit(0));
     }},
    {"BLEND [_Src] [_Dst]", [](const ParserPassState& s) { EXPECT_EQ(s.srcBlend, Prop("_Src")); EXPECT_EQ(s.dstBlendAlpha, Prop("_Dst")); }},
    {"BLENDOP MAX", [](const ParserPassState& s) { EXPECT_EQ(s.blendOp, Lit(4)); EXPECT_EQ(s.blendOpAlpha, Lit(4)); }},
    {"BLENDOP SUB, LOGICALXOR", [](const ParserPassState& s) { EXPECT_EQ(s.blendOp, Lit(1)); EXPECT_EQ(s.blendOpAlpha, Lit(15)); }},
    {"ZTEST ALWAYS", [](const ParserPassState& s) { EXPECT_EQ(s.zTest, Lit(8)); }},
    {"ZTEST ON", [](const ParserPassState& s) { EXPECT_EQ(s.zTest, Lit(4)); }},
    {"ZTEST OFF", [](const ParserPassState& s) { EXPECT_EQ(s.zTest, Lit(0)); }},
    {"ZTEST [_ZT]", [](const ParserPassState& s) { EXPECT_EQ(s.zTest, Prop("_ZT")); }},
    {"ZWRITE OFF ALPHATOMASK ON", [](const ParserPassState& s) { EXPECT_EQ(s.zWrite, Lit(0)); EXPECT_EQ(s.alphaToMask, Lit(1)); }},
    {"ZWRITE [_ZW]", [](const ParserPassState& s) { EXPECT_EQ(s.zWrite, Prop("_ZW")); }},
    {"ALPHATEST GREATER [_Cutoff]",
     [](const ParserPassState& s) { EXPECT_EQ(s.alphaTestFunc, Lit(5)); EXPECT_EQ(s.alphaTestRef, Prop("_Cutoff")); }},
    {"ALPHATEST ON 0.5", [](const ParserPassState& s) { EXPECT_EQ(s.alphaTestFunc, Lit(4)); EXPECT_EQ(s.alphaTestRef, Lit(0.5f)); }},
    {"ALPHATEST LESS 0.25 ALPHATEST OFF",
     [](const ParserPassState& s) { EXPECT_EQ(s.alphaTestFunc, Lit(0)); EXPECT_EQ(s.alphaTestRef, Lit(0.25f)); }},
    {"COLORMASK RGB", [](const ParserPassState& s) { EXPECT_EQ(s.colorMask, Lit(14)); }},
    {"COLORMASK A", [](const ParserPassState& s) { EXPECT_EQ(s.colorMask, Lit(1)); }},
    {"COLORMASK 0", [](const ParserPassState& s) { EXPECT_EQ(s.colorMask, Lit(0)); }},
    {"COLORMASK OFF", [](const ParserPassState& s) { EXPECT_EQ(s.colorMask, Lit(0)); }},
    {"COLOR (1,0,0)", [](const ParserPassState& s) { EXPECT_EQ(s.color, ColorOrProperty::Literal(1, 0, 0, 1)); }},
    {"COLOR (1, [_G], 0, 0.5)",
     [](const ParserPassState& s) {
         // Each component can be a number or a property by itself. The colour as a whole is then
         // no property, hence the -1.
         EXPECT_EQ(s.color.r, Lit(1)); EXPECT_EQ(s.color.g, Prop("_G")); EXPECT_EQ(s.color.a, Lit(0.5f));
         EXPECT_EQ(s.color.property, -1);
     }},
    {"COLOR [_Tint]",
     [](const ParserPassState& s) {
         // When the whole colour is one property, the components are cleared to 0, alpha included.
         // The default alpha of 1 does not survive.
         EXPECT_EQ(s.color.property, PropertyIdOf("_Tint"));
         EXPECT_EQ(s.color.r, Lit(0)); EXPECT_EQ(s.color.a, Lit(0));
     }},
    {"CULL FRONT", [](const ParserPassState& s) { EXPECT_EQ(s.cull, Lit(1)); }},
    {"CULL BACK", [](const ParserPassState& s) { EXPECT_EQ(s.cull, Lit(2)); }},
    {"CULL OFF", [](const ParserPassState& s) { EXPECT_EQ(s.cull, Lit(0)); }},
    {"FOG { MODE GLOBAL }", [](const ParserPassState& s) { EXPECT_EQ(s.fogMode, -1); }},
    {"FOG { MODE OFF }", [](const ParserPassState& s) { EXPECT_EQ(s.fogMode, 0); }},
    {"FOG { RANGE 10, 20 }",
     [](const ParserPassState& s) { EXPECT_EQ(s.fogMode, -1); EXPECT_EQ(s.fogStart, Lit(10)); EXPECT_EQ(s.fogEnd, Lit(20)); }},
    {"FOG { MODE LINEAR RANGE 10, 20 DENSITY 0.5 COLOR (1,1,1,1) }",
     [](const ParserPassState& s) {
         // The settings inside one FOG block can be combined, and each writes its own field. An
         // explicit mode replaces the -1 that the case with RANGE alone leaves in place.
         EXPECT_EQ(s.fogMode, 1); EXPECT_EQ(s.fogStart, Lit(10)); EXPECT_EQ(s.fogEnd, Lit(20));
         EXPECT_EQ(s.fogDensity, Lit(0.5f)); EXPECT_EQ(s.fogColor, ColorOrProperty::Literal(1, 1, 1, 1));
     }},
    {"OFFSET -1, -1", [](const ParserPassState& s) { EXPECT_EQ(s.offsetFactor, Lit(-1)); EXPECT_EQ(s.offsetUnits, Lit(-1)); }},
    {"OFFSET [_F], 2", [](const ParserPassState& s) { EXPECT_EQ(s.offsetFactor, Prop("_F")); EXPECT_EQ(s.offsetUnits, Lit(2)); }},
    {"LIGHTING ON SEPARATESPECULAR TRUE", [](const ParserPassState& s) { EXPECT_TRUE(s.lighting); EXPECT_TRUE(s.separateSpecular); }},
    {"COLORMATERIAL AMBIENTANDDIFFUSE", [](const ParserPassState& s) { EXPECT_EQ(s.colorMaterial, 2); }},
    {"GPUPROGRAMID 7.9", [](const ParserPassState& s) { EXPECT_EQ(s.gpuProgramID, 7); }},
    {"LOD -2.5", [](const ParserPassState& s) { EXPECT_EQ(s.lod, -2); }},
    // Past the 32-bit range the LOD holds at its end instead of an undefined conversion.
    {"LOD 99999999999", [](const ParserPassState& s) { EXPECT_EQ(s.lod, 2147483647); }},
    {"MATERIAL { DIFFUSE (1,1,1,1) }",
     [](const ParserPassState& s) {
         // A MATERIAL block changes the entries it names; the ambient colour and the shininess
         // stay at their defaults.
         EXPECT_EQ(s.diffuse, ColorOrProperty::Literal(1, 1, 1, 1));
         EXPECT_EQ(s.ambient, ColorOrProperty::Literal(0, 0, 0, 1));
         EXPECT_EQ(s.shininess, Lit(0));
     }},
    {"MATERIAL { AMBIENT [_A] SPECULAR (0,0,1) EMISSION (1,0,0) SHININESS [_S] }",
     [](const ParserPassState& s) {
         // A colour given as a property and colours given as three numbers can stand in one block.
         // The numbers get alpha 1 as in COLOR.
         EXPECT_EQ(s.ambient.property, PropertyIdOf("_A"));
         EXPECT_EQ(s.specular, ColorOrProperty::Literal(0, 0, 1, 1));
         EXPECT_EQ(s.emission, ColorOrProperty::Literal(1, 0, 0, 1));
         EXPECT_EQ(s.shininess, Prop("_S"));
     }},
    {"STENCIL { REF 2 READMASK 3 WRITEMASK [_WM] COMP EQUAL PASS REPLACE FAIL ZERO ZFAIL INVERT "
     "COMPFRONT LESS PASSFRONT INCRSAT FAILFRONT DECRSAT ZFAILFRONT INCRWRAP "
     "COMPBACK [_CB] PASSBACK DECRWRAP FAILBACK KEEP ZFAILBACK [_ZB] }",
     [](const ParserPassState& s) {
         EXPECT_EQ(s.stencilRef, Lit(2)); EXPECT_EQ(s.stencilReadMask, Lit(3)); EXPECT_EQ(s.stencilWriteMask, Prop("_WM"));
         // The braces list pass, fail, depth fail and comparison, not the order in the text: PASS
         // REPLACE is 2, FAIL ZERO is 1, ZFAIL INVERT is 5 and COMP EQUAL is 3.
         EXPECT_EQ(s.stencilGeneral, (StencilFace{Lit(2), Lit(1), Lit(5), Lit(3)}));
         // The FRONT and BACK commands fill their own faces and leave the general one as it was
         // set above, though all come from one block.
         EXPECT_EQ(s.stencilFront, (StencilFace{Lit(3), Lit(4), Lit(6), Lit(2)}));
         EXPECT_EQ(s.stencilBack, (StencilFace{Lit(7), Lit(0), Prop("_ZB"), Prop("_CB")}));
     }},
    {"NAME \"Base\"", [](const ParserPassState& s) { EXPECT_EQ(s.name, "BASE"); }},
};

TEST(FragmoraParser, RenderStateCommandsWriteTheirFields)
{
    // Each text is parsed by itself, so no case sees the state left by another. The trace names
    // the text when a check fails.
    for (const CommandCase& command : kCommandCases)
    {
        SCOPED_TRACE(command.commands);
        const Parsed parsed = Parse(InPass(command.commands));
        command.check(OnlyPass(parsed).state);
    }
}

// A block starts with a copy of the state around it, so its changes reach the blocks inside it and
// what follows within it, but not its siblings or parents. Tags follow a different rule: the
// outermost value wins.
TEST(FragmoraParser, EachBlockInheritsTheEnclosingStateByValue)
{
    const Parsed parsed = Parse("Shader \"t\" { Category { ZWrite Off Tags { \"Queue\" = \"Transparent\" } "
                                "SubShader { Cull Off Pass { } Cull Front Tags { Queue = Geometry RenderType = Opaque } "
                                "Pass { Tags { Queue = Overlay LightMode = ForwardBase } ZTest Always } } "
                                "SubShader { Pass { } } } SubShader { Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr);
    // The category leaves no node in the tree. Its two subshaders and the one after it stand in a
    // single list, in text order.
    ASSERT_EQ(parsed.shader->subShaders.size(), 3u);
    // The cast holds because the text has normal passes only.
    const auto pass = [&](int subShader, int index) -> const ParserPassState& {
        return static_cast<const ParserPass&>(*parsed.shader->subShaders[subShader]->passes[index]).state;
    };
    // Tag names and values are matched without regard to case: the text says Queue, and
    // "transparent" below finds the same ID as "Transparent".
    const ShaderTagID queue = GetShaderTagID("QUEUE");
    // Cull Front comes after this pass, so the pass keeps the 0 of Cull Off, while the next pass
    // gets 1. A state shared by reference would show 1 in both.
    EXPECT_EQ(pass(0, 0).cull, Lit(0));
    EXPECT_EQ(pass(0, 1).cull, Lit(1));
    EXPECT_EQ(pass(0, 1).zTest, Lit(8));
    EXPECT_EQ(pass(0, 0).zWrite, Lit(0));
    EXPECT_EQ(pass(1, 0).zWrite, Lit(0));
    // Cull was set inside the first subshader, so the second one is back at the root default of 2,
    // though it still has the category's ZWrite Off.
    EXPECT_EQ(pass(1, 0).cull, Lit(2));
    // The category's tag wins over the inner blocks'; a pass's own tags stay with the pass.
    EXPECT_EQ(pass(0, 1).tags.at(queue), GetShaderTagID("Transparent"));
    EXPECT_EQ(pass(0, 1).tags.at(GetShaderTagID("RenderType")), GetShaderTagID("Opaque"));
    EXPECT_EQ(pass(0, 1).tags.at(GetShaderTagID("LightMode")), GetShaderTagID("ForwardBase"));
    // LightMode was set inside a pass and must not climb to its subshader.
    EXPECT_EQ(parsed.shader->subShaders[0]->tags.count(GetShaderTagID("LightMode")), 0u);
    EXPECT_EQ(parsed.shader->subShaders[0]->tags.at(queue), GetShaderTagID("transparent"));
    EXPECT_EQ(parsed.shader->subShaders[1]->tags.at(queue), GetShaderTagID("Transparent"));
    // Outside the category nothing of it holds.
    EXPECT_EQ(pass(2, 0).zWrite, Lit(1));
    EXPECT_TRUE(parsed.shader->subShaders[2]->tags.empty());
}

// Two opposite rules meet here. Within one list the later pair wins, so A goes from x to y.
// Between two lists of a block the earlier one wins, so the z of the second list is ignored, while
// its new tag B is added.
TEST(FragmoraParser, TagsWithinOneBlockKeepTheEarlierListAndTheLaterPair)
{
    const Parsed parsed = Parse("Shader \"t\" { SubShader { Tags { A = x A = y } Tags { A = z B = w } Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr);
    const ShaderTagMap& tags = parsed.shader->subShaders[0]->tags;
    EXPECT_EQ(tags.at(GetShaderTagID("A")), GetShaderTagID("y"));
    EXPECT_EQ(tags.at(GetShaderTagID("B")), GetShaderTagID("w"));
}

TEST(FragmoraParser, ChannelBindingsAreCheckedAndMerged)
{
    // The first block holds three good bindings, one that is refused with an error, and one with
    // an unknown source. The second block binds texcoord0 again, from another source.
    const Parsed parsed = Parse(InPass("BindChannels { Bind \"tangent\", texcoord2 Bind \"Normal\", color "
                                       "Bind \"vertex\", ATTR3 Bind \"other\", ATTR0 Bind \"texcoord\", texcoord0 } "
                                       "BindChannels { Bind \"texcoord1\", texcoord0 }"));
    const ParserChannelBindings& channels = OnlyPass(parsed).state.channels;
    // The array is indexed by target and holds the source: tangent, source 5, goes to texcoord2,
    // target 7. An entry of -1 is unbound.
    EXPECT_EQ(channels.targets[7], 5);
    EXPECT_EQ(channels.targets[16], 0);
    // The unknown source "other" is dropped without an error, so ATTR0, target 13, stays unbound.
    EXPECT_EQ(channels.targets[13], -1);
    // Normal to color is the pair 1 to 2 in the error below; the binding is refused and the target
    // stays at -1.
    EXPECT_EQ(channels.targets[2], -1);
    EXPECT_EQ(channels.targets[5], 4); // the later block wins
    EXPECT_EQ(channels.targetMask, (1u << 7) | (1u << 16) | (1u << 5));
    // The masks are merged by adding bits. Source 3, the texcoord of the first block, keeps its
    // bit though its target was taken over by source 4.
    EXPECT_EQ(channels.sourceMask, (1u << 5) | (1u << 0) | (1u << 3) | (1u << 4));
    EXPECT_EQ(ovrintest::ErrorLines(parsed.errors), std::vector<std::string>{"0: Invalid channel binding (1 to 2)"});
}

// A texture stage and the two packed words it must give. The words differ when the text has a
// second expression after a comma, or when there is no Combine at all.
struct CombineCase
{
    const char* stage;
    uint32_t color;
    uint32_t alpha;
};

// An expression without a comma fills both words alike. The top byte holds the scale: texture *
// primary gives 0x01010103 and with DOUBLE 0x02010103; QUAD gives 0x04 there. After a comma the
// same words are read as alpha sources, so texture * primary becomes 0x01050107 on that side.
// Without a Combine the stage gets the same words as with empty braces.
const CombineCase kCombineCases[] = {
    {"SetTexture [_MainTex]", 0x01010000, 0x01050004},
    {"SetTexture [_MainTex] { }", 0x01010000, 0x01050004},
    {"SetTexture [_MainTex] { Combine texture * primary DOUBLE }", 0x02010103, 0x02010103},
    {"SetTexture [_MainTex] { Combine texture, previous }", 0x01010000, 0x01040004},
    // Keywords in any case.
    {"SETTEXTURE [_MainTex]", 0x01010000, 0x01050004},
    {"SETTEXTURE [_MainTex] { COMBINE TEXTURE * PRIMARY DOUBLE }", 0x02010103, 0x02010103},
    {"SETTEXTURE [_MainTex] { COMBINE TEXTURE, PREVIOUS }", 0x01010000, 0x01040004},
    {"SetTexture [_MainTex] { Combine texture * primary, texture * primary }", 0x01010103, 0x01050107},
    {"SetTexture [_MainTex] { Combine texture lerp(previous) constant }", 0x01018002, 0x01018002},
    {"SetTexture [_MainTex] { Combine previous * texture alpha + constant }", 0x0100A502, 0x0100A502},
    {"SetTexture [_MainTex] { Combine previous * texture alpha + - constant QUAD }", 0x0400C502, 0x0400C502},
    {"SetTexture [_MainTex] { Combine previous * texture alpha - constant }", 0x0100E502, 0x0100E502},
    {"SetTexture [_MainTex] { Combine one - texture }", 0x01090000, 0x01090000},
    {"SetTexture [_MainTex] { Combine texture + previous }", 0x01010200, 0x01010200},
    {"SetTexture [_MainTex] { Combine texture + - previous }", 0x01010300, 0x01010300},
    {"SetTexture [_MainTex] { Combine texture - one - previous alpha }", 0x0101040C, 0x0101040C},
    {"SetTexture [_MainTex] { Combine texture dot3 primary }", 0x01010603, 0x01010603},
    {"SetTexture [_MainTex] { Combine texture dot3rgba primary QUAD }", 0x04010703, 0x04010703},
};

TEST(FragmoraParser, CombineExpressionsEncodeTheirWords)
{
    for (const CombineCase& combine : kCombineCases)
    {
        SCOPED_TRACE(combine.stage);
        const Parsed parsed = Parse(InPass(combine.stage));
        const ParserPass& pass = OnlyPass(parsed);
        // Stops the test before the index below when the stage was not stored.
        ASSERT_EQ(pass.textureStages.size(), 1u);
        EXPECT_EQ(pass.textureStages[0].textureProperty, PropertyIdOf("_MainTex"));
        EXPECT_EQ(pass.textureStages[0].colorCombiner, combine.color);
        EXPECT_EQ(pass.textureStages[0].alphaCombiner, combine.alpha);
    }
}

// The first stage sets a constant colour and a matrix, the second neither, so anything carried
// over from one stage to the next would show in the second.
TEST(FragmoraParser, TextureStagesKeepTheirOrderConstantColourAndMatrix)
{
    const Parsed parsed = Parse(InPass("SetTexture [_A] { ConstantColor (1,0,0,1) Matrix [_M] } SetTexture [_B]"));
    const ParserPass& pass = OnlyPass(parsed);
    ASSERT_EQ(pass.textureStages.size(), 2u);
    EXPECT_TRUE(pass.textureStages[0].hasConstantColor);
    EXPECT_EQ(pass.textureStages[0].constantColor, ColorOrProperty::Literal(1, 0, 0, 1));
    EXPECT_EQ(pass.textureStages[0].matrixProperty, PropertyIdOf("_M"));
    EXPECT_EQ(pass.textureStages[1].textureProperty, PropertyIdOf("_B"));
    EXPECT_FALSE(pass.textureStages[1].hasConstantColor);
    // An unset constant colour is 0 in all four components, unlike the colours of the pass state,
    // which start with alpha 1. The flag tells it from a colour that was set to these values.
    EXPECT_EQ(pass.textureStages[1].constantColor, ColorOrProperty::Literal(0, 0, 0, 0));
    // -1 means that the stage has no matrix property.
    EXPECT_EQ(pass.textureStages[1].matrixProperty, -1);
}

TEST(FragmoraParser, PropertyDeclarationsGiveTheirKindsDefaultsAndFlags)
{
    // The name _C is declared twice on purpose, and several declarations have a type that differs
    // from the kind they end up with.
    const Parsed parsed = Parse(
        "Shader \"t\" { Properties { [HideInInspector] _F (\"f\", Float) = 0.5 "
        "[Toggle] [perrendererdata] _C (\"c\", Color) = (1, 0, 0) "
        "_R (\"r\", Range (0, 10)) = 3 _V (\"v\", Float) = (1, 2, 3, 4) _W (\"w\", Vector) = (0, 1, 0, 0) "
        "_I (\"i\", Int) = 2 _T (\"t\", RECT) = \"white\" { } _A (\"a\", ANY) = \"\" {} "
        "_Cube (\"cube\", CUBE) = \"\" { TexGen CubeReflect } "
        "_D (\"d\", 2D) = \"bump\" { 3D Matrix [_TexMatrix] LightmapMode } _C (\"again\", Color) = (0,0,0,0) } "
        "SubShader { Pass { } } }");
    ASSERT_NE(parsed.shader, nullptr) << ovrintest::ErrorLines(parsed.errors)[0];
    const ParserPropertyList& properties = parsed.shader->properties;
    ASSERT_EQ(properties.size(), 11u);
    const auto defaults = [](const ParserProperty& p) { return std::vector<float>(p.defaultValue, p.defaultValue + 4); };
    EXPECT_EQ(properties[0].kind, kPropertyFloat);
    // HideInInspector becomes a flag bit and is taken out of the attribute list, which is empty
    // below.
    EXPECT_EQ(properties[0].flags, 1);
    EXPECT_TRUE(properties[0].attributes.empty());
    // A single number fills the first component and the rest are 0.
    EXPECT_EQ(defaults(properties[0]), (std::vector<float>{0.5f, 0, 0, 0}));
    EXPECT_EQ(properties[1].kind, kPropertyColor);
    // perrendererdata, in small letters, is recognised as flag 2. Toggle is not a flag and stays
    // in the attributes by name.
    EXPECT_EQ(properties[1].flags, 2);
    EXPECT_EQ(properties[1].attributes, std::vector<std::string>{"Toggle"});
    EXPECT_EQ(defaults(properties[1]), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(properties[2].kind, kPropertyRange);
    // A range keeps its limits beside the default: the value 3 comes first, then 0 and 10.
    EXPECT_EQ(defaults(properties[2]), (std::vector<float>{3, 0, 10, 0}));
    // Declared as Float, but its default has four numbers, so the kind becomes a vector.
    EXPECT_EQ(properties[3].kind, kPropertyVector);
    EXPECT_EQ(defaults(properties[3]), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(properties[4].kind, kPropertyVector);
    // Int has no kind of its own here and is stored as a float.
    EXPECT_EQ(properties[5].kind, kPropertyFloat);
    EXPECT_EQ(properties[6].kind, kPropertyTexture);
    // RECT gives the same dimension, 2, as the 2D property checked further down.
    EXPECT_EQ(properties[6].textureDimension, 2);
    EXPECT_EQ(properties[6].defaultTexture, "white");
    EXPECT_EQ(properties[7].textureDimension, 5);
    EXPECT_EQ(properties[8].textureDimension, 4);
    EXPECT_EQ(properties[8].texGen, 4);
    EXPECT_EQ(properties[8].defaultTexture, "");
    // Without a Matrix entry the name stays empty.
    EXPECT_EQ(properties[8].textureMatrix, "");
    // The dimension comes from the declaration, 2D. The word 3D inside the braces is accepted but
    // does not change it.
    EXPECT_EQ(properties[9].textureDimension, 2);
    EXPECT_EQ(properties[9].textureMatrix, "_TexMatrix");
    // A repeated name is kept as a further entry at its own place; it neither replaces the first
    // _C nor raises an error.
    EXPECT_EQ(properties[10].name, "_C");
    EXPECT_EQ(properties[10].description, "again");
}

// Covers the entries beside the subshaders and the two other kinds of pass. Repeated entries do
// not all follow one rule, so each rule is pinned here by itself.
TEST(FragmoraParser, ShaderLevelEntries)
{
    const Parsed parsed = Parse("Shader \"t\" { SubShader { Pass { } GrabPass { \"a\" Name \"grab\" \"_Grab\" "
                                "Tags { \"x\" = \"y\" } } UsePass \"Other/BASE\" } Fallback \"A\" Fallback Off "
                                "Dependency \"Base\" = \"Diffuse\" Dependency \"Add\" = \"Spec\" CustomEditor \"E1\" "
                                "CustomEditor \"E2\" }");
    ASSERT_NE(parsed.shader, nullptr);
    const ParserShader& shader = *parsed.shader;
    // Fallback Off after a named fallback sets the flag but does not clear the name, so code that
    // reads the tree has to look at both.
    EXPECT_EQ(shader.fallback, "A");
    EXPECT_TRUE(shader.fallbackOff);
    // Of two CustomEditor entries the later one is kept, while the dependencies are all kept in
    // their order.
    EXPECT_EQ(shader.customEditor, "E2");
    ASSERT_EQ(shader.dependencies.size(), 2u);
    EXPECT_EQ(shader.dependencies[1], (std::pair<std::string, std::string>{"Add", "Spec"}));
    const ParserPassList& passes = shader.subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The cast relies on the second entry being the grab pass; the kind is checked just below.
    const auto& grab = static_cast<const ParserGrabPass&>(*passes[1]);
    EXPECT_EQ(grab.kind, kParserPassGrab);
    EXPECT_EQ(grab.name, "GRAB");
    // Two bare strings stand in the block, "a" and "_Grab"; the later one is the texture name.
    EXPECT_EQ(grab.textureName, "_Grab");
    EXPECT_EQ(grab.tags.at(GetShaderTagID("x")), GetShaderTagID("y"));
    EXPECT_EQ(passes[2]->kind, kParserPassUse);
    // The name in UsePass is stored as written, with the shader's part in front of the slash.
    EXPECT_EQ(static_cast<const ParserUsePass&>(*passes[2]).passName, "Other/BASE");
    // A shader without any subshader is still a valid text.
    EXPECT_TRUE(Parse("Shader \"x\" { }").shader != nullptr);
    // A byte order mark in front is skipped.
    const Parsed marked = Parse("\xEF\xBB\xBFShader \"bom\" { }");
    ASSERT_NE(marked.shader, nullptr);
    EXPECT_EQ(marked.shader->name, "bom");
    // The number after the comma is accepted and has no effect on the name.
    EXPECT_EQ(Parse("Shader \"t\" { Fallback \"A\", 3 }").shader->fallback, "A");
}

// The two results are separate: a text can be accepted and still report errors. Each expected
// string is the line number, a colon and the message.
struct ErrorCase
{
    const char* text;
    bool accepted;
    std::vector<std::string> errors;
};

// A state command after the last pass of a subshader is refused, though one between two passes is
// fine. PASS as a tag name has to be quoted, since the bare word is a keyword. Syntax errors
// reject the shader, while bad or repeated programs and #warning leave it accepted.
const ErrorCase kErrorCases[] = {
    {"", false, {"1: Parse error: syntax error"}},
    {"Shader \"x\" { } x", false, {"1: Parse error: syntax error"}},
    {"Shader \"x\" {\n SubShader {\n }\n }", false, {"3: Parse error: syntax error"}},
    {"Shader \"x\" { SubShader { Pass { } ZWrite Off } }", false, {"1: Parse error: syntax error"}},
    {"Shader \"x\" {\n\n Tags { Queue = ; } }", false, {"3: Parse error: syntax error"}},
    {"Shader \"x\" { SubShader { Tags { PASS = A } Pass { } } }", false, {"1: Parse error: syntax error"}},
    {"Shader \"x\" { SubShader { Tags { \"PASS\" = \"TRUE\" } Pass { } } }", true, {}},
    {"Shader \"x\" { SubShader { Pass { ZTest [_Z] SetTexture [_T] } } }", false, {"1: Parse error: syntax error"}},
    {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1,1,1,1) } }", false,
     {"1: Parse error: syntax error"}},
    {"Shader \"x\" { Properties { _T (\"t\", 2D) = \"white\" _F (\"f\", Float) = 1 } }", true, {}},
    // A byte of 128 or more ends the input early.
    {"Shader \"x\" { \xC3\xA9 }", false, {"1: Parse error: syntax error"}},
    // Errors come out in order, each once.
    {"Shader \"x\" {\n SubShader { Pass { Program \"xp\" { }\n Program \"vp\" { }\n Program \"vp\" { } "
     "\nProgram \"vp\" { } } } }",
     true,
     {"2: Shader program had errors", "4: Shader program of type 'vp' already exists",
      "5: Shader program of type 'vp' already exists"}},
    // The line end that ends a directive is not counted.
    {"Shader \"x\" {\n#warning two\n SubShader { Pass { } } \n}", true, {"2: warning: two"}},
    {"Shader \"x\" {\n/* open", false,
     {"2: Parse error: Block comment not closed (EOF in comment)", "2: Parse error: syntax error"}},
};

TEST(FragmoraParser, BadTextsGiveTheirErrorsAtTheirLines)
{
    for (const ErrorCase& errorCase : kErrorCases)
    {
        SCOPED_TRACE(errorCase.text);
        const Parsed parsed = Parse(errorCase.text);
        EXPECT_EQ(parsed.shader != nullptr, errorCase.accepted);
        // The whole list is compared, so an additional, missing or misplaced error fails the case
        // too.
        EXPECT_EQ(ovrintest::ErrorLines(parsed.errors), errorCase.errors);
    }
}

// The texts bracket the limit: 6000 open categories are too many, 1000 are accepted. The number
// between them where it fails is not pinned.
TEST(FragmoraParser, NestingPastTheStackLimitIsMemoryExhausted)
{
    std::string text = "Shader \"x\" { ";
    // The blocks are never closed. If the limit did not stop the parse first, the end of the text
    // would give a syntax error in place of the expected message.
    for (int i = 0; i < 6000; ++i)
        text += "Category { ";
    const Parsed parsed = Parse(text);
    EXPECT_EQ(parsed.shader, nullptr);
    EXPECT_EQ(ovrintest::ErrorLines(parsed.errors), std::vector<std::string>{"1: Parse error: memory exhausted"});
    // Deep nesting within the limit parses.
    std::string deep = "Shader \"x\" { ";
    for (int i = 0; i < 1000; ++i)
        deep += "Category { ";
    deep += "SubShader { Pass { } } ";
    for (int i = 0; i < 1000; ++i)
        deep += "} ";
    deep += "}";
    const Parsed nested = Parse(deep);
    ASSERT_NE(nested.shader, nullptr);
    // However deep the categories go, the subshader ends up directly in the shader's list.
    EXPECT_EQ(nested.shader->subShaders.size(), 1u);
}

// The error comes as late as possible, at the semicolon in the second texture stage. By then a
// property, category tags, a program with a subprogram, channel bindings and a finished stage have
// been built and have not yet reached a finished shader, so each must be freed on the way out.
TEST(FragmoraParser, AnErrorInsideANestedPassFreesEverythingBuilt)
{
    // Under ASan a record left behind is a leak; Parse checks the context is empty.
    const Parsed parsed = Parse("Shader \"x\" { Properties { _A (\"a\", 2D) = \"white\" { } } Category { Tags { A = B } "
                                "SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Keywords { \"K\" } "
                                "Vector 0 [_V] \"text\" } } BindChannels { Bind \"vertex\", vertex } SetTexture [_T] { "
                                "Combine texture } SetTexture [_U] { Combine ; } } } }");
    EXPECT_EQ(parsed.shader, nullptr);
    EXPECT_EQ(ovrintest::ErrorLines(parsed.errors), std::vector<std::string>{"1: Parse error: syntax error"});
}
}
