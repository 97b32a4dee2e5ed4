#pragma once
// The collector library's headers with the settings this runtime uses: explicit thread
// registration (no redirection of pthread_create) and typed allocation. Include only from gc/ and
// from object allocation.

#define GC_THREADS 1
#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>
#include <gc/gc_gcj.h>
#include <gc/gc_typed.h>
