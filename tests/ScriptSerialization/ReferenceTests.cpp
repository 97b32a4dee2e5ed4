// Object references in script fields: through the persistent manager's file tables, checked
// against the field's class, and remapped with and without write-back.

#include "tests/ScriptSerialization/ScriptSerializationTestSupport.h"

#include "Runtime/AssetFiles/Persistent/PersistentManager.h"
#include "Runtime/ObjectModel/Serialize/PPtrRemapTransfer.h"
#include "Runtime/ObjectModel/Serialize/TransferFlags.h"
#include "Runtime/ObjectModel/Threads/RuntimeInitialize.h"
#include "Runtime/ObjectModel/Threads/Thread.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

#include <gtest/gtest.h>

#include <map>

using namespace scripttest;

namespace ovrintest
{
namespace
{
// Maps listed IDs, keeps the others, and records what it saw.
class MappingFunctor : public GenerateIDFunctor
{
public:
    // An ID absent from this map comes back unchanged, so a test lists just the IDs it wants to
    // move.
    std::map<int32_t, int32_t> mapping;
    // One entry per call in call order, repeats and zeros included, so a test can compare the
    // whole visit order.
    std::vector<std::pair<int32_t, uint32_t>> seen;
    int32_t MapInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Recorded before the lookup, so the list holds the IDs the fields had, not the ones they
        // were mapped to.
        seen.emplace_back(instanceID, metaFlags);
        auto found = mapping.find(instanceID);
        return found != mapping.end() ? found->second : instanceID;
    }
};

// Runs one remap pass over the instance through the same per-class cache slot as the read and
// write helpers. The transfer gets the functor by address, so the functor has to live until the
// pass ends.
void Remap(TavrecObjectHeader* instance, GenerateIDFunctor& functor, bool writeBack)
{
    PPtrRemapTransfer transfer(0, writeBack);
    transfer.SetFunctor(&functor);
    TransferScriptInstance(transfer, instance, instance->klass, CommandCacheOf(instance->klass));
    EXPECT_EQ(transfer.GetMetaFlags(), 0u) << "every push was popped";
}

int32_t InstanceIDOf(TavrecObjectHeader* wrapper)
{
    return wrapper != nullptr ? static_cast<scripttest::Object*>(wrapper)->instanceID : 0;
}
}

TEST(ScriptFieldReferences, AFieldNamingAnObjectOfAnotherFileResolvesThroughThePersistentManager)
{
    RecordMainThreadID();
    RunRuntimeInitEntries();
    TemporaryFolder folder;
    SerializedFileWriter level;
    // The level's only external, which is why the reference is stored with file index 1 below.
    level.AddExternal({folder.File("shared.assets"), 0, {}});
    ASSERT_TRUE(level.WriteToFile(folder.File("level.assets")));
    PersistentManager manager(2);
    ASSERT_NE(manager.GetSerializedFileOfPath(folder.File("level.assets")), nullptr);
    const int32_t levelIndex = manager.PathToFileIndex(folder.File("level.assets"), false);
    const int32_t sharedTexture = manager.InstanceIDFromPathAndLocalID(folder.File("shared.assets"), 7);
    ASSERT_NE(sharedTexture, 0);
    Texture2D* wrapper = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), sharedTexture));

    auto script = New<DerivedScript>();
    script->texture = wrapper;
    // The level stays active for both the write and the read: the pair (1, 7) has a meaning only
    // relative to its external list. The matching pop comes after the copy is checked.
    manager.PushActiveFile(levelIndex);
    const std::vector<uint8_t> bytes = WriteScript(script, kTransferFileReferences);
    // baseValue, ownValue, then the reference as the level file names it: external 1, local ID 7.
    ASSERT_EQ(bytes.size(), 16u);
    int32_t stored[2];
    // Skips two four-byte fields. The bytes are copied out because a byte buffer promises no
    // alignment for int32_t.
    std::memcpy(stored, bytes.data() + 8, sizeof stored);
    EXPECT_EQ(stored[0], 1);
    EXPECT_EQ(stored[1], 7);

    auto copy = New<DerivedScript>();
    EXPECT_TRUE(ReadScript(bytes, copy, kTransferFileReferences));
    // Pointer equality works because the pair leads back to the same instance ID, under which this
    // very wrapper is registered.
    EXPECT_EQ(copy->texture.Get(), wrapper);
    manager.PopActiveFile();
    ForgetTestWrapper(sharedTexture);
}

TEST(ScriptFieldReferences, AStoredReferenceToAnObjectOfTheWrongClassBecomesNullWithALogLine)
{
    RegisterTestWrapper(ClassOf<scripttest::Material>(), 31);
    auto script = New<DerivedScript>();
    std::vector<uint8_t> bytes(16, 0);
    // Without kTransferFileReferences the pair starts with the instance ID itself, here 31, which
    // is registered as a Material.
    const int32_t reference[2] = {31, 0};
    std::memcpy(bytes.data() + 8, reference, sizeof reference);
    // The field starts with a valid texture, so the null found after the read was put there by the
    // read and is not just the initial value.
    script->texture = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 32));
    LogCapture log;
    EXPECT_TRUE(ReadScript(bytes, script));
    EXPECT_EQ(script->texture.Get(), nullptr);
    EXPECT_TRUE(log.HasMessageContaining("names an object of class 'Material', which is not a 'Texture2D'"));

    // The same check holds for array and List elements.
    auto* everything = NewFilledEverything();
    // Puts a Material in a slot typed Texture2D, leaving the array with one fitting element (7)
    // and one that does not fit (33).
    everything->textures->Data()[1] = reinterpret_cast<Texture2D*>(RegisterTestWrapper(ClassOf<scripttest::Material>(), 33));
    everything->textureList->_items->Data()[0] = everything->textures->Data()[1];
    auto copy = New<Everything>();
    EXPECT_TRUE(ReadScript(WriteScript(everything), copy));
    // The check works per element: the fitting neighbour keeps its reference.
    EXPECT_EQ(InstanceIDOf(copy->textures->Data()[0].Get()), 7);
    EXPECT_EQ(copy->textures->Data()[1].Get(), nullptr);
    // A rejected element turns null in its place; the List does not shrink.
    ASSERT_EQ(copy->textureList->_size, 1);
    EXPECT_EQ(copy->textureList->_items->Data()[0].Get(), nullptr);
    ForgetTestWrapper(31);
    ForgetTestWrapper(32);
    ForgetTestWrapper(33);
}

TEST(ScriptFieldReferences, NullAndMissingReferencesReadAsNull)
{
    auto script = New<DerivedScript>();
    script->texture = static_cast<Texture2D*>(RegisterTestWrapper(ClassOf<Texture2D>(), 40));
    std::vector<uint8_t> bytes = WriteScript(script);
    // Forgotten only after the write, so the script was written while 40 could still be looked up,
    // and the read then finds no wrapper for it.
    ForgetTestWrapper(40);
    auto copy = New<DerivedScript>();
    EXPECT_TRUE(ReadScript(bytes, copy));
    EXPECT_EQ(copy->texture.Get(), nullptr);
    script->texture = nullptr;
    bytes = WriteScript(script);
    // A null reference is stored as eight zero bytes rather than left out, so the layout does not
    // depend on whether the field is set.
    const int32_t nullReference[2] = {0, 0};
    EXPECT_EQ(std::memcmp(bytes.data() + 8, nullReference, sizeof nullReference), 0);
}

TEST(ScriptFieldRemap, WriteBackReplacesReferencesAndPassesTheFieldFlags)
{
    Everything* e = NewFilledEverything();
    MappingFunctor functor;
    // 8 is itself a registered Texture2D, so the new reference passes the class check. 8 and 9 are
    // not listed and map to themselves.
    functor.mapping = {{7, 8}};
    Remap(e, functor, true);
    EXPECT_EQ(InstanceIDOf(e->texture.Get()), 8);
    EXPECT_EQ(InstanceIDOf(e->textures->Data()[0].Get()), 8);
    EXPECT_EQ(InstanceIDOf(e->partner.Get()), 9);
    // texture, partner, stats.icon, textures (2), statsArray icons (2), textureList, then the
    // style's eight backgrounds and its font and those of the one style in the List.
    std::vector<int32_t> ids;
    for (const auto& [id, flags] : functor.seen)
    {
        ids.push_back(id);
        // Holds for every visit, those with ID 0 included.
        EXPECT_EQ(flags & 0x800u, 0x800u);
    }
    // The filled style has background 7 in its normal state, 0 in the seven other states, and font
    // 8.
    const std::vector<int32_t> styleIDs{7, 0, 0, 0, 0, 0, 0, 0, 8};
    // These are the IDs before mapping, so texture shows 7 although it ends up as 8. The three
    // zeros are the null second texture, the null icon of the first statsArray element, and the
    // icon of its null second element, which is visited too.
    std::vector<int32_t> expected{7, 9, 8, 7, 0, 0, 0, 8};
    expected.insert(expected.end(), styleIDs.begin(), styleIDs.end());
    // The style in the List was made with background 0 and font 0: eight states and a font give
    // nine zeros.
    expected.insert(expected.end(), 9, 0);
    EXPECT_EQ(ids, expected);
    // The style's references were remapped in its native copy, written back, and the managed
    // style refreshed its font by its hook.
    EXPECT_EQ(e->style->m_Ptr->m_States[GUIStyle::kNormal].m_Background.GetInstanceID(), 8);
    EXPECT_EQ(e->style->m_Ptr->m_Font.GetInstanceID(), 8);
    EXPECT_NE(e->style->m_Normal.Get(), nullptr);
    // This style's font ID is 0, so its managed font stays null.
    EXPECT_EQ(e->styles->_items->Data()[0]->m_FontInternal.Get(), nullptr);
    EXPECT_EQ(e->beforeCount, 1);
    EXPECT_EQ(e->afterCount, 1);
    // A null List with write-back becomes a new empty List.
    ASSERT_NE(e->statsList.Get(), nullptr);
    EXPECT_EQ(e->statsList->_size, 0);
}

TEST(ScriptFieldRemap, AReferenceRemappedToAnObjectOfTheWrongClassBecomesNullWithALogLine)
{
    Everything* e = NewFilledEverything();
    RegisterTestWrapper(ClassOf<scripttest::Material>(), 34);
    MappingFunctor functor;
    // Both texture IDs now lead to a Material, so each Texture2D reference that was set fails the
    // check, while partner (9) is not mapped.
    functor.mapping = {{7, 34}, {8, 34}};
    LogCapture log;
    Remap(e, functor, true);
    EXPECT_EQ(e->texture.Get(), nullptr);
    EXPECT_EQ(e->stats->icon.Get(), nullptr) << "a nested class's field";
    EXPECT_EQ(e->textures->Data()[0].Get(), nullptr) << "an array element";
    ASSERT_EQ(e->textureList->_size, 1);
    EXPECT_EQ(e->textureList->_items->Data()[0].Get(), nullptr) << "a List element";
    EXPECT_EQ(InstanceIDOf(e->partner.Get()), 9) << "a reference of the right class stays";
    EXPECT_TRUE(log.HasMessageContaining("names an object of class 'Material', which is not a 'Texture2D'"));
    ForgetTestWrapper(34);
}

TEST(ScriptFieldRemap, WithoutWriteBackReferencesKeepTheirIDsButDestroyedObjectsBecomeNull)
{
    Everything* e = NewFilledEverything();
    // Cleared so that the end of the test can see what the pass does with a null nested class.
    e->stats = nullptr;
    MappingFunctor functor;
    functor.mapping = {{7, 8}};
    // The field still points at the wrapper, but a lookup of 9 now answers null.
    ForgetTestWrapper(9);
    Remap(e, functor, false);
    EXPECT_EQ(InstanceIDOf(e->texture.Get()), 7);
    EXPECT_EQ(InstanceIDOf(e->textures->Data()[0].Get()), 7);
    EXPECT_EQ(e->partner.Get(), nullptr) << "its object is gone";
    // The callback before the pass runs in either mode; the one after it runs only with
    // write-back, as the two counts show here and in the write-back test.
    EXPECT_EQ(e->beforeCount, 1);
    EXPECT_EQ(e->afterCount, 0);
    EXPECT_EQ(e->statsList.Get(), nullptr) << "nothing is stored without write-back";
    // A null nested class holding references gets a new object after any remap.
    ASSERT_NE(e->stats.Get(), nullptr);
    // The filled object had level 7, so 3 shows that this is a newly constructed Stats and not the
    // old one.
    EXPECT_EQ(e->stats->level, 3);
}

TEST(ScriptFieldRemap, AClassWithoutReferencesHasAnEmptyRemapList)
{
    EXPECT_EQ(DescribeCommandList(ClassOf<FloatHolder>(), kScriptRemapKey), "");
    auto holder = New<FloatHolder>();
    MappingFunctor functor;
    Remap(holder, functor, true);
    EXPECT_TRUE(functor.seen.empty());
    // With no command for the field, even write-back leaves a null array null, unlike the null
    // statsList of Everything, which becomes an empty List.
    EXPECT_EQ(holder->values.Get(), nullptr);
}
}
