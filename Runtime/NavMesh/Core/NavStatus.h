#pragma once
// dtStatus: the navigation core's result word. The core reports every outcome through it and never
// logs; callers decide what to report.

#include <cstdint>

typedef uint32_t dtStatus;

static const dtStatus DT_FAILURE = 1u << 31;
static const dtStatus DT_SUCCESS = 1u << 30;
static const dtStatus DT_IN_PROGRESS = 1u << 29;

static const dtStatus DT_STATUS_DETAIL_MASK = 0x0ffffff;
static const dtStatus DT_WRONG_MAGIC = 1 << 0;
static const dtStatus DT_WRONG_VERSION = 1 << 1;
static const dtStatus DT_OUT_OF_MEMORY = 1 << 2; // also: no free tile slot, requested slot out of range
static const dtStatus DT_INVALID_PARAM = 1 << 3; // bad reference, missing tile, malformed data
static const dtStatus DT_BUFFER_TOO_SMALL = 1 << 4;
static const dtStatus DT_OUT_OF_NODES = 1 << 5;
static const dtStatus DT_PARTIAL_RESULT = 1 << 6;

inline bool dtStatusSucceed(dtStatus status)
{
    return (status & DT_SUCCESS) != 0;
}
inline bool dtStatusFailed(dtStatus status)
{
    return (status & DT_FAILURE) != 0;
}
inline bool dtStatusInProgress(dtStatus status)
{
    return (status & DT_IN_PROGRESS) != 0;
}
inline bool dtStatusDetail(dtStatus status, dtStatus detail)
{
    return (status & detail) != 0;
}
