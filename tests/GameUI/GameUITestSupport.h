#pragma once
// What the game's UI tests read back: managed texts, the tips waiting in the box service's queue,
// and the request the game sent last, from the connection manager's kept frame (its id and the
// body its Base64 text carries; the tests zero recMsgId before an action to see whether it sent
// anything).

#include "Game/Login/Debuger.tav.h"
#include "Game/Net/NetworkMgr.tav.h"
#include "Game/UI/Popups/UIPopupManager.tav.h"
#include "Game/UI/UIGlobal.tav.h"
#include "Managed/ClassLibrary/DateTime.h"
#include "Managed/ClassLibrary/IO.h"
#include "Managed/Engine/EngineAssembly.tav.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/ObjectModel/GameObjects/GameObject.h"
#include "Runtime/ObjectModel/GameObjects/TagManager.h"
#include "libtavrec/vm/InternalCalls.h"
#include "tests/Support/FreshProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace uikittest
{
// The player's binding of DontDestroyOnLoad is the level loader's: here the marks are counted
// (bound once a process; KeptAcrossLoads() = 0 starts a count).
inline int& KeptAcrossLoads()
{
    static int marks = 0;
    return marks;
}
inline void BindKeepAcrossLoads()
{
    static const bool bound = tavrec::vm::InternalCalls::Add(
        "OvrinEngine.Object::DontDestroyOnLoad(OvrinEngine.Object)",
        reinterpret_cast<const void*>(+[](ovrinengine::Object*) { ++KeptAcrossLoads(); }));
    (void)bound;
}

// A message's bytes as the stream an answer handler reads.
template <class Message>
tavrec::vm::Ref<tavrec::vm::corlib::MemoryStream> AnswerBody(tavrec::vm::Ref<Message> message)
{
    return tavrec::vm::New<tavrec::vm::corlib::MemoryStream>(Message::SerializeToBytes(message));
}

// The game's log switch on while it lives, then back as it was: for tests that read the logs.
class GameLogOn
{
public:
    GameLogOn() : m_Was(gamelogin::Debuger::EnableLog) { gamelogin::Debuger::EnableLog = true; }
    ~GameLogOn() { gamelogin::Debuger::EnableLog = m_Was; }
    GameLogOn(const GameLogOn&) = delete;
    GameLogOn& operator=(const GameLogOn&) = delete;

private:
    bool m_Was;
};

// The device's clock an hour ahead while it lives, as the game reads it (DateTime.Now, the local
// time): the zone moves, for a test cannot set the machine's clock. The zone is put back after.
class DeviceClockAnHourAhead
{
public:
    DeviceClockAnHourAhead()
    {
        if (const char* zone = std::getenv("TZ"))
            m_Was = zone;
        Set("UTC0");
        m_Before = Now();
        // POSIX zones count west: an hour east of UTC is "-1".
        Set("AHEAD-1");
        EXPECT_NEAR(double(Now() - m_Before), 3600.0, 1.0) << "the device clock did not move";
    }
    ~DeviceClockAnHourAhead()
    {
        if (m_Was)
            Set(m_Was->c_str());
        else
        {
            unsetenv("TZ");
            tzset();
        }
    }
    DeviceClockAnHourAhead(const DeviceClockAnHourAhead&) = delete;
    DeviceClockAnHourAhead& operator=(const DeviceClockAnHourAhead&) = delete;

private:
    static void Set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    // Whole seconds of the local clock.
    static int64_t Now()
    {
        return tavrec::vm::corlib::DateTime::get_Now().get_Ticks() / tavrec::vm::corlib::kTicksPerSecond;
    }
    std::optional<std::string> m_Was;
    int64_t m_Before = 0;
};

// Checks of what a process does once (a log line kept to its first time, the screens' state before
// any suite changed it) run in a fresh process alone.
using ovrintest::ExpectInAFreshProcess;

// Tags the object with the tag of the name, which the first suite that needs it registers (under
// `unused` here; another suite may have given it a number of its own).
inline void TagByName(tavrec::vm::Ref<ovrinengine::GameObject> go, const char* name, uint32_t unused)
{
    if (TagManager::NameToTag(name) < 0)
        TagManager::RegisterDefaultTag(unused, name);
    static_cast<::GameObject*>(ScriptingObjectGetNativePointer(ToScriptingObject(go.Get())))->SetTag(uint16_t(TagManager::NameToTag(name)));
}

inline std::string Utf8(tavrec::vm::StringRef text)
{
    return text.Get() != nullptr ? tavrec::vm::String::ToUtf8(text.Get()) : std::string("null");
}

// The texts of a list of strings, in order.
inline std::vector<std::string> TextsOf(tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::StringRef>> list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list->Count(); ++i)
        texts.push_back(Utf8(list->Get(i)));
    return texts;
}

// The rows' heights in their grid, in list order: where the grid's last reposition laid them out.
inline std::vector<float> RowHeights(tavrec::vm::Ref<tavrec::vm::corlib::List<tavrec::vm::Ref<ovrinengine::GameObject>>> rows)
{
    std::vector<float> heights;
    for (int32_t i = 0; i < rows->Count(); ++i)
        heights.push_back(rows->Get(i)->get_transform()->get_localPosition().y);
    return heights;
}

// The tips queued and not yet shown, in order.
inline std::vector<std::string> PendingTips()
{
    return TextsOf(gameui::UIGlobal::commonTips);
}

// The confirm boxes asked for with no popup manager up, in order: "<kind>|<title>|<text>".
inline std::vector<std::string> PendingConfirms()
{
    return TextsOf(gameui::UIPopupManager::confirms);
}

// The bytes of standard Base64 text.
inline std::vector<uint8_t> FromBase64(const uint8_t* text, size_t length)
{
    auto digit = [](uint8_t c) -> uint32_t {
        if (c >= 'A' && c <= 'Z') return uint32_t(c - 'A');
        if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 26);
        if (c >= '0' && c <= '9') return uint32_t(c - '0' + 52);
        return c == '+' ? 62u : 63u;
    };
    std::vector<uint8_t> bytes;
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < length && text[i] != '='; ++i)
    {
        bits = (bits << 6) | digit(text[i]);
        if ((count += 6) >= 8)
            bytes.push_back(uint8_t(bits >> (count -= 8)));
    }
    return bytes;
}

// The kept frame's body, for the message's Deserialize.
inline tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> SentBody()
{
    tavrec::vm::Ref<tavrec::vm::ArrayOf<uint8_t>> frame = gamenet::NetworkMgr::bsout;
    const uint8_t* bytes = frame->Data();
    const std::vector<uint8_t> body = FromBase64(bytes + 4, size_t(bytes[0]) << 8 | bytes[1]);
    auto array = tavrec::vm::ArrayOf<uint8_t>::New(int32_t(body.size()));
    std::copy(body.begin(), body.end(), array->Data());
    return array;
}
}
