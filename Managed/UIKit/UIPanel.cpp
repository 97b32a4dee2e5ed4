#include "Managed/UIKit/UIPanel.tav.h"

#include "Managed/Engine/Application/Time.tav.h"
#include "Managed/Engine/Objects/ComponentLookups.h"
#include "Managed/UIKit/KitChangedWidgets.h"
#include "Managed/UIKit/KitGeometry.h"
#include "Managed/UIKit/KitLookups.h"
#include "Managed/UIKit/KitTransforms.h"
#include "Managed/UIKit/UIDrawCall.tav.h"
#include "Managed/UIKit/UIWidget.tav.h"
#include "Runtime/Mono/ComponentQueries.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/Behaviour.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/GameObjects/TransformEditsByOthers.h"
#include "Runtime/ScriptBindings/ScriptingWrapperConverters.h"
#include "libtavrec/gc/ScannedContainers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace uikit
{
using ovrinengine::Object;

namespace
{
// The frame whose update ran, so only the first panel's LateUpdate of a frame does the work.
int32_t s_UpdatedFrame = -1;
// What the last widgets' pass saw: the engine's count of transform edits, and whether anything of
// the kit changed since. Neither changed: no widget moved or changed, and none is read.
uint64_t s_SeenPlacementEdits = 0;
bool s_ChangedSinceUpdate = true;
// A panel or its clip region moved since the last update (a scroll): the panels' pass runs.
bool s_PanelsMoved = false;
// The widgets' passes begun, and whether one is under way.
int64_t s_PlacementPasses = 0;
bool s_InWidgetPass = false;
// A font's glyphs moved during the widgets' pass (a label's new characters rebuilt its texture):
// its labels read earlier in the pass, and those not filled in it, hold texture rectangles the font
// no longer has.
bool s_GlyphsMovedInPass = false;
// Widgets' passes run again in one update while glyphs keep moving; what a last rebuild leaves is
// read by the next update.
constexpr int kGlyphPasses = 3;
// The engine's change record as of the last widgets' pass: a pass with nothing of the kit changed
// since reads only the widgets whose transforms were marked changed meanwhile, not every widget of
// the screens (a dragged card marks its own few).
::Transform::ChangeRecordMark s_SeenChanges;
bool s_SeenChangesTaken = false;
// The widgets' pass's mark as the last panels' pass began: a panel whose transform was not marked
// changed since is where that pass read it. Before any mark, a transform ever marked reads as
// marked.
::Transform::ChangeRecordMark s_PanelsSeenChanges;

// The widgets marked changed since the last widgets' pass. Never destroyed: the collector may be
// gone when statics are.
tavrec::gc::ScannedVector<Ref<UIWidget>>& ChangedWidgets()
{
    static auto* widgets = new tavrec::gc::ScannedVector<Ref<UIWidget>>();
    return *widgets;
}

// The enabled widgets by their game object's instance ID (see IndexWidget): each in a slot of
// widgets, found by its own instance ID and by its object's. Complete while every widget indexed had
// its engine object; otherwise the pass asks the objects for their widgets as before. Never
// destroyed: the collector may be gone when statics are.
struct WidgetIndex
{
    tavrec::gc::ScannedVector<Ref<UIWidget>> widgets;
    // Each slot's widget's and object's instance IDs.
    std::vector<std::pair<int32_t, int32_t>> keysOfSlot;
    std::unordered_map<int32_t, uint32_t> slotOfWidget;
    std::unordered_multimap<int32_t, uint32_t> slotsOfObject;
    bool complete = true;
};

WidgetIndex& Widgets()
{
    static auto* index = new WidgetIndex();
    return *index;
}

// A widget's own and its game object's instance IDs, 0 for none.
std::pair<int32_t, int32_t> IndexKeys(UIWidget* widget)
{
    ScriptingObject* wrapper = ToScriptingObject(widget);
    const ::Behaviour* native = ScriptingWrapperTo<::Behaviour>(wrapper);
    const GameObject* go = native != nullptr ? native->GetGameObjectPtr() : nullptr;
    return {ScriptingObjectGetInstanceID(wrapper), go != nullptr ? go->GetInstanceID() : 0};
}

// A list of one update's, its storage kept between updates: a drag's every frame makes none. The
// update takes it (one nested in it, run by script code, makes its own) and hands it back empty,
// its slots overwritten so that nothing stays alive through them. Never destroyed: the collector
// may be gone when statics are.
template <class T>
class KeptList
{
public:
    KeptList() : m_List(std::move(Kept())) { Kept().clear(); }
    ~KeptList()
    {
        std::fill(m_List.begin(), m_List.end(), T{});
        m_List.clear();
        if (Kept().capacity() == 0)
            Kept() = std::move(m_List);
    }
    KeptList(const KeptList&) = delete;
    KeptList& operator=(const KeptList&) = delete;

    tavrec::gc::ScannedVector<T>& operator*() { return m_List; }
    tavrec::gc::ScannedVector<T>* operator->() { return &m_List; }

private:
    static tavrec::gc::ScannedVector<T>& Kept()
    {
        static auto* kept = new tavrec::gc::ScannedVector<T>();
        return *kept;
    }
    tavrec::gc::ScannedVector<T> m_List;
};

// The list of the calls to write again that an update fills, kept in the same way (it is handed to
// the passes as a managed list): taken for an update, left empty (null) for one nested in it, and
// given back cleared. An update ended by a throw leaves it to the collector.
Ref<corlib::List<Ref<UIDrawCall>>>& KeptMovedCalls()
{
    static auto* kept = new tavrec::gc::ScannedVector<Ref<corlib::List<Ref<UIDrawCall>>>>(1);
    return kept->front();
}

// Runs an edit of the kit's own that moves no widget within its panel (a panel's own move, a draw
// call following its panel): where the widgets' placements were current before it, they stay
// current. Code of others that moved something in it (a handler of the move) leaves its edits to
// the next pass.
template <class Edit>
void OwnEdit(Edit&& edit)
{
    const uint64_t edits = ::Transform::GetPlacementEdits();
    const uint64_t others = TransformEditsByOthers();
    edit();
    if (edits == s_SeenPlacementEdits && others == TransformEditsByOthers())
        s_SeenPlacementEdits = ::Transform::GetPlacementEdits();
}

// What op_Implicit answers, its common case (a wrapper bound to its engine object) without the
// call, and a panel's enabled flag read on the engine's behaviour: both are asked of every widget
// in a frame where anything moved. A wrapper not bound asks as scripts do.
bool Alive(const Object* object)
{
    if (object != nullptr && object->m_OvrinRuntimeReferenceData.cachedPtr.Get() != nullptr) [[likely]]
        return true;
    return Object::op_Implicit(const_cast<Object*>(object));
}

bool Enabled(Ref<UIPanel> panel)
{
    const ::Behaviour* native = ScriptingWrapperTo<::Behaviour>(ToScriptingObject(panel.Get()));
    return native != nullptr ? native->GetEnabled() : panel->get_enabled();
}

// A pose that places nothing: of a widget or panel scaled to nothing, or through the inverse of a
// panel that has none (not finite).
bool Degenerate(const ovrinengine::Matrix4x4& m)
{
    if (!AllFinite(m))
        return true;
    const float det = m.m00 * (m.m11 * m.m22 - m.m12 * m.m21) - m.m01 * (m.m10 * m.m22 - m.m12 * m.m20) +
                      m.m02 * (m.m10 * m.m21 - m.m11 * m.m20);
    return det == 0.0f;
}

// The engine's matrices are the managed ones, bit for bit, and so is their product (the same sums
// in the same order).
ovrinengine::Matrix4x4 AsManaged(const Matrix4x4f& matrix)
{
    return std::bit_cast<ovrinengine::Matrix4x4>(matrix);
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(a, b, product);
    return product;
}

// Placements of transforms below their panels, read in one pass for the widgets that share a parent
// (a cell's frame, icon and count): each is its parent's times its own local matrix, from the panel
// down, so one taken from here is the same, bit for bit, as one read again from the panel. Good
// until script code runs (a fill may move or destroy anything).
class PlacementMemo
{
public:
    void Forget() { m_Count = 0; }

    // The product of the local placements from panel (not included) down to transform; false where
    // panel is not above it.
    bool Under(const ::Transform* transform, const ::Transform* panel, Matrix4x4f& placement)
    {
        // The levels up to the panel or to one read already, nearest first.
        placement = Matrix4x4f::identity;
        m_Levels.clear();
        bool known = false;
        for (const ::Transform* at = transform; at != panel; at = at->GetParent())
        {
            if (at == nullptr)
                return false;
            if (const Matrix4x4f* read = Find(at, panel))
            {
                placement = *read;
                known = true;
                break;
            }
            m_Levels.push_back(at);
        }
        for (size_t i = m_Levels.size(); i > 0; --i)
        {
            const ::Transform* at = m_Levels[i - 1];
            const Matrix4x4f local = LocalMatrix(*at);
            placement = known ? Product(placement, local) : local;
            known = true;
            Keep(at, panel, placement);
        }
        return true;
    }

private:
    struct Entry
    {
        const ::Transform* transform;
        const ::Transform* panel;
        Matrix4x4f placement;
    };

    // A transform's local matrix, as SetTRS makes it. Its rotation and scale part depends on those
    // values alone and its position column is the position: where a transform's rotation and scale
    // are those its part was last made from, bit for bit, the part is taken again (a dragged group's
    // transforms, moved by their positions alone). Kept across passes by transform, each entry
    // checked by its values, so one of a transform since gone only fails its check.
    struct LocalPart
    {
        const ::Transform* transform = nullptr;
        std::array<uint32_t, 7> rotationAndScale{};
        Matrix4x4f matrix;
    };
    // The rotation (0, 0, 0, 1) and the scale (1, 1, 1), as bits: a negative zero is no match.
    static constexpr std::array<uint32_t, 7> kUnturnedUnscaled{0, 0, 0, 0x3f800000u, 0x3f800000u, 0x3f800000u, 0x3f800000u};
    // A power of two: the slot is the top bits of the address's hash.
    static constexpr size_t kLocalParts = 64;
    static_assert(std::has_single_bit(kLocalParts));

    Matrix4x4f LocalMatrix(const ::Transform& at)
    {
        const Quaternionf rotation = at.GetLocalRotation();
        const Vector3f scale = at.GetLocalScale();
        const auto q = std::bit_cast<std::array<uint32_t, 4>>(rotation);
        const auto k = std::bit_cast<std::array<uint32_t, 3>>(scale);
        const std::array<uint32_t, 7> values{q[0], q[1], q[2], q[3], k[0], k[1], k[2]};
        // Unturned and unscaled, as most of a screen's transforms are: SetTRS makes the identity
        // there, bit for bit, and the table is left to the turned and scaled ones, which would
        // otherwise lose their slots to these (a wheel's 60 widgets over its 8 turned cells).
        if (values == kUnturnedUnscaled)
        {
            Matrix4x4f local = Matrix4x4f::identity;
            local.SetPosition(at.GetLocalPosition());
            return local;
        }
        const uint64_t hash = uint64_t(std::bit_cast<uintptr_t>(&at) >> 4) * 0x9E3779B97F4A7C15ull;
        LocalPart& part = m_LocalParts[size_t(hash >> (64 - std::countr_zero(kLocalParts)))];
        if (part.transform != &at || part.rotationAndScale != values)
        {
            part.matrix.SetTRS(Vector3f::zero, rotation, scale);
            part.transform = &at;
            part.rotationAndScale = values;
        }
        Matrix4x4f local = part.matrix;
        local.SetPosition(at.GetLocalPosition());
        return local;
    }

    static constexpr int kEntries = 8;

    const Matrix4x4f* Find(const ::Transform* transform, const ::Transform* panel) const
    {
        for (int i = 0; i < m_Count; ++i)
            if (m_Entries[size_t(i)].transform == transform && m_Entries[size_t(i)].panel == panel)
                return &m_Entries[size_t(i)].placement;
        return nullptr;
    }
    void Keep(const ::Transform* transform, const ::Transform* panel, const Matrix4x4f& placement)
    {
        const int slot = m_Count < kEntries ? m_Count++ : m_Next;
        m_Next = (slot + 1) % kEntries;
        m_Entries[size_t(slot)] = Entry{transform, panel, placement};
    }

    std::array<Entry, kEntries> m_Entries;
    std::array<LocalPart, kLocalParts> m_LocalParts;
    int m_Count = 0;
    int m_Next = 0;
    std::vector<const ::Transform*> m_Levels;
};

// The draw calls a widgets' pass noted, by address only (the list of them holds them meanwhile; an
// address is compared, never followed): an open table, so that noting a call costs no allocation.
class NotedCalls
{
public:
    void Clear()
    {
        std::fill(m_Slots.begin(), m_Slots.end(), 0);
        m_Count = 0;
    }
    // True where the call was not noted yet.
    bool Add(const UIDrawCall* call) { return AddAddress(std::bit_cast<uintptr_t>(call)); }

private:
    bool AddAddress(uintptr_t address)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow();
        const size_t mask = m_Slots.size() - 1;
        for (size_t at = Slot(address);; at = (at + 1) & mask)
        {
            if (m_Slots[at] == address)
                return false;
            if (m_Slots[at] == 0)
            {
                m_Slots[at] = address;
                ++m_Count;
                return true;
            }
        }
    }
    size_t Slot(uintptr_t address) const
    {
        const uint64_t hash = uint64_t(address >> 4) * 0x9E3779B97F4A7C15ull;
        return size_t(hash >> (64 - std::countr_zero(m_Slots.size())));
    }
    void Grow()
    {
        std::vector<uintptr_t> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? 64 : old.size() * 2, 0);
        m_Count = 0;
        for (const uintptr_t address : old)
            if (address != 0)
                AddAddress(address);
    }

    std::vector<uintptr_t> m_Slots;
    size_t m_Count = 0;
};

// The enabled widgets (those in UIWidget::list) on the transforms marked changed since the mark and
// those listed as changed, in the list's order; false where every transform may have been marked, or
// where so many were (a scroll's rows, more than half the widgets) that a walk of the list costs less
// than looking each one's widgets up. A turning wheel's widgets, a third of the screen's, are looked
// up: walking the rest, each read only to find it unmoved, cost more.
bool WidgetsMarkedSince(const ::Transform::ChangeRecordMark& since, const tavrec::gc::ScannedVector<Ref<UIWidget>>& listed,
                        tavrec::gc::ScannedVector<Ref<UIWidget>>& widgets)
{
    // Kept between passes for its storage only.
    static std::vector<::Transform*> changed;
    changed.clear();
    if (!::Transform::CollectChangedSince(since, changed) ||
        (changed.size() + listed.size()) * 2 > size_t(UIWidget::list->Count()))
        return false;
    for (const Ref<UIWidget>& widget : listed)
        if (widget->mListOrder != 0)
            widgets.push_back(widget);
    const WidgetIndex& index = Widgets();
    TavrecClass* const widgetClass = tavrec::vm::ClassOf<UIWidget>();
    FoundComponents found(kMemTempAlloc);
    for (::Transform* transform : changed)
    {
        GameObject* go = transform->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        if (index.complete)
        {
            // The object's entries are adjacent: walked from the first while the key holds, which
            // spares equal_range's look past the last one into another bucket.
            const int32_t object = go->GetInstanceID();
            for (auto at = index.slotsOfObject.find(object); at != index.slotsOfObject.end() && at->first == object; ++at)
                if (const Ref<UIWidget>& widget = index.widgets[at->second]; widget->mListOrder != 0)
                    widgets.push_back(widget);
            continue;
        }
        found.resize(0);
        // An enabled widget's object is active: an inactive one moved (a hidden proxy, a closed
        // screen's rows) has none, and its components are not asked.
        if (!CollectComponentsOfScriptClass(*go, false, widgetClass, found))
            continue;
        for (::Component* component : found)
        {
            Ref<UIWidget> widget = tavrec::vm::As<UIWidget>(ToManagedObject(ObjectToScriptingWrapper(component)));
            if (widget.Get() != nullptr && widget->mListOrder != 0)
                widgets.push_back(widget);
        }
    }
    // Each widget's list order is its own: found in rising order (a dragged group's objects, walked
    // from its root), they are sorted and none is found twice.
    const auto listOrder = [](const Ref<UIWidget>& a, const Ref<UIWidget>& b) { return a->mListOrder < b->mListOrder; };
    const auto notRising = [](const Ref<UIWidget>& a, const Ref<UIWidget>& b) { return a->mListOrder >= b->mListOrder; };
    if (std::adjacent_find(widgets.begin(), widgets.end(), notRising) == widgets.end())
        return true;
    std::sort(widgets.begin(), widgets.end(), listOrder);
    widgets.erase(std::unique(widgets.begin(), widgets.end(), [](const Ref<UIWidget>& a, const Ref<UIWidget>& b) { return a.Get() == b.Get(); }),
                  widgets.end());
    return true;
}

// Whether the transform is ancestor or one of its children's, at any depth.
bool IsAtOrBelow(Ref<ovrinengine::Transform> transform, Ref<ovrinengine::Transform> ancestor)
{
    for (Ref<ovrinengine::Transform> at = transform; Object::op_Implicit(at); at = at->get_parent())
        if (ReferenceEquals(at, ancestor))
            return true;
    return false;
}

// Whether the panel moved since its pose was last read, its new pose kept: read again only where
// its transform was marked changed since the mark, or never read through this transform (its
// transform is taken again once gone, as when a rect transform replaced it). transform is its
// engine transform, null for none.
bool PanelMoved(UIPanel& panel, const ::Transform::ChangeRecordMark& since, const ::Transform*& transform)
{
    if (!Alive(panel.mTrans.Get()))
    {
        panel.mTrans = panel.get_transform();
        panel.mPoseKnown = false;
    }
    transform = EngineTransformOf(panel.mTrans);
    if (panel.mPoseKnown && transform != nullptr && !transform->ListedSince(since))
        return false;
    const ovrinengine::Matrix4x4 pose =
        transform != nullptr ? AsManaged(transform->GetLocalToWorldMatrixByValue()) : panel.mTrans->get_localToWorldMatrix();
    panel.mPoseKnown = transform != nullptr;
    if (SameMatrix(pose, panel.mLastPose))
        return false;
    panel.mLastPose = pose;
    return true;
}

// Puts a call where its panel (of that engine transform) is, moved by the call's offset: the kit's
// own edit.
void PlaceCall(UIDrawCall& call, const ::Transform& panelTransform, const WorldPlace& panelPlace)
{
    if (::Transform* transform = EngineTransformOf(call.get_transform()))
        OwnEdit([&] { PlaceAt(*transform, MovedBy(panelTransform, panelPlace, call.mFollowOffset)); });
}

// Whether the widget has geometry and is seen through the panel's alpha: below a thousandth it is
// as good as invisible and is not drawn.
bool SeenThrough(const UIWidget& widget, float panelAlpha)
{
    return widget.mVertexCount > 0 && !(widget.mColor.a * panelAlpha <= 0.001f);
}

// Whether each of the call's widgets is still seen through the panel's alpha.
bool DrawsEveryWidget(UIDrawCall& call, float panelAlpha)
{
    for (int32_t i = 0; i < call.widgets->Count(); ++i)
        if (!SeenThrough(*call.widgets->Get(i).Get(), panelAlpha))
            return false;
    return true;
}

// Draws again those of the calls that are the panel's own, whose widgets only moved (unclipped,
// so each stays drawn in its call at its place): a call whose widgets moved together follows them,
// the others are written again; where one of its calls was destroyed the panel is marked for a
// rebuild instead. panelTransform is the panel's engine transform, null for none.
void RefillMoved(Ref<UIPanel> panel, ListOf<UIDrawCall> moved, const ::Transform* panelTransform)
{
    // Only a panel one of whose calls moved looks at its widgets: a card dragged on its own panel
    // does not walk every widget of the screen's other panels a second time.
    bool owns = false;
    for (int32_t i = 0; i < moved->Count() && !owns; ++i)
        owns = ReferenceEquals(moved->Get(i)->panel, panel);
    if (!owns)
        return;
    // A call destroyed from outside (gone from the panel's list, still named by its widgets) is
    // made again by a rebuild.
    for (int32_t i = 0; i < panel->widgets->Count(); ++i)
    {
        const UIDrawCall* call = panel->widgets->Get(i)->drawCall.Get();
        if (call != nullptr && !Alive(call))
        {
            panel->mRebuild = true;
            return;
        }
    }
    // Taken only for a call whose colours are written again.
    float panelAlpha = -1.0f;
    for (int32_t i = 0; i < moved->Count(); ++i)
    {
        Ref<UIDrawCall> call = moved->Get(i);
        if (!ReferenceEquals(call->panel, panel))
            continue;
        // Released since it was noted (a fill's script code may change the panels).
        if (!Alive(call.Get()))
        {
            panel->mRebuild = true;
            return;
        }
        // Its widgets moved together (a dragged card): its vertices stand, and it moves with them.
        if (panelTransform != nullptr && call->FollowMove())
        {
            // Only its position changes: it has its panel's rotation and scale since it was last
            // placed with the panel, and stands at the root.
            if (::Transform* transform = EngineTransformOfObject(call.Get()))
                OwnEdit([&] { transform->SetLocalPosition(FollowingPosition(*panelTransform, call->mFollowOffset)); });
            // The move's notices may run code of others.
            if (!Alive(panel.Get()))
                return;
            continue;
        }
        // Its widgets only moved: their colours and texture coordinates stand.
        if (call->FillPositions())
            continue;
        if (panelAlpha < 0.0f)
            panelAlpha = panel->FinalAlpha();
        // A widget filled again as good as invisible (faded out) leaves its call: the batches change.
        if (call->mWidgetRefilled && !DrawsEveryWidget(*call, panelAlpha))
        {
            panel->mRebuild = true;
            return;
        }
        call->Fill(call->widgets, panelAlpha);
    }
}

}

void ListChangedWidget(UIWidget* widget)
{
    ChangedWidgets().push_back(widget);
}

void IndexWidget(UIWidget* widget)
{
    WidgetIndex& index = Widgets();
    const auto [id, object] = IndexKeys(widget);
    if (id == 0 || object == 0)
    {
        index.complete = false;
        return;
    }
    const uint32_t slot = uint32_t(index.widgets.size());
    if (!index.slotOfWidget.emplace(id, slot).second)
        return;
    index.widgets.push_back(widget);
    index.keysOfSlot.emplace_back(id, object);
    index.slotsOfObject.emplace(object, slot);
}

void UnindexWidget(UIWidget* widget)
{
    WidgetIndex& index = Widgets();
    const auto found = index.slotOfWidget.find(IndexKeys(widget).first);
    if (found == index.slotOfWidget.end())
        return;
    const uint32_t slot = found->second;
    index.slotOfWidget.erase(found);
    const auto unlist = [&index](uint32_t at) {
        auto [first, last] = index.slotsOfObject.equal_range(index.keysOfSlot[at].second);
        for (; first != last; ++first)
            if (first->second == at)
                return index.slotsOfObject.erase(first), void();
    };
    unlist(slot);
    // The last slot's widget takes the freed one.
    const uint32_t lastSlot = uint32_t(index.widgets.size() - 1);
    if (slot != lastSlot)
    {
        unlist(lastSlot);
        index.widgets[slot] = index.widgets[lastSlot];
        index.keysOfSlot[slot] = index.keysOfSlot[lastSlot];
        index.slotsOfObject.emplace(index.keysOfSlot[slot].second, slot);
        index.slotOfWidget[index.keysOfSlot[slot].first] = slot;
    }
    index.widgets.back() = nullptr;
    index.widgets.pop_back();
    index.keysOfSlot.pop_back();
}

void UIPanel::StaticCtorBody()
{
    list = New<corlib::List<Ref<UIPanel>>>();
}

int32_t UIPanel::get_depth()
{
    return mDepth;
}

void UIPanel::set_depth(int32_t value)
{
    if (value == mDepth)
        return;
    mDepth = value;
    // Every queue after this panel's may move.
    Refresh();
}

float UIPanel::get_alpha()
{
    return mAlpha;
}

void UIPanel::set_alpha(float value)
{
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    if (value == mAlpha)
        return;
    mAlpha = value;
    // Panels below take their alpha from this one too.
    for (int32_t i = 0; i < list->Count(); ++i)
        if (IsAtOrBelow(list->Get(i)->get_transform(), get_transform()))
            list->Get(i)->Refresh();
}

UIPanel::Clipping UIPanel::get_clipping()
{
    return mClipping;
}

void UIPanel::set_clipping(UIPanel::Clipping value)
{
    if (value == mClipping)
        return;
    mClipping = value;
    Refresh();
}

ovrinengine::Vector4 UIPanel::get_baseClipRegion()
{
    return mClipRange;
}

void UIPanel::set_baseClipRegion(ovrinengine::Vector4 value)
{
    mClipRange = value;
    Refresh();
}

ovrinengine::Vector2 UIPanel::get_clipOffset()
{
    return mClipOffset;
}

void UIPanel::set_clipOffset(ovrinengine::Vector2 value)
{
    if (value.x == mClipOffset.x && value.y == mClipOffset.y)
        return;
    mClipOffset = value;
    // Unclipped, the offset shows nothing; clipped, the region moves over unchanged geometry.
    if (mClipping != Clipping::None)
    {
        mClipMoved = true;
        s_PanelsMoved = true;
    }
}

void UIPanel::Scroll(ovrinengine::Vector3 localPosition, ovrinengine::Vector3 moved)
{
    Ref<UIPanel> self = this;
    Ref<ovrinengine::Transform> transform = get_transform();
    // Enabled, the panel draws every widget below it but those of nearer panels: none of them
    // moves in its panel. Disabled, its widgets are a panel's above, and do.
    if (Enabled(self))
        OwnEdit([&] { transform->set_localPosition(localPosition); });
    else
        transform->set_localPosition(localPosition);
    // A listener of the move may have destroyed it.
    if (!Alive(self.Get()))
        return;
    s_PanelsMoved = true;
    const ovrinengine::Vector2 offset = mClipOffset;
    set_clipOffset(ovrinengine::Vector2{offset.x - moved.x, offset.y - moved.y});
}

ovrinengine::Vector2 UIPanel::get_clipSoftness()
{
    return mClipSoftness;
}

void UIPanel::set_clipSoftness(ovrinengine::Vector2 value)
{
    mClipSoftness = value;
    Refresh();
}

ovrinengine::Vector4 UIPanel::get_finalClipRegion()
{
    return ovrinengine::Vector4{mClipRange.x + mClipOffset.x, mClipRange.y + mClipOffset.y, mClipRange.z, mClipRange.w};
}

void UIPanel::Refresh()
{
    mRebuild = true;
    s_ChangedSinceUpdate = true;
}

void UIPanel::NoteChange()
{
    s_ChangedSinceUpdate = true;
}

void UIPanel::NoteGlyphsMoved()
{
    if (s_InWidgetPass)
        s_GlyphsMovedInPass = true;
}

bool UIPanel::PlacementsCurrent()
{
    return !s_InWidgetPass && !s_ChangedSinceUpdate && ChangedWidgets().empty() &&
           ::Transform::GetPlacementEdits() == s_SeenPlacementEdits;
}

int64_t UIPanel::PlacementPass()
{
    return s_PlacementPasses;
}

Ref<UIPanel> UIPanel::FindBody(Ref<ovrinengine::Transform> transform)
{
    // On the engine's objects: every widget made looks its panel up, and the managed lookup per
    // level made a wrapper of each transform above it and resolved the panel's type each time.
    for (::Transform* at = EngineTransformOf(transform); at != nullptr; at = at->GetParent())
    {
        GameObject* go = at->GetGameObjectPtr();
        ::Component* found = nullptr;
        if (go == nullptr || !FindComponentOfScriptClass(*go, true, tavrec::vm::ClassOf<UIPanel>(), &found))
            continue;
        if (static_cast<::Behaviour*>(found)->GetEnabled() && go->IsActiveInHierarchy())
            return tavrec::vm::As<UIPanel>(ToManagedObject(ObjectToScriptingWrapper(found)));
    }
    return nullptr;
}

float UIPanel::FinalAlpha()
{
    float alpha = mAlpha;
    Ref<ovrinengine::Transform> parent = get_transform()->get_parent();
    for (Ref<UIPanel> above = Object::op_Implicit(parent) ? Find(parent) : Ref<UIPanel>(nullptr); above.Get() != nullptr;)
    {
        alpha *= above->mAlpha;
        parent = above->get_transform()->get_parent();
        above = Object::op_Implicit(parent) ? Find(parent) : Ref<UIPanel>(nullptr);
    }
    return alpha;
}

void UIPanel::UpdateAllBody()
{
    const bool placementsCurrent = PlacementsCurrent();
    if (placementsCurrent && !s_PanelsMoved)
        return;
    s_PanelsMoved = false;
    // The calls whose widgets only moved, in unclipped panels not otherwise rebuilt: each is written
    // again alone, its widgets, order, material and queue as they are (a walking marker refills its
    // own call, not every call of its panel).
    ListOf<UIDrawCall> moved = std::exchange(KeptMovedCalls(), nullptr);
    // Only panels moved (a scroll): their widgets are where the last pass read them.
    if (!placementsCurrent)
    {
        // Cleared however the pass ends (a fill's script may throw).
        struct InPass
        {
            InPass() { s_InWidgetPass = true; }
            ~InPass() { s_InWidgetPass = false; }
        } inPass;
        // The labels a rebuild marked are filled again before anything is drawn: this frame samples
        // no glyph where its font no longer holds it.
        for (int pass = 0; pass < kGlyphPasses; ++pass)
        {
            s_GlyphsMovedInPass = false;
            ReadWidgets(moved);
            if (!s_GlyphsMovedInPass)
                break;
        }
    }
    UpdatePanels(moved);
    if (moved.Get() != nullptr && KeptMovedCalls().Get() == nullptr)
    {
        moved->Clear();
        KeptMovedCalls() = moved;
    }
}

void UIPanel::ReadWidgets(Ref<corlib::List<Ref<UIDrawCall>>>& moved)
{
    // Only transforms moved since the last pass: the widgets on those are the ones that may have
    // moved, and no other has anything to read.
    KeptList<Ref<UIWidget>> marked;
    tavrec::gc::ScannedVector<Ref<UIWidget>>& listed = ChangedWidgets();
    const bool onlyMarked = !s_ChangedSinceUpdate && s_SeenChangesTaken && WidgetsMarkedSince(s_SeenChanges, listed, *marked);
    // Taken before the pass, as the flags below: a widget a fill marks is listed for the next one.
    listed.clear();
    // A transform moved since the last pass's mark is read by each of its widgets: the first one
    // read clears its changed mark.
    const ::Transform::ChangeRecordMark movedSince = s_SeenChanges;
    // Taken before the pass: what script code it runs changes has the next update look again.
    s_ChangedSinceUpdate = false;
    s_SeenPlacementEdits = ::Transform::GetPlacementEdits();
    s_SeenChanges = ::Transform::MarkChangeRecord();
    s_SeenChangesTaken = true;
    ++s_PlacementPasses;
    // Kept between passes for its storage only.
    static PlacementMemo placements;
    placements.Forget();
    // Widgets find their panels and refresh changed geometry; a widget whose place in its panel
    // moved is redrawn too.
    // The panel whose transform was last taken, and the one whose inverse was last read.
    Ref<UIPanel> placedOwner = nullptr;
    Ref<UIPanel> lastOwner = nullptr;
    const ::Transform* ownerTransform = nullptr;
    Matrix4x4f ownerWorldToLocal;
    // The last panel found alive and enabled: the widgets of a panel mostly follow each other, and
    // only a fill (script code) may change a panel meanwhile.
    Ref<UIPanel> checkedOwner = nullptr;
    // The widget's call, when it alone can be written again for it: its panel unclipped and not
    // rebuilt anyway, the call alive and the panel's.
    auto ownCall = [&](Ref<UIPanel> panel, Ref<UIWidget> widget) -> Ref<UIDrawCall> {
        Ref<UIDrawCall> call = widget->drawCall;
        if (panel->mRebuild || panel->mClipping != Clipping::None || !Alive(call.Get()) || !ReferenceEquals(call->panel, panel))
            return nullptr;
        return call;
    };
    // The calls in moved, looked up rather than searched: on a screen whose widgets all moved, every
    // widget notes its call, and a search of the list for each made the pass quadratic in the calls.
    // The table's storage is kept between passes; a pass a fill's script runs meanwhile has its own.
    static NotedCalls keptNoted;
    static bool keptInUse = false;
    NotedCalls ownNoted;
    NotedCalls& noted = keptInUse ? ownNoted : keptNoted;
    const bool usesKept = !keptInUse;
    keptInUse = true;
    struct Release
    {
        bool release;
        ~Release()
        {
            if (release)
                keptInUse = false;
        }
    } release{usesKept};
    noted.Clear();
    if (moved.Get() != nullptr)
        for (int32_t k = 0; k < moved->Count(); ++k)
            noted.Add(moved->Get(k).Get());
    auto noteCall = [&](Ref<UIDrawCall> call) {
        if (moved.Get() == nullptr)
            moved = New<corlib::List<Ref<UIDrawCall>>>();
        if (noted.Add(call.Get()))
            moved->Add(call);
    };
    auto noteMoved = [&](Ref<UIPanel> panel, Ref<UIWidget> widget) {
        // Not drawn (no geometry, or faded out) in an unclipped panel: it is not drawn wherever it
        // goes, and nothing is written again for it (a card's empty label).
        if (widget->drawCall.Get() == nullptr && !panel->mRebuild && panel->mClipping == Clipping::None)
            return true;
        Ref<UIDrawCall> call = ownCall(panel, widget);
        if (call.Get() == nullptr)
            return false;
        noteCall(call);
        return true;
    };
    // A widget whose geometry was filled again, drawn before and after with its call's material
    // (a label's new text, a sprite's new colour): the batches stay as they were, and only its call
    // is written again.
    auto noteRefilled = [&](Ref<UIPanel> panel, Ref<UIWidget> widget) {
        // Whether it is still seen through its panel's alpha is asked where the call is written
        // again: once for the call, not once for each of its widgets.
        Ref<UIDrawCall> call = ownCall(panel, widget);
        if (call.Get() == nullptr || !widget->mPoseKnown || widget->mVertexCount <= 0 ||
            !ReferenceEquals(widget->get_material(), call->get_baseMaterial()))
            return false;
        // The material's getter is script code: the call is checked again.
        if (!Alive(call.Get()) || !ReferenceEquals(widget->drawCall, call))
            return false;
        noteCall(call);
        call->mWidgetRefilled = true;
        return true;
    };
    const auto read = [&](Ref<UIWidget> widget) {
        if (!Alive(widget.Get()))
            return;
        Ref<UIPanel> owner = widget->panel;
        if (owner.Get() == nullptr || owner.Get() != checkedOwner.Get())
        {
            if (!Alive(owner.Get()) || !Enabled(owner))
            {
                owner = Find(widget->get_transform());
                widget->AttachTo(owner);
            }
            if (owner.Get() == nullptr)
                return;
            checkedOwner = owner;
        }
        // The changed flag read here: the call is most of an unchanged widget's cost.
        if (widget->mChanged && widget->UpdateGeometry())
        {
            if (!Alive(owner.Get()) || !noteRefilled(owner, widget))
                owner->mRebuild = true;
            // The panel's transform is looked up again after a fill, the panel checked again and the
            // placements read again.
            placements.Forget();
            placedOwner = nullptr;
            lastOwner = nullptr;
            checkedOwner = nullptr;
        }
        // Its place in the panel is read again only when its transform or one above it moved
        // (the panel's own move marks it too) or when it joined this panel.
        Ref<ovrinengine::Transform> cached = widget->mTrans;
        ::Transform* transform = EngineTransformOf(Alive(cached.Get()) ? cached : widget->CachedTransform());
        if (transform == nullptr)
            return;
        if (!widget->mPoseKnown || transform->GetHasChanged() || transform->ListedSince(movedSince))
        {
            const bool known = widget->mPoseKnown;
            widget->mPoseKnown = true;
            // A cleared mark moves nothing: the placements stay current.
            transform->SetHasChanged(false);
            if (owner.Get() != placedOwner.Get())
            {
                placedOwner = owner;
                // Through the transform the panel keeps while it is alive (the property is a call
                // into the engine); the panels' pass takes it again once gone.
                ownerTransform = EngineTransformOf(Alive(owner->mTrans.Get()) ? owner->mTrans : owner->get_transform());
                lastOwner = nullptr;
            }
            // Its placement below the panel first: unchanged, it is where it was in the panel,
            // whatever moved above (a turning wheel's cells), and the pose it was drawn with
            // stands; read again through world space it would differ in its last bits only.
            Matrix4x4f local;
            const bool placed = placements.Under(transform, ownerTransform, local);
            const ovrinengine::Matrix4x4 placement = AsManaged(local);
            if (known && placed && widget->mPlacementKnown && SameMatrix(placement, widget->mPlacement))
                return;
            // Moved in its panel by a translation alone (a dragged group): its pose is that
            // placement, the widgets of the group taking theirs from their root's, read once, times
            // their own local placements. A read through world space would take every widget's
            // world matrix and the panel's inverse; it stays for a turn or a new scale (a turning
            // wheel's cells), whose poses' last bits are what their drawn pixels were made with.
            const bool translated = known && placed && widget->mPlacementKnown && SameButTranslation(placement, widget->mPlacement);
            widget->mPlacement = placement;
            widget->mPlacementKnown = placed;
            ovrinengine::Matrix4x4 pose = placement;
            if (!translated)
            {
                // A panel's inverse only where one of its widgets moved in it: a frame where one
                // marker walks inverts one panel, not every panel of the screen.
                if (owner.Get() != lastOwner.Get())
                {
                    lastOwner = owner;
                    if (ownerTransform != nullptr)
                        ownerTransform->GetWorldToLocalMatrix(ownerWorldToLocal);
                    else
                        ownerWorldToLocal = std::bit_cast<Matrix4x4f>(owner->get_transform()->get_worldToLocalMatrix());
                    owner->mWorldToLocal = AsManaged(ownerWorldToLocal);
                }
                pose = AsManaged(Product(ownerWorldToLocal, transform->GetLocalToWorldMatrixByValue()));
            }
            // A widget scaled to nothing, or read through a panel with no inverse yet (a text
            // popping in from zero size): the placement is not taken as known, and the pose is
            // read again once it places something.
            if (Degenerate(pose))
                widget->mPlacementKnown = false;
            if (SameMatrix(pose, widget->mLastPose))
                return;
            widget->SetLastPose(pose);
            if (!known || !noteMoved(owner, widget))
                owner->mRebuild = true;
        }
    };
    if (onlyMarked)
    {
        for (const Ref<UIWidget>& widget : *marked)
            read(widget);
        return;
    }
    for (int32_t i = 0; i < UIWidget::list->Count(); ++i)
        read(UIWidget::list->Get(i));
}

void UIPanel::UpdatePanels(Ref<corlib::List<Ref<UIDrawCall>>> moved)
{
    // Panels in depth order (ties by creation), their calls' queues consecutive from 3000.
    // Kept between passes (plain numbers, used up before any rebuild can start another pass): the
    // same panels (each one's creation order its own) at the same depths keep the last order.
    static std::vector<BatchEntry> panels;
    static std::vector<uint32_t> order;
    // The static list read once: nothing below runs script code until the pass's own list is made.
    const ListOf<UIPanel> listed = list;
    const int32_t count = listed->Count();
    bool sameOrder = panels.size() == size_t(count) && order.size() == panels.size();
    for (int32_t i = 0; i < count && sameOrder; ++i)
    {
        const UIPanel& panel = *listed->Get(i);
        sameOrder = panels[size_t(i)].depth == panel.mDepth && panels[size_t(i)].creationOrder == panel.mCreationOrder;
    }
    if (!sameOrder)
    {
        panels.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            const UIPanel& panel = *listed->Get(i);
            panels[size_t(i)] = BatchEntry{panel.mDepth, panel.mCreationOrder, 0, true};
        }
        DrawingOrder(panels, order);
    }
    // A panel moves only with its transform marked changed: one not marked since the mark the last
    // pass began with (the widgets' pass's, taken before it) is where that pass read it.
    const ::Transform::ChangeRecordMark movedSince = s_PanelsSeenChanges;
    s_PanelsSeenChanges = s_SeenChanges;
    // Rebuilding may destroy objects: the panels are taken into a list of this pass first.
    KeptList<Ref<UIPanel>> sorted;
    for (uint32_t index : order)
        sorted->push_back(listed->Get(int32_t(index)));
    int32_t queue = startingRenderQueue;
    for (const Ref<UIPanel>& entry : *sorted)
    {
        if (!Alive(entry.Get()))
            continue;
        // Held by the pass's list: a panel destroyed by code its steps run stays readable.
        UIPanel& panel = *entry.Get();
        const ::Transform* panelTransform = nullptr;
        if (PanelMoved(panel, movedSince, panelTransform))
        {
            // Its calls follow it: where it is is read once for all of them.
            if (panelTransform != nullptr)
            {
                const WorldPlace place = WorldPlaceOf(*panelTransform);
                for (int32_t k = 0; k < panel.drawCalls->Count(); ++k)
                    PlaceCall(*panel.drawCalls->Get(k), *panelTransform, place);
            }
        }
        if (!panel.mRebuild && moved.Get() != nullptr && moved->Count() > 0)
            RefillMoved(entry, moved, panelTransform);
        if (panel.mRebuild)
            panel.Rebuild(queue);
        else if (panel.mClipMoved)
            panel.MoveClip(queue);
        else
            panel.Requeue(queue);
    }
}

bool UIPanel::Draws(UIWidget* widget, float panelAlpha, bool clipped, const ClipRegion& clip, ClipMargin& margin)
{
    if (!SeenThrough(*widget, panelAlpha))
        return false;
    if (!clipped)
        return true;
    // Wholly outside the region: dropped here; the rest is cut by the clip shader. The geometry's
    // box answers for every quad when it lies wholly inside or wholly outside. What answered is
    // noted: while the region's edges stay on the same sides of it, so does the answer.
    const ClipEdges edges = EdgesOf(clip);
    widget->KnowBoxes();
    const ovrinengine::Vector4 box = widget->mGeometryBox;
    margin.Note(box.x, box.z, box.y, box.w, edges);
    if (!BoxTouchesRegion(box.x, box.z, box.y, box.w, edges))
        return false;
    if (BoxInsideRegion(box.x, box.z, box.y, box.w, edges))
        return true;
    for (int32_t quad = 0; quad < widget->mVertexCount / 4; ++quad)
    {
        float x[4], y[4];
        for (int32_t c = 0; c < 4; ++c)
        {
            const ovrinengine::Vector3 at = widget->mLastPose.MultiplyPoint3x4(widget->mVerts->Data()[quad * 4 + c]);
            x[c] = at.x;
            y[c] = at.y;
        }
        const auto [minX, maxX] = std::minmax({x[0], x[1], x[2], x[3]});
        const auto [minY, maxY] = std::minmax({y[0], y[1], y[2], y[3]});
        margin.Note(minX, maxX, minY, maxY, edges);
        if (BoxTouchesRegion(minX, maxX, minY, maxY, edges))
            return true;
    }
    return false;
}

void UIPanel::MoveClip(int32_t& queue)
{
    mClipMoved = false;
    const ovrinengine::Vector4 region = get_finalClipRegion();
    const ClipRegion clip{region.x, region.y, region.z, region.w};
    const ClipEdges edges = EdgesOf(clip);
    const ClipEdges checked{mCheckedEdges.x, mCheckedEdges.y, mCheckedEdges.z, mCheckedEdges.w};
    // Within the margin of the last test no widget can have come in or gone out: none is tested.
    if (!ClipMargin{mEdgeMargin.x, mEdgeMargin.y}.Holds(checked, edges))
    {
        const float panelAlpha = FinalAlpha();
        ClipMargin margin;
        for (int32_t i = 0; i < widgets->Count(); ++i)
        {
            Ref<UIWidget> widget = widgets->Get(i);
            const bool drawn = widget->MaterialKey() != 0 && Draws(widget, panelAlpha, true, clip, margin);
            if (drawn != (widget->drawCall.Get() != nullptr))
            {
                Rebuild(queue);
                return;
            }
        }
        NoteClipTest(edges, margin);
    }
    // A call destroyed from outside is made again by a rebuild.
    for (int32_t i = 0; i < drawCalls->Count(); ++i)
        if (!Object::op_Implicit(drawCalls->Get(i)))
        {
            Rebuild(queue);
            return;
        }
    for (int32_t i = 0; i < drawCalls->Count(); ++i)
    {
        Ref<UIDrawCall> call = drawCalls->Get(i);
        call->Set(call->get_baseMaterial(), true, region, mClipSoftness);
    }
    Requeue(queue);
}

void UIPanel::Rebuild(int32_t& queue)
{
    mRebuild = false;
    mClipMoved = false;
    const float panelAlpha = FinalAlpha();
    const ovrinengine::Vector4 region = get_finalClipRegion();
    const ClipRegion clip{region.x, region.y, region.z, region.w};
    const bool clipped = mClipping != Clipping::None;
    ClipMargin margin;
    std::vector<BatchEntry> entries(size_t(widgets->Count()));
    for (int32_t i = 0; i < widgets->Count(); ++i)
    {
        Ref<UIWidget> widget = widgets->Get(i);
        BatchEntry& entry = entries[size_t(i)];
        entry.depth = widget->mDepth;
        entry.creationOrder = widget->mCreationOrder;
        entry.materialKey = widget->MaterialKey();
        entry.drawn = entry.materialKey != 0 && Draws(widget, panelAlpha, clipped, clip, margin);
        if (!entry.drawn)
            widget->drawCall = nullptr;
    }
    NoteClipTest(EdgesOf(clip), margin);
    std::vector<uint32_t> order;
    DrawingOrder(entries, order);
    std::vector<BatchRun> runs;
    BatchRuns(entries, order, runs);
    auto run = New<corlib::List<Ref<UIWidget>>>();
    // The widgets are taken first: a run's call is made or changed after the list is read.
    auto inOrder = New<corlib::List<Ref<UIWidget>>>();
    for (uint32_t index : order)
        inOrder->Add(widgets->Get(int32_t(index)));
    for (size_t r = 0; r < runs.size(); ++r)
    {
        run->Clear();
        for (size_t k = runs[r].first; k < runs[r].first + runs[r].count; ++k)
            if (entries[order[k]].drawn)
                run->Add(inOrder->Get(int32_t(k)));
        Ref<UIDrawCall> call = int32_t(r) < drawCalls->Count() ? drawCalls->Get(int32_t(r)) : Ref<UIDrawCall>(nullptr);
        if (!Object::op_Implicit(call))
        {
            call = UIDrawCall::Create(this, int32_t(r));
            if (int32_t(r) < drawCalls->Count())
                drawCalls[int32_t(r)] = call;
            else
                drawCalls->Add(call);
        }
        call->Set(run->Get(0)->get_material(), clipped, region, mClipSoftness);
        call->Fill(run, panelAlpha);
        call->set_renderQueue(queue++);
    }
    while (drawCalls->Count() > int32_t(runs.size()))
    {
        Ref<UIDrawCall> extra = drawCalls->Get(drawCalls->Count() - 1);
        drawCalls->RemoveAt(drawCalls->Count() - 1);
        if (Object::op_Implicit(extra))
            extra->Release();
    }
}

void UIPanel::NoteClipTest(const ClipEdges& edges, const ClipMargin& margin)
{
    mCheckedEdges = ovrinengine::Vector4{edges.left, edges.right, edges.bottom, edges.top};
    mEdgeMargin = ovrinengine::Vector2{margin.x, margin.y};
}

void UIPanel::Requeue(int32_t& queue)
{
    // The queue read from the field: every panel's calls are asked every frame anything moved.
    for (int32_t i = 0; i < drawCalls->Count(); ++i)
        if (Ref<UIDrawCall> call = drawCalls->Get(i); call->mRenderQueue != queue)
            call->set_renderQueue(queue++);
        else
            ++queue;
}

void UIPanel::ReleaseDrawCalls()
{
    while (drawCalls->Count() > 0)
    {
        Ref<UIDrawCall> call = drawCalls->Get(drawCalls->Count() - 1);
        drawCalls->RemoveAt(drawCalls->Count() - 1);
        if (Object::op_Implicit(call))
            call->Release();
    }
}

void UIPanel::Awake()
{
    mCreationOrder = s_NextCreationOrder++;
}

void UIPanel::OnEnable()
{
    list->Add(this);
    // Not followed while disabled: its pose is read afresh.
    mPoseKnown = false;
    Refresh();
    // Widgets below it that a panel above drew are this one's now.
    Ref<ovrinengine::Transform> own = get_transform();
    for (int32_t i = 0; i < UIWidget::list->Count(); ++i)
    {
        Ref<UIWidget> widget = UIWidget::list->Get(i);
        if (!Object::op_Implicit(widget) || !IsAtOrBelow(widget->get_transform(), own))
            continue;
        // One drawn by a nearer panel below this one stays there; one of none finds it in the update.
        Ref<UIPanel> owner = widget->panel;
        if (owner.Get() != nullptr && !ReferenceEquals(owner, this) && IsAtOrBelow(own, owner->get_transform()))
            widget->AttachTo(this);
    }
}

void UIPanel::OnDisable()
{
    RemoveSame(list, this);
    NoteChange();
    ReleaseDrawCalls();
    // Its widgets look for another panel in the next update.
    while (widgets->Count() > 0)
        widgets->Get(widgets->Count() - 1)->AttachTo(nullptr);
}

void UIPanel::LateUpdate()
{
    const int32_t frame = ovrinengine::Time::get_frameCount();
    if (frame == s_UpdatedFrame)
        return;
    s_UpdatedFrame = frame;
    UpdateAll();
}
}
