#pragma once

// Marks the end of one step of start-up, for the benchmark's breakdown. Only
// the benchmark's traced build defines VARNEL_STARTUP_TRACE and links the
// recorder (startup_trace.cpp); everywhere else a mark is nothing at
// all, so the program is the same with and without them.
#if defined(VARNEL_STARTUP_TRACE)
void StartupTraceMark(const char* step) noexcept;
#define STARTUP_MARK(step) ::StartupTraceMark(step)
#else
#define STARTUP_MARK(step) static_cast<void>(0)
#endif
