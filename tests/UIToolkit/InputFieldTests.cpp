// The input field: content-type presets, the value's events, one table per validation rule,
// editing in place from key events (the platform reported as a desktop), the clipboard, focus and
// the on-screen keyboard path (the player's own phone platform).

#include "Managed/Engine/Application/Input.tav.h"
#include "Managed/Engine/Events/Events.tav.h"
#include "Managed/Engine/GUI/GUIUtility.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/Layout/LayoutGroups.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/UIToolkit/ControlTestScripts.h"
#include "tests/UIToolkit/TextTestFixture.h"
#include "libtavrec/gc/Root.h"

#include <algorithm>
#include <string>
#include <vector>

namespace uitest
{
namespace
{
using namespace ovrinengine::eventsystems;
using ui::InputField;

// Passed to SetRuntimePlatformForTesting in SetUp, so that fields edit from queued key events.
// KeyboardFieldTest replaces it with -1 to reach the on-screen keyboard path.
constexpr int kWindowsPlayer = 2;

// Each test starts with a current event system, a dynamic font and one unfocused field named
// "field" whose two events go to g_FieldLog. That log, the GUI event queue, the reported platform
// and the current event system are shared by the whole process, so SetUp and TearDown must leave
// none of a test's state to the next one.
class InputFieldTest : public TextTest
{
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        SetRuntimePlatformForTesting(kWindowsPlayer);
        m_Host = MakeObject("EventSystem");
        m_System = Add<EventSystem>(m_Host.Get());
        // Focusing a field selects its object through the current event system.
        // FocusEndsWithOneEndEditAndEscapeRestores reads that selection back from m_System, so the
        // two must be the same object.
        EventSystem::set_current(Ref<EventSystem>(m_System.Get()));
        m_Font = MakeDynamicFont();
        m_Field = MakeField("field");
        // The log outlives a test. Clearing it as the last step lets a test compare the whole log
        // with its expected list instead of searching for its own entries.
        g_FieldLog.clear();
    }
    void TearDown() override
    {
        // The managed objects are let go, field first and event system's object last, before the
        // base fixture tears down what they were built on.
        m_Field = nullptr;
        m_Font = nullptr;
        m_System = nullptr;
        m_Host = nullptr;
        // Events a test queued but no field consumed would otherwise be typed into the next test's
        // field.
        GetGUIEventQueue().Clear();
        SetRuntimePlatformForTesting(-1);
        TextTest::TearDown();
    }
    // A field on a 200 x 30 graphic with a label child, its two events logged as "<name>.change"
    // and "<name>.end".
    Ref<InputField> MakeField(const char* name)
    {
        // The field component sits on the graphic's object and the label on a child of it. The
        // listeners go on the graphic's object too, so destroying that object takes the field, the
        // label and the listeners together.
        Ref<PlainGraphic> body = MakeGraphicOf<PlainGraphic>(name, nullptr, 200, 30);
        Ref<TextProbe> label = MakeText(m_Font.Get(), "", body->get_gameObject().Get(), 200, 30);
        Ref<InputField> field = Add<InputField>(body->get_gameObject().Get());
        field->set_textComponent(Ref<ui::Text>(label.Get()));
        Listen(field->get_onValueChange().Get(), body->get_gameObject().Get(), std::string(name) + ".change");
        Listen(field->get_onEndEdit().Get(), body->get_gameObject().Get(), std::string(name) + ".end");
        return field;
    }
    // Adds one FieldListener component per event, so each carries its own label. The label is the
    // part of a log entry before the colon: set_text("hello") on the default field logs
    // "field.change:hello".
    template <class Event>
    void Listen(Event* event, engine::GameObject* host, const std::string& label)
    {
        Ref<FieldListener> listener = Add<FieldListener>(host);
        listener->label = Text(label.c_str());
        event->AddListener(ovrinengine::events::OvrinAction1<StringRef>::New<&FieldListener::OnValue>(listener).Get());
    }
    // Focus as a click gives it: the request, then the frame's late update.
    static void Focus(InputField* field)
    {
        field->ActivateInputField();
        GetLateBehaviourManager()->Update();
    }
    // Key-down events queued as the player queues them, then the field's frame of selected updates.
    void Keys(InputField* field, const std::vector<InputEvent>& events)
    {
        // All events are queued before the single OnUpdateSelected call, which works through the
        // whole queue. {Key(279), Key(276)} therefore goes to the end and then one step left
        // within one call, and later assertions see only the final state.
        for (const InputEvent& e : events)
            GetGUIEventQueue().QueueEvent(e);
        field->OnUpdateSelected(tavrec::vm::New<BaseEventData>(Ref<EventSystem>(m_System.Get())).Get());
    }
    // Builds one key-down event. Editing keys go by keyCode: 278 Home, 279 End, 276 Left, 275
    // Right, 273 Up, 274 Down, 8 Backspace, 127 Delete, 13 Return, 27 Escape, and 99, 120 and 118
    // with Control for copy, cut and paste. Typed text goes by character with keyCode 0.
    static InputEvent Key(uint16_t keyCode, uint16_t character = 0, int32_t modifiers = 0)
    {
        InputEvent e;
        e.type = kGUIEventKeyDown;
        e.keyCode = keyCode;
        e.character = character;
        e.modifiers = modifiers;
        return e;
    }
    // Gives one event per UTF-16 unit, so a surrogate pair would arrive as two events. The tests
    // bring pairs in by set_text, paste or Append instead.
    static std::vector<InputEvent> Typed(const std::u16string& text)
    {
        std::vector<InputEvent> events;
        for (char16_t c : text)
            events.push_back(Key(0, c));
        return events;
    }
    static std::u16string Value(InputField* field) { return Units(field->get_text().Get()); }
    // Copies by the stored length and stays in UTF-16, so lone surrogates compare unit for unit,
    // which a trip through UTF-8 would not allow. The string must not be null.
    static std::u16string Units(TavrecString* s) { return std::u16string(s->chars, static_cast<size_t>(s->length)); }
    // The way to hand a field text with surrogate pairs or lone halves exactly as written; the
    // length is passed along, so no terminator is searched for.
    static StringRef Managed(const std::u16string& s) { return tavrec::vm::String::FromUtf16(s.data(), static_cast<int32_t>(s.size())); }

    tavrec::gc::Root<engine::GameObject> m_Host;
    tavrec::gc::Root<EventSystem> m_System;
    tavrec::gc::Root<engine::Font> m_Font;
    tavrec::gc::Root<InputField> m_Field;
};

TEST_F(InputFieldTest, ContentTypesPresetAndLaterSettingsSwitchToCustom)
{
    using CT = InputField::ContentType;
    using V = InputField::CharacterValidation;
    using K = engine::TouchScreenKeyboardType;
    // One row per preset: the type applied, then the four settings it must leave behind. The line
    // type is checked against the multi-line one set just before, so SingleLine in a row means
    // that the preset forces it.
    struct Case
    {
        CT type;
        InputField::LineType line;
        InputField::InputType input;
        K keyboard;
        V validation;
    } cases[] = {
        {CT::IntegerNumber, InputField::LineType::SingleLine, InputField::InputType::Standard, K::NumberPad, V::Integer},
        {CT::DecimalNumber, InputField::LineType::SingleLine, InputField::InputType::Standard, K::NumbersAndPunctuation, V::Decimal},
        {CT::Alphanumeric, InputField::LineType::SingleLine, InputField::InputType::Standard, K::ASCIICapable, V::Alphanumeric},
        {CT::Name, InputField::LineType::SingleLine, InputField::InputType::Standard, K::Default, V::Name},
        {CT::EmailAddress, InputField::LineType::SingleLine, InputField::InputType::Standard, K::EmailAddress, V::EmailAddress},
        {CT::Password, InputField::LineType::SingleLine, InputField::InputType::Password, K::Default, V::None},
        {CT::Pin, InputField::LineType::SingleLine, InputField::InputType::Password, K::NumberPad, V::Integer},
        // Standard and Autocorrected keep the line type.
        {CT::Standard, InputField::LineType::MultiLineNewline, InputField::InputType::Standard, K::Default, V::None},
        {CT::Autocorrected, InputField::LineType::MultiLineNewline, InputField::InputType::AutoCorrect, K::Default, V::None},
    };
    for (const Case& c : cases)
    {
        // Going through Custom puts every row at the same start. Changing the line type while a
        // preset such as Pin is active would itself switch the type, so the multi-line setting is
        // made under Custom and the preset is applied over it.
        m_Field->set_contentType(CT::Custom);
        m_Field->set_lineType(InputField::LineType::MultiLineNewline);
        m_Field->set_contentType(c.type);
        EXPECT_EQ(m_Field->get_contentType(), c.type);
        EXPECT_EQ(m_Field->get_lineType(), c.line) << static_cast<int>(c.type);
        EXPECT_EQ(m_Field->get_inputType(), c.input) << static_cast<int>(c.type);
        EXPECT_EQ(m_Field->get_keyboardType(), c.keyboard) << static_cast<int>(c.type);
        EXPECT_EQ(m_Field->get_characterValidation(), c.validation) << static_cast<int>(c.type);
    }
    m_Field->set_contentType(CT::Pin);
    // Pin implies the number pad, so another keyboard contradicts the preset and the type falls
    // back to Custom. Only the label of the preset is lost; its password input and integer
    // validation are checked next.
    m_Field->set_keyboardType(K::PhonePad);
    EXPECT_EQ(m_Field->get_contentType(), CT::Custom);
    EXPECT_EQ(m_Field->get_inputType(), InputField::InputType::Password) << "the other settings stay";
    EXPECT_EQ(m_Field->get_characterValidation(), V::Integer);
    m_Field->set_contentType(CT::Standard);
    // Standard says nothing about the line type, so changing it keeps the preset. IntegerNumber
    // below demands a single line, so the same call there gives Custom.
    m_Field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(m_Field->get_contentType(), CT::Standard);
    m_Field->set_contentType(CT::IntegerNumber);
    m_Field->set_lineType(InputField::LineType::MultiLineNewline);
    EXPECT_EQ(m_Field->get_contentType(), CT::Custom);
    EXPECT_TRUE(m_Field->get_shouldHideMobileInput()) << "always on a desktop";
}

TEST_F(InputFieldTest, TheValueSendsOnlyChangesAndPullsInTheCaret)
{
    m_Field->set_text(Text("hello"));
    m_Field->set_text(Text("hello"));
    EXPECT_EQ(g_FieldLog, (std::vector<std::string>{"field.change:hello"})) << "the same text sends nothing";
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Field->get_textComponent()->get_text().Get()), "hello") << "the label shows it";
    // The two fields are written directly to put the caret at the end of "hello" without focusing
    // the field. "hi" has only two characters, so both positions must come down from 5 to 2.
    m_Field->m_CaretPosition = m_Field->m_CaretSelectPosition = 5;
    m_Field->set_text(Text("hi"));
    EXPECT_EQ(m_Field->m_CaretPosition, 2);
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 2);
    // Here only one end lies outside the new value: with "h" the caret at 0 is still valid and
    // must stay, while the selection end goes from 2 to 1.
    m_Field->m_CaretPosition = 0;
    m_Field->m_CaretSelectPosition = 2;
    m_Field->set_text(Text("h"));
    EXPECT_EQ(m_Field->m_CaretPosition, 0);
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 1) << "a selection end beyond the value is pulled in too";
    m_Field->set_text(nullptr);
    EXPECT_EQ(Value(m_Field.Get()), u"") << "null is stored as the empty string";
    // The limit restricts what is typed, pasted or taken from the on-screen keyboard. Four
    // characters set by code stay whole under a limit of 1.
    m_Field->set_characterLimit(1);
    m_Field->set_text(Text("long"));
    EXPECT_EQ(Value(m_Field.Get()), u"long") << "a limit cuts nothing set by a script";
}

// The field lays its label out to keep the caret in view; that population may rebuild the font's
// texture, whose notice runs scripts: one that destroys the field, its object or its label leaves
// the value set and nothing thrown.
TEST_F(InputFieldTest, ARebuildNoticeDuringTheLabelsLayoutMayDestroyTheFieldOrItsLabel)
{
    using Victim = engine::Object* (*)(InputField&);
    // Each row picks its victim from a field built inside the loop, so the victim is given as a
    // function and not as an object. The lambdas capture nothing, which lets them convert to the
    // plain function pointer type.
    const struct
    {
        const char* name;
        Victim victim;
    } cases[] = {
        {"the field's game object", [](InputField& f) -> engine::Object* { return f.get_gameObject().Get(); }},
        {"the field", [](InputField& f) -> engine::Object* { return &f; }},
        {"its label", [](InputField& f) -> engine::Object* { return f.get_textComponent().Get(); }},
    };
    for (const auto& c : cases)
    {
        // A fresh font per row matters: a texture already enlarged by the previous row might hold
        // all the glyphs, and then no rebuild notice would come.
        SCOPED_TRACE(c.name);
        // Large glyphs of a fresh font: the alphabet overflows its texture, which is rebuilt.
        m_Font = MakeDynamicFont(kLatinFacePath, 120).Get();
        auto destroyer = tavrec::vm::New<VictimDestroyer>();
        // The callback is in place before any text is laid out, and the victim is filled in once
        // the field exists, just before the text that triggers the rebuild.
        m_Font->set_textureRebuildCallback(engine::Font::FontTextureRebuildCallback::New<&VictimDestroyer::Destroy>(destroyer));
        Ref<InputField> field = MakeField("big");
        field->get_textComponent()->set_fontSize(120);
        destroyer->victim = c.victim(*field);
        // Capture starts here, so the entries checked below come from set_text and the following
        // frame, not from building the field.
        ovrintest::LogCapture log;
        field->set_text(Text("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"));
        // The rest of the row means something only if the notice really arrived during set_text. A
        // count of 0 would say that the text no longer overflows the texture and the row tests
        // nothing.
        ASSERT_EQ(destroyer->told, 1) << "the label's layout rebuilt the texture";
        EXPECT_FALSE(engine::Object::op_Implicit(destroyer->victim));
        // A full frame after the destruction lets anything still scheduled for the field or its
        // label run, so that a late failure shows up in the captured log.
        Frame();
        for (const ovrintest::CapturedLogEntry& entry : log.Entries())
            ADD_FAILURE() << "logged: " << entry.message;
        // Only the row that destroys the label leaves a field to ask. Its value must be complete
        // although the layout was interrupted: 26 + 26 + 10 = 62 characters.
        if (engine::Object::op_Implicit(field))
            EXPECT_EQ(Value(field.Get()).size(), 62u);
    }
}

// One table per rule: each row types its characters one by one at the end and gives the value.
TEST_F(InputFieldTest, EachValidationRuleFiltersTypedCharacters)
{
    using CT = InputField::ContentType;
    struct Case
    {
        CT type;
        std::u16string typed, expected;
    } cases[] = {
        {CT::IntegerNumber, u"-12", u"-12"},
        {CT::IntegerNumber, u"1-2", u"12"},     // minus only at 0
        {CT::IntegerNumber, u"1.5a", u"15"},    // no point, no letter
        {CT::DecimalNumber, u"-1.5.2", u"-1.52"}, // one point
        {CT::Name, u"tall tree", u"Tall Tree"},
        {CT::Name, u"ABC", u"Abc"},
        {CT::Name, u"it's", u"It's"},
        {CT::Name, u" a  b", u"A B"},           // no leading or double space; after a space, upper case
        {CT::Name, u"o'ne'il", u"O'neil"},      // one apostrophe
        {CT::EmailAddress, u"a.b+c_d~e@x.y", u"a.b+c_d~e@x.y"},
        {CT::EmailAddress, u"a@b@c", u"a@bc"},  // one at sign
        {CT::EmailAddress, u"a..b c", u"a.bc"}, // no double dot, no space
        {CT::Alphanumeric, u"a\u00e9Z9-", u"aZ9"},
    };
    for (const Case& c : cases)
    {
        // The type is set first and the value then emptied, so each row begins at position 0 with
        // nothing selected. This matters for rules that look at the position, such as the minus
        // sign and the first letter of a name.
        m_Field->set_contentType(c.type);
        m_Field->set_text(Text(""));
        Focus(m_Field.Get());
        // The characters are judged in turn against the value built so far. For "1-2" the 1 is
        // taken, the minus is refused because the caret is now at 1, and the 2 is taken, giving
        // "12". For "ABC" the first letter stays upper case and the two after it are lowered.
        Keys(m_Field.Get(), Typed(c.typed));
        EXPECT_EQ(Value(m_Field.Get()), c.expected) << static_cast<int>(c.type) << " " << tavrec::vm::String::ToUtf8(Managed(c.typed).Get());
        // Ends the edit, so that the next row's Focus is a new one and not a request to a field
        // that already has it.
        m_Field->DeactivateInputField();
    }
    // Nothing goes in front of a leading minus.
    m_Field->set_contentType(CT::IntegerNumber);
    m_Field->set_text(Text("-5"));
    Focus(m_Field.Get());
    // Home is needed before the 7: focusing selects the whole value, and typing would then replace
    // "-5" instead of trying to insert at 0.
    Keys(m_Field.Get(), {Key(278), Key(0, u'7')});
    EXPECT_EQ(Value(m_Field.Get()), u"-5");
    // A callback returning 0 blocks what the rule would let in.
    Ref<FieldListener> refuser = Add<FieldListener>(m_Field->get_gameObject().Get());
    // The callback is tried with a digit at the end of "-5", which the integer rule alone would
    // accept as "-51". An unchanged value can therefore come only from the refusal.
    m_Field->set_onValidateInput(InputField::OnValidateInput::New<&FieldListener::Refuse>(refuser));
    Keys(m_Field.Get(), {Key(279), Key(0, u'1')});
    EXPECT_EQ(Value(m_Field.Get()), u"-5");
}

TEST_F(InputFieldTest, EditsReplaceDeleteAndMoveByTheTable)
{
    // The limit equals the length of "abc", so the first typed character also shows that the
    // selection is discounted: a full field still takes an x that replaces all three characters.
    m_Field->set_characterLimit(3);
    m_Field->set_text(Text("abc"));
    Focus(m_Field.Get());
    g_FieldLog.clear();
    Keys(m_Field.Get(), Typed(u"x"));
    EXPECT_EQ(Value(m_Field.Get()), u"x") << "the first focus selects all; typing replaces it";
    Keys(m_Field.Get(), Typed(u"yz"));
    g_FieldLog.clear();
    Keys(m_Field.Get(), Typed(u"w"));
    EXPECT_EQ(Value(m_Field.Get()), u"xyz") << "a fourth character is refused";
    EXPECT_TRUE(g_FieldLog.empty()) << "without an event";
    // Zero means no limit. The paste below needs that, since it brings the value to six
    // characters.
    m_Field->set_characterLimit(0);

    // Backspace at 0 sends nothing.
    Keys(m_Field.Get(), {Key(278), Key(8)});
    EXPECT_TRUE(g_FieldLog.empty());
    // A pasted letter, tab, letter, line feed and letter gives the three letters.
    ovrinengine::GUIUtility::set_systemCopyBuffer(Text("p\tq\nr"));
    // Home left the caret at 0, so the pasted letters land in front of "xyz". The tab and the line
    // feed are dropped one by one and do not end the paste.
    Keys(m_Field.Get(), {Key(118, 0, kGUIModifierControl)});
    EXPECT_EQ(Value(m_Field.Get()), u"pqrxyz");

    // Shift+Left extends by one; Left collapses to the selection's start.
    m_Field->set_text(Text("abc def"));
    // The two positions have different parts: m_CaretPosition is the fixed end of a selection and
    // m_CaretSelectPosition the end that moves. End puts both at 7, and Shift+Left takes only the
    // second to 6.
    Keys(m_Field.Get(), {Key(279), Key(276, 0, kGUIModifierShift)});
    EXPECT_EQ(m_Field->m_CaretPosition, 7);
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 6);
    // With a selection, Left does not step. It puts both ends at the lower one, min(7, 6) = 6; a
    // step from there would have given 5.
    Keys(m_Field.Get(), {Key(276)});
    EXPECT_EQ(m_Field->m_CaretPosition, 6);
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 6);
    // The command key moves by words: 0 -> 4 right, 7 -> 4 left.
    Keys(m_Field.Get(), {Key(278), Key(275, 0, kGUIModifierControl)});
    EXPECT_EQ(m_Field->m_CaretPosition, 4);
    // Both word moves land on 4, the index of the d in "abc def": rightward it is the start of the
    // next word, leftward the start of the word the caret is at the end of.
    Keys(m_Field.Get(), {Key(279), Key(276, 0, kGUIModifierControl)});
    EXPECT_EQ(m_Field->m_CaretPosition, 4);
    // Single-line Up and Down go to the ends.
    Keys(m_Field.Get(), {Key(273)});
    EXPECT_EQ(m_Field->m_CaretPosition, 0);
    Keys(m_Field.Get(), {Key(274)});
    EXPECT_EQ(m_Field->m_CaretPosition, 7);
    // A selection's Backspace sends one event.
    g_FieldLog.clear();
    // Down left the caret at 7. Two Shift+Left make the selection 7 to 5, and Backspace removes
    // "ef" in one change, not one for each character.
    Keys(m_Field.Get(), {Key(276, 0, kGUIModifierShift), Key(276, 0, kGUIModifierShift), Key(8)});
    EXPECT_EQ(Value(m_Field.Get()), u"abc d");
    EXPECT_EQ(g_FieldLog, (std::vector<std::string>{"field.change:abc d"}));
}

TEST_F(InputFieldTest, APairOfSurrogatesIsOneCharacterToEveryEdit)
{
    // The character takes two UTF-16 units, and positions count units. In "a", pair, "b" the a is
    // at 0, the pair at 1 and 2, the b at 3 and the end at 4, so position 2 lies between the
    // halves and must never be a resting place.
    const std::u16string pair = u"\U0001F600";
    m_Field->set_text(Managed(u"a" + pair + u"b"));
    Focus(m_Field.Get());
    // Left from the end steps over b, then over the pair whole.
    Keys(m_Field.Get(), {Key(279), Key(276), Key(276)});
    EXPECT_EQ(m_Field->m_CaretPosition, 1);
    Keys(m_Field.Get(), {Key(275)});
    EXPECT_EQ(m_Field->m_CaretPosition, 3);
    Keys(m_Field.Get(), {Key(8)});
    EXPECT_EQ(Value(m_Field.Get()), u"ab") << "Backspace takes the pair";
    m_Field->set_text(Managed(u"a" + pair));
    // From Home the first Delete takes the a and the second both halves. A Delete that removed a
    // single unit would leave one half behind.
    Keys(m_Field.Get(), {Key(278), Key(127), Key(127)});
    EXPECT_EQ(Value(m_Field.Get()), u"") << "Delete takes the pair";
    // A paste that would reach the limit between a pair's halves stops before it; lone halves are
    // not taken (appended directly: the clipboard holds UTF-8, which has no lone halves).
    m_Field->set_characterLimit(2);
    ovrinengine::GUIUtility::set_systemCopyBuffer(Managed(u"x" + pair + u"y"));
    // The x fills one of the two units allowed. The pair would bring the length to 3, so the paste
    // ends there, and the y is not taken either although one unit is still free.
    Keys(m_Field.Get(), {Key(118, 0, kGUIModifierControl)});
    EXPECT_EQ(Value(m_Field.Get()), u"x");
    m_Field->set_characterLimit(0);
    m_Field->set_text(Text(""));
    m_Field->Append(Managed(u"x" + pair + u"\xD800y\xDC00"));
    EXPECT_EQ(Value(m_Field.Get()), u"x" + pair + u"y");    // A caret or selection end placed between the halves (by a touch's glyph index, or a script)
    // moves before the pair, so typing over the selection cannot leave a lone half.
    m_Field->set_text(Managed(u"a" + pair + u"b"));
    Focus(m_Field.Get());
    m_Field->set_caretPosition(4);
    // Position 2 falls inside the pair and moves back to 1, so the selection runs from 1 to 4 and
    // covers the pair and the b. Typing c over it leaves "ac".
    m_Field->set_caretSelectPos(2);
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 1);
    Keys(m_Field.Get(), {Key(0, u'c')});
    EXPECT_EQ(Value(m_Field.Get()), u"ac");
}

// A paste no listener watches is built as one value rather than a value a character; it ends as
// the paste a character at a time does, against a field whose listeners see every step: each
// character validated against the value so far, the selection replaced by the first one taken
// (and kept when none is), the limit, pairs whole and lone halves and control characters dropped.
TEST_F(InputFieldTest, APasteNoOneWatchesEndsAsAPasteACharacterAtATimeDoes)
{
    using Type = InputField::ContentType;
    const std::u16string pair = u"\U0001F600";
    // Each row gives the starting value, the two selection ends, the limit (0 for none) and the
    // paste. Some by hand: "-12x-3" into an empty integer field gives "-123"; "wxyz" over all of
    // "abc" with limit 3 gives "wxy"; "x" over the selected "12" is refused and leaves "12".
    const struct
    {
        Type type;
        std::u16string text;
        int caret, select, limit;
        std::u16string pasted;
    } cases[] = {
        {Type::IntegerNumber, u"", 0, 0, 0, u"-12x-3"},
        {Type::IntegerNumber, u"-5", 0, 0, 0, u"7-"},
        {Type::IntegerNumber, u"12", 1, 1, 0, u"-9"},
        {Type::IntegerNumber, u"12", 0, 2, 0, u"x"},
        {Type::DecimalNumber, u"1.5", 3, 3, 0, u"2.7"},
        {Type::Name, u"", 0, 0, 0, u"tall  tree's'x"},
        {Type::EmailAddress, u"a@b", 3, 3, 0, u"@c..d+e"},
        {Type::Standard, u"abcdef", 1, 4, 0, u"XY"},
        {Type::Standard, u"abcdef", 4, 1, 0, u"XY"},
        {Type::Standard, u"abc", 3, 3, 5, u"defgh"},
        {Type::Standard, u"abc", 0, 3, 3, u"wxyz"},
        {Type::Standard, u"ab", 2, 2, 4, u"x" + pair + u"y"},
        {Type::Standard, u"", 0, 0, 0, u"x" + pair + u"\xD800y\xDC00\t\n"},
    };
    // This field is built step by step instead of with MakeField, because MakeField attaches
    // listeners and the field under test must have none.
    Ref<PlainGraphic> body = MakeGraphicOf<PlainGraphic>("quiet", nullptr, 200, 30);
    Ref<TextProbe> label = MakeText(m_Font.Get(), "", body->get_gameObject().Get(), 200, 30);
    Ref<InputField> quiet = Add<InputField>(body->get_gameObject().Get());
    quiet->set_textComponent(Ref<ui::Text>(label.Get()));
    for (const auto& c : cases)
    {
        for (InputField* field : {m_Field.Get(), quiet.Get()})
        {
            field->set_contentType(c.type);
            field->set_characterLimit(c.limit);
            // The value has to come before the caret positions, since set_text pulls in positions
            // beyond its end. With both fields brought to the same state, any difference
            // afterwards comes from Append.
            field->set_text(Managed(c.text));
            field->set_caretPosition(c.caret);
            field->set_caretSelectPos(c.select);
            field->Append(Managed(c.pasted));
        }
        const std::string at = "pasting into case " + std::to_string(&c - cases);
        // The watched field serves as the expected result, so rows need no answer of their own.
        // The check after the loop ties the last row to a fixed value, in case both ways went
        // wrong alike.
        EXPECT_EQ(Value(quiet.Get()), Value(m_Field.Get())) << at;
        EXPECT_EQ(quiet->m_CaretPosition, m_Field->m_CaretPosition) << at;
        EXPECT_EQ(quiet->m_CaretSelectPosition, m_Field->m_CaretSelectPosition) << at;
    }
    EXPECT_EQ(Value(m_Field.Get()), u"x" + pair + u"y") << "the last case as the field gives it";
}

TEST_F(InputFieldTest, APasswordNeverReachesTheClipboard)
{
    // A known content to start from, so that "plain" below can only have come from the copy.
    ovrinengine::GUIUtility::set_systemCopyBuffer(Text("before"));
    m_Field->set_text(Text("plain"));
    Focus(m_Field.Get());
    Keys(m_Field.Get(), {Key(99, 0, kGUIModifierControl)});
    EXPECT_EQ(tavrec::vm::String::ToUtf8(ovrinengine::GUIUtility::get_systemCopyBuffer().Get()), "plain") << "Control+C copies";
    m_Field->DeactivateInputField();
    m_Field->set_contentType(InputField::ContentType::Password);
    m_Field->set_text(Text("secret"));
    // Focusing selects all of "secret", so copy and cut have a selection to act on and their lack
    // of effect is not due to an empty one.
    Focus(m_Field.Get());
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Field->get_textComponent()->get_text().Get()), "******") << "masked";
    Keys(m_Field.Get(), {Key(99, 0, kGUIModifierControl), Key(120, 0, kGUIModifierControl)});
    // The clipboard still holds what the ordinary field copied earlier: neither the password nor
    // its asterisks replaced it.
    EXPECT_EQ(tavrec::vm::String::ToUtf8(ovrinengine::GUIUtility::get_systemCopyBuffer().Get()), "plain");
    EXPECT_EQ(Value(m_Field.Get()), u"secret") << "cut does nothing either";
}

TEST_F(InputFieldTest, FocusEndsWithOneEndEditAndEscapeRestores)
{
    m_Field->set_text(Text("old"));
    g_FieldLog.clear();
    m_Field->DeactivateInputField();
    EXPECT_TRUE(g_FieldLog.empty()) << "unfocused, deactivation sends nothing";
    Focus(m_Field.Get());
    ASSERT_TRUE(m_Field->get_isFocused());
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), m_Field->get_gameObject().Get());
    // End drops the selection made by focusing, so the "!" is appended and does not replace "old".
    // In a single-line field Return then ends the edit and adds nothing to the value.
    Keys(m_Field.Get(), {Key(279), Key(0, u'!'), Key(13, u'\n')});
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(g_FieldLog, (std::vector<std::string>{"field.change:old!", "field.end:old!"}));
    EXPECT_EQ(m_System->get_currentSelectedGameObject().Get(), m_Field->get_gameObject().Get()) << "still selected";

    g_FieldLog.clear();
    Focus(m_Field.Get());
    // The x replaces the selected "old!". Escape puts back the value held when focus was gained,
    // which is a change of its own, so the log has two changes before the one end-edit.
    Keys(m_Field.Get(), {Key(0, u'x'), Key(27)});
    EXPECT_EQ(g_FieldLog, (std::vector<std::string>{"field.change:x", "field.change:old!", "field.end:old!"}));
    EXPECT_TRUE(m_Field->get_wasCanceled());

    // Tab: ignored in a single line, inserted in a multi-line field; Return a line break there.
    Focus(m_Field.Get());
    // The whole value is selected at this point, so this also shows that a refused character
    // leaves the selection's text alone.
    Keys(m_Field.Get(), {Key(0, u'\t')});
    EXPECT_EQ(Value(m_Field.Get()), u"old!");
    m_Field->DeactivateInputField();
    m_Field->set_lineType(InputField::LineType::MultiLineNewline);
    Focus(m_Field.Get());
    // Return carries the same key code and character as in the single-line case above; only the
    // line type makes it insert a line break and keep the focus.
    Keys(m_Field.Get(), {Key(279), Key(0, u'\t'), Key(13, u'\n')});
    EXPECT_EQ(Value(m_Field.Get()), u"old!\t\n");
    EXPECT_TRUE(m_Field->get_isFocused());
}

TEST_F(InputFieldTest, AFirstPressSelectsAllAndASecondPlacesTheCaretByCharacterHalves)
{
    m_Field->set_text(Text("abcdef"));
    // The frame lays the label out. Before it the text generator has no character positions to aim
    // at.
    Frame();
    Ref<engine::TextGenerator> shown = m_Field->get_textComponent()->get_cachedTextGenerator();
    ASSERT_GE(shown->get_characterCountVisible(), 6);
    const float ppu = m_Field->get_textComponent()->get_pixelsPerUnit();
    const ovrinengine::UICharInfo c = shown->get_characters()->Get(2);
    // Generator positions are in pixels and the field expects the label's units, hence the
    // division. The y is taken one unit below the character's cursor position, so that the point
    // is not on the line's upper edge.
    const float x = c.cursorPos.x / ppu, width = c.charWidth / ppu, y = c.cursorPos.y / ppu - 1;
    EXPECT_EQ(m_Field->GetCharacterIndexFromPosition(engine::Vector2{x + width * 0.25f, y}), 2);
    EXPECT_EQ(m_Field->GetCharacterIndexFromPosition(engine::Vector2{x + width * 0.75f, y}), 3) << "the right half maps to the next index";

    // Without a canvas the press position is taken as the label's local point.
    Ref<PointerEventData> press = tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get()));
    press->set_button(PointerEventData::InputButton::Left);
    // The point is over the right half of the c, where placing the caret would give 3. The first
    // press must ignore it and give the selection 6 to 0; the second, at the same point, must use
    // it.
    press->set_position(engine::Vector2{x + width * 0.75f, y});
    m_Field->OnPointerDown(press);
    GetLateBehaviourManager()->Update();
    ASSERT_TRUE(m_Field->get_isFocused());
    EXPECT_EQ(m_Field->m_CaretPosition, 6) << "the first press selects all";
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 0);
    Frame();
    m_Field->OnPointerDown(press);
    EXPECT_EQ(m_Field->m_CaretPosition, 3) << "the second places the caret";
    EXPECT_EQ(m_Field->m_CaretSelectPosition, 3);
}

TEST_F(InputFieldTest, ADragOutsideGrowsTheSelectionEveryStepUnderAScriptedClock)
{
    // Fifty characters leave plenty of room for the selection to grow during the four steps
    // measured below.
    m_Field->set_text(Text("abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmn"));
    Focus(m_Field.Get());
    // Focusing selected everything. Home puts both ends at 0, so the growth has a fixed start and
    // somewhere to go.
    Keys(m_Field.Get(), {Key(278)});
    Frame();
    GetTimeManager().SetFixedFrameStep(0.05f);
    // The first updates may still report a zero delta. The loop runs until the step shows, at most
    // five times, so that each later update counts as 0.05 s.
    for (int frame = 0; frame < 5 && GetTimeManager().GetUnscaledDeltaTime() == 0; ++frame)
        GetTimeManager().Update();
    // The label spans x from -100 to 100 around the origin: 300 lies beyond its right edge.
    Ref<PointerEventData> drag = tavrec::vm::New<PointerEventData>(Ref<EventSystem>(m_System.Get()));
    drag->set_button(PointerEventData::InputButton::Left);
    drag->set_position(engine::Vector2{300, 0});
    m_Field->OnBeginDrag(drag);
    m_Field->OnDrag(drag);
    // Read after OnDrag, because that call may already move the selection's end; the steps are
    // then measured from where it left it.
    std::vector<int> ends{m_Field->m_CaretSelectPosition};
    for (int frame = 0; frame < 4; ++frame)
    {
        // Time has to advance before the delayed calls are run, since they fall due by the clock.
        // One frame of 0.05 s then gives exactly one step.
        GetTimeManager().Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
        ends.push_back(m_Field->m_CaretSelectPosition);
    }
    for (size_t i = 1; i < ends.size(); ++i)
        EXPECT_EQ(ends[i], ends[i - 1] + 1) << "one character every 0.05 s, frame " << i;
    EXPECT_EQ(m_Field->m_CaretPosition, 0) << "the caret stays where the drag began";
    // Back inside, the growth stops.
    drag->set_position(engine::Vector2{0, 0});
    m_Field->OnDrag(drag);
    // Taken after the drag back inside, which itself may move the end to the pointer. Only
    // movement after that would mean the repeated growth is still running.
    const int inside = m_Field->m_CaretSelectPosition;
    for (int frame = 0; frame < 3; ++frame)
    {
        GetTimeManager().Update();
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
    EXPECT_EQ(m_Field->m_CaretSelectPosition, inside);
    m_Field->OnEndDrag(drag);
    // The time manager is shared, so the scripted step is taken off again before the next test.
    GetTimeManager().SetFixedFrameStep(0);
}

TEST_F(InputFieldTest, TheCaretBlinksAtItsRateAndStaysAtRateZero)
{
    GetTimeManager().SetFixedFrameStep(0.1f);
    for (int frame = 0; frame < 5 && GetTimeManager().GetUnscaledDeltaTime() == 0; ++frame)
        GetTimeManager().Update();
    // The rate is set to 0 before the field gets focus, so the first series of frames starts
    // without a blink under way.
    m_Field->set_caretBlinkRate(0);
    m_Field->set_text(Text("abc"));
    Focus(m_Field.Get());
    // Phases over 2 s of 0.1 s frames: "1" shown, "0" hidden.
    auto phases = [&] {
        // One character is added per frame, so the string can be searched for changes: "10" is a
        // caret going out and "01" one coming back. Twenty frames of 0.1 s are enough for both at
        // rate 2.
        std::string seen;
        for (int frame = 0; frame < 20; ++frame)
        {
            GetTimeManager().Update();
            GetDelayedCallManager().Update(kRunDynamicFrameRate);
            seen += m_Field->m_CaretVisible ? '1' : '0';
        }
        return seen;
    };
    EXPECT_EQ(phases(), std::string(20, '1')) << "rate 0 keeps it shown";
    m_Field->set_caretBlinkRate(2); // changing the rate while focused starts the blink
    const std::string seen = phases();
    EXPECT_NE(seen.find("10"), std::string::npos) << seen;
    EXPECT_NE(seen.find("01"), std::string::npos) << seen;
    // Each phase lasts more than 0.5 s: five or six frames, never fewer.
    size_t start = seen.find("10") + 1;
    // start is the first hidden frame and next the last one, so next + 1 - start is the length of
    // the hidden run. In "1111110000011" start is 6 and next is 10, which gives 5 frames.
    size_t next = seen.find("01", start);
    ASSERT_NE(next, std::string::npos) << seen;
    EXPECT_GE(next + 1 - start, 5u) << seen;
    EXPECT_LE(next + 1 - start, 6u) << seen;
    GetTimeManager().SetFixedFrameStep(0);
}

// The caret's and the selection's quads as the frame's rebuild hands them to the caret object.
class CaretDrawingTest : public InputFieldTest
{
protected:
    // The frame must run first, because its rebuild creates the caret object and fills the quads.
    // The reference is to the live renderer, which the field keeps for life, so a later call
    // changes what an earlier result shows.
    static const CanvasRenderer& CaretDrawn(InputField* field)
    {
        Frame();
        Ref<engine::CanvasRenderer> caret = field->m_CachedInputRenderer;
        EXPECT_NE(caret.Get(), nullptr);
        return *Native<CanvasRenderer>(caret.Get());
    }
    // Corner x and y of the shown text's character index, in the label's units.
    static float CursorX(InputField* field, int index)
    {
        Ref<ui::Text> label = field->get_textComponent();
        return label->get_cachedTextGenerator()->get_characters()->Get(index).cursorPos.x / label->get_pixelsPerUnit();
    }
    // Used for the right edge of a selection, which ends with the last selected character and not
    // with the position after it.
    static float RightOf(InputField* field, int index)
    {
        Ref<ui::Text> label = field->get_textComponent();
        const ovrinengine::UICharInfo c = label->get_cachedTextGenerator()->get_characters()->Get(index);
        return (c.cursorPos.x + c.charWidth) / label->get_pixelsPerUnit();
    }
    // Vertices [first, first + 4) are the rectangle (left, bottom) to (right, top) in the quad's order.
    static void ExpectRect(const CanvasRenderer& drawn, int first, float left, float bottom, float right, float top)
    {
        // The order is left bottom, right bottom, right top, left top. Vertex 3 is thus the upper
        // left corner, which a later test reads directly to find where a caret hangs.
        const float corners[4][2] = {{left, bottom}, {right, bottom}, {right, top}, {left, top}};
        for (int i = 0; i < 4; ++i)
        {
            const UIVertex& vertex = drawn.GetVertices()[first + i];
            EXPECT_FLOAT_EQ(vertex.position.x, corners[i][0]) << "vertex " << first + i;
            EXPECT_FLOAT_EQ(vertex.position.y, corners[i][1]) << "vertex " << first + i;
            EXPECT_EQ(vertex.position.z, 0) << "vertex " << first + i;
        }
    }
};

TEST_F(CaretDrawingTest, TheCaretIsAOneUnitQuadAtTheCaretOnAChildOfItsOwn)
{
    m_Field->set_text(Text("abc"));
    Focus(m_Field.Get());
    Keys(m_Field.Get(), {Key(279)}); // End
    const CanvasRenderer& drawn = CaretDrawn(m_Field.Get());
    Ref<ui::Text> label = m_Field->get_textComponent();
    const float top = label->get_rectTransform()->get_rect().get_yMax();
    // The caret is as tall as the font size. A selection is as tall as its line, so the next test
    // works out its height differently.
    const float height = static_cast<float>(label->get_fontSize());
    ASSERT_EQ(drawn.GetVertexCount(), 4);
    const float x = CursorX(m_Field.Get(), 3);
    // The field has one line, so the quad starts at the label's upper edge and hangs down by the
    // caret's height. Its width is one of the label's units.
    ExpectRect(drawn, 0, x, top - height, x + 1, top);
    const engine::Color32 colour = engine::Color32::op_Implicit(label->get_color());
    EXPECT_EQ(drawn.GetVertices()[0].color.r, colour.r);
    EXPECT_EQ(drawn.GetVertices()[0].color.a, colour.a);

    // The caret object: the text's first sibling, named after the field, never saved, placed as
    // the text is and left alone by layout groups.
    Ref<engine::RectTransform> caret = m_Field->caretRectTrans;
    ASSERT_NE(caret.Get(), nullptr);
    EXPECT_EQ(label->get_transform()->get_parent()->GetChild(0).Get(), caret.Get());
    EXPECT_EQ(Units(caret->get_gameObject()->get_name().Get()), u"field Input Caret");
    EXPECT_EQ(Native<::Object>(caret->get_gameObject().Get())->GetHideFlags(), 4u);
    EXPECT_FALSE(engine::Vector2::op_Inequality(caret->get_sizeDelta(), label->get_rectTransform()->get_sizeDelta()));
    Ref<ui::LayoutElement> element = ovrinengine::ComponentAs<ui::LayoutElement>(
        caret->GetComponent(ovrinengine::TypeObjectOf<ui::LayoutElement>()).Get());
    ASSERT_NE(element.Get(), nullptr);
    EXPECT_TRUE(element->get_ignoreLayout());

    // After edits the caret follows: Home, then a typed letter puts it after the first character.
    Keys(m_Field.Get(), {Key(278)});
    EXPECT_FLOAT_EQ(CaretDrawn(m_Field.Get()).GetVertices()[0].position.x, CursorX(m_Field.Get(), 0));
    Keys(m_Field.Get(), Typed(u"x"));
    ASSERT_EQ(Value(m_Field.Get()), u"xabc");
    // This call runs the frame that lays out "xabc". The cursor position of index 1 is asked for
    // only afterwards, so it comes from the new text and not from "abc".
    const CanvasRenderer& moved = CaretDrawn(m_Field.Get());
    ASSERT_EQ(moved.GetVertexCount(), 4);
    EXPECT_FLOAT_EQ(moved.GetVertices()[0].position.x, CursorX(m_Field.Get(), 1));
    EXPECT_EQ(m_Field->m_CachedInputRenderer.Get(), caret->get_gameObject()->GetComponent(ovrinengine::TypeObjectOf<engine::CanvasRenderer>()).Get())
        << "one caret object for the life of the field";

    // The invisible blink phase draws nothing; so does a field that lost focus.
    m_Field->m_CaretVisible = false;
    // Geometry is updated directly and the renderer read without CaretDrawn, so no frame or blink
    // comes between setting the flag and the check.
    m_Field->UpdateGeometry();
    EXPECT_EQ(Native<CanvasRenderer>(Ref<engine::CanvasRenderer>(m_Field->m_CachedInputRenderer).Get())->GetVertexCount(), 0);
    m_Field->m_CaretVisible = true;
    m_Field->DeactivateInputField();
    EXPECT_EQ(CaretDrawn(m_Field.Get()).GetVertexCount(), 0);

    // A text component destroyed under a focused field's caret: nothing is drawn, nothing thrown.
    Focus(m_Field.Get());
    // Destroyed at once and not at the end of the frame, so the label is already gone when the
    // next rebuild wants to place the caret by it.
    engine::Object::DestroyImmediate(label.Get());
    EXPECT_EQ(CaretDrawn(m_Field.Get()).GetVertexCount(), 0);
}

TEST_F(CaretDrawingTest, ASelectionIsOneRectanglePerLineInTheSelectionColour)
{
    m_Field->set_text(Text("abcdef"));
    Focus(m_Field.Get()); // selects all
    // Home drops the selection made by focusing, and three Shift+Right then select from 0 to 3,
    // the characters "abc".
    Keys(m_Field.Get(), {Key(278), Key(275, 0, kGUIModifierShift), Key(275, 0, kGUIModifierShift), Key(275, 0, kGUIModifierShift)});
    ASSERT_EQ(m_Field->m_CaretSelectPosition, 3);
    Ref<ui::Text> label = m_Field->get_textComponent();
    const float top = label->get_rectTransform()->get_rect().get_yMax();
    const float lineHeight = static_cast<float>(m_Field->get_cachedInputTextGenerator()->get_lines()->Get(0).height) / label->get_pixelsPerUnit();
    {
        const CanvasRenderer& drawn = CaretDrawn(m_Field.Get());
        ASSERT_EQ(drawn.GetVertexCount(), 4);
        // The last selected character is index 2, one below the selection's end at 3, so the
        // rectangle ends at the right edge of the c.
        ExpectRect(drawn, 0, CursorX(m_Field.Get(), 0), top - lineHeight, RightOf(m_Field.Get(), 2), top);
        const UIVertex& v = drawn.GetVertices()[0];
        EXPECT_EQ(v.color.r, 168);
        EXPECT_EQ(v.color.g, 206);
        EXPECT_EQ(v.color.b, 255);
        EXPECT_EQ(v.color.a, 192);
    }

    // Three lines selected: three rectangles, each a line lower.
    Ref<InputField> lines = MakeField("lines");
    lines->set_lineType(InputField::LineType::MultiLineNewline);
    // MakeField gives a label 30 units high. Three lines need more, or the lower ones would not be
    // shown and would have no rectangles.
    lines->get_textComponent()->get_rectTransform()->set_sizeDelta(engine::Vector2{200, 200});
    lines->set_text(Text("ab\ncd\nef"));
    Focus(lines.Get());
    // Two letters and a line feed, twice, and two letters more make 8, so the caret is at 8 and
    // the other end at 0.
    ASSERT_EQ(lines->m_CaretPosition - lines->m_CaretSelectPosition, 8) << "the first focus selects all";
    const float linesTop = lines->get_textComponent()->get_rectTransform()->get_rect().get_yMax();
    const CanvasRenderer& drawn = CaretDrawn(lines.Get());
    ASSERT_EQ(drawn.GetVertexCount(), 12);
    Ref<engine::TextGenerator> shown = lines->get_textComponent()->get_cachedTextGenerator();
    const float ppu = lines->get_textComponent()->get_pixelsPerUnit();
    float lineTop = linesTop;
    for (int line = 0; line < 3; ++line)
    {
        const int first = shown->get_lines()->Get(line).startCharIdx;
        // Lines start at 0, 3 and 6. The first two end with a selected line feed at first + 2; the
        // last has none and ends with the f at first + 1.
        ExpectRect(drawn, line * 4, CursorX(lines.Get(), first), lineTop - lineHeight, RightOf(lines.Get(), line == 2 ? first + 1 : first + 2),
                   lineTop);
        lineTop -= static_cast<float>(shown->get_lines()->Get(line).height) / ppu;
    }

    // The caret at the end hangs from the third line's top.
    Keys(lines.Get(), {Key(279)});
    {
        const CanvasRenderer& caret = CaretDrawn(lines.Get());
        ASSERT_EQ(caret.GetVertexCount(), 4);
        // After the loop lineTop is the lower edge of the third line, so adding that line's height
        // gives its top again.
        EXPECT_FLOAT_EQ(caret.GetVertices()[3].position.y, lineTop + static_cast<float>(shown->get_lines()->Get(2).height) / ppu);
        EXPECT_FLOAT_EQ(caret.GetVertices()[3].position.x, CursorX(lines.Get(), 8));
    }

    // A selection that ends at a line's end draws nothing on the next line.
    Keys(lines.Get(), {Key(278, 0, kGUIModifierControl), Key(275, 0, kGUIModifierShift), Key(275, 0, kGUIModifierShift),
                       Key(275, 0, kGUIModifierShift)});
    ASSERT_EQ(lines->m_CaretSelectPosition, 3);
    EXPECT_EQ(CaretDrawn(lines.Get()).GetVertexCount(), 4);
}

// The shell's keyboard as the player's fake: shown with a text, typed into by setting it.
struct FakeKeyboard
{
    // The state is static because the hooks are plain functions without an object. A test
    // therefore drives the keyboard by writing these members and sees what the field did by
    // reading them.
    static inline bool active = false, done = false, canceled = false;
    static inline std::string text;
    static KeyboardShellHooks Hooks()
    {
        KeyboardShellHooks hooks{};
        // Showing starts a new session: the last one's outcome is cleared and the text replaced by
        // the field's. A test must therefore set text, done and canceled after focusing the field,
        // or this overwrites them.
        hooks.show = [](int, bool, bool, bool, bool, const char* shown, const char*) {
            active = true;
            done = canceled = false;
            text = shown;
        };
        hooks.hide = [] { active = false; };
        hooks.setText = [](const char* value) { text = value; };
        hooks.getText = [] { return text; };
        hooks.isActive = [] { return active; };
        hooks.isDone = [] { return done; };
        hooks.wasCanceled = [] { return canceled; };
        hooks.setInputHidden = [](bool) {};
        return hooks;
    }
};

class KeyboardFieldTest : public InputFieldTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because it reports a desktop. Undoing that any earlier would
        // be overwritten, and the fields would edit from key events.
        InputFieldTest::SetUp();
        SetRuntimePlatformForTesting(-1); // the player's phone: edits through the keyboard
        // The hooks are process-wide and replaced through the returned reference, so the previous
        // set is kept and put back in TearDown.
        m_SavedHooks = GetKeyboardShellHooks();
        GetKeyboardShellHooks() = FakeKeyboard::Hooks();
        FakeKeyboard::active = false;
    }
    void TearDown() override
    {
        GetKeyboardShellHooks() = m_SavedHooks;
        InputFieldTest::TearDown();
    }
    KeyboardShellHooks m_SavedHooks{};
    // The open keyboard is a static of InputField, shared by all fields, and is null while none is
    // open.
    static Ref<engine::TouchScreenKeyboard> Keyboard() { return Ref<engine::TouchScreenKeyboard>(InputField::Statics()->m_Keyboard); }
};

TEST_F(KeyboardFieldTest, TheKeyboardsTextIsTakenOverUnderTheFieldsValidation)
{
    ASSERT_TRUE(engine::TouchScreenKeyboard::get_isSupported());
    m_Field->set_contentType(InputField::ContentType::IntegerNumber);
    Focus(m_Field.Get());
    ASSERT_NE(Keyboard().Get(), nullptr);
    // This only changes the keyboard. The field takes the text over in its late update, where it
    // filters "4a2" to "42", writes that back to the keyboard and sends a single change.
    Keyboard()->set_text(Text("4a2"));
    GetLateBehaviourManager()->Update();
    EXPECT_EQ(Value(m_Field.Get()), u"42");
    EXPECT_EQ(tavrec::vm::String::ToUtf8(Keyboard()->get_text().Get()), "42") << "the keyboard shows the filtered value";
    EXPECT_EQ(g_FieldLog, (std::vector<std::string>{"field.change:42"}));
}

TEST_F(KeyboardFieldTest, TheKeyboardsTextIsCutToTheLimitWithoutSplittingAPair)
{
    const struct
    {
        // The limit counts UTF-16 units, although the keyboard's text arrives as UTF-8. In the
        // first row the a and the pair make 3 units, so a cut at 2 would split the pair and only
        // the a is kept; a limit of 3 keeps both.
        int limit;
        // The b is a string literal of its own in the rows below, because a hex escape takes in
        // every hex digit after it and \x80b would be read as one number.
        const char* typed;
        std::u16string value;
    } cases[] = {
        {2, "a\xF0\x9F\x98\x80" "b", u"a"},                // the cut would fall between the halves
        {3, "a\xF0\x9F\x98\x80" "b", u"a\U0001F600"},      // after the pair: kept whole
        {1, "\xF0\x9F\x98\x80", u""},
        {2, "abc", u"ab"},
    };
    for (const auto& c : cases)
    {
        m_Field->set_characterLimit(c.limit);
        m_Field->set_text(Text(""));
        Focus(m_Field.Get());
        ASSERT_NE(Keyboard().Get(), nullptr);
        // Written after Focus, since showing the keyboard replaces its text with the field's own.
        FakeKeyboard::text = c.typed;
        GetLateBehaviourManager()->Update();
        EXPECT_EQ(Value(m_Field.Get()), c.value) << c.limit << " " << c.typed;
        EXPECT_EQ(tavrec::vm::String::ToUtf8(Keyboard()->get_text().Get()), tavrec::vm::String::ToUtf8(Managed(c.value).Get()))
            << "the keyboard shows the cut value";
        m_Field->DeactivateInputField();
    }
}

TEST_F(KeyboardFieldTest, OnlyTheFieldThatOpenedTheKeyboardReadsOrWritesIt)
{
    Ref<InputField> other = MakeField("other");
    other->set_text(Text("B"));
    Focus(m_Field.Get());
    Keyboard()->set_text(Text("typed"));
    EXPECT_EQ(tavrec::vm::String::ToUtf8(other->get_text().Get()), "B") << "another field reads its own value";
    other->set_text(Text("C"));
    EXPECT_EQ(tavrec::vm::String::ToUtf8(Keyboard()->get_text().Get()), "typed") << "and writes only its own";
    // No late update has run since the keyboard's text was set, so the owner answers from the
    // keyboard while it is open and not from its stored value.
    EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Field->get_text().Get()), "typed");
    // Disabling the owner closes its keyboard.
    Ref<engine::TouchScreenKeyboard> keyboard = Keyboard();
    m_Field->set_enabled(false);
    EXPECT_EQ(Keyboard().Get(), nullptr);
    EXPECT_FALSE(keyboard->get_active());
}
TEST_F(KeyboardFieldTest, DoneCancelAndASubmittingLineBreakEndTheEdit)
{
    struct Case
    {
        const char* typed;
        bool done, canceled;
        InputField::LineType line;
        const char* value;
    } cases[] = {
        {"new", true, false, InputField::LineType::SingleLine, "new"},
        {"new", true, true, InputField::LineType::SingleLine, "old"},                  // cancel restores
        {"one\ntwo", false, false, InputField::LineType::MultiLineSubmit, "one"},      // the break ends it
        {"one\ntwo", false, false, InputField::LineType::MultiLineNewline, "one\ntwo"}, // still editing
    };
    for (const Case& c : cases)
    {
        m_Field->set_lineType(c.line);
        m_Field->set_text(Text("old"));
        Focus(m_Field.Get());
        ASSERT_TRUE(m_Field->get_isFocused());
        g_FieldLog.clear();
        // Set after Focus, which resets all three through the show hook. The late update then sees
        // text and outcome together, as when the user finishes between two frames.
        FakeKeyboard::text = c.typed;
        FakeKeyboard::done = c.done;
        FakeKeyboard::canceled = c.canceled;
        GetLateBehaviourManager()->Update();
        EXPECT_EQ(tavrec::vm::String::ToUtf8(m_Field->get_text().Get()), c.value) << c.typed << c.done << c.canceled;
        // Two things end the edit: the keyboard reporting done, with or without a cancel, and a
        // line break in a field that submits on it. In that case "one\ntwo" keeps only what stands
        // before the break.
        const bool ends = c.done || c.line == InputField::LineType::MultiLineSubmit;
        EXPECT_EQ(m_Field->get_isFocused(), !ends) << c.typed;
        if (ends)
        {
            EXPECT_EQ(g_FieldLog.back(), std::string("field.end:") + c.value) << "one end-edit, last";
            // Closing the keyboard and losing focus are both part of ending, so the count makes
            // sure that they do not each send an end-edit.
            EXPECT_EQ(std::count_if(g_FieldLog.begin(), g_FieldLog.end(), [](const std::string& e) { return e.rfind("field.end:", 0) == 0; }), 1);
            EXPECT_FALSE(FakeKeyboard::active) << "the keyboard closes";
        }
        // The last row is still editing here. Deactivating closes the field's session before the
        // fixture puts the real hooks back.
        m_Field->DeactivateInputField();
    }
}
}
}
