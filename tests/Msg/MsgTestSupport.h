#pragma once
// Message instances built, read and compared by field name through their layouts, so one table
// of cases covers any class; and the text of the managed exception a call raises.

#include "Game/Msg/MessageTypes.h"

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace msgtests
{
using tavrec::vm::ArrayOf;
using tavrec::vm::Ref;

const msg::wire::MessageLayout& LayoutOf(const std::string& name);  // "Msg.Login"
// "0a 02 61 62" <-> bytes.
std::vector<uint8_t> FromHex(const std::string& hex);
std::string ToHex(const uint8_t* data, size_t count);
std::string ToHex(TavrecArray* bytes);
Ref<ArrayOf<uint8_t>> ManagedBytes(const std::vector<uint8_t>& bytes);

// A new instance with the named fields set from text: numbers, "text" strings ("null" leaves a
// string absent), lists as "[]" (present, empty) or "[1,2]" (uint32) / "[a,b]" (strings), nested
// messages as "{A=1 B=text}" and message lists as "[{A=1},{}]".
TavrecObjectHeader* Build(const msg::wire::MessageLayout& layout, const std::vector<std::pair<std::string, std::string>>& values);
// The fields a decode left, in field order: "Name=value" for each value that is set or not at its
// default, "+" after it when its has-flag is true; lists as [n] and nested messages in braces.
std::string Values(TavrecObjectHeader* instance, const msg::wire::MessageLayout& layout);

// "IOException: text" of the managed exception the call raises, or "" when it returns.
std::string Thrown(const std::function<void()>& call);

// A body built from values encodes to its bytes, and its bytes decode to an instance that encodes
// the same again.
struct Vector
{
    const char* className;
    std::vector<std::pair<std::string, std::string>> values;
    const char* bytes;
};
void ExpectVectors(std::span<const Vector> vectors);

// A body decodes to these values and flags (as Values writes them), or fails with this text.
struct Answer
{
    const char* className;
    const char* bytes;
    const char* values;
};
void ExpectAnswers(std::span<const Answer> answers);
}
