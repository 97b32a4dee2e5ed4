#pragma once
// Interned shader property names: every name a program, sheet or material uses gets one 32-bit ID
// for the process. -1 is no ID; built-ins carry their table in the top two bits over their index
// (BuiltinShaderParamNames.h); user names are numbered 0, 1, 2 ... in the order first interned.
// IDs are process-local and never stored in files.
//
// Threads: names are interned from the main thread and, while objects are read, from the preload
// thread. A new name is entered under a lock; a known name and a user ID are looked up without
// one. Cleanup is for shutdown, when no other thread uses the names.

#include "Runtime/ShaderNames/BuiltinShaderParamNames.h"

#include <cstdint>

namespace Fragmora
{
struct FastPropertyName
{
    int32_t index = -1;

    // Interns a NUL-terminated name (case-sensitive; the empty name too), stores its ID and returns it.
    int32_t AssignFromString(const char* name);
    // The text of the ID: the built-in's name, the interned name, or "<noninit>" for -1 and for any
    // ID never handed out. Valid until Cleanup.
    const char* GetName() const;

    // The ID of an interned name with this 28-bit hash, or -1; of several, the one last in byte-wise
    // name order.
    static int32_t FindByHash(uint32_t hash);
    // Frees the table. The user ID counter keeps its value, so an ID is never handed out twice in
    // one process.
    static void Cleanup();
    // How many times Cleanup has run. An ID interned under one count names the same text until
    // the count moves on, which is cheaper to check than the text.
    static uint32_t CleanupCount();
};

// The low 28 bits of the CRC-32 of the name's bytes: what animation curves store for a property.
uint32_t ComputePropertyNameHash(const char* name);

// The ID of a name, interned.
inline int32_t PropertyID(const char* name)
{
    return FastPropertyName().AssignFromString(name);
}
}
