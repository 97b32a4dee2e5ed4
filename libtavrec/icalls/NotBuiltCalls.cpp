#include "libtavrec/icalls/NotBuiltCalls.h"

#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/vm/InternalCalls.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace tavrec::icalls
{
namespace
{
constexpr size_t kClassLibraryCallCount = 635;

// "System.Globalization.CultureInfo::construct_number_format()" -> "CultureInfo::construct_number_format".
std::string ShortName(std::string_view key)
{
    const size_t separator = key.find("::");
    std::string_view className = key.substr(0, separator);
    std::string_view method = separator == std::string_view::npos ? std::string_view() : key.substr(separator + 2);
    if (const size_t dot = className.rfind('.'); dot != std::string_view::npos)
        className.remove_prefix(dot + 1);
    method = method.substr(0, method.find('('));
    return std::string(className) + "::" + std::string(method);
}

// The class library's own source and line of the refusals it knows by them; the others are
// refused with this file's.
struct RefusalSource
{
    std::string_view shortName;
    const char* sourceFile;
    int line;
};
constexpr RefusalSource kRefusalSources[] = {
    {"Assembly::InternalImageRuntimeVersion", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 302},
    {"Assembly::GetFilesInternal", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 323},
    {"Assembly::InternalGetAssemblyName", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 330},
    {"Assembly::LoadFrom", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 335},
    {"Assembly::GetNamespaces", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 342},
    {"Assembly::GetManifestResourceNames", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 349},
    {"Assembly::GetReferencedAssemblies", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 356},
    {"Assembly::GetManifestResourceInfoInternal", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 363},
    {"Assembly::MonoDebugger_GetMethodToken", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 370},
    {"Assembly::GetManifestModuleInternal", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 377},
    {"Assembly::get_ReflectionOnly", "libtavrec/icalls/mscorlib/System.Reflection/Assembly", 384},
    {"MemberInfo::get_MetadataToken", "libtavrec/icalls/mscorlib/System.Reflection/MemberInfo", 22},
    {"MethodBase::GetMethodBodyInternal", "libtavrec/icalls/mscorlib/System.Reflection/MethodBase", 64},
    {"Module::get_MetadataToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 38},
    {"Module::GetMDStreamVersion", "libtavrec/icalls/mscorlib/System.Reflection/Module", 45},
    {"Module::GetGlobalType", "libtavrec/icalls/mscorlib/System.Reflection/Module", 52},
    {"Module::ResolveTypeToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 59},
    {"Module::ResolveMethodToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 66},
    {"Module::ResolveFieldToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 73},
    {"Module::ResolveStringToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 80},
    {"Module::ResolveMemberToken", "libtavrec/icalls/mscorlib/System.Reflection/Module", 87},
    {"Module::ResolveSignature", "libtavrec/icalls/mscorlib/System.Reflection/Module", 94},
    {"Module::GetPEKind", "libtavrec/icalls/mscorlib/System.Reflection/Module", 101},
    {"MonoGenericCMethod::get_ReflectedType", "libtavrec/icalls/mscorlib/System.Reflection/MonoGenericCMethod", 22},
    {"MonoGenericMethod::get_ReflectedType", "libtavrec/icalls/mscorlib/System.Reflection/MonoGenericMethod", 22},
    {"MonoPropertyInfo::GetTypeModifiers", "libtavrec/icalls/mscorlib/System.Reflection/MonoPropertyInfo", 52},
    {"ParameterInfo::GetTypeModifiers", "libtavrec/icalls/mscorlib/System.Reflection/ParameterInfo", 35},
    {"DerivedType::create_unmanaged_type", "libtavrec/icalls/mscorlib/System.Reflection.Emit/DerivedType", 21},
    {"DynamicMethod::create_dynamic_method", "libtavrec/icalls/mscorlib/System.Reflection.Emit/DynamicMethod", 21},
    {"DynamicMethod::destroy_dynamic_method", "libtavrec/icalls/mscorlib/System.Reflection.Emit/DynamicMethod", 26},
    {"EnumBuilder::setup_enum_type", "libtavrec/icalls/mscorlib/System.Reflection.Emit/EnumBuilder", 21},
    {"GenericTypeParameterBuilder::initialize", "libtavrec/icalls/mscorlib/System.Reflection.Emit/GenericTypeParameterBuilder", 21},
    {"MethodBuilder::MakeGenericMethod", "libtavrec/icalls/mscorlib/System.Reflection.Emit/MethodBuilder", 21},
    {"ModuleBuilder::basic_init", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 21},
    {"ModuleBuilder::RegisterToken", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 26},
    {"ModuleBuilder::set_wrappers_type", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 31},
    {"ModuleBuilder::create_modified_type", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 36},
    {"ModuleBuilder::getUSIndex", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 42},
    {"ModuleBuilder::getToken", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 48},
    {"ModuleBuilder::getMethodToken", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 54},
    {"ModuleBuilder::build_metadata", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 60},
    {"ModuleBuilder::WriteToFile", "libtavrec/icalls/mscorlib/System.Reflection.Emit/ModuleBuilder", 65},
    {"SignatureHelper::get_signature_local", "libtavrec/icalls/mscorlib/System.Reflection.Emit/SignatureHelper", 22},
    {"SignatureHelper::get_signature_field", "libtavrec/icalls/mscorlib/System.Reflection.Emit/SignatureHelper", 28},
    {"TypeBuilder::create_generic_class", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 21},
    {"TypeBuilder::create_runtime_class", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 26},
    {"TypeBuilder::get_event_info", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 32},
    {"TypeBuilder::get_IsGenericParameter", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 38},
    {"TypeBuilder::setup_internal_class", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 44},
    {"TypeBuilder::create_internal_class", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 49},
    {"TypeBuilder::setup_generic_class", "libtavrec/icalls/mscorlib/System.Reflection.Emit/TypeBuilder", 54},
    {"TypedReference::ToObject", "libtavrec/icalls/mscorlib/System/TypedReference", 20},
    {"DriveInfo::GetDiskFreeSpaceInternal", "libtavrec/icalls/mscorlib/System.IO/DriveInfo", 22},
    {"DriveInfo::GetDriveTypeInternal", "libtavrec/icalls/mscorlib/System.IO/DriveInfo", 29},
    {"SecurityFrame::_GetSecurityFrame", "libtavrec/icalls/mscorlib/System.Security/SecurityFrame", 25},
    {"SecurityManager::set_CheckExecutionRights", "libtavrec/icalls/mscorlib/System.Security/SecurityManager", 36},
    {"SecurityManager::set_SecurityEnabled", "libtavrec/icalls/mscorlib/System.Security/SecurityManager", 41},
    {"Evidence::IsAuthenticodePresent", "libtavrec/icalls/mscorlib/System.Security.Policy/Evidence", 24},
    {"WindowsIdentity::_GetRoles", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsIdentity", 33},
    {"WindowsIdentity::GetUserToken", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsIdentity", 40},
    {"WindowsImpersonationContext::CloseToken", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsImpersonationContext", 24},
    {"WindowsImpersonationContext::DuplicateToken", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsImpersonationContext", 31},
    {"WindowsImpersonationContext::SetCurrentToken", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsImpersonationContext", 38},
    {"WindowsImpersonationContext::RevertToSelf", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsImpersonationContext", 45},
    {"WindowsPrincipal::IsMemberOfGroupId", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsPrincipal", 24},
    {"WindowsPrincipal::IsMemberOfGroupName", "libtavrec/icalls/mscorlib/System.Security.Principal/WindowsPrincipal", 31},
    {"AssemblyBuilder::basic_init", "libtavrec/icalls/mscorlib/System.Reflection.Emit/AssemblyBuilder", 22},
    {"AssemblyBuilder::InternalAddModule", "libtavrec/icalls/mscorlib/System.Reflection.Emit/AssemblyBuilder", 27},
    {"CustomAttributeBuilder::GetBlob", "libtavrec/icalls/mscorlib/System.Reflection.Emit/CustomAttributeBuilder", 23},
};

[[noreturn]] void RaiseNotBuilt(size_t index)
{
    const std::string_view key = ClassLibraryCalls()[index].name;
    const std::string name = ShortName(key);
    const char* sourceFile = __FILE__;
    int line = __LINE__;
    for (const RefusalSource& known : kRefusalSources)
        if (known.shortName == name)
        {
            sourceFile = known.sourceFile;
            line = known.line;
        }
    // Code generation is refused as a whole; its reason stands without quotes.
    if (key.starts_with("System.Reflection.Emit."))
    {
        std::string message = vm::InternalCalls::UnsupportedMessage(sourceFile, line, name.c_str(), "");
        message.resize(message.size() - 2); // the empty quoted reason
        vm::InternalCalls::RaiseNotSupported(message + "System.Reflection.Emit is not supported.");
    }
    vm::InternalCalls::RaiseUnsupported(sourceFile, line, name.c_str(), "This icall is not supported by tavrec.");
}

// Takes no parameters whatever the call's own: it never reads them and never returns.
template <size_t Index>
void NotBuilt()
{
    RaiseNotBuilt(Index);
}

template <size_t... Index>
constexpr auto MakeTable(std::index_sequence<Index...>)
{
    return std::array<void (*)(), sizeof...(Index)>{&NotBuilt<Index>...};
}
const auto kNotBuilt = MakeTable(std::make_index_sequence<kClassLibraryCallCount>());
}

const void* NotBuiltCallFunction(size_t index)
{
    if (index >= kNotBuilt.size() || index >= ClassLibraryCalls().size())
        return nullptr;
    return reinterpret_cast<const void*>(kNotBuilt[index]);
}
}
