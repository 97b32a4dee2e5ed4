/*
 * Walks our layout field by field, finds the peer's field with the same number, and returns a text
 * for the first difference or "" when there is none. Flags are compared before values, and a
 * list's flag and count before its elements, so the text names the outermost cause. Nested
 * messages and list elements recurse with a growing path, such as where.Items[0].Id. Neither side
 * is changed.
 */
#pragma once
// Ours against libprotobuf's message for the same schema: the first place where a decoded instance
// and the peer's message differ in a value, a has-flag (against the peer's presence) or a list,
// for the peer tests and the differential fuzz target alike. Texts compare as our decoder reads
// them, the peer's bytes through the same UTF-8 rule; floats by their bits.

#include "Game/Msg/Wire/MessageLayout.h"
#include "Managed/ClassLibrary/Collections.h"
#include "Managed/ClassLibrary/IO.h"
#include "libtavrec/vm/String.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <cstring>
#include <string>
#include <type_traits>

namespace msgpeer
{
namespace detail
{
// The type is the caller's promise, chosen by the field's kind; nothing here checks it.
template <class T>
T& Slot(TavrecObjectHeader* instance, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + offset);
}
// Our side has already turned its bytes into a managed string, and bytes that are not valid UTF-8
// may not survive that. Sending the peer's bytes through the same conversion keeps this from
// counting as a difference.
inline std::string AsOursReadIt(const std::string& bytes)
{
    return tavrec::vm::String::ToUtf8(tavrec::vm::corlib::Utf8ToString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}
// Comparing bits lets a NaN equal the same NaN and keeps -0 apart from 0, where == would do the
// opposite on both.
inline uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
// The type is the same on both sides, so presence and flags come in as bool and print as 1 or 0.
template <class T>
std::string Differ(const std::string& at, const T& ours, const T& theirs)
{
    if (ours == theirs)
        return "";
    if constexpr (std::is_same_v<T, std::string>)
        return at + ": ours \"" + ours + "\", the peer's \"" + theirs + "\"";
    else
        return at + ": ours " + std::to_string(ours) + ", the peer's " + std::to_string(theirs);
}
}

// "" when ours holds what the peer's message holds, else where and how they first differ.
inline std::string PeerDifference(TavrecObjectHeader* ours, const msg::wire::MessageLayout& layout, const google::protobuf::Message& peer,
                                  const std::string& where)
{
    using detail::Differ;
    using detail::Slot;
    using msg::wire::FieldKind;
    using RefList = tavrec::vm::corlib::List<tavrec::vm::StringRef>;
    using WordList = tavrec::vm::corlib::List<uint32_t>;
    const google::protobuf::Reflection* reflection = peer.GetReflection();
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const msg::wire::FieldLayout& field = layout.fields[i];
        // Fields are matched by number, not by name, as the wire format does.
        const google::protobuf::FieldDescriptor* twin = peer.GetDescriptor()->FindFieldByNumber(static_cast<int>(field.number));
        std::string at = where + "." + field.name;
        if (twin == nullptr)
            return at + ": the peer has no such field";
        std::string difference;
        // Relies on the order of FieldKind: the kinds before UInt32List are taken as single
        // fields. Lists must stay out, because protobuf's HasField may not be called on a repeated
        // field.
        if (field.kind < FieldKind::UInt32List)
            difference = Differ(at + " has-flag", Slot<bool>(ours, field.hasOffset), reflection->HasField(peer, twin));
        if (!difference.empty())
            return difference;
        switch (field.kind)
        {
        // For an unset field the peer's getter returns the schema's default, so our value must
        // equal that default even when both flags are off.
        case FieldKind::UInt32: difference = Differ(at, Slot<uint32_t>(ours, field.valueOffset), reflection->GetUInt32(peer, twin)); break;
        case FieldKind::Int32: difference = Differ(at, Slot<int32_t>(ours, field.valueOffset), reflection->GetInt32(peer, twin)); break;
        case FieldKind::UInt64: difference = Differ(at, Slot<uint64_t>(ours, field.valueOffset), reflection->GetUInt64(peer, twin)); break;
        case FieldKind::Bool: difference = Differ(at, Slot<bool>(ours, field.valueOffset), reflection->GetBool(peer, twin)); break;
        case FieldKind::Float:
            difference = Differ(at + " bits", detail::Bits(Slot<float>(ours, field.valueOffset)), detail::Bits(reflection->GetFloat(peer, twin)));
            break;
        case FieldKind::String:
        {
            TavrecString* text = Slot<TavrecString*>(ours, field.valueOffset);
            // Presence is compared first, so an empty string on one side and none on the other is
            // a difference, and the texts are read only when both exist.
            difference = Differ(at + " present", text != nullptr, reflection->HasField(peer, twin));
            if (difference.empty() && text != nullptr)
                difference = Differ(at, tavrec::vm::String::ToUtf8(text), detail::AsOursReadIt(reflection->GetString(peer, twin)));
            break;
        }
        case FieldKind::Message:
        {
            TavrecObjectHeader* nested = Slot<TavrecObjectHeader*>(ours, field.valueOffset);
            difference = Differ(at + " present", nested != nullptr, reflection->HasField(peer, twin));
            if (difference.empty() && nested != nullptr)
                difference = PeerDifference(nested, *field.nested, reflection->GetMessage(peer, twin), at);
            break;
        }
        // The three list kinds. The list is read as one of references until its elements are
        // needed, and only the uint32 case casts back, so the count must lie in the same place for
        // both.
        default:
        {
            int count = reflection->FieldSize(peer, twin);
            auto* list = Slot<RefList*>(ours, field.valueOffset);
            // A decoded list must exist even when the body had no element for it; null is reported
            // although the peer's count may be 0.
            if (list == nullptr)
                return at + ": our list is absent";
            // The peer has no presence for a repeated field, so our flag is held against having at
            // least one element.
            difference = Differ(at + " has-flag", Slot<bool>(ours, field.hasOffset), count > 0);
            if (difference.empty())
                difference = Differ(at + " count", list->Count(), count);
            // Entered only when the counts agree, so n is in range on both sides; it ends at the
            // first element that differs.
            for (int n = 0; difference.empty() && n < count; ++n)
            {
                std::string element = at + "[" + std::to_string(n) + "]";
                if (field.kind == FieldKind::UInt32List)
                    difference = Differ(element, reinterpret_cast<WordList*>(list)->_items->Data()[n], reflection->GetRepeatedUInt32(peer, twin, n));
                else if (field.kind == FieldKind::StringList)
                    difference = Differ(element, tavrec::vm::String::ToUtf8(static_cast<TavrecString*>(list->_items->Data()[n])),
                                        detail::AsOursReadIt(reflection->GetRepeatedString(peer, twin, n)));
                else
                    difference = PeerDifference(list->_items->Data()[n], *field.nested, reflection->GetRepeatedMessage(peer, twin, n), element);
            }
        }
        }
        if (!difference.empty())
            return difference;
    }
    return "";
}
}
