/*
 * Carries out the installer's steps when the main window passes on their commands. Go runs the
 * work of the current step, and a completion command ends an extraction job; in both cases the
 * functions of steps.h give the next counter and the command to post. The two archive steps only
 * start a worker thread, so their Go returns early and the run continues when the worker's
 * completion command arrives. Step 0 must come first, because it fills the work directory and the
 * paths that the later steps use.
 */
#include "step_sequencer_win.h"

#include <cstdio>
#include <cstring>

namespace launch {
namespace {

constexpr char kManifestMember[] = "META-INF/MANIFEST.MF";
constexpr char kNoVersionText[] = "Errore interno: Manifest file senza riferimenti alla versione.";

// Posting instead of calling lets the current command return to the message loop before the next
// step begins. Post::kNothing leaves the run waiting for a completion command.
void PostNext(HWND window, Post what) {
  if (what == Post::kGo) PostMessageA(window, WM_COMMAND, MAKEWPARAM(kIdGo, 0), 0);
  if (what == Post::kExit) PostMessageA(window, WM_COMMAND, MAKEWPARAM(kIdmExit, 0), 0);
}

}  // namespace

// The table is returned by reference, so an entry replaced by a test applies to every later call.
SequencerCalls& ActiveSequencerCalls() {
  static SequencerCalls calls = {GetTempFileNameA, DeleteFileA, CreateDirectoryA, CreateDialogParamA,
                                 CreateThread,     MessageBoxA};
  return calls;
}

bool StepSequencer::OnCommand(HWND mainWindow, WORD command) {
  if (command != kIdGo && command != kIdEndUnzipVm && command != kIdEndUnzipSetup) return false;
  if (inJavaWait_) {
    // Sent to the window while the launch waits for Java (that wait serves
    // sent messages): it joins the queue, as posted commands do, and runs
    // after the launch instead of inside it.
    PostMessageA(mainWindow, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    return true;
  }
  if (command == kIdGo) {
    // Stays true for the steps that have no work to fail.
    bool ok = true;
    switch (WorkOfStep(step_)) {
      case StepWork::kRuntimeArchive: ok = RuntimeArchive(mainWindow); break;
      case StepWork::kSetupArchive: ok = SetupArchive(mainWindow); break;
      case StepWork::kManifestVersion: ok = ManifestVersion(); break;
      case StepWork::kJavaLaunch:
        // On failure the launch has posted the Exit command itself.
        inJavaWait_ = true;
        // The result is not needed here: after a failure Exit is already in the queue, ahead of
        // the Go that the move below posts. The flag around the call marks the time in which sent
        // messages can enter OnCommand again.
        LaunchJava(workDir_, shell_.javaProgram, shell_.settings, mainWindow, shell_.log);
        inJavaWait_ = false;
        break;
      case StepWork::kToLaunch:
      case StepWork::kFinish:
      case StepWork::kNothing: break;
    }
    const StepMove move = MoveAfterWork(step_, ok);
    step_ = move.step;
    PostNext(mainWindow, move.post);
    return true;
  }
  // The dialog is closed before a message box appears. It is null when its creation failed, since
  // the extraction runs without it too.
  if (progress_) DestroyWindow(progress_);
  progress_ = nullptr;
  const JobMove job = MoveAfterJob(command, step_, shell_.jobResult());
  if (job.end == JobEnd::kCancelled) {
    ActiveSequencerCalls().messageBox(mainWindow, "Unzipping terminato dall'utente.", "Fine", MB_OK);
  } else if (job.end == JobEnd::kFailed) {
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Errori durante unzip. Consultare il file di log %s per ulteriori dettagli.", shell_.logPath);
    ActiveSequencerCalls().messageBox(mainWindow, text, "Errore", MB_OK);
  }
  step_ = job.move.step;
  PostNext(mainWindow, job.move.post);
  return true;
}

void StepSequencer::PatternB(StepCall call) {
  char error[1024];
  // The error text is fetched first, because formatting, the box and the log may change the last
  // error.
  shell_.log.errorText(CallName(call), error, sizeof(error));
  char box[2048];
  std::snprintf(box, sizeof(box), "%s Per maggiori dettagli consultare il file %s", error, shell_.logPath);
  ActiveSequencerCalls().messageBox(nullptr, box, "Errore", MB_OK);
  Record(shell_.log, "%s \r\n", error);
}

void StepSequencer::RecordFailure(StepCall call) {
  char error[1024];
  shell_.log.errorText(CallName(call), error, sizeof(error));
  Record(shell_.log, "%s \r\n", error);
}

bool StepSequencer::RuntimeArchive(HWND mainWindow) {
  SequencerCalls& calls = ActiveSequencerCalls();
  // One byte shorter than workDir_, so the copy below leaves that array's last zero in place.
  char name[1023] = {};
  // With 0 as the number, Windows picks an unused name and creates an empty file under it. The
  // file is deleted next because the same name is to become a directory.
  if (calls.getTempFileName(shell_.tempDir, "NEW", 0, name) == 0) {
    PatternB(StepCall::kGetTempFileName);
    return false;
  }
  Record(shell_.log, "Creazione file temporaneo %s\r\n", name);
  if (!calls.deleteFile(name)) {
    PatternB(StepCall::kDeleteFile);
    return false;
  }
  Record(shell_.log, "Cancellazione file temporaneo %s\r\n", name);
  std::memcpy(workDir_, name, sizeof(name));
  // Every path of the run must fit its field before anything is made there.
  if (!BuildWorkPaths(workDir_, paths_)) {
    Record(shell_.log, "Errore: percorsi nella directory %s oltre i campi ammessi\r\n", workDir_);
    return false;
  }
  // Any failure ends the step, even "already exists": the directory has to be this run's own.
  if (!calls.createDirectory(workDir_, nullptr)) {
    PatternB(StepCall::kCreateWorkDirectory);
    return false;
  }
  Record(shell_.log, "Creazione directory temporanea %s\r\n", workDir_);

  if (calls.createDirectory(paths_.jreDir, nullptr)) {
    Record(shell_.log, "Directory %s creata\r\n", paths_.jreDir);
  } else {
    // Saved at once, since the records that follow may overwrite it.
    const DWORD error = GetLastError();
    if (ResponseToFailure(StepCall::kCreateJreDirectory, error) == FailureResponse::kGoOn) {
      Record(shell_.log, "Directory %s non creata perche' gia' esistente\r\n", paths_.jreDir);
    } else {
      // Puts the saved error back, because the errorText hook works from the last error.
      SetLastError(error);
      char text[512];
      shell_.log.errorText(CallName(StepCall::kCreateJreDirectory), text, sizeof(text));
      Record(shell_.log, "Errore: directory %s non creata\r\n", paths_.jreDir);
      Record(shell_.log, "Errore ritornato:%s.\r\n", text);
      return false;
    }
  }
  // The file name has to match the tail of paths_.runtimeZip, which the job below opens.
  shell_.extractResourceToFile(workDir_, "vm.zip", 130, "ZIP");
  // The job record must be complete before StartExtraction, as the new thread reads it. The
  // completion command tells OnCommand later which archive has ended.
  shell_.prepareJob(paths_.runtimeZip, paths_.jreDir, "Decompressione files. Attendere...", kIdEndUnzipVm);
  Record(shell_.log, "Unzip di %s in %s.\r\n", paths_.runtimeZip, paths_.jreDir);
  return StartExtraction(mainWindow, StepCall::kCreateDialogVm);
}

bool StepSequencer::SetupArchive(HWND mainWindow) {
  shell_.extractResourceToFile(workDir_, "setup.zip", 135, "ZIP");
  // Unpacks into the work directory itself, so that setup.jar lies where paths_.setupJar and the
  // relative class path expect it.
  shell_.prepareJob(paths_.setupZip, workDir_, "Decompressione programma di lancio. Attendere...",
                    kIdEndUnzipSetup);
  Record(shell_.log, "Unzip di %s in %s.\r\n", paths_.setupZip, workDir_);
  return StartExtraction(mainWindow, StepCall::kCreateDialogSetup);
}

// Answers true once the worker is started, which says nothing about its result. The dialog is a
// convenience and may be missing; the thread is essential.
bool StepSequencer::StartExtraction(HWND mainWindow, StepCall dialogCall) {
  SequencerCalls& calls = ActiveSequencerCalls();
  progress_ = calls.createDialogParam(shell_.instance, MAKEINTRESOURCEA(shell_.progressDialogId), mainWindow,
                                      shell_.progressDialogProc, 0);
  // GetLastError has to follow the failed creation directly. Whether the failure is logged depends
  // on which archive's dialog it was.
  if (!progress_ && ResponseToFailure(dialogCall, GetLastError()) == FailureResponse::kRecordAndGoOn) {
    char error[1024];
    shell_.log.errorText(CallName(dialogCall), error, sizeof(error));
    shell_.log.record(error);  // as it always was: without a line end
  }
  if (progress_) ShowWindow(progress_, SW_SHOW);
  HANDLE worker = calls.createThread(nullptr, 0, shell_.unzipThreadProc, shell_.jobRecord, 0, nullptr);
  if (!worker) {
    // Nothing would ever end the job: end the run instead of waiting.
    RecordFailure(StepCall::kCreateThread);
    if (progress_) DestroyWindow(progress_);
    progress_ = nullptr;
    return false;
  }
  // Closing the handle does not stop the thread. Its end is reported by the completion command, so
  // nothing waits on the handle.
  CloseHandle(worker);
  return true;
}

// Runs entirely within the Go command, without a worker. An empty manifest, as after a jar that
// was not read, counts as a missing version.
bool StepSequencer::ManifestVersion() {
  shell_.prepareManifestRead(paths_.setupJar, workDir_, kManifestMember);
  shell_.readManifest();
  size_t capacity = 0;
  const char* manifest = shell_.manifest(&capacity);
  // A shortened version is accepted: only a missing key ends the run.
  if (ParseManifestVersion(manifest, capacity, version_) == VersionParse::kNotFound) {
    ActiveSequencerCalls().messageBox(nullptr, kNoVersionText, "Errore", MB_OK);
    Record(shell_.log, "%s \r\n", kNoVersionText);
    return false;
  }
  Record(shell_.log, "Versione programma setup java = %s \r\n", version_);
  return true;
}

}  // namespace launch
