/*
 * Provides regular expressions on top of PCRE2, working directly on the strings' UTF-16 units.
 * Constructing a Regex compiles its pattern into a RegexProgram, which the object owns until
 * FinalizeBody deletes it. Searches go through MatchAt, which runs the program and copies the
 * resulting offsets into Match and Group objects. A Match keeps its regex and input, so NextMatch
 * can continue from where it ended.
 */
#include "Managed/ClassLibrary/Regex.tav.h"
#include "Managed/ClassLibrary/RegexProgram.h"

#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/String.h"

// Must be defined before pcre2.h is included: it makes the generic pcre2_ names refer to the
// 16-bit library, whose units have the size of char16_t.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cstring>
#include <memory>
#include <string>

namespace tavrec::vm::corlib
{
// PCRE2's free functions ignore null, so a null code or context needs no test.
RegexProgram::~RegexProgram()
{
    pcre2_code_free(code);
    pcre2_match_context_free(context);
}

namespace
{
StringRef RegexText(const std::string& text)
{
    return String::FromUtf8Length(text.data(), text.size());
}

void CheckRegexArgument(TavrecString* text, const char* name)
{
    if (text == nullptr)
        Exception::Throw(Exception::CreateArgumentNull(name));
}

// Points at the string's own units without copying, so the offsets PCRE2 reports index the managed
// string directly.
PCRE2_SPTR16 Units(TavrecString* text)
{
    return reinterpret_cast<PCRE2_SPTR16>(String::GetChars(text));
}

std::string ErrorText(int code)
{
    PCRE2_UCHAR16 units[256];
    const int length = pcre2_get_error_message(code, units, 256);
    // A negative length means that PCRE2 gave no complete message; the text is then left empty.
    std::u16string text(reinterpret_cast<const char16_t*>(units), length > 0 ? size_t(length) : 0);
    return String::ToUtf8(String::NewFromUtf16(text.data(), int32_t(text.size())));
}

uint32_t CompileOptions(RegexOptions options)
{
    const auto has = [&](RegexOptions flag) { return (int32_t(options) & int32_t(flag)) != 0; };
    // Input that is not valid UTF-16 (a lone surrogate) is matched as far as it can be, not refused.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_DUPNAMES;
    // UCP makes \d, \w and case matching follow Unicode properties. ECMAScript leaves it out, so
    // \d takes only 0 to 9.
    if (!has(RegexOptions::ECMAScript))
        flags |= PCRE2_UCP;
    if (has(RegexOptions::IgnoreCase))
        flags |= PCRE2_CASELESS;
    if (has(RegexOptions::Multiline))
        flags |= PCRE2_MULTILINE;
    // Singleline lets the dot match line breaks, while Multiline above changes where ^ and $
    // match; the two are independent and can be combined.
    if (has(RegexOptions::Singleline))
        flags |= PCRE2_DOTALL;
    if (has(RegexOptions::IgnorePatternWhitespace))
        flags |= PCRE2_EXTENDED;
    if (has(RegexOptions::ExplicitCapture))
        flags |= PCRE2_NO_AUTO_CAPTURE;
    return flags;
}

std::unique_ptr<RegexProgram> Compile(TavrecString* pattern, RegexOptions options)
{
    if ((int32_t(options) & int32_t(RegexOptions::RightToLeft)) != 0)
        Exception::Throw(Exception::CreateNotSupported("RegexOptions.RightToLeft is not supported."));
    auto program = std::make_unique<RegexProgram>();
    int error = 0;
    PCRE2_SIZE offset = 0;
    program->code = pcre2_compile(Units(pattern), PCRE2_SIZE(String::GetLength(pattern)), CompileOptions(options), &error,
                                  &offset, nullptr);
    if (program->code == nullptr)
    {
        const std::string message = "Invalid pattern '" + String::ToUtf8(pattern) + "' at offset " + std::to_string(offset) +
                                    ": " + ErrorText(error) + ".";
        Exception::Throw(Exception::CreateArgument("pattern", message.c_str()));
    }
    // The context carries the limits that make a heavily backtracking pattern stop with an error,
    // which MatchAt turns into RegexMatchTimeoutException.
    program->context = pcre2_match_context_create(nullptr);
    if (program->context == nullptr)
        Exception::ThrowOutOfMemory();
    pcre2_set_match_limit(program->context, RegexProgram::kMatchLimit);
    pcre2_set_depth_limit(program->context, RegexProgram::kDepthLimit);
    pcre2_pattern_info(program->code, PCRE2_INFO_CAPTURECOUNT, &program->groupCount);
    return program;
}

// Fills in the group it is given and returns it, so it serves a Match as well as a plain Group.
// Offsets 1 and 3 in "abcd" give index 1, length 2 and value "bc".
Ref<Group> MakeGroup(TavrecString* input, PCRE2_SIZE start, PCRE2_SIZE end, Ref<Group> group)
{
    // Set by PCRE2 for a group that took no part: with (a)|(b) on "b", group 1 is unset. It gets
    // an empty string as its value and is not marked successful.
    if (start == PCRE2_UNSET)
    {
        group->_value = String::NewFromUtf16(u"", 0);
        return group;
    }
    group->_success = true;
    group->_index = int32_t(start);
    group->_length = int32_t(end - start);
    group->_value = String::NewFromUtf16(String::GetChars(input) + start, int32_t(end - start));
    return group;
}

// Builds a match with an empty value and no groups. MatchAt also uses it as the starting point of
// a successful match, then fills in the position and replaces the group array.
Ref<Match> FailedMatch(Ref<Regex> regex, StringRef input)
{
    Ref<Match> match = New<Match>();
    match->_regex = regex;
    match->_input = input;
    match->_value = String::NewFromUtf16(u"", 0);
    match->_groups = ArrayOf<Ref<Group>>::New(0);
    return match;
}

// Lets unique_ptr release the match data on whichever path MatchAt returns.
struct MatchDataFree
{
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
}

void RegexMatchTimeoutException::CtorBody(StringRef text)
{
    message = text;
}

bool Group::get_Success()
{
    return _success;
}

int32_t Group::get_Index()
{
    return _index;
}

int32_t Group::get_Length()
{
    return _length;
}

StringRef Group::get_Value()
{
    return _value;
}

TavrecString* Group::ToStringBody()
{
    return _value.Get();
}

int32_t GroupCollection::get_Count()
{
    return _groups->Length();
}

Ref<Group> GroupCollection::Item(int32_t index)
{
    if (index >= 0 && index < _groups->Length())
        return _groups->Get(index);
    // An index out of range, which includes any index on a failed match, yields a fresh
    // unsuccessful group instead of an exception.
    Ref<Group> missing = New<Group>();
    missing->_value = String::NewFromUtf16(u"", 0);
    return missing;
}

Ref<GroupCollection> Match::get_Groups()
{
    Ref<GroupCollection> groups = New<GroupCollection>();
    groups->_groups = _groups;
    return groups;
}

Ref<Match> Match::NextMatch()
{
    if (!_success)
        return FailedMatch(_regex, _input);
    // After an empty match the search moves one character on, or it would find the same one again.
    int32_t start = _index + _length;
    // For a* on "baa" the first match is empty at 0, so the search resumes at 1 and finds "aa";
    // the next is empty at 3, the end of the input, and after it the sequence finishes with a
    // failed match.
    if (_length == 0)
    {
        if (start >= String::GetLength(_input.Get()))
            return FailedMatch(_regex, _input);
        ++start;
    }
    return _regex->MatchAt(_input, start);
}

void Regex::CtorBody(StringRef pattern)
{
    Ctor(pattern, RegexOptions::None);
}

void Regex::CtorBody(StringRef pattern, RegexOptions options)
{
    CheckRegexArgument(pattern.Get(), "pattern");
    // Ownership passes from the unique_ptr to the raw field here; FinalizeBody is what deletes it.
    _program = Compile(pattern.Get(), options).release();
    _pattern = pattern;
    _options = options;
}

void Regex::FinalizeBody()
{
    delete _program.Get();
    // Cleared so that running the finalizer again deletes null, which does nothing.
    _program = nullptr;
}

Ref<corlib::Match> Regex::MatchAt(StringRef input, int32_t start)
{
    CheckRegexArgument(input.Get(), "input");
    const int32_t length = String::GetLength(input.Get());
    if (start < 0 || start > length)
        Exception::Throw(Exception::CreateArgument("startat", "Start index cannot be less than 0 or greater than input length."));
    RegexProgram* program = _program.Get();
    std::unique_ptr<pcre2_match_data, MatchDataFree> data(pcre2_match_data_create_from_pattern(program->code, nullptr));
    if (data == nullptr)
        Exception::ThrowOutOfMemory();
    // The whole input is passed along with a start offset rather than a substring. Lookbehind can
    // therefore see the text before start, and ^ without Multiline does not match at a start above
    // 0.
    const int result = pcre2_match(program->code, Units(input.Get()), PCRE2_SIZE(length), PCRE2_SIZE(start), 0, data.get(),
                                   program->context);
    if (result == PCRE2_ERROR_NOMATCH)
        return FailedMatch(this, input);
    // These limits count matching work, not elapsed time, although the exception speaks of a
    // timeout.
    if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT || result == PCRE2_ERROR_HEAPLIMIT)
        Exception::Throw(New<RegexMatchTimeoutException>(
            RegexText("The match of '" + String::ToUtf8(_pattern.Get()) + "' took more steps than its limit allows.")));
    if (result < 0)
        Exception::Throw(Exception::CreateInvalidOperation(("The match failed: " + ErrorText(result) + ".").c_str()));
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
    Ref<corlib::Match> match = FailedMatch(this, input);
    MakeGroup(input.Get(), offsets[0], offsets[1], match);
    match->_groups = ArrayOf<Ref<Group>>::New(int32_t(program->groupCount) + 1);
    // Group 0 is the match object itself, so the array holds one entry more than the pattern has
    // groups.
    match->_groups->Set(0, match);
    // Offsets come in pairs: group i starts at offsets[2 * i] and ends at offsets[2 * i + 1].
    for (uint32_t i = 1; i <= program->groupCount; ++i)
        match->_groups->Set(int32_t(i), MakeGroup(input.Get(), offsets[2 * i], offsets[2 * i + 1], New<Group>()));
    return match;
}

bool Regex::IsMatch(StringRef input)
{
    // Runs the full search and builds the whole match, then reads only its success flag.
    return MatchAt(input, 0)->_success;
}

bool Regex::IsMatch(StringRef input, int32_t startat)
{
    return MatchAt(input, startat)->_success;
}

Ref<corlib::Match> Regex::Match(StringRef input)
{
    return MatchAt(input, 0);
}

Ref<corlib::Match> Regex::Match(StringRef input, int32_t startat)
{
    return MatchAt(input, startat);
}

bool Regex::IsMatchBody(StringRef input, StringRef pattern)
{
    // The static forms compile the pattern on each call; code that repeats a search should keep a
    // Regex.
    return New<Regex>(pattern)->IsMatch(input);
}

bool Regex::IsMatchBody(StringRef input, StringRef pattern, RegexOptions options)
{
    return New<Regex>(pattern, options)->IsMatch(input);
}

Ref<corlib::Match> Regex::MatchBody(StringRef input, StringRef pattern)
{
    return New<Regex>(pattern)->Match(input);
}

StringRef Regex::EscapeBody(StringRef str)
{
    CheckRegexArgument(str.Get(), "str");
    std::u16string text;
    const char16_t* units = String::GetChars(str.Get());
    for (int32_t i = 0; i < String::GetLength(str.Get()); ++i)
    {
        const char16_t unit = units[i];
        switch (unit)
        {
        case '\t': text += u"\\t"; continue;
        case '\n': text += u"\\n"; continue;
        case '\r': text += u"\\r"; continue;
        case '\f': text += u"\\f"; continue;
        case ' ': text += u"\\ "; continue;
        default:
            // The range test must come before the narrowing to char: U+012E would otherwise be cut
            // to 2E and mistaken for a full stop.
            if (unit < 128 && std::strchr("\\*+?|{[()^$.#", char(unit)) != nullptr)
                text += u'\\';
            text += unit;
        }
    }
    return String::NewFromUtf16(text.data(), int32_t(text.size()));
}

RegexOptions Regex::get_Options()
{
    return _options;
}

TavrecString* Regex::ToStringBody()
{
    return _pattern.Get();
}
}
