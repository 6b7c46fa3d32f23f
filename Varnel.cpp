// Entry: bring up the application, create the main window, run until it closes.
#include <windows.h>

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
