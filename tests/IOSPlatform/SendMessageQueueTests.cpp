// Native-to-script messages: targets by name and path, queue order across threads, messages queued
// during delivery, missing targets and receivers, and delivery that never runs scripts under the
// queue's lock.

#include "Runtime/IOSPlatform/SendMessageQueue.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/GameObjectUtility.h"
#include "Runtime/ObjectModel/GameObjects/Transform.h"
#include "Runtime/PlayerLoop/Player/PlayerStartup.h"
#include "tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace ovrintest
{
namespace
{
// Queues messages as native code would, runs the frame's delivery with Dispatch and checks what
// the scripting hook was handed. The fixture installs RecordDelivery as that hook: its return
// value tells the queue whether the target has a receiver, and each accepted message is appended
// to s_Delivered. It then calls s_OnDelivery, through which a test acts as a script in the middle
// of a pass. The recorder's state is file-wide because the hook is a plain function, so SetUp has
// to reset it for each test.
struct Delivered
{
    std::string object;
    std::string method;
    int32_t kind;
    std::string text;
};

std::vector<Delivered> s_Delivered;
std::function<void(const Delivered&)> s_OnDelivery;
std::vector<std::string> s_MethodsKnown;

bool RecordDelivery(GameObject& target, const char* method, const QueuedSendMessage& argument)
{
    // Returning false reports that the target has no receiver for the method; nothing is recorded,
    // and the queue logs the message as undeliverable.
    if (std::find(s_MethodsKnown.begin(), s_MethodsKnown.end(), method) == s_MethodsKnown.end())
        return false;
    Delivered delivered{target.GetName(), method, argument.argumentKind, argument.textValue};
    // Recorded before the callback runs, so the list shows delivery order even when the callback
    // queues more. The callback gets the local copy, which stays valid if the vector grows.
    s_Delivered.push_back(delivered);
    if (s_OnDelivery)
        s_OnDelivery(delivered);
    return true;
}

class SendMessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test but the engine may start only once in the process, hence the
        // static flag.
        static bool s_Started = false;
        if (!s_Started)
        {
            s_Started = true;
            InitEngineRuntimeOnce();
            InitializeEngine();
        }
        s_Delivered.clear();
        s_OnDelivery = nullptr;
        s_MethodsKnown = {"OnLoginSuccess", "Ping"};
        GetSendMessageScriptingHooks().sendMessageToGameObject = RecordDelivery;
    }
    void TearDown() override
    {
        // Only the roots are listed here; a child made with a parent is destroyed along with that
        // parent.
        for (GameObject* object : m_Made)
            DestroyGameObjectImmediate(*object);
        GetSendMessageScriptingHooks().sendMessageToGameObject = nullptr;
        s_OnDelivery = nullptr;
    }
    GameObject& Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = CreateGameObjectFromScript(name);
        if (parent != nullptr)
            object->FindTransform()->SetParent(parent->FindTransform());
        else
            m_Made.push_back(object);
        return *object;
    }
    static void Dispatch() { DispatchQueuedSendMessages(GetSendMessageQueue()); }

    std::vector<GameObject*> m_Made;
};
}

TEST_F(SendMessageQueueTest, MessagesReachTheirObjectsByNameAndPathInQueueOrder)
{
    GameObject& camera = Make("Main Camera");
    GameObject& city = Make("City");
    // Gate is a child, so it is addressed by the path "City/Gate"; the leading slash in "/City"
    // below starts the search at the roots.
    Make("Gate", &city);
    OvrinQueueSendMessage("Main Camera", "OnLoginSuccess", "token");
    OvrinQueueSendMessage("City/Gate", "Ping", "");
    // A null text is allowed and the message is still delivered.
    OvrinQueueSendMessage("/City", "Ping", nullptr);
    EXPECT_TRUE(s_Delivered.empty()) << "nothing before the frame's delivery";
    Dispatch();
    ASSERT_EQ(s_Delivered.size(), 3u);
    EXPECT_EQ(s_Delivered[0].object, "Main Camera");
    EXPECT_EQ(s_Delivered[0].method, "OnLoginSuccess");
    EXPECT_EQ(s_Delivered[0].kind, kSendMessageText);
    EXPECT_EQ(s_Delivered[0].text, "token");
    EXPECT_EQ(s_Delivered[1].object, "Gate");
    EXPECT_EQ(s_Delivered[1].text, "") << "an empty text stays an empty text";
    EXPECT_EQ(s_Delivered[2].object, "City");
    EXPECT_EQ(GetSendMessageQueue().GetQueuedCount(), 0u);
    (void)camera;
}

TEST_F(SendMessageQueueTest, MissingTargetsAndReceiversAreLoggedOnceAndDropped)
{
    Make("City");
    LogCapture log;
    OvrinQueueSendMessage("Nowhere", "Ping", "x");
    OvrinQueueSendMessage("/Gate", "Ping", "x"); // not a root
    OvrinQueueSendMessage("City", "Unknown", "x");
    Dispatch();
    // The second pass would log the missing targets again if the first had left their messages in
    // the queue.
    Dispatch();
    const std::string text = log.ConsoleText();
    EXPECT_NE(text.find("SendMessage: object Nowhere not found!\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SendMessage: object /Gate not found!\n"), std::string::npos);
    EXPECT_NE(text.find("SendMessage: object City does not have receiver for function Unknown!\n"), std::string::npos);
    // The first and last occurrence being at the same place means that the name was logged exactly
    // once.
    EXPECT_EQ(text.find("Nowhere"), text.rfind("Nowhere")) << "not retried in a later frame";
    EXPECT_TRUE(s_Delivered.empty());
}

TEST_F(SendMessageQueueTest, AMessageQueuedDuringDeliveryArrivesInTheSamePass)
{
    Make("Main Camera");
    s_OnDelivery = [](const Delivered& delivered)
    {
        // The condition ends the chain: messages queued during a pass are delivered in that pass,
        // so queueing on each delivery would keep it from ending.
        if (delivered.text == "first")
            OvrinQueueSendMessage("Main Camera", "Ping", "queued while delivering");
    };
    OvrinQueueSendMessage("Main Camera", "Ping", "first");
    OvrinQueueSendMessage("Main Camera", "Ping", "second");
    Dispatch();
    ASSERT_EQ(s_Delivered.size(), 3u);
    EXPECT_EQ(s_Delivered[1].text, "second");
    // The new message goes to the tail, behind "second", which was already waiting when "first"
    // was delivered.
    EXPECT_EQ(s_Delivered[2].text, "queued while delivering");
}

TEST_F(SendMessageQueueTest, AScriptWaitingOnAProducerThreadDoesNotDeadlock)
{
    // The script blocks until another thread has queued a message: that thread must not wait for
    // the delivery pass to end.
    Make("Main Camera");
    s_OnDelivery = [](const Delivered& delivered)
    {
        // The join happens inside the delivery. If the pass held the queue's lock here, the worker
        // could not queue, the join would not return and the test would hang instead of failing an
        // expectation.
        if (delivered.text == "start")
            std::thread([] { OvrinQueueSendMessage("Main Camera", "Ping", "from the worker"); }).join();
    };
    OvrinQueueSendMessage("Main Camera", "Ping", "start");
    Dispatch();
    ASSERT_EQ(s_Delivered.size(), 2u);
    EXPECT_EQ(s_Delivered[1].text, "from the worker");
}

TEST_F(SendMessageQueueTest, MessagesFromSeveralThreadsKeepEachThreadsOrder)
{
    Make("Main Camera");
    constexpr int kThreads = 4, kEach = 200;
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back(
            [t]
            {
                // The text, such as "2:17", names the producer and its running number. The
                // temporary string dies at the end of the statement, so the queue has to keep its
                // own copy.
                for (int i = 0; i < kEach; ++i)
                    OvrinQueueSendMessage("Main Camera", "Ping", (std::to_string(t) + ":" + std::to_string(i)).c_str());
            });
    // All producers have ended before the delivery, so a single pass has to find all 4 * 200 = 800
    // messages.
    for (std::thread& producer : producers)
        producer.join();
    Dispatch();
    ASSERT_EQ(s_Delivered.size(), size_t(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const Delivered& delivered : s_Delivered)
    {
        const int thread = std::stoi(delivered.text.substr(0, delivered.text.find(':')));
        const int index = std::stoi(delivered.text.substr(delivered.text.find(':') + 1));
        // Threads may interleave freely, but within one thread the numbers must run 0, 1, 2 and so
        // on; a lost, repeated or swapped message breaks the run.
        EXPECT_EQ(index, next[thread]++);
    }
}
}
