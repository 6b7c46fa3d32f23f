#pragma once
// What the stand-in target leaves behind for each launch, shared by the
// stand-in and the driver so that both sides agree on names and layout.
//
// The stand-in writes into the folder named by this environment variable,
// never beside itself: the driver checks that Varnel's folder stays unchanged.
// Varnel inherits the variable from the driver and the shell passes it on.
#define VARNEL_E2E_RECORD_DIR_VAR L"VARNEL_E2E_RECORD_DIR"

// A record is written under a temporary name and then renamed to end in this
// suffix, so a reader never sees half a record. The rename's own handle may
// outlive the new name for a moment, so a reader shares delete access too.
#define VARNEL_E2E_RECORD_SUFFIX L".rec"

// Layout of a record: UTF-16 fields, each ended by one NUL code unit, in this
// order: raw command line, current directory, own module path, and the show
// command the starter asked for in STARTUPINFO: "1" or "0" for whether
// STARTF_USESHOWWINDOW was set, then wShowWindow, both in decimal digits.
