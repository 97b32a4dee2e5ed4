#pragma once
// The process-wide table from internal-call names to native functions. Engine bindings register
// in short form ("Class::method"), the class library with full signatures; compiled code asks
// with the full signature once per call site. Written only during start-up, then read unlocked.
// A call whose stubs call its function directly (a call scripts make every frame) is bound with
// AddCalledDirectly: no other function can then be bound to its name, as no call would reach it.

#include <cstddef>
#include <string>

namespace tavrec::vm
{
class InternalCalls
{
public:
    // Stores a copy of the name; a name already present gets the new function; a null name is ignored.
    // A name called directly (its whole name or the name cut before its first "(") keeps its
    // function: another is refused, reported on stderr naming the call, and false returned.
    static bool Add(const char* name, const void* function);
    // Binds a name to the function its stubs call directly, for good: a function bound before under
    // the name, or under a whole name that would shadow it, is replaced and reported on stderr.
    static void AddCalledDirectly(const char* name, const void* function);
    // The function of the whole name, else of the name cut before its first "("; null when neither
    // (and for a null name).
    static const void* FindByName(const char* name);
    // As FindByName, but a name nobody registered raises System.NotSupportedException naming it,
    // so that a call site never calls through null.
    static const void* Resolve(const char* name);
    // Adds every class-library call; one not implemented raises NotSupportedException naming it.
    // Start-up calls it once.
    static void RegisterClassLibraryCalls();
    static size_t Count();

    // How System.NotSupportedException is raised; the runtime installs its exception factory here.
    // Without one, the message is thrown as a std::runtime_error.
    using NotSupportedRaiser = void (*)(const char* message);
    static void SetNotSupportedRaiser(NotSupportedRaiser raiser);
    [[noreturn]] static void RaiseNotSupported(const std::string& message);

    // The message of an unsupported call: "<file>(<line>) : Unsupported internal call for
    // TAVREC:<Class::method> - "<reason>"", the file from "libtavrec/" on.
    static std::string UnsupportedMessage(const char* sourceFile, int line, const char* shortName,
                                          const char* reason);
    [[noreturn]] static void RaiseUnsupported(const char* sourceFile, int line, const char* shortName,
                                              const char* reason);
};
}

// Raises the unsupported-call exception of the internal call this line belongs to.
#define TAVREC_RAISE_UNSUPPORTED_ICALL(shortName, reason)                                                    \
    ::tavrec::vm::InternalCalls::RaiseUnsupported(__FILE__, __LINE__, shortName, reason)
