/*
 * Answers reflection calls on assemblies and assembly names from the runtime's own assembly and
 * image records. Assembly objects are resolved to records on the way in, and results become
 * reflection objects on the way out, with null where there is nothing to wrap. Two calls fill an
 * assembly name object field by field, FillName from a compiled assembly's record and ParseName
 * from text, and they share the helpers for numbers and key tokens. The table at the end binds the
 * managed signatures, some of them to fixed null or false answers.
 */
#include "libtavrec/icalls/AssemblyCalls.h"

#include "libtavrec/icalls/CallResults.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/vm/Assembly.h"
#include "libtavrec/vm/Class.h"
#include "libtavrec/vm/DefaultClasses.h"
#include "libtavrec/vm/Exception.h"
#include "libtavrec/vm/FieldValues.h"
#include "libtavrec/vm/Lookup.h"
#include "libtavrec/vm/Managed.h"
#include "libtavrec/vm/Object.h"
#include "libtavrec/vm/Reflection.h"
#include "libtavrec/vm/Runtime.h"
#include "libtavrec/vm/String.h"
#include "libtavrec/vm/TypeNameParser.h"

#include <cstring>
#include <string>

namespace tavrec::icalls
{
namespace
{
using namespace tavrec::vm;
using corlib::ReflectionAssembly;
using corlib::SystemType;

constexpr int32_t kVersionCompatibilitySameMachine = 2;
constexpr int32_t kProcessorArchitectureMsil = 1;
constexpr size_t kKeyTokenBytes = 8;

// A null assembly object becomes a NullReferenceException here, before its handle is read.
const TavrecAssembly* AssemblyOf(ReflectionAssembly* object)
{
    if (object == nullptr)
        Exception::ThrowNullReference();
    return object->_mono_assembly.Get();
}

// A missing image and an image without an assembly both give null, which the executing and calling
// assembly calls pass on.
ReflectionAssembly* AssemblyObjectOf(const TavrecImage* image)
{
    return image != nullptr && image->assembly != nullptr ? Reflection::AssemblyObject(image->assembly) : nullptr;
}

// Stores into the object's field of that name, when its class has one. value: the reference
// itself for a reference field, else the address of the value's bytes.
void SetNamedField(TavrecObjectHeader* object, const char* name, const void* value)
{
    // A field the class does not have is skipped without a report, so a misspelled name passed in
    // would go unnoticed.
    if (const TavrecField* field = Class::GetFieldFromName(object->klass, name))
        Field::SetInstanceValue(object, field, value);
}

void SetNamedInt(TavrecObjectHeader* object, const char* name, int32_t value)
{
    SetNamedField(object, name, &value);
}

// The version parts, flags and hash algorithm of a compiled or a parsed assembly name.
template <class Name>
void SetVersionAndFlags(TavrecObjectHeader* object, const Name& name)
{
    SetNamedInt(object, "major", name.major);
    SetNamedInt(object, "minor", name.minor);
    SetNamedInt(object, "build", name.build);
    SetNamedInt(object, "revision", name.revision);
    SetNamedInt(object, "flags", int32_t(name.flags));
    SetNamedInt(object, "hashalg", int32_t(name.hashAlgorithm));
}

// Writes the fields directly and runs no constructor, so no managed code checks the numbers. Null
// when there is no version class.
TavrecObjectHeader* NewUnconstructedVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
{
    TavrecClass* versionClass = g_DefaultClasses.versionClass;
    if (versionClass == nullptr)
        return nullptr;
    TavrecObjectHeader* version = Object::Allocate(versionClass);
    SetNamedInt(version, "_Major", major);
    SetNamedInt(version, "_Minor", minor);
    SetNamedInt(version, "_Build", build);
    SetNamedInt(version, "_Revision", revision);
    return version;
}

TavrecObjectHeader* NewConstructedVersion(int32_t major, int32_t minor, int32_t build, int32_t revision)
{
    // Looked up once, on the first call, and a null result is kept as well, so the default classes
    // must be set up before then.
    static const TavrecMethod* const constructor =
        g_DefaultClasses.versionClass != nullptr ? Class::GetMethodFromName(g_DefaultClasses.versionClass, ".ctor", 4) : nullptr;
    if (constructor == nullptr)
        return NewUnconstructedVersion(major, minor, build, revision);
    TavrecObjectHeader* version = Object::Allocate(g_DefaultClasses.versionClass);
    void* arguments[] = {&major, &minor, &build, &revision};
    TavrecException* thrown = nullptr;
    Runtime::Invoke(constructor, version, arguments, &thrown);
    // Invoke hands an exception back through its last argument; unless it is thrown on here, a
    // version whose constructor failed would be returned.
    if (thrown != nullptr)
        Exception::Throw(thrown);
    return version;
}

ArrayOf<uint8_t>* KeyToken(const uint8_t (&bytes)[kKeyTokenBytes])
{
    auto token = ArrayOf<uint8_t>::New(int32_t(kKeyTokenBytes));
    std::memcpy(token->Data(), bytes, kKeyTokenBytes);
    return token;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // The string terminator also ends up here, which lets DecodeKeyToken stop at the end of a
    // short text.
    return -1;
}

// Sixteen hexadecimal digits, two per byte, high digit first; false for any other text.
bool DecodeKeyToken(const char* text, uint8_t (&bytes)[kKeyTokenBytes])
{
    for (size_t i = 0; i < kKeyTokenBytes; ++i)
    {
        const int high = HexDigit(text[2 * i]);
        // The second digit is read only when the first was valid, so a short text is never read
        // beyond its terminator.
        const int low = high < 0 ? -1 : HexDigit(text[2 * i + 1]);
        if (low < 0)
            return false;
        // The digits "b7" give 11 << 4 | 7 = 183.
        bytes[i] = uint8_t(high << 4 | low);
    }
    // Eight bytes are decoded by now, so anything but the terminator means the text is too long.
    return text[2 * kKeyTokenBytes] == '\0';
}

// CultureInfo.CreateCulture(name, false), when the core library has it.
TavrecObjectHeader* CreateCulture(const std::string& name)
{
    static const TavrecMethod* const create =
        g_DefaultClasses.cultureInfoClass != nullptr ? Class::GetMethodFromName(g_DefaultClasses.cultureInfoClass, "CreateCulture", 2) : nullptr;
    if (create == nullptr)
        return nullptr;
    TavrecString* cultureName = String::FromUtf8(name.c_str());
    bool useUserOverride = false;
    // Arguments go in by address, and for the string that is the address of the local holding the
    // reference. The call below passes no object, as for a static method.
    void* arguments[] = {&cultureName, &useUserOverride};
    TavrecException* thrown = nullptr;
    TavrecObjectHeader* culture = Runtime::Invoke(create, nullptr, arguments, &thrown);
    if (thrown != nullptr)
        Exception::Throw(thrown);
    return culture;
}

// The static invariant_culture_info of the class of the name object's cultureinfo field.
TavrecObjectHeader* InvariantCultureFor(TavrecObjectHeader* nameObject)
{
    // The class comes from the field's declared type, so the culture read from it belongs to the
    // class the field expects. A missing field or class at any step gives null.
    const TavrecField* cultureField = Class::GetFieldFromName(nameObject->klass, "cultureinfo");
    TavrecClass* cultureClass = cultureField != nullptr ? Class::FromTypeRecord(cultureField->type) : nullptr;
    const TavrecField* invariant = cultureClass != nullptr ? Class::GetFieldFromName(cultureClass, "invariant_culture_info") : nullptr;
    TavrecObjectHeader* culture = nullptr;
    // Only a static field can be read without an object; an instance field of that name is
    // ignored.
    if (invariant != nullptr && (invariant->type->attributes & kFieldAttrStatic) != 0)
        Field::GetStaticValue(invariant, &culture);
    return culture;
}

TavrecString* EmptyString()
{
    return String::New("");
}
}

TavrecString* AssemblyCalls::GetFullName(ReflectionAssembly* self)
{
    return ManagedString(Assembly::FormatFullName(&AssemblyOf(self)->name));
}

// The object is not read, so a null one does not throw here.
TavrecString* AssemblyCalls::GetLocation(ReflectionAssembly*)
{
    return EmptyString();
}

ReflectionAssembly* AssemblyCalls::GetExecutingAssembly()
{
    return AssemblyObjectOf(Image::GetExecutingImage());
}

ReflectionAssembly* AssemblyCalls::GetCallingAssembly()
{
    return AssemblyObjectOf(Image::GetCallingImage());
}

// The module and the last flag are ignored. A name that cannot be converted, parsed or found
// leaves the type null, and all these cases meet in the one test near the end.
SystemType* AssemblyCalls::InternalGetType(ReflectionAssembly* self, TavrecObjectHeader*, TavrecString* name, bool throwOnError, bool)
{
    const TavrecAssembly* assembly = AssemblyOf(self);
    ParsedTypeName parsed;
    const TavrecType* type = nullptr;
    std::string text;
    if (String::ToUtf8Name(name, text) && TypeNameParser::ParseTypeName(text, &parsed))
    {
        // A name that carries its own assembly, such as "N.A, Other", is not searched for in this
        // assembly's image.
        if (!parsed.Root().Assembly().name.empty())
            type = Class::GetTypeFromTypeNameInfo(parsed, throwOnError);
        else if (TavrecClass* klass = assembly->image != nullptr ? Class::FindByTypeNameInfo(assembly->image, parsed) : nullptr)
        {
            // Arguments come before modifiers because modifiers wrap the finished type: an array
            // of a generic type needs the generic type's arguments filled in first. Either step
            // may still end in null.
            klass = Class::ApplyTypeNameArguments(klass, parsed, throwOnError);
            type = klass != nullptr ? Class::ApplyTypeNameModifiers(klass, parsed) : nullptr;
        }
    }
    if (type == nullptr)
    {
        if (throwOnError)
            Exception::Throw(Exception::CreateTypeLoad());
        return nullptr;
    }
    return Reflection::TypeObjectForType(type);
}

ReflectionAssembly* AssemblyCalls::LoadWithPartialName(TavrecString* name, TavrecObjectHeader*)
{
    std::string text;
    if (!String::ToUtf8Name(name, text))
        return nullptr;
    // Only FindLoaded is asked, so a name it does not find gives null.
    const TavrecAssembly* assembly = Assembly::FindLoaded(text.c_str());
    return assembly != nullptr ? Reflection::AssemblyObject(assembly) : nullptr;
}

void AssemblyCalls::FillName(ReflectionAssembly* assemblyObject, TavrecObjectHeader* nameObject)
{
    // Tested before the assembly object, so when both are null this is the exception thrown.
    if (nameObject == nullptr)
        Exception::Throw(Exception::CreateArgumentNull("aname"));
    const TavrecAssemblyName& name = AssemblyOf(assemblyObject)->name;
    // A std::string must not be built from a null pointer, so a missing name becomes empty text.
    const std::string text = name.name != nullptr ? name.name : "";
    SetNamedField(nameObject, "name", String::FromUtf8(text.c_str()));
    // The code base is a bare file name with no directory: "Game" gives "Game.dll".
    SetNamedField(nameObject, "codebase", String::FromUtf8((text + ".dll").c_str()));
    SetVersionAndFlags(nameObject, name);
    SetNamedField(nameObject, "cultureinfo", InvariantCultureFor(nameObject));
    SetNamedField(nameObject, "keypair", nullptr);
    SetNamedField(nameObject, "publicKey", ArrayOf<uint8_t>::New(0));
    uint8_t token[kKeyTokenBytes];
    std::memcpy(token, name.publicKeyToken, kKeyTokenBytes);
    const bool hasToken = token[0] != 0; // the token is read up to its first zero byte
    SetNamedField(nameObject, "keyToken", hasToken ? KeyToken(token) : nullptr);
    SetNamedInt(nameObject, "versioncompat", kVersionCompatibilitySameMachine);
    SetNamedInt(nameObject, "processor_architecture", kProcessorArchitectureMsil);
    SetNamedField(nameObject, "version", NewUnconstructedVersion(name.major, name.minor, name.build, name.revision));
}

TavrecArray* AssemblyCalls::GetTypes(ReflectionAssembly* self, bool)
{
    const TavrecImage* image = AssemblyOf(self)->image;
    int32_t count = 0;
    // The image test sits in the loop condition, so an assembly without an image gives an empty
    // array. "<Module>" is the pseudo-type that holds global functions and fields, and it is not
    // counted.
    for (uint32_t i = 0; image != nullptr && i < image->classCount; ++i)
        count += std::strcmp(image->classes[i]->name, "<Module>") != 0 ? 1 : 0;
    auto types = ArrayOf<corlib::MonoType*>::New(count);
    int32_t next = 0;
    // This filter must match the counting loop: a looser one would run past the array's end, a
    // stricter one would leave its last elements unset.
    for (uint32_t i = 0; image != nullptr && i < image->classCount; ++i)
        if (std::strcmp(image->classes[i]->name, "<Module>") != 0)
            types->Set(next++, Reflection::TypeObjectForType(Class::GetType(image->classes[i])));
    return types;
}

bool AssemblyCalls::ParseName(TavrecObjectHeader* nameObject, TavrecString* text)
{
    if (nameObject == nullptr || text == nullptr)
        return false;
    ParsedAssemblyName parsed;
    std::string name;
    if (!String::ToUtf8Name(text, name) || !TypeNameParser::ParseAssemblyName(name, &parsed))
        return false;
    uint8_t token[kKeyTokenBytes] = {};
    const bool hasToken = parsed.publicKeyToken[0] != '\0';
    // The token is decoded before the first store, so a malformed one returns false with the name
    // object untouched.
    if (hasToken && !DecodeKeyToken(parsed.publicKeyToken, token))
        return false;
    SetNamedField(nameObject, "name", String::FromUtf8(parsed.name.c_str()));
    SetVersionAndFlags(nameObject, parsed);
    // No test from here on returns false, but an exception from the version constructor or from
    // CreateCulture goes on to the caller.
    SetNamedField(nameObject, "version", NewConstructedVersion(parsed.major, parsed.minor, parsed.build, parsed.revision));
    // Without a culture in the text the field keeps the value it had, and the same holds for the
    // key token below.
    if (!parsed.culture.empty())
        SetNamedField(nameObject, "cultureinfo", CreateCulture(parsed.culture));
    if (hasToken)
        SetNamedField(nameObject, "keyToken", KeyToken(token));
    return true;
}

// Parameter types are spelled out in full, with & for by-reference ones. Entries bound to
// Answer::Null or Answer::False have no function of their own among the calls above.
static const ImplementedCalls s_AssemblyCalls{
    {"System.Reflection.Assembly::get_fullname()", Call(&AssemblyCalls::GetFullName)},
    {"System.Reflection.Assembly::get_location()", Call(&AssemblyCalls::GetLocation)},
    {"System.Reflection.Assembly::GetEntryAssembly()", Call(&Answer::Null)},
    {"System.Reflection.Assembly::GetExecutingAssembly()", Call(&AssemblyCalls::GetExecutingAssembly)},
    {"System.Reflection.Assembly::GetCallingAssembly()", Call(&AssemblyCalls::GetCallingAssembly)},
    {"System.Reflection.Assembly::GetManifestResourceInternal(System.String,System.Int32&,System.Reflection.Module&)", Call(&Answer::Null)},
    {"System.Reflection.Assembly::InternalGetType(System.Reflection.Module,System.String,System.Boolean,System.Boolean)", Call(&AssemblyCalls::InternalGetType)},
    {"System.Reflection.Assembly::load_with_partial_name(System.String,System.Security.Policy.Evidence)", Call(&AssemblyCalls::LoadWithPartialName)},
    {"System.Reflection.Assembly::FillName(System.Reflection.Assembly,System.Reflection.AssemblyName)", Call(&AssemblyCalls::FillName)},
    {"System.Reflection.Assembly::GetModulesInternal()", Call(&Answer::Null)},
    {"System.Reflection.Assembly::LoadPermissions(System.Reflection.Assembly,System.IntPtr&,System.Int32&,System.IntPtr&,System.Int32&,System.IntPtr&,System.Int32&)", Call(&Answer::False)},
    {"System.Reflection.Assembly::get_code_base(System.Boolean)", Call(&Answer::Null)},
    {"System.Reflection.Assembly::GetTypes(System.Boolean)", Call(&AssemblyCalls::GetTypes)},
    // The compiled images record no entry point.
    {"System.Reflection.Assembly::get_EntryPoint()", Call(&Answer::Null)},
    {"System.Reflection.Assembly::get_global_assembly_cache()", Call(&Answer::False)},
    {"System.Reflection.AssemblyName::ParseName(System.Reflection.AssemblyName,System.String)", Call(&AssemblyCalls::ParseName)},
};
}
