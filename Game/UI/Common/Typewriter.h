#pragma once
// The typing-out rule both dialogue boxes share: one character each time one falls due, every
// character 1/charsPerSecond after the last (at least one a second), the ASCII marks . ! ? and a
// line break holding the next one four times as long; a run of markup goes with the character
// after it.
//
// Time is counted from the line's start, by the frames' unscaled steps: typing ignores the battle's
// speed, and whether a character falls due on a frame depends only on the frames since the line
// began, never on the float rounding of how long the process has run.

#include "libtavrec/vm/GeneratedClass.h"
#include "libtavrec/vm/String.h"

#include <cstdint>

namespace gameui
{
// A line's typing: the characters shown, its time so far and the time the next character is due.
struct TypedLine
{
    int32_t offset = 0;
    float time = 0.0f;
    float nextChar = 0.0f;
};

// The line after `elapsed` more seconds: at most one more character. A finished line stands still.
TypedLine TypeDueCharacter(tavrec::vm::StringRef text, int32_t charsPerSecond, float elapsed, TypedLine line);
}
