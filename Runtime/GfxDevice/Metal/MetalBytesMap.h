#pragma once
// Maps keyed by a struct's bytes, for the device's caches of states, layouts and generated
// programs (callers zero what they do not set, and keys have no implicit padding). Hashed rather
// than ordered: an ordered lookup compares a key's bytes at every level of the tree, and the
// caches grow with every distinct state a run meets.

#include "Platform/Metal/MetalRuntime.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <type_traits>
#include <unordered_map>

template <class T> struct MetalBytesHash
{
    static_assert(std::is_trivially_copyable_v<T>);
    size_t operator()(const T& key) const
    {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(&key), sizeof(key)));
    }
};

// Without memcmp, which the fuzzers intercept and trace: every cache look-up compares its key
// with those met before, never with a value the device checks.
template <class T> struct MetalBytesEqual
{
    bool operator()(const T& a, const T& b) const { return metal::SameBytes(&a, &b, sizeof(a)); }
};

template <class Key, class Value> using MetalBytesMap = std::unordered_map<Key, Value, MetalBytesHash<Key>, MetalBytesEqual<Key>>;
