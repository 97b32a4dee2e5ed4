/*
 * Exercises the cache of text mesh generators: Get answers an equal request with the generator it
 * already has and otherwise lays out a new one with its own mesh. GarbageCollect drops generators
 * not requested for six frames, and Flush drops them all. The cache is shared by the whole
 * process, so the fixture flushes it after each test. Frames come from a TimeManager the fixture
 * puts in the manager slot, and a test moves time on by calling its Update.
 */
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/Support/EngineTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Text/LayoutTestFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layouttest;

namespace
{
const ColorRGBA32 kWhite{255, 255, 255, 255};

class TextMeshGeneratorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovrintest::StartEngineForTests();
        font = NewHandWorkedFont();
        time = CreateObjectFromCode<TimeManager>();
        // The generators' ages are counted in this manager's frames, so it has to be in its slot
        // before the first Get.
        SetGameManagerSlot(kTimeManagerSlot, time);
    }
    void TearDown() override
    {
        // The flush comes first, while the font and the time manager still live. The slot is then
        // cleared before its manager is deleted, so that it does not hold a dead pointer.
        TextMeshGenerator::Flush();
        SetGameManagerSlot(kTimeManagerSlot, nullptr);
        Object::DeleteObject(time);
        Object::DeleteObject(font);
    }
    // A null which stands for the fixture's font, so this helper cannot ask for a missing font;
    // the test for that calls TextMeshGenerator::Get itself. The units live only for this call,
    // yet later calls still match by text, so a generator cannot depend on the caller's buffer.
    TextMeshGenerator* Get(const std::u16string& text, int anchor = 0, ColorRGBA32 color = kWhite, int size = 0,
                           int style = 0, Font* which = nullptr, int alignment = 0)
    {
        std::vector<uint16_t> units(text.begin(), text.end());
        return TextMeshGenerator::Get(Borrowed(units), which != nullptr ? which : font, anchor, alignment, 0.0f, 4.0f,
                                      1.0f, true, false, color, size, style);
    }

    Font* font = nullptr;
    TimeManager* time = nullptr;
    ovrintest::LogCapture log;
};
} // namespace

TEST_F(TextMeshGeneratorTest, IdenticalRequestsShareAGeneratorAndAnyFieldMakesAnother)
{
    TextMeshGenerator* first = Get(u"AV");
    EXPECT_EQ(Get(u"AV"), first);
    EXPECT_NE(Get(u"AV", 0, ColorRGBA32{255, 255, 255, 254}), first) << "colour";
    EXPECT_NE(Get(u"AB"), first) << "text";
    EXPECT_NE(Get(u"AV", 4), first) << "anchor";
    EXPECT_EQ(Get(u"AV", TextMeshGenerator::kAnyAnchor), first) << "any anchor matches the first equal one";
    // The requests that made one are the first, the other colour, the other text and the other
    // anchor. The repeat and the any-anchor request made none.
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 4u);
}

TEST_F(TextMeshGeneratorTest, OverridesOnAStaticFontWarnOncePerGenerator)
{
    // The font is static, so the size 12 is warned about and left out of the key. The warning
    // belongs to making the generator, so finding it again logs nothing.
    TextMeshGenerator* first = Get(u"AV", 0, kWhite, 12);
    EXPECT_EQ(log.CountMessagesContaining("Font size and style overrides are only supported for dynamic fonts."), 1u);
    EXPECT_EQ(Get(u"AV", 0, kWhite, 12), first);
    EXPECT_EQ(Get(u"AV"), first) << "a static font keys size and style as 0";
    EXPECT_EQ(log.CountMessagesContaining("Font size and style overrides"), 1u);
}

// The mesh: 24-byte vertices of position, colour and uv0, one sub-mesh per material in order.
TEST_F(TextMeshGeneratorTest, MeshHoldsTheLayoutWithOneSubMeshPerMaterial)
{
    TextMeshGenerator* generator = Get(u"A<material=2>V</material>");
    ASSERT_NE(generator, nullptr);
    Mesh* mesh = generator->GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetHideFlags(), unsigned(kHideAndDontSave));
    EXPECT_EQ(mesh->GetAvailableChannels(), kTextMeshChannelMask);
    EXPECT_EQ(mesh->GetVertexData().GetVertexSize(), kTextMeshVertexStride);
    // The text has 25 characters, since the tags take 12 and 11 of them. Each has a quad, and one
    // more stands for the end.
    EXPECT_EQ(mesh->GetVertexCount(), 4u * 25u + 4u);
    // Material 1 is not used but still has its sub-mesh, so a sub-mesh's index equals its
    // material's.
    EXPECT_EQ(mesh->GetSubMeshCount(), 3u);
    // Just the two glyphs have indices, six each; the quads of the tag characters have vertices
    // but are not drawn.
    EXPECT_EQ(mesh->GetIndexCount(), 12u);
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->CopyVertexPositions(positions.data());
    EXPECT_EQ(positions[1].x, 6.0f);
    // V is character 13, after A and the 12 characters of the opening tag. Its quad starts 1 past
    // A's advance of 7.
    EXPECT_EQ(positions[4 * 13].x, 8.0f) << "V after A's advance";
    const Rectf& bounds = generator->GetBounds();
    EXPECT_EQ(bounds.width, 13.0f);
    EXPECT_EQ(bounds.height, 12.0f);
    EXPECT_EQ(mesh->GetBounds().GetCenter().x, 6.5f);
    EXPECT_EQ(generator->GetCursorPositions().Size(), 26u);
}

// A sweep that destroys every live object (a harness's, a script's destroy of all it finds) takes
// the generators' hidden meshes too: the generators then have none, and deleting them later, by
// age or by a flush, must not delete the meshes again.
TEST_F(TextMeshGeneratorTest, MeshesDestroyedByOthersAreNeitherUsedNorDeletedAgain)
{
    TextMeshGenerator* aged = Get(u"AV");
    TextMeshGenerator* flushed = Get(u"AB");
    ASSERT_NE(aged->GetMesh(), nullptr);
    ASSERT_NE(flushed->GetMesh(), nullptr);
    // The IDs are gathered first and the meshes deleted afterwards, so the search does not run
    // over objects while they go.
    std::vector<int> meshIDs;
    Object::FindInstanceIDsOfClassID(Mesh::kClassID, &meshIDs, true);
    ASSERT_EQ(meshIDs.size(), 2u);
    for (int id : meshIDs)
        Object::DeleteObject(Object::FindByInstanceIDUnlocked(id));
    EXPECT_EQ(aged->GetMesh(), nullptr);
    EXPECT_EQ(flushed->GetMesh(), nullptr);

    for (int frame = 1; frame <= TextMeshGenerator::kFramesKept; ++frame)
    {
        time->Update();
        // The request keeps this generator in use, and it is found again although its mesh is
        // gone: a cached generator is not laid out anew. Only after the flush does the same
        // request make a mesh.
        EXPECT_EQ(Get(u"AB"), flushed);
        TextMeshGenerator::GarbageCollect();
    }
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 1u) << "the unused one aged out";
    TextMeshGenerator::Flush();
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 0u);
    Mesh* relaid = Get(u"AB")->GetMesh();
    ASSERT_NE(relaid, nullptr) << "a new request lays out a new mesh";
    // Two characters and the end position, four vertices each.
    EXPECT_EQ(relaid->GetVertexCount(), 4u * 2u + 4u);
}

TEST_F(TextMeshGeneratorTest, UnusedGeneratorsGoAfterSixFramesAndDrawnOnesStay)
{
    TextMeshGenerator* unused = Get(u"AV");
    TextMeshGenerator* used = Get(u"AB");
    (void)unused;
    for (int frame = 1; frame <= 6; ++frame)
    {
        time->Update();
        // Requested before the collection in every frame, so its age is 0 when GarbageCollect
        // looks. The other one is 6 frames old on the last turn.
        EXPECT_EQ(Get(u"AB"), used);
        TextMeshGenerator::GarbageCollect();
    }
    // Makes sure that Update really moved the frame count; otherwise the ages above would mean
    // nothing.
    ASSERT_GE(time->GetFrameCount(), 6);
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 1u);
    EXPECT_EQ(Get(u"AB"), used);
    TextMeshGenerator::Flush();
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 0u);
}

TEST_F(TextMeshGeneratorTest, TextOffsetsByAnchorAndCursorPositionsClamped)
{
    const Rectf rect(10, 20, 100, 50);
    struct Case
    {
        int anchor;
        float x, y;
    };
    // The text is one line of height 12.
    const Case cases[] = {{0, 10, 20}, {1, 60, 20}, {2, 110, 20}, {3, 10, 39}, {4, 60, 39},
                          {5, 110, 39}, {6, 10, 58}, {7, 60, 58}, {8, 110, 58}};
    // Anchors run left to right, then top to bottom. The rect spans x 10 to 110 and y 20 to 70, so
    // the middle row starts at 20 + (50 - 12) / 2 = 39 and the bottom row at 70 - 12 = 58. The x
    // is the anchor's own place in the rect: the text's width is not taken off.
    for (const Case& c : cases)
    {
        TextMeshGenerator* generator = Get(u"AV", c.anchor);
        EXPECT_EQ(TextMeshGenerator::GetTextOffset(*generator, rect), Vector2f(c.x, c.y)) << c.anchor;
    }
    TextMeshGenerator* generator = Get(u"AV");
    // Position -5 is taken as 0, the start of the text, and 99 as its end: 10 + 13 = 23.
    EXPECT_EQ(TextMeshGenerator::GetCursorPosition(*generator, rect, -5), Vector2f(10, 20));
    EXPECT_EQ(TextMeshGenerator::GetCursorPosition(*generator, rect, 99), Vector2f(23, 20));
}

TEST_F(TextMeshGeneratorTest, WithoutAnyFontThereIsNoGenerator)
{
    // Put back at the end, since the hooks outlive this test and another one needs their
    // rebuildTextMeshes entry.
    const DynamicFontTextureHooks saved = GetDynamicFontTextureHooks();
    // Empty hooks have no built-in font either, so a null font has nothing to fall back on.
    SetDynamicFontTextureHooks(DynamicFontTextureHooks{});
    std::vector<uint16_t> units{'A'};
    EXPECT_EQ(TextMeshGenerator::Get(Borrowed(units), nullptr, 0, 0, 0, 4, 1, false, false, kWhite), nullptr);
    DynamicFontTextureHooks hooks;
    // Static because the hook is a lambda without captures, and assigned apart from its
    // declaration so that a repeated run takes the new font.
    static Font* s_Builtin;
    s_Builtin = font;
    hooks.builtinFont = [] { return s_Builtin; };
    SetDynamicFontTextureHooks(hooks);
    TextMeshGenerator* generator = TextMeshGenerator::Get(Borrowed(units), nullptr, 0, 0, 0, 4, 1, false, false, kWhite);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->GetFont(), font);
    SetDynamicFontTextureHooks(saved);
}

// The area's registration hands the cache to the dynamic font texture: a rebuild flushes it.
TEST_F(TextMeshGeneratorTest, AFontTextureRebuildFlushesEveryGenerator)
{
    Get(u"AV");
    Get(u"AB");
    ASSERT_NE(GetDynamicFontTextureHooks().rebuildTextMeshes, nullptr);
    // Called directly, as a rebuild of the font texture would call it; no dynamic font is needed.
    GetDynamicFontTextureHooks().rebuildTextMeshes();
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 0u);
}

// The index keeps the list's answer: the first equal generator in creation order, and a text
// without units matching any generator of its length.
TEST_F(TextMeshGeneratorTest, IndexedLookupKeepsTheListsFirstMatch)
{
    TextMeshGenerator* upper = Get(u"AV", 0);
    TextMeshGenerator* lower = Get(u"AV", 6);
    EXPECT_EQ(Get(u"AV", TextMeshGenerator::kAnyAnchor), upper);
    EXPECT_EQ(Get(u"AV", 6), lower);
    // Has a length but no units, so only the length and the other fields can be compared. Both
    // generators have length 2, and the one made first is the answer.
    UTF16String unitless;
    unitless.length = 2;
    EXPECT_EQ(TextMeshGenerator::Get(unitless, font, TextMeshGenerator::kAnyAnchor, 0, 0.0f, 4.0f, 1.0f, true, false,
                                     kWhite),
              upper);
    // Six frames pass without a request, then only the lower one is asked for. The collection
    // therefore drops the upper one alone.
    for (int frame = 0; frame < 6; ++frame)
        time->Update();
    EXPECT_EQ(Get(u"AV", 6), lower);
    TextMeshGenerator::GarbageCollect();
    EXPECT_EQ(TextMeshGenerator::GetGeneratorCount(), 1u);
    EXPECT_EQ(Get(u"AV", TextMeshGenerator::kAnyAnchor), lower) << "the collected one left the index too";
}

TEST_F(TextMeshGeneratorTest, AUnitlessTextThatMatchesNothingMakesAnEmptyGenerator)
{
    UTF16String unitless;
    // The cache is empty here, so nothing of length 3 can match and a new generator has to be
    // made.
    unitless.length = 3;
    TextMeshGenerator* generator =
        TextMeshGenerator::Get(unitless, font, 0, 0, 0.0f, 4.0f, 1.0f, true, false, kWhite);
    ASSERT_NE(generator, nullptr);
    // One position, not the four that a text of three characters would have: without units the
    // length is not used for the layout.
    EXPECT_EQ(generator->GetCursorPositions().Size(), 1u) << "laid out as an empty text";
}
