#pragma once
// The single application domain: current and root domain are one record, made once during
// start-up in collector-scanned uncollectable memory and never freed.

#include "libtavrec/vm/Object.h"

struct TavrecDomain
{
    // The record lives in the collector's scanned uncollectable memory.
    TavrecObjectHeader* domainObject; // System.AppDomain  managed-pointer-lint: allowed (scanned record)
    TavrecObjectHeader* setupObject;  // System.AppDomainSetup  managed-pointer-lint: allowed (scanned record)
    char* friendlyName;               // malloc'd
    int32_t domainId;
};

namespace tavrec::vm
{
namespace Domain
{
TavrecDomain* GetOrCreate();
inline TavrecDomain* GetRoot() { return GetOrCreate(); }
// Fills the record at start-up: its managed objects (no constructors run), id 1 and the friendly
// name, the part of the domain name after its last '/'.
void SetUp(const char* domainName);
}

namespace Path
{
// A malloc'd copy of the text after the last '/' (the whole text when it has none).
char* GetFileName(const char* path);
}
}
