/*
 * Runs the script serialization passes over memory buffers and builds the managed objects they
 * work on. A global test environment starts the runtime and installs the test classes before any
 * test. Writing, reading and describing each set up their own transfer and hand it to
 * TransferScriptInstance with the cache slot of the instance's class, so the passes over one class
 * share one slot. Type trees and command lists are turned into indented text for comparison. The
 * filled test object also registers wrappers in the shared table, and tests rely on their IDs.
 */
#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/ObjectModel/Serialize/BinaryReadTransfer.h"
#include "Runtime/ObjectModel/Serialize/BinaryWriteTransfer.h"
#include "Runtime/ObjectModel/Serialize/CacherRead.h"
#include "Runtime/ObjectModel/Serialize/CacherWrite.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "libtavrec/vm/Runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

using namespace scripttest;
using ovrinengine::Bounds, ovrinengine::Color, ovrinengine::Color32, ovrinengine::LayerMask, ovrinengine::Matrix4x4,
    ovrinengine::Quaternion, ovrinengine::Rect, ovrinengine::Vector2, ovrinengine::Vector3, ovrinengine::Vector4;

namespace ovrintest
{
namespace
{
// Google Test owns the instance registered below and calls SetUp before the first test. The order
// inside matters: the runtime has to be up before the last step asks for the classes and the image
// of the test assembly.
class ScriptRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        Runtime::ExpectAssemblies({"ScriptTest"});
        InstallTestScriptSerialization();
    }
};
::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment);

// An empty list gives an array of length 0, not null; the two are different cases for a
// serializer.
template <class E>
ArrayOf<E>* ArrayOfValues(std::initializer_list<E> values)
{
    auto array = ArrayOf<E>::New(int32_t(values.size()));
    int32_t i = 0;
    for (const E& value : values)
        array->Data()[i++] = value;
    return array;
}

// The capacity must be at least the number of values, since the loop stores without a check. It is
// given apart from the count so that the backing array can be longer than the List: three values
// with capacity 16 give _size 3 and 13 spare slots. The count relies on a new List starting with
// _size 0.
template <class E>
List<E>* ListOfValues(std::initializer_list<E> values, int32_t capacity)
{
    auto list = New<List<E>>();
    list->_items = ArrayOf<E>::New(capacity);
    for (const E& value : values)
        list->_items->Data()[list->_size++] = value;
    return list;
}

Stats* NewStats(float speed, int32_t level, Texture2D* icon)
{
    auto stats = New<Stats>();
    stats->speed = speed;
    stats->level = level;
    stats->icon = icon;
    return stats;
}
}

ovrinengine::RectOffset* NewRectOffset(const RectOffset& value)
{
    // The new wrapper already has its native half, so the value is copied into it and the pointer
    // stays as it is.
    auto offset = New<ovrinengine::RectOffset>();
    *offset->m_Ptr = value;
    return offset;
}

// A style whose values tell its members apart: the normal state's background and the font are
// the given instance IDs, each state's text colour counts up from its index.
ovrinengine::GUIStyle* NewStyle(const char* name, int32_t background, int32_t font)
{
    // Only the native half is filled. Members of the wrapper itself, such as m_FontInternal, keep
    // what construction gave them.
    auto style = New<ovrinengine::GUIStyle>();
    GUIStyle& native = *style->m_Ptr;
    native.m_Name = name;
    native.m_States[GUIStyle::kNormal].m_Background.SetInstanceID(background);
    for (int state = 0; state < GUIStyle::kStateCount; ++state)
        native.m_States[state].m_TextColor = ColorRGBAf(float(state), 0.5f, 0.25f, 1);
    native.m_Border = {1, 2, 3, 4};
    native.m_Margin = {5, 6, 7, 8};
    native.m_Padding = {9, 10, 11, 12};
    native.m_Overflow = {-1, -2, -3, -4};
    native.m_Font.SetInstanceID(font);
    native.m_FontSize = 14;
    native.m_FontStyle = 1;
    native.m_Alignment = 4;
    native.m_WordWrap = true;
    native.m_RichText = false;
    native.m_TextClipping = 1;
    native.m_ImagePosition = 2;
    native.m_ContentOffset = {1.5f, -2.5f};
    native.m_FixedWidth = 100;
    native.m_FixedHeight = 20;
    native.m_StretchWidth = false;
    native.m_StretchHeight = true;
    return style;
}

// Creates the slot on first use and never erases it, so the pointer stays valid for the rest of
// the run. The lock covers the map alone, not what callers do with the slot afterwards.
ScriptCommandCacheSlot* CommandCacheOf(TavrecClass* klass)
{
    static std::mutex mutex;
    static std::unordered_map<TavrecClass*, std::unique_ptr<ScriptCommandCacheSlot>> slots;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<ScriptCommandCacheSlot>& slot = slots[klass];
    if (slot == nullptr)
        slot = std::make_unique<ScriptCommandCacheSlot>(nullptr);
    return slot.get();
}

std::vector<uint8_t> WriteScript(TavrecObjectHeader* instance, uint32_t options)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(options);
    transfer.GetCachedWriter().InitWrite(cacher);
    TransferScriptInstance(transfer, instance, instance->klass, CommandCacheOf(instance->klass));
    // Has to come after the transfer and before the bytes are used, as the cached writer may still
    // hold output until then.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// The instance is filled in place, so a false answer can leave it partly changed.
bool ReadScript(const std::vector<uint8_t>& bytes, TavrecObjectHeader* instance, uint32_t options, size_t* end, size_t rangeSize)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    BinaryReadTransfer transfer(options);
    CachedReader& reader = transfer.GetCachedReader();
    // Clips the range to the buffer: the default SIZE_MAX becomes the full size, while a rangeSize
    // of 10 on 16 bytes lets the reader see the first 10.
    reader.InitRead(cacher, 0, std::min(rangeSize, bytes.size()));
    TransferScriptInstance(transfer, instance, instance->klass, CommandCacheOf(instance->klass));
    // Taken before End is called, so the answer is the state the field reads left behind.
    const bool sound = !reader.IsCorrupt();
    const size_t stopped = reader.End();
    if (end != nullptr)
        *end = stopped;
    return sound;
}

// The fields become children of a root node named Base, which is why the transfer runs between
// BeginField and EndField.
TypeTreeNode DescribeScript(TavrecObjectHeader* instance)
{
    TypeTreeNode root;
    TypeTreeBuilder builder(root, 0, nullptr, 0);
    builder.BeginField("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance(builder, instance, instance->klass, CommandCacheOf(instance->klass));
    builder.EndField();
    return root;
}

std::string DumpTypeTree(const TypeTreeNode& node)
{
    std::string out;
    // A local struct rather than a lambda because Walk calls itself.
    struct Walker
    {
        std::string& out;
        void Walk(const TypeTreeNode& n, int depth)
        {
            // The fixed buffer takes just the numbers and marks; type and field names can be of
            // any length and are appended as strings. A four-byte int named level at depth 1, with
            // no flags and version 1, prints as "  int level 4 0x0".
            char line[96];
            std::snprintf(line, sizeof line, " %d 0x%x%s%s\n", n.m_ByteSize, n.m_MetaFlags, n.m_IsArray ? " array" : "",
                          n.m_Version != 1 ? (" v" + std::to_string(n.m_Version)).c_str() : "");
            out += std::string(size_t(depth) * 2, ' ') + n.m_Type + " " + n.m_Name + line;
            for (const TypeTreeNode& child : n.m_Children)
                Walk(child, depth + 1);
        }
    } walker{out};
    walker.Walk(node, 0);
    return out;
}

// Rebuilds the nesting from a flat list, in which a group is followed by its contents and
// nestedCount says how many commands those are, deeper ones included.
std::string DescribeCommandList(TavrecClass* klass, SerializationCommandKey key)
{
    bool given = false;
    const SerializationCommandList* list = SerializationCommandCache::GetList(CommandCacheOf(klass), klass, key, given);
    std::string out;
    // One entry per group still open, innermost last: the number of its commands yet to come. The
    // size of this stack is the indentation.
    std::vector<uint32_t> open;
    for (const SerializationCommand& command : list->commands)
    {
        out += std::string(open.size() * 2, ' ');
        out += command.method != nullptr ? std::string(command.before ? "(before)" : "(after)") : std::string(command.field.name);
        out += "\n";
        // Counts this command against each group around it before its own group is pushed, so a
        // group is part of its parents but not of itself.
        for (uint32_t& left : open)
            --left;
        // A loop, since one command can end several groups. With an outer group of 3 holding a, a
        // group g of 1, and b inside g, the outer count goes 3, 2, 1; b then takes both counts to
        // 0 and both are popped.
        while (!open.empty() && open.back() == 0)
            open.pop_back();
        if (command.field.nestedCount != 0)
            open.push_back(command.field.nestedCount);
    }
    return out;
}

Everything* NewFilledEverything()
{
    // Each call registers new wrappers under 7, 8 and 9 in place of earlier ones. An object filled
    // by an earlier call keeps its old wrappers, which lookups no longer return.
    auto* texture7 = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 7));
    auto* texture8 = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 8));
    auto* partner = static_cast<Everything*>(RegisterTestWrapper(ClassOf<Everything>(), 9));
    auto e = New<Everything>();
    e->flag = true;
    e->byteValue = 200;
    e->sbyteValue = -5;
    e->intValue = -123456;
    e->floatValue = 2.5f;
    e->doubleValue = -0.125;
    // The accented letter takes two bytes in UTF-8, so the text has five characters but six bytes,
    // and a mix-up of the two lengths shows.
    e->text = String::New("h\xc3\xa9llo");
    e->position = {1, 2, 3};
    e->offset = {4, 5};
    e->tint4 = {6, 7, 8, 9};
    e->area = {10, 11, 12, 13};
    e->rotation = {0, 0, 0, 1};
    // Treats the matrix as sixteen floats in a row from m00, stored column by column. Row 1,
    // column 2 lands at index 9 with the value 6, so swapping rows and columns changes the result.
    float* matrix = &e->matrix.m00;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            matrix[column * 4 + row] = float(row * 4 + column);
    e->bounds = {{1, 2, 3}, {4, 5, 6}};
    e->color = {0.5f, 0.25f, 1, 0};
    e->color32 = {1, 2, 3, 4};
    e->mask = {0x55};
    e->byteKind = ByteKind::High;
    e->intKind = IntKind::Far;
    e->longKind = LongKind::Huge;
    e->texture = texture7;
    e->partner = partner;
    e->stats = NewStats(4.5f, 7, texture8);
    e->spot = {-1, 9};
    e->flags = ArrayOfValues<bool>({true, false, true});
    e->bytes = ArrayOfValues<uint8_t>({1, 2, 3, 4, 5});
    e->sbytes = ArrayOfValues<int8_t>({-1});
    e->ints = ArrayOfValues<int32_t>({1, -2});
    e->floats = ArrayOfValues<float>({0.5f});
    e->doubles = ArrayOfValues<double>({1.5, -2});
    e->texts = ArrayOfValues<Ref<TavrecString>>({String::New("a"), String::New("bc")});
    e->positions = ArrayOfValues<Vector3>({{1, 2, 3}});
    e->offsets = ArrayOfValues<Vector2>({});
    e->areas = ArrayOfValues<Rect>({{1, 2, 3, 4}});
    e->rotations = ArrayOfValues<Quaternion>({{0, 0, 1, 0}});
    // Numbered in memory order from 100, so no element equals one of the single matrix above.
    e->matrices = ArrayOf<Matrix4x4>::New(1);
    float* element = &e->matrices->Data()[0].m00;
    for (int i = 0; i < 16; ++i)
        element[i] = float(100 + i);
    e->boundsList = ArrayOfValues<Bounds>({{{1, 2, 3}, {4, 5, 6}}});
    e->colors = ArrayOfValues<Color>({{1, 0, 0, 1}});
    e->colors32 = ArrayOfValues<Color32>({{9, 8, 7, 6}});
    e->masks = ArrayOfValues<LayerMask>({{3}});
    e->byteKinds = ArrayOfValues<ByteKind>({ByteKind::Low, ByteKind::High});
    e->intKinds = ArrayOfValues<IntKind>({IntKind::First});
    e->textures = ArrayOfValues<Ref<Texture2D>>({texture7, nullptr});
    e->statsArray = ArrayOfValues<Ref<Stats>>({NewStats(1, 2, nullptr), nullptr});
    e->spots = ArrayOfValues<Spot>({{5, 6}});
    // Spare capacity on purpose: the 13 slots past _size are not part of the List's contents.
    e->intList = ListOfValues<int32_t>({10, 20, 30}, 16);
    e->shortList = ListOfValues<int16_t>({-1, 2, -3}, 4);
    e->ushortList = ListOfValues<uint16_t>({65535}, 1);
    e->textList = ListOfValues<Ref<TavrecString>>({String::New("x")}, 2);
    e->textureList = ListOfValues<Ref<Texture2D>>({texture8}, 1);
    e->curve = New<ovrinengine::AnimationCurve>();
    e->curve->m_Ptr->AddKey(Keyframe(0.5f, 2));
    e->curve->m_Ptr->AddKey(Keyframe(1, -1));
    e->gradient = New<ovrinengine::Gradient>();
    const ColorRGBA32 keys[3] = {ColorRGBA32(10, 20, 30, 40), ColorRGBA32(50, 60, 70, 80), ColorRGBA32(90, 100, 110, 120)};
    // Both ends of the uint16_t range and an uneven time between them.
    const uint16_t times[3] = {0, 1000, 65535};
    e->gradient->m_Ptr->SetColorKeys(keys, times, 3);
    e->padding = NewRectOffset({1, -2, 3, 4});
    e->style = NewStyle("box", 7, 8);
    e->paddings = ArrayOfValues<Ref<ovrinengine::RectOffset>>({NewRectOffset({5, 6, 7, 8}), nullptr});
    e->styles = ListOfValues<Ref<ovrinengine::GUIStyle>>({NewStyle("", 0, 0)}, 2);
    e->marked = 77;
    e->hidden = 1;
    e->initOnly = 2;
    e->notSerialized = 3;
    e->shortValue = 4;
    e->charValue = u'c';
    e->uintValue = 5;
    e->longValue = 6;
    e->ulongValue = 7;
    e->shorts = ArrayOfValues<int16_t>({1});
    e->plain = New<Plain>();
    // statsList is left null; the remap tests depend on that to tell a pass with write-back from
    // one without.
    return e;
}
}
