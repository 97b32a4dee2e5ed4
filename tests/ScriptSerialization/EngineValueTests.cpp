// Curves and gradients in script fields: moved through their native objects with the engine's own
// transfers, a null field written as defaults (and left null), read into a new wrapper.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/ObjectModel/Serialize/TypeTree.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

using namespace scripttest;

namespace ovrintest
{
namespace
{
// Gives each key twice its time as value, so times {0, 1, 2} make values 0, 2 and 4; the round
// trip test relies on this when it expects 4 from the third key.
ovrinengine::AnimationCurve* NewCurve(std::initializer_list<float> times)
{
    auto curve = New<ovrinengine::AnimationCurve>();
    for (float time : times)
        curve->m_Ptr->AddKey(Keyframe(time, time * 2));
    return curve;
}
}

TEST(ScriptFieldEngineValues, CurvesAndGradientsRoundTripThroughNewWrappers)
{
    auto source = New<Curves>();
    source->curve = NewCurve({0, 1, 2});
    source->gradient = New<ovrinengine::Gradient>();
    const ColorRGBA32 colors[3] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 0, 255, 255)};
    const uint16_t times[3] = {0, 30000, 65535};
    source->gradient->m_Ptr->SetColorKeys(colors, times, 3);
    // Only the second element is filled. The first stays null, to show what writing and reading
    // make of a null element.
    source->curves = ArrayOf<Ref<ovrinengine::AnimationCurve>>::New(2);
    source->curves->Data()[1] = NewCurve({5});
    const std::vector<uint8_t> bytes = WriteScript(source);
    EXPECT_EQ(source->curves->Data()[0].Get(), nullptr) << "writing leaves a null element null";

    auto copy = New<Curves>();
    ASSERT_TRUE(ReadScript(bytes, copy));
    ASSERT_NE(copy->curve.Get(), nullptr);
    // Must be an ASSERT, since the next line reads the key at index 2.
    ASSERT_EQ(copy->curve->m_Ptr->GetKeyCount(), 3);
    EXPECT_EQ(copy->curve->m_Ptr->GetKey(2).value, 4.0f);
    ASSERT_NE(copy->gradient.Get(), nullptr);
    EXPECT_EQ(copy->gradient->m_Ptr->GetNumColorKeys(), 3);
    ASSERT_NE(copy->curves.Get(), nullptr);
    ASSERT_EQ(copy->curves->Length(), 2);
    EXPECT_EQ(copy->curves->Data()[0]->m_Ptr->GetKeyCount(), 0) << "a null element was written as a default curve";
    EXPECT_EQ(copy->curves->Data()[1]->m_Ptr->GetKeyCount(), 1);
    // The source's List was never set: null is written with count 0 and comes back as an empty
    // List, not as null.
    ASSERT_NE(copy->gradients.Get(), nullptr);
    EXPECT_EQ(copy->gradients->_size, 0);
    // Two writes of one object must agree, which shows that writing changes nothing that a later
    // write would pick up.
    EXPECT_EQ(WriteScript(copy), WriteScript(copy)) << "stable";
    auto again = New<Curves>();
    ASSERT_TRUE(ReadScript(WriteScript(copy), again));
    EXPECT_EQ(WriteScript(again), WriteScript(copy));
}

TEST(ScriptFieldEngineValues, ANullCurveIsWrittenAsADefaultCurveAndStaysNull)
{
    auto empty = New<Curves>();
    // The array and List fields are null in both objects of this test, so a difference in bytes
    // can come only from the curve or the gradient.
    const std::vector<uint8_t> fromNull = WriteScript(empty);
    // Checked after the write, because the defaults must go to the stream without being stored in
    // the field.
    EXPECT_EQ(empty->curve.Get(), nullptr);
    EXPECT_EQ(empty->gradient.Get(), nullptr);
    auto defaults = New<Curves>();
    defaults->curve = New<ovrinengine::AnimationCurve>();
    defaults->gradient = New<ovrinengine::Gradient>();
    EXPECT_EQ(WriteScript(defaults), fromNull);
}

TEST(ScriptFieldEngineValues, TypeTreeNamesAndNoRemapCommands)
{
    const TypeTreeNode tree = DescribeScript(New<Curves>());
    // The tree carries the type names of the engine's own transfers, which can differ from the
    // script class: a Gradient field is described as GradientNEW. Elements are found under
    // Array.data.
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "curve")->m_Type, "AnimationCurve");
    EXPECT_NE(TypeTreeFindChildByPath(tree, "curve.m_Curve"), nullptr);
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "gradient")->m_Type, "GradientNEW");
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "curves")->m_Type, "vector");
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "curves.Array.data")->m_Type, "AnimationCurve");
    EXPECT_EQ(TypeTreeFindChildByPath(tree, "gradients.Array.data")->m_Type, "GradientNEW");
    // Curves and gradients hold no object references, so a remap has nothing to visit here. Styles
    // do hold some, a background and a font, and keep their commands in the remap list of the full
    // test class.
    EXPECT_EQ(DescribeCommandList(ClassOf<Curves>(), kScriptRemapKey), "");
}
}

namespace ovrintest
{
TEST(ScriptFieldEngineValues, StylesAndOffsetsRoundTripAndTheStyleHookRunsAfterReading)
{
    auto source = New<Styles>();
    source->padding = NewRectOffset({1, 2, 3, 4});
    source->style = NewStyle("label", 7, 8);
    source->styleArray = ArrayOf<Ref<ovrinengine::GUIStyle>>::New(2);
    source->styleArray->Data()[0] = NewStyle("first", 0, 9);
    const std::vector<uint8_t> bytes = WriteScript(source);
    EXPECT_EQ(source->styleArray->Data()[1].Get(), nullptr) << "writing leaves a null element null";
    EXPECT_EQ(source->paddings.Get(), nullptr);

    auto copy = New<Styles>();
    ASSERT_TRUE(ReadScript(bytes, copy));
    ASSERT_NE(copy->padding.Get(), nullptr);
    EXPECT_EQ(*copy->padding->m_Ptr, (RectOffset{1, 2, 3, 4}));
    ASSERT_NE(copy->style.Get(), nullptr);
    const GUIStyle& style = *copy->style->m_Ptr;
    EXPECT_EQ(style.m_Name, "label");
    EXPECT_EQ(style.m_States[GUIStyle::kNormal].m_Background.GetInstanceID(), 7);
    // The red of 7 is not the background's ID: the golden bytes of the full test class show 7.0
    // there for a style without a background too.
    EXPECT_EQ(style.m_States[GUIStyle::kOnFocused].m_TextColor, ColorRGBAf(7, 0.5f, 0.25f, 1));
    EXPECT_EQ(style.m_Overflow, (RectOffset{-1, -2, -3, -4}));
    EXPECT_EQ(style.m_ContentOffset, Vector2f(1.5f, -2.5f));
    EXPECT_TRUE(style.m_StretchHeight);
    EXPECT_NE(copy->style->m_OnFocused.Get(), nullptr) << "the hook ran after the read: it wrapped every state";
    ASSERT_NE(copy->styleArray.Get(), nullptr);
    ASSERT_EQ(copy->styleArray->Length(), 2);
    EXPECT_NE(copy->styleArray->Data()[0]->m_OnFocused.Get(), nullptr) << "and for every element";
    EXPECT_EQ(copy->styleArray->Data()[1]->m_Ptr->m_Name, "") << "a null element was written as a default style";
    ASSERT_NE(copy->paddings.Get(), nullptr);
    EXPECT_EQ(copy->paddings->_size, 0);
    // This holds although the copy has objects where the source had nulls: an empty List writes
    // the same bytes as a null one, and a default style the same as a null element.
    EXPECT_EQ(WriteScript(copy), bytes) << "write, read, write is a fixed point";
}

TEST(ScriptFieldEngineValues, ANullStyleIsWrittenAsTheDefaultsOfANewWrapper)
{
    auto empty = New<Styles>();
    const std::vector<uint8_t> fromNull = WriteScript(empty);
    EXPECT_EQ(empty->style.Get(), nullptr);
    EXPECT_EQ(empty->padding.Get(), nullptr);
    auto defaults = New<Styles>();
    // The defaults are those the wrapper's constructor sets up, so a null style may not simply be
    // written as zeros.
    defaults->style = New<ovrinengine::GUIStyle>();
    defaults->padding = New<ovrinengine::RectOffset>();
    EXPECT_EQ(WriteScript(defaults), fromNull);
}

TEST(ScriptFieldEngineValues, StyleArrayCountsThatCannotFitAreRefused)
{
    // padding (16 bytes), the default style (312), then the style array's count.
    std::vector<uint8_t> bytes = WriteScript(New<Styles>());
    // 328 is counted by hand from the layout, so a change to how a style or an offset is written
    // has to be followed here, or the damage lands in another field.
    const size_t countAt = 16 + 312;
    // Too large, negative, and just one too many: behind this count only the four bytes of the
    // List's count remain, far less than one style needs.
    for (int32_t count : {0x7fffffff, -1, 1})
    {
        SCOPED_TRACE(count);
        // Each count damages a fresh copy, so the cases do not depend on their order.
        std::vector<uint8_t> damaged = bytes;
        std::memcpy(&damaged[countAt], &count, 4);
        LogCapture log;
        auto copy = New<Styles>();
        EXPECT_FALSE(ReadScript(damaged, copy));
        // Fields are read in order and the bad count stops the read, so the style before it is
        // there while the array keeps its null.
        EXPECT_EQ(copy->styleArray.Get(), nullptr);
        EXPECT_NE(copy->style.Get(), nullptr) << "the fields before were read";
    }
}
}

namespace ovrintest
{
namespace
{
// The serializer's classes without the four engine value classes, as before the areas that build
// them exist; the test class's command lists are rebuilt on entry and on leaving.
class WithoutEngineValueClasses
{
public:
    WithoutEngineValueClasses()
    {
        ScriptSerializationClasses classes = TestSerializationClasses();
        classes.animationCurve = classes.gradient = classes.rectOffset = classes.guiStyle = nullptr;
        Install(classes);
    }
    // Being a destructor, this also runs when an ASSERT leaves the test early, so later tests find
    // the full set of classes again.
    ~WithoutEngineValueClasses() { Install(TestSerializationClasses()); }

private:
    static void Install(const ScriptSerializationClasses& classes)
    {
        // Command lists are built once per class and kept, so without this the old lists would go
        // on serving the engine value fields after the switch. Only the lists of Everything are
        // dropped; other classes keep theirs, so the guard suits tests of that class alone.
        SerializationCommandCache::Destroy(*CommandCacheOf(ClassOf<Everything>()));
        SetScriptSerializationClasses(classes);
    }
};
}

TEST(ScriptFieldEngineValues, BeforeTheirClassesExistEngineValueFieldsAreLeftOutAndReadIntoNothing)
{
    // Filled while the engine value classes are still installed, so the source really has curves
    // and styles for the writer to leave out.
    Everything* source = NewFilledEverything();
    LogCapture log;
    std::vector<uint8_t> bytes;
    {
        WithoutEngineValueClasses without;
        const TypeTreeNode tree = DescribeScript(New<Everything>());
        for (const char* field : {"curve", "gradient", "padding", "style", "paddings", "styles"})
            EXPECT_EQ(TypeTreeFindChildByPath(tree, field), nullptr) << field;
        // A control: an empty tree would pass the loop above as well.
        EXPECT_NE(TypeTreeFindChildByPath(tree, "intValue"), nullptr);
        bytes = WriteScript(source);
        Everything* copy = New<Everything>();
        ASSERT_TRUE(ReadScript(bytes, copy));
        EXPECT_EQ(copy->intValue, source->intValue);
        EXPECT_EQ(copy->curve.Get(), nullptr);
        EXPECT_EQ(copy->style.Get(), nullptr);
        EXPECT_EQ(copy->padding.Get(), nullptr);
        // Left out entirely, the List stays null; with the classes installed, a null List would
        // come back empty instead.
        EXPECT_EQ(copy->styles.Get(), nullptr);
    }
    // Refused without a word: the only messages are the test class's own long enum, once per list.
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_NE(entry.message.find("Unsupported enum type 'LongKind'"), std::string::npos) << entry.message;
    // With the classes the same stream is shorter than the full one: nothing of theirs was written.
    EXPECT_LT(bytes.size(), WriteScript(source).size());
}
}
