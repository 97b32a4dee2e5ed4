/* The packaged LZMA SDK encoder (single-threaded), compiled from the system's copy. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <lzma/LzFind.c>
#include <lzma/LzmaEnc.c>
