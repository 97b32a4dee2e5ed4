/*
 * Puts the terminal on standard input into character-at-a-time mode and keeps it so until the
 * process exits. TtySetup saves the found settings in g_Initial, applies its own and records them
 * in g_Current; its first success also installs the signal handlers and registers Teardown. Later
 * echo and break switches update g_Current too, so that OnContinue can re-apply them after the
 * process was stopped. The window size lives in one word that callers read through a pointer and
 * OnWindowChange rewrites.
 */
#include "libtavrec/os/Console.h"

#include "libtavrec/os/File.h"
#include "libtavrec/os/Poll.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tavrec::os
{
namespace
{
// Changed from the main thread and read by the signal handlers, without locking: the handlers only
// re-apply the settings and rewrite the size word.
termios g_Initial;
termios g_Current;
std::string g_Keypad;
std::string g_Teardown;
// Callers hold this word's address, so it is rewritten in place. 24 rows and 80 columns are stored
// as 24 + 80 * 65536 = 5242904.
volatile int32_t g_WindowSize = -1;
// Limits handler installation and exit registration to the first successful set-up, and makes
// Teardown do nothing before it.
bool g_SetUp = false;
struct sigaction g_PreviousContinue;
struct sigaction g_PreviousInterrupt;
struct sigaction g_PreviousWindowChange;

int32_t TerminalSize()
{
    winsize size;
    if (ioctl(STDIN_FILENO, TIOCGWINSZ, &size) != 0)
        return -1;
    return int32_t(size.ws_row | (uint32_t(size.ws_col) << 16));
}

// Also called from a signal handler, hence plain write instead of buffered output. Partial writes
// continue where they stopped, an interrupted one is retried, and other failures drop the rest.
void WriteAll(const std::string& text)
{
    for (size_t done = 0; done < text.size();)
    {
        const ssize_t put = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        done += size_t(put);
    }
}

// SA_SIGINFO tells which of the two handler members is in use. SIG_DFL and SIG_IGN are markers
// rather than functions, so they must not be called.
void CallPrevious(const struct sigaction& previous, int signal, siginfo_t* info, void* context)
{
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
        previous.sa_sigaction(signal, info, context);
    else if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL &&
             previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
        previous.sa_handler(signal);
}

void OnContinue(int signal, siginfo_t* info, void* context)
{
    // The interrupted code may be about to read errno, which the calls below can change.
    const int saved = errno;
    // A shell may have changed the terminal while the process was stopped.
    tcsetattr(STDIN_FILENO, TCSANOW, &g_Current);
    if (!g_Keypad.empty())
        WriteAll(g_Keypad);
    CallPrevious(g_PreviousContinue, signal, info, context);
    errno = saved;
}

void OnWindowChange(int signal, siginfo_t* info, void* context)
{
    const int saved = errno;
    // A failed query keeps the last known size.
    if (const int32_t size = TerminalSize(); size != -1)
        g_WindowSize = size;
    CallPrevious(g_PreviousWindowChange, signal, info, context);
    errno = saved;
}

// Having a handler replaces the default action, so an interrupt does not end the process.
void OnInterrupt(int) {}

void Teardown()
{
    if (!g_SetUp)
        return;
    if (!g_Teardown.empty())
        WriteAll(g_Teardown);
    // Unread typing is thrown away so that it does not reach whatever reads the terminal next.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &g_Initial);
    // When echo was already off at set-up, the restored settings would leave typing invisible, so
    // echo is turned on as well.
    if ((g_Initial.c_lflag & ECHO) == 0)
    {
        termios echoing = g_Initial;
        echoing.c_lflag |= ECHO;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &echoing) == 0)
            g_Current = echoing;
    }
    g_SetUp = false;
}

// Must run once: a second run would save these handlers as the previous ones, and CallPrevious
// would then call them without end.
void InstallHandlers()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    action.sa_sigaction = OnContinue;
    sigaction(SIGCONT, &action, &g_PreviousContinue);
    action.sa_sigaction = OnWindowChange;
    sigaction(SIGWINCH, &action, &g_PreviousWindowChange);
    // No SA_RESTART here, so an interrupt makes a blocking read return with EINTR.
    struct sigaction interrupt = {};
    sigemptyset(&interrupt.sa_mask);
    interrupt.sa_handler = OnInterrupt;
    sigaction(SIGINT, &interrupt, &g_PreviousInterrupt);
}

// Sets or clears one local-mode flag; 0 when the settings cannot be read.
int32_t SwitchLocalFlag(tcflag_t flag, bool wanted)
{
    termios settings;
    if (tcgetattr(STDIN_FILENO, &settings) != 0)
        return 0;
    if (((settings.c_lflag & flag) != 0) == wanted)
        return 1;
    settings.c_lflag = wanted ? settings.c_lflag | flag : settings.c_lflag & ~flag;
    // g_Current follows what the terminal accepted, so OnContinue does not re-apply a refused
    // change.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0)
        g_Current = settings;
    return 1;
}
}

int32_t Console::IsAtty(const FileHandle* handle)
{
    return handle != nullptr && handle != File::InvalidHandle() && isatty(handle->descriptor) == 1 ? 1 : 0;
}

int32_t Console::TtySetup(const std::string& keypad, const std::string& teardown,
                          uint8_t controlCharacters[kControlCharacterCount], int32_t** windowSize)
{
    int32_t size = TerminalSize();
    if (size == -1)
    {
        // Both variables must give a nonzero number; text without digits parses as 0 and leaves
        // the size unknown.
        const char* columns = getenv("COLUMNS");
        const char* lines = getenv("LINES");
        const long c = columns != nullptr ? strtol(columns, nullptr, 10) : 0;
        const long l = lines != nullptr ? strtol(lines, nullptr, 10) : 0;
        size = c != 0 && l != 0 ? int32_t(uint32_t(l) | (uint32_t(c) << 16)) : -1;
    }
    // Published before the settings are read, so the caller has a usable size word even when
    // set-up returns 0.
    g_WindowSize = size;
    *windowSize = const_cast<int32_t*>(&g_WindowSize);

    termios initial;
    if (tcgetattr(STDIN_FILENO, &initial) != 0)
        return 0;
    termios current = initial;
    current.c_lflag &= ~tcflag_t(ICANON);
    current.c_iflag &= ~tcflag_t(IXON | IXOFF);
    // A read waits for at least one byte, with no timer.
    current.c_cc[VMIN] = 1;
    current.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &current) != 0)
        return 0;
    // A second set-up keeps the settings found by the first, to put back at exit.
    if (!g_SetUp)
        g_Initial = initial;
    g_Current = current;
    g_Keypad = keypad;

    // The order of the slots is what the caller indexes by. Slot 7 has no counterpart and yields
    // 0; slots 5 and 6 yield the 0 and 1 set above.
    static constexpr int kSlots[kControlCharacterCount] = {
        VINTR, VQUIT, VERASE, VKILL, VEOF, VTIME, VMIN, -1, VSTART,
        VSTOP, VSUSP, VEOL,   VREPRINT, VDISCARD, VWERASE, VLNEXT, VEOL2};
    for (int i = 0; i < kControlCharacterCount; ++i)
        controlCharacters[i] = kSlots[i] >= 0 ? current.c_cc[kSlots[i]] : 0;

    // Comes after g_Current and g_Keypad are filled, since OnContinue uses both as soon as it is
    // installed.
    if (!g_SetUp)
    {
        InstallHandlers();
        g_Teardown = teardown;
        g_SetUp = true;
        atexit(Teardown);
    }
    return 1;
}

int32_t Console::KeyAvailable(int32_t timeoutMs)
{
    pollfd input = {STDIN_FILENO, POLLIN, 0};
    // An interrupted wait goes on for the time that remains, not the whole time-out again.
    const int ready = Poll(&input, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready <= 0)
        return 0;
    // Readiness alone gives no count, and at end of input it is reported with nothing to read,
    // which returns 0 here.
    int waiting = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0)
        return 0;
    return waiting > 0 ? waiting : 0;
}

int32_t Console::SetEcho(bool on)
{
    return SwitchLocalFlag(ECHO, on);
}

int32_t Console::SetBreak(bool on)
{
    // The local-mode bit of value 1 (signals from the interrupt keys) is on when break is off.
    static_assert(ISIG == 1);
    // Turning break on clears ISIG, so Ctrl-C arrives as a character instead of a signal.
    return SwitchLocalFlag(ISIG, !on);
}
}
