// The host's calling convention and the export marker for the two module records.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define GAUGE_CALL __stdcall
#define GAUGE_LAYOUT_32 1
#else
#define GAUGE_CALL
#define GAUGE_LAYOUT_32 0
#endif

#if defined(_WIN32)
#define GAUGE_EXPORT extern "C" __declspec(dllexport)
#else
#define GAUGE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
