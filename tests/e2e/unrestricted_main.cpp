// Varnel's entry sequence with one difference: the DLL search is left as the
// system sets it. The DLL search tests use it to prove that they can see a
// planted library being loaded at all.
#include <windows.h>

#include "application.h"
#include "dyn_api.h"
#include "w_Varnel.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  DynApi().SetDefaultDllDirectories = nullptr;
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(f_Varnel);
  Application->Run();
  return 0;
}
