// The layout tree (GUILayout.tav): entries keep the sizes they were given; groups measure their
// children bottom-up (CalcWidth, CalcHeight) and place them top-down (SetHorizontal, SetVertical).

#include "Managed/ClassLibrary/Text.h"
#include "Managed/Engine/GUI/Event.h"
#include "Managed/Engine/GUI/GUILayout.h"
#include "Managed/Engine/GUI/GUIStyle.h"
#include "Managed/Engine/Math/ManagedFloat.h"
#include "Managed/Engine/GUI/RectOffset.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "libtavrec/api/RuntimeApi.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/String.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ovrinengine
{
namespace
{
// The low bound is tested first, and a NaN fails both tests and comes back unchanged.
float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// The share t is held to 0 to 1, so the result never runs past b: from 40 to 80 a t of 0.5 gives
// 60, and a t of 3 gives 80.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp(t, 0, 1);
}
// Halves away from zero.
float Round(float v)
{
    return std::round(v);
}

// Options carry their values boxed, and the type is checked here, when the value is read, not when
// the option is made. A box that does not hold a T ends in an invalid cast error.
template <class T> T OptionValue(GUILayoutOption* option)
{
    const T* value = Unboxed<T>(option->value.Get());
    if (value == nullptr)
        tavrec::vm::Exception::Throw(tavrec::vm::Exception::CreateInvalidCast(nullptr));
    return *value;
}

// The offsets of a margin or padding as floats, read once. The layout reads them for every child
// in every pass: straight from the native record, through the wrapper's calls only for the errors
// of a missing one.
struct Edges
{
    float left, right, top, bottom;
    explicit Edges(const ::RectOffset& record)
        : left(static_cast<float>(record.m_Left)), right(static_cast<float>(record.m_Right)),
          top(static_cast<float>(record.m_Top)), bottom(static_cast<float>(record.m_Bottom))
    {
    }
    explicit Edges(Ref<RectOffset> offset)
    {
        // A missing wrapper and a missing native record both leave this null, so both take the
        // getter calls below.
        const ::RectOffset* record = offset.Get() != nullptr ? offset->m_Ptr.Get() : nullptr;
        if (record != nullptr)
        {
            *this = Edges(*record);
            return;
        }
        left = static_cast<float>(offset->get_left()), right = static_cast<float>(offset->get_right());
        top = static_cast<float>(offset->get_top()), bottom = static_cast<float>(offset->get_bottom());
    }
    float horizontal() const { return left + right; }
    float vertical() const { return top + bottom; }
};

// Whether e is a plain entry, not a group or sizer. Plain entries are most of a layout and nothing
// derives from them further, so the passes call their bodies without the virtual dispatch.
bool IsPlainEntry(GUILayoutEntry* e)
{
    // The classes are compared for identity, so an object of a derived class such as a group gives
    // false and keeps its virtual calls.
    return tavrec::api::ObjectClass(e) == tavrec::vm::ClassOf<GUILayoutEntry>();
}
// The style's native record, or null when the style (or its record) is missing: then its wrapper's
// calls raise the errors.
const ::GUIStyle* RecordOf(GUIStyle* style)
{
    return style != nullptr ? style->m_Ptr.Get() : nullptr;
}

// A child's margin. A plain entry's is its style's, read from the style's record.
Edges MarginOf(GUILayoutEntry* e, bool plain)
{
    if (plain)
    {
        if (const ::GUIStyle* record = RecordOf(e->m_Style.Get()))
            return Edges(record->m_Margin);
        // The style or its record is missing here, so the wrapper's own call is made to raise the
        // error.
        return Edges(e->get_marginBody());
    }
    return Edges(e->get_margin());
}
Edges MarginOf(GUILayoutEntry* e)
{
    return MarginOf(e, IsPlainEntry(e));
}

// What kind of entry a child of a group is, found once per pass. A space is an entry whose style is
// the layout's space style itself (spaceStyle, read once for all children).
struct ChildKind
{
    bool plain;
    bool space;
};
ChildKind KindOf(GUILayoutEntry* e, GUIStyle* spaceStyle)
{
    // The null test matters while there is no space style yet: without it an entry that has no
    // style would compare equal to null and be taken for a space.
    return {IsPlainEntry(e), spaceStyle != nullptr && e->m_Style.Get() == spaceStyle};
}

// One axis of the layout, so the horizontal and vertical passes are written once: the entry's
// sizes, stretch and placement along the axis, and the near and far edges of its offsets.
struct Axis
{
    bool horizontal;
    // Min, Max and Stretch return references, so the passes write a group's results through the
    // same calls that read its children.
    float& Min(GUILayoutEntry* e) const { return horizontal ? e->minWidth : e->minHeight; }
    float& Max(GUILayoutEntry* e) const { return horizontal ? e->maxWidth : e->maxHeight; }
    int32_t& Stretch(GUILayoutEntry* e) const { return horizontal ? e->stretchWidth : e->stretchHeight; }
    float Near(const Edges& edges) const { return horizontal ? edges.left : edges.top; }
    float Far(const Edges& edges) const { return horizontal ? edges.right : edges.bottom; }
    // For a nested group, scroll group or sizer the virtual call is what carries the placing down
    // the tree: a group's override places its own children in turn.
    void Set(GUILayoutEntry* e, ChildKind kind, float position, float size) const
    {
        if (horizontal)
            kind.plain ? e->SetHorizontalBody(position, size) : e->SetHorizontal(position, size);
        else
            kind.plain ? e->SetVerticalBody(position, size) : e->SetVertical(position, size);
    }
    // A plain entry has nothing to measure: its sizes were given.
    void Calc(GUILayoutEntry* e, ChildKind kind) const
    {
        if (kind.plain)
            return;
        // The virtual call measures the child's whole subtree, so its sizes and margin may be read
        // only after this returns.
        if (horizontal)
            e->CalcWidth();
        else
            e->CalcHeight();
    }
};
}

void GUILayoutOption::CtorBody(Type type, ObjectRef value)
{
    this->type = type;
    this->value = value;
}

// A missing style becomes the none style here. The sizes are stored as given, and the stretch
// flags come from set_style.
void GUILayoutEntry::CtorBody(float _minWidth, float _maxWidth, float _minHeight, float _maxHeight, Ref<GUIStyle> _style)
{
    minWidth = _minWidth;
    maxWidth = _maxWidth;
    minHeight = _minHeight;
    maxHeight = _maxHeight;
    m_Style = GUIStyle::get_none();
    set_style(_style.Get() != nullptr ? _style : GUIStyle::get_none());
}
// The style is applied before the options, because applying a style rewrites both stretch values
// and would undo what an option such as a fixed width had set. TakeEntry also runs this on used
// entries, so a field set here must not depend on its old value.
void GUILayoutEntry::CtorBody(float _minWidth, float _maxWidth, float _minHeight, float _maxHeight, Ref<GUIStyle> _style,
                              ArrayRef<Ref<GUILayoutOption>> options)
{
    minWidth = _minWidth;
    maxWidth = _maxWidth;
    minHeight = _minHeight;
    maxHeight = _maxHeight;
    m_Style = _style;
    if (IsPlainEntry(this))
    {
        ApplyStyleSettingsBody(_style);
        ApplyOptionsBody(options);
        return;
    }
    // Derived classes need the virtual calls: a group also copies the style's margin and reads the
    // spacing option.
    ApplyStyleSettings(_style);
    ApplyOptions(options);
}
Ref<GUIStyle> GUILayoutEntry::get_style()
{
    return m_Style;
}
// Applying the style resets both stretch values, so options that change the stretch have to be
// applied after this, not before.
void GUILayoutEntry::set_style(Ref<GUIStyle> value)
{
    m_Style = value;
    ApplyStyleSettings(value);
}
Ref<RectOffset> GUILayoutEntry::get_marginBody()
{
    return m_Style->get_margin();
}
void GUILayoutEntry::CalcWidthBody() {}
void GUILayoutEntry::CalcHeightBody() {}
void GUILayoutEntry::SetHorizontalBody(float x, float width)
{
    rect.set_x(x);
    rect.set_width(width);
}
void GUILayoutEntry::SetVerticalBody(float y, float height)
{
    rect.set_y(y);
    rect.set_height(height);
}
void GUILayoutEntry::ApplyStyleSettingsBody(Ref<GUIStyle> style)
{
    if (const ::GUIStyle* record = RecordOf(style.Get()))
    {
        // A fixed size in the style switches stretching off: with a fixed width of 120 the result
        // is 0 even if the style asks to stretch. Only the stretch is decided here; the entry's
        // sizes are left alone.
        stretchWidth = record->m_FixedWidth == 0 && record->m_StretchWidth ? 1 : 0;
        stretchHeight = record->m_FixedHeight == 0 && record->m_StretchHeight ? 1 : 0;
    }
    else
    {
        stretchWidth = style->get_fixedWidth() == 0 && style->get_stretchWidth() ? 1 : 0;
        stretchHeight = style->get_fixedHeight() == 0 && style->get_stretchHeight() ? 1 : 0;
    }
    m_Style = style;
}
// Options are applied in array order and a later one wins. Starting from 30 to 30, a minimum of
// 100 followed by a maximum of 80 ends as 80 to 80, while the maximum of 80 followed by the
// minimum of 100 ends as 100 to 100. A null array changes nothing.
void GUILayoutEntry::ApplyOptionsBody(ArrayRef<Ref<GUILayoutOption>> options)
{
    if (options.Get() == nullptr)
        return;
    using Type = GUILayoutOption::Type;
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        Ref<GUILayoutOption> option = options->Get(i);
        switch (option->type)
        {
        case Type::fixedWidth:
            minWidth = maxWidth = OptionValue<float>(option);
            stretchWidth = 0;
            break;
        case Type::fixedHeight:
            minHeight = maxHeight = OptionValue<float>(option);
            stretchHeight = 0;
            break;
        case Type::minWidth:
            minWidth = OptionValue<float>(option);
            // Raising the minimum pulls the maximum up with it, so a minimum of 50 on an entry of
            // 30 to 30 gives 50 to 50. The stretch is kept, unlike with a fixed or maximum width.
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case Type::maxWidth:
            maxWidth = OptionValue<float>(option);
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case Type::minHeight:
            minHeight = OptionValue<float>(option);
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case Type::maxHeight:
            maxHeight = OptionValue<float>(option);
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case Type::stretchWidth: stretchWidth = OptionValue<int32_t>(option); break;
        case Type::stretchHeight: stretchHeight = OptionValue<int32_t>(option); break;
        // Types that are not sizes or stretches pass through without an error; spacing, for one,
        // is read by the group's own ApplyOptionsBody.
        default: break;
        }
    }
    // This catches a pair that came in reversed and that no option touched: 60 to 40 becomes 60 to
    // 60. A maximum of 0 is left alone, because groups and sizers read it as not given and work
    // out their own.
    if (maxWidth != 0 && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0 && maxHeight < minHeight)
        maxHeight = minHeight;
}
TavrecString* GUILayoutEntry::ToStringBody()
{
    // The indent is shared by the whole dump and raised by each enclosing group. A negative value
    // is held to zero, since as an unsigned length it would be enormous.
    std::string spaces(static_cast<size_t>(std::max(indent.operator int32_t&(), 0)), ' ');
    StringRef styleName = m_Style.Get() != nullptr ? m_Style->get_name() : StringRef(u"NULL"_managed);
    TavrecClass* klass = tavrec::api::ObjectClass(this);
    const std::string className =
        std::string(tavrec::api::ClassNamespace(klass)) + "." + tavrec::api::ClassName(klass);
    auto number = [](float v) { return tavrec::vm::corlib::FormatSingle(v); };
    return tavrec::vm::corlib::Concat(
        {tavrec::vm::String::New(spaces.c_str()),
         FormatValues("{1}-{0} (x:{2}-{3}, y:{4}-{5})", styleName.Get(), tavrec::vm::String::New(className.c_str()),
                      rect.get_x(), rect.get_xMax(), rect.get_y(), rect.get_yMax()),
         u"   -   W: "_managed, number(minWidth), u"-"_managed, number(maxWidth),
         stretchWidth != 0 ? u"+"_managed : u""_managed, u", H: "_managed, number(minHeight), u"-"_managed,
         number(maxHeight), stretchHeight != 0 ? u"+"_managed : u""_managed});
}

void GUILayoutGroup::CtorBody()
{
    SetStartingFields();
}
void GUILayoutGroup::Restart()
{
    // Plain entries and plain nested groups are taken again; scroll groups and sizers come new, as
    // they hold more than a restart sets. Nothing outside the group holds an entry of a finished
    // pass. Kept last first, so that TakeEntry and TakeGroup, taking from the end, hand them out in
    // their old order.
    if (m_SpareEntries.Get() == nullptr)
    {
        m_SpareEntries = New<tavrec::vm::corlib::List<Ref<GUILayoutEntry>>>();
        m_SpareGroups = New<tavrec::vm::corlib::List<Ref<GUILayoutGroup>>>();
    }
    // Spares that the last pass did not take are dropped here, so the lists hold entries of the
    // pass just ended and nothing older.
    m_SpareEntries->Clear();
    m_SpareGroups->Clear();
    for (int32_t i = entries->Count() - 1; i >= 0; --i)
    {
        Ref<GUILayoutEntry> e = entries->Get(i);
        if (IsPlainEntry(e.Get()))
            m_SpareEntries->Add(e);
        else if (tavrec::api::ObjectClass(e.Get()) == tavrec::vm::ManagedClassOf<GUILayoutGroup>())
            m_SpareGroups->Add(tavrec::vm::As<GUILayoutGroup>(e));
    }
    entries->Clear();
    // The zeros are needed, not just tidy: MeasureGroup works out a maximum and gathers stretch
    // only while the maximum is 0, and it never lowers a minimum. Sizes left from the last pass
    // would otherwise stick.
    minWidth = maxWidth = minHeight = maxHeight = 0;
    rect.Set(0, 0, 0, 0);
    // Besides the style, this resets the stretch values and copies the none style's margin over
    // whatever the last measure wrote into the group's own margin.
    set_style(GUIStyle::get_none());
    SetStartingFields();
}
Ref<GUILayoutEntry> GUILayoutGroup::TakeEntry(float minWidth, float maxWidth, float minHeight, float maxHeight,
                                               Ref<GUIStyle> style, ArrayRef<Ref<GUILayoutOption>> options)
{
    const int32_t spare = m_SpareEntries.Get() != nullptr ? m_SpareEntries->Count() : 0;
    if (spare == 0)
        return New<GUILayoutEntry>(minWidth, maxWidth, minHeight, maxHeight, style, options);
    Ref<GUILayoutEntry> e = m_SpareEntries->Get(spare - 1);
    m_SpareEntries->RemoveAt(spare - 1);
    // The constructor sets every field but the rectangle, which a new entry has empty.
    e->rect.Set(0, 0, 0, 0);
    // The measuring key and kept size are not touched by the constructor. TakeMeasuredEntry relies
    // on that, since an entry reused on a match must still match in the next pass.
    e->CtorBody(minWidth, maxWidth, minHeight, maxHeight, style, options);
    return e;
}
namespace
{
// What a measure of text in a style is a function of: the style's record and what its measured fields
// hold, everything outside the record a measure reads (fonts, the text cache, the default and
// built-in fonts), and the text. An image's size has no change signal, so content with an image is
// measured every pass. Any entry holding a key that matches holds the right size, whatever it was
// used for since.
struct MeasureKey
{
    const ::GUIStyle* record = nullptr;
    int64_t version = 0;
    int64_t generation = 0;

    static MeasureKey Of(GUIContent* content, GUIStyle* style)
    {
        MeasureKey key;
        const ::GUIStyle* record = RecordOf(style);
        // The key returned here has a null record, which KeptBy never accepts, so such content is
        // always measured.
        if (record == nullptr || content == nullptr || content->m_Image.Get() != nullptr)
            return key;
        key.record = record;
        key.version = static_cast<int64_t>(record->GetMeasureVersion());
        key.generation = static_cast<int64_t>(GetGUIMeasureGeneration());
        return key;
    }
    bool KeptBy(GUILayoutEntry* e, GUIContent* content) const
    {
        // The null test comes first because an entry that was never measured also holds a null
        // record, and two empty keys must not count as a match.
        return record != nullptr && e->m_MeasuredStyle.Get() == record && e->m_MeasuredVersion == version &&
               e->m_MeasuredGeneration == generation && e->m_MeasuredText == content->m_Text;
    }
};
}

// Gives a control its entry while skipping the text measure if the spare about to be reused
// already holds the answer. The result is not added to the group; that is left to the caller.
Ref<GUILayoutEntry> GUILayoutGroup::TakeMeasuredEntry(Ref<GUIContent> content, Ref<GUIStyle> style,
                                                      ArrayRef<Ref<GUILayoutOption>> options)
{
    const int32_t spare = m_SpareEntries.Get() != nullptr ? m_SpareEntries->Count() : 0;
    const MeasureKey key = MeasureKey::Of(content.Get(), style.Get());
    // Only the last spare is looked at, as it is the one TakeEntry will hand out. If a control was
    // inserted or removed since the last pass the spares shift by one, and the cost is new
    // measuring, not a wrong size.
    if (spare != 0 && key.KeptBy(m_SpareEntries->Get(spare - 1).Get(), content.Get()))
    {
        // The kept size is what CalcSize would answer; the constructor still applies the style's
        // stretch settings and the options as they are now.
        const Vector2 size = m_SpareEntries->Get(spare - 1)->m_MeasuredSize;
        // TakeEntry removes and returns the very spare that was just compared, so its key and size
        // stay valid without being written again.
        return TakeEntry(size.x, size.x, size.y, size.y, style, options);
    }
    // The height cannot be settled before the width is known, so a sizer measures it later, in
    // CalcHeight. No spare is used up for it, and as Restart keeps no sizers, the spares stay in
    // step with the plain entries.
    if (style->get_isHeightDependantOnWidth())
        return New<GUIWordWrapSizer>(style, content, options);
    const Vector2 size = style->CalcSize(content);
    Ref<GUILayoutEntry> e = TakeEntry(size.x, size.x, size.y, size.y, style, options);
    // Taken again after the measure, which may have added glyphs to a font.
    const MeasureKey measured = MeasureKey::Of(content.Get(), style.Get());
    // These are written even when the key is empty. The reused entry is about to get a new size,
    // so an old key left in place would vouch for a size it does not belong to.
    e->m_MeasuredStyle = const_cast<::GUIStyle*>(measured.record);
    e->m_MeasuredVersion = measured.version;
    e->m_MeasuredGeneration = measured.generation;
    e->m_MeasuredText = measured.record != nullptr ? content->m_Text : nullptr;
    e->m_MeasuredSize = size;
    return e;
}
// Null means that there is no group to reuse and the caller has to make one. A derived class is
// refused by the exact comparison.
Ref<GUILayoutGroup> GUILayoutGroup::TakeGroup(TavrecClass* klass)
{
    const int32_t spare = m_SpareGroups.Get() != nullptr ? m_SpareGroups->Count() : 0;
    if (spare == 0 || klass != tavrec::vm::ManagedClassOf<GUILayoutGroup>())
        return nullptr;
    Ref<GUILayoutGroup> group = m_SpareGroups->Get(spare - 1);
    m_SpareGroups->RemoveAt(spare - 1);
    // The group is restarted only when taken, which moves its own children to its own spares.
    // Reuse thus goes down the tree one level at a time, and the caller gets an empty group with
    // the none style and no options.
    group->Restart();
    return group;
}
void GUILayoutGroup::SetStartingFields()
{
    isVertical = true;
    resetCoords = false;
    spacing = 0;
    windowID = -1;
    cursor = 0;
    // The hundreds here and below are placeholders that MeasureGroup overwrites once the group has
    // a child. It returns early for an empty group, which keeps them.
    stretchableCountX = stretchableCountY = 100;
    userSpecifiedWidth = userSpecifiedHeight = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100;
}

// A group answers with a margin object of its own instead of its style's, because MeasureGroup may
// replace the values with those of the children.
Ref<RectOffset> GUILayoutGroup::get_marginBody()
{
    return m_Margin;
}
void GUILayoutGroup::Add(Ref<GUILayoutEntry> e)
{
    entries->Add(e);
}
void GUILayoutGroup::ResetCursor()
{
    cursor = 0;
}
// Entries come back in the order in which they were added, so the caller must ask for them in that
// order and no more often than it added them. A third request in a group of two fails with
// "Getting control 2's position in a group with only 2 controls", as the cursor counts from zero.
Ref<GUILayoutEntry> GUILayoutGroup::GetNext()
{
    if (cursor < entries->Count())
        return entries->Get(cursor++);
    Ref<Event> current = Event::get_current();
    StringRef typeName = current.Get() != nullptr ? StringRef(FormatValues("{0}", current->get_rawType())) : nullptr;
    StringRef message = tavrec::vm::corlib::Concat(
        {u"Getting control "_managed, tavrec::vm::corlib::FormatInt32(cursor),
         u"'s position in a group with only "_managed, tavrec::vm::corlib::FormatInt32(entries->Count()),
         u" controls when doing "_managed, typeName.Get(), u"\nAborting"_managed});
    tavrec::vm::Exception::Throw(
        tavrec::vm::Exception::CreateArgument(nullptr, tavrec::vm::String::ToUtf8(message.Get()).c_str()));
}
void GUILayoutGroup::ApplyOptionsBody(ArrayRef<Ref<GUILayoutOption>> options)
{
    if (options.Get() == nullptr)
        return;
    // The sizes and stretches are settled by the base; the loop below adds what only a group
    // keeps.
    GUILayoutEntry::ApplyOptionsBody(options);
    using Type = GUILayoutOption::Type;
    for (int32_t i = 0; i < options->Length(); ++i)
    {
        Ref<GUILayoutOption> option = options->Get(i);
        switch (option->type)
        {
        case Type::fixedWidth:
        case Type::minWidth:
        case Type::maxWidth: userSpecifiedHeight = true; break;
        case Type::fixedHeight:
        case Type::minHeight:
        case Type::maxHeight: userSpecifiedWidth = true; break;
        case Type::spacing: spacing = static_cast<float>(OptionValue<int32_t>(option)); break;
        default: break;
        }
    }
}
void GUILayoutGroup::ApplyStyleSettingsBody(Ref<GUIStyle> style)
{
    GUILayoutEntry::ApplyStyleSettingsBody(style);
    Ref<RectOffset> margin = style->get_margin();
    // The four values are copied into the group's own object. Sharing the style's object would let
    // MeasureGroup change the margin of that style for all its users.
    m_Margin->set_left(margin->get_left());
    m_Margin->set_right(margin->get_right());
    m_Margin->set_top(margin->get_top());
    m_Margin->set_bottom(margin->get_bottom());
}

namespace
{
// The group's measuring pass along one axis. Along the group's own direction the children add up
// and neighbouring margins collapse to the larger; across it the largest child counts.
void MeasureGroup(GUILayoutGroup* g, const Axis& axis, float& childMin, float& childMax, int32_t& stretchable,
                  bool userSpecified)
{
    Ref<GUIStyle> style = g->get_style();
    const Edges padding(style->get_padding());
    const int32_t count = g->entries->Count();
    GUIStyle* spaceStyle = GUILayoutUtility::s_SpaceStyle;
    if (count == 0)
    {
        // With no children the padding is the whole size, replacing any size given before. The
        // stretch values stay as the style and options left them.
        axis.Min(g) = axis.Max(g) = axis.horizontal ? padding.horizontal() : padding.vertical();
        return;
    }
    childMin = childMax = 0;
    stretchable = 0;
    float outerNear = 0, outerFar = 0;
    // True for a vertical group on the vertical axis and for a horizontal group on the horizontal
    // one.
    const bool along = g->isVertical != axis.horizontal;
    if (along)
    {
        float lastMargin = 0;
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* e = g->entries->Get(i).Get();
            const ChildKind kind = KindOf(e, spaceStyle);
            // This has to precede the margin and size reads below: a nested group without a style
            // finds its margin only while it is measured.
            axis.Calc(e, kind);
            const Edges m(MarginOf(e, kind.plain));
            if (i == 0)
                outerNear = axis.Near(m);
            if (!kind.space)
            {
                // Of two facing margins only the larger counts. Widths 50 and 30 with margins 4/6
                // and 10/2 give 50 + 30 + 10 = 90, with 4 and 2 left as the outer edges. The first
                // child adds no gap because its near margin is an outer edge.
                const float gap = first ? 0 : std::max(lastMargin, axis.Near(m));
                first = false;
                childMin += axis.Min(e) + g->spacing + gap;
                childMax += axis.Max(e) + g->spacing + gap;
                lastMargin = axis.Far(m);
            }
            else
            {
                // A space adds only its size, with no spacing or margin. The last margin is kept,
                // so the control after the space still collapses with the one before it.
                childMin += axis.Min(e);
                childMax += axis.Max(e);
            }
            stretchable += axis.Stretch(e);
        }
        // The loop added a spacing after the last child too, which has no neighbour there, so one
        // is taken back.
        childMin -= g->spacing;
        childMax -= g->spacing;
        outerFar = lastMargin;
    }
    else
    {
        bool first = true;
        for (int32_t i = 0; i < count; ++i)
        {
            GUILayoutEntry* e = g->entries->Get(i).Get();
            const ChildKind kind = KindOf(e, spaceStyle);
            axis.Calc(e, kind);
            const Edges m(MarginOf(e, kind.plain));
            if (!kind.space)
            {
                // The outer edges are the smallest margins among the children. The first child has
                // to seed them, since the starting zeros would win every comparison.
                if (first)
                    outerNear = axis.Near(m), outerFar = axis.Far(m), first = false;
                else
                    outerNear = std::min(axis.Near(m), outerNear), outerFar = std::min(axis.Far(m), outerFar);
                // Across a horizontal group, heights are taken without the children's margins.
                const float across = axis.horizontal ? m.horizontal() : 0;
                // Widths 50 and 60 with margins 4/6 and 2/3 need 60 and 65, so 65 is kept for now.
                childMin = std::max(axis.Min(e) + across, childMin);
                childMax = std::max(axis.Max(e) + across, childMax);
            }
            stretchable += axis.Stretch(e);
        }
        if (axis.horizontal)
        {
            // The margin common to all children is taken out again, because it returns below as
            // padding or as the group's margin. In the example above, 65 less 2 and 3 leaves 60.
            childMin -= outerNear + outerFar;
            childMax -= outerNear + outerFar;
        }
    }
    float nearPad = 0, farPad = 0;
    // With a style, or with the flag set, the children's outer margins stay inside the group,
    // merged with the padding: a padding of 8 and a margin of 5 take 8. Otherwise they are handed
    // outward as the group's own margin, so the parent can collapse them with its other children.
    if (style.Get() != GUIStyle::get_none().Get() || userSpecified)
    {
        nearPad = std::max(axis.Near(padding), outerNear);
        farPad = std::max(axis.Far(padding), outerFar);
    }
    else if (axis.horizontal)
    {
        // Margins are whole numbers, so a fraction is cut off. The parent reads them right after
        // this measure returns.
        g->get_margin()->set_left(static_cast<int32_t>(outerNear));
        g->get_margin()->set_right(static_cast<int32_t>(outerFar));
    }
    else
    {
        g->get_margin()->set_top(static_cast<int32_t>(outerNear));
        g->get_margin()->set_bottom(static_cast<int32_t>(outerFar));
    }
    float& min = axis.Min(g);
    float& max = axis.Max(g);
    // A given minimum is a floor: 100 stays 100 for children that need 60, but children that need
    // 140 raise it.
    min = std::max(min, childMin + nearPad + farPad);
    // A zero maximum means none was given. The group then takes over its children's stretch, so
    // that three children of stretch 1 bring it three shares of the parent's spare room. A given
    // maximum stops the group from stretching.
    if (max == 0)
    {
        const bool styleStretches = axis.horizontal ? style->get_stretchWidth() : style->get_stretchHeight();
        axis.Stretch(g) += stretchable + (styleStretches ? 1 : 0);
        max = childMax + nearPad + farPad;
    }
    else
        axis.Stretch(g) = 0;
    max = std::max(max, min);
    // A fixed size in the style comes last and overrides both the children's needs and the
    // options.
    const float fixed = axis.horizontal ? style->get_fixedWidth() : style->get_fixedHeight();
    if (fixed != 0)
    {
        min = max = fixed;
        axis.Stretch(g) = 0;
    }
}

// The group's placing pass along one axis: across its direction every child gets the full size
// (less margins and padding); along it the size is shared out, positions and sizes rounded.
void PlaceGroup(GUILayoutGroup* g, const Axis& axis, float position, float size, float childMin, float childMax,
                int32_t stretchable)
{
    Ref<GUIStyle> style = g->get_style();
    const bool isNone = style.Get() == GUIStyle::get_none().Get();
    const Edges pad(style->get_padding());
    const int32_t count = g->entries->Count();
    GUIStyle* spaceStyle = GUILayoutUtility::s_SpaceStyle;
    const bool along = g->isVertical != axis.horizontal;
    if (!along)
    {
        if (!isNone)
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry* e = g->entries->Get(i).Get();
                const ChildKind kind = KindOf(e, spaceStyle);
                const Edges m(MarginOf(e, kind.plain));
                // Margin and padding overlap instead of adding up. At position 10 and size 200,
                // margins of 4 and paddings of 8 put the child at 18 with size 184.
                const float nearMargin = std::max(axis.Near(m), axis.Near(pad));
                const float farMargin = std::max(axis.Far(m), axis.Far(pad));
                const float childPosition = position + nearMargin;
                const float childSize = size - farMargin - nearMargin;
                // A child that cannot stretch is held to its own range, so it may stay smaller
                // than the room, or run past it when its minimum is larger.
                axis.Set(e, kind, childPosition,
                         axis.Stretch(e) != 0 ? childSize : Clamp(childSize, axis.Min(e), axis.Max(e)));
            }
        else
        {
            // Without a style the children's smallest margins were moved into the group's own
            // margin, and the parent has already stepped inside it. Stepping back out lets each
            // child apply its full margin: own margins 2/3 at position 12 and size 60 give 10 and
            // 65, and a child with margins 4/6 lands at 14 with size 55.
            const Edges own(g->get_margin());
            const float start = position - axis.Near(own);
            const float span = size + (axis.horizontal ? own.horizontal() : own.vertical());
            for (int32_t i = 0; i < count; ++i)
            {
                GUILayoutEntry* e = g->entries->Get(i).Get();
                const ChildKind kind = KindOf(e, spaceStyle);
                const Edges m(MarginOf(e, kind.plain));
                const float childPosition = start + axis.Near(m);
                const float childSize = span - (axis.horizontal ? m.horizontal() : m.vertical());
                axis.Set(e, kind, childPosition,
                         axis.Stretch(e) != 0 ? childSize : Clamp(childSize, axis.Min(e), axis.Max(e)));
            }
        }
        return;
    }
    if (!isNone)
    {
        // The measured child totals leave out the outer edges, so those come off the size before
        // the two are compared. For an empty group just the padding counts.
        float nearMargin = axis.Near(pad), farMargin = axis.Far(pad);
        if (count > 0)
        {
            nearMargin = std::max(nearMargin, axis.Near(MarginOf(g->entries->Get(0).Get())));
            farMargin = std::max(farMargin, axis.Far(MarginOf(g->entries->Get(count - 1).Get())));
        }
        position += nearMargin;
        size -= farMargin + nearMargin;
    }
    const float available = size - g->spacing * static_cast<float>(count - 1);
    // The share tells how far every child grows from its minimum to its maximum. Totals of 100 and
    // 300 with 200 available give 0.5, so a child of 40 to 80 gets 60. Equal totals would divide
    // by zero and keep 0.
    float t = 0;
    if (childMin != childMax)
        t = Clamp((available - childMin) / (childMax - childMin), 0, 1);
    // Room beyond all maximums is split by stretch. With 360 available, a total maximum of 300 and
    // 3 shares, each share is 20, so a child of stretch 2 gets 40 more and one of stretch 0 stays
    // at its maximum.
    float extra = 0;
    if (available > childMax && stretchable > 0)
        extra = (available - childMax) / static_cast<float>(stretchable);
    float lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        GUILayoutEntry* e = g->entries->Get(i).Get();
        const ChildKind kind = KindOf(e, spaceStyle);
        const float childSize = Lerp(axis.Min(e), axis.Max(e), t) + extra * static_cast<float>(axis.Stretch(e));
        if (!kind.space)
        {
            const Edges m(MarginOf(e, kind.plain));
            const float gap = std::max(lastMargin, first ? 0.0f : axis.Near(m));
            first = false;
            position += gap;
            lastMargin = axis.Far(m);
        }
        // Only the values handed to the child are rounded. The running position keeps its
        // fraction, so errors do not pile up: three children of 33.4 from 0 land at 0, 33 and 67.
        axis.Set(e, kind, Round(position), Round(childSize));
        position += childSize + g->spacing;
    }
}
}

void GUILayoutGroup::CalcWidthBody()
{
    MeasureGroup(this, Axis{true}, childMinWidth, childMaxWidth, stretchableCountX, userSpecifiedWidth);
}
// Needs the child totals from CalcWidth, so that pass must have run before.
void GUILayoutGroup::SetHorizontalBody(float x, float width)
{
    GUILayoutEntry::SetHorizontalBody(x, width);
    // The group's own rectangle has already been stored with the given position; from here the
    // children are placed in coordinates that start at the group's corner.
    if (resetCoords)
        x = 0;
    PlaceGroup(this, Axis{true}, x, width, childMinWidth, childMaxWidth, stretchableCountX);
}
// Heights are measured after the widths are placed, because word-wrapped text and scroll groups
// depend on the width they were given.
void GUILayoutGroup::CalcHeightBody()
{
    MeasureGroup(this, Axis{false}, childMinHeight, childMaxHeight, stretchableCountY, userSpecifiedHeight);
}
void GUILayoutGroup::SetVerticalBody(float y, float height)
{
    GUILayoutEntry::SetVerticalBody(y, height);
    if (entries->Count() == 0)
        return;
    if (resetCoords)
        y = 0;
    PlaceGroup(this, Axis{false}, y, height, childMinHeight, childMaxHeight, stretchableCountY);
}
TavrecString* GUILayoutGroup::ToStringBody()
{
    // Taken before the indent is raised, so the closing brace lines up with the group's own line
    // and not with its children.
    const std::string prefix(static_cast<size_t>(std::max(indent.operator int32_t&(), 0)), ' ');
    StringRef text = tavrec::vm::corlib::Concat({tavrec::vm::String::New(prefix.c_str()), GUILayoutEntry::ToStringBody(),
                                                 u" Margins: "_managed, tavrec::vm::corlib::FormatSingle(childMinHeight),
                                                 u" {\n"_managed});
    indent += 4;
    for (int32_t i = 0; i < entries->Count(); ++i)
        text = tavrec::vm::corlib::Concat({text.Get(), entries->Get(i)->ToString(), u"\n"_managed});
    text = tavrec::vm::corlib::Concat({text.Get(), tavrec::vm::String::New(prefix.c_str()), u"}"_managed});
    indent -= 4;
    return text.Get();
}

void GUIScrollGroup::CtorBody() {}
namespace
{
// A scroll group's measuring pass along one axis: its content measured free of the sizes given to
// the group and kept as the content's own, then extra (a scroll bar's room) added, and at most 32
// reported outward where it scrolls, unless a size was given to it.
void MeasureScrollGroup(GUIScrollGroup* g, const Axis& axis, bool scrolls, float& contentMin, float& contentMax,
                        float extra)
{
    float& min = axis.Min(g);
    float& max = axis.Max(g);
    // The given sizes are set aside and zeroed because MeasureGroup would otherwise use them as a
    // floor and a limit, and the real content size would be lost.
    const float rememberedMin = min, rememberedMax = max;
    if (scrolls)
        min = max = 0;
    // The calls name the base class to run the plain group measure; the virtual ones would come
    // back to the scroll group.
    if (axis.horizontal)
        g->GUILayoutGroup::CalcWidthBody();
    else
        g->GUILayoutGroup::CalcHeightBody();
    // Kept without the bar's room, as the placing pass compares them with a client size that has
    // the bar already taken off.
    contentMin = min;
    contentMax = max;
    min += extra;
    max += extra;
    if (!scrolls)
        return;
    // Content of 500 is reported as a minimum of 32, so the group can shrink and scroll, while its
    // maximum stays 500 plus the bar. Content below 32 keeps its smaller minimum, and given sizes
    // replace both values below.
    if (min > 32)
        min = 32;
    if (rememberedMin != 0)
        min = rememberedMin;
    if (rememberedMax != 0)
    {
        max = rememberedMax;
        axis.Stretch(g) = 0;
    }
}
}

void GUIScrollGroup::CalcWidthBody()
{
    MeasureScrollGroup(this, Axis{true}, allowHorizontalScroll, calcMinWidth, calcMaxWidth, 0);
}
void GUIScrollGroup::SetHorizontalBody(float x, float width)
{
    float clientSize = width;
    // The bar takes its width and its left margin: 300 less 15 and 1 leaves 284 for the content.
    if (needsVerticalScrollbar)
        clientSize = width - verticalScrollbar->get_fixedWidth() -
                     static_cast<float>(verticalScrollbar->get_margin()->get_left());
    if (allowHorizontalScroll && clientSize < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        // The children are laid out at the full content width, although less of it shows.
        GUILayoutGroup::SetHorizontalBody(x, calcMinWidth);
        // The base call stored the content width as the group's rectangle; the visible width given
        // by the parent has to be put back.
        rect.set_width(width);
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GUILayoutGroup::SetHorizontalBody(x, clientSize);
    rect.set_width(width);
    clientWidth = clientSize;
}
void GUIScrollGroup::CalcHeightBody()
{
    // The flag is set by SetHorizontal, so this measure must follow that call or it reserves room
    // for the wrong state of the bar.
    const float bar = needsHorizontalScrollbar ? horizontalScrollbar->get_fixedHeight() +
                                                     static_cast<float>(horizontalScrollbar->get_margin()->get_top())
                                               : 0.0f;
    MeasureScrollGroup(this, Axis{false}, allowVerticalScroll, calcMinHeight, calcMaxHeight, bar);
}
void GUIScrollGroup::SetVerticalBody(float y, float height)
{
    float clientSize = height;
    if (needsHorizontalScrollbar)
        clientSize = height - (horizontalScrollbar->get_fixedHeight() +
                               static_cast<float>(horizontalScrollbar->get_margin()->get_top()));
    if (allowVerticalScroll && clientSize < calcMinHeight)
    {
        // A vertical bar is about to take room that the first layout gave to the children, so they
        // are placed again in the narrower width and measured again, since wrapped text may now be
        // taller. A width of 300 less 15 and 1 gives 284, but a content minimum of 290 raises it
        // to 290.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            clientWidth = rect.get_width() - verticalScrollbar->get_fixedWidth() -
                          static_cast<float>(verticalScrollbar->get_margin()->get_left());
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            // SetHorizontal replaces the rectangle's width with the client width, so the outer
            // width is saved across the two calls.
            const float outerWidth = rect.get_width();
            SetHorizontal(rect.get_x(), clientWidth);
            // This also refreshes calcMinHeight, which the placing below uses.
            CalcHeight();
            rect.set_width(outerWidth);
        }
        const float rememberedMin = minHeight, rememberedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GUILayoutGroup::SetVerticalBody(y, calcMinHeight);
        // The heights reported outward are restored, so only the placing itself sees the content's
        // sizes.
        minHeight = rememberedMin;
        maxHeight = rememberedMax;
        rect.set_height(height);
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GUILayoutGroup::SetVerticalBody(y, clientSize);
    rect.set_height(height);
    clientHeight = clientSize;
}

// The style is the base entry's, set by the base constructor.
void GUIWordWrapSizer::CtorBody(Ref<GUIStyle>, Ref<GUIContent> _content, ArrayRef<Ref<GUILayoutOption>> options)
{
    // The sizer measures later than it is made, so it keeps a content object of its own and is not
    // affected if the caller reuses the one passed in.
    content = New<GUIContent>(_content);
    ApplyOptions(options);
    // CalcHeight overwrites the entry's heights, so the given ones are remembered apart; otherwise
    // a second measure would take the first result for a given height. Zero means not given.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}
void GUIWordWrapSizer::CalcWidthBody()
{
    // A width of zero counts as not given and only such a width is filled in. As the results are
    // stored in the same fields, a repeated call finds them set and does not measure again.
    if (minWidth != 0 && maxWidth != 0)
        return;
    float measuredMin = 0, measuredMax = 0;
    get_style()->CalcMinMaxWidth(content, measuredMin, measuredMax);
    if (minWidth == 0)
        minWidth = measuredMin;
    if (maxWidth == 0)
        maxWidth = measuredMax;
}
void GUIWordWrapSizer::CalcHeightBody()
{
    if (forcedMinHeight != 0 && forcedMaxHeight != 0)
        return;
    // The width must already be placed, as the wrapping depends on it. With a measured height of
    // 65 and only a maximum of 100 given, the entry becomes 65 to 100.
    const float measured = get_style()->CalcHeight(content, rect.get_width());
    minHeight = forcedMinHeight == 0 ? measured : forcedMinHeight;
    maxHeight = forcedMaxHeight == 0 ? measured : forcedMaxHeight;
}
}
