// Entry: bring up the application, create the main window, run until it closes.
#include <windows.h>

#include <cstdlib>
#include <exception>

#include "application.h"
#include "startup_trace.h"
#include "w_Varnel.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  STARTUP_MARK("other static constructors, to wWinMain");
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(f_Varnel);
  STARTUP_MARK("CreateForm: fields all bound");
  Application->Run();
  return 0;
}

#if defined(__GLIBCXX__)
// libstdc++'s default handler for an uncaught exception prints its demangled
// type to stderr, which a GUI process does not have, and links a demangler and
// a printf into the exe: a fifth of its size. Ending the process is all that
// is left to do.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
