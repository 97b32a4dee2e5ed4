#include "libtavrec/vm/InternalCalls.h"

#include "libtavrec/icalls/ClassLibraryCalls.h"
#include "libtavrec/icalls/ImplementedCalls.h"
#include "libtavrec/icalls/NotBuiltCalls.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string_view>

namespace tavrec::vm
{
namespace
{
// std::string orders byte by byte over the shorter length, the shorter first on a tie.
using Table = std::map<std::string, const void*, std::less<>>;

// Made on first use and never destroyed: bindings may register from static initialisers, and
// lookups may come from threads still running at exit.
Table& TheTable()
{
    static auto* table = new Table();
    return *table;
}

// The names (cut before "(") whose stubs call their function directly, with that function.
Table& CalledDirectly()
{
    static auto* names = new Table();
    return *names;
}

std::string_view ShortName(std::string_view name)
{
    return name.substr(0, name.find('('));
}

void ReportRefused(std::string_view name, const char* what)
{
    std::fprintf(stderr, "internal call %.*s is called directly by its stubs: %s\n", int(name.size()),
                 name.data(), what);
}

std::atomic<InternalCalls::NotSupportedRaiser> g_NotSupportedRaiser{nullptr};
}

bool InternalCalls::Add(const char* name, const void* function)
{
    if (name == nullptr)
        return true;
    const Table& direct = CalledDirectly();
    if (auto claimed = direct.find(ShortName(name)); claimed != direct.end() && claimed->second != function)
    {
        ReportRefused(name, "binding another function to it is refused");
        return false;
    }
    TheTable().insert_or_assign(std::string(name), function);
    return true;
}

void InternalCalls::AddCalledDirectly(const char* name, const void* function)
{
    if (name == nullptr)
        return;
    const std::string shortName(ShortName(name));
    auto [claimed, added] = CalledDirectly().try_emplace(shortName, function);
    if (!added && claimed->second != function)
    {
        ReportRefused(name, "a second direct function for it is refused");
        return;
    }
    // What was bound under the short name, or under a whole name that FindByName would find first,
    // is what a test or an earlier registration meant the call to reach; it no longer can.
    Table& table = TheTable();
    const std::string wholeNames = shortName + "(";
    auto report = [&](Table::iterator entry) {
        if (entry->second != function)
            ReportRefused(entry->first, "the function bound to it before is replaced");
        return table.erase(entry);
    };
    if (auto entry = table.find(shortName); entry != table.end())
        report(entry);
    for (auto entry = table.lower_bound(wholeNames); entry != table.end() && entry->first.starts_with(wholeNames);)
        entry = report(entry);
    table.insert_or_assign(std::string(name), function);
}

const void* InternalCalls::FindByName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const Table& table = TheTable();
    const std::string_view whole(name);
    if (auto found = table.find(whole); found != table.end())
        return found->second;
    const size_t parameters = whole.find('(');
    if (parameters == std::string_view::npos)
        return nullptr;
    auto found = table.find(whole.substr(0, parameters));
    return found != table.end() ? found->second : nullptr;
}

const void* InternalCalls::Resolve(const char* name)
{
    if (const void* function = FindByName(name))
        return function;
    RaiseNotSupported(std::string("No native function is registered for the internal call ") +
                      (name != nullptr ? name : "(null)"));
}

void InternalCalls::RegisterClassLibraryCalls()
{
    // The table's own function, else the one an implementation file registered, else one that
    // raises NotSupportedException naming the call.
    const auto calls = icalls::ClassLibraryCalls();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const void* function = calls[i].function;
        if (function == nullptr)
            function = icalls::FindImplementedCall(calls[i].name);
        if (function == nullptr)
            function = icalls::NotBuiltCallFunction(i);
        Add(calls[i].name, function);
    }
}

size_t InternalCalls::Count()
{
    return TheTable().size();
}

void InternalCalls::SetNotSupportedRaiser(NotSupportedRaiser raiser)
{
    g_NotSupportedRaiser.store(raiser);
}

void InternalCalls::RaiseNotSupported(const std::string& message)
{
    if (NotSupportedRaiser raiser = g_NotSupportedRaiser.load())
        raiser(message.c_str());
    throw std::runtime_error(message);
}

std::string InternalCalls::UnsupportedMessage(const char* sourceFile, int line, const char* shortName,
                                              const char* reason)
{
    std::string_view file(sourceFile);
    if (const size_t root = file.rfind("libtavrec/"); root != std::string_view::npos)
        file.remove_prefix(root);
    std::string message(file);
    message += '(';
    message += std::to_string(line);
    message += ") : Unsupported internal call for TAVREC:";
    message += shortName;
    message += " - \"";
    message += reason;
    message += "\"";
    return message;
}

void InternalCalls::RaiseUnsupported(const char* sourceFile, int line, const char* shortName,
                                     const char* reason)
{
    RaiseNotSupported(UnsupportedMessage(sourceFile, line, shortName, reason));
}
}
