// Entry: bring up the application, create the main window, run until it closes.
#include <windows.h>

#include "application.h"
#include "w_Varnel.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(f_Varnel);
  Application->Run();
  return 0;
}
