#pragma once
// The set of per-assembly initialisation callbacks that runtime start-up runs, ordered by the
// callback's code address. Compiled assemblies fill it from static initialisers, before main.

namespace tavrec::utils
{
using ModuleInitializer = void (*)();

class ModuleInitializers
{
public:
    // Adds the callback (stored once however often it is added) and returns the registration
    // object, so that a static initialiser can keep it.
    static const void* Add(const void* registration, ModuleInitializer callback);
    // Calls every callback once, in ascending address order.
    static void RunAll();
};
}
