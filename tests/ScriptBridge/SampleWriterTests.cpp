// The sample data writer with the script runtime: the scripting manager wakes with its assembly list
// and writing the script's behaviour runs no script message.

#include "Runtime/Mono/MonoManager.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tools/SampleContent/SampleDataFolder.h"

namespace ovrintest
{
namespace
{
TEST(SampleWriterTest, WritingTheSampleScriptLogsNothingAndRunsNoScriptMessage)
{
    StartBridgeForTests();
    TemporaryFolder bundle;
    SampleDataOptions options;
    options.sampleScript = true;
    bool written = false;
    std::vector<CapturedLogEntry> entries;
    {
        LogCapture log;
        written = WriteSampleDataFolder(bundle.Path(), options);
        entries = log.Entries();
    }
    // The writer's scripting manager woke with the sample's assemblies: the tests' come back.
    AccessMonoManager()->AfterLoad(0);
    EXPECT_TRUE(written);
    for (const CapturedLogEntry& entry : entries)
        ADD_FAILURE() << "logged while writing: " << entry.message;
}
}
}
