// A behaviour stored by an older build of its script: the stored script reference binds the
// script first, then the stored fields are converted into the script's current layout.

#include "Runtime/AssetFiles/Serialize/CopySerializedState.h"
#include "Runtime/ObjectModel/Serialize/ObjectTransfer.h"
#include "Runtime/AssetFiles/Serialize/SerializedFile.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/StoredLayoutTests.tav.h"
#include "tests/Support/LogCapture.h"
#include "tools/ContentWriter/SerializedFileWriter.h"

namespace ovrintest
{
namespace
{
// The file names the old script as path 7, which reads back as the current script.
class RenamingTranslation : public SerializedReferenceTranslation
{
public:
    // Construction installs this translation globally and remembers the one it replaces. The
    // destructor puts that one back, so nested translations must end in reverse order.
    RenamingTranslation(int32_t written, int32_t read) : m_Written(written), m_Read(read) { m_Before = SetSerializedReferenceTranslation(this); }
    ~RenamingTranslation() override { SetSerializedReferenceTranslation(m_Before); }
    void InstanceIDToLocation(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        // The file index is 0 for any object. The old script gets path 7 and anything else gets
        // path 0, which reads back as ID 0.
        fileID = 0;
        pathID = instanceID == m_Written ? 7 : 0;
    }
    // Path 7 comes back as a different ID from the one written, and this swap is what makes the
    // reader bind the newer script.
    int32_t LocationToInstanceID(int32_t, int32_t pathID) override { return pathID == 7 ? m_Read : 0; }

private:
    int32_t m_Written;
    int32_t m_Read;
    SerializedReferenceTranslation* m_Before = nullptr;
};
}

TEST_F(BridgeTest, ABehaviourStoredWithAnOlderScriptLayoutReadsIntoTheCurrentOne)
{
    MonoScript& before = Script("TuningBefore");
    MonoScript& now = Script("TuningNow");
    MonoBehaviour& written = AddScript(MakeGameObject("tuned"), before);
    // The cast lays the declared class over the script instance's memory, so TuningBefore must
    // match the layout of the script of that name.
    auto* old = reinterpret_cast<bridgetest::TuningBefore*>(ToManagedObject(written.GetInstance()));
    ASSERT_NE(old, nullptr);
    old->speed = 12;
    old->dropped = 3;
    old->label = tavrec::vm::String::New("fast");

    // It has to stay alive over both the write and the read: the first turns the old script's ID
    // into path 7, the second turns path 7 into the new script's ID.
    RenamingTranslation translation(before.GetInstanceID(), now.GetInstanceID());
    std::vector<uint8_t> bytes;
    WriteObjectToBuffer(written, bytes, kTransferFileReferences);
    // The tree describes the fields as the old script had them. Stored beside the bytes, it tells
    // the reader what layout they were written in.
    TypeTreeNode tree;
    GenerateObjectTypeTree(written, tree, 0);
    SerializedFileWriter writer;
    writer.AddObjectBytes(1, MonoBehaviour::kClassID, bytes);
    writer.AddStoredTypeTree(1, tree);
    std::vector<uint8_t> file = writer.Build();
    // The buffer is declared before the SerializedFile that reads from it, so it is destroyed
    // after it.
    uint8_t* block = file.data();
    SerializedFile serialized;
    ASSERT_TRUE(serialized.InitFromMemory("older script", &block, file.size(), 0, 0));

    // Capture begins just before the read, so the check at the end covers the conversion and not
    // the setup.
    LogCapture log;
    Object* object = nullptr;
    serialized.ReadObject(1, 0, kCreateObjectDefault, true, nullptr, object);
    auto* read = ObjectCast<MonoBehaviour>(object);
    ASSERT_NE(read, nullptr);
    m_Objects.push_back(read->GetInstanceID());
    EXPECT_EQ(read->GetScriptInstanceID(), now.GetInstanceID());
    auto* current = reinterpret_cast<bridgetest::TuningNow*>(ToManagedObject(read->GetInstance()));
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(tavrec::vm::String::ToUtf8(current->label.Get()), "fast");
    // The value was assigned as 12 under the old layout and must arrive as 12.0f in the new one.
    EXPECT_EQ(current->speed, 12.0f);
    EXPECT_EQ(current->fresh, 5) << "a field the file lacks keeps its constructor's value";
    // The read must be silent: the stored field "dropped" is in the file, and a log entry of any
    // kind fails the test.
    for (const CapturedLogEntry& entry : log.Entries())
        ADD_FAILURE() << entry.message;
}
}
