#pragma once
// How the transfers classify a field by its C++ type. Every transfer kind dispatches on the same
// concepts, so a field is a scalar, a string, an array, a map, a pair, an object reference or a
// struct with its own Transfer routine in all four of them alike.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace transfer_traits
{
// Stands for any transfer kind when probing for a Transfer member template.
struct AnyTransfer;
}

// Plain values stored at their natural width (enums at their underlying one).
template <class T>
concept SerializeScalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T>
concept SerializeString = std::same_as<T, std::string>;

// A reference to an engine object: it holds an instance ID and names its type ("PPtr<Transform>").
template <class T>
concept SerializeReference = requires(T& reference, const T& constReference, int32_t instanceID) {
    { constReference.GetInstanceID() } -> std::convertible_to<int32_t>;
    reference.SetInstanceID(instanceID);
    { T::GetTypeString() } -> std::convertible_to<std::string>;
};

template <class T>
concept SerializeMap = requires(T& map) {
    typename T::key_type;
    typename T::mapped_type;
    map.clear();
    map.emplace(std::declval<typename T::key_type>(), std::declval<typename T::mapped_type>());
};

template <class T>
struct IsStdPair : std::false_type
{
};
template <class A, class B>
struct IsStdPair<std::pair<A, B>> : std::true_type
{
};
template <class T>
concept SerializePair = IsStdPair<T>::value;

// A contiguous, resizable sequence (std::vector, the engine's dynamic array).
template <class T>
concept SerializeArray = !SerializeString<T> && !std::same_as<T, std::vector<bool>> && requires(T& array, size_t count) {
    typename T::value_type;
    array.resize(count);
    { array.size() } -> std::convertible_to<size_t>;
    array.data();
};

// A struct whose template <class TransferFunction> void Transfer(TransferFunction&) lists its fields
// and whose static GetTypeString() names it in type trees.
template <class T>
concept SerializeStruct = !SerializeReference<T> && requires(T& value) {
    value.Transfer(std::declval<transfer_traits::AnyTransfer&>());
    { T::GetTypeString() } -> std::convertible_to<std::string>;
};

// A struct of plain values whose Transfer lists all its fields in memory order, with no padding
// between them; it says so with static constexpr bool kTransfersItsBytes = true. A binary read may
// then copy it whole, its bytes being exactly those the fields would read one by one.
template <class T>
concept SerializeStructOfItsBytes = SerializeStruct<T> && std::is_trivially_copyable_v<T> && requires {
    requires T::kTransfersItsBytes;
};

// Elements that arrays move as one block of count × size bytes.
template <class T>
concept SerializePlainElement = SerializeScalar<T> && !std::same_as<T, bool>;

// An array that can be made to point at bytes it does not own (resource images).
template <class T>
concept SerializeExternalArray = SerializeArray<T> && requires(T& array, typename T::value_type* data, size_t count) {
    array.AssignExternal(data, count);
};

// Type-tree names of the scalars.
template <class T>
const char* ScalarTypeName()
{
    using Value = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    if constexpr (std::same_as<Value, bool>)
        return "bool";
    else if constexpr (std::same_as<Value, char>)
        return "char";
    else if constexpr (std::same_as<Value, float>)
        return "float";
    else if constexpr (std::same_as<Value, double>)
        return "double";
    else if constexpr (std::is_signed_v<Value>)
    {
        static_assert(sizeof(Value) <= 8);
        constexpr const char* names[] = {"", "SInt8", "SInt16", "", "int", "", "", "", "SInt64"};
        return names[sizeof(Value)];
    }
    else
    {
        constexpr const char* names[] = {"", "UInt8", "UInt16", "", "unsigned int", "", "", "", "UInt64"};
        return names[sizeof(Value)];
    }
}

// The fewest bytes one value can occupy in the binary encoding. A count read from data is checked
// against count × this before anything is allocated. A struct's fields are unknown here: 1 keeps
// the allocation proportional to the bytes that are really there.
template <class T>
constexpr size_t MinimumEncodedSize()
{
    if constexpr (SerializeScalar<T>)
        return sizeof(T);
    else if constexpr (SerializeReference<T>)
        return 8;
    else if constexpr (SerializePair<T>)
        return MinimumEncodedSize<typename T::first_type>() + MinimumEncodedSize<typename T::second_type>();
    else if constexpr (SerializeString<T> || SerializeArray<T> || SerializeMap<T>)
        return 4;
    else
        return 1;
}

// Whether a value of the type can hold object references (the remap transfer skips those that cannot).
template <class T>
constexpr bool MayHoldReferences()
{
    if constexpr (SerializeScalar<T> || SerializeString<T>)
        return false;
    else if constexpr (SerializeReference<T>)
        return true;
    else if constexpr (SerializePair<T>)
        return MayHoldReferences<typename T::first_type>() || MayHoldReferences<typename T::second_type>();
    else if constexpr (SerializeMap<T>)
        return MayHoldReferences<typename T::key_type>() || MayHoldReferences<typename T::mapped_type>();
    else if constexpr (SerializeArray<T>)
        return MayHoldReferences<typename T::value_type>();
    else
        return true;
}

// Lists one field under its own name: TRANSFER(m_Speed) → transfer.Transfer(m_Speed, "m_Speed").
#define TRANSFER(field) transfer.Transfer(field, #field)
