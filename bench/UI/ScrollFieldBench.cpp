// The scroll view and the input field against what a user would otherwise write: a drag frame of a
// 200-item scroll view with its vertical scrollbar (the drag, then the frame's late update that
// reports the move and keeps the scrollbar in step) against a script's drag handler setting the
// content's anchoredPosition from the pointer's movement; and a 10,000-character paste under
// integer validation against a C++ loop validating each character and inserting it into a
// std::u16string at the caret; and a keystroke in a focused 2,000-character multi-line field (the key
// event taken from the queue, the edit, the value-change event and the label's update with its
// layout of the whole text) against one TextGenerator.Populate of the same text on the label's
// settings (the text graphic's own rebuild at the next render is the same on both sides: not timed).

#include "Managed/Engine/Canvas/Canvas.tav.h"
#include "Managed/Engine/Canvas/RectTransform.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UI/Controls/InputField/InputField.tav.h"
#include "Managed/UI/Controls/ScrollRect.tav.h"
#include "Managed/UI/Controls/Scrollbar.tav.h"
#include "Managed/Engine/Text/TextGenerator.tav.h"
#include "Managed/UI/EventSystems/EventData.h"
#include "Managed/UI/Graphics/Text.tav.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "bench/Support/BenchRatio.h"
#include "bench/Support/GlibcAllocator.h"
#include "bench/UI/UIBenchStart.h"
#include "tests/Text/DynamicTestFont.h"
#include "libtavrec/gc/Root.h"
#include "libtavrec/vm/String.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
namespace engine = ovrinengine;
namespace events = ovrinengine::eventsystems;
namespace ui = ovrinengine::ui;
using tavrec::vm::Ref;

Ref<engine::RectTransform> MakeScrollRect(const char* name, engine::GameObject* parent, engine::Vector2 size, engine::Vector2 pivot)
{
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    auto go = tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New(name), types);
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    Ref<engine::RectTransform> rect = tavrec::vm::As<engine::RectTransform>(go->get_transform().Get());
    rect->set_anchorMin(engine::Vector2{0, 0});
    rect->set_anchorMax(engine::Vector2{0, 0});
    rect->set_pivot(pivot);
    rect->set_anchoredPosition(engine::Vector2{0, 0});
    rect->set_sizeDelta(size);
    return rect;
}

constexpr int kItems = 200;
constexpr int kDragFrames = 100;

void BM_ScrollViewDragFrame_VsSettingAnchoredPosition(benchmark::State& state)
{
    StartToolkitForBench();
    GetTimeManager().SetFixedFrameStep(1 / 60.0f);
    GetTimeManager().Update();
    tavrec::gc::Root<engine::RectTransform> view(MakeScrollRect("view", nullptr, {400, 400}, {0, 0}).Get());
    view->get_gameObject()->AddComponent(engine::TypeObjectOf<engine::Canvas>());
    // 200 items of 40 units stacked down from the content's top.
    tavrec::gc::Root<engine::RectTransform> content(MakeScrollRect("content", view->get_gameObject().Get(), {400, 40 * kItems}, {0, 1}).Get());
    content->set_anchorMin(engine::Vector2{0, 1});
    content->set_anchorMax(engine::Vector2{0, 1});
    for (int i = 0; i < kItems; ++i)
        MakeScrollRect("item", content->get_gameObject().Get(), {400, 40}, {0, 1})->set_anchoredPosition(engine::Vector2{0, -40.0f * float(i)});
    Ref<engine::RectTransform> track = MakeScrollRect("scrollbar", nullptr, {20, 400}, {0, 0});
    Ref<ui::Scrollbar> bar = engine::ComponentAs<ui::Scrollbar>(track->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::Scrollbar>()).Get());
    bar->set_handleRect(MakeScrollRect("handle", track->get_gameObject().Get(), {0, 0}, {0.5f, 0.5f}));
    bar->set_direction(ui::Scrollbar::Direction::BottomToTop);
    tavrec::gc::Root<ui::ScrollRect> scroll(engine::ComponentAs<ui::ScrollRect>(view->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::ScrollRect>()).Get()).Get());
    scroll->set_content(Ref<engine::RectTransform>(content.Get()));
    scroll->set_verticalScrollbar(bar);
    scroll->set_horizontal(false);
    tavrec::gc::Root<events::PointerEventData> pointer(tavrec::vm::New<events::PointerEventData>(nullptr));
    pointer->set_button(events::PointerEventData::InputButton::Left);
    pointer->set_position(engine::Vector2{200, 100});
    scroll->OnBeginDrag(Ref<events::PointerEventData>(pointer.Get()));
    // What a script's drag handler would write: the pointer's movement in the view's space added to
    // the content's place at the press.
    const engine::Vector2 pressedAt = pointer->get_position();
    const engine::Vector2 startPosition = content->get_anchoredPosition();
    engine::Vector2 pressLocal{};
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<engine::RectTransform>(view.Get()), pressedAt, nullptr, pressLocal);
    auto place = [&](engine::Vector2 position) {
        engine::Vector2 local{};
        if (!engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(Ref<engine::RectTransform>(view.Get()), position, nullptr, local))
            return;
        content->set_anchoredPosition(engine::Vector2{startPosition.x, startPosition.y + local.y - pressLocal.y});
    };
    pointer->set_position(engine::Vector2{200, 250});
    scroll->OnDrag(Ref<events::PointerEventData>(pointer.Get()));
    const float dragged = engine::Vector2(content->get_anchoredPosition()).y;
    place(engine::Vector2{200, 250});
    if (dragged != 150 || engine::Vector2(content->get_anchoredPosition()).y != dragged)
        state.SkipWithError("the drag and the script put the content at different places");
    // Alternate positions inside the range, so that every frame moves the content.
    PairedSideBySide(
        state, 20, kDragFrames, 1.3,
        [&] {
            for (int i = 0; i < kDragFrames; ++i)
            {
                pointer->set_position(engine::Vector2{200, OpaqueValue(i % 2 != 0 ? 250.0f : 300.0f)});
                scroll->OnDrag(Ref<events::PointerEventData>(pointer.Get()));
                scroll->LateUpdate();
            }
        },
        [&] {
            for (int i = 0; i < kDragFrames; ++i)
                place(engine::Vector2{200, OpaqueValue(i % 2 != 0 ? 250.0f : 300.0f)});
        });
    scroll = nullptr;
    content = nullptr;
    engine::Object::DestroyImmediate(view->get_gameObject());
    engine::Object::DestroyImmediate(track->get_gameObject());
    view = nullptr;
}
BENCHMARK(BM_ScrollViewDragFrame_VsSettingAnchoredPosition)->Unit(benchmark::kMicrosecond);

constexpr int kPasted = 10000;

// What a user would write natively: each character validated as an integer's and inserted at the caret.
__attribute__((noinline)) size_t PlainIntegerPaste(GlibcBasicString<char16_t>& value, const std::u16string& pasted)
{
    size_t caret = value.size();
    for (char16_t c : pasted)
    {
        const bool leadingMinus = !value.empty() && value[0] == u'-';
        const bool accepted = (c >= u'0' && c <= u'9' && !(caret == 0 && leadingMinus)) || (c == u'-' && caret == 0 && !leadingMinus);
        if (!accepted)
            continue;
        value.insert(value.begin() + static_cast<std::ptrdiff_t>(caret), c);
        ++caret;
    }
    return caret;
}

void BM_TenThousandCharacterPasteUnderIntegerValidation_VsPlainLoop(benchmark::State& state)
{
    StartToolkitForBench();
    SetRuntimePlatformForTesting(2); // a desktop: the field edits in place
    auto types = tavrec::vm::ArrayOf<Ref<tavrec::vm::corlib::SystemType>>::New(1);
    types->Data()[0] = engine::TypeObjectOf<engine::RectTransform>();
    tavrec::gc::Root<engine::GameObject> go(tavrec::vm::New<engine::GameObject>(tavrec::vm::String::New("field"), types).Get());
    tavrec::gc::Root<ui::InputField> field(engine::ComponentAs<ui::InputField>(go->AddComponent(engine::TypeObjectOf<ui::InputField>()).Get()).Get());
    field->set_contentType(ui::InputField::ContentType::IntegerNumber);
    std::u16string pasted;
    for (int i = 0; i < kPasted; ++i)
        pasted.push_back(i % 7 == 3 ? u'x' : static_cast<char16_t>(u'0' + i % 10));
    tavrec::gc::Root<TavrecString> pastedText(tavrec::vm::String::FromUtf16(pasted.data(), int32_t(pasted.size())));
    GlibcBasicString<char16_t> plain;
    PlainIntegerPaste(plain, pasted);
    field->Append(tavrec::vm::StringRef(pastedText.Get()));
    const TavrecString* value = field->get_text().Get();
    if (GlibcBasicString<char16_t>(value->chars, size_t(value->length)) != plain)
        state.SkipWithError("the field and the plain loop kept different values");
    PairedSideBySide(
        state, 5, kPasted, 2.0,
        [&] {
            field->set_text(tavrec::vm::StringRef(tavrec::vm::String::New("")));
            field->Append(tavrec::vm::StringRef(pastedText.Get()));
        },
        [&] {
            GlibcBasicString<char16_t> fresh;
            KeepValue(PlainIntegerPaste(fresh, pasted));
        });
    SetRuntimePlatformForTesting(-1);
    field = nullptr;
    engine::Object::DestroyImmediate(go.Get());
}
BENCHMARK(BM_TenThousandCharacterPasteUnderIntegerValidation_VsPlainLoop)->Unit(benchmark::kMillisecond);

constexpr int kFieldCharacters = 2000;

void BM_KeystrokeInTwoThousandCharacterMultiLineField_VsOnePopulate(benchmark::State& state)
{
    StartToolkitForBench();
    SetRuntimePlatformForTesting(2); // a desktop: the field edits in place
    ::Font* nativeFont = fonttest::NewDynamicTestFont(fonttest::kLatinFacePath, 16);
    if (nativeFont == nullptr)
    {
        state.SkipWithError("no font");
        return;
    }
    tavrec::gc::Root<engine::Font> font(engine::ComponentAs<engine::Font>(ToManagedObject(ObjectToScriptingWrapper(nativeFont))).Get());
    tavrec::gc::Root<engine::RectTransform> body(MakeScrollRect("field", nullptr, {300, 400}, {0, 0}).Get());
    body->get_gameObject()->AddComponent(engine::TypeObjectOf<engine::Canvas>());
    Ref<engine::RectTransform> labelRect = MakeScrollRect("label", body->get_gameObject().Get(), {300, 400}, {0, 0});
    Ref<ui::Text> label = engine::ComponentAs<ui::Text>(labelRect->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::Text>()).Get());
    label->set_font(font.Get());
    tavrec::gc::Root<ui::InputField> field(engine::ComponentAs<ui::InputField>(body->get_gameObject()->AddComponent(engine::TypeObjectOf<ui::InputField>()).Get()).Get());
    field->set_textComponent(label);
    field->set_lineType(ui::InputField::LineType::MultiLineNewline);
    std::string words;
    while (words.size() < kFieldCharacters)
        words += words.size() % 61 == 60 ? "\n" : "word ";
    words.resize(kFieldCharacters);
    field->set_text(tavrec::vm::StringRef(tavrec::vm::String::New(words.c_str())));
    field->ActivateInputField();
    GetLateBehaviourManager()->Update();
    engine::Canvas::SendWillRenderCanvases();
    if (!field->get_isFocused())
    {
        state.SkipWithError("the field did not take focus");
        return;
    }
    tavrec::gc::Root<events::BaseEventData> selected(tavrec::vm::New<events::BaseEventData>(nullptr).Get());
    // Focus selects all: the caret goes to the end first.
    InputEvent end;
    end.type = kGUIEventKeyDown;
    end.keyCode = 279;
    GetGUIEventQueue().QueueEvent(end);
    field->OnUpdateSelected(Ref<events::BaseEventData>(selected.Get()));
    // Typing and deleting one character in turn keeps the length, and each key changes the text.
    bool typing = true;
    auto key = [&] {
        InputEvent e;
        e.type = kGUIEventKeyDown;
        e.keyCode = typing ? 0 : 8;
        e.character = typing ? u'a' : 0;
        typing = !typing;
        GetGUIEventQueue().QueueEvent(e);
        field->OnUpdateSelected(Ref<events::BaseEventData>(selected.Get()));
    };
    const engine::TextGenerationSettings settings = [&] {
        engine::TextGenerationSettings s = label->GetGenerationSettings(labelRect->get_rect().get_size());
        s.generateOutOfBounds = true;
        return s;
    }();
    tavrec::gc::Root<engine::TextGenerator> generator(tavrec::vm::New<engine::TextGenerator>().Get());
    tavrec::gc::Root<tavrec::vm::ArrayOf<tavrec::vm::StringRef>> texts(tavrec::vm::ArrayOf<tavrec::vm::StringRef>::New(2));
    texts->Set(0, tavrec::vm::String::New((words + "a").c_str()));
    texts->Set(1, tavrec::vm::String::New(words.c_str()));
    int peerText = 0;
    key();
    if (field->get_text()->length != kFieldCharacters + 1)
        state.SkipWithError("the keystroke did not reach the field");
    key();
    PairedSideBySide(
        state, 20, 1, 1.3, [&] { key(); },
        [&] {
            peerText = 1 - peerText;
            KeepValue(generator->Populate(texts->Get(peerText), settings));
        });
    SetRuntimePlatformForTesting(-1);
    field = nullptr;
    engine::Object::DestroyImmediate(body->get_gameObject());
    body = nullptr;
}
BENCHMARK(BM_KeystrokeInTwoThousandCharacterMultiLineField_VsOnePopulate)->Unit(benchmark::kMicrosecond);
}
