#pragma once
// The collector's files' own view of the ranges it marks from (HeapInspection.h answers with them).

#include "libtavrec/gc/HeapInspection.h"

namespace tavrec::gc
{
using RootRangeVisitor = void (*)(RootRangeKind kind, void* const* begin, void* const* end, void* data);
void VisitProgramDataRanges(RootRangeVisitor visit, void* data);
void VisitNativeRoots(RootRangeVisitor visit, void* data);
void VisitStrongHandleTables(RootRangeVisitor visit, void* data);
}
