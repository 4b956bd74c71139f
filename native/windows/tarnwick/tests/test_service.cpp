// A Win32 service for the service natives' tests under Wine. By default it
// reports a start pending, then running, and stops soon after the stop
// control. Its arguments set how it starts and stops:
//   tarnwick_test_service.exe NAME [OPTION...]
//     --stop-hint MS    the wait hint of its stop-pending report (500)
//     --stop-after MS   how long after the stop control it reports stopped (0)
//     --never-stop      it stays stop-pending until its lifetime ends
//     --start-stall     it stays start-pending without advancing its check
//                       point until its lifetime ends, then stops
//     --start-hint MS   the wait hint of its start-pending reports (2000)
//     --lifetime MS     how long it waits at most for the stop control, and
//                       how long it stalls (60000)
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

struct Settings {
  DWORD stop_hint = 500;
  DWORD stop_after = 0;
  bool never_stop = false;
  bool start_stall = false;
  DWORD start_hint = 2000;
  DWORD lifetime = 60000;
};

Settings settings;
SERVICE_STATUS_HANDLE status_handle = nullptr;
HANDLE stop_event = nullptr;

void Report(DWORD state, DWORD check_point, DWORD wait_hint) {
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  status.dwCheckPoint = check_point;
  status.dwWaitHint = wait_hint;
  SetServiceStatus(status_handle, &status);
}

DWORD WINAPI Handler(DWORD control, DWORD, LPVOID, LPVOID) {
  if (control == SERVICE_CONTROL_STOP) {
    Report(SERVICE_STOP_PENDING, 1, settings.stop_hint);
    SetEvent(stop_event);
    return NO_ERROR;
  }
  return control == SERVICE_CONTROL_INTERROGATE ? NO_ERROR : ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, LPSTR* argv) {
  status_handle = RegisterServiceCtrlHandlerExA(argv[0], &Handler, nullptr);
  if (status_handle == nullptr) return;
  stop_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  Report(SERVICE_START_PENDING, 1, settings.start_hint);
  if (settings.start_stall) {
    Sleep(settings.lifetime);
    Report(SERVICE_STOPPED, 0, 0);
    return;
  }
  Sleep(200);
  Report(SERVICE_RUNNING, 0, 0);
  const bool stopped = WaitForSingleObject(stop_event, settings.lifetime) == WAIT_OBJECT_0;
  if (stopped) Sleep(settings.never_stop ? settings.lifetime : settings.stop_after);
  Report(SERVICE_STOPPED, 0, 0);
}

DWORD Milliseconds(const char* text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 10)); }

bool Parse(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    const bool has_value = i + 1 < argc;
    if (std::strcmp(argv[i], "--never-stop") == 0) {
      settings.never_stop = true;
    } else if (std::strcmp(argv[i], "--start-stall") == 0) {
      settings.start_stall = true;
    } else if (has_value && std::strcmp(argv[i], "--stop-hint") == 0) {
      settings.stop_hint = Milliseconds(argv[++i]);
    } else if (has_value && std::strcmp(argv[i], "--stop-after") == 0) {
      settings.stop_after = Milliseconds(argv[++i]);
    } else if (has_value && std::strcmp(argv[i], "--start-hint") == 0) {
      settings.start_hint = Milliseconds(argv[++i]);
    } else if (has_value && std::strcmp(argv[i], "--lifetime") == 0) {
      settings.lifetime = Milliseconds(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !Parse(argc, argv)) return 2;
  SERVICE_TABLE_ENTRYA table[] = {{argv[1], &ServiceMain}, {nullptr, nullptr}};
  return StartServiceCtrlDispatcherA(table) ? 0 : 1;
}
