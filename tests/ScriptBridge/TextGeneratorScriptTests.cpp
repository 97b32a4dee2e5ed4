// OvrinEngine.TextGenerator, TextGenerationSettings and Font from managed code, over a font whose
// layout numbers are worked by hand, and the text element wrappers (GUIText, GUITexture, GUILayer,
// TextMesh) against their engine components.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/Text/TextElements.h"
#include "Managed/Engine/Text/TextGenerator.h"
#include "Runtime/MeshTexture/Mesh.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Mono/ScriptingHooks.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/Rendering/Camera.h"
#include "Runtime/ScriptBindings/BindingArguments.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/GUILayer.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Tavrec/ThrownBy.h"
#include "tests/Text/DynamicTestFont.h"
#include "tests/Text/LayoutTestFont.h"

namespace ovrintest
{
namespace
{
using tavrec::vm::ArrayOf;
using tavrec::vm::ArrayRef;
using tavrec::vm::ListOf;
using tavrec::vm::New;
using tavrec::vm::Ref;
using tavrec::vm::StringRef;
namespace corlib = tavrec::vm::corlib;
using ovrinengine::Color;
using ovrinengine::TextGenerationSettings;
using ovrinengine::TextGenerator;

// Fixture around one engine font that is made anew for each test. ManagedFont wraps it, and
// Settings builds a plain set of generator inputs from it, so that a test changes only the fields
// it is about.
class TextGeneratorScriptTest : public BridgeTest
{
protected:
    void SetUp() override
    {
        // The base sets up first and tears down last, so the font exists only while the bridge is
        // up.
        BridgeTest::SetUp();
        m_Font = layouttest::NewHandWorkedFont();
        m_Font->GetFontNames() = {"Hand", "Worked"};
    }
    void TearDown() override
    {
        // The flush has to run while the font still exists, and the font goes before the base
        // tears down.
        TextMeshGenerator::Flush();
        ::Object::DeleteObject(m_Font);
        BridgeTest::TearDown();
    }
    Ref<ovrinengine::Font> ManagedFont() const
    {
        // Wraps whatever m_Font points to at the time of the call, so a test that replaces m_Font
        // gets a wrapper for the new font.
        return ManagedAs<ovrinengine::Font>(ObjectToScriptingWrapper(m_Font));
    }
    // White, the font's own size, room for everything, upper left.
    TextGenerationSettings Settings() const
    {
        // Value initialisation leaves the fields not set below at zero. A fontSize of 0 asks for
        // the font's own size, and best fit and generateOutOfBounds stay off.
        TextGenerationSettings settings{};
        settings.font = ManagedFont();
        settings.color = Color{1, 1, 1, 1};
        settings.lineSpacing = 1;
        settings.richText = true;
        settings.generationExtents = ovrinengine::Vector2{500, 500};
        settings.horizontalOverflow = ovrinengine::HorizontalWrapMode::Overflow;
        settings.verticalOverflow = ovrinengine::VerticalWrapMode::Overflow;
        return settings;
    }
    static StringRef Managed(const char* text) { return ScriptingStringNew(text); }

    Font* m_Font = nullptr;
};
} // namespace

// A generation runs only when the string or what the generator receives changed.
TEST_F(TextGeneratorScriptTest, EqualInputsReuseTheLastResult)
{
    auto generator = New<TextGenerator>();
    const TextGenerationSettings settings = Settings();
    ASSERT_TRUE(generator->Populate(Managed("AB"), settings));
    generator->get_verts();
    // m_CachedVerts is how this test sees a generation. get_verts sets it, a Populate that
    // generates clears it, and a Populate that reuses the last result leaves it set.
    ASSERT_TRUE(generator->m_CachedVerts);

    struct Case
    {
        const char* what;
        // Edits a copy of the base settings, so one row's change can't leak into the next.
        void (*change)(TextGenerationSettings&);
        bool regenerates;
    } cases[] = {
        {"nothing", [](TextGenerationSettings&) {}, false},
        {"red 0.5 to 0.5001", [](TextGenerationSettings& s) { s.color.r = 0.5001f; }, false},
        {"line spacing within Approximately", [](TextGenerationSettings& s) { s.lineSpacing = 1.0000001f; },
         false},
        // The generator writes 127 and 128 for these: the settings differ although Color32's
        // truncation makes both 127.
        {"red 127.4 to 127.6 of 255", [](TextGenerationSettings& s) { s.color.r = 127.6f / 255; }, true},
        {"generateOutOfBounds", [](TextGenerationSettings& s) { s.generateOutOfBounds = true; }, true},
        {"font size", [](TextGenerationSettings& s) { s.fontSize = 3; }, true},
        {"pivot", [](TextGenerationSettings& s) { s.pivot.y = 0.5f; }, true},
    };
    for (const Case& c : cases)
    {
        TextGenerationSettings base = settings;
        // Only the row whose name contains 127 starts from 127.4 / 255; the others start from 0.5.
        // The name picks the base, so renaming that row would change what it tests. With rounding,
        // 127.4 + 0.5 cuts to 127 and 127.6 + 0.5 to 128, while 0.5 and 0.5001 both give 128.
        base.color.r =
            c.regenerates && std::string(c.what).find("127") != std::string::npos ? 127.4f / 255 : 0.5f;
        // Generates whatever the previous row left behind, so the rows don't depend on their
        // order. The get_verts after it sets the flag that the Populate under test may clear.
        generator->PopulateAlways(Managed("AB"), base);
        generator->get_verts();
        TextGenerationSettings changed = base;
        c.change(changed);
        generator->Populate(Managed("AB"), changed);
        EXPECT_EQ(!generator->m_CachedVerts, c.regenerates) << c.what;
    }
    // The settings are equal in both calls and the strings have the same length, so only the
    // content of the string can cause the second generation.
    generator->Populate(Managed("AB"), settings);
    generator->get_verts();
    generator->Populate(Managed("AV"), settings);
    EXPECT_FALSE(generator->m_CachedVerts) << "another string";
    generator->Dispose();
}

TEST_F(TextGeneratorScriptTest, ResultsCountsAndCopies)
{
    auto generator = New<TextGenerator>();
    TextGenerationSettings settings = Settings();
    settings.color = Color{1.5f, -0.2f, 0.5f, 1};
    ASSERT_TRUE(generator->Populate(Managed("AB\nA"), settings));
    const int32_t vertices = generator->get_vertexCount();
    EXPECT_GT(vertices, 0);
    // The newline counts as a character and the end of the text adds one entry: A, B, newline, A
    // and the end make 5.
    EXPECT_EQ(generator->get_characterCount(), 5);
    EXPECT_EQ(generator->get_lineCount(), 2);
    // Settings leaves the pivot at zero, and the extents are then expected to start at the origin.
    ovrinengine::Rect extents = generator->get_rectExtents();
    EXPECT_EQ(extents.get_x(), 0.0f);
    EXPECT_EQ(extents.get_y(), 0.0f);
    ArrayRef<ovrinengine::UIVertex> array = generator->GetVerticesArray();
    ASSERT_EQ(array->Length(), vertices);
    const ovrinengine::UIVertex first = array->Get(0);
    EXPECT_EQ(first.color.r, 255) << "above 1";
    EXPECT_EQ(first.color.g, 0) << "below 0";
    EXPECT_EQ(first.color.b, 128) << "0.5 * 255 + 0.5";

    // Three lines into a list whose storage holds ten: the storage stays, the tail is untouched.
    ListOf<ovrinengine::UILineInfo> lines = New<corlib::List<ovrinengine::UILineInfo>>();
    // Start indices from 100 to 109 can't be mistaken for those of a three-line text, so an entry
    // that was overwritten shows.
    for (int i = 0; i < 10; ++i)
        lines->Add(ovrinengine::UILineInfo{100 + i, 7});
    // Kept to compare identity and to look behind the list's count later. Three lines fit into
    // this storage, so there is no reason to replace it.
    ArrayOf<ovrinengine::UILineInfo>* storage = lines->_items.Get();
    const int32_t version = lines->_version;
    generator->Populate(Managed("A\nB\nA"), settings);
    generator->GetLines(lines);
    EXPECT_EQ(lines->_items.Get(), storage);
    EXPECT_EQ(lines->Count(), 3);
    // Slot 3 is the first one behind the new count. It is read through the storage because the
    // list itself covers only indices 0 to 2 now.
    EXPECT_EQ(storage->Data()[3].startCharIdx, 103);
    // The fill counts as one change of the list, however many lines it writes. Enumerators that
    // are already running rely on the version to notice it.
    EXPECT_EQ(lines->_version, version + 1);

    EXPECT_EQ(ThrownBy([&] { generator->GetLines(nullptr); }), "ArgumentException");
    // GetVerticesInternal takes the list without a static element type, so a list of lines
    // compiles here and the mismatch must be caught at run time, before vertices are written into
    // storage of another layout.
    EXPECT_EQ(ThrownBy([&] { generator->GetVerticesInternal(New<corlib::List<ovrinengine::UILineInfo>>()); }),
              "ArgumentException")
        << "a list of another element type";
    generator->Dispose();
}

// A null font fails: the counts drop to 0 and the arrays are empty, while the lists still get
// what the native arrays hold from the last success.
TEST_F(TextGeneratorScriptTest, ANullFontFailsAndKeepsTheLastArrays)
{
    auto generator = New<TextGenerator>();
    ASSERT_TRUE(generator->Populate(Managed("AB"), Settings()));
    // Noted before the failure, because the best-fit size is expected to survive it, unlike the
    // counts.
    const int32_t size = generator->get_fontSizeUsedForBestFit();
    TextGenerationSettings none = Settings();
    none.font = nullptr;
    EXPECT_FALSE(generator->Populate(Managed("AB"), none));
    EXPECT_EQ(generator->get_vertexCount(), 0);
    EXPECT_EQ(generator->get_characterCount(), 0);
    EXPECT_EQ(generator->get_lineCount(), 0);
    EXPECT_EQ(generator->GetVerticesArray()->Length(), 0);
    EXPECT_EQ(generator->GetLinesArray()->Length(), 0);
    EXPECT_EQ(generator->get_fontSizeUsedForBestFit(), size);
    // This is the first get_verts call on this generator, so the list can't be an older cached
    // one: it is filled after the failure, from the arrays of the earlier success.
    EXPECT_GT(generator->get_verts()->Count(), 0);
    generator->Dispose();
}

TEST_F(TextGeneratorScriptTest, DisposeReleasesOnceAndThenRaisesGetRef)
{
    auto generator = New<TextGenerator>();
    ASSERT_NE(generator->m_Ptr.Get(), nullptr);
    generator->Dispose();
    EXPECT_EQ(generator->m_Ptr.Get(), nullptr);
    generator->Dispose();
    // After the first Dispose the pointer is null, and both a second Dispose and the finalizer
    // must then do nothing. Releasing again would free the same native record twice.
    generator->FinalizeBody();
    std::string message;
    EXPECT_EQ(ThrownBy([&] { generator->get_vertexCount(); }, &message), "NullReferenceException");
    // The message tells this failure, a call on a released native record, from other null
    // references.
    EXPECT_EQ(message, "GetRef");
    EXPECT_EQ(ThrownBy([&] { generator->PopulateAlways(Managed("A"), Settings()); }),
              "NullReferenceException");
}

namespace
{
// What the font texture rebuild's notice takes, as a script's callback would: the generator being
// populated, or the font.
TextGenerator* s_DisposedByNotice = nullptr;
// An instance ID and not a pointer, so that looking up an object that is already gone gives null.
// 0 stands for no victim. The victims are statics because the hook is a plain function that
// receives only the font.
int32_t s_DestroyedByNotice = 0;
// Acts on the first notice only: it clears both victims, so a further rebuild during the same
// populate finds nothing to take. The cleared values also tell the test that the notice ran.
void TakeVictimOnRebuildNotice(Font&)
{
    if (s_DisposedByNotice != nullptr)
        s_DisposedByNotice->Dispose();
    if (::Object* victim = ::Object::FindByInstanceIDUnlocked(s_DestroyedByNotice))
        DestroyObjectImmediate(victim);
    s_DisposedByNotice = nullptr;
    s_DestroyedByNotice = 0;
}
} // namespace

// A large text overflows a dynamic font's texture mid-populate: a generator disposed by the notice
// raises GetRef and nothing writes its freed record; a lost font leaves it empty and failed.
TEST_F(TextGeneratorScriptTest, ARebuildNoticeMayDisposeTheGeneratorOrDestroyTheFont)
{
    // The hooks are copied whole and only textureRebuilt is replaced, so the others keep working
    // during the test. The saved set goes back at the end.
    const DynamicFontTextureHooks saved = GetDynamicFontTextureHooks();
    DynamicFontTextureHooks hooks = saved;
    hooks.textureRebuilt = TakeVictimOnRebuildNotice;
    SetDynamicFontTextureHooks(hooks);
    // The first pass disposes the generator while it is populating, the second destroys the font
    // it is populating from.
    for (const bool disposeTheGenerator : {true, false})
    {
        SCOPED_TRACE(disposeTheGenerator);
        Font* font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 120);
        ASSERT_NE(font, nullptr);
        // Both IDs are taken while the font is alive. In the second pass the notice destroys it,
        // and the pointer must not be used after that.
        const int32_t fontID = font->GetInstanceID(), textureID = font->GetTexture().GetInstanceID();
        auto generator = New<TextGenerator>();
        TextGenerationSettings settings = Settings();
        settings.font = ManagedAs<ovrinengine::Font>(ObjectToScriptingWrapper(font));
        // Best fit may go up to size 120, which together with the long text below makes the glyphs
        // need more room than the texture starts with.
        settings.resizeTextForBestFit = true;
        settings.resizeTextMinSize = 10;
        settings.resizeTextMaxSize = 120;
        if (disposeTheGenerator)
            s_DisposedByNotice = generator.Get();
        else
            s_DestroyedByNotice = fontID;
        // 62 different characters, so no glyph is shared and each needs its own place in the
        // texture.
        const StringRef text = Managed("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
        if (disposeTheGenerator)
        {
            // The populate has to notice that its record was released underneath it, and raise
            // before it stores any result.
            EXPECT_EQ(ThrownBy([&] { generator->PopulateAlways(text, settings); }), "NullReferenceException");
            EXPECT_EQ(generator->m_Ptr.Get(), nullptr);
        }
        else
        {
            // Losing the font is an ordinary failure: the result is false, the counts are 0, and
            // the generator can still be disposed normally.
            EXPECT_FALSE(generator->PopulateAlways(text, settings));
            EXPECT_EQ(ResolveInstanceIDAs<Font>(fontID), nullptr);
            EXPECT_EQ(generator->get_vertexCount(), 0);
            EXPECT_EQ(generator->get_characterCount(), 0);
            EXPECT_EQ(generator->get_lineCount(), 0);
            generator->Dispose();
        }
        // The callback clears its victim. A value still set here would mean that no rebuild took
        // place and the pass proved nothing.
        EXPECT_EQ(s_DisposedByNotice, nullptr) << "the notice ran";
        EXPECT_EQ(s_DestroyedByNotice, 0) << "the notice ran";
        // The clean-up finds the font and its texture by ID, because the notice may have destroyed
        // the font already.
        TextMeshGenerator::Flush();
        ::Object::DeleteObject(ResolveInstanceIDAs<Font>(fontID));
        ::Object::DeleteObject(::Object::FindByInstanceIDUnlocked(textureID));
    }
    SetDynamicFontTextureHooks(saved);
}

TEST_F(TextGeneratorScriptTest, StaticFontOverridesAreDroppedWithOneWarning)
{
    LogCapture log;
    auto generator = New<TextGenerator>();
    TextGenerationSettings settings = Settings();
    settings.fontSize = 12;
    settings.resizeTextForBestFit = true;
    generator->Populate(Managed("A"), settings);
    // The same string and settings again: this reuses the first result, so neither warning is
    // repeated.
    generator->Populate(Managed("A"), settings);
    EXPECT_EQ(
        log.CountMessagesContaining("Font size and style overrides are only supported for dynamic fonts."),
        1u);
    EXPECT_EQ(log.CountMessagesContaining("BestFit is only suppoerted for dynamic fonts."), 1u);
    // The overrides are dropped in a copy. If that copy were remembered in place of the caller's
    // settings, the second call would compare 12 with the dropped value, generate again and warn
    // again.
    EXPECT_EQ(generator->m_LastSettings.fontSize, 12) << "the caller's settings are kept";
    generator->Dispose();
}

TEST_F(TextGeneratorScriptTest, CharacterCountVisibleAndConstructorCapacities)
{
    auto generator = New<TextGenerator>(0);
    // The lengths are those of the storage, not the counts. A capacity of 0 still reserves one
    // character and its four vertices, and the line list starts at 20.
    EXPECT_EQ(generator->m_Verts->_items->Length(), 4);
    EXPECT_EQ(generator->m_Characters->_items->Length(), 1);
    EXPECT_EQ(generator->m_Lines->_items->Length(), 20);
    // With no vertices the formula below gives (0 - 4) / 4 = -1, which must be raised to 0.
    EXPECT_EQ(generator->get_characterCountVisible(), 0) << "nothing generated";
    // Two shown letters make 2 * 4 + 4 = 12 vertices, and (12 - 4) / 4 = 2. The outer min keeps
    // the result within the length of the string.
    generator->Populate(Managed("AB"), Settings());
    // Four vertices per visible character and four more: "AB" shows both.
    EXPECT_EQ(generator->get_characterCountVisible(),
              std::min(2, std::max(0, (generator->get_vertexCount() - 4) / 4)));
    generator->Dispose();
}

TEST_F(TextGeneratorScriptTest, GetPreferredWidthWorksOnACopyThatBecomesTheLastSettings)
{
    auto generator = New<TextGenerator>();
    TextGenerationSettings settings = Settings();
    settings.horizontalOverflow = ovrinengine::HorizontalWrapMode::Wrap;
    // The width is measured without wrapping although the caller asks for Wrap, so the generator
    // has to change the overflow mode in its own copy.
    EXPECT_EQ(generator->GetPreferredWidth(Managed("AV"), settings), 13.0f);
    EXPECT_EQ(settings.horizontalOverflow, ovrinengine::HorizontalWrapMode::Wrap);
    // Sets the cache flag for the result made with the changed copy. The Populate below passes the
    // same string but Wrap, which differs from the remembered settings and so generates.
    generator->get_verts();
    generator->Populate(Managed("AV"), settings);
    EXPECT_FALSE(generator->m_CachedVerts) << "the caller's own settings generate again";
    generator->Dispose();
}

TEST_F(TextGeneratorScriptTest, FontMembers)
{
    Ref<ovrinengine::Font> font = ManagedFont();
    EXPECT_FALSE(font->get_dynamic());
    EXPECT_EQ(font->get_fontSize(), 10);
    EXPECT_TRUE(font->HasCharacter(u'A'));
    EXPECT_FALSE(font->HasCharacter(u'Z'));
    ArrayRef<StringRef> names = font->get_fontNames();
    ASSERT_EQ(names->Length(), 2);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(names->Get(1).Get()), "Worked");
    EXPECT_EQ(font->get_material().Get(), nullptr);

    ovrinengine::CharacterInfo info{};
    // A value that no lookup would produce, so a write to the struct by the failed lookup would
    // show.
    info.index = -7;
    EXPECT_FALSE(font->GetCharacterInfo(u'Z', info, 0, ovrinengine::FontStyle::Normal));
    EXPECT_EQ(info.index, -7) << "untouched";
    ASSERT_TRUE(font->GetCharacterInfo(u'W', info, 0, ovrinengine::FontStyle::Normal));
    EXPECT_EQ(info.index, u'W');
    EXPECT_EQ(info.width, 12.0f);
    EXPECT_EQ(info.vert.get_width(), 12.0f);
    // A null string must be accepted without raising.
    font->RequestCharactersInTexture(nullptr, 0, ovrinengine::FontStyle::Normal);

    ::Object::DeleteObject(m_Font);
    // The wrapper outlives the engine font, and a call through it must raise instead of reaching
    // freed memory.
    EXPECT_EQ(ThrownBy([&] { font->get_fontSize(); }), "NullReferenceException");
    // TearDown deletes m_Font, so it must point to a live font again.
    m_Font = layouttest::NewHandWorkedFont();
}

TEST_F(TextGeneratorScriptTest, TextureRebuildCallbackIsInvokedOncePerNotice)
{
    Ref<ovrinengine::Font> font = ManagedFont();
    // Drops what was recorded before, so the comparisons below see only this test's events.
    TakeEvents();
    // Sends the notice directly, with no real texture rebuild, so each call stands for exactly one
    // notice.
    InvokeFontTextureRebuilt(*m_Font);
    EXPECT_EQ(TakeEvents(), Events{}) << "no callback yet";
    auto receiver = New<bridgetest::FontRebuildReceiver>();
    font->set_textureRebuildCallback(
        ovrinengine::Font::FontTextureRebuildCallback::New<&bridgetest::FontRebuildReceiver::OnRebuilt>(
            receiver));
    InvokeFontTextureRebuilt(*m_Font);
    EXPECT_EQ(TakeEvents(), Events{"font.rebuilt"});
    // The same receiver is set a second time. If setting added a callback, the next notice would
    // record the event twice.
    font->set_textureRebuildCallback(
        ovrinengine::Font::FontTextureRebuildCallback::New<&bridgetest::FontRebuildReceiver::OnRebuilt>(
            receiver));
    InvokeFontTextureRebuilt(*m_Font);
    EXPECT_EQ(TakeEvents(), Events{"font.rebuilt"}) << "setting replaces";
    font->set_textureRebuildCallback(nullptr);
    InvokeFontTextureRebuilt(*m_Font);
    EXPECT_EQ(TakeEvents(), Events{});
}

TEST_F(TextGeneratorScriptTest, TextElementWrappers)
{
    std::string error;
    GameObject& cameraObject = MakeGameObject("camera");
    AddComponentByClassName(cameraObject, "Camera", error);
    GUILayer& layer = *static_cast<GUILayer*>(AddComponentByClassName(cameraObject, "GUILayer", error));
    cameraObject.Activate();
    auto managedLayer = ManagedAs<ovrinengine::GUILayer>(ObjectToScriptingWrapper(&layer));
    // Outside the screen, and no text or image object has been made yet, so the hit test has
    // nothing to find.
    ovrinengine::Vector3 far{-100, -100, 0};
    EXPECT_EQ(managedLayer->HitTest(far).Get(), nullptr);

    GameObject& textObject = MakeGameObject("text");
    GUIText& text = *static_cast<GUIText*>(AddComponentByClassName(textObject, "GUIText", error));
    textObject.Activate();
    Material* shared = CreateObjectFromCode<Material>();
    text.SetFont(m_Font);
    text.SetMaterial(shared);
    auto managedText = ManagedAs<ovrinengine::GUIText>(ObjectToScriptingWrapper(&text));
    // Reading the material is not a plain read: the first one copies the shared material and
    // stores the copy in the component, so that a script's edits don't reach other users of the
    // shared one. The test then has two materials to delete at the end.
    Ref<ovrinengine::Material> own = managedText->get_material();
    Material* copy = ScriptingWrapperTo<Material>(ToScriptingObject(own.Get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shared) << "a private copy";
    EXPECT_EQ(text.GetMaterial(), copy) << "stored back";
    EXPECT_EQ(managedText->get_material().Get(), own.Get()) << "the copy is kept";

    GameObject& imageObject = MakeGameObject("image");
    GUITexture& image = *static_cast<GUITexture*>(AddComponentByClassName(imageObject, "GUITexture", error));
    auto managedImage = ManagedAs<ovrinengine::GUITexture>(ObjectToScriptingWrapper(&image));
    managedImage->set_color(Color{0.1f, 0.2f, 0.3f, 0.4f});
    // The colour is kept as floats here, so it compares exactly.
    EXPECT_EQ(image.GetColor(), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(managedImage->get_color().a, 0.4f);
    managedImage->set_texture(nullptr);
    EXPECT_EQ(image.GetTexture(), nullptr);

    GameObject& meshObject = MakeGameObject("mesh");
    TextMesh& mesh = *static_cast<TextMesh*>(AddComponentByClassName(meshObject, "TextMesh", error));
    mesh.Reset();
    mesh.SetFont(m_Font);
    auto managedMesh = ManagedAs<ovrinengine::TextMesh>(ObjectToScriptingWrapper(&mesh));
    managedMesh->set_text(Managed("AB"));
    EXPECT_EQ(mesh.GetText(), "AB");
    managedMesh->set_color(Color{1, 0.5f, 0, 1});
    // TextMesh keeps bytes, so 0.5 comes back rounded: 0.5 * 255 + 0.5 = 128.
    EXPECT_EQ(mesh.GetColor(), ColorRGBA32(255, 128, 0, 255));
    // Asking for the mesh builds it from the text and font set above, which shows that the managed
    // setters reached what the layout uses.
    EXPECT_GT(mesh.GetOrCreateMesh()->GetVertexCount(), 0u);
    ::Object::DeleteObject(copy);
    ::Object::DeleteObject(shared);
}
}
