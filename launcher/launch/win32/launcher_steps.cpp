// installer.exe's step sequencer, bound to the launcher: its globals and
// log (start-up), and its extraction job record and routines.
#include <cstring>

#include "launcher_globals.h"
#include "launcher_log.h"
#include "resource.h"
#include "step_commands.h"
#include "step_sequencer_win.h"
#include "unzip_job.h"

namespace launcher {
namespace {

void RecordText(const char* text) { LogText(text); }

void ErrorText(const char* callName, char* out, size_t capacity) { FormatLastError(callName, out, capacity); }

// The sequencer checks every path against these fields before it gets here;
// a text that would still not fit is left empty, which fails the job.
template <size_t N>
void CopyWhole(char (&field)[N], const char* text) {
  const size_t length = std::strlen(text);
  if (length < N) {
    std::memcpy(field, text, length + 1);
  } else {
    field[0] = '\0';
  }
}

void PrepareJob(const char* zipPath, const char* destDir, const char* caption, uint16_t completionCommand) {
  CopyWhole(g_UnzipJob.szZipPath, zipPath);
  CopyWhole(g_UnzipJob.szDestDir, destDir);
  CopyWhole(g_UnzipJob.szCaption, caption);
  g_UnzipJob.nCompletionCmd = completionCommand;
}

void PrepareManifestRead(const char* jarPath, const char* destDir, const char* memberName) {
  CopyWhole(g_UnzipJob.szZipPath, jarPath);
  CopyWhole(g_UnzipJob.szDestDir, destDir);
  std::memset(g_UnzipJob.szManifest, 0, sizeof(g_UnzipJob.szManifest));
  CopyWhole(g_UnzipJob.szMemberName, memberName);
}

void ReadManifest() { ReadManifestFromJar(&g_UnzipJob); }

const char* Manifest(size_t* capacity) {
  *capacity = sizeof(g_UnzipJob.szManifest);
  return g_UnzipJob.szManifest;
}

int32_t JobResult() { return g_UnzipJob.nResult; }

launch::StepSequencer& Sequencer() {
  static launch::StepSequencer sequencer([] {
    launch::SequencerShell shell = {};
    shell.log = {RecordText, ErrorText};
    shell.logPath = g_szLogPath;
    shell.tempDir = g_szTempDirLong;
    shell.javaProgram = g_szJavaProgram;
    shell.settings = {g_Options.proxy,
                      {g_ProxySpec.user, g_ProxySpec.password, g_ProxySpec.host, g_ProxySpec.port},
                      g_Options.log_level,
                      g_Options.repository};
    shell.instance = g_hInstance;
    shell.extractResourceToFile = ExtractResourceToFile;
    shell.prepareJob = PrepareJob;
    shell.prepareManifestRead = PrepareManifestRead;
    shell.readManifest = ReadManifest;
    shell.manifest = Manifest;
    shell.jobResult = JobResult;
    shell.progressDialogProc = ProgressDlgProc;
    shell.progressDialogId = IDD_UNZIP_PROGRESS;
    shell.unzipThreadProc = UnzipThreadProc;
    shell.jobRecord = &g_UnzipJob;
    return shell;
  }());
  return sequencer;
}

}  // namespace

void StepsResetAtStartup() { ResetUnzipJob(&g_UnzipJob); }

void StepsAttachMainWindow(HWND main_window) {
  // The worker posts its completion command there.
  g_UnzipJob.hwndMain = main_window;
  Sequencer();
}

void StepsOnCommand(HWND main_window, int command) { Sequencer().OnCommand(main_window, static_cast<WORD>(command)); }

}  // namespace launcher
