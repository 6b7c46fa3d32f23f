// The state a form first comes up in, from the show state its caller asked
// for. Only the first ShowWindow of a process meets Windows' rule for it, and
// Wine does not keep that rule, so a stand-in window plays both systems.
#include "show_state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

enum class TPlacement { Hidden, Normal, Minimized, Maximized };

// A window as ShowWindow leaves it. rule: Windows' documented one, "This
// parameter is ignored the first time an application calls ShowWindow, if
// the program that launched the application provides a STARTUPINFO
// structure", and later SW_SHOWDEFAULT takes wShowWindow; or Wine's, which
// passes every command on and answers SW_SHOWDEFAULT as SW_SHOWNORMAL.
struct TStandInWindow {
  enum class TRule { Windows, Wine };
  TStandInWindow(TRule rule, std::optional<int> startup) : Rule(rule), Startup(startup) {}
  TRule Rule;
  std::optional<int> Startup;  // wShowWindow, when STARTF_USESHOWWINDOW is set
  bool FirstCall = true;
  TPlacement Placement = TPlacement::Hidden;
  bool Active = false;
  std::string Passed;  // the commands passed, one number each

  void Show(int command) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely of an overlap
    // (-Wrestrict) for the concatenation.
    if (!Passed.empty()) Passed += ',';
    Passed += std::to_string(command);
    int applied = command;
    if (Rule == TRule::Windows && Startup && (FirstCall || command == SW_SHOWDEFAULT)) applied = *Startup;
    if (applied == SW_SHOWDEFAULT) applied = SW_SHOWNORMAL;
    FirstCall = false;
    switch (applied) {
      case SW_HIDE: Placement = TPlacement::Hidden, Active = false; break;
      case SW_SHOWNORMAL:
      case SW_RESTORE: Placement = TPlacement::Normal, Active = true; break;
      case SW_SHOWNOACTIVATE: Placement = TPlacement::Normal; break;
      case SW_SHOWMINIMIZED: Placement = TPlacement::Minimized, Active = true; break;
      case SW_SHOWMINNOACTIVE:
      case SW_MINIMIZE: Placement = TPlacement::Minimized, Active = false; break;
      case SW_SHOWMAXIMIZED: Placement = TPlacement::Maximized, Active = true; break;
      case SW_SHOW:
      case SW_SHOWNA:
        if (Placement == TPlacement::Hidden) Placement = TPlacement::Normal;
        if (applied == SW_SHOW) Active = true;
        break;
      default: ADD_FAILURE() << "no show command " << applied;
    }
  }
  bool Visible() const { return Placement != TPlacement::Hidden; }
};

struct TShowCase {
  const char* name;
  std::optional<int> caller;
  int firstCommand;
  TPlacement placement;
  bool active;
};

TEST(ShowState, EndsAsTheCallerAsked_Seam) {
  const TShowCase cases[] = {
      {"no show state: as SW_SHOWDEFAULT has it", std::nullopt, SW_SHOWDEFAULT, TPlacement::Normal, true},
      {"hidden: shown normally", SW_HIDE, SW_SHOWNORMAL, TPlacement::Normal, true},
      {"normal", SW_SHOWNORMAL, SW_SHOWNORMAL, TPlacement::Normal, true},
      {"minimised, not activated", SW_SHOWMINNOACTIVE, SW_SHOWMINNOACTIVE, TPlacement::Minimized, false},
      {"minimised", SW_SHOWMINIMIZED, SW_SHOWMINIMIZED, TPlacement::Minimized, true},
      {"maximised", SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, TPlacement::Maximized, true},
      {"not activated", SW_SHOWNOACTIVATE, SW_SHOWNOACTIVATE, TPlacement::Normal, false},
  };
  for (const TShowCase& c : cases) {
    for (const auto rule : {TStandInWindow::TRule::Windows, TStandInWindow::TRule::Wine}) {
      SCOPED_TRACE(std::string(c.name) + (rule == TStandInWindow::TRule::Windows ? ", Windows" : ", Wine"));
      EXPECT_EQ(c.firstCommand, FirstShowCommand(c.caller));
      TStandInWindow window(rule, c.caller);
      ShowAsAsked(
          c.caller, [&](int command) { window.Show(command); }, [&] { return window.Visible(); });
      EXPECT_EQ(static_cast<int>(c.placement), static_cast<int>(window.Placement)) << "commands " << window.Passed;
      EXPECT_EQ(c.active, window.Active) << "commands " << window.Passed;
    }
  }
}

// What the first ShowWindow is passed for what no caller may ask, or what
// would leave nothing to see: a plain show. On Windows that call takes the
// caller's value whatever it is passed, and ShowAsAsked's plain show follows
// only if the window is still invisible after it; Wine takes what it is
// passed. So this is the command passed, not the state the window ends in.
TEST(ShowState, StatesNoCallerMayAskForArePassedOnAsAPlainShow) {
  for (const int state : {SW_HIDE, SW_SHOWDEFAULT, SW_FORCEMINIMIZE, 12, 0xFFFF}) {
    SCOPED_TRACE(state);
    EXPECT_EQ(SW_SHOWNORMAL, FirstShowCommand(state));
  }
  for (const int state : {SW_SHOW, SW_MINIMIZE, SW_SHOWNA, SW_RESTORE}) {
    SCOPED_TRACE(state);
    EXPECT_EQ(state, FirstShowCommand(state));
  }
}

TEST(ShowState, ReadOnlyWhenTheCallerSetTheFlag) {
  EXPECT_EQ(std::nullopt, CallerShowState(0, SW_SHOWMINNOACTIVE));
  EXPECT_EQ(std::nullopt, CallerShowState(STARTF_USESTDHANDLES | STARTF_USEPOSITION, SW_HIDE));
  EXPECT_EQ(std::optional<int>(SW_HIDE), CallerShowState(STARTF_USESHOWWINDOW, SW_HIDE));
  EXPECT_EQ(std::optional<int>(SW_SHOWMINNOACTIVE),
            CallerShowState(STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES, SW_SHOWMINNOACTIVE));
}

}  // namespace
