// GUILayoutUtility and GUILayout (GUILayout.tav): the caches of behaviours and windows, the groups
// the controls open, and the rectangles the controls ask for.

#include "Managed/ClassLibrary/Collections.h"
#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/GUI/GUIUtility.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/Application/Screen.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"

#include <algorithm>

namespace ovrinengine
{
namespace
{
EventType CurrentType()
{
    // Asked for anew at each call instead of being cached, since a control may have used up the
    // event in the meantime.
    return Event::get_current()->get_type();
}

// BeginLayoutGroup takes its group class as a managed type object, so the native class has to be
// wrapped before it is handed over.
Ref<tavrec::vm::corlib::SystemType> TypeOfClass(TavrecClass* klass)
{
    return tavrec::api::TypeGetObject(tavrec::api::ClassType(klass));
}

ArrayRef<Ref<GUILayoutOption>> OneOption(Ref<GUILayoutOption> option)
{
    auto options = ArrayOf<Ref<GUILayoutOption>>::New(1);
    options->Data()[0] = option;
    return options;
}
}

void GUILayoutUtility::LayoutCache::CtorBody()
{
    // The root lies at the bottom of the stack, so that EndLayoutGroup, after popping an outermost
    // group, still finds a parent to make current.
    layoutGroups->Push(topLevel);
}

void GUILayoutUtility::StaticCtorBody()
{
    // This placeholder is what the rectangle requests return during Layout and Used events, when
    // there is no computed position to give.
    Rect& dummy = kDummyRect;
    dummy.Set(0, 0, 1, 1);
}

// Finds or creates the cache for an id and makes it current by copying its three references. The
// stack and the windows group are then shared, while current->topLevel can move down to nested
// groups without changing the root held in the stored cache. Windows and other callers have
// separate stores, so equal ids don't collide.
Ref<GUILayoutUtility::LayoutCache> GUILayoutUtility::SelectIDListBody(int32_t instanceID, bool isWindow)
{
    Ref<tavrec::vm::corlib::Dictionary<int32_t, Ref<LayoutCache>>> store = isWindow ? storedWindows : storedLayouts;
    Ref<LayoutCache> cache = nullptr;
    if (!store->TryGetValue(instanceID, &cache) || cache.Get() == nullptr)
    {
        cache = New<LayoutCache>();
        store->Set(instanceID, cache);
    }
    current->topLevel = cache->topLevel;
    current->layoutGroups = cache->layoutGroups;
    current->windows = cache->windows;
    return cache;
}

// Drops the stored cache, so the next selection of this id begins with an empty one. If it is the
// selected cache, current still holds its groups until another selection.
void GUILayoutUtility::ForgetIDListBody(int32_t id, bool isWindow)
{
    (isWindow ? storedWindows : storedLayouts)->Remove(id);
}

namespace
{
// A Layout pass starts the cache afresh: a new root (prepared by the caller) on a cleared stack and an
// empty windows group, shared with the working cache. The windows group is only ever added to and
// its cursor reset, never measured itself, so emptying it is as good as a new one and spares a
// group (and its margin's native record) every pass.
void RestartCache(Ref<GUILayoutUtility::LayoutCache> cache, Ref<GUILayoutGroup> root)
{
    Ref<GUILayoutUtility::LayoutCache> current = GUILayoutUtility::current;
    cache->topLevel = root;
    // SelectIDList has already copied the old root into current, so the new one must be written to
    // both places. Otherwise controls would be added to a tree that later passes never read.
    current->topLevel = root;
    cache->layoutGroups->Clear();
    // Clearing first also discards groups left open by an earlier pass; afterwards the stack holds
    // just the root.
    cache->layoutGroups->Push(root);
    current->layoutGroups = cache->layoutGroups;
    cache->windows->entries->Clear();
    cache->windows->ResetCursor();
    current->windows = cache->windows;
}

// The root a Layout pass starts with: the last pass's root, restarted, when it is a plain group
// (nothing outside the cache holds it), else a new one.
Ref<GUILayoutGroup> RestartedRoot(Ref<GUILayoutUtility::LayoutCache> cache)
{
    Ref<GUILayoutGroup> root = cache->topLevel;
    // The class must match exactly. A root of a derived class isn't reused and gives way to a
    // plain group.
    if (root.Get() == nullptr || tavrec::api::ObjectClass(root.Get()) != tavrec::vm::ManagedClassOf<GUILayoutGroup>())
        return New<GUILayoutGroup>();
    root->Restart();
    return root;
}
}

void GUILayoutUtility::BeginBody(int32_t instanceID)
{
    // The cache is selected on every event, but its tree is rebuilt only for Layout. Later events
    // read the rectangles that pass worked out, which is why a script has to issue the same layout
    // calls in both.
    Ref<LayoutCache> cache = SelectIDList(instanceID, false);
    if (CurrentType() == EventType::Layout)
        RestartCache(cache, RestartedRoot(cache));
}

void GUILayoutUtility::BeginWindowBody(int32_t windowID, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    // CallWindowDelegate has already selected this list; doing it again fetches the cache object
    // itself, which is needed for restarting its root.
    Ref<LayoutCache> cache = SelectIDList(windowID, true);
    if (CurrentType() != EventType::Layout)
        return;
    Ref<GUILayoutGroup> root = RestartedRoot(cache);
    root->set_style(style);
    // A value other than -1 sends Layout down its single-group branch, where the group's own
    // limits set the size instead of the screen.
    root->windowID = windowID;
    if (options.Get() != nullptr)
        root->ApplyOptions(options);
    // Comes last, so the root becomes current with its style, window id and options already in
    // place.
    RestartCache(cache, root);
}

// Turns the entries collected during the pass into rectangles. Widths are calculated and assigned
// before heights are calculated, and the free groups in windows follow once the main tree is
// placed.
void GUILayoutUtility::LayoutBody()
{
    Ref<GUILayoutGroup> top = current->topLevel;
    if (top->windowID == -1)
    {
        top->CalcWidth();
        // The root takes the screen's width unless its content allows less: a screen of 1280 with
        // a maxWidth of 400 gives 400. Height is limited in the same way.
        top->SetHorizontal(0, std::min(static_cast<float>(Screen::get_width()), top->maxWidth));
        top->CalcHeight();
        top->SetVertical(0, std::min(static_cast<float>(Screen::get_height()), top->maxHeight));
    }
    else
        LayoutSingleGroup(top);
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFromEditorWindowBody()
{
    // Differs from Layout in that the root fills the whole screen size, whatever its maxWidth and
    // maxHeight say.
    Ref<GUILayoutGroup> top = current->topLevel;
    top->CalcWidth();
    top->SetHorizontal(0, static_cast<float>(Screen::get_width()));
    top->CalcHeight();
    top->SetVertical(0, static_cast<float>(Screen::get_height()));
    LayoutFreeGroup(current->windows);
}

void GUILayoutUtility::LayoutFreeGroupBody(Ref<GUILayoutGroup> toplevel)
{
    for (int32_t i = 0; i < toplevel->entries->Count(); ++i)
    {
        // The entries list is typed for plain entries, so each one is checked. Anything that isn't
        // a group, null included, ends in an invalid cast exception rather than a null access
        // below.
        Ref<GUILayoutGroup> group = As<GUILayoutGroup>(toplevel->entries->Get(i));
        if (group.Get() == nullptr)
            tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidCast(nullptr));
        LayoutSingleGroup(group);
    }
    // Rewinds the list so that the next reader starts from its first group.
    toplevel->ResetCursor();
}

void GUILayoutUtility::LayoutSingleGroupBody(Ref<GUILayoutGroup> i)
{
    // The limits are saved first because CalcWidth recalculates the group's own fields. The
    // measured maxWidth is then held to the saved range: with 100 to 300, content of 450 gets 300
    // and content of 40 gets 100. The inner max keeps the upper bound at or above the lower one,
    // as std::clamp requires.
    const float minWidth = i->minWidth, maxWidth = i->maxWidth;
    i->CalcWidth();
    i->SetHorizontal(i->rect.get_x(), std::clamp(i->maxWidth, minWidth, std::max(minWidth, maxWidth)));
    const float minHeight = i->minHeight, maxHeight = i->maxHeight;
    i->CalcHeight();
    i->SetVertical(i->rect.get_y(), std::clamp(i->maxHeight, minHeight, std::max(minHeight, maxHeight)));
}

Ref<GUILayoutGroup> GUILayoutUtility::CreateGUILayoutGroupInstanceOfTypeBody(Ref<tavrec::vm::corlib::SystemType> LayoutType)
{
    // The class is known only at run time, so it is checked before anything is allocated. A type
    // without a class, or one not based on GUILayoutGroup, raises an argument exception.
    TavrecClass* klass = tavrec::api::ClassFromSystemType(LayoutType.Get());
    if (klass == nullptr || !tavrec::api::ClassIsSubclassOf(klass, tavrec::vm::ManagedClassOf<GUILayoutGroup>(), false))
        tavrec::vm::Exception::Throw(
            tavrec::vm::Exception::CreateArgument(nullptr, "LayoutType needs to be of type GUILayoutGroup"));
    Ref<GUILayoutGroup> group = static_cast<GUILayoutGroup*>(tavrec::api::ObjectAllocate(klass));
    TavrecException* exception = nullptr;
    // Allocation alone doesn't run the constructor. An exception from it comes back through the
    // out parameter and has to be thrown on here, or the caller would receive a half-built group.
    tavrec::api::ObjectRunDefaultConstructor(group, &exception);
    if (exception != nullptr)
        tavrec::vm::Exception::Throw(exception);
    return group;
}

// Opens a nested group. Layout and Used events put one into the current parent, reusing a group
// from TakeGroup where it offers one; other events step to the group recorded at the same place in
// the tree. Either way it becomes the parent for what follows, until EndLayoutGroup.
Ref<GUILayoutGroup> GUILayoutUtility::BeginLayoutGroupBody(Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options,
                                                           Ref<tavrec::vm::corlib::SystemType> layoutType)
{
    Ref<GUILayoutGroup> group = nullptr;
    const EventType type = CurrentType();
    if (type == EventType::Layout || type == EventType::Used)
    {
        group = current->topLevel->TakeGroup(tavrec::api::ClassFromSystemType(layoutType.Get()));
        if (group.Get() == nullptr)
            group = CreateGUILayoutGroupInstanceOfType(layoutType);
        group->set_style(style);
        if (options.Get() != nullptr)
            group->ApplyOptions(options);
        current->topLevel->Add(group);
    }
    else
    {
        // Groups are matched by order alone. If the script issues different calls than it did
        // during Layout, the next entry may not be a group, and the exception names the event type
        // in which that happened.
        Ref<GUILayoutEntry> next = current->topLevel->GetNext();
        group = As<GUILayoutGroup>(next);
        if (group.Get() == nullptr)
        {
            StringRef message =
                tavrec::vm::corlib::Concat(u"GUILayout: Mismatched LayoutGroup."_managed, FormatValues("{0}", type));
            tavrec::vm::Exception::Throw(
                tavrec::vm::Exception::CreateArgument(nullptr, tavrec::vm::String::ToUtf8(message.Get()).c_str()));
        }
        // Children are handed out from the first one again on each event.
        group->ResetCursor();
    }
    current->layoutGroups->Push(group);
    current->topLevel = group;
    return group;
}

void GUILayoutUtility::EndLayoutGroupBody()
{
    // Pop removes the group being closed and Peek finds its parent. Each call must match one
    // BeginLayoutGroup, since an extra one would take the root off the stack.
    current->layoutGroups->Pop();
    current->topLevel = As<GUILayoutGroup>(current->layoutGroups->Peek());
}

Rect GUILayoutUtility::GetRectBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    return DoGetRect(content, style, options);
}
Rect GUILayoutUtility::GetRectBody(float width, float height, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    // Passing each size as both minimum and maximum asks for an entry without slack before options
    // are applied.
    return DoGetRect(width, width, height, height, style, options);
}
// The heart of automatic layout: during Layout it records a measured entry, and on later events it
// returns the next stored rectangle. If a label and then a button were recorded, the first request
// in Repaint gets the label's place and the second the button's.
Rect GUILayoutUtility::DoGetRectBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    GUIUtility::CheckOnGUI();
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        Ref<GUILayoutGroup> top = current->topLevel;
        top->Add(top->TakeMeasuredEntry(content, style, options));
        return kDummyRect;
    }
    // A used event returns before GetNext, so it doesn't advance the group's cursor.
    if (type == EventType::Used)
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}
// Works like the content version but with given limits instead of measured ones. It makes no OnGUI
// check of its own; Space and FlexibleSpace do that before they get here.
Rect GUILayoutUtility::DoGetRectBody(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                     Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    const EventType type = CurrentType();
    if (type == EventType::Layout)
    {
        current->topLevel->Add(current->topLevel->TakeEntry(minWidth, maxWidth, minHeight, maxHeight, style, options));
        return kDummyRect;
    }
    if (type == EventType::Used)
        return kDummyRect;
    return current->topLevel->GetNext()->rect;
}
Ref<GUIStyle> GUILayoutUtility::get_spaceStyle()
{
    // One style is created on first use and shared by all spaces. Stretching is switched off at
    // every request, so a space grows only when an option asks for it.
    if (s_SpaceStyle.Get() == nullptr)
        s_SpaceStyle = New<GUIStyle>();
    s_SpaceStyle->set_stretchWidth(false);
    return s_SpaceStyle;
}

Rect GUILayoutUtility::GetWindowRectBody(int32_t windowID)
{
    return Internal_GetWindowRect(windowID);
}
Rect GUILayoutUtility::Internal_GetWindowRectBody(int32_t windowID)
{
    return Calls::Internal_GetWindowRect::Call(windowID);
}
void GUILayoutUtility::MoveWindowBody(int32_t windowID, Rect r)
{
    Internal_MoveWindow(windowID, r);
}
void GUILayoutUtility::Internal_MoveWindowBody(int32_t windowID, Rect r)
{
    INTERNAL_CALL_Internal_MoveWindow(windowID, r);
}
void GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindowBody(int32_t windowID, Rect& r)
{
    // The native call takes the rectangle by pointer, and r is the by-value copy held by
    // Internal_MoveWindow, so it stays valid throughout the call.
    Calls::INTERNAL_CALL_Internal_MoveWindow::Call(windowID, &r);
}

Ref<GUILayoutOption> GUILayout::WidthBody(float width)
{
    // An option carries its value as a managed object, so the float is boxed. ExpandWidth and
    // ExpandHeight box an int32 of 1 or 0 instead of a bool, which leaves room for larger stretch
    // values.
    return New<GUILayoutOption>(GUILayoutOption::Type::fixedWidth, ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &width)));
}
Ref<GUILayoutOption> GUILayout::HeightBody(float height)
{
    return New<GUILayoutOption>(GUILayoutOption::Type::fixedHeight, ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<float>(), &height)));
}
Ref<GUILayoutOption> GUILayout::ExpandWidthBody(bool expand)
{
    int32_t value = expand ? 1 : 0;
    return New<GUILayoutOption>(GUILayoutOption::Type::stretchWidth, ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &value)));
}
Ref<GUILayoutOption> GUILayout::ExpandHeightBody(bool expand)
{
    int32_t value = expand ? 1 : 0;
    return New<GUILayoutOption>(GUILayoutOption::Type::stretchHeight, ObjectRef(tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &value)));
}
void GUILayout::LabelBody(StringRef text, ArrayRef<Ref<GUILayoutOption>> options)
{
    DoLabel(GUIContent::Temp(text), GUI::get_skin()->get_label(), options);
}
void GUILayout::LabelBody(Ref<Texture> image, ArrayRef<Ref<GUILayoutOption>> options)
{
    DoLabel(GUIContent::Temp(image), GUI::get_skin()->get_label(), options);
}
void GUILayout::DoLabelBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    // The rectangle request has to happen on every event, drawing or not, to keep the group's
    // cursor in step with the recorded entries.
    GUI::Label(GUILayoutUtility::GetRect(content, style, options), content, style);
}
bool GUILayout::ButtonBody(StringRef text, ArrayRef<Ref<GUILayoutOption>> options)
{
    return DoButton(GUIContent::Temp(text), GUI::get_skin()->get_button(), options);
}
bool GUILayout::DoButtonBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    // During Layout the button receives the placeholder rectangle; its real place arrives with the
    // events that follow.
    return GUI::Button(GUILayoutUtility::GetRect(content, style, options), content, style);
}
void GUILayout::SpaceBody(float pixels)
{
    GUIUtility::CheckOnGUI();
    // Space runs along the direction of the enclosing group. Space(10) in a vertical group asks
    // for an entry 0 wide and 10 high with a fixed height of 10; in a horizontal group the two are
    // swapped.
    if (GUILayoutUtility::current->topLevel->isVertical)
        GUILayoutUtility::GetRect(0, pixels, GUILayoutUtility::get_spaceStyle(), OneOption(Height(pixels)));
    else
        GUILayoutUtility::GetRect(pixels, 0, GUILayoutUtility::get_spaceStyle(), OneOption(Width(pixels)));
}
void GUILayout::FlexibleSpaceBody()
{
    GUIUtility::CheckOnGUI();
    Ref<GUILayoutOption> option =
        GUILayoutUtility::current->topLevel->isVertical ? ExpandHeight(true) : ExpandWidth(true);
    // Replaces the boxed 1 of the expand option with 10000, so the gap's stretch value far exceeds
    // that of an element with ordinary expansion. It must stay an int32, the type the expand
    // options box.
    int32_t flexible = 10000;
    option->value = tavrec::vm::Object::BoxValue(tavrec::vm::ClassOf<int32_t>(), &flexible);
    GUILayoutUtility::GetRect(0, 0, GUILayoutUtility::get_spaceStyle(), OneOption(option));
}
void GUILayout::BeginHorizontalBody(ArrayRef<Ref<GUILayoutOption>> options)
{
    BeginHorizontal(GUIContent::none, GUIStyle::get_none(), options);
}
void GUILayout::BeginHorizontalBody(Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    BeginHorizontal(GUIContent::none, style, options);
}
void GUILayout::BeginHorizontalBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    Ref<GUILayoutGroup> group =
        GUILayoutUtility::BeginLayoutGroup(style, options, TypeOfClass(tavrec::vm::ManagedClassOf<GUILayoutGroup>()));
    // Set on every event, because Space and FlexibleSpace read the direction outside Layout too.
    // It must be in place before the first child is requested.
    group->isVertical = false;
    // Compared by reference, so only the shared none objects suppress the box. Box requests a
    // control id, so this choice should come out the same in each pass. The rectangle isn't
    // settled during Layout, but Box draws only in Repaint.
    if (style.Get() != GUIStyle::get_none().Get() || content.Get() != GUIContent::none.Get())
        GUI::Box(group->rect, content, style);
}
void GUILayout::EndHorizontalBody()
{
    GUILayoutUtility::EndLayoutGroup();
}
void GUILayout::BeginVerticalBody(ArrayRef<Ref<GUILayoutOption>> options)
{
    BeginVertical(GUIContent::none, GUIStyle::get_none(), options);
}
void GUILayout::BeginVerticalBody(Ref<GUIContent> content, Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    Ref<GUILayoutGroup> group =
        GUILayoutUtility::BeginLayoutGroup(style, options, TypeOfClass(tavrec::vm::ManagedClassOf<GUILayoutGroup>()));
    group->isVertical = true;
    // Here the style alone decides: content given together with the none style isn't drawn.
    if (style.Get() != GUIStyle::get_none().Get())
        GUI::Box(group->rect, content, style);
}
void GUILayout::EndVerticalBody()
{
    GUILayoutUtility::EndLayoutGroup();
}
Vector2 GUILayout::BeginScrollViewBody(Vector2 scrollPosition, ArrayRef<Ref<GUILayoutOption>> options)
{
    Ref<GUISkin> skin = GUI::get_skin();
    return BeginScrollView(scrollPosition, false, false, skin->get_horizontalScrollbar(), skin->get_verticalScrollbar(),
                           skin->get_scrollView(), options);
}
// Combines a layout group, which measures the content, with a GUI scroll view, which clips and
// scrolls it. Both are opened here and both must be closed by EndScrollView.
Vector2 GUILayout::BeginScrollViewBody(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                                       Ref<GUIStyle> horizontalScrollbar, Ref<GUIStyle> verticalScrollbar,
                                       Ref<GUIStyle> background, ArrayRef<Ref<GUILayoutOption>> options)
{
    GUIUtility::CheckOnGUI();
    Ref<GUIScrollGroup> group = As<GUIScrollGroup>(GUILayoutUtility::BeginLayoutGroup(
        background, nullptr, TypeOfClass(tavrec::vm::ManagedClassOf<GUIScrollGroup>())));
    if (CurrentType() == EventType::Layout)
    {
        group->resetCoords = true;
        group->isVertical = true;
        // The group stretches both ways by default. ApplyOptions comes after these assignments, so
        // a caller's ExpandWidth(false) can still override them.
        group->stretchWidth = 1;
        group->stretchHeight = 1;
        group->verticalScrollbar = verticalScrollbar;
        group->horizontalScrollbar = horizontalScrollbar;
        group->needsVerticalScrollbar = alwaysShowVertical;
        group->needsHorizontalScrollbar = alwaysShowHorizontal;
        group->ApplyOptions(options);
    }
    Rect view;
    // The view is the content's measured size, starting at 0, 0. If clientHeight is 500 and the
    // group's rectangle is 200 high, GUI::BeginScrollView finds the content too tall and adds a
    // vertical bar.
    view.Set(0, 0, group->clientWidth, group->clientHeight);
    return GUI::BeginScrollView(group->rect, scrollPosition, view, alwaysShowHorizontal, alwaysShowVertical,
                                horizontalScrollbar, verticalScrollbar, background);
}
void GUILayout::EndScrollViewBody()
{
    // By default the wheel scrolls the view; the other overload lets a script decline that.
    EndScrollView(true);
}
void GUILayout::EndScrollViewBody(bool handleScrollWheel)
{
    // Undoes both halves of BeginScrollView: the layout group leaves its stack, then the clip and
    // scroll state leave theirs. Leaving out either call would place later controls inside a view
    // that should be closed.
    GUILayoutUtility::EndLayoutGroup();
    GUI::EndScrollView(handleScrollWheel);
}
}
