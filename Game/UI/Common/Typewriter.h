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
// One frame of a line's typing: its time (`typedTime`) moves on by the frame's unscaled step and, once
// `nextChar` is due, one more character shows (`offset`). Whether a character came; a finished line
// stands still.
bool TypeDueCharacter(tavrec::vm::StringRef text, int32_t charsPerSecond, int32_t& offset, float& typedTime, float& nextChar);
}
