// The store package's fake answers from threads of its own through the native-to-script message
// queue, as the player installs it: every login result arrives once, whole, on "Main Camera",
// while the main thread delivers; the configuration's result comes from the calling thread.

#include "Platform/Store/StorePackage.h"
#include "Runtime/IOSPlatform/SendMessageQueue.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
std::vector<std::string> s_Received;

bool Receive(GameObject& target, const char* method, const QueuedSendMessage& argument)
{
    s_Received.push_back(target.GetName() + std::string(".") + method + "(" + argument.textValue + ")");
    return true;
}

TEST(StorePackageConcurrency, TheFakesAnswersReachMainCameraOnceEachWhileTheMainThreadDelivers)
{
    static bool s_Started = false;
    if (!s_Started)
    {
        s_Started = true;
        InitEngineRuntimeOnce();
        InitializeEngine();
    }
    GameObject* camera = CreateGameObjectFromScript("Main Camera");
    GetSendMessageScriptingHooks().sendMessageToGameObject = Receive;
    storepackage::SetPoster(&OvrinQueueSendMessage);
    storepackage::ForgetConfigured();
    storepackage::fake::ClearCalls();
    storepackage::fake::SetLoginAnswer({storepackage::fake::LoginAnswer::Kind::Success, "777", "tk:9"});
    s_Received.clear();

    // Configured once: the later calls neither configure again nor open the view again.
    storepackage::OnInitSDK();
    storepackage::OnInitSDK();
    storepackage::SInit();
    constexpr int kViews = 40;
    for (int i = 1; i < kViews; ++i)
    {
        storepackage::OnShowLogin();
        DispatchQueuedSendMessages(GetSendMessageQueue());
    }
    storepackage::fake::Drain();
    DispatchQueuedSendMessages(GetSendMessageQueue());

    int logins = 0;
    int inits = 0;
    for (const std::string& received : s_Received)
    {
        logins += received == "Main Camera.OnLoginSuccess(777s:tk:9:3)";
        inits += received == "Main Camera.OnInitSuccess(1)";
    }
    EXPECT_EQ(logins, kViews) << "one login result a view, each whole";
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(s_Received.size(), size_t(kViews + 1));
    const auto calls = storepackage::fake::Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "SubmitInit"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowLoginView"), kViews);

    storepackage::fake::SetLoginAnswer({});
    storepackage::SetPoster(nullptr);
    GetSendMessageScriptingHooks().sendMessageToGameObject = nullptr;
    DestroyGameObjectImmediate(*camera);
}
}
}
