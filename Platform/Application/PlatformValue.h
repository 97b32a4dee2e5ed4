#pragma once
// A property-list value as platform callbacks hand them over (notification payloads, user info):
// null, boolean, integer, real, text, array or dictionary (keys in arrival order). On this machine
// payloads arrive as JSON text, which ParsePlatformValueJSON reads with bounded nesting.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct PlatformValueField;

struct PlatformValue
{
    enum Type
    {
        kNull,
        kBoolean,
        kInteger,
        kReal,
        kText,
        kArray,
        kDictionary,
    };
    Type type = kNull;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    std::vector<PlatformValue> items;                          // kArray
    std::vector<PlatformValueField> fields; // kDictionary, in arrival order

    bool IsNumber() const { return type == kBoolean || type == kInteger || type == kReal; }
    // The field's value, null when this is no dictionary or has no such key.
    const PlatformValue* Find(std::string_view key) const;
};

struct PlatformValueField
{
    std::string key;
    PlatformValue value;
};

inline constexpr int kMaxPlatformValueDepth = 64;

// False, with error set (byte offset and why), for text that is not one JSON value; nesting deeper
// than kMaxPlatformValueDepth is refused. A repeated key keeps its last value.
bool ParsePlatformValueJSON(std::string_view text, PlatformValue& value, std::string* error = nullptr);
