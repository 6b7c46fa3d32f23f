// Start-up leaves COM alone: the thread enters its apartment only when Start
// first loads the shell. A start that ends with Exit never chose one, and a
// thread that had would refuse any later request for another kind.
//
// Runs in a child of its own: the thread must not have met the shell's
// loader in an earlier test, and the application object must see its first
// Initialize and its first main form.
#include <gtest/gtest.h>

#include <objbase.h>

#include "application.h"
#include "child_process.h"
#include "com_entry.h"
#include "dyn_api.h"
#include "w_Varnel.h"

namespace {

constexpr wchar_t kRole[] = L"startup-apartment";

TEST(StartupApartment, StartUpEntersNoApartment) {
  const char* const test = "StartupInChild.TheThreadIsInNoApartmentOnceTheWindowIsShown";
  const TChildRun run = RunTestInChild(test, kRole);
  EXPECT_TRUE(run.Passed(test)) << "exit code " << run.ExitCode << "\n" << run.Output;
}

TEST(StartupInChild, TheThreadIsInNoApartmentOnceTheWindowIsShown) {
  if (ChildRole() != kRole) GTEST_SKIP() << "runs in the child of StartupApartment.StartUpEntersNoApartment";
  // The entry sequence of the program. Run shows the main form and returns
  // once the window has gone, which a close waiting in the queue brings
  // about at its first message.
  Application->Initialize();
  Application->SetMainFormOnTaskBar(true);
  Application->CreateForm(f_Varnel);
  ASSERT_NE(nullptr, f_Varnel);
  ASSERT_TRUE(::PostMessageW(f_Varnel->Handle(), WM_CLOSE, 0, 0));
  Application->Run();
  ASSERT_EQ(nullptr, f_Varnel->Handle()) << "the window was not closed";

  // Outside any apartment the thread may still become a multithreaded one:
  // a single-threaded apartment refuses that (RPC_E_CHANGED_MODE), and the
  // multithreaded one already entered answers S_FALSE.
  const HMODULE ole32 = LoadSystemLibrary(L"ole32.dll");
  ASSERT_NE(nullptr, ole32);
  const TComEntry com = ComEntryOf(ole32);
  ASSERT_TRUE(com.Initialize && com.Uninitialize);
  const HRESULT entered = com.Initialize(nullptr, COINIT_MULTITHREADED);
  EXPECT_EQ(S_OK, entered) << "start-up had put the thread into an apartment";
  if (SUCCEEDED(entered)) com.Uninitialize();
  ::FreeLibrary(ole32);
}

}  // namespace
