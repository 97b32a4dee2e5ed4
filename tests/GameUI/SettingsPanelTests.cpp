// The settings panel: the binding's e-mail and password rules, the password change sent only when
// both fields agree and pass those rules, the binding's and the change's answers, a fresh account
// that nobody can guess, the gift word, and the two volume sliders with and without preferences.

#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Msg/Classes/ChangePassword.tav.h"
#include "Game/Msg/Classes/EmailRegister.tav.h"
#include "Game/Msg/Classes/GetGiftWord.tav.h"
#include "Game/Msg/Classes/HeroData.tav.h"
#include "Game/Msg/Classes/PhoneBind.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/BattleMode/UIBackMainScene.tav.h"
#include "Game/UI/Common/SoundBase.tav.h"
#include "Game/UI/Common/UIBoxManager.tav.h"
#include "Game/UI/Settings/UISetting.tav.h"
#include "Game/UI/StandInCalls.h"
#include "Managed/ClassLibrary/IO.tav.h"
#include "Managed/Engine/Audio/AudioSource.h"
#include "Managed/UIKit/NGUITools.tav.h"
#include "Managed/UIKit/UIButton.tav.h"
#include "Managed/UIKit/UIInput.tav.h"
#include "Managed/UIKit/UIProgressBar.tav.h"
#include "Platform/System/PlayerPrefs.h"
#include "tests/GameUI/GameUITestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/UIKit/ScriptFrameFixture.h"

#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace uikittest
{
namespace
{
using gamenet::NetworkMgr;
using gameui::UIGlobal;
using gameui::UISetting;

// Drives a hand-built UISetting panel through its buttons and its AnsNetWork entry, then reads the
// outcome from what lies around it: recorded calls, the last message sent, the preferences, the
// keychain and the network client. SetUp brings that shared state to known values, MakePanel
// builds the panel and runs one frame, and the tests go on from there. Tips and Sent clear what
// they read, so one step of a table can follow another on the same panel. Request bodies are
// decoded and answer bodies encoded with the message classes themselves, so the panel works on
// real message bytes.
class SettingsPanelTest : public ScriptFrameTest
{
protected:
    // The values "before", "before-pw" and account type 1 are markers: a test that finds them
    // afterwards knows the client was left alone. AccID 4242 is the number an e-mail binding
    // request must carry.
    void SetUp() override
    {
        ScriptFrameTest::SetUp();
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        uikit::NGUITools::set_soundVolume(1.0f);
        // Preferences and keychain entries can outlive a test. A leftover key would break the
        // cases that expect a default, such as "none" for the account or full volume without a
        // preference.
        for (const char* key : {"Sound", "Music", "Account", "AccType"})
            PlayerPrefsDeleteKey(key);
        gamelogin::Keychain::Delete(Text("PassWord"));
        gamedata::LocalData::get_instance()->mLoaded = false;
        m_Log.emplace();

        // The network client without its start-up: Awake makes it the instance, Start never runs.
        Ref<engine::GameObject> network = MakeObject("Network");
        m_Manager = Add<NetworkMgr>(network).Get();
        // The order matters: the component is added while the object is active, so Awake runs at
        // once, and the object is switched off before any frame, when Start would be due.
        network->SetActive(false);
        m_Manager->Account = Text("before");
        m_Manager->PassWord = Text("before-pw");
        m_Manager->AccType = 1;
        Ref<engine::GameObject> boxes = MakeObject("Boxes");
        Add<gameui::UIBoxManager>(boxes);
        boxes->SetActive(false); // its tips are read from the recorded calls
        UIGlobal::AccID = 4242;
        // Zero stands for "nothing sent" in Sent, so the id must not still hold a message from an
        // earlier test.
        NetworkMgr::recMsgId = 0;
    }
    // Undoes SetUp roughly in reverse: the log switch goes first and the base fixture last, while
    // the runtime is still there. The box manager's static instance is cleared because it would
    // otherwise point at an object of the finished test.
    void TearDown() override
    {
        m_Log.reset();
        gameui::UIBoxManager::instance = nullptr;
        for (const char* key : {"Sound", "Music", "Account", "AccType"})
            PlayerPrefsDeleteKey(key);
        gamelogin::Keychain::Delete(Text("PassWord"));
        UIGlobal::Reset();
        gameui::ClearRecordedCalls();
        ScriptFrameTest::TearDown();
    }
    // The panel as its prefab holds it; Start runs on the next frame.
    Ref<UISetting> MakePanel()
    {
        Ref<engine::GameObject> go = MakeObject("Setting");
        Ref<UISetting> panel = Add<UISetting>(go);
        // Both helpers hang the new part under the panel's own object, so the panel and its
        // controls form one hierarchy.
        auto input = [&](const char* name) { return Add<uikit::UIInput>(MakeObject(name, go)); };
        auto button = [&](const char* name) { return Add<uikit::UIButton>(MakeObject(name, go)); };
        panel->input_account = input("Account");
        panel->input_password = input("Password");
        panel->bt_register = button("Register");
        panel->input_oldPw = input("OldPw");
        panel->input_newPw = input("NewPw");
        panel->input_newPwAg = input("NewPwAgain");
        panel->bt_changePw = button("ChangePw");
        panel->bt_changeServer = button("ChangeServer");
        panel->sl_music = Add<uikit::UISlider>(MakeObject("Music", go));
        panel->sl_sound = Add<uikit::UISlider>(MakeObject("Sound", go));
        panel->bt_getGift = button("Gift");
        panel->input_cdKey = input("CdKey");
        // Start runs in this frame, so the parts must all be assigned by now. For the same reason
        // a test that wants a stored volume has to write the preference before it calls MakePanel.
        Frame();
        // Whatever Start caused to be recorded is dropped, so that Tips reports only what a test
        // does itself.
        gameui::ClearRecordedCalls();
        return panel;
    }
    // Goes through the button's own OnClick message and not a handler of the panel, so the wiring
    // made in Start is tested too.
    static void Press(Ref<uikit::UIButton> button) { button->SendMessage(Text("OnClick")); }
    // Joins the arguments of the tips recorded since the last clearing:
    // "UIBoxManager.CommonTips(10013)" gives "(10013)", and two tips would give both in a row, so
    // comparing with one also proves there was no second. It clears the whole record, other calls
    // included; look at those before calling it.
    static std::string Tips()
    {
        std::string tips;
        for (const std::string& call : gameui::RecordedCalls())
            if (call.rfind("UIBoxManager.CommonTips", 0) == 0)
                tips += call.substr(std::string("UIBoxManager.CommonTips").size());
        gameui::ClearRecordedCalls();
        return tips;
    }
    // Gives the id of the last message and sets it back to zero, so a second call without a new
    // message returns 0. Only the id is reset here; SentAs can still read the body afterwards.
    static int Sent()
    {
        const int id = NetworkMgr::recMsgId;
        NetworkMgr::recMsgId = 0;
        return id;
    }
    // Decodes the last body as the given type without looking at its id. Assert the id with Sent
    // first, or a body of another kind may be read as this message.
    template <class Message>
    static Ref<Message> SentAs()
    {
        return Message::Deserialize(tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(SentBody()));
    }
    // Turns an answer into a new stream of its serialized bytes, so the panel has to decode it as
    // it would one from the connection.
    template <class Message>
    static Ref<tavrec::vm::corlib::Stream> Body(Ref<Message> message)
    {
        return tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(Message::SerializeToBytes(message));
    }

    tavrec::gc::Root<NetworkMgr> m_Manager;
    std::optional<GameLogOn> m_Log; // on once the runtime is up
};

// The cases sit on the edges of the rules: the part before the @ may have 4 to 20 characters, and
// the password 6 to 20. "abc,defg" has a valid length of 8, so the comma alone rejects it, and
// that refusal is logged without a tip.
TEST_F(SettingsPanelTest, TheBindingSendsOnlyAnAddressAndPasswordThatPassTheRules)
{
    const std::string name20(20, 'a'), name21(21, 'a'), pw20(20, 'p'), pw21(21, 'p');
    struct Case
    {
        std::string account;
        std::string password;
        bool sent;
        std::string tip;
        const char* log;
    };
    const Case cases[] = {
        {"abc@mail.com", "secret", false, "(10013)", "请填写正解的邮箱格式"},
        {"abcd@mail.com", "secret", true, "", "输入信息正确"},
        {name20 + "@mail.com", "secret", true, "", "输入信息正确"},
        {name21 + "@mail.com", "secret", false, "(10013)", "请填写正解的邮箱格式"},
        {"abcd@mail", "secret", false, "(10013)", "请填写正解的邮箱格式"},
        {"", "secret", false, "(10013)", "请填写正解的邮箱格式"},
        {"abcd@mail.com", "12345", false, "(10015)", "密码位数不正确"},
        {"abcd@mail.com", "123456", true, "", "输入信息正确"},
        {"abcd@mail.com", pw20, true, "", "输入信息正确"},
        {"abcd@mail.com", pw21, false, "(10015)", "密码位数不正确"},
        {"abcd@mail.com", "abc,defg", false, "", "密码是否包含符号"},
    };
    Ref<UISetting> panel = MakePanel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.account + " / " + c.password);
        panel->input_account->set_value(Text(c.account.c_str()));
        panel->input_password->set_value(Text(c.password.c_str()));
        // A new capture for each case, because the same text is expected several times and an
        // earlier case's line must not satisfy a later one.
        ovrintest::LogCapture log;
        Press(panel->bt_register);
        EXPECT_EQ(Tips(), c.tip);
        EXPECT_TRUE(log.HasMessageContaining(c.log));
        // A refused case ends here: with no new message there is no body to decode.
        if (!c.sent)
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        // Stops the test if the id is wrong, since the fields below mean something only in message
        // 3.
        ASSERT_EQ(Sent(), 3);
        Ref<msg::EmailRegister> request = SentAs<msg::EmailRegister>();
        EXPECT_EQ(request->get_Accid(), 4242u);
        EXPECT_EQ(Utf8(request->get_Accname()), c.account);
        EXPECT_EQ(Utf8(request->get_Password()), c.password);
    }
}

// Two empty fields agree with each other, so it is the length rule that refuses them with tip
// 10015, while "123456" against an empty repeat gets the mismatch tip. A password with a comma is
// refused without any tip.
TEST_F(SettingsPanelTest, ANewPasswordIsSentOnlyWhenBothFieldsAgreeAndItPassesTheRules)
{
    const std::string pw20(20, 'p'), pw21(21, 'p');
    struct Case
    {
        std::string password;
        std::string again;
        bool sent;
        std::string tip;
    };
    const Case cases[] = {
        {"123456", "123456", true, ""},
        {pw20, pw20, true, ""},
        {"123456", "123457", false, "(两次输入的密码不一致)"},
        {"123456", "", false, "(两次输入的密码不一致)"},
        {"12345", "12345", false, "(10015)"},
        {pw21, pw21, false, "(10015)"},
        {"", "", false, "(10015)"},
        {"abc,defg", "abc,defg", false, ""},
    };
    Ref<UISetting> panel = MakePanel();
    // The old password stays the same throughout, so the outcome of a case depends on the two new
    // fields alone.
    panel->input_oldPw->set_value(Text("old-one"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.password + " / " + c.again);
        panel->input_newPw->set_value(Text(c.password.c_str()));
        panel->input_newPwAg->set_value(Text(c.again.c_str()));
        Press(panel->bt_changePw);
        EXPECT_EQ(Tips(), c.tip);
        if (!c.sent)
        {
            EXPECT_EQ(Sent(), 0);
            continue;
        }
        ASSERT_EQ(Sent(), 29);
        EXPECT_EQ(Utf8(SentAs<msg::ChangePassword>()->get_Pass()), c.password);
    }
}

// The answer carries only a result; the account and password stored on success are those still in
// the input fields. Result 0 comes last in the table because it overwrites the "before" markers
// that the failing results must leave untouched. Result 4 fails without a tip.
TEST_F(SettingsPanelTest, TheBindingsAnswerTipsItsResultAndStoresAnAccountBound)
{
    struct Case
    {
        uint32_t result;
        std::string tip;
    };
    const Case cases[] = {
        {1, "(系统错误)"}, {2, "(用户已绑定其他邮箱)"}, {3, "(邮箱已被使用)"}, {4, ""}, {0, "(注册成功)"},
    };
    Ref<UISetting> panel = MakePanel();
    panel->input_account->set_value(Text("abcd@mail.com"));
    panel->input_password->set_value(Text("secret"));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.result);
        auto answer = tavrec::vm::New<msg::EmailRegister>();
        answer->set_Result(c.result);
        panel->AnsNetWork(3, Body(answer));
        EXPECT_EQ(Tips(), c.tip);
        const bool bound = c.result == 0;
        EXPECT_EQ(Utf8(m_Manager->Account), bound ? "abcd@mail.com" : "before");
        EXPECT_EQ(Utf8(m_Manager->PassWord), bound ? "secret" : "before-pw");
        EXPECT_EQ(m_Manager->AccType, bound ? 2 : 1);
        EXPECT_EQ(PlayerPrefsGetString("Account", "none"), bound ? "abcd@mail.com" : "none");
        EXPECT_EQ(PlayerPrefsGetInt("AccType", 0), bound ? 2 : 0);
        // Loading an absent keychain entry gives the text "null", not an empty string, so that
        // word is what a failed binding leaves here.
        EXPECT_EQ(Utf8(gamelogin::Keychain::Load(Text("PassWord"))), bound ? "secret" : "null");
    }
    EXPECT_FALSE(PlayerPrefsHasKey("PassWord")) << "the password is kept in the keychain only";
}

// Here the new password comes from the answer's Pass and not from the input fields, which stay
// empty. The failing answer carries the same Pass, so only its result can keep it from being
// saved; it runs first, while the markers are intact.
TEST_F(SettingsPanelTest, APasswordChangedIsSavedAndAFailedChangeChangesNothing)
{
    Ref<UISetting> panel = MakePanel();
    for (uint32_t result : {1u, 0u})
    {
        SCOPED_TRACE(result);
        auto answer = tavrec::vm::New<msg::ChangePassword>();
        answer->set_Result(result);
        answer->set_Pass(Text("changed1"));
        panel->AnsNetWork(29, Body(answer));
        EXPECT_EQ(Utf8(gamelogin::Keychain::Load(Text("PassWord"))), result == 0 ? "changed1" : "null");
        EXPECT_EQ(Utf8(m_Manager->PassWord), result == 0 ? "changed1" : "before-pw");
    }
    // The phone binding's answer and others are taken without effect.
    panel->AnsNetWork(11, Body(tavrec::vm::New<msg::PhoneBind>()));
    panel->AnsNetWork(54, tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(tavrec::vm::ArrayOf<uint8_t>::New(0)));
    // Tips was not called inside the loop, so this covers the four answers together: neither the
    // password results nor the other two ids raised a tip.
    EXPECT_EQ(Tips(), "");
}

TEST_F(SettingsPanelTest, AFreshAccountIsRandomAndItsPasswordKeptInTheKeychain)
{
    Ref<UISetting> panel = MakePanel();
    UIGlobal::heroData = tavrec::vm::New<msg::HeroData>();
    // Held to compare identity later: the press must put a different object in place, not empty
    // the old one or leave null.
    Ref<msg::HeroData> before = UIGlobal::heroData;
    gameui::UIBackMainScene::backUI = 5;
    const std::regex hex128("[0-9a-f]{32}");
    std::vector<std::string> names;
    for (int press = 0; press < 2; ++press)
    {
        SCOPED_TRACE(press);
        Press(panel->bt_changeServer);
        // Read from the client and then compared with the preferences and the keychain, so the
        // same pair must be in both places. Each value is 32 lower-case hex digits, at 4 bits a
        // digit 128 bits.
        const std::string name = Utf8(m_Manager->Account), password = Utf8(m_Manager->PassWord);
        EXPECT_TRUE(std::regex_match(name, hex128)) << name;
        EXPECT_TRUE(std::regex_match(password, hex128)) << password;
        EXPECT_NE(name, password);
        EXPECT_EQ(m_Manager->AccType, 1);
        EXPECT_EQ(PlayerPrefsGetString("Account", ""), name);
        EXPECT_EQ(Utf8(gamelogin::Keychain::Load(Text("PassWord"))), password);
        EXPECT_EQ(Sent(), 89);
        names.push_back(name);
    }
    EXPECT_NE(names[0], names[1]) << "two presses within a second";
    EXPECT_TRUE(UIGlobal::test_isChangeAccount);
    Ref<msg::HeroData> after = UIGlobal::heroData;
    ASSERT_NE(after.Get(), nullptr);
    EXPECT_NE(after.Get(), before.Get());
    EXPECT_EQ(gameui::UIBackMainScene::backUI, 0);
}

// No local rule filters the word: an empty field still sends message 207 with an empty word. Sent
// resets the id, so the second press cannot pass on the first one's message.
TEST_F(SettingsPanelTest, TheGiftWordIsSentAsTypedEvenEmpty)
{
    Ref<UISetting> panel = MakePanel();
    for (const char* word : {"SPRING2015", ""})
    {
        SCOPED_TRACE(word);
        panel->input_cdKey->set_value(Text(word));
        Press(panel->bt_getGift);
        ASSERT_EQ(Sent(), 207);
        EXPECT_EQ(Utf8(SentAs<msg::GetGiftWord>()->get_Word()), word);
    }
}

TEST_F(SettingsPanelTest, TheSlidersStartFromThePreferencesAndEachSetsItsOwnVolume)
{
    {
        Ref<UISetting> panel = MakePanel();
        EXPECT_FLOAT_EQ(panel->sl_music->get_value(), 1.0f) << "no preference";
        EXPECT_FLOAT_EQ(panel->sl_sound->get_value(), 1.0f) << "no preference";
        // Showing the default must not write it: a panel that is only opened leaves the key
        // absent.
        EXPECT_FALSE(PlayerPrefsHasKey("Music"));
    }
    PlayerPrefsSetFloat("Sound", 0.2f);
    PlayerPrefsSetFloat("Music", 0.6f);
    Ref<UISetting> panel = MakePanel();
    EXPECT_FLOAT_EQ(panel->sl_sound->get_value(), 0.2f);
    EXPECT_FLOAT_EQ(panel->sl_music->get_value(), 0.6f);
    // The city's track on the sound manager's music source, and a looping effect beside it.
    BindKeepAcrossLoads();
    using gameui::SoundBase;
    Ref<engine::AudioSource> music =
        SoundBase::SoleBGAudioClip(engine::AudioClip::Create(Text("City"), 4410, 1, 44100, false, false));
    // Each clip is 4410 samples in one channel at 44100 Hz, a tenth of a second.
    Ref<engine::AudioSource> effect = SoundBase::mInst->BGAudioClip(engine::AudioClip::Create(Text("Rain"), 4410, 1, 44100, false, false));
    EXPECT_FLOAT_EQ(music->get_volume(), 0.6f);

    // No frame runs between this and the checks, so the preference, the local data and the playing
    // source must all change within the call.
    panel->sl_music->set_value(0.3f);
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Music", 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(gamedata::LocalData::get_instance()->get_BG_Music(), 0.3f) << "the sound manager's music volume";
    EXPECT_FLOAT_EQ(music->get_volume(), 0.3f) << "the music source with it";
    EXPECT_FLOAT_EQ(effect->get_volume(), 0.2f) << "an effect source keeps the effects volume";
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Sound", 0.0f), 0.2f) << "the effects volume is the other slider's";

    panel->sl_sound->set_value(0.4f);
    EXPECT_FLOAT_EQ(uikit::NGUITools::get_soundVolume(), 0.4f);
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Sound", 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(PlayerPrefsGetFloat("Music", 0.0f), 0.3f);
    EXPECT_FLOAT_EQ(gamedata::LocalData::get_instance()->get_BG_Music(), 0.3f) << "the music is left alone";
    EXPECT_FLOAT_EQ(music->get_volume(), 0.3f);
    EXPECT_FLOAT_EQ(effect->get_volume(), 0.2f) << "a playing effect keeps its volume; sounds started afterwards take the new one";
    // The sound manager is destroyed by hand and its static pointer cleared, so a later test does
    // not find a manager with this test's sources and volumes. DestroyImmediate acts at once,
    // without waiting for the end of a frame.
    engine::Object::DestroyImmediate(SoundBase::mInst->get_gameObject());
    SoundBase::mInst = nullptr;
}
}
}
