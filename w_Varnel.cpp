#include "w_Varnel.h"

#include <windows.h>

#include <string_view>

#include "application.h"
#include "launch_path.h"
#include "passed_commandline.h"
#include "renamed_target.h"
#include "shell_api.h"
#include "startup_trace.h"

Tf_Varnel* f_Varnel = nullptr;

Tf_Varnel::Tf_Varnel(TComponent* _Owner)
    : TForm(_Owner, L"Tf_Varnel",
            {{L"b_StartClick", &InvokeHandler<Tf_Varnel, &Tf_Varnel::b_StartClick>},
             {L"b_exitClick", &InvokeHandler<Tf_Varnel, &Tf_Varnel::b_exitClick>}}),
      l_Commandline(Field<TLabel>(L"l_Commandline")),
      ed_Commandline(Field<TEdit>(L"ed_Commandline")),
      b_Start(Field<TButton>(L"b_Start")),
      b_exit(Field<TButton>(L"b_exit")) {
  STARTUP_MARK("Tf_Varnel: fields bound");
  const std::wstring_view rawCommandLine = ::GetCommandLineW();
  const std::wstring ownPath = Application->ExeName();
  // The field is cut against the own path as it is reported, which is the
  // form the caller wrote; the renamed program is named from its long form,
  // whichever form that was.
  ed_Commandline->SetText(GetPassedCommandline(rawCommandLine, ownPath));
  STARTUP_MARK("Tf_Varnel: command line analysed, field set");
  const TRenamedTarget target = GetRenamedTarget(ownPath);
  STARTUP_MARK("Tf_Varnel: renamed target tested");
  b_Start->SetCaption(L"Start " + target.FileName);
  FExeRenamed = target.FullPath;
  b_Start->SetEnabled(target.Exists);
  // With Start disabled, Enter falls to Exit; Start itself stays default.
  b_exit->SetDefault(!b_Start->Enabled());
  STARTUP_MARK("Tf_Varnel: Start caption and state");
}

void Tf_Varnel::b_StartClick(TObject* /*Sender*/) {
  // The shell reports a failed launch itself, owned by this window; the
  // result is not needed, and the window stays open for another start.
  // Without a shell nothing can be launched, and the program reports nothing
  // of its own.
  const TShellApi& shell = ShellApi();
  if (shell.ShellExecuteW)
    shell.ShellExecuteW(Handle(), nullptr, LaunchPath(FExeRenamed).c_str(), ed_Commandline->Text().c_str(), nullptr,
                        SW_SHOWNORMAL);
}

void Tf_Varnel::b_exitClick(TObject* /*Sender*/) { Close(); }
