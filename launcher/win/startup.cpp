/*
 * Runs the launcher's start-up in a fixed order, from the directory queries to the message loop.
 * LauncherMain fetches the Windows, current and temporary directories and makes the first one that
 * passes ProbeWritableDir the log directory; until then, failures go to a message box and the
 * fallback log. It then records the environment, reads the options and passes the Home edition and
 * administrator gates, which end the process themselves when they refuse. Results travel through
 * the globals, so a later step relies on the earlier ones having run. Last comes the hidden
 * window, whose first posted command starts the work inside the loop.
 */
#include "startup.h"

#include <lm.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bounded_text.h"
#include "command_line.h"
#include "gates.h"
#include "launcher_globals.h"
#include "launcher_log.h"
#include "log_text.h"
#include "main_window.h"
#include "options.h"
#include "resource.h"
#include "startup_api.h"
#include "step_commands.h"
#include "system_libraries.h"
#include "win32_os_probe.h"

namespace launcher {
namespace {

// Equals the size of the four current and temporary directory buffers, so with the terminator the
// longest path they hold has 1022 characters. Passing kPathCapacity instead would allow a write
// one byte past their end.
constexpr DWORD kDirectoryCapacity = kPathCapacity - 1;  // 1023 bytes
const char kProbeText[] = "testo di prova";
const char kErrorCaption[] = "Errore";
const char kInfoCaption[] = "Informazioni";

class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // CreateFile and the process snapshot report failure as INVALID_HANDLE_VALUE, other Win32 calls
  // as null; neither may reach CloseHandle.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

void Box(const char* text, const char* caption) { MessageBoxA(nullptr, text, caption, MB_OK); }

void WriteFallbackLog(const char* text) { WriteLog(text, std::strlen(text), kFallbackLogPath); }

bool LogDirectoryChosen() { return g_szLogPath[0] != '\0'; }

// Makes directory the log directory and writes the three opening records.
bool ChooseLogDirectory(const char* directory, const char* banner) {
  // The path is built in the global itself, since LogFormat below already writes to it. If it does
  // not fit, it is emptied again, so that LogDirectoryChosen stays false and the caller can try
  // another directory.
  if (!FormatText(g_szLogPath, sizeof g_szLogPath, "%s\\installer.log", directory)) {
    g_szLogPath[0] = '\0';
    return false;
  }
  LogFormat(banner, kBannerVersion);
  LogFormat("File di log = %s \r\n", g_szLogPath);
  LogFormat("Windows directory=%s\r\n", g_szWindowsDir);
  return true;
}

// A directory query after the Windows directory failed.
[[noreturn]] void FailDirectoryQuery(const char* call_name, int code) {
  char error[kLogTextCapacity];
  // Comes before the box and the log calls, which could replace the last error of the failed
  // query.
  FormatLastError(call_name, error, sizeof error);
  // Two bytes more than the error buffer, so that a full error text still has room for the "\r\n".
  char box[kLogTextCapacity + 2];
  FormatText(box, sizeof box, "%s\r\n", error);
  Box(box, kErrorCaption);
  if (LogDirectoryChosen()) {
    LogFormat("%s \r\n", error);
    ExitWithLog(code);
  }
  // With no log directory yet, the record goes to the fallback path and the process ends without
  // the exit record that ExitWithLog would add to the chosen log.
  WriteFallbackLog(box);
  std::exit(code);
}

// The error text of a buffer that was too small, for queries that report
// it only by their answer.
void NoteBufferTooSmall() { SetLastError(ERROR_INSUFFICIENT_BUFFER); }

// Needs the directories and the log path in place. Besides logging, it fills g_szProgramDir.
void LogEnvironment() {
  std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
  LogFormat("Argomento 0 linea di comando = %s\r\n", args.empty() ? "" : args[0].c_str());
  LogFormat("Directory di lancio (short)= %s\r\n", g_szCurrentDirShort);
  LogFormat("Directory di lancio (long)= %s\r\n", g_szCurrentDirLong);
  LogFormat("Directory temporanea dell'utente corrente (short) = %s\r\n", g_szTempDirShort);
  LogFormat("Directory temporanea dell'utente corrente (long) = %s\r\n", g_szTempDirLong);
  char program[kPathCapacity] = {};
  DWORD length = GetModuleFileNameA(nullptr, program, kDirectoryCapacity);
  // An answer equal to the buffer size means a cut path. It is emptied, GetParentDir then finds no
  // backslash, and g_szProgramDir stays as it was.
  if (length >= kDirectoryCapacity) program[0] = '\0';
  GetParentDir(program, g_szProgramDir, sizeof g_szProgramDir);
  LogFormat("Percorso completo del programma lanciato=%s\r\n", g_szProgramDir);
  LogFormat("Parametri da linea di comando: %s\r\n", MaskedCommandLineTail(GetCommandLineA()).c_str());
}

// Answers false when start-up ends here (usage box shown).
bool ReadOptions() {
  std::vector<std::string> args = SplitCommandLine(GetCommandLineA());
  OptionsResult result = ParseOptions(args, g_Options);
  // Logged before the outcome is checked, so that refused options leave their records too.
  for (const std::string& record : result.records) LogText(record.c_str());
  if (result.outcome != OptionsOutcome::kAccepted) {
    Box(kUsageTextA, kInfoCaption);
    return false;
  }
  return true;
}

// Fills g_OsVersionFacts, g_IsHomeEdition and g_szOsName, which CheckXpHome reads, so it has to
// run before that gate.
void LogOsVersion() {
  Win32OsProbe probe;
  GetOsDisplayName(probe, g_OsVersionFacts, g_szOsName, &g_IsHomeEdition, &g_IsW2000Server, &g_IsW2003Server);
  const OsVersionFacts& facts = g_OsVersionFacts;
  LogFormat("dwMajorVersion = %ld\r\n", static_cast<long>(facts.dwMajorVersion));
  LogFormat("dwMinorVersion = %ld\r\n", static_cast<long>(facts.dwMinorVersion));
  LogFormat("szCSDVersion = %s\r\n", facts.szCSDVersion);
  LogFormat("dwBuildNumber = %ld\r\n", static_cast<long>(facts.dwBuildNumber));
  LogFormat("dwPlatformId = %ld\r\n", static_cast<long>(facts.dwPlatformId));
  LogFormat("wProductType = %ld\r\n", static_cast<long>(facts.wProductType));
  LogFormat("wSuiteMask = %ld\r\n", static_cast<long>(facts.wSuiteMask));
  LogFormat("Nome sistema operativo: %s\r\n", g_szOsName);
}

void CheckXpHome() {
  const OsVersionFacts& facts = g_OsVersionFacts;
  bool marker = false;
  // Asked first with the marker assumed present: if the gate does not apply to this Windows, the
  // answer is already known and the disk is not touched. The second call below uses the real
  // marker.
  if (DecideXpHomeGate(g_IsHomeEdition, facts.dwMajorVersion, facts.dwMinorVersion, true) ==
      XpHomeGate::kNotApplicable)
    return;
  // Needed only because FileExists writes its error text there; a missing marker is not logged.
  char error[kLogTextCapacity];
  marker = FileExists("c:\\xphome.txt", error);
  if (DecideXpHomeGate(g_IsHomeEdition, facts.dwMajorVersion, facts.dwMinorVersion, marker) ==
      XpHomeGate::kBypassed) {
    LogText("Trovato file per bypassare xphome\r\n");
    return;
  }
  char text[kLogTextCapacity];
  FormatText(text, sizeof text,
             "Attenzione il sistema operativo corrente risulta essere: %s\r\nLa versione 'Home' non e' utilizzabile "
             "a causa di una diversa gestione degli utenti.\r\nImpossibile proseguire.",
             g_szOsName);
  Box(text, kErrorCaption);
  LogFormat("%-s\r\n", text);
  ExitWithLog(kExitXpHome);
}

// Puts the account name into g_szUserName, looks up its privilege class and lets AdminGateExitCode
// turn that into 0 (go on) or the exit code. LogParentProcess prints the same name, so it runs
// after this.
void CheckAdministrator() {
  g_StartupApi.get_user_name(g_szUserName, &g_dwUserNameSize);
  // Ends the text at the last byte even if the name query failed or filled the buffer.
  g_szUserName[sizeof g_szUserName - 1] = '\0';
  int code = AdminGateExitCode(GetUserPrivilegeClass(g_szUserName, ""));
  if (code == 0) return;
  char text[kLogTextCapacity];
  FormatText(text, sizeof text,
             "L'utente corrente (%s) non fa parte del gruppo Administrators. Impossibile proseguire.", g_szUserName);
  Box(text, kErrorCaption);
  LogFormat("%s\r\n", text);
  ExitWithLog(code);
}

void LogParentProcess() {
  LogFormat("Utente corrente=%s\r\n", g_szUserName);
  LogText("Reperimento processo padre...\r\n");
  // The parent's name is for the log here: a nonzero answer is recorded and start-up goes on.
  int answer = GetParentProcessName(g_szParentProcess);
  if (answer == 0)
    LogFormat("Processo padre = %s\r\n", g_szParentProcess);
  else
    LogFormat("Impossibile reperire processo padre. Errore (%d). Proseguo ugualmente\r\n", answer);
}

// Registers the progress bar control, which has to exist before a dialog that contains one is
// created. The entry is looked up at run time, and the step is skipped if it cannot be bound.
void InitProgressBarClass() {
  struct CommonControlsInit {
    DWORD size;
    DWORD classes;
  };
  using InitCommonControlsExFn = BOOL(WINAPI*)(const CommonControlsInit*);
  // Static and never freed, so the library stays loaded, and the control class with it, while the
  // process runs.
  static HMODULE comctl32 = LoadSystemLibrary("comctl32.dll");
  auto init = BindEntry<InitCommonControlsExFn>(comctl32, "InitCommonControlsEx");
  CommonControlsInit request = {sizeof(CommonControlsInit), 0x00000020 /* ICC_PROGRESS_CLASS */};
  if (init) init(&request);
}

int RunMessageLoop(HINSTANCE instance) {
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDC_INSTALLER));
  MSG message;
  // GetMessage answers 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop on
  // both. A plain truth test would go on after -1.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // A key that matches an accelerator has already been sent as a command and must not be
    // dispatched a second time.
    if (!TranslateAcceleratorA(message.hwnd, accelerators, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return static_cast<int>(message.wParam);
}

}  // namespace

// Tests a directory by really writing: it appends the probe text to prova.txt, closes the file,
// reads it back through a new handle and compares. Answers 1 only if the text read equals the
// probe text, and then deletes the file. A path that does not fit, or a failed open, write or
// read, answers 0.
int ProbeWritableDir(const char* directory) {
  char path[kPathCapacity];
  if (!FormatText(path, sizeof path, "%s\\prova.txt", directory)) return 0;
  {
    // The share mode is 0, so this handle must be closed before the file is opened again; the
    // inner block does that.
    Handle file(g_StartupApi.create_file(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return 0;
    SetFilePointer(file.get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    // Leaves out the terminator: 14 bytes are written for "testo di prova".
    if (!WriteFile(file.get(), kProbeText, sizeof kProbeText - 1, &written, nullptr)) return 0;
  }
  // The read lands over the probe text; the zeros behind it end the text.
  char buffer[256] = {};
  std::memcpy(buffer, kProbeText, sizeof kProbeText);
  {
    Handle file(g_StartupApi.create_file(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return 0;
    DWORD read = 0;
    // At most 100 of the 256 bytes are filled, so a zero always follows and strcmp stays inside
    // the buffer.
    if (!ReadFile(file.get(), buffer, 100, &read, nullptr)) return 0;
  }
  if (std::strcmp(buffer, kProbeText) != 0) return 0;
  DeleteFileA(path);
  return 1;
}

// Copies what stands before the last backslash and answers 0: "C:\app\installer.exe" has it at
// index 6, which gives "C:\app". A file in the root gives "C:", without the backslash. With no
// backslash it answers 1 and leaves out untouched. A longer result is cut to capacity - 1
// characters, so capacity must be at least 1.
int GetParentDir(const char* path, char* out, std::size_t capacity) {
  const char* last = std::strrchr(path, '\\');
  if (!last) return 1;
  std::size_t length = static_cast<std::size_t>(last - path);
  if (length >= capacity) length = capacity - 1;
  std::memcpy(out, path, length);
  out[length] = '\0';
  return 0;
}

// Tells whether the file can be opened for reading, which is narrower than existing: a file that
// is locked or denied to this user also answers false. The error buffer must hold kLogTextCapacity
// bytes and is written only on failure.
bool FileExists(const char* path, char* error_text) {
  Handle file(g_StartupApi.create_file(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
  if (!file.valid()) {
    FormatLastError("CreateFile", error_text, kLogTextCapacity);
    return false;
  }
  return true;
}

// Asks the network API for the account's level 1 record and maps its privilege field. A name that
// cannot be prepared or converted, or a failed query, answers kPrivilegeUnknown, so the caller's
// gate decides on that value too.
int GetUserPrivilegeClass(const char* user_name, const char* server_name) {
  char name[kPrivilegeNameCapacity];
  if (!PreparePrivilegeName(user_name, name)) return kPrivilegeUnknown;
  // Room for 256 characters and the terminator; a longer name makes the conversion answer 0.
  wchar_t server[257] = {};
  if (server_name && server_name[0] &&
      !MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, server_name, -1, server, 257))
    return kPrivilegeUnknown;
  wchar_t wide_name[257] = {};
  if (!MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, name, -1, wide_name, 257)) return kPrivilegeUnknown;
  LPBYTE buffer = nullptr;
  DWORD status = g_StartupApi.net_user_get_info(server, wide_name, 1, &buffer);
  int answer = kPrivilegeUnknown;
  if (status == NERR_Success && buffer)
    answer = MapPrivilegeLevel(reinterpret_cast<const USER_INFO_1*>(buffer)->usri1_priv);
  // The API allocated this buffer, so its own free call must release it, and only after the
  // privilege has been read from it.
  if (buffer) g_StartupApi.net_api_buffer_free(buffer);
  return answer;
}

// Walks the process list twice: first to find this process and its parent's id, then to find the
// name under that id. Answers 1 or 2 when the first snapshot or its first entry fails, 3 or 4 for
// the second. An answer of 0 means that both walks ran; out, which needs MAX_PATH bytes, is
// written only if the parent is still listed.
int GetParentProcessName(char* out) {
  DWORD own_id = GetCurrentProcessId();
  DWORD parent_id = 0;
  // Kept apart from the id because 0 is itself a valid process id.
  bool have_parent = false;
  {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return 1;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless the size is set beforehand.
    entry.dwSize = sizeof entry;
    if (!Process32First(snapshot.get(), &entry)) return 2;
    do {
      if (entry.th32ProcessID == own_id) {
        parent_id = entry.th32ParentProcessID;
        have_parent = true;
        break;
      }
    } while (Process32Next(snapshot.get(), &entry));
  }
  {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.valid()) return 3;
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    if (!Process32First(snapshot.get(), &entry)) return 4;
    do {
      if (have_parent && entry.th32ProcessID == parent_id) {
        entry.szExeFile[sizeof entry.szExeFile - 1] = '\0';
        CopyCut(out, MAX_PATH, entry.szExeFile);
        break;
      }
    } while (Process32Next(snapshot.get(), &entry));
  }
  return 0;
}

// Answers the process's exit code. Failed directory queries give 4 (Windows), 3 (current), 1
// (temporary) and 2 (its long form), and 7 means that no directory could take the log. A usage box
// ends start-up with 0, and so does a window that cannot be created.
int LauncherMain(HINSTANCE instance) {
  RestrictDllSearch();

  // 1. Fields: the globals start zeroed; the options start as "NO".
  StepsResetAtStartup();

  // 2. Windows directory.
  if (g_StartupApi.get_windows_directory(g_szWindowsDir, sizeof g_szWindowsDir) == 0) {
    char error[kLogTextCapacity];
    FormatLastError("GetWindowsDirectory", error, sizeof error);
    Box(error, kErrorCaption);
    WriteFallbackLog(error);
    return 4;
  }
  g_szWindowsDir[sizeof g_szWindowsDir - 1] = '\0';
  // 3.
  if (ProbeWritableDir(g_szWindowsDir))
    ChooseLogDirectory(g_szWindowsDir, "Lancio programma installer - versione %s\r\n");

  // 4-5. Current directory.
  g_StartupApi.get_current_directory(kDirectoryCapacity, g_szCurrentDirShort);
  g_szCurrentDirShort[kDirectoryCapacity - 1] = '\0';
  DWORD length = g_StartupApi.get_long_path_name(g_szCurrentDirShort, g_szCurrentDirLong, kDirectoryCapacity);
  // When the buffer is too small, the call answers the size it needs, terminator included, and
  // need not set an error. A path of 1023 characters would answer 1024; the longest that fits
  // answers 1022. The error is set here so that FailDirectoryQuery has a fitting text to report.
  if (length >= kDirectoryCapacity) NoteBufferTooSmall();
  if (length == 0 || length >= kDirectoryCapacity) FailDirectoryQuery("GetLongPathName", 3);
  if (!LogDirectoryChosen() && ProbeWritableDir(g_szCurrentDirLong))
    ChooseLogDirectory(g_szCurrentDirLong, "Lancio programma installer - versione %s\r\n");

  // 6-8. Temporary directory.
  length = g_StartupApi.get_temp_path(kDirectoryCapacity, g_szTempDirShort);
  if (length > kDirectoryCapacity) NoteBufferTooSmall();
  if (length == 0 || length > kDirectoryCapacity) FailDirectoryQuery("GetTempPath", 1);
  g_szTempDirShort[kDirectoryCapacity - 1] = '\0';
  length = g_StartupApi.get_long_path_name(g_szTempDirShort, g_szTempDirLong, kDirectoryCapacity);
  if (length >= kDirectoryCapacity) NoteBufferTooSmall();
  if (length == 0 || length >= kDirectoryCapacity) FailDirectoryQuery("GetLongPathName", 2);
  if (!LogDirectoryChosen()) {
    if (!ProbeWritableDir(g_szTempDirLong) ||
        !ChooseLogDirectory(g_szTempDirLong, "Lancio programma brimholt - versione %s\r\n")) {
      // 3 * 1024 + 128 = 3200 bytes, enough for the three directories and the fixed text.
      char text[3 * kPathCapacity + 128];
      FormatText(text, sizeof text,
                 "Tentativi di scrittura nelle seguenti directory falliti.\r\n%s\r\n%s\r\n%s\r\n.Impossibile "
                 "continuare.",
                 g_szWindowsDir, g_szCurrentDirLong, g_szTempDirLong);
      Box(text, kErrorCaption);
      WriteFallbackLog(text);
      return 7;
    }
  }

  // 9-12. Environment and options.
  LogEnvironment();
  if (!ReadOptions()) return 0;
  if (HelpRequested(g_Options)) {
    Box(kUsageTextB, kInfoCaption);
    return 0;
  }
  CopyWhole(g_szJavaProgram, sizeof g_szJavaProgram, "javaw.exe");

  // 13-17. Windows version, gates, account, parent, proxy.
  LogOsVersion();
  CheckXpHome();
  CheckAdministrator();
  LogParentProcess();
  // Without a proxy option, g_ProxySpec keeps its initial state.
  if (g_Options.proxy[0]) ParseProxySpec(g_ProxySpec, g_Options.proxy);

  // 18-19. The hidden main window and its loop.
  LoadStringA(instance, IDS_APP_TITLE, g_szWindowTitle, sizeof g_szWindowTitle);
  // Has to come before the class is registered and the window created, as both use this name.
  LoadStringA(instance, IDS_CLASS_NAME, g_szWindowClass, sizeof g_szWindowClass);
  RegisterMainWindowClass(instance);
  InitProgressBarClass();
  if (!CreateMainWindow(instance, SW_HIDE)) return 0;
  return RunMessageLoop(instance);
}

}  // namespace launcher
