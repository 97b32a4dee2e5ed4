// The scripting bridge's part in a dynamic font's texture rebuild: the notice it installs.

#include "Runtime/Mono/ScriptingHooks.h"
#include "Runtime/Text/DynamicFontTexture.h"
#include "Runtime/Text/Font.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"

namespace ovrintest
{
namespace
{
class FontNoticeTest : public BridgeTest
{
};

// A font without a managed wrapper: the notice has nobody to call.
TEST_F(FontNoticeTest, BridgeInstallsTheRebuiltTextureNotice)
{
    EXPECT_EQ(GetDynamicFontTextureHooks().textureRebuilt, &InvokeFontTextureRebuilt);
    Font* font = CreateObjectFromCode<Font>();
    InvokeFontTextureRebuilt(*font);
    Object::DeleteObject(font);
}
}
}
