// Data written under an older type tree (fields added, removed, moved, retyped) converted into
// the running class's layout, hostile trees refused, and serialized files that store their
// objects' trees read through the conversion.

#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/AssetFiles/Serialize/StoredTypeTreeRead.h"
#include "Runtime/ObjectModel/Serialize/TypeTreeBuilder.h"
#include "tests/Support/SerializeObjectProbe.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace serializetest;

namespace
{
// What a file stores of an object: its bytes and the tree they were written with.
struct Stored
{
    // Made from the same Transfer function as the bytes, so the two agree until a test damages one
    // of them.
    TypeTreeNode tree;
    std::vector<uint8_t> bytes;
};

// Takes a non-const reference because Transfer, which also reads, is not a const method. One
// Transfer function yields both the tree and the bytes, so field order and padding match.
template <class T>
Stored StoreOf(T& value)
{
    Stored stored;
    GenerateTypeTree(value, stored.tree);
    stored.bytes = WriteTransferBytes(value);
    return stored;
}

// Reads stored data into target through the conversion; false with error when it was refused.
template <class T>
bool ReadConverted(const Stored& stored, T& target, std::string& error)
{
    // The running side of the conversion is made from target itself: its tree gives the wanted
    // layout, and its own bytes, written just before the call, give the values for fields the
    // stored data lacks.
    TypeTreeNode current;
    GenerateTypeTree(target, current);
    std::vector<uint8_t> converted;
    // A refusal returns before target.Transfer runs, so target keeps what it held. The hostile
    // cases rely on this.
    if (!ConvertToCurrentLayout(stored.tree, stored.bytes.data(), stored.bytes.size(), 0, current, WriteTransferBytes(target), converted,
                                error))
        return false;
    // From here on the converted bytes are read like data written by the current class; the stored
    // tree plays no further part.
    MemoryCacheReader cacher(converted.data(), converted.size());
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitRead(cacher, 0, converted.size());
    target.Transfer(transfer);
    // The read must end exactly at the end of the converted bytes. A conversion that dropped
    // padding or wrote a field too many would show here even if the values happened to look right.
    EXPECT_EQ(transfer.GetCachedReader().End(), converted.size());
    return true;
}

// One field named "value", of any type.
template <class T>
struct Single
{
    // Value-initialized, so a number starts at zero and a vector starts empty.
    T value{};
    static const char* GetTypeString() { return "Single"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        // Pads after values narrower than four bytes, such as bool or int16_t.
        transfer.Align();
    }
};

// Writes a Single<From> and reads it as a Single<To>. Both use the type name "Single" and the
// field name "value", so only the field's type differs. A refused conversion would return a zero
// value, and the check on ReadConverted keeps such a zero from passing as a result.
template <class To, class From>
To Converted(From value)
{
    Single<From> old{value};
    Single<To> now;
    std::string error;
    EXPECT_TRUE(ReadConverted(StoreOf(old), now, error)) << error;
    return now.value;
}

// Shares the type string "Part" with PartV2, as two versions of one class would. An element takes
// 4 bytes here and 8 in PartV2, so an array of them cannot be copied as one block.
struct PartV1
{
    int32_t id = 0;
    static const char* GetTypeString() { return "Part"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
    }
};
struct PartV2
{
    // The default is deliberately not zero: it lets the test tell an element field filled with
    // zero from one left at its constructor's value.
    uint8_t kind = 9;
    int32_t id = 0;
    static const char* GetTypeString() { return "Part"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(kind);
        // Three padding bytes follow kind, which puts id at offset 4 of the element instead of
        // offset 0 as in PartV1.
        transfer.Align();
        TRANSFER(id);
    }
};

// The class as its first version stored it, and as it is now.
struct ProbeV1
{
    // Two bytes here and four in ProbeV2, so the value must be sign-extended: the test stores
    // -300.
    int16_t m_Speed = 0;
    float m_Weight = 0;
    std::string m_Title;
    // Lies between fields that both versions have. A conversion that did not step over its four
    // bytes would take the stored 99 for the element count of m_Samples.
    int32_t m_Removed = 0;
    std::vector<int16_t> m_Samples;
    std::vector<PartV1> m_Parts;
    bool m_Flag = false;
    int32_t m_Kind = 0;
    static const char* GetTypeString() { return "Probe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Speed);
        transfer.Align();
        TRANSFER(m_Weight);
        TRANSFER(m_Title);
        transfer.Align();
        TRANSFER(m_Removed);
        TRANSFER(m_Samples);
        // The samples are two bytes wide: three of them take 6 bytes after the count, so 2 bytes
        // of padding come before the count of m_Parts.
        transfer.Align();
        TRANSFER(m_Parts);
        TRANSFER(m_Flag);
        transfer.Align();
        TRANSFER(m_Kind);
    }
};
struct ProbeV2
{
    // First here but third in ProbeV1, so reading the fields in stored order would put the wrong
    // bytes into it.
    std::string m_Title;
    int32_t m_Speed = 0;
    int32_t m_Weight = 0;
    // The test overwrites this default with 17 before reading, which separates "keeps the object's
    // value" from "gets the constructor's value".
    int32_t m_Added = 42;
    std::vector<int32_t> m_Samples;
    std::vector<PartV2> m_Parts;
    int32_t m_Flag = 0;
    // Retyped to something no number converts into: it keeps its value.
    std::string m_Kind = "kept";
    static const char* GetTypeString() { return "Probe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Title);
        transfer.Align();
        TRANSFER(m_Speed);
        TRANSFER(m_Weight);
        TRANSFER(m_Added);
        TRANSFER(m_Samples);
        TRANSFER(m_Parts);
        TRANSFER(m_Flag);
        TRANSFER(m_Kind);
        transfer.Align();
    }
};

// Appends a child and returns it, so calls can be nested to build a chain downwards. The callers
// pass -1 as the size of a vector and its Array, whose length depends on the data. m_IsArray is
// left for the caller to set.
TypeTreeNode& Node(TypeTreeNode& father, const char* type, const char* name, int32_t size)
{
    TypeTreeNode& node = father.AddChild();
    node.m_Type = type;
    node.m_Name = name;
    node.m_ByteSize = size;
    return node;
}
}

TEST(StoredTypeTree, FieldsAddedRemovedMovedAndRetypedConvertByName)
{
    ProbeV1 old;
    old.m_Speed = -300;
    old.m_Weight = 7.75f;
    old.m_Title = "crate";
    old.m_Removed = 99;
    old.m_Samples = {-1, 2, 30000};
    old.m_Parts = {{5}, {6}};
    old.m_Flag = true;
    old.m_Kind = 3;
    ProbeV2 now;
    now.m_Added = 17; // the object's value before the read
    std::string error;
    ASSERT_TRUE(ReadConverted(StoreOf(old), now, error)) << error;
    EXPECT_EQ(now.m_Title, "crate");
    EXPECT_EQ(now.m_Speed, -300);
    EXPECT_EQ(now.m_Weight, 7) << "float to int truncates";
    EXPECT_EQ(now.m_Added, 17) << "a field the file lacks keeps the object's value";
    EXPECT_EQ(now.m_Samples, (std::vector<int32_t>{-1, 2, 30000}));
    ASSERT_EQ(now.m_Parts.size(), 2u);
    // The second element shows that both strides are right: its id is stored at offset 4 of the
    // element data and lands at offset 12 of the converted data, after the first 8-byte element
    // and its own padded kind.
    EXPECT_EQ(now.m_Parts[1].id, 6);
    EXPECT_EQ(now.m_Parts[0].kind, 0) << "a field new in an array element is empty";
    EXPECT_EQ(now.m_Flag, 1);
    // The stored field is the integer 3 and the current one is a string. The mismatch costs only
    // this field; the conversion as a whole still succeeds.
    EXPECT_EQ(now.m_Kind, "kept");
}

TEST(StoredTypeTree, NumbersConvertBetweenWidthsAndKindsClampingAtTheEnds)
{
    // The extra parentheses are needed because the comma between the template arguments would
    // otherwise split the macro's arguments.
    EXPECT_EQ((Converted<int32_t, int16_t>(-3)), -3);
    // Clamping, not wrapping: keeping only the low byte of 300 would give 44.
    EXPECT_EQ((Converted<uint8_t, int32_t>(300)), 255);
    EXPECT_EQ((Converted<uint8_t, int32_t>(-1)), 0);
    EXPECT_EQ((Converted<int16_t, double>(-1e300)), -32768);
    EXPECT_EQ((Converted<int32_t, float>(2.75f)), 2);
    EXPECT_EQ((Converted<int32_t, float>(-2.75f)), -2);
    // A plain C++ cast of an out-of-range float to an integer is undefined, so the conversion has
    // to compare with the limits before it casts.
    EXPECT_EQ((Converted<int32_t, float>(1e20f)), std::numeric_limits<int32_t>::max());
    EXPECT_EQ((Converted<int32_t, float>(std::nanf(""))), 0);
    // Reinterpreting the 64 bits as signed would give -1; the expected result is the largest
    // signed value.
    EXPECT_EQ((Converted<int64_t, uint64_t>(std::numeric_limits<uint64_t>::max())), std::numeric_limits<int64_t>::max());
    // The low 32 bits of 2 to the 40th are all zero, so truncation would give 0 instead of the
    // maximum.
    EXPECT_EQ((Converted<uint32_t, int64_t>(int64_t(1) << 40)), std::numeric_limits<uint32_t>::max());
    EXPECT_EQ((Converted<double, uint8_t>(200)), 200.0);
    // -16777217 is one past the range in which a float holds every integer exactly, so the nearest
    // representable value is expected.
    EXPECT_EQ((Converted<float, int32_t>(-16777217)), -16777216.0f);
    EXPECT_EQ((Converted<float, bool>(true)), 1.0f);
    EXPECT_EQ((Converted<bool, int32_t>(7)), true);
    EXPECT_EQ((Converted<bool, float>(0.0f)), false);
    // A plain cast of NaN to bool gives true in C++, so this result needs its own handling in the
    // conversion.
    EXPECT_EQ((Converted<bool, float>(std::nanf(""))), false);
}

TEST(StoredTypeTree, HostileTreesAndDataAreRefused)
{
    struct Case
    {
        // Each case spoils one thing in an otherwise valid Stored; error is a part of the message
        // that must come back, so a refusal for another reason fails the case.
        const char* what;
        std::function<void(Stored&)> damage;
        const char* error;
    };
    // When damage runs, the bytes are: 0 to 3 the leading int, 4 to 7 the array count, 8 to 19 the
    // three elements. The count cases therefore write at offset 4, low byte first: ff ff ff 7f is
    // 2147483647 and fe ff ff ff is -2. Cutting the data to 6 bytes ends it in the middle of the
    // count.
    const Case cases[] = {
        {"nested too deep",
         [](Stored& s) {
             TypeTreeNode* node = &s.tree;
             // The loop adds kMaxStoredTypeTreeDepth + 1 levels below the root, which is past the
             // limit whether or not the root itself is counted.
             for (int i = 0; i <= kMaxStoredTypeTreeDepth; ++i)
                 node = &Node(*node, "Deep", "deep", 0);
         },
         "nested deeper"},
        {"a leaf of three bytes", [](Stored& s) { s.tree.m_Children.front().m_ByteSize = 3; }, "size of 3 bytes"},
        {"an int of two bytes", [](Stored& s) { s.tree.m_Children.front().m_ByteSize = 2; }, "size of 2 bytes"},
        {"sizes that do not add up", [](Stored& s) { s.tree.m_ByteSize = 5; }, "add up"},
        {"an array without its size",
         [](Stored& s) {
             // This Array node gets its element child only. The count child that should come
             // before it is left out, so a reader could not know how many elements follow.
             TypeTreeNode& array = Node(Node(s.tree, "vector", "list", -1), "Array", "Array", -1);
             array.m_IsArray = 1;
             Node(array, "int", "data", 4);
         },
         "size and one element"},
        {"a huge count", [](Stored& s) { std::memcpy(&s.bytes[4], "\xff\xff\xff\x7f", 4); }, "claims 2147483647 elements"},
        {"a negative count", [](Stored& s) { std::memcpy(&s.bytes[4], "\xfe\xff\xff\xff", 4); }, "claims -2 elements"},
        {"data cut short", [](Stored& s) { s.bytes.resize(6); }, "shorter than its type tree"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Single<std::vector<int32_t>> old;
        old.value = {1, 2, 3};
        Stored stored = StoreOf(old);
        // A leading int, so that the damaged cases have a plain leaf to work on.
        TypeTreeNode& first = *stored.tree.m_Children.emplace(stored.tree.m_Children.begin());
        // Emplacing into the child list bypasses AddChild, so the link to the father is set by
        // hand.
        first.m_Father = &stored.tree;
        first.m_Type = "int";
        first.m_Name = "first";
        first.m_ByteSize = 4;
        // Four zero bytes for the new leading int keep the data in step with the tree. Without
        // them the first element would be taken for the count, and a case could be refused for the
        // wrong reason.
        stored.bytes.insert(stored.bytes.begin(), 4, 0);
        c.damage(stored);
        Single<std::vector<int32_t>> now;
        // A value the stored data does not contain, so even a partial read into the target would
        // be noticed.
        now.value = {9};
        std::string error;
        EXPECT_FALSE(ReadConverted(stored, now, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(now.value, std::vector<int32_t>{9}) << "nothing was read";
    }
}

namespace
{
// An element whose least size counts its nested list as its count alone: 4 + 4 bytes.
struct PartWithList
{
    int32_t id = 0;
    std::vector<int32_t> values;
    static const char* GetTypeString() { return "PartWithList"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(values);
    }
    // Lets whole vectors of parts be compared with EXPECT_EQ.
    bool operator==(const PartWithList&) const = default;
};
}

// A count is held against the bytes left, divided by the least an element can take. After the
// outer count 16 bytes remain: 2 parts of 8 bytes fit exactly, while 3 would need 24.
TEST(StoredTypeTree, ArrayCountsAreBoundedByTheLeastSizeOfTheirElements)
{
    // One stored part (id 7, no values) and 8 zero bytes after it: room for exactly one more
    // part of least size, never for two.
    struct Case
    {
        int32_t count;
        const char* error; // null: converts
    };
    const Case cases[] = {{2, nullptr}, {3, "claims 3 elements"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.count);
        Single<std::vector<PartWithList>> old;
        old.value = {{7, {}}};
        Stored stored = StoreOf(old);
        // 4 bytes for the outer count, 4 for id and 4 for the empty inner count.
        ASSERT_EQ(stored.bytes.size(), 12u);
        stored.bytes.insert(stored.bytes.end(), 8, 0);
        // The outer count is at offset 0 because the vector is the only field of Single.
        std::memcpy(stored.bytes.data(), &c.count, 4);
        Single<std::vector<PartWithList>> now;
        std::string error;
        const bool converted = ReadConverted(stored, now, error);
        if (c.error == nullptr)
        {
            EXPECT_TRUE(converted) << error;
            // The second part is read from the added zeros: id 0 and a nested count of 0.
            EXPECT_EQ(now.value, (std::vector<PartWithList>{{7, {}}, {0, {}}}));
        }
        else
        {
            EXPECT_FALSE(converted);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

namespace
{
// SerializeProbe as an older build wrote it: a narrower speed, a field since removed, no weak
// reference.
struct SerializeProbeV1
{
    int16_t m_Speed = 0;
    std::string m_Title;
    // Sits between two fields that SerializeProbe still has, so its four bytes must be skipped for
    // m_Strong to be read from the right place.
    float m_Removed = 0;
    ProbeReference m_Strong;
    static const char* GetTypeString() { return "SerializeProbe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Speed);
        transfer.Align();
        TRANSFER(m_Title);
        transfer.Align();
        TRANSFER(m_Removed);
        TRANSFER(m_Strong);
    }
};

struct PathTranslation : ScopedReferenceTranslation
{
    // Maps an instance ID to file 0 and a path ID 1000 lower, and back: 1002 is stored as path 2
    // and read as 1002. The file ID is ignored on the way back.
    PathTranslation()
        : ScopedReferenceTranslation([](int32_t instanceID, int32_t& fileID,
                                        int32_t& pathID) { fileID = 0, pathID = instanceID - 1000; },
                                     [](int32_t, int32_t pathID) { return 1000 + pathID; })
    {
    }
};

// Both bytes and block live in the caller, so the pointers handed to InitFromMemory stay valid
// while the caller goes on to read objects from the file.
bool OpenInMemory(SerializedFile& file, std::vector<uint8_t>& bytes, uint8_t*& block)
{
    block = bytes.data();
    return file.InitFromMemory("stored trees", &block, bytes.size(), 0, 0);
}
}

TEST(StoredTypeTreeFile, ObjectsWrittenWithAnOlderLayoutAreConvertedOnRead)
{
    StartSerializationRuntime();
    // Declared before the writes and kept to the end of the test, because both the writing and the
    // reading of references below need the mapping.
    PathTranslation translation;
    SerializeProbeV1 old;
    old.m_Speed = 1234;
    old.m_Title = "old";
    old.m_Removed = 1.5f;
    old.m_Strong.instanceID = 1002;
    SerializedFileWriter writer;
    // Old bytes are stored under the current class's ID, so the read creates a SerializeProbe, and
    // only the tree stored with them tells that their layout differs.
    writer.AddObjectBytes(1, SerializeProbe::kClassID, WriteTransferBytes(old, kTransferFileReferences));
    TypeTreeNode oldTree;
    GenerateTypeTree(old, oldTree);
    writer.AddStoredTypeTree(1, oldTree);
    // Written with the class's own tree: read as any object.
    SerializeProbe* current = CreateObjectFromCode<SerializeProbe>();
    // Does not fit in 16 bits, so it could not survive being read with the older layout's speed
    // field.
    current->m_Speed = 70000;
    current->m_Title = "current";
    writer.AddEngineObjectWithTypeTree(2, *current, kTransferFileReferences);
    // Deleted before Build, so the file cannot depend on the live object.
    Object::DeleteObject(current);
    std::vector<uint8_t> bytes = writer.Build();

    SerializedFile file;
    uint8_t* block = nullptr;
    ASSERT_TRUE(OpenInMemory(file, bytes, block));
    ASSERT_NE(file.GetStoredTypeTree(1), nullptr);
    // No object 3 was added, so there is no tree to find.
    EXPECT_EQ(file.GetStoredTypeTree(3), nullptr);
    // Starts after the file was opened: the check for zero entries below covers the first read
    // alone and requires the conversion to be silent.
    ovrintest::LogCapture log;
    Object* object = nullptr;
    file.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
    auto* probe = ObjectCast<SerializeProbe>(object);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->m_Speed, 1234);
    EXPECT_EQ(probe->m_Title, "old");
    EXPECT_EQ(probe->m_Strong.instanceID, 1002);
    // The older layout has no such field, so it stays at the new object's value.
    EXPECT_EQ(probe->m_Weak.instanceID, 0);
    EXPECT_EQ(log.EntryCount(), 0u) << (log.EntryCount() != 0 ? log.Entries()[0].message : "");
    Object* second = nullptr;
    file.ReadObject(2, 0, kCreateObjectDefault, true, nullptr, second);
    ASSERT_NE(ObjectCast<SerializeProbe>(second), nullptr);
    EXPECT_EQ(ObjectCast<SerializeProbe>(second)->m_Speed, 70000);
    EXPECT_EQ(ObjectCast<SerializeProbe>(second)->m_Title, "current");
    Object::DeleteObject(object);
    Object::DeleteObject(second);
}

TEST(StoredTypeTreeFile, AFileWhoseStoredTreeCannotDriveAReadIsRefused)
{
    StartSerializationRuntime();
    SerializeProbeV1 old;
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, SerializeProbe::kClassID, WriteTransferBytes(old));
    TypeTreeNode tree;
    GenerateTypeTree(old, tree);
    // The first child is m_Speed, a 16-bit integer whose size must be 2.
    tree.m_Children.front().m_ByteSize = 3;
    writer.AddStoredTypeTree(1, tree);
    std::vector<uint8_t> bytes = writer.Build();
    // Must be in place before the file is opened, since the refusal happens on opening, before any
    // object is read.
    ovrintest::LogCapture log;
    SerializedFile file;
    uint8_t* block = nullptr;
    EXPECT_FALSE(OpenInMemory(file, bytes, block));
    // Two messages are expected: the exact reason, naming the node and its type, and the one that
    // calls the file corrupted.
    EXPECT_TRUE(log.HasMessageContaining("A stored type tree is refused: the type tree's node 'm_Speed' (SInt16) has a size of 3 bytes."));
    EXPECT_TRUE(log.HasMessageContaining("because it is corrupted"));
}
