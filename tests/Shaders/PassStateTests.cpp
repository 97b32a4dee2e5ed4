// Pass render state: descriptors from parsed values and properties, stencil faces by cull mode,
// the properties device states read, the support test and property-use weights.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Fragmora/PassState.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "Runtime/ObjectModel/Utilities/Hash.h"
#include "tests/Shaders/ShaderDeviceTest.h"

#include <gtest/gtest.h>

namespace
{
using namespace Fragmora;

// Copies parsed pass values into a PassState, builds the blend, depth, raster and stencil
// descriptors from it against a property sheet, and compares them with worked values. Values named
// by property are read from the sheet at Build, so one state can be built again after the sheet
// changes. The fixture's property list and use total gather whatever Copy registers during a test.
// Other tests call the state-property collection, the support test, the use registration and the
// values hash directly.
struct Descriptors
{
    GfxBlendStateDescriptor blend;
    GfxDepthStateDescriptor depth;
    GfxRasterStateDescriptor raster;
    GfxStencilStateDescriptor stencil;
};

class PassStateTest : public ShaderDeviceTest<NullGfxDevice>
{
protected:
    PassState Copy(const ParserPassState& parsed)
    {
        PassState state;
        state.CopyFromParsed(parsed, m_SubShaderProperties, m_Use);
        return state;
    }
    static Descriptors Build(const PassState& state, const DevicePropertySheet& sheet)
    {
        Descriptors out;
        state.BuildDescriptors(sheet, out.blend, out.depth, out.raster, out.stencil);
        return out;
    }

    std::vector<int32_t> m_SubShaderProperties;
    PropertyUse m_Use;
    PropertySheet m_Sheet;
};

TEST_F(PassStateTest, BlendFactorsAndPropertiesBecomeClampedDescriptorValues)
{
    ParserPassState parsed = MakeRootPassState();
    parsed.srcBlend = parsed.srcBlendAlpha = FloatOrProperty::Literal(kBlendSrcAlpha);
    parsed.dstBlend = parsed.dstBlendAlpha = FloatOrProperty::Literal(kBlendOneMinusSrcAlpha);
    PassState state = Copy(parsed);
    ASSERT_NE(state.FindBlock(0), nullptr);
    Descriptors built = Build(state, m_Sheet);
    EXPECT_EQ(built.blend.sourceColor, 5);
    EXPECT_EQ(built.blend.destColor, 10);
    EXPECT_EQ(built.blend.sourceAlpha, 5);
    EXPECT_EQ(built.blend.destAlpha, 10);
    EXPECT_EQ(built.blend.colorOperation, 0);
    EXPECT_EQ(built.blend.alphaOperation, 0);
    EXPECT_EQ(built.blend.writeMask, 15u);
    EXPECT_EQ(built.depth.write, 1);
    EXPECT_EQ(built.depth.comparison, kFuncLEqual);
    EXPECT_EQ(built.raster.cullMode, kCullBack);

    struct Case
    {
        float value;
        int32_t factor;
    };
    // Factors are clamped to 0..10 and truncated, not rounded: 12.7 gives 10, -3 gives 0 and 3.9
    // gives 3. Converting 1e30 straight to an int is undefined in C++, so the clamp has to come
    // before the conversion. Keep 1e30 last, since the offset check after the loop reads the
    // descriptors built from it.
    const Case cases[] = {{12.7f, 10}, {-3.0f, 0}, {3.9f, 3}, {1e30f, 10}};
    const int32_t id = PropertyID("_PassStateSrcBlend");
    parsed.srcBlend = FloatOrProperty::Property(id);
    parsed.offsetUnits = FloatOrProperty::Property(id);
    state = Copy(parsed);
    for (const Case& c : cases)
    {
        m_Sheet.SetFloat(id, c.value);
        built = Build(state, m_Sheet);
        EXPECT_EQ(built.blend.sourceColor, c.factor) << c.value;
    }
    // Floats just below 2^31 are 128 apart, so 2147483648 - 128 = 2147483520 is the largest float
    // that still fits an int. The int maximum itself would round up to 2^31 as a float and
    // overflow when converted back.
    EXPECT_EQ(built.raster.depthBias, 2147483520) << "an offset past the int range saturates";
}

TEST_F(PassStateTest, TheGeneralStencilFaceGoesToTheFacesTheCullModeKeeps)
{
    ParserPassState parsed = MakeRootPassState();
    PassState state = Copy(parsed);
    Descriptors built = Build(state, m_Sheet);
    EXPECT_EQ(built.stencil.enabled, 0) << "no stencil commands";
    EXPECT_EQ(built.stencil.readMask, 255);
    EXPECT_EQ(built.stencil.writeMask, 255);

    // Only the general face is written; the front and back faces keep their root values, so an
    // expected kFuncAlways marks a face the general values did not reach.
    parsed.stencilGeneral.comp = FloatOrProperty::Literal(kFuncEqual);
    parsed.stencilGeneral.pass = FloatOrProperty::Literal(kStencilReplace);
    struct Case
    {
        int cull;
        int32_t front;
        int32_t back;
    };
    // Culling front faces leaves the back ones to draw, so the general comparison lands on the
    // back face alone; culling back faces does the reverse, and with culling off both faces take
    // it.
    const Case cases[] = {{kCullFront, kFuncAlways, kFuncEqual}, {kCullOff, kFuncEqual, kFuncEqual},
                          {kCullBack, kFuncEqual, kFuncAlways}};
    for (const Case& c : cases)
    {
        parsed.cull = FloatOrProperty::Literal(static_cast<float>(c.cull));
        built = Build(Copy(parsed), m_Sheet);
        EXPECT_EQ(built.stencil.enabled, 1) << c.cull;
        EXPECT_EQ(built.stencil.frontComparison, c.front) << c.cull;
        EXPECT_EQ(built.stencil.backComparison, c.back) << c.cull;
        EXPECT_EQ(c.front == kFuncEqual ? built.stencil.frontPass : built.stencil.backPass, kStencilReplace);
    }
}

TEST_F(PassStateTest, StateValuesNamingUndeclaredFloatsMakeEveryApplyComputeItsKey)
{
    PropertySheet declared;
    const int32_t asFloat = PropertyID("_PassStateZTestFloat"), asVector = PropertyID("_PassStateZTestVector"),
                  absent = PropertyID("_PassStateZTestAbsent");
    declared.SetFloat(asFloat, 4);
    // The sheet holds this id, but as a vector. A state value is read as a float, so the id still
    // counts as undeclared, just like the absent one.
    declared.SetVectorComponents(asVector, 4, 0, 0, 0);
    struct Case
    {
        int32_t id;
        bool depends;
    };
    const Case cases[] = {{asFloat, false}, {asVector, true}, {absent, true}};
    for (const Case& c : cases)
    {
        ParserPassState parsed = MakeRootPassState();
        parsed.zTest = FloatOrProperty::Property(c.id);
        // The same id in two state values must give one entry in stateProperties.
        parsed.stencilBack.comp = FloatOrProperty::Property(c.id);
        PassState state = Copy(parsed);
        // The shared list starts with the float's id, so collecting that id leaves it at one
        // entry, while either of the others makes two.
        std::vector<int32_t> shaderList = {asFloat};
        state.CollectStateProperties(declared, shaderList);
        EXPECT_EQ(state.dependsOnUndeclaredProperty, c.depends) << c.id;
        EXPECT_EQ(state.stateProperties, std::vector<int32_t>{c.id}) << "each id once";
        EXPECT_EQ(shaderList.size(), c.id == asFloat ? 1u : 2u);
    }
}

TEST_F(PassStateTest, TheSupportTestReadsTheBlendCapabilities)
{
    struct Case
    {
        float src, dst, srcAlpha, dstAlpha, op, opAlpha;
        bool separateAlpha, logicOps;
        bool supported;
    };
    // Rows one and two differ only in the separate-alpha capability, needed because the alpha
    // source factor 0 differs from the colour's 1. Operation 15 needs the logic-op capability when
    // it is the colour operation, as rows three and five show; in the alpha operation alone, row
    // four, it passes without.
    const Case cases[] = {
        {1, 1, 0, 1, 0, 0, false, false, false},   {1, 1, 0, 1, 0, 0, true, false, true},
        {1, 1, 1, 1, 15, 15, true, false, false},  {1, 1, 1, 1, 0, 15, true, false, true},
        {1, 1, 1, 1, 15, 15, true, true, true},    {1, 1, 1, 1, 1, 1, true, false, true},
        {3, 0, 3, 0, 0, 0, true, false, true},
    };
    for (const Case& c : cases)
    {
        ParserPassState parsed = MakeRootPassState();
        parsed.srcBlend = FloatOrProperty::Literal(c.src);
        parsed.dstBlend = FloatOrProperty::Literal(c.dst);
        parsed.srcBlendAlpha = FloatOrProperty::Literal(c.srcAlpha);
        parsed.dstBlendAlpha = FloatOrProperty::Literal(c.dstAlpha);
        parsed.blendOp = FloatOrProperty::Literal(c.op);
        parsed.blendOpAlpha = FloatOrProperty::Literal(c.opAlpha);
        GraphicsCaps caps;
        caps.hasSeparateAlphaBlend = c.separateAlpha;
        caps.hasBlendLogicOps = c.logicOps;
        caps.hasBlendSubtract = true;
        EXPECT_EQ(Copy(parsed).IsSupported(caps), c.supported) << c.op << " " << c.opAlpha;
    }
    GraphicsCaps noColorFactors;
    noColorFactors.hasBlendColorFactors = false;
    ParserPassState parsed = MakeRootPassState();
    parsed.srcBlend = parsed.srcBlendAlpha = FloatOrProperty::Literal(kBlendSrcColor);
    EXPECT_FALSE(Copy(parsed).IsSupported(noColorFactors));
    PassState unusable = Copy(MakeRootPassState());
    unusable.hasUnusableProgram = true;
    EXPECT_FALSE(unusable.IsSupported(GraphicsCaps()));
}

TEST_F(PassStateTest, PropertyUseCountsEachPropertyOncePerPass)
{
    const int32_t texture = PropertyID("_PassStateTex");
    std::vector<int32_t> list;
    PropertyUse use;
    RegisterPropertyUse(list, use, texture, 80);
    RegisterPropertyUse(list, use, texture, 80);
    // An id of -1 stands for no property and is skipped, as is an id carrying the built-in flag,
    // so the total stays at the texture's single 80.
    RegisterPropertyUse(list, use, -1, 4);
    RegisterPropertyUse(list, use, kBuiltinVectorPropertyFlag | 2, 4);
    EXPECT_EQ(use.byteTotal, 80);
    EXPECT_EQ(list, std::vector<int32_t>{texture});

    ParserPassState parsed = MakeRootPassState();
    const int32_t colour = PropertyID("_PassStateColor"), shine = PropertyID("_PassStateShininess");
    parsed.color.property = colour;
    parsed.diffuse.r = FloatOrProperty::Property(shine);
    parsed.shininess = FloatOrProperty::Property(shine);
    PassState state = Copy(parsed);
    EXPECT_EQ(state.color.property, colour);
    EXPECT_EQ(state.color.r.property, -1) << "a whole-colour property clears the components";
    // The root state's fog values name built-ins, which are never registered.
    EXPECT_EQ(m_Use.byteTotal, 20);
    // The total of 20 is 4 for the float, counted once though two values read it, and 16 for the
    // four-component colour. The order is that in which CopyFromParsed registers the values, not
    // that of the assignments above.
    EXPECT_EQ(m_SubShaderProperties, (std::vector<int32_t>{shine, colour}));
}

TEST_F(PassStateTest, AGrabPassStateHasItsOwnDefaults)
{
    const PassState state;
    EXPECT_TRUE(state.stateBlocks.empty());
    EXPECT_EQ(state.fogEnd.value, 1.0f);
    EXPECT_EQ(state.fogDensity.value, 1.0f);
    EXPECT_EQ(state.fogMode, 0);
    EXPECT_EQ(state.stencilReadMask.value, 255.0f);
    EXPECT_EQ(state.stencilBack.comp.value, 8.0f);
    EXPECT_EQ(state.srcBlend.value, 0.0f);
}
}

namespace
{
using namespace Fragmora;

TEST(PassStateKeyTest, TheKeyHashesTheListedFloatsInOrder)
{
    PropertySheet sheet;
    const int32_t a = PropertyID("_StateKeyA"), b = PropertyID("_StateKeyB");
    sheet.SetFloat(a, 1.0f);
    sheet.SetFloat(b, 2.0f);
    EXPECT_EQ(ComputeStateValuesHash({}, sheet), 0u);
    const float values[2] = {1.0f, 2.0f};
    // Only the float values go in, packed in list order; the ids do not. Swapping the ids
    // therefore hashes 2, 1 instead of 1, 2 and gives another key.
    EXPECT_EQ(ComputeStateValuesHash({a, b}, sheet), MurmurHash2A(values, sizeof(values), kRenderStateHashSeed));
    EXPECT_NE(ComputeStateValuesHash({a, b}, sheet), ComputeStateValuesHash({b, a}, sheet));
    const uint32_t before = ComputeStateValuesHash({a, b}, sheet);
    sheet.SetFloat(b, 3.0f);
    EXPECT_NE(ComputeStateValuesHash({a, b}, sheet), before);

    // One id listed 600 times is read 600 times, giving 2400 bytes; repeats are not folded, so the
    // expected buffer is simply 600 ones.
    const std::vector<int32_t> many(600, a);
    const std::vector<float> ones(600, 1.0f);
    EXPECT_EQ(ComputeStateValuesHash(many, sheet),
              MurmurHash2A(ones.data(), ones.size() * sizeof(float), kRenderStateHashSeed))
        << "a list past the stack buffer hashes the same way";
}
}
