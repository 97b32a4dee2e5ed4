/*
 * Captures engine log messages for a file and for the screen. HandleLog, registered as the log
 * callback in Start, queues messages in mWriteTxt while test is on, and Update drains that queue
 * into outLog.txt. Errors and exceptions also go to Log, whatever test says; LogBody keeps its
 * text in mLines, which OnGUI draws when test is on. A failed append sets captureStopped, which
 * ends the file side but leaves the screen side running.
 */
#include "Game/Login/OutLog.tav.h"
#include "Game/Data/LocalData.tav.h"
#include "Game/Login/Debuger.tav.h"
#include "Game/Login/VersionFiles.h"
#include "Managed/Engine/Application/Debug.h"
#include "Managed/Engine/Application/Screen.h"
#include "Managed/Engine/GUI/GUI.h"
#include "Managed/Engine/GUI/GUILayout.h"

#include "libtavrec/vm/String.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace gamelogin
{
namespace
{
constexpr int32_t kMostScreenLines = 20; // more than this and the oldest goes before a new one

std::string LogText(StringRef text)
{
    return text.Get() != nullptr ? String::ToUtf8(text.Get()) : std::string();
}

// Appends one line, the byte-order mark first when the file is new or empty.
bool AppendLine(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "ab");
    if (file == nullptr)
        return false;
    struct stat status{};
    // The size comes from fstat because the position of a stream opened for appending need not be
    // at the end before the first write.
    bool written = ::fstat(::fileno(file), &status) == 0;
    if (written && status.st_size == 0)
        written = std::fwrite("\xEF\xBB\xBF", 1, 3, file) == 3;
    const std::string line = text + "\n";
    written = written && std::fwrite(line.data(), 1, line.size(), file) == line.size();
    // fclose stands first so the file is closed even after a failed write, and its result counts
    // because buffered bytes may be handed to the system only then.
    return std::fclose(file) == 0 && written;
}

// A memory figure as the framework prints a double: the shortest text that reads back ("0").
StringRef MemoryText(double value)
{
    // The longest double in shortest form takes 24 characters, as in -1.7976931348623157e+308, so
    // to_chars cannot run out of room.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return String::FromUtf8Length(buffer, size_t(result.ptr - buffer));
}

StringRef LogTextOf(ObjectRef object)
{
    return object.Get() != nullptr ? StringRef(static_cast<tavrec::vm::ManagedObject*>(&*object)->ToString()) : StringRef(String::New(""));
}
}

void OutLog::Awake()
{
    Debuger::EnableLog = ovrinengine::Application::get_isEditor();
    ovrinengine::Application::set_backgroundLoadingPriority(ovrinengine::ThreadPriority::High);
    ovrinengine::Application::set_runInBackground(false);
    ovrinengine::Screen::set_sleepTimeout(-1);
    ovrinengine::Application::set_targetFrameRate(30);
}

void OutLog::Start()
{
    outpath = String::New((LogText(ovrinengine::Application::get_persistentDataPath()) + "/outLog.txt").c_str());
    // The earlier file goes before the callback is registered, so each start begins a new log. The
    // result is ignored because there may be no file yet.
    std::remove(LogText(outpath).c_str());
    ovrinengine::Application::RegisterLogCallback(ovrinengine::LogCallback::New<&OutLog::HandleLog>(this));
    if (test)
        InvokeRepeating(String::New("callAndroid"), 3, 4);
}

void OutLog::HandleLog(StringRef logString, StringRef stackTrace, ovrinengine::LogType type)
{
    // Only queued here; the file work waits for Update. The stack trace is not queued, so the file
    // gets the messages alone.
    if (test && !captureStopped)
        mWriteTxt->Add(logString);
    if (type == ovrinengine::LogType::Error || type == ovrinengine::LogType::Exception)
    {
        // One array serves both calls, which relies on its text being taken before Log returns, as
        // LogBody does.
        auto one = ArrayOf<ObjectRef>::New(1);
        one->Set(0, ObjectRef(logString));
        Log(one);
        one->Set(0, ObjectRef(stackTrace));
        Log(one);
    }
}

void OutLog::LogBody(ArrayRef<ObjectRef> objs)
{
    std::string text;
    // A null array counts as empty and still adds an empty line while playing.
    const int32_t count = objs.Get() != nullptr ? objs->Length() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        if (i > 0)
            text += ", ";
        text += LogText(LogTextOf(objs->Get(i)));
    }
    if (!ovrinengine::Application::get_isPlaying())
        return;
    // Checked before the add, so the list levels off at 21: at 20 lines nothing goes and the new
    // one makes 21, and from then on one leaves for each one added.
    if (mLines->Count() > kMostScreenLines)
        mLines->RemoveAt(0);
    mLines->Add(String::FromUtf8Length(text.data(), text.size()));
}

void OutLog::Update()
{
    if (!test || captureStopped || mWriteTxt->Count() == 0)
        return;
    const std::string path = LogText(outpath);
    while (mWriteTxt->Count() > 0)
    {
        StringRef text = mWriteTxt->Get(0);
        if (!AppendLine(path, LogText(text)))
        {
            // Tried again it would fail again, and its own error line would be captured each
            // frame: capture stops here, with one warning that the handler no longer collects.
            captureStopped = true;
            mWriteTxt->Clear();
            ovrinengine::Debug::LogWarning(String::New(("log capture stopped: cannot append to \"" + path + "\"").c_str()));
            return;
        }
        // Removed only once written, so the front of the queue is the next line to write and
        // arrival order is kept.
        mWriteTxt->RemoveAt(0);
    }
}

void OutLog::OnGUI()
{
    if (!test)
        return;
    ovrinengine::GUI::set_color(ovrinengine::Color{1, 0, 0, 1});
    auto noOptions = ArrayOf<Ref<ovrinengine::GUILayoutOption>>::New(0);
    for (int32_t i = 0; i < mLines->Count(); ++i)
        ovrinengine::GUILayout::Label(mLines->Get(i), noOptions);
    // The button is drawn only while there are lines, and it clears the screen list alone, not the
    // queue or the file.
    if (mLines->Count() > 0 && ovrinengine::GUI::Button(ovrinengine::Rect{10, 70, 80, 80}, String::New("clear")))
        mLines->Clear();
}

void OutLog::callAndroid()
{
    Ref<gamedata::LocalData> data = gamedata::LocalData::get_instance();
    avaiMem = MemoryText(data->getMemory());
    useMem = MemoryText(data->getUseMemory());
    InactiveMem = MemoryText(data->getInactiveMemory());
}
}
