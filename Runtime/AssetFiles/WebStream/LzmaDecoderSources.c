/* The packaged LZMA SDK decoder, compiled into this library from the system's copy. */
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <lzma/LzmaDec.c>
