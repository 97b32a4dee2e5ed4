// Fixed-function pass state reaching the device: resolved against the sheet at each apply, or
// handed over unresolved while a display list is recorded.

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Fragmora/PassStateApplication.h"
#include "Runtime/Shaders/Fragmora/PropertySheet.h"
#include "tests/Shaders/ShaderDeviceTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace Fragmora;

// Keeps what the fixed-function calls received.
class FixedFunctionDevice final : public NullGfxDevice
{
public:
    // Sets the flag of the base device that decides whether the apply functions resolve values or
    // call the Record functions with references.
    void SetRecording(bool recording) { m_IsRecording = recording; }

    // Each call adds an entry of its own, so two applies can be compared after both have run.
    void SetColor(const float color[4]) override { colors.push_back({color[0], color[1], color[2], color[3]}); }
    // Keeps the diffuse colour and shininess; the other colours are plain black in the test and
    // are dropped.
    void SetMaterial(const float[4], const float diffuse[4], const float[4], const float[4], float shine) override
    {
        materialDiffuse = {diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
        shininess = shine;
    }
    void SetBlendState(const DeviceBlendState*, float alphaRef) override { alphaReference = alphaRef; }
    void EnableFog(const GfxFogParams& fog) override { fogs.push_back(fog); }
    void RecordSetColor(const ColorPropertyRef& color, const DevicePropertySheet* sheet) override
    {
        recordedColor = color;
        recordedSheet = sheet;
    }
    void RecordSetBlendState(const DeviceBlendState*, const FloatPropertyRef& alphaRef,
                             const DevicePropertySheet* sheet) override
    {
        recordedAlphaRef = alphaRef;
        recordedSheet = sheet;
    }

    std::vector<std::vector<float>> colors;
    std::vector<float> materialDiffuse;
    // -1 is a value no test applies, so finding it later proves that the call did not come.
    float shininess = -1;
    float alphaReference = -1;
    std::vector<GfxFogParams> fogs;
    ColorPropertyRef recordedColor{};
    FloatPropertyRef recordedAlphaRef{};
    const DevicePropertySheet* recordedSheet = nullptr;
};

class PassStateApplicationTest : public ShaderDeviceTest<FixedFunctionDevice>
{
protected:
    // gtest makes a new fixture for each test, so the sheet starts empty every time.
    PropertySheet m_Sheet;
};

TEST_F(PassStateApplicationTest, AWholeColourPropertyIsFollowedAtEachApply)
{
    const int32_t id = PropertyID("_ApplyColor");
    ColorOrProperty color = ColorOrProperty::Literal(0, 0, 0, 1);
    // The property stands for the whole colour and wins over the literal black, which would show
    // in the results if it were used.
    color.property = id;
    m_Sheet.SetVectorComponents(id, 1, 0, 0, 1);
    ApplyConstantColor(color, m_Sheet);
    // Only the sheet changes between the applies. The same colour description must give the new
    // value, so nothing may be kept from the first apply.
    m_Sheet.SetVectorComponents(id, 0, 1, 0, 0.5f);
    ApplyConstantColor(color, m_Sheet);
    ASSERT_EQ(m_Device.colors.size(), 2u);
    EXPECT_EQ(m_Device.colors[0], (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(m_Device.colors[1], (std::vector<float>{0, 1, 0, 0.5f}));
}

TEST_F(PassStateApplicationTest, ConstantComponentsMixWithAFloatProperty)
{
    const int32_t green = PropertyID("_ApplyGreen"), shine = PropertyID("_ApplyShine");
    m_Sheet.SetFloat(green, 0.25f);
    m_Sheet.SetFloat(shine, 0.75f);
    ColorOrProperty diffuse = ColorOrProperty::Literal(1, 0, 0.5f, 1);
    // Green alone comes from the sheet, so the literal (1, 0, 0.5, 1) is applied as (1, 0.25, 0.5,
    // 1).
    diffuse.g = FloatOrProperty::Property(green);
    const ColorOrProperty black = ColorOrProperty::Literal(0, 0, 0, 1);
    ApplyFixedFunctionMaterial(black, diffuse, black, black, FloatOrProperty::Property(shine), m_Sheet);
    EXPECT_EQ(m_Device.materialDiffuse, (std::vector<float>{1, 0.25f, 0.5f, 1}));
    EXPECT_EQ(m_Device.shininess, 0.75f);

    ApplyBlendState(nullptr, FloatOrProperty::Property(green), m_Sheet);
    EXPECT_EQ(m_Device.alphaReference, 0.25f);
    // Start is a literal 2 and end is read from the sheet as 0.75. The fog colour reuses the mixed
    // diffuse, so its green must resolve to 0.25 here too.
    ApplyFogState(kFogLinear, FloatOrProperty::Literal(2), FloatOrProperty::Property(shine), FloatOrProperty::Literal(1),
                  diffuse, m_Sheet);
    // Stops the test before fogs[0] is read from an empty list.
    ASSERT_EQ(m_Device.fogs.size(), 1u);
    EXPECT_EQ(m_Device.fogs[0].mode, kFogLinear);
    EXPECT_EQ(m_Device.fogs[0].start, 2.0f);
    EXPECT_EQ(m_Device.fogs[0].end, 0.75f);
    EXPECT_EQ(m_Device.fogs[0].color[1], 0.25f);
}

TEST_F(PassStateApplicationTest, RecordingHandsOverUnresolvedReferencesWithTheSheet)
{
    const int32_t id = PropertyID("_ApplyRecorded");
    m_Sheet.SetFloat(id, 0.5f);
    // From here on the device must receive references and the sheet, since the values may change
    // before the list is played.
    m_Device.SetRecording(true);
    ColorOrProperty color = ColorOrProperty::Literal(1, 1, 1, 1);
    color.b = FloatOrProperty::Property(id);
    ApplyConstantColor(color, m_Sheet);
    ApplyBlendState(nullptr, FloatOrProperty::Property(id), m_Sheet);
    m_Device.SetRecording(false);
    EXPECT_TRUE(m_Device.colors.empty());
    // The very sheet given to the apply call, compared by address, not a copy of its values.
    EXPECT_EQ(m_Device.recordedSheet, &m_Sheet);
    // Blue, at index 2, still carries the property's id, while red at index 0 carries its literal
    // value.
    EXPECT_EQ(m_Device.recordedColor.components[2].id, id);
    EXPECT_EQ(m_Device.recordedColor.components[0].value, 1.0f);
    // -1 says that no single property stands for the whole colour, so the components are to be
    // read one by one.
    EXPECT_EQ(m_Device.recordedColor.id, -1);
    EXPECT_EQ(m_Device.recordedAlphaRef.id, id);
    EXPECT_EQ(m_Device.alphaReference, -1.0f) << "nothing resolved while recording";
}
}
