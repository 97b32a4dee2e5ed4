/*
 * Reads an input script into a list of steps and compares values found at run time with what a
 * step expects. ParseInputScript takes the text line by line: SplitScriptLine cuts a line into
 * words, an optional frame stamp is taken off the front, and ParseStep checks the rest against the
 * verb table and fills an InputStep. Helpers hand a reason back as text, which ParseInputScript
 * turns into one message with file and line. Ranges go through CompareInRange both when parsed and
 * when matched, so the two agree on what compares.
 */
#include "Classes/UI/InputScript.h"

#include "Platform/System/ReplaceFile.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
struct ScriptWords
{
    std::vector<std::string> words;
    std::string problem; // empty when the line splits
};

// Words split at blanks; a quoted word keeps its blanks and takes \", \\ and \n escapes.
ScriptWords SplitScriptLine(std::string_view line)
{
    ScriptWords out;
    size_t i = 0;
    while (i < line.size())
    {
        // A carriage return counts as a blank, so files with Windows line ends split the same way.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        std::string word;
        if (line[i] == '"')
        {
            bool closed = false;
            // The first ++i steps over the opening quote.
            for (++i; i < line.size(); ++i)
            {
                // Other backslashes stay as they are: \t in quotes gives a backslash and a t.
                if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\'))
                    word += line[++i];
                else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'n')
                {
                    // A label of several lines is expected in one.
                    word += '\n';
                    ++i;
                }
                else if (line[i] == '"')
                {
                    closed = true;
                    // A word ends at its closing quote even with no blank after it, so "a"b gives
                    // the two words a and b. A quote inside an unquoted word is an ordinary
                    // character.
                    ++i;
                    break;
                }
                else
                    word += line[i];
            }
            if (!closed)
            {
                out.problem = "unterminated text (a quote is not closed)";
                return out;
            }
        }
        else
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
        // An empty pair of quotes is pushed as an empty word. It counts as an argument, which is
        // why later checks test paths and names for being empty.
        out.words.push_back(std::move(word));
    }
    return out;
}

// Accepts minimum to 2147483647 and leaves value alone on failure. Reading into an unsigned type
// makes from_chars refuse a minus sign, and the end test refuses text such as 12px.
bool ParseWhole(const std::string& text, uint32_t minimum, uint32_t& value)
{
    uint64_t parsed = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    if (status != std::errc() || end != text.data() + text.size() || parsed < minimum || parsed > 0x7fffffff)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

bool ParsePixels(const std::string& text, float& value)
{
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which are no distance; negative numbers and fractions
    // are accepted.
    return status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// A range's ends and what is read between them: both numbers, or texts of one length.
bool ParseNumber(const std::string& text, double& value)
{
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    return !text.empty() && status == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// -1, 0 or 1 as a comes before, with or after b; 2 when they do not compare (a text against a
// number, or texts of different lengths).
int CompareInRange(const std::string& a, const std::string& b, bool numbers)
{
    if (numbers)
    {
        double x = 0, y = 0;
        // Numbers compare by value, so 9 comes before 10 although the texts differ in length.
        if (!ParseNumber(a, x) || !ParseNumber(b, y))
            return 2;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.size() != b.size())
        return 2;
    // With equal lengths, comparing character by character puts padded texts in their natural
    // order: "09:30" comes before "10:05".
    const int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// Decided by the step's two ends and not by the value found, so a text found under a numeric range
// does not compare and fails to match.
bool RangeOfNumbers(const InputStep& step)
{
    double ignored = 0;
    return ParseNumber(step.value, ignored) && ParseNumber(step.highest, ignored);
}

const uint32_t kMaxScreenSide = 8192;

struct Verb
{
    const char* name;
    InputStepKind kind;
    bool needsFrame;  // input given at a frame: the line must carry one (any other step may)
    size_t arguments; // words after the verb; 0: the verb's own checks count them
};

// A count other than 0 is enforced in ParseStep before its switch. A verb listed with 0 must check
// its own words there, as wait, expect, quit and done do; log takes any number.
const Verb kVerbs[] = {
    {"tap", InputStepKind::Tap, true, 1},     {"drag", InputStepKind::Drag, true, 4},
    {"press", InputStepKind::Press, true, 1}, {"release", InputStepKind::Release, true, 1},
    {"key", InputStepKind::Key, true, 1},     {"text", InputStepKind::Text, true, 2},
    {"wait", InputStepKind::Wait, false, 0},  {"expect", InputStepKind::Expect, false, 0},
    {"shot", InputStepKind::Shot, false, 1},  {"log", InputStepKind::Log, false, 0},
    {"quit", InputStepKind::Quit, false, 0},  {"resolution", InputStepKind::Resolution, false, 2},
    {"seed", InputStepKind::Seed, false, 1},  {"type", InputStepKind::Type, true, 1},
    {"done", InputStepKind::Done, true, 0},
};

// The step of one line's words (a frame stamp taken off), or a reason.
std::string ParseStep(const std::vector<std::string>& words, InputStep& step)
{
    // The caller passes at least one word and has already set step.stamped.
    const Verb* verb = nullptr;
    for (const Verb& candidate : kVerbs)
        if (words[0] == candidate.name)
            verb = &candidate;
    if (verb == nullptr)
        return "unknown step \"" + words[0] + "\"";
    step.kind = verb->kind;
    // Leaves out the verb itself, so words[count] is the last word of the line.
    const size_t count = words.size() - 1;
    const std::string name = words[0];
    if (verb->needsFrame && !step.stamped)
        return name + " needs a frame (@FRAME or @+FRAMES before it)";
    // Past this test a verb with a fixed count has words[1] up to words[arguments], and its case
    // below can index them directly.
    if (verb->arguments != 0 && count != verb->arguments)
    {
        if (count == 0 && InputStepTakesPath(step.kind))
            return name + " needs a path";
        return name + " takes " + std::to_string(verb->arguments) +
               (verb->arguments == 1 ? " word" : " words") + ", not " + std::to_string(count);
    }
    switch (step.kind)
    {
    case InputStepKind::Tap:
    case InputStepKind::Press:
    case InputStepKind::Release:
        step.path = words[1];
        break;
    case InputStepKind::Drag:
        step.path = words[1];
        if (!ParsePixels(words[2], step.dx) || !ParsePixels(words[3], step.dy))
            return "drag's dx and dy are numbers of pixels";
        if (!ParseWhole(words[4], 1, step.frames))
            return "drag's FRAMES is a whole number of at least 1, not \"" + words[4] + "\"";
        break;
    case InputStepKind::Key:
    case InputStepKind::Shot:
        step.argument = words[1];
        break;
    case InputStepKind::Text:
        step.path = words[1];
        step.argument = words[2];
        break;
    case InputStepKind::Wait:
    {
        if (count == 0)
            return "wait needs a path";
        // A label's text, a sprite's name, a slider's value or a count of children: what changes on
        // its own while the object stays (a hint line that turns, an icon or a list an answer redraws).
        const bool readsProperty = count >= 2 && (words[2] == "text" || words[2] == "sprite" || words[2] == "value" ||
                                                  words[2] == "children");
        // One of these four names as the second word selects the property form: wait Panel/Label
        // text "Ready" 120 has a count of 4. A different count is refused here and not tried as
        // the other form.
        if (readsProperty && count != 4)
            return "wait PATH " + words[2] + " takes the VALUE and TIMEOUT_FRAMES after it";
        if (readsProperty)
        {
            step.path = words[1];
            step.argument = words[2];
            step.value = words[3];
            if (!ParseWhole(words[4], 1, step.frames))
                return "wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"" + words[4] + "\"";
            break;
        }
        // PATH, then "or PATH" for each other object, then the state when given.
        size_t paths = 1;
        // Each "or PATH" pair moves paths on by 2. For "wait A or B gone 90" count is 5: paths
        // goes from 1 to 3 and stops, so words[4] is the state and words[5] the timeout. The bound
        // keeps a word free for the timeout.
        while (paths + 2 < count && words[paths + 1] == "or")
            paths += 2;
        if (count != paths + 1 && count != paths + 2)
            return "wait takes PATH [or PATH ...] [visible|gone] TIMEOUT_FRAMES or PATH text|sprite|value|children \"VALUE\" "
                   "TIMEOUT_FRAMES";
        step.path = words[1];
        for (size_t i = 3; i <= paths; i += 2)
        {
            // Tested here because the check after the switch looks at step.path alone.
            if (words[i].empty())
                return "wait needs a path after \"or\"";
            step.orPaths.push_back(words[i]);
        }
        if (count == paths + 2)
        {
            const std::string& state = words[paths + 1];
            if (state != "visible" && state != "gone")
                return "wait's state is visible or gone, not \"" + state + "\"";
            step.gone = state == "gone";
        }
        if (!ParseWhole(words[count], 1, step.frames))
            return "wait's TIMEOUT_FRAMES is a whole number of at least 1, not \"" + words[count] + "\"";
        break;
    }
    case InputStepKind::Resolution:
        // Larger than any texture a device takes is no screen.
        if (!ParseWhole(words[1], 1, step.width) || !ParseWhole(words[2], 1, step.height) || step.width > kMaxScreenSide ||
            step.height > kMaxScreenSide)
            return "resolution takes a width and a height of 1 to " + std::to_string(kMaxScreenSide) + " pixels, not \"" +
                   words[1] + " " + words[2] + "\"";
        break;
    case InputStepKind::Expect:
        // Only the form with two words is taken, so an object whose path is "log" can still be
        // checked with "expect log active true".
        if (count == 2 && words[1] == "log")
        {
            step.kind = InputStepKind::ExpectLog;
            step.argument = words[2];
            break;
        }
        if (count == 2 && words[1] == "draws")
        {
            step.kind = InputStepKind::ExpectDraws;
            // The frames field carries the number of draw calls for this kind of step; 0 is
            // allowed.
            if (!ParseWhole(words[2], 0, step.frames))
                return "expect draws takes a whole number of draw calls, not \"" + words[2] + "\"";
            break;
        }
        if (count == 0)
            return "expect needs a path";
        if (count != 3 && !(count == 5 && words[3] == "between"))
            return "expect takes PATH PROPERTY VALUE, PATH PROPERTY between LOW HIGH, log \"TEXT\" or draws N";
        if (words[2] != "active" && words[2] != "text" && words[2] != "sprite" && words[2] != "value" &&
            words[2] != "children")
            return "unknown property \"" + words[2] + "\" (active, text, sprite, value, children)";
        step.path = words[1];
        step.argument = words[2];
        if (count == 3)
        {
            step.value = words[3];
            break;
        }
        // In "expect Bar value between 10 20" the word "between" is words[3], which puts LOW in
        // words[4] and HIGH in words[5]. A filled highest is what marks the step as a range for
        // InputValueMatches.
        step.value = words[4];
        step.highest = words[5];
        if (step.argument == "active")
            return "expect PATH active takes true or false, not a range";
        // Refuses ranges that could match nothing: ends that do not compare, such as 9 and 1a, and
        // ends in the wrong order. Equal ends are allowed.
        if (const int order = CompareInRange(step.value, step.highest, RangeOfNumbers(step)); order == 2)
            return "expect between takes two numbers or two texts of one length, not \"" + step.value + "\" and \"" +
                   step.highest + "\"";
        else if (order > 0)
            return "expect between's LOW \"" + step.value + "\" comes after its HIGH \"" + step.highest + "\"";
        break;
    case InputStepKind::Log:
        // Joins the words with single spaces, so longer gaps between unquoted words shrink to one.
        // A log step with no words has an empty text.
        for (size_t i = 1; i < words.size(); ++i)
            step.argument += (i > 1 ? " " : "") + words[i];
        break;
    case InputStepKind::Seed:
        if (!ParseWhole(words[1], 0, step.seed))
            return "seed takes a whole number of 0 to 2147483647, not \"" + words[1] + "\"";
        break;
    case InputStepKind::Quit:
    case InputStepKind::Done:
        if (count != 0)
            return name + " takes nothing after it";
        break;
    case InputStepKind::Type:
        step.argument = words[1];
        if (step.argument.empty())
            return "type needs the text to type";
        break;
    default:
        break;
    }
    // Catches a path written as an empty pair of quotes, which has passed the word counts above.
    if (InputStepTakesPath(step.kind) && step.path.empty())
        return name + " needs a path";
    if ((step.kind == InputStepKind::Key || step.kind == InputStepKind::Shot) && step.argument.empty())
        return name + (step.kind == InputStepKind::Key ? " needs a key name" : " needs a file name");
    return std::string();
}
}

// On success the script holds at least one step. On failure it holds none, and error names the
// file and, for a bad line, its number.
bool ParseInputScript(std::string_view text, const std::string& file, InputScript& script, std::string& error)
{
    script.file = file;
    script.steps.clear();
    // A file saved with a UTF-8 byte order mark starts after it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    uint32_t lastFrame = 0;
    int lastFrameLine = 0;
    int number = 0;
    size_t start = 0;
    // With <= an empty text still gets one turn, and a text that ends in a line break gives one
    // last empty line, which is skipped. The loop ends because start moves past the end of the
    // text.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Clears the steps already read, so a caller cannot run the first part of a broken script.
        const auto fail = [&](const std::string& reason)
        {
            error = file + ":" + std::to_string(number) + ": " + reason;
            script.steps.clear();
            return false;
        };
        if (line.find('\0') != std::string_view::npos)
            return fail("holds a NUL byte");
        ScriptWords split = SplitScriptLine(line);
        if (!split.problem.empty())
            return fail(split.problem);
        std::vector<std::string>& words = split.words;
        // A # starts a comment only as the first character of a line's first word; further along
        // it belongs to the step.
        if (words.empty() || words[0][0] == '#')
            continue;
        InputStep step{};
        step.line = number;
        if (words[0][0] == '@')
        {
            const std::string stamp = words[0].substr(1);
            step.stamped = true;
            // For "@+5" the stamp is "+5" and the frame 5, counted from the previous step. "@+0"
            // is accepted, while "@0" is refused because absolute frames count from 1.
            step.relative = !stamp.empty() && stamp[0] == '+';
            if (!ParseWhole(step.relative ? stamp.substr(1) : stamp, step.relative ? 0 : 1, step.frame))
                return fail("\"" + words[0] +
                            "\" is no frame (@FRAME counts from 1, @+N from the previous step)");
            if (!step.relative)
            {
                // Absolute stamps are compared with earlier absolute ones, and equal frames pass.
                // Relative stamps are left out, so @10, @+5 and @12 in a row are accepted here.
                if (step.frame < lastFrame)
                    return fail("frame " + std::to_string(step.frame) + " goes back before frame " +
                                std::to_string(lastFrame) + " of line " + std::to_string(lastFrameLine));
                lastFrame = step.frame;
                lastFrameLine = number;
            }
            // ParseStep expects the verb in words[0].
            words.erase(words.begin());
            if (words.empty())
                return fail("a frame with no step after it");
        }
        const std::string reason = ParseStep(words, step);
        if (!reason.empty())
            return fail(reason);
        script.steps.push_back(std::move(step));
    }
    // A script of no steps (an empty file, comments only) would end the run at its first frame
    // as if it had passed.
    if (script.steps.empty())
    {
        error = file + ": holds no steps";
        return false;
    }
    return true;
}

bool InputValueMatches(const InputStep& step, const std::string& found)
{
    // Without a range the texts must be identical: "1.0" does not match "1".
    if (step.highest.empty())
        return found == step.value;
    const bool numbers = RangeOfNumbers(step);
    const int fromLowest = CompareInRange(found, step.value, numbers);
    const int toHighest = CompareInRange(found, step.highest, numbers);
    // For 10 to 20 a found "15" gives 1 and -1 and matches, as do both ends themselves. The tests
    // for 2 come first because 2 would otherwise pass as "not below the lowest".
    return fromLowest != 2 && toHighest != 2 && fromLowest >= 0 && toHighest <= 0;
}

// The longest script run is about 13 KB of hand-written steps: 1 MB is far past any honest one, and
// stops a device or an endless file (-input /dev/zero) from being read forever.
constexpr size_t kInputScriptLimit = 1u << 20;

bool LoadInputScript(const std::string& file, InputScript& script, std::string& error)
{
    std::string text;
    // When the file cannot be read the script is left untouched; ParseInputScript is what clears
    // it.
    if (ReadFileContents(file, text, kInputScriptLimit) != FileReadResult::Read)
    {
        error = file + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    return ParseInputScript(text, file, script, error);
}
