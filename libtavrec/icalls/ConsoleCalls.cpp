#include "libtavrec/icalls/ConsoleCalls.h"

#include "libtavrec/icalls/ImplementedCalls.h"

#include "libtavrec/os/Console.h"
#include "libtavrec/vm/Array.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/String.h"

#include <cstring>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
namespace Console = tavrec::os::Console;

std::string TextOf(const TavrecString* text)
{
    return text != nullptr ? String::ToUtf8(text) : std::string();
}
}

bool ConsoleCalls::Isatty(tavrec::os::FileHandle* handle)
{
    return Console::IsAtty(handle) == 1;
}

int32_t ConsoleCalls::InternalKeyAvailable(int32_t timeoutMs)
{
    return Console::KeyAvailable(timeoutMs);
}

bool ConsoleCalls::SetEcho(bool on)
{
    return Console::SetEcho(on) != 0;
}

bool ConsoleCalls::SetBreak(bool on)
{
    return Console::SetBreak(on) != 0;
}

bool ConsoleCalls::TtySetup(TavrecString* keypad, TavrecString* teardown, TavrecArray** controlCharacters,
                            int32_t** windowSize)
{
    uint8_t characters[Console::kControlCharacterCount];
    const bool setUp = Console::TtySetup(TextOf(keypad), TextOf(teardown), characters, windowSize) != 0;
    *controlCharacters = Array::AllocateOfElementClass(g_CoreClasses.byteClass, Console::kControlCharacterCount);
    if (setUp)
        std::memcpy(Array::GetElementAddress(*controlCharacters, 1, 0), characters, sizeof characters);
    return true;
}

static const ImplementedCalls s_ConsoleCalls{
    {"System.ConsoleDriver::Isatty(System.IntPtr)", Call(&ConsoleCalls::Isatty)},
    {"System.ConsoleDriver::InternalKeyAvailable(System.Int32)", Call(&ConsoleCalls::InternalKeyAvailable)},
    {"System.ConsoleDriver::SetEcho(System.Boolean)", Call(&ConsoleCalls::SetEcho)},
    {"System.ConsoleDriver::SetBreak(System.Boolean)", Call(&ConsoleCalls::SetBreak)},
    {"System.ConsoleDriver::TtySetup(System.String,System.String,System.Byte[]&,System.Int32*&)", Call(&ConsoleCalls::TtySetup)},
};
}
