// The console's terminal driver, run in a child process whose standard input and output are a
// pseudo-terminal that this process drives.

#include "libtavrec/os/Console.h"
#include "libtavrec/os/File.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace tavrec::os;

namespace
{
struct ChildReport
{
    int32_t atty, setUp, windowSize, interruptCharacter, canonical, nothingWaiting;
    int32_t waiting;
    char keys[2];
    int32_t echoSwitched, echo, breakSwitched, signals;
};

bool ReadAll(int descriptor, void* buffer, size_t size)
{
    for (size_t done = 0; done < size;)
    {
        const ssize_t got = read(descriptor, static_cast<char*>(buffer) + done, size - done);
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

[[noreturn]] void RunChild(int report)
{
    ChildReport r = {};
    r.atty = Console::IsAtty(File::GetStdInput());
    uint8_t controls[Console::kControlCharacterCount];
    int32_t* window = nullptr;
    r.setUp = Console::TtySetup("", "", controls, &window);
    r.windowSize = window != nullptr ? *window : -2;
    r.interruptCharacter = controls[0];
    termios settings;
    tcgetattr(STDIN_FILENO, &settings);
    r.canonical = (settings.c_lflag & ICANON) != 0;
    r.nothingWaiting = Console::KeyAvailable(0);
    // The first half of the report lets the parent type.
    write(report, &r, offsetof(ChildReport, waiting));
    r.waiting = Console::KeyAvailable(-1);
    ReadAll(STDIN_FILENO, r.keys, sizeof r.keys);
    r.echoSwitched = Console::SetEcho(false);
    r.breakSwitched = Console::SetBreak(true);
    tcgetattr(STDIN_FILENO, &settings);
    r.echo = (settings.c_lflag & ECHO) != 0;
    r.signals = (settings.c_lflag & ISIG) != 0;
    write(report, reinterpret_cast<char*>(&r) + offsetof(ChildReport, waiting),
          sizeof r - offsetof(ChildReport, waiting));
    _exit(0);
}
}

TEST(Console, SetUpKeysAndSwitchesUnderAPseudoTerminal)
{
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    int terminal;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(report[0]);
        RunChild(report[1]);
    }
    close(report[1]);
    ChildReport r = {};
    ASSERT_TRUE(ReadAll(report[0], &r, offsetof(ChildReport, waiting)));
    ASSERT_EQ(write(terminal, "ab", 2), 2);
    ASSERT_TRUE(ReadAll(report[0], reinterpret_cast<char*>(&r) + offsetof(ChildReport, waiting),
                        sizeof r - offsetof(ChildReport, waiting)));
    int status = 0;
    waitpid(child, &status, 0);
    close(report[0]);
    close(terminal);
    EXPECT_EQ(r.atty, 1);
    EXPECT_EQ(r.setUp, 1);
    EXPECT_EQ(r.windowSize, 24 | (80 << 16));
    EXPECT_EQ(r.interruptCharacter, 3); // ^C
    EXPECT_EQ(r.canonical, 0);
    EXPECT_EQ(r.nothingWaiting, 0);
    // Without canonical input the keys are there before any end of line.
    EXPECT_GE(r.waiting, 1);
    EXPECT_EQ(std::string(r.keys, 2), "ab");
    EXPECT_EQ(r.echoSwitched, 1);
    EXPECT_EQ(r.echo, 0);
    EXPECT_EQ(r.breakSwitched, 1);
    EXPECT_EQ(r.signals, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Console, OutsideATerminal)
{
    FileHandle* readEnd;
    FileHandle* writeEnd;
    ASSERT_TRUE(File::CreatePipe(&readEnd, &writeEnd));
    EXPECT_EQ(Console::IsAtty(readEnd), 0);
    EXPECT_EQ(Console::IsAtty(File::InvalidHandle()), 0);
    int32_t error;
    File::Close(readEnd, &error);
    File::Close(writeEnd, &error);
}

// Signals every 10 ms interrupt a 100 ms wait for a key that never comes: the wait still ends (a
// wait that started its whole time-out again after each one would not), and reports no key.
TEST(Console, AKeyWaitInterruptedAgainAndAgainEndsAtItsTimeOut)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        int input[2];
        if (pipe(input) != 0 || dup2(input[0], STDIN_FILENO) < 0)
            _exit(2);
        struct sigaction interrupt = {};
        interrupt.sa_handler = [](int) {};
        sigaction(SIGALRM, &interrupt, nullptr); // no SA_RESTART: each one interrupts the wait
        const auto startTimer = [](int signal, long firstMs, long everyMs) {
            sigevent event = {};
            event.sigev_notify = SIGEV_SIGNAL;
            event.sigev_signo = signal;
            timer_t timer;
            itimerspec times = {{everyMs / 1000, (everyMs % 1000) * 1000000}, {firstMs / 1000, (firstMs % 1000) * 1000000}};
            return timer_create(CLOCK_MONOTONIC, &event, &timer) == 0 && timer_settime(timer, 0, &times, nullptr) == 0;
        };
        // A wait that never ends is ended by the default action of SIGTERM, which the parent reads.
        if (!startTimer(SIGALRM, 10, 10) || !startTimer(SIGTERM, 60000, 0))
            _exit(2);
        _exit(Console::KeyAvailable(100) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_FALSE(WIFSIGNALED(status)) << "the wait did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
