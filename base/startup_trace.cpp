// The recorder behind STARTUP_MARK in the traced build. A mark only takes a
// QueryPerformanceCounter stamp into a fixed table, so that tracing changes
// the timings as little as it can; the table goes to standard output when the
// process ends, well after the window was idle. The probe hands the process a
// pipe there and adds stamps of its own: before CreateProcessW, and when the
// idle window answers. The counter is the same in every process.
#include <windows.h>

#include <cstddef>

#include "startup_trace.h"

namespace {

struct TMark {
  const char* Step;
  LONGLONG Stamp;
};

constexpr std::size_t kMaxMarks = 64;
TMark gMarks[kMaxMarks];
std::size_t gMarkCount = 0;

// Appends the decimal digits of a stamp; the recorder does without printf,
// which would make the traced exe a tenth larger than the real one.
char* AppendDecimal(char* out, LONGLONG value) {
  char digits[24];
  std::size_t count = 0;
  auto rest = static_cast<unsigned long long>(value < 0 ? 0 : value);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

// One line per mark, "<stamp> <step>"; a last line "dropped <count>" tells the
// probe of marks that found the table full.
class TTraceWriter {
public:
  TTraceWriter() noexcept { StartupTraceMark("process creation and DLL loading, to the first constructor"); }
  ~TTraceWriter() {
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    for (std::size_t i = 0; i < gMarkCount && i < kMaxMarks; ++i) Write(out, "", gMarks[i].Stamp, gMarks[i].Step);
    if (gMarkCount > kMaxMarks) Write(out, "dropped ", static_cast<LONGLONG>(gMarkCount - kMaxMarks), "");
  }
  TTraceWriter(const TTraceWriter&) = delete;
  TTraceWriter& operator=(const TTraceWriter&) = delete;

private:
  static void Write(HANDLE out, const char* prefix, LONGLONG number, const char* text) {
    char line[160];
    char* end = line;
    char* const last = line + sizeof line - 2;  // room for the line break
    for (const char* c = prefix; *c && end < last; ++c) *end++ = *c;
    end = AppendDecimal(end, number);
    if (*text) *end++ = ' ';
    for (const char* c = text; *c && end < last; ++c) *end++ = *c;
    *end++ = '\n';
    DWORD written = 0;
    ::WriteFile(out, line, static_cast<DWORD>(end - line), &written, nullptr);
  }
};

// Constructed before every other static object of the exe, so that its mark
// divides what runs before the runtime reaches our code from our own
// constructors.
#if defined(__GNUC__)
__attribute__((init_priority(101)))
#endif
TTraceWriter GWriter;

}  // namespace

void StartupTraceMark(const char* step) noexcept {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  if (gMarkCount < kMaxMarks) gMarks[gMarkCount] = TMark{step, now.QuadPart};
  ++gMarkCount;
}
