/*
 * Turns text into message instances and instances back into text by walking the field layouts, and
 * checks the message coder with both. ExpectVectors looks up a layout, builds an instance, encodes
 * it, then decodes the expected bytes and encodes again. ExpectAnswers goes the other way: it
 * decodes given bytes by several routes and compares the printed values, or the text of the
 * managed exception. All of this needs managed objects, so a global test environment starts the
 * runtime before the tests run.
 */
#include "tests/Msg/MsgTestSupport.h"

#include "Managed/ClassLibrary/Collections.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace msgtests
{
using msg::wire::FieldKind;
using msg::wire::FieldLayout;
using msg::wire::MessageLayout;
namespace MessageCoder = msg::wire::MessageCoder;

namespace
{
// A reference to the field's own storage, counted in bytes from the start of the object header.
// Nothing checks T, so the caller must choose it by the field's kind; the wrong type would read or
// overwrite neighbouring fields.
template <class T>
T& FieldAt(TavrecObjectHeader* instance, uint32_t offset)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(instance) + offset);
}
using RefList = tavrec::vm::corlib::List<tavrec::vm::StringRef>;
using WordList = tavrec::vm::corlib::List<uint32_t>;

// Throws when the layout lacks the name, so a misspelt field in a table fails its test instead of
// being passed over.
const FieldLayout& FieldNamed(const MessageLayout& layout, const std::string& name)
{
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
        if (name == layout.fields[i].name)
            return layout.fields[i];
    throw std::invalid_argument(std::string(layout.name) + " has no field " + name);
}

// The parts of text between separators that stand outside braces and brackets.
std::vector<std::string> SplitOutside(const std::string& text, char separator)
{
    // Split at ',' the text "{A=[1,2]},{}" gives "{A=[1,2]}" and "{}": the first comma stands at
    // depth 2 and stays, the second at depth 0 and cuts.
    std::vector<std::string> parts;
    std::string part;
    int depth = 0;
    for (char c : text)
    {
        // Adds 1 on an opening brace or bracket, takes 1 off on a closing one, and adds 0
        // otherwise. Both kinds share one count, so they are not checked against each other.
        depth += (c == '{' || c == '[') - (c == '}' || c == ']');
        if (c == separator && depth == 0)
        {
            parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    // The last part has no separator after it. Empty text therefore gives one empty part, not
    // none, and both callers have to allow for that.
    parts.push_back(part);
    return parts;
}

// "[a,b]" -> a, b; "[]" -> none.
std::vector<std::string> ListItems(const std::string& text)
{
    // The first and last characters are dropped without a look, so the text must have its
    // brackets. Empty contents are caught before the split, which would otherwise make "[]" a list
    // of one empty string; for the same reason such a list cannot be written in this notation.
    std::string inner = text.substr(1, text.size() - 2);
    return inner.empty() ? std::vector<std::string>{} : SplitOutside(inner, ',');
}

// "{A=1 B=x}" -> (A, 1), (B, x).
std::vector<std::pair<std::string, std::string>> NestedValues(const std::string& text)
{
    // Pairs are split at spaces, so a string inside a nested message cannot contain one. "{}"
    // gives a single empty part without '=', which is skipped, leaving no values. The cut is at
    // the first '=', so in "Items=[{Id=4}]" the rest stays whole for the nested level.
    std::vector<std::pair<std::string, std::string>> values;
    for (const std::string& item : SplitOutside(text.substr(1, text.size() - 2), ' '))
        if (size_t equals = item.find('='); equals != std::string::npos)
            values.emplace_back(item.substr(0, equals), item.substr(equals + 1));
    return values;
}

// Registered by the static pointer below as the program loads, so linking this code in is enough.
// GoogleTest owns the object from then on and calls SetUp before it runs the tests.
class MsgEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        tavrec::vm::Runtime::Initialize("TAVREC Root Domain", "v2.0.50727");
        tavrec::vm::Runtime::ExpectAssemblies({"Assembly-CSharp"});
    }
};
::testing::Environment* const s_MsgEnvironment = ::testing::AddGlobalTestEnvironment(new MsgEnvironment);
}

// The name is the full one with its "Msg." prefix, compared exactly. The returned layout is the
// table's own, not a copy.
const MessageLayout& LayoutOf(const std::string& name)
{
    for (const msg::MessageType& type : msg::kAllMessageTypes)
        if (name == type.name)
            return *type.layout;
    throw std::invalid_argument("no message class " + name);
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> bytes;
    // Spaces are skipped wherever a pair could start, so "0a02" and "0a 02" read the same. Text
    // that is not hex makes std::stoul throw, and empty text gives no bytes, which is a valid body
    // with no fields.
    for (size_t at = 0; at < hex.size();)
    {
        if (hex[at] == ' ')
        {
            ++at;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(at, 2), nullptr, 16)));
        at += 2;
    }
    return bytes;
}

std::string ToHex(const uint8_t* data, size_t count)
{
    std::string text;
    // Room for a space, two digits and the closing zero.
    char byte[4];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(byte, sizeof byte, i == 0 ? "%02x" : " %02x", data[i]);
        text += byte;
    }
    return text;
}

// The array is taken to hold bytes; its element type is not checked.
std::string ToHex(TavrecArray* bytes)
{
    auto* array = static_cast<ArrayOf<uint8_t>*>(bytes);
    return ToHex(array->Data(), static_cast<size_t>(array->Length()));
}

Ref<ArrayOf<uint8_t>> ManagedBytes(const std::vector<uint8_t>& bytes)
{
    Ref<ArrayOf<uint8_t>> array = ArrayOf<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(array->Data(), bytes.data(), bytes.size());
    return array;
}

// Writes straight into the value slots, past the setters, and leaves the has-flags as create()
// made them. Fields not named keep their initial state, and a name given twice ends with its last
// value. Nested messages recurse with the layout of the field.
TavrecObjectHeader* Build(const MessageLayout& layout, const std::vector<std::pair<std::string, std::string>>& values)
{
    TavrecObjectHeader* instance = layout.create();
    for (const auto& [name, text] : values)
    {
        const FieldLayout& field = FieldNamed(layout, name);
        switch (field.kind)
        {
        case FieldKind::UInt32: FieldAt<uint32_t>(instance, field.valueOffset) = static_cast<uint32_t>(std::stoul(text)); break;
        case FieldKind::Int32: FieldAt<int32_t>(instance, field.valueOffset) = std::stoi(text); break;
        case FieldKind::UInt64: FieldAt<uint64_t>(instance, field.valueOffset) = std::stoull(text); break;
        // Whatever is not exactly "true" becomes false, "1" included.
        case FieldKind::Bool: FieldAt<bool>(instance, field.valueOffset) = text == "true"; break;
        case FieldKind::Float: FieldAt<float>(instance, field.valueOffset) = std::stof(text); break;
        case FieldKind::String:
            // Empty text makes a string that is present and empty; the word null is what leaves it
            // absent, so that word cannot be used as a value.
            FieldAt<TavrecString*>(instance, field.valueOffset) = text == "null" ? nullptr : tavrec::vm::String::New(text.c_str());
            break;
        case FieldKind::UInt32List:
        case FieldKind::StringList:
        {
            // The list is made and stored even when the text is "[]", so the field is then present
            // and empty.
            TavrecObjectHeader* list = field.newList();
            FieldAt<TavrecObjectHeader*>(instance, field.valueOffset) = list;
            for (const std::string& item : ListItems(text))
                if (field.kind == FieldKind::UInt32List)
                {
                    uint32_t value = static_cast<uint32_t>(std::stoul(item));
                    // addToList takes the address of the element: here of the number, and for
                    // strings and messages of the reference to the object.
                    field.addToList(list, &value);
                }
                else
                {
                    TavrecObjectHeader* string = tavrec::vm::String::New(item.c_str());
                    field.addToList(list, &string);
                }
            break;
        }
        case FieldKind::MessageList:
        {
            TavrecObjectHeader* list = field.newList();
            FieldAt<TavrecObjectHeader*>(instance, field.valueOffset) = list;
            for (const std::string& item : ListItems(text))
            {
                // An element "{}" still becomes an instance with no field set, and so keeps its
                // place in the list.
                TavrecObjectHeader* element = Build(*field.nested, NestedValues(item));
                field.addToList(list, &element);
            }
            break;
        }
        case FieldKind::Message:
            FieldAt<TavrecObjectHeader*>(instance, field.valueOffset) = Build(*field.nested, NestedValues(text));
            break;
        }
    }
    return instance;
}

// A number or bool is printed when it is not at its default or its flag is set, so a zero that was
// really in the body shows as "Time=0+" and one that was not stays out. Strings, lists and nested
// messages are printed whenever they are present, empty or not.
std::string Values(TavrecObjectHeader* instance, const MessageLayout& layout)
{
    std::string text;
    for (uint32_t i = 0; i < layout.fieldCount; ++i)
    {
        const FieldLayout& field = layout.fields[i];
        bool has = FieldAt<bool>(instance, field.hasOffset);
        std::string value;
        switch (field.kind)
        {
        case FieldKind::UInt32:
            if (uint32_t v = FieldAt<uint32_t>(instance, field.valueOffset); v != 0 || has)
                value = std::to_string(v);
            break;
        case FieldKind::Int32:
            if (int32_t v = FieldAt<int32_t>(instance, field.valueOffset); v != 0 || has)
                value = std::to_string(v);
            break;
        case FieldKind::UInt64:
            if (uint64_t v = FieldAt<uint64_t>(instance, field.valueOffset); v != 0 || has)
                value = std::to_string(v);
            break;
        case FieldKind::Bool:
            if (bool v = FieldAt<bool>(instance, field.valueOffset); v || has)
                value = v ? "true" : "false";
            break;
        case FieldKind::Float:
            if (float v = FieldAt<float>(instance, field.valueOffset); v != 0 || has)
            {
                char number[32];
                // %g keeps six significant digits, so 1.5 prints as 1.5 and floats closer than
                // that look equal.
                std::snprintf(number, sizeof number, "%g", static_cast<double>(v));
                value = number;
            }
            break;
        case FieldKind::String:
            // The quotes keep an empty string, "", apart from an absent one, which prints nothing.
            if (TavrecString* v = FieldAt<TavrecString*>(instance, field.valueOffset))
                value = "\"" + tavrec::vm::String::ToUtf8(v) + "\"";
            break;
        case FieldKind::Message:
            if (TavrecObjectHeader* v = FieldAt<TavrecObjectHeader*>(instance, field.valueOffset))
                value = "{" + Values(v, *field.nested) + "}";
            break;
        case FieldKind::UInt32List:
            if (auto* list = FieldAt<WordList*>(instance, field.valueOffset))
            {
                value = "[";
                for (int32_t at = 0; at < list->Count(); ++at)
                    value += (at == 0 ? "" : ",") + std::to_string(list->_items->Data()[at]);
                value += "]";
            }
            break;
        case FieldKind::StringList:
        case FieldKind::MessageList:
            // Strings and messages are both held as references, so one list type can read both;
            // the field's kind then decides how an element is printed.
            if (auto* list = FieldAt<RefList*>(instance, field.valueOffset))
            {
                value = "[";
                for (int32_t at = 0; at < list->Count(); ++at)
                {
                    TavrecObjectHeader* element = list->_items->Data()[at];
                    value += at == 0 ? "" : ",";
                    if (field.kind == FieldKind::StringList)
                        value += "\"" + tavrec::vm::String::ToUtf8(static_cast<TavrecString*>(element)) + "\"";
                    else
                        value += "{" + Values(element, *field.nested) + "}";
                }
                value += "]";
            }
            break;
        }
        // A set flag keeps the field even without a value: a null string with its flag on would
        // print as "Name=+".
        if (value.empty() && !has)
            continue;
        text += (text.empty() ? "" : " ") + std::string(field.name) + "=" + value + (has ? "+" : "");
    }
    return text;
}

// Catches managed exceptions only; any other C++ exception passes through to the test. The result
// holds the class name and a colon even when the message is null, so a failure is never mistaken
// for the "" of a normal return.
std::string Thrown(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const TavrecExceptionWrapper& wrapper)
    {
        TavrecException* exception = wrapper.GetException();
        std::string message = exception->message != nullptr ? tavrec::vm::String::ToUtf8(exception->message) : "";
        return std::string(reinterpret_cast<TavrecObjectHeader*>(exception)->klass->name) + ": " + message;
    }
    return "";
}
}

namespace msgtests
{
void ExpectVectors(std::span<const Vector> vectors)
{
    for (const Vector& v : vectors)
    {
        const MessageLayout& layout = LayoutOf(v.className);
        std::string bytes = ToHex(MessageCoder::EncodeToBytes(Build(layout, v.values), layout));
        std::vector<uint8_t> expected = FromHex(v.bytes);
        // The expected bytes go through FromHex and ToHex first, so the spacing in the table does
        // not matter.
        EXPECT_EQ(bytes, ToHex(expected.data(), expected.size())) << v.className;
        TavrecObjectHeader* decoded = layout.create();
        MessageCoder::DecodeBuffer(ManagedBytes(FromHex(v.bytes)), decoded, layout);
        // The round trip uses a fresh instance, so nothing from Build can hide a field the decoder
        // missed. It also needs an empty list to encode like an absent one: ServerList's empty
        // body decodes to [] and must come back as no bytes.
        EXPECT_EQ(ToHex(MessageCoder::EncodeToBytes(decoded, layout)), bytes) << v.className;
    }
}

// Each answer holds for every way in: the array and a memory stream, read in place by the class's
// decoder, and a memory stream read by the decoder of other streams, which ends at the same
// position. The body with its length before it reads the same through both decoders too.
void ExpectAnswers(std::span<const Answer> answers)
{
    using tavrec::vm::New;
    using tavrec::vm::corlib::MemoryStream;
    for (const Answer& a : answers)
    {
        const MessageLayout& layout = LayoutOf(a.className);
        const std::vector<uint8_t> body = FromHex(a.bytes);
        // Each route gets a new instance, so no value carries over from the one before. If the
        // decode throws, the exception's text is the outcome, and what was read up to then is
        // dropped.
        const auto outcome = [&](const std::function<void(TavrecObjectHeader*)>& decode)
        {
            TavrecObjectHeader* instance = layout.create();
            std::string failure = Thrown([&] { decode(instance); });
            return failure.empty() ? Values(instance, layout) : failure;
        };
        EXPECT_EQ(outcome([&](TavrecObjectHeader* instance) { MessageCoder::DecodeBuffer(ManagedBytes(body), instance, layout); }), a.values)
            << a.className << " " << a.bytes;
        std::vector<uint8_t> delimited = body;
        // Puts the body's length in front as a varint, each byte after the ones already inserted:
        // a length of 300 would become ac 02. The byte goes in before the test for the end, so an
        // empty body gets the length 00.
        for (uint32_t length = static_cast<uint32_t>(body.size()), at = 0;; length >>= 7, ++at)
        {
            delimited.insert(delimited.begin() + at, static_cast<uint8_t>(length < 0x80 ? length : (length & 0x7F) | 0x80));
            if (length < 0x80)
                break;
        }
        for (bool lengthDelimited : {false, true})
        {
            // Two streams over separate arrays, because reading moves the position and both
            // positions are compared afterwards.
            Ref<MemoryStream> inPlace = New<MemoryStream>(ManagedBytes(lengthDelimited ? delimited : body));
            Ref<MemoryStream> streamed = New<MemoryStream>(ManagedBytes(lengthDelimited ? delimited : body));
            std::string first = outcome([&](TavrecObjectHeader* instance) {
                if (lengthDelimited)
                    MessageCoder::DecodeLengthDelimited(inPlace, instance, layout);
                else
                    MessageCoder::Decode(inPlace, instance, layout);
            });
            std::string second = outcome([&](TavrecObjectHeader* instance) { MessageCoder::DecodeFromStream(streamed, instance, layout, lengthDelimited); });
            // With the length in front the two decoders are compared with each other only; the
            // expected text is for the plain body.
            if (!lengthDelimited)
            {
                EXPECT_EQ(first, a.values) << a.className << " " << a.bytes;
            }
            EXPECT_EQ(first, second) << a.className << " " << a.bytes << (lengthDelimited ? " after its length" : "");
            // Checked after a failed decode too, since outcome catches the exception: both
            // decoders must stop at the same byte.
            EXPECT_EQ(inPlace->get_Position(), streamed->get_Position()) << a.className << " " << a.bytes;
        }
    }
}
}
