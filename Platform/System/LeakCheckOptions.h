#pragma once
// The leak checker's options every program of the address-sanitizer build starts from (why: in
// cmake/AddressSanitizerDefaults.cpp, which gives them to each program that sets none of its own);
// a program's own __lsan_default_options answers them first, then its own.

#define OVRIN_LSAN_DEFAULT_OPTIONS "intercept_tls_get_addr=0"
