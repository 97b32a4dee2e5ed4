// A managed exception the engine caught becomes one exception entry of the log, tied to the
// object the script ran for.

#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/ObjectModel/Utilities/LogAssert.h"
#include "libtavrec/vm/Exception.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Support/LogCapture.h"

namespace ovrintest
{
namespace
{
class ExceptionLogTest : public BridgeTest
{
};

TEST_F(ExceptionLogTest, OneExceptionEntryWithItsContextAndAPrefixRightBeforeTheMessage)
{
    TavrecException* exception = tavrec::vm::Exception::CreateInvalidOperation("broken");
    const struct
    {
        std::string prefix;
        std::string message;
    } cases[] = {
        {"", "InvalidOperationException: broken"},
        {"While loading: ", "While loading: InvalidOperationException: broken"},
        {"x", "xInvalidOperationException: broken"},
    };
    for (const auto& row : cases)
    {
        LogCapture log;
        LogScriptingException(exception, 7, row.prefix);
        const std::vector<CapturedLogEntry> entries = log.Entries();
        ASSERT_EQ(entries.size(), 1u) << row.prefix;
        EXPECT_EQ(entries[0].message.substr(0, row.message.size()), row.message);
        EXPECT_EQ(entries[0].mode, kLogMaskManagedException);
        EXPECT_EQ(entries[0].instanceID, 7);
    }
}
}
}
