// The in-place reads of a game object's and a transform's stored form against their transfers: the
// same objects from the same bytes at any stream position, and a form that does not fill its bytes
// exactly refused with the object left as it was.

#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/ObjectModel/Serialize/StoredFormReader.h"
#include "tests/ObjectModel/SerializeTestSupport.h"
#include "tests/Support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using serializetest::ScopedReferenceTranslation;

namespace
{
// Instance ID 1000 × file ID + path ID stands for (file ID, path ID), both ways.
struct ThousandsTranslation : ScopedReferenceTranslation
{
    ThousandsTranslation()
        : ScopedReferenceTranslation(
              [](int32_t instanceID, int32_t& fileID, int32_t& pathID)
              {
                  fileID = instanceID / 1000;
                  pathID = instanceID % 1000;
              },
              [](int32_t fileID, int32_t pathID) { return 1000 * fileID + pathID; })
    {
    }
};

// The object's form as written at stream position at (strings are aligned to the stream).
std::vector<uint8_t> Stored(Object& object, size_t at = 0)
{
    std::vector<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer(kTransferFileReferences);
    transfer.GetCachedWriter().InitWrite(cacher);
    for (size_t i = 0; i < at; ++i)
    {
        uint8_t filler = 0xEE;
        transfer.Transfer(filler, "filler");
    }
    object.VirtualTransfer(transfer);
    transfer.GetCachedWriter().CompleteWriting();
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
}

// The form read by the transfer from a stream whose first `at` bytes are another object's.
void ReadThroughTransfer(Object& object, const std::vector<uint8_t>& form, size_t at)
{
    std::vector<uint8_t> stream(at, 0xEE);
    stream.insert(stream.end(), form.begin(), form.end());
    MemoryCacheReader cacher(stream.data(), stream.size());
    BinaryReadTransfer transfer(kTransferFileReferences);
    transfer.GetCachedReader().InitRead(cacher, at, form.size());
    object.VirtualTransfer(transfer);
    EXPECT_EQ(transfer.GetCachedReader().End(), stream.size()) << "the transfer reads the whole form";
}

bool ReadInPlace(Object& object, const std::vector<uint8_t>& form, size_t at)
{
    const StoredFormRead read = FindStoredFormRead(object.GetClassID());
    EXPECT_NE(read, nullptr);
    StoredFormReader reader(form.data(), form.size(), at, LocalReferenceTable{}, nullptr, kTransferFileReferences);
    return read != nullptr && read(object, reader);
}

template <class T>
T& Made()
{
    return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
}

// The form written at stream positions 0 to 3 (a name's alignment follows the stream) read both
// ways there, compared by what each object stores again.
template <class T>
void ExpectInPlaceReadAsTransfer(const std::function<std::vector<uint8_t>(size_t at)>& formAt, const char* what)
{
    for (size_t at = 0; at < 4; ++at)
    {
        SCOPED_TRACE(std::string(what) + " at stream position " + std::to_string(at));
        const std::vector<uint8_t> form = formAt(at);
        T& inPlace = Made<T>();
        T& transferred = Made<T>();
        ASSERT_TRUE(ReadInPlace(inPlace, form, at));
        ReadThroughTransfer(transferred, form, at);
        EXPECT_EQ(Stored(inPlace), Stored(transferred));
        if constexpr (std::is_same_v<T, GameObject>)
        {
            EXPECT_STREQ(inPlace.GetName(), transferred.GetName());
            EXPECT_EQ(inPlace.GetComponentCount(), transferred.GetComponentCount());
        }
        else
        {
            EXPECT_EQ(inPlace.GetChildrenCount(), transferred.GetChildrenCount());
            EXPECT_EQ(inPlace.GetParentInstanceID(), transferred.GetParentInstanceID());
        }
        Object::DeleteObject(&inPlace);
        Object::DeleteObject(&transferred);
    }
}

// Every cut of the form, the form with a byte more and the edits given: refused, and the object
// stores what a fresh one does.
template <class T>
void ExpectRefused(const std::vector<uint8_t>& form, const std::vector<std::pair<size_t, int32_t>>& countEdits)
{
    std::vector<std::vector<uint8_t>> refused;
    for (size_t size = 0; size < form.size(); ++size)
        refused.emplace_back(form.begin(), form.begin() + std::ptrdiff_t(size));
    refused.push_back(form);
    refused.back().push_back(0);
    for (const auto& [offset, count] : countEdits)
    {
        refused.push_back(form);
        std::memcpy(refused.back().data() + offset, &count, sizeof count);
    }
    T& fresh = Made<T>();
    const std::vector<uint8_t> freshForm = Stored(fresh);
    for (const std::vector<uint8_t>& bytes : refused)
    {
        SCOPED_TRACE("form of " + std::to_string(bytes.size()) + " bytes");
        T& object = Made<T>();
        EXPECT_FALSE(ReadInPlace(object, bytes, 0));
        EXPECT_EQ(Stored(object), freshForm) << "left as it was";
        Object::DeleteObject(&object);
    }
    Object::DeleteObject(&fresh);
}

class StoredFormReadTest : public ::testing::Test
{
protected:
    void SetUp() override { ovrintest::StartEngineForTests(); }

    // A stored game object of the given name and component references (class ID, instance ID).
    std::vector<uint8_t> GameObjectForm(const char* name, const std::vector<std::pair<int32_t, int32_t>>& components,
                                        bool active, size_t at = 0)
    {
        // The list as stored: a count, then class ID and (file ID, path ID) each.
        std::vector<uint8_t> bytes;
        auto append = [&bytes](int32_t value)
        {
            const auto* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + sizeof value);
        };
        append(int32_t(components.size()));
        for (const auto& [classID, instanceID] : components)
        {
            append(classID);
            append(instanceID / 1000);
            append(instanceID % 1000);
        }
        GameObject& gameObject = Made<GameObject>();
        gameObject.SetName(name);
        gameObject.SetLayer(9);
        gameObject.SetTag(5);
        gameObject.SetActive(active);
        // The rest of the form after the game object's own (empty) component list; the list above
        // is 4 bytes and a multiple of 4 more, so the name keeps its alignment.
        const std::vector<uint8_t> rest = Stored(gameObject, at);
        Object::DeleteObject(&gameObject);
        bytes.insert(bytes.end(), rest.begin() + sizeof(int32_t), rest.end());
        return bytes;
    }

    ThousandsTranslation translation;
};
}

TEST_F(StoredFormReadTest, GameObjectsReadInPlaceAsTheirTransferReadsThem)
{
    const struct
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> components;
        bool active;
    } cases[] = {
        {"", {}, true},
        {"a", {{4, 2}}, false},
        {"ab", {{4, 2}, {114, 3}}, true},
        {"abc", {{4, 2}, {114, 2005}, {20, 7}}, true},
        {"abcd", {{4, 2}}, true},
        {"Object 12345", {{224, 4}}, false},
    };
    for (const auto& entry : cases)
        ExpectInPlaceReadAsTransfer<GameObject>(
            [&](size_t at) { return GameObjectForm(entry.name, entry.components, entry.active, at); }, entry.name);
}

TEST_F(StoredFormReadTest, TransformsReadInPlaceAsTheirTransferReadsThem)
{
    for (int children : {0, 1, 5})
    {
        Transform& transform = Made<Transform>();
        transform.SetLocalPosition(Vector3f(1.5f, -2.0f, 3.25f));
        transform.SetLocalRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
        transform.SetLocalScale(Vector3f(2.0f, 2.0f, -1.0f));
        Transform::TransformList& list = transform.GetChildrenInternal();
        for (int i = 0; i < children; ++i)
        {
            LazyRef<Transform> child;
            child.SetInstanceID(i == 2 ? 3004 : 10 + i);
            list.PushBack(child);
        }
        transform.ChildrenChangedFrom(0);
        ExpectInPlaceReadAsTransfer<Transform>([&](size_t at) { return Stored(transform, at); },
                                               (std::to_string(children) + " children").c_str());
        list.Clear();
        Object::DeleteObject(&transform);
    }
}

TEST_F(StoredFormReadTest, AFormThatDoesNotFillItsBytesExactlyIsRefused)
{
    // A game object's form starts with its component count; its name's length follows the two
    // components (24 bytes) and the layer. A transform's child count follows its game object
    // (8 bytes) and its local values (40).
    const std::vector<uint8_t> gameObject = GameObjectForm("name", {{4, 2}, {114, 3}}, true);
    ExpectRefused<GameObject>(gameObject, {{0, 3}, {0, -1}, {0, 0x7FFFFFFF}, {32, -2}, {32, 1000}});
    Transform& transform = Made<Transform>();
    LazyRef<Transform> child;
    child.SetInstanceID(12);
    transform.GetChildrenInternal().PushBack(child);
    transform.ChildrenChangedFrom(0);
    const std::vector<uint8_t> form = Stored(transform);
    transform.GetChildrenInternal().Clear();
    Object::DeleteObject(&transform);
    ExpectRefused<Transform>(form, {{48, 2}, {48, -1}, {48, 0x20000000}});
}
