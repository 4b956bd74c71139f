// The step sequencer's side of the launcher. Start-up and the main window
// call only these; the sequencer behind them owns the step counter and the
// extraction job record.
#pragma once

#include <windows.h>

namespace launcher {

// Once, at the start of WinMain: zero the job record, step counter 0.
void StepsResetAtStartup();

// When the main window exists, before the first ID_GO arrives.
void StepsAttachMainWindow(HWND main_window);

// ID_GO, ID_END_UNZIP_VM and ID_END_UNZIP_SETUP, as the main window
// receives them.
void StepsOnCommand(HWND main_window, int command);

}  // namespace launcher
