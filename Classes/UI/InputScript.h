#pragma once
// Input scripts: the steps that drive the player as a user would, one a line.
//
//   @FRAME tap PATH                     press and release at the object's place on screen
//   @FRAME drag PATH dx dy FRAMES       press, move by (dx, dy) pixels in FRAMES equal steps, release
//   @FRAME press PATH | release PATH    the two halves of a tap, frames apart
//   @FRAME key NAME                     the key down, and up the frame after ("space", "a", "f1")
//   @FRAME text PATH "..."              a tap on the field, then the text typed into it
//   @FRAME type "..."                   the text typed into the open field, a character a frame
//   @FRAME done                         the open field's keyboard returns (its done key)
//   wait PATH [visible|gone] FRAMES     until the object is there and active (or not), at most FRAMES
//   wait PATH or PATH ... [visible|gone] FRAMES   until any of them is (or none is)
//   wait PATH text "..." FRAMES         until the object is active and its label reads the text
//   wait PATH sprite NAME FRAMES        until the object is active and its sprite is NAME
//   wait PATH value|children V FRAMES   until the object is active and its value (or count of
//                                       children) reads V
//   expect PATH PROPERTY VALUE          active, text, sprite, value, children
//   expect PATH PROPERTY between LOW HIGH   the property reads LOW, HIGH or one between: numbers
//                                       by value, other texts of LOW's length character by
//                                       character (a countdown "01:01:35" "01:02:05" on the
//                                       script's clock, which runs on while answers are late)
//   expect log "..."                    a line the game logged since the previous step
//   expect draws N                      the frame before drew N draw calls
//   resolution W H                      the screen becomes W x H pixels from the next frame on
//   shot FILE                           the frame on screen as PNG
//   log TEXT                            a line to the player's output
//   seed N                              the scripts' random generator seeded from N, as the engine
//                                       seeds it at start from the clock (draws the same every run)
//   quit                                ends the run
//
// FRAME counts the player's frames from 1; @+N is N frames after the previous step ran. A step
// without a frame runs as soon as the one before it is done. A PATH names a game object from the
// root ("UI Root/Main/menu/bt_bag", quoted when it holds spaces); of objects of one name the first
// active one, or with "#N" after a name the N-th of that name ("grid/row(Clone)#3/bt_go"). Blank
// lines and lines starting with # are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class InputStepKind
{
    Tap,
    Drag,
    Press,
    Release,
    Key,
    Text,
    Type,
    Done,
    Wait,
    Expect,
    ExpectLog,
    ExpectDraws,
    Resolution,
    Shot,
    Log,
    Seed,
    Quit,
};

struct InputStep
{
    InputStepKind kind;
    int line;              // in the script, from 1
    bool relative = false; // frame counts from the previous step
    bool stamped = false;  // false: as soon as the previous step is done
    uint32_t frame = 0;
    std::string path;     // the game object (tap, drag, press, release, text, wait, expect)
    std::string argument; // key name, typed text, property, log text, file; the property a wait reads
    std::string value;    // expect's and wait's wanted value; between's lowest
    std::string highest;  // expect between's highest value; empty for one value
    float dx = 0, dy = 0;
    uint32_t frames = 0; // drag's steps, wait's time-out, the draw calls expected
    uint32_t width = 0, height = 0; // resolution's screen, in pixels
    uint32_t seed = 0;   // the scripts' random generator's seed
    bool gone = false;   // wait until the object is gone
    std::vector<std::string> orPaths; // wait's other objects, any of which will do
};

struct InputScript
{
    std::string file;
    std::vector<InputStep> steps;
};

// Whether the step names a game object.
constexpr bool InputStepTakesPath(InputStepKind kind)
{
    return kind != InputStepKind::Key && kind != InputStepKind::Type && kind != InputStepKind::Done &&
           kind != InputStepKind::Shot && kind != InputStepKind::Log &&
           kind != InputStepKind::Quit && kind != InputStepKind::ExpectLog && kind != InputStepKind::ExpectDraws &&
           kind != InputStepKind::Resolution && kind != InputStepKind::Seed;
}

// Whether what a property reads is the value an expect wants (or lies in its range).
bool InputValueMatches(const InputStep& step, const std::string& found);

// False with "FILE:LINE: reason" in error on the first bad line.
bool ParseInputScript(std::string_view text, const std::string& file, InputScript& script,
                      std::string& error);
// Reads and parses the file; a file that cannot be read is reported as "FILE: reason".
bool LoadInputScript(const std::string& file, InputScript& script, std::string& error);
