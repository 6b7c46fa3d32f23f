#include "application.h"

#include "dyn_api.h"
#include "form.h"
#include "module_file_name.h"
#include "show_state.h"
#include "startup_trace.h"
#include "ui_libraries.h"

namespace {
TApplication gApplication;
}

TApplication* const Application = &gApplication;

TApplication::TApplication() : TComponent(nullptr, L"Application") {}

void TApplication::Initialize() {
  // The exe is placed in other programs' folders, where anyone may drop a
  // DLL: libraries loaded from now on come from the system folder only.
  if (DynApi().SetDefaultDllDirectories) DynApi().SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  STARTUP_MARK("Initialize: SetDefaultDllDirectories");

  // Registers the version-6 control classes that the manifest asks for. The
  // library is loaded only now, not imported: an import is loaded before any
  // code runs, and its own dependencies (uxtheme among them) would then be
  // looked for beside the exe first.
  LoadCommonControls();
  STARTUP_MARK("Initialize: comctl32, InitCommonControlsEx");

  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  FIcon = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                                          ::GetSystemMetrics(SM_CYICON), LR_SHARED));
  FSmallIcon = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  STARTUP_MARK("Initialize: icons");
}

void TApplication::Run() {
  if (!FMainForm) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  ::GetStartupInfoW(&startup);
  FMainForm->Show(CallerShowState(startup.dwFlags, startup.wShowWindow));
  STARTUP_MARK("Show: first control focused");
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The program has one form: the dialog keys and the default frame are
    // for its window and its controls.
    TForm* form = FMainForm->Owns(msg.hwnd) ? FMainForm : nullptr;
    if (form && form->PreTranslateMessage(msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
    if (form) form->SyncDefaultFrame();
  }
}

std::wstring TApplication::ExeName() const { return ModuleFileName(nullptr); }

void TApplication::FormWindowDestroyed(const TForm& form) {
  if (&form == FMainForm) ::PostQuitMessage(0);
}

void TApplication::Fail(const char* message) {
  const std::wstring text = LayoutTextFromUtf8(message);
  ::OutputDebugStringW(text.c_str());
  ::MessageBoxW(nullptr, text.c_str(), L"Layout error", MB_ICONERROR | MB_OK);
  ::ExitProcess(1);
}
