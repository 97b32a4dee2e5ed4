// The service classes scripts poll every frame, read through their managed members against the
// engine managers and platform layers they come from: time, random numbers, the application,
// the screen and displays, input and touches, the on-screen keyboard, preferences and the quality
// level.

#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Input.h"
#include "Managed/Engine/Assets/PlayerPrefs.h"
#include "Managed/Engine/Rendering/QualitySettings.h"
#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/Application/Time.h"
#include "Platform/System/PlayerPrefs.h"
#include "Platform/System/UserDefaults.h"
#include "Platform/Web/URLOpener.h"
#include "Runtime/GameManagers/Input/InputManager.h"
#include "Runtime/GameManagers/Time/TimeManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/IOSPlatform/PlatformNotifications.h"
#include "Runtime/IOSPlatform/PlayerInterface.h"
#include "Runtime/IOSPlatform/ShellHooks.h"
#include "Runtime/IOSPlatform/TouchInput.h"
#include "Runtime/IOSPlatform/TouchScreenKeyboard.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/UserAuthorizationState.h"
#include "Runtime/ObjectModel/BaseClasses/ManagerContext.h"
#include "Runtime/ObjectModel/Utilities/ApplicationFolders.h"
#include "Runtime/PlatformBindings/PlatformScriptHooks.h"
#include "Runtime/PlayerLoop/Player/PlayerLoop.h"
#include "Runtime/PlayerLoop/Player/ScreenManager.h"
#include "Runtime/PlayerLoop/Settings/QualitySettings.h"
#include "Runtime/ObjectModel/Math/ScriptRandom.h"
#include "tests/ScriptBridge/BridgeTestSupport.h"
#include "tests/ScriptBridge/ServiceScripts.tav.h"
#include "tests/Support/FreshProcess.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestSupport.h"
#include "tests/Tavrec/ThrownBy.h"

#include "libtavrec/vm/String.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace ovrintest
{
namespace
{
namespace engine = ovrinengine;
using tavrec::vm::New;
using tavrec::vm::Ref;
namespace ManagedString = tavrec::vm::String;

// Keeps a null string apart from an empty one: null comes back as the visible text "<null>", so a
// comparison fails with a readable message instead of converting a null pointer.
std::string Utf8(TavrecString* text)
{
    return text != nullptr ? ManagedString::ToUtf8(text) : std::string("<null>");
}

class ServiceClassTest : public BridgeTest
{
protected:
    // The base fixture is set up first, then the input manager is created and put in its slot. The
    // managed Input calls find it through that slot, not through m_Input.
    void SetUp() override
    {
        BridgeTest::SetUp();
        m_Input = CreateObjectFromCode<InputManager>();
        SetGameManagerSlot(kInputManagerSlot, m_Input);
    }
    // Undoes SetUp in reverse. The slot is emptied before the object is deleted, so nothing that
    // looks up the input manager in between can reach a deleted one.
    void TearDown() override
    {
        SetGameManagerSlot(kInputManagerSlot, nullptr);
        Object::DeleteObject(m_Input);
        BridgeTest::TearDown();
    }

    // Owned by the fixture from SetUp to TearDown. The manager slot only borrows it, which lets a
    // test empty the slot for a while and put the same object back.
    InputManager* m_Input = nullptr;
};

TEST_F(ServiceClassTest, TimeReadsTheTimeManagerAndRefusesScalesOutsideZeroToHundred)
{
    // Three frames of different lengths: the first one is held, so the later two are needed for
    // the clock to move and for the time and its delta to be different numbers.
    Frame(0.01);
    Frame(0.25);
    Frame(0.03);
    TimeManager& time = *m_Time;
    // The expected value is narrowed to float just as the getter's result is, so the two can be
    // compared exactly, without a tolerance.
    EXPECT_EQ(engine::Time::get_time(), static_cast<float>(time.GetCurTime()));
    EXPECT_GT(engine::Time::get_time(), 0.0f);
    EXPECT_EQ(engine::Time::get_deltaTime(), time.GetDeltaTime());
    EXPECT_EQ(engine::Time::get_unscaledTime(), static_cast<float>(time.GetRealtime()));
    EXPECT_EQ(engine::Time::get_unscaledDeltaTime(), static_cast<float>(time.GetUnscaledDeltaTime()));
    EXPECT_EQ(engine::Time::get_frameCount(), time.GetFrameCount());
    EXPECT_EQ(engine::Time::get_realtimeSinceStartup(), static_cast<float>(time.GetRealtimeSinceStartup()));
    EXPECT_EQ(engine::Time::get_timeScale(), 1.0f);

    // Both ends, 0 and 100, are kept. NaN has a row of its own because each ordered comparison
    // with it is false: a check written as "below 0 or above 100" would let it through.
    const struct
    {
        float scale;
        bool kept;
    } cases[] = {{0.5f, true}, {0.0f, true}, {100.0f, true}, {101.0f, false},
                 {-1.0f, false}, {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const auto& row : cases)
    {
        // Each row starts from 2, a value no row uses, so a refused scale is seen to leave the old
        // one. The log capture begins after this call and hears only the row's own.
        engine::Time::set_timeScale(2.0f);
        LogCapture log;
        engine::Time::set_timeScale(row.scale);
        EXPECT_EQ(engine::Time::get_timeScale(), row.kept ? row.scale : 2.0f) << row.scale;
        EXPECT_EQ(log.HasMessageContaining("Time.timeScale is out of range. Needs to be between 0 and 100."), !row.kept)
            << row.scale;
    }
    engine::Time::set_timeScale(1.0f);
}

// A program without the player's managers (or a script before they load): time at rest, every key
// and button up, and a scale with no clock to change; never a crash.
TEST_F(ServiceClassTest, WithoutTimeAndInputManagersTimeRestsAndKeysAreUp)
{
    // Keys are pressed and time moves on before the slots are emptied. The zeros and the keys that
    // are up below therefore come from the absence of the managers, not from managers that had
    // nothing to report.
    m_Input->SetKeyState(static_cast<int>(engine::KeyCode::A), 1);
    m_Input->SetKeyState(static_cast<int>(engine::KeyCode::Mouse0), 1);
    Frame(0.01); // the held first frame
    Frame(0.25);
    // Only the slots are emptied. The two objects live on with their state, which the last lines
    // of this test rely on.
    SetGameManagerSlot(kTimeManagerSlot, nullptr);
    SetGameManagerSlot(kInputManagerSlot, nullptr);

    EXPECT_EQ(engine::Time::get_time(), 0.0f);
    EXPECT_EQ(engine::Time::get_deltaTime(), 0.0f);
    EXPECT_EQ(engine::Time::get_unscaledTime(), 0.0f);
    EXPECT_EQ(engine::Time::get_unscaledDeltaTime(), 0.0f);
    EXPECT_EQ(engine::Time::get_frameCount(), 0);
    EXPECT_EQ(engine::Time::get_realtimeSinceStartup(), 0.0f);
    EXPECT_EQ(engine::Time::get_timeScale(), 1.0f);
    // With no time manager there is nowhere to keep the scale, so the call has no effect and the
    // getter goes on answering 1.
    engine::Time::set_timeScale(2.0f);
    EXPECT_EQ(engine::Time::get_timeScale(), 1.0f);

    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::A));
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::A));
    EXPECT_FALSE(engine::Input::GetKeyUp(engine::KeyCode::A));
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
    EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
    EXPECT_EQ(engine::Input::get_mousePosition().x, 0.0f);
    // A code outside the key range is still the script's error.
    EXPECT_EQ(ThrownBy([] { engine::Input::GetKey(static_cast<engine::KeyCode>(570)); }), "OvrinException");

    // The managers go back before TearDown. Key A still reads as held and the time is above 0, so
    // the calls made in between changed nothing in either.
    SetGameManagerSlot(kTimeManagerSlot, m_Time);
    SetGameManagerSlot(kInputManagerSlot, m_Input);
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
    EXPECT_GT(engine::Time::get_time(), 0.0f);
}

TEST_F(ServiceClassTest, RandomStepsTheXorshiftStateAndKeepsItsEnds)
{
    // A reference to the state that the managed Random draws from: assigning to it below decides
    // what the next Range returns. The copy in saved is put back at the end so that this test
    // leaves the sequence as it found it.
    ScriptRandomState& state = GetScriptRandomState();
    const ScriptRandomState saved = state;

    // The generator's published state and its first three values.
    ScriptRandomState published{123456789u, 362436069u, 521288629u, 88675123u};
    // Each step changes the state it is given, so these three lines must stay in this order and on
    // the same object.
    EXPECT_EQ(ScriptRandomStep(published), 3701687786u);
    EXPECT_EQ(ScriptRandomStep(published), 458299110u);
    EXPECT_EQ(ScriptRandomStep(published), 2500872618u);

    // The seeding and the first values, as a Python model of the two formulas computes them.
    const struct
    {
        uint32_t seed;
        ScriptRandomState state;
        uint32_t first[3];
    } seeds[] = {
        {0u, {0u, 1u, 1812433254u, 1900727103u}, {1900725526u, 1900725046u, 559298752u}},
        {1u, {1u, 1812433254u, 1900727103u, 3690981084u}, {3690984874u, 2346916618u, 2899782266u}},
        {1767225600u, {1767225600u, 2110979329u, 3836369510u, 3797958719u}, {641300682u, 3437868025u, 2049358184u}},
        {4294967295u, {4294967295u, 2482534044u, 1724139405u, 110473122u}, {110471304u, 1451848272u, 305508131u}},
    };
    for (const auto& row : seeds)
    {
        // A local state for each seed, so this loop leaves the shared generator alone.
        ScriptRandomState seeded = ScriptRandomStateFromSeed(row.seed);
        EXPECT_EQ(seeded.x, row.state.x) << row.seed;
        EXPECT_EQ(seeded.y, row.state.y) << row.seed;
        EXPECT_EQ(seeded.z, row.state.z) << row.seed;
        EXPECT_EQ(seeded.w, row.state.w) << row.seed;
        for (uint32_t value : row.first)
            EXPECT_EQ(ScriptRandomStep(seeded), value) << row.seed;
    }

    // The whole int range goes through the unsigned span: the step's value less 2^31.
    state = {123456789u, 362436069u, 521288629u, 88675123u};
    // Max less min overflows a signed int; as uint32 the span is 4294967295. The step's 3701687786
    // lies below that span, so it is used whole, and the result is 3701687786 - 2147483648 =
    // 1554204138.
    EXPECT_EQ(engine::Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()),
              static_cast<int32_t>(3701687786u - 2147483648u));

    // Equal ends answer at once without a step.
    const ScriptRandomState before = state;
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(3, 3), 3);
    // A step moves y into x and writes a new w, so these two words are enough to show that no step
    // was taken.
    EXPECT_EQ(state.w, before.w);
    EXPECT_EQ(state.x, before.x);
    for (int i = 0; i < 50; ++i)
    {
        // The first end is included and the second is not, in either direction: Range(0, 1) can
        // only be 0 and Range(1, 0) can only be 1.
        EXPECT_EQ(engine::Random::Range(0, 1), 0);
        EXPECT_EQ(engine::Random::Range(1, 0), 1);
        // Going up, -3 to 4 yields -3 through 3. Going down, 4 to -3 yields 4 through -2. The
        // float form below includes both of its ends.
        const int32_t up = engine::Random::Range(-3, 4);
        EXPECT_TRUE(up >= -3 && up < 4) << up;
        const int32_t down = engine::Random::Range(4, -3);
        EXPECT_TRUE(down > -3 && down <= 4) << down;
        const float f = engine::Random::Range(2.0f, 3.0f);
        EXPECT_TRUE(f >= 2.0f && f <= 3.0f) << f;
    }

    // A step whose low 23 bits are 0 gives max, all ones gives min: both ends come out exactly.
    state = {0u, 0u, 0u, 0u};
    // From an all-zero state the step's shifts and xors give 0 again, so the low 23 bits are 0 and
    // the answer is max, exactly 12.25.
    EXPECT_EQ(engine::Random::Range(-7.5f, 12.25f), 12.25f);
    state = {0u, 0u, 0u, 0x7FFFF0u};
    // With x at 0 the step is w ^ (w >> 19). 0x7FFFF0 >> 19 is 0xF, and 0x7FFFF0 ^ 0xF is
    // 0x7FFFFF: all 23 low bits are set, which gives min.
    EXPECT_EQ(engine::Random::Range(-7.5f, 12.25f), -7.5f);
    state = saved;
}

TEST_F(ServiceClassTest, ApplicationAnswersFromThePlayerAndThePlatform)
{
    EXPECT_EQ(engine::Application::get_platform(), engine::RuntimePlatform::IPhonePlayer);
    EXPECT_FALSE(engine::Application::get_isEditor());
    EXPECT_FALSE(engine::Application::get_isWebPlayer());
    EXPECT_EQ(engine::Application::get_isPlaying(), IsWorldPlaying());
    EXPECT_EQ(Utf8(engine::Application::get_dataPath()), GetDataFolderPath());
    EXPECT_EQ(Utf8(engine::Application::get_streamingAssetsPath()), GetStreamingAssetsPath());
    EXPECT_EQ(Utf8(engine::Application::get_persistentDataPath()), GetPersistentDataPath());
    EXPECT_EQ(Utf8(engine::Application::get_temporaryCachePath()), GetTemporaryCachePath());

    // A level the build does not have: null, the resolver's reason logged, nothing raised.
    {
        LogCapture log;
        // Both ways of loading are tried under one capture, and each has to log its reason, hence
        // at least two entries. More are allowed, so an extra line of detail does not fail the
        // test.
        EXPECT_EQ(engine::Application::LoadLevelAdditiveAsync(ManagedString::New("NoSuchLevel")).Get(), nullptr);
        EXPECT_EQ(ThrownBy([] { engine::Application::LoadLevel(ManagedString::New("NoSuchLevel")); }), "nothing");
        EXPECT_GE(log.EntryCount(), 2u);
    }

    EXPECT_FALSE(m_Input->GetQuitRequested());
    // Quit only leaves a request on the input manager and returns. The flag is cleared again below
    // so that the request does not stay pending.
    engine::Application::Quit();
    EXPECT_TRUE(m_Input->GetQuitRequested());
    m_Input->SetQuitRequested(false);

    // The frame rate reaches the shell's pacing through the player's listener.
    static std::vector<int> s_Rates;
    // The listener captures nothing and reaches the vector because it is static. A static also
    // outlives the test, so it is cleared first in case the test runs again in the same process.
    s_Rates.clear();
    SetTargetFrameRateListener([](int rate) { s_Rates.push_back(rate); });
    engine::Application::set_targetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRateSetting(), 45);
    EXPECT_EQ(s_Rates, std::vector<int>{45});
    // The listener is removed before the rate is reset, so the -1 is not reported to it.
    SetTargetFrameRateListener(nullptr);
    SetTargetFrameRate(-1);

    // Only a text with a scheme reaches the opener.
    static std::vector<std::string> s_Opened;
    s_Opened.clear();
    SetURLOpener([](const std::string& url) {
        s_Opened.push_back(url);
        return true;
    });
    // The address arrives unchanged, query included. "--help" has no scheme and the null string
    // has no text, so both are dropped before the opener and the list ends with one entry.
    engine::Application::OpenURL(ManagedString::New("https://example.org/a?b=c"));
    engine::Application::OpenURL(ManagedString::New("--help"));
    engine::Application::OpenURL(nullptr);
    EXPECT_EQ(s_Opened, std::vector<std::string>{"https://example.org/a?b=c"});
    SetURLOpener(nullptr);

    // The authorization reply ends the pending request.
    UserAuthorizationState& authorization = GetUserAuthorizationState();
    // The 3 is a set of mode bits: it reads back as WebCam and Microphone together. The request
    // stays pending until the reply, after which the mode is 0.
    ASSERT_TRUE(authorization.Request(3, nullptr));
    EXPECT_EQ(engine::Application::GetUserAuthorizationRequestMode(),
              engine::UserAuthorization::WebCam | engine::UserAuthorization::Microphone);
    engine::Application::ReplyToUserAuthorizationRequest(true);
    EXPECT_EQ(engine::Application::GetUserAuthorizationRequestMode_Internal(), 0);
}

// The shell's screens as the display hooks see them: two known screens, anything else unknown.
struct FakeScreen
{
    int width, height;
    // The surface pointers are made-up addresses. They are only passed through and compared, and
    // must never be dereferenced.
    RenderSurfaceGLES* color;
    RenderSurfaceGLES* depth;
    // Each resolution request is kept under the screen it came for, so a request sent to the wrong
    // screen shows up in the wrong list.
    std::vector<std::pair<int, int>> resolutions;
};
FakeScreen s_Screens[2] = {{1136, 640, reinterpret_cast<RenderSurfaceGLES*>(0x1000), reinterpret_cast<RenderSurfaceGLES*>(0x1100), {}},
                           {1920, 1080, reinterpret_cast<RenderSurfaceGLES*>(0x2000), reinterpret_cast<RenderSurfaceGLES*>(0x2100), {}}};

// Compares addresses and never reads through the pointer it is given, so a null or foreign screen
// simply gives null.
FakeScreen* Known(void* screen)
{
    for (FakeScreen& candidate : s_Screens)
        if (screen == &candidate)
            return &candidate;
    return nullptr;
}

// Writes into the process-wide shell hooks, so a test that calls this has to set the three hooks
// back to null when it is done. The lambdas capture nothing and find the screens through
// s_Screens.
void InstallFakeDisplays()
{
    ShellHooks& hooks = GetShellHooks();
    // Both outputs are written for an unknown screen too, as 0, so the caller never reads
    // uninitialized sizes.
    hooks.displaySystemExtents = [](void* screen, int* width, int* height) {
        FakeScreen* known = Known(screen);
        *width = known != nullptr ? known->width : 0;
        *height = known != nullptr ? known->height : 0;
    };
    hooks.displayRenderingBuffers = [](void* screen, RenderSurfaceGLES** color, RenderSurfaceGLES** depth) {
        FakeScreen* known = Known(screen);
        *color = known != nullptr ? known->color : nullptr;
        *depth = known != nullptr ? known->depth : nullptr;
    };
    hooks.displaySetRenderingResolution = [](void* screen, int width, int height) {
        if (FakeScreen* known = Known(screen))
            known->resolutions.emplace_back(width, height);
    };
}

TEST_F(ServiceClassTest, DisplaysFollowTheEnginesListAndReadTheShellsScreens)
{
    // Before the engine's first list: one placeholder without a native display.
    Ref<engine::Display> placeholder = engine::Display::get_main();
    // This reference is kept on purpose: the object is used again further down, after the engine's
    // list has replaced it, to see how a display without a native screen answers.
    ASSERT_NE(placeholder.Get(), nullptr);
    EXPECT_EQ(placeholder->nativeDisplay.Get(), nullptr);
    EXPECT_EQ(engine::Display::displays->Length(), 1);

    InstallFakeDisplays();
    InstallPlatformScriptHooks();
    auto listener = New<bridgetest::DisplaysListener>();
    // The counter is static and outlives the listener, so it has to start from 0 here.
    bridgetest::DisplaysListener::heard = 0;
    engine::Display::add_onDisplaysUpdated(
        engine::DisplaysUpdatedDelegate::New<&bridgetest::DisplaysListener::OnDisplaysUpdated>(listener));

    // The platform layer hands over its list; the event follows at the next dispatch.
    const void* screens[] = {&s_Screens[0], &s_Screens[1]};
    UpdateDisplayListInScripts(screens, 2);
    ASSERT_EQ(engine::Display::displays->Length(), 2);
    Ref<engine::Display> main = engine::Display::get_main();
    EXPECT_EQ(main->nativeDisplay.Get(), &s_Screens[0]);
    EXPECT_EQ(static_cast<engine::Display*>(engine::Display::displays[1])->nativeDisplay.Get(), &s_Screens[1]);
    // The new list can already be read while its event is still waiting. The first dispatch brings
    // the count to 1, and the second finds nothing pending and leaves it there.
    EXPECT_EQ(int32_t(bridgetest::DisplaysListener::heard), 0);
    DispatchPendingPlatformScriptEvents();
    EXPECT_EQ(int32_t(bridgetest::DisplaysListener::heard), 1);
    DispatchPendingPlatformScriptEvents();
    EXPECT_EQ(int32_t(bridgetest::DisplaysListener::heard), 1);

    for (int i = 0; i < 2; ++i)
    {
        Ref<engine::Display> display = static_cast<engine::Display*>(engine::Display::displays[i]);
        EXPECT_EQ(display->get_systemWidth(), s_Screens[i].width);
        EXPECT_EQ(display->get_systemHeight(), s_Screens[i].height);
        EXPECT_EQ(display->get_renderingWidth(), display->get_systemWidth());
        EXPECT_EQ(display->get_renderingHeight(), display->get_systemHeight());
        EXPECT_EQ(display->get_colorBuffer().m_BufferPtr.Get(), s_Screens[i].color);
        EXPECT_EQ(display->get_depthBuffer().m_BufferPtr.Get(), s_Screens[i].depth);
        EXPECT_EQ(display->get_colorBuffer().m_RenderTextureInstanceID, 0);
        // The width differs for each display, 320 and 321, so the lists checked after the loop
        // would reveal two displays that were mixed up.
        display->SetRenderingResolution(320 + i, 240);
        EXPECT_EQ(ThrownBy([&] { display->Activate(); }), "nothing");
    }
    EXPECT_EQ(s_Screens[0].resolutions, (std::vector<std::pair<int, int>>{{320, 240}}));
    EXPECT_EQ(s_Screens[1].resolutions, (std::vector<std::pair<int, int>>{{321, 240}}));
    // The placeholder's (and any unknown) display reads as 0 by 0 without buffers.
    EXPECT_EQ(placeholder->get_systemWidth(), 0);
    EXPECT_EQ(placeholder->get_colorBuffer().m_BufferPtr.Get(), nullptr);

    // An empty list keeps the displays there are, with the refusal logged.
    {
        LogCapture log;
        UpdateDisplayListInScripts(nullptr, 0);
        EXPECT_TRUE(log.HasMessageContaining("empty display list"));
    }
    EXPECT_EQ(engine::Display::displays->Length(), 2);
    // The same managed object as before, not an equal new one: the refused list did not rebuild
    // anything.
    EXPECT_EQ(engine::Display::get_main().Get(), main.Get());
    // A null list raises in the managed call, which the engine's invocation logs.
    EXPECT_EQ(ThrownBy([] { engine::Display::RecreateDisplayList(nullptr); }), "NullReferenceException");

    // A list handed over before the scripts are loaded waits for them, at the latest for the event
    // of the same change.
    MonoManager* scripts = AccessMonoManager();
    // Emptying the scripting manager's slot stands for scripts that are not loaded yet. The
    // manager itself is untouched and goes back right after the list is handed over.
    SetGameManagerSlot(kMonoManagerSlot, nullptr);
    const void* one[] = {&s_Screens[1]};
    UpdateDisplayListInScripts(one, 1);
    SetGameManagerSlot(kMonoManagerSlot, scripts);
    // Putting the manager back does not apply the waiting list by itself, so there are still two
    // displays. The dispatch applies the list of one and then fires the event, so the handler
    // count goes from 1 to 2.
    EXPECT_EQ(engine::Display::displays->Length(), 2);
    DispatchPendingPlatformScriptEvents();
    ASSERT_EQ(engine::Display::displays->Length(), 1);
    EXPECT_EQ(engine::Display::get_main()->nativeDisplay.Get(), &s_Screens[1]);
    EXPECT_EQ(int32_t(bridgetest::DisplaysListener::heard), 2);

    // Without a handler the event does nothing.
    engine::Display::onDisplaysUpdated = nullptr;
    EXPECT_EQ(ThrownBy([] { engine::Display::FireDisplaysUpdated(); }), "nothing");
    // The listener, the event hook and the three screen hooks are shared by the whole process.
    // They are cleared so that later tests do not end up in this test's fakes.
    SetDisplayListListener(nullptr);
    GetPlatformScriptEventHooks().fireDisplaysUpdated = nullptr;
    GetShellHooks().displaySystemExtents = nullptr;
    GetShellHooks().displayRenderingBuffers = nullptr;
    GetShellHooks().displaySetRenderingResolution = nullptr;
}

TEST_F(ServiceClassTest, ScreenAndSystemInfoReadTheirManagers)
{
    EXPECT_EQ(engine::Screen::get_width(), 0); // no screen manager yet
    InitScreenManager(std::make_unique<ScreenManager>());
    // The size is given in floats and read back by scripts as whole pixels.
    GetScreenManager()->SetScreenSize(1334.0f, 750.0f);
    EXPECT_EQ(engine::Screen::get_width(), 1334);
    EXPECT_EQ(engine::Screen::get_height(), 750);
    EXPECT_EQ(engine::Screen::get_dpi(), GetScreenManager()->GetDPI());
    EXPECT_EQ(ThrownBy([] { engine::Screen::set_sleepTimeout(-1); }), "nothing");
    ReleaseScreenManager();

    // The graphics caps are shared by the process, so the level is saved here and restored after
    // the loop.
    const int32_t saved = GetGraphicsCaps().shaderCapsLevel;
    for (int32_t level : {20, 30})
    {
        GetGraphicsCaps().shaderCapsLevel = level;
        EXPECT_EQ(engine::SystemInfo::get_graphicsShaderLevel(), level);
    }
    GetGraphicsCaps().shaderCapsLevel = saved;

    // Only the lowest bit means front-facing: 2 has another bit set and reads false, while 3 has
    // both and reads true.
    for (const auto& [flags, front] : std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {2, false}, {3, true}})
    {
        engine::WebCamDevice camera{};
        camera.m_Flags = flags;
        EXPECT_EQ(camera.get_isFrontFacing(), front) << flags;
    }
    engine::Resolution resolution{};
    resolution.set_width(800);
    resolution.set_height(600);
    resolution.set_refreshRate(60);
    // Three getters in one number: 800 * 10000 + 600 * 10 + 60 / 60 = 8000000 + 6000 + 1 =
    // 8006001. Width and height swapped would give a different sum.
    EXPECT_EQ(resolution.get_width() * 10000 + resolution.get_height() * 10 + resolution.get_refreshRate() / 60,
              8006001);
}

TEST_F(ServiceClassTest, InputReadsKeysButtonsAndThePointerOfThisFrame)
{
    m_Input->SetKeyState(static_cast<int>(engine::KeyCode::A), 1);
    m_Input->SetKeyState(static_cast<int>(engine::KeyCode::Mouse0), 1);
    m_Input->SetKeyState(569, 1);
    m_Input->SetMousePosition(Vector2f(12.5f, 40.0f));
    m_Input->SetScrollDelta(Vector2f(0.0f, -3.0f));
    EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
    // A press counts as down in the frame it arrives in, and until InputEndFrame the key is both
    // held and down.
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::A));
    EXPECT_FALSE(engine::Input::GetKeyUp(engine::KeyCode::A));
    EXPECT_TRUE(engine::Input::GetKey(static_cast<engine::KeyCode>(569)));
    // None is simply never pressed: it answers false and does not raise, unlike the codes tried
    // further down.
    EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::None));
    EXPECT_EQ(engine::Input::get_mousePosition().x, 12.5f);
    EXPECT_EQ(engine::Input::get_mousePosition().y, 40.0f);
    EXPECT_EQ(engine::Input::get_mousePosition().z, 0.0f);
    EXPECT_EQ(engine::Input::get_mouseScrollDelta().y, -3.0f);

    // Frame by frame: held, then released; a mouse button is its key code in every frame.
    for (int frame = 0; frame < 3; ++frame)
    {
        // The button is compared with its key rather than with fixed values, so the same three
        // lines hold for the pressed, the held and the released frame.
        EXPECT_EQ(engine::Input::GetMouseButton(0), engine::Input::GetKey(engine::KeyCode::Mouse0)) << frame;
        EXPECT_EQ(engine::Input::GetMouseButtonDown(0), engine::Input::GetKeyDown(engine::KeyCode::Mouse0)) << frame;
        EXPECT_EQ(engine::Input::GetMouseButtonUp(0), engine::Input::GetKeyUp(engine::KeyCode::Mouse0)) << frame;
        // Ends the frame: the down and up marks go and the held state stays. The release made
        // after it in the first pass is therefore still marked as up when the second pass compares
        // the buttons.
        m_Input->InputEndFrame();
        if (frame == 0)
        {
            EXPECT_TRUE(engine::Input::GetKey(engine::KeyCode::A));
            EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::A));
            m_Input->SetKeyState(static_cast<int>(engine::KeyCode::A), 0);
            m_Input->SetKeyState(static_cast<int>(engine::KeyCode::Mouse0), 0);
            EXPECT_FALSE(engine::Input::GetKey(engine::KeyCode::A));
            EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::A));
        }
    }

    // Codes outside 1..569 raise; mouse buttons whose codes fall outside the key sets read false.
    for (int32_t key : {570, -1, 100000, std::numeric_limits<int32_t>::min()})
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { engine::Input::GetKey(static_cast<engine::KeyCode>(key)); }, &message),
                  "OvrinException")
            << key;
        EXPECT_EQ(message, "Invalid KeyCode enum.") << key;
        EXPECT_EQ(ThrownBy([&] { engine::Input::GetKeyDown(static_cast<engine::KeyCode>(key)); }), "OvrinException");
        EXPECT_EQ(ThrownBy([&] { engine::Input::GetKeyUp(static_cast<engine::KeyCode>(key)); }), "OvrinException");
    }
    m_Input->SetKeyState(569, 1);
    // A button's key is its number plus the code of Mouse0, 323, so button 246 is 323 + 246 = 569.
    EXPECT_TRUE(engine::Input::GetMouseButton(246)); // key 569, the last
    // 247 becomes 570, one past the last key, and -324 becomes -1. Button -1 becomes 322, a key
    // within the range that is up here. The largest int plus 323 does not fit an int, so the sum
    // must not be formed in signed 32-bit arithmetic before the check.
    for (int32_t button : {247, -1, -324, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()})
    {
        EXPECT_FALSE(engine::Input::GetMouseButton(button)) << button;
        EXPECT_FALSE(engine::Input::GetMouseButtonDown(button)) << button;
        EXPECT_FALSE(engine::Input::GetMouseButtonUp(button)) << button;
    }

    // Axes by name; an unknown one answers 0.
    EXPECT_EQ(engine::Input::GetAxis(ManagedString::New("NoSuchAxis")), 0.0f);
    EXPECT_FALSE(engine::Input::GetButtonDown(ManagedString::New("NoSuchAxis")));
    // A null name is treated like an unknown axis: it answers 0 and raises nothing.
    EXPECT_EQ(engine::Input::GetAxisRaw(nullptr), 0.0f);

    // The input-method state.
    m_Input->m_ImeText = "\xE3\x81\x8B\xE3\x81\xAA"; // two kana in UTF-8
    TavrecString* composition = engine::Input::get_compositionString();
    // A managed string's length counts UTF-16 units, not bytes: the six UTF-8 bytes are two
    // characters of three bytes each, so the length is 2.
    EXPECT_EQ(composition->length, 2);
    EXPECT_EQ(ManagedString::ToUtf8(composition), m_Input->m_ImeText);
    engine::Input::set_imeCompositionMode(engine::IMECompositionMode::Off);
    EXPECT_EQ(m_Input->m_ImeMode, 2);
    engine::Input::set_compositionCursorPos(engine::Vector2{3.0f, 4.0f});
    EXPECT_EQ(m_Input->m_ImeCursorPosition.x, 3.0f);
    EXPECT_EQ(m_Input->m_ImeCursorPosition.y, 4.0f);
    EXPECT_FALSE(engine::Input::get_mousePresent());
    EXPECT_TRUE(engine::Input::get_touchSupported());
}

TEST_F(ServiceClassTest, TouchesFedThroughTheTouchLayerReachGetTouch)
{
    InitScreenManager(std::make_unique<ScreenManager>());
    // The screen has the same size as the touch view below, so no scaling comes between the two.
    GetScreenManager()->SetScreenSize(320.0f, 480.0f);
    ResetTouchTable();
    StartTouchInput();
    static const TouchView view{320.0f, 480.0f};
    SetMainTouchView(&view);
    // The fingers are known by their addresses alone. The two ints need only be distinct and alive
    // during the test, and their values play no part.
    int fingerA = 0, fingerB = 0;
    const PlatformTouch began[] = {
        {&fingerA, &view, kTouchBegan, 10.0f, 20.0f, 10.0f, 20.0f, 1, 1.0},
        {&fingerB, &view, kTouchBegan, 100.0f, 200.0f, 100.0f, 200.0f, 2, 1.0},
    };
    const void* all[] = {&fingerA, &fingerB};
    // The event only feeds the touch layer. The touches are read after UpdateTouchesForFrame, so
    // the two calls have to stay in this order.
    HandleTouchEvent(began, 2, all, 2);
    UpdateTouchesForFrame();

    ASSERT_EQ(engine::Input::get_touchCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        ::Touch native{};
        // The expected values come from the engine's own touch record and not from the points fed
        // in, so this loop checks the managed copy field by field without fixing how the layer
        // converts positions.
        ASSERT_TRUE(GetActiveTouch(static_cast<unsigned>(i), native));
        engine::Touch touch = engine::Input::GetTouch(i);
        EXPECT_EQ(touch.get_fingerId(), native.fingerId);
        EXPECT_EQ(touch.get_position().x, native.positionX);
        EXPECT_EQ(touch.get_position().y, native.positionY);
        EXPECT_EQ(touch.get_tapCount(), native.tapCount);
        EXPECT_EQ(touch.get_phase(), engine::TouchPhase::Began);
    }
    // The second finger began with a tap count of 2 and the first with 1, so this also shows that
    // the touches keep the order they were fed in.
    EXPECT_EQ(engine::Input::GetTouch(1).get_tapCount(), 2);
    // With two touches only 0 and 1 are valid. 2 is the first index past the end, and the negative
    // ones must not pass as large unsigned numbers.
    for (int32_t index : {2, -1, std::numeric_limits<int32_t>::min()})
    {
        std::string message;
        EXPECT_EQ(ThrownBy([&] { engine::Input::GetTouch(index); }, &message), "OvrinException") << index;
        EXPECT_EQ(message, "Index out of bounds.") << index;
    }
    // The table knows these touches by the addresses of two locals, so it is emptied before they
    // go out of scope. The view and the screen manager are taken away for the tests that follow.
    ResetTouchTable();
    SetMainTouchView(nullptr);
    ReleaseScreenManager();
}

// The shell's keyboard as the engine's hooks reach it.
struct FakeKeyboard
{
    bool shown = false;
    // Starts at -1 so that a type passed by the show hook can be told from one that was never set.
    int type = -1;
    bool autocorrection = false, multiline = false, secure = false, alert = false;
    std::string text, placeholder;
    bool hidden = false;
    int hides = 0;
};
// At file scope because the hooks below capture nothing and have no other way to reach it.
FakeKeyboard s_Keyboard;

// Starts from a fresh record, then fills the shared hook table. The test that calls this has to
// empty the table again.
void InstallFakeKeyboard()
{
    s_Keyboard = {};
    KeyboardShellHooks& hooks = GetKeyboardShellHooks();
    // The texts are copied into strings during the call, so the caller's pointers need not outlive
    // it. Neither may be null, since a std::string cannot be assigned from a null pointer.
    hooks.show = [](int type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text,
                    const char* placeholder) {
        s_Keyboard.shown = true;
        s_Keyboard.type = type;
        s_Keyboard.autocorrection = autocorrection;
        s_Keyboard.multiline = multiline;
        s_Keyboard.secure = secure;
        s_Keyboard.alert = alert;
        s_Keyboard.text = text;
        s_Keyboard.placeholder = placeholder;
    };
    hooks.hide = [] {
        s_Keyboard.shown = false;
        ++s_Keyboard.hides;
    };
    hooks.setText = [](const char* text) { s_Keyboard.text = text; };
    hooks.getText = [] { return s_Keyboard.text; };
    hooks.isActive = [] { return s_Keyboard.shown; };
    // Done is simply the opposite of shown in this fake, so hiding the keyboard also finishes it.
    hooks.isDone = [] { return !s_Keyboard.shown; };
    hooks.wasCanceled = [] { return false; };
    hooks.setInputHidden = [](bool hidden) { s_Keyboard.hidden = hidden; };
}

TEST_F(ServiceClassTest, TheKeyboardOpensReadsHidesAndReleasesItsRecordOnce)
{
    InstallFakeKeyboard();
    EXPECT_TRUE(engine::TouchScreenKeyboard::get_isSupported());

    // The four-argument Open: not secure, no alert, an empty placeholder.
    Ref<engine::TouchScreenKeyboard> keyboard = engine::TouchScreenKeyboard::Open(
        ManagedString::New("start"), engine::TouchScreenKeyboardType::URL, false, true);
    ASSERT_NE(keyboard->m_Ptr.Get(), nullptr);
    EXPECT_TRUE(s_Keyboard.shown);
    EXPECT_EQ(s_Keyboard.type, 3);
    EXPECT_FALSE(s_Keyboard.autocorrection);
    EXPECT_TRUE(s_Keyboard.multiline);
    EXPECT_FALSE(s_Keyboard.secure);
    EXPECT_FALSE(s_Keyboard.alert);
    EXPECT_EQ(s_Keyboard.text, "start");
    EXPECT_EQ(s_Keyboard.placeholder, "");

    EXPECT_EQ(ManagedString::ToUtf8(keyboard->get_text()), "start");
    // Changed behind the managed object's back, as typing would do. The next get_text sees it, so
    // the text is asked from the shell on each read and not kept in the object.
    s_Keyboard.text = "typed";
    EXPECT_EQ(ManagedString::ToUtf8(keyboard->get_text()), "typed");
    keyboard->set_text(ManagedString::New("set"));
    EXPECT_EQ(s_Keyboard.text, "set");
    EXPECT_TRUE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    // Setting active to false hides the keyboard but keeps the record, so the object can still ask
    // the shell whether it is done.
    keyboard->set_active(false);
    EXPECT_FALSE(s_Keyboard.shown);
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_TRUE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    engine::TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(s_Keyboard.hidden);

    // Destroy releases the record; a second Destroy and the finaliser find none.
    keyboard->Destroy();
    EXPECT_EQ(keyboard->m_Ptr.Get(), nullptr);
    EXPECT_EQ(ManagedString::ToUtf8(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    // The fake is hidden and would answer done with true. The false shows that an object without
    // its record no longer asks the shell.
    EXPECT_FALSE(keyboard->get_done());
    keyboard->set_text(ManagedString::New("ignored"));
    // The shell still has the text from before Destroy, so the call on the released keyboard did
    // not reach it.
    EXPECT_EQ(s_Keyboard.text, "set");
    EXPECT_EQ(ThrownBy([&] { keyboard->Destroy(); }), "nothing");
    // Finalize is called by hand, so the check does not have to wait for the garbage collector to
    // run it.
    EXPECT_EQ(ThrownBy([&] { keyboard->Finalize(); }), "nothing");

    // A keyboard that is only finalised gives its record up there, once.
    Ref<engine::TouchScreenKeyboard> second = engine::TouchScreenKeyboard::Open(
        ManagedString::New(""), engine::TouchScreenKeyboardType::Default, true, false, true, true, ManagedString::New("pin"));
    // Only this longer Open passes secure, alert and a placeholder, so it is the one that shows
    // each argument arriving in its own place.
    EXPECT_TRUE(s_Keyboard.secure);
    EXPECT_TRUE(s_Keyboard.alert);
    EXPECT_EQ(s_Keyboard.placeholder, "pin");
    second->Finalize();
    EXPECT_EQ(second->m_Ptr.Get(), nullptr);
    second->Finalize();
    // Replaces the whole table with an empty one, so no later test reaches the fake keyboard.
    GetKeyboardShellHooks() = {};
}

TEST_F(ServiceClassTest, PreferencesKeepTheirKindAndSurviveARestart)
{
    // The preference store is opened once per process: in a fresh one, it is this test's.
    ovrintest::ExpectInAFreshProcess([] {
        TemporaryFolder folder;
        // The store takes its folder from this variable when it is first opened, so it is set
        // before the first GetStandardUserDefaults call. It can be removed straight after, because
        // the store keeps its path.
        setenv("OVRIN_USER_DATA_PATH", folder.Path().c_str(), 1);
        const std::string path = GetStandardUserDefaults().Path();
        unsetenv("OVRIN_USER_DATA_PATH");
        // An assert and not an expectation: if the store opened elsewhere, the test has to stop
        // before it writes its values there.
        ASSERT_EQ(path, folder.File("Library/Preferences/defaults"));

        using engine::PlayerPrefs;
        PlayerPrefs::SetInt(ManagedString::New("count"), 7);
        PlayerPrefs::SetFloat(ManagedString::New("volume"), 0.25f);
        PlayerPrefs::SetString(ManagedString::New("account"), ManagedString::New("player@example"));
        // These two keys differ only in a character that a stored name may have to replace. If "@"
        // were turned into "_", the second write would overwrite the first.
        PlayerPrefs::SetString(ManagedString::New("a@b"), ManagedString::New("at"));
        PlayerPrefs::SetString(ManagedString::New("a_b"), ManagedString::New("underscore"));

        // Each kind reads back only as itself; anything else gives the default.
        EXPECT_EQ(PlayerPrefs::GetInt(ManagedString::New("count")), 7);
        // The volume is stored as a float, so it is not converted to an int and the caller's 9
        // comes back. The account below is a text read without a default, which gives 0.
        EXPECT_EQ(PlayerPrefs::GetInt(ManagedString::New("volume"), 9), 9);
        EXPECT_EQ(PlayerPrefs::GetInt(ManagedString::New("account")), 0);
        EXPECT_EQ(PlayerPrefs::GetFloat(ManagedString::New("volume")), 0.25f);
        EXPECT_EQ(PlayerPrefs::GetFloat(ManagedString::New("count"), 1.5f), 1.5f);
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("account"))), "player@example");
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("count"), ManagedString::New("d"))), "d");
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("a@b"))), "at");
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("a_b"))), "underscore");
        // Never null: a missing key without a default, or with a null one, reads as the empty string.
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("missing"))), "");
        EXPECT_EQ(Utf8(PlayerPrefs::GetString(ManagedString::New("missing"), nullptr)), "");
        // The helper above turns the result into text, so this line looks at the reference itself.
        EXPECT_NE(PlayerPrefs::GetString(ManagedString::New("missing"), nullptr).Get(), nullptr);

        EXPECT_TRUE(PlayerPrefs::HasKey(ManagedString::New("count")));
        PlayerPrefs::DeleteKey(ManagedString::New("count"));
        EXPECT_FALSE(PlayerPrefs::HasKey(ManagedString::New("count")));
        EXPECT_EQ(ThrownBy([] { PlayerPrefs::DeleteKey(ManagedString::New("never stored")); }), "nothing");
        // A null key is the empty key.
        PlayerPrefs::SetInt(nullptr, 5);
        EXPECT_EQ(PlayerPrefs::GetInt(ManagedString::New("")), 5);

        // A restart: the saved file read by a store of its own.
        ASSERT_TRUE(PlayerPrefsSave());
        // A second store on the same path has none of the first one's memory, so what it finds was
        // really written to the file. It must be made after the save.
        UserDefaults restarted(path);
        float volume = 0.0f;
        EXPECT_TRUE(restarted.GetFloat("volume", volume));
        EXPECT_EQ(volume, 0.25f);
        std::string account;
        EXPECT_TRUE(restarted.GetText("account", account));
        EXPECT_EQ(account, "player@example");
        // The deletion reached the file as well: the key was set and removed before the save, and
        // it does not come back.
        EXPECT_FALSE(restarted.HasKey("count"));
        std::string at;
        // This store is asked by the stored name, in which "@" is written as its hex code 40 after
        // a percent sign. The managed calls do that conversion, so scripts keep using "a@b".
        EXPECT_TRUE(restarted.GetText("a%40b", at));
        EXPECT_EQ(at, "at");
    });
}

TEST_F(ServiceClassTest, TheQualityLevelIsTheOneInUseAndGizmosDoNothing)
{
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0); // no manager loaded
    QualitySettings* settings = CreateObjectFromCode<QualitySettings>();
    SetGameManagerSlot(kQualitySettingsSlot, settings);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), settings->GetQualityLevel());
    // A freshly created manager is at 3, not at the 0 given without one, so the answer is seen to
    // come from the manager.
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 3);
    // The slot is emptied before the object is deleted, so it never points at a deleted manager.
    SetGameManagerSlot(kQualitySettingsSlot, nullptr);
    Object::DeleteObject(settings);

    LogCapture log;
    EXPECT_EQ(ThrownBy([] {
                  engine::Gizmos::DrawLine(engine::Vector3{0, 0, 0}, engine::Vector3{1, 2, 3});
                  engine::Gizmos::set_color(engine::Color{1, 0, 0, 1});
                  // The internal calls take pointers. Null is passed to show that they are not
                  // read, and the capture shows that nothing is logged either.
                  engine::Gizmos::Calls::INTERNAL_CALL_DrawLine::Call(nullptr, nullptr);
                  engine::Gizmos::Calls::INTERNAL_set_color::Call(nullptr);
              }),
              "nothing");
    EXPECT_EQ(log.EntryCount(), 0u);
}
}
}
