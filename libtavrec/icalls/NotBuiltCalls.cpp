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

[[noreturn]] void RaiseNotBuilt(size_t index)
{
    const std::string_view key = ClassLibraryCalls()[index].name;
    const std::string name = ShortName(key);
    // Code generation is refused as a whole; its reason stands without quotes.
    if (key.starts_with("System.Reflection.Emit."))
    {
        std::string message = vm::InternalCalls::UnsupportedMessage(__FILE__, __LINE__, name.c_str(), "");
        message.resize(message.size() - 2); // the empty quoted reason
        vm::InternalCalls::RaiseNotSupported(message + "System.Reflection.Emit is not supported.");
    }
    TAVREC_RAISE_UNSUPPORTED_ICALL(name.c_str(), "This icall is not supported by tavrec.");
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
