// Sequences over a focused input field editing in place (the platform reported as a desktop) and a
// scroll view with a scrollbar: key events of any code, modifiers and character, pastes (lone and
// paired surrogates, control characters, 100,000 characters), values, limits, content types of any
// value, presses, drags in and out of the text (its coroutine run by the frames) and focus changes
// on the field; drags, wheel steps and movement settings (NaN and infinities among them) on the
// scroll view; and frames of any length. Nothing may crash; the caret and the selection stay within
// 0 and the value's length; the field makes no lone surrogate; under a number or alphanumeric rule
// every typed character passes it; the content's place stays finite.

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/GUI/GUIUtility.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/Controls/InputField/InputFieldText.h"
#include "Managed/UI/Controls/ScrollRect.tav.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/EventSystems/EventSystem.tav.h"
#include "Managed/UI/Graphics/Image.tav.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/GameManagers/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "fuzz/Support/FuzzEngineAPI.h"
#include "fuzz/Support/FuzzInput.h"
#include "fuzz/UI/UIFuzzRun.h"
#include "fuzz/UI/UIFuzzValues.h"
#include "tests/Text/DynamicTestFont.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/Exception.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
namespace ui = ovrinengine::ui;
using fuzzinput::Take;
using tavrec::vm::Ref;
using uifuzz::Add;
using uifuzz::TakeFloat;

// The runtime's own allocations; the call sites' replaced interface caches, kept for the process;
// and the natives the field's text layouts, event record and clipboard editors own, which their
// wrappers' finalizers release once a collection finds them (none runs before the process ends);
// and the font, made once for the process.
extern "C" const char* __lsan_default_suppressions()
{
    static const std::string s_Suppressions = std::string(fuzzengine::kScriptingLeakSuppressions) +
                                              "leak:tavrec::vm::VirtualCall\nleak:ovrinengine::CreateOwnedNative\nleak:ovrinengine::Event::Init\n"
                                              "leak:fonttest::NewDynamicTestFont\n";
    return s_Suppressions.c_str();
}

namespace
{
constexpr int32_t kMaxSteps = 120;
constexpr int kWindowsPlayer = 2;
// The keys the field acts on, and any other code.
constexpr uint16_t kKeys[] = {8, 127, 278, 279, 97, 99, 118, 120, 276, 275, 273, 274, 13, 271, 27, 9, 0};

tavrec::gc::Root<engine::Font> g_Font;

Ref<engine::RectTransform> MakeRect(engine::GameObject* parent, float width, float height)
{
    auto go = tavrec::vm::New<engine::GameObject>();
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    Ref<ui::Image> image = Add<ui::Image>(go.Get());
    Ref<engine::RectTransform> rect = image->get_rectTransform();
    rect->set_anchorMin(engine::Vector2{0, 0});
    rect->set_anchorMax(engine::Vector2{0, 0});
    rect->set_pivot(engine::Vector2{0, 0});
    rect->set_sizeDelta(engine::Vector2{width, height});
    return rect;
}

// A character that is not half of a pair, for key events and values.
char16_t WholeUnit(uint16_t unit) { return ui::inputfield::IsHighSurrogate(unit) || ui::inputfield::IsLowSurrogate(unit) ? u'?' : unit; }

std::u16string TakePaste(const uint8_t*& data, size_t& size)
{
    const uint8_t shape = Take<uint8_t>(data, size);
    std::u16string text;
    const int count = Take<uint8_t>(data, size) % 24;
    for (int i = 0; i < count; ++i)
    {
        switch (Take<uint8_t>(data, size) % 6)
        {
        case 0: text += u"\U0001F600"; break; // a pair
        case 1: text += static_cast<char16_t>(0xD800 + Take<uint8_t>(data, size)); break; // a lone high half
        case 2: text += static_cast<char16_t>(0xDC00 + Take<uint8_t>(data, size)); break; // a lone low half
        case 3: text += static_cast<char16_t>(Take<uint8_t>(data, size) % 32); break;    // a control character
        default: text += static_cast<char16_t>(Take<uint16_t>(data, size)); break;
        }
    }
    if (shape % 16 == 0)
    {
        // 100,000 characters of the pattern.
        std::u16string pattern = text.empty() ? u"7" : text;
        text.clear();
        while (text.size() < 100000)
            text += pattern;
    }
    return text;
}

bool HasLoneHalf(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (ui::inputfield::IsHighSurrogate(text[i]) && i + 1 < text.size() && ui::inputfield::IsLowSurrogate(text[i + 1]))
            ++i;
        else if (ui::inputfield::IsHighSurrogate(text[i]) || ui::inputfield::IsLowSurrogate(text[i]))
            return true;
    }
    return false;
}

// Whether every character passes the number or alphanumeric rule (others are not checked).
bool PassesRule(const std::u16string& text, ui::InputField::CharacterValidation rule)
{
    using V = ui::InputField::CharacterValidation;
    int points = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        const bool digit = c >= u'0' && c <= u'9';
        switch (rule)
        {
        case V::Integer:
        case V::Decimal:
            if (c == u'.' && rule == V::Decimal && ++points == 1)
                continue;
            if (!digit && !(c == u'-' && i == 0))
                return false;
            break;
        case V::Alphanumeric:
            if (!digit && !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
                return false;
            break;
        default: return true;
        }
    }
    return true;
}

void Frame(float step)
{
    GetTimeManager().SetFixedFrameStep(std::isfinite(step) && step > 0 ? std::fmin(step, 1.0f) : 0.05f);
    GetTimeManager().Update();
    GetDelayedCallManager().Update(kRunDynamicFrameRate);
    GetLateBehaviourManager()->Update();
    engine::Canvas::SendWillRenderCanvases();
}

Ref<events::PointerEventData> Pointer(events::EventSystem* system, const uint8_t*& data, size_t& size)
{
    Ref<events::PointerEventData> pointer = tavrec::vm::New<events::PointerEventData>(Ref<events::EventSystem>(system));
    pointer->set_button(static_cast<events::PointerEventData::InputButton>(Take<uint8_t>(data, size) % 3));
    pointer->set_position(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
    return pointer;
}

// On Run's stack only, beside the roots that hold what it names.
struct Scene
{
    ui::InputField* field;        // managed-pointer-lint: allowed (rooted in Run)
    ui::ScrollRect* scroll;       // managed-pointer-lint: allowed (rooted in Run)
    events::EventSystem* system;  // managed-pointer-lint: allowed (rooted in Run)
    // The rule every character of the value has passed since the value was last set, or None.
    ui::InputField::CharacterValidation typedUnder;
};

void FieldStep(Scene& scene, uint8_t operation, const uint8_t*& data, size_t& size)
{
    ui::InputField* field = scene.field;
    switch (operation % 8)
    {
    case 0:
    case 1:
    {
        const int keys = 1 + Take<uint8_t>(data, size) % 4;
        for (int i = 0; i < keys; ++i)
        {
            InputEvent e;
            e.type = kGUIEventKeyDown;
            const uint8_t pick = Take<uint8_t>(data, size);
            e.keyCode = pick < 200 ? kKeys[pick % std::size(kKeys)] : Take<uint16_t>(data, size);
            e.modifiers = Take<uint8_t>(data, size) & 0x0F;
            e.character = WholeUnit(Take<uint16_t>(data, size));
            GetGUIEventQueue().QueueEvent(e);
        }
        field->OnUpdateSelected(tavrec::vm::New<events::BaseEventData>(Ref<events::EventSystem>(scene.system)).Get());
        GetGUIEventQueue().Clear();
        break;
    }
    case 2:
    {
        const std::u16string paste = TakePaste(data, size);
        // Into a watched field each pasted character is a new value and a value-change event:
        // without a limit a 100,000-character paste costs the square of its length, so one is given.
        if (paste.size() > 10000 && field->get_characterLimit() <= 0)
            field->set_characterLimit(64);
        if ((operation & 0x40) != 0)
            field->Append(tavrec::vm::StringRef(ui::inputfield::Managed(paste)));
        else
        {
            engine::GUIUtility::set_systemCopyBuffer(ui::inputfield::Managed(paste));
            InputEvent e;
            e.type = kGUIEventKeyDown;
            e.keyCode = 118;
            e.modifiers = kGUIModifierControl;
            GetGUIEventQueue().QueueEvent(e);
            field->OnUpdateSelected(tavrec::vm::New<events::BaseEventData>(Ref<events::EventSystem>(scene.system)).Get());
        }
        break;
    }
    case 3:
        field->set_contentType(static_cast<ui::InputField::ContentType>(Take<uint8_t>(data, size) % 11));
        if ((operation & 0x40) != 0)
            field->set_lineType(static_cast<ui::InputField::LineType>(Take<uint8_t>(data, size) % 4));
        scene.typedUnder = ui::InputField::CharacterValidation::None;
        break;
    case 4:
        field->set_characterLimit(Take<int8_t>(data, size));
        break;
    case 5:
    {
        std::u16string value = TakePaste(data, size);
        for (char16_t& c : value)
            c = WholeUnit(c);
        field->set_text(ui::inputfield::Managed(value));
        // A script's value need not pass the rule: only one that does is checked as typed on.
        const ui::InputField::CharacterValidation rule = field->get_characterValidation();
        scene.typedUnder = PassesRule(value, rule) ? rule : ui::InputField::CharacterValidation::None;
        break;
    }
    case 6:
        if ((operation & 0x40) != 0)
            field->DeactivateInputField();
        else
            field->ActivateInputField();
        break;
    default:
    {
        Ref<events::PointerEventData> pointer = Pointer(scene.system, data, size);
        if ((operation & 0x40) != 0)
            field->OnPointerDown(pointer);
        else
        {
            field->OnBeginDrag(pointer);
            field->OnDrag(pointer);
            if ((operation & 0x80) != 0)
                field->OnEndDrag(pointer);
        }
        break;
    }
    }
}

void ScrollStep(Scene& scene, uint8_t operation, const uint8_t*& data, size_t& size)
{
    ui::ScrollRect* scroll = scene.scroll;
    switch (operation % 4)
    {
    case 0:
    {
        Ref<events::PointerEventData> pointer = Pointer(scene.system, data, size);
        scroll->OnInitializePotentialDrag(pointer);
        scroll->OnBeginDrag(pointer);
        const int moves = Take<uint8_t>(data, size) % 4;
        for (int i = 0; i < moves; ++i)
        {
            pointer->set_position(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
            scroll->OnDrag(pointer);
            Frame(TakeFloat(data, size));
        }
        if ((operation & 0x40) != 0)
            scroll->OnEndDrag(pointer);
        break;
    }
    case 1:
    {
        Ref<events::PointerEventData> wheel = Pointer(scene.system, data, size);
        wheel->set_scrollDelta(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        scroll->OnScroll(wheel);
        break;
    }
    case 2:
        scroll->set_movementType(static_cast<ui::ScrollRect::MovementType>(Take<uint8_t>(data, size) % 4));
        scroll->set_inertia((operation & 0x40) != 0);
        scroll->set_elasticity(TakeFloat(data, size));
        scroll->set_decelerationRate(TakeFloat(data, size));
        scroll->set_scrollSensitivity(TakeFloat(data, size));
        scroll->set_horizontal((operation & 0x80) == 0);
        break;
    default:
        if ((operation & 0x40) != 0)
            scroll->set_normalizedPosition(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        else
            scroll->set_velocity(engine::Vector2{TakeFloat(data, size), TakeFloat(data, size)});
        break;
    }
}

void Check(Scene& scene)
{
    ui::InputField* field = scene.field;
    const std::u16string value = ui::inputfield::Units(field->get_text().Get());
    const int32_t length = static_cast<int32_t>(value.size());
    fuzzinput::Require(field->m_CaretPosition >= 0 && field->m_CaretPosition <= length);
    fuzzinput::Require(field->m_CaretSelectPosition >= 0 && field->m_CaretSelectPosition <= length);
    fuzzinput::Require(!HasLoneHalf(value));
    if (field->get_characterValidation() != scene.typedUnder || field->get_onValidateInput().Get() != nullptr)
        scene.typedUnder = ui::InputField::CharacterValidation::None;
    fuzzinput::Require(PassesRule(value, scene.typedUnder));
    Ref<engine::RectTransform> content = scene.scroll->get_content();
    const engine::Vector2 at = content->get_anchoredPosition();
    fuzzinput::Require(std::isfinite(at.x) && std::isfinite(at.y));
}

void Run(const uint8_t* data, size_t size)
{
    Ref<engine::GameObject> host = tavrec::vm::New<engine::GameObject>();
    tavrec::gc::Root<events::EventSystem> system = Add<events::EventSystem>(host.Get()).Get();
    events::EventSystem::set_current(Ref<events::EventSystem>(system.Get()));
    Ref<engine::GameObject> canvas = tavrec::vm::New<engine::GameObject>();
    Add<engine::Canvas>(canvas.Get());

    Ref<engine::RectTransform> body = MakeRect(canvas.Get(), 200, 30);
    Ref<engine::GameObject> labelObject = tavrec::vm::New<engine::GameObject>();
    labelObject->get_transform()->SetParent(body->get_transform(), false);
    Ref<ui::Text> label = Add<ui::Text>(labelObject.Get());
    label->set_font(g_Font.Get());
    label->get_rectTransform()->set_sizeDelta(engine::Vector2{200, 30});
    tavrec::gc::Root<ui::InputField> field = Add<ui::InputField>(body->get_gameObject().Get()).Get();
    field->set_textComponent(label);

    Ref<engine::RectTransform> view = MakeRect(canvas.Get(), 400, 400);
    Ref<engine::RectTransform> content = MakeRect(view->get_gameObject().Get(), 400, 1200);
    content->set_pivot(engine::Vector2{0, 1});
    tavrec::gc::Root<ui::ScrollRect> scroll = Add<ui::ScrollRect>(view->get_gameObject().Get()).Get();
    scroll->set_content(content);
    Ref<engine::RectTransform> track = MakeRect(canvas.Get(), 20, 400);
    Ref<ui::Scrollbar> bar = Add<ui::Scrollbar>(track->get_gameObject().Get());
    bar->set_handleRect(MakeRect(track->get_gameObject().Get(), 0, 0));
    bar->set_direction(ui::Scrollbar::Direction::BottomToTop);
    scroll->set_verticalScrollbar(bar);

    Scene scene{field.Get(), scroll.Get(), system.Get(), ui::InputField::CharacterValidation::None};
    field->ActivateInputField();
    Frame(0.05f);
    for (int32_t step = 0; step < kMaxSteps && size > 0; ++step)
    {
        const uint8_t operation = Take<uint8_t>(data, size);
        try
        {
            switch (operation % 3)
            {
            case 0: FieldStep(scene, operation / 3, data, size); break;
            case 1: ScrollStep(scene, operation / 3, data, size); break;
            default: Frame(TakeFloat(data, size)); break;
            }
        }
        catch (const TavrecExceptionWrapper&)
        {
        }
        Check(scene);
    }
    GetGUIEventQueue().Clear();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    uifuzz::StartToolkit();
    SetRuntimePlatformForTesting(kWindowsPlayer);
    ::Font* font = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 16);
    g_Font = engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(font))).Get();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uifuzz::RunInput(Run, data, size);
    return 0;
}
