// Until the step sequencer is linked in, the first ID_GO ends the program
// through the Exit command; the completion commands have no job to end.
#include "resource.h"
#include "step_commands.h"
#include "unzip_job.h"

namespace launcher {

void StepsResetAtStartup() { ResetUnzipJob(&g_UnzipJob); }

void StepsAttachMainWindow(HWND) {}

void StepsOnCommand(HWND main_window, int command) {
  if (command == ID_GO) PostMessageA(main_window, WM_COMMAND, IDM_EXIT, 0);
}

}  // namespace launcher
