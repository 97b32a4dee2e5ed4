// OvrinEngine.Gradient owns one engine gradient from its constructor (Init) to its finalizer
// (Cleanup), which frees it once.

#include "Managed/Engine/Rendering/Gradient.h"
#include "Runtime/ObjectModel/Math/Gradient.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

namespace ovrintest
{
namespace
{
TEST(GradientScript, InitMakesTheRecordAndCleanupFreesItOnce)
{
    StartBridgeForTests();
    auto gradient = tavrec::vm::New<ovrinengine::Gradient>();
    const ::Gradient* record = gradient->m_Ptr;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNumColorKeys(), 2);
    EXPECT_EQ(record->GetNumAlphaKeys(), 2);
    // The finalizer's release, then a second one (an explicit release racing it): freed once.
    gradient->FinalizeBody();
    EXPECT_EQ(gradient->m_Ptr.Get(), nullptr);
    gradient->FinalizeBody();
    EXPECT_EQ(gradient->m_Ptr.Get(), nullptr);
    EXPECT_EQ(ThrownBy([] { ovrinengine::Gradient::Calls::Cleanup::Call(nullptr); }), "nothing");
    EXPECT_EQ(ThrownBy([] { ovrinengine::Gradient::Calls::Init::Call(nullptr); }), "NullReferenceException");
}
}
}
