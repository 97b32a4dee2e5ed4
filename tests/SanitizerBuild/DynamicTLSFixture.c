/* A library loaded at run time, whose thread-local block glibc allocates with malloc (16 bytes) at
   each thread's first use: the leak check's tests place that block where they need it. */

#include <stdlib.h>

static __thread void* s_Kept;

/* Keeps a new block of the given size in the calling thread's slot; answers the slot. */
void** KeepInDynamicTLS(size_t size)
{
    s_Kept = malloc(size);
    return &s_Kept;
}
