// The step sequencer of installer.exe's main window: ID_GO runs the step
// that the counter names, ID_END_UNZIP_VM and ID_END_UNZIP_SETUP end an
// extraction job. The decisions come from steps.h; this file carries them
// out with Win32 calls and the launcher's log, job and dialog.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "java_launch_win.h"
#include "manifest_version.h"
#include "steps.h"

namespace launch {

// What the sequencer uses of the rest of the launcher.
struct SequencerShell {
  LogHooks log;
  const char* logPath;
  const char* tempDir;      // the long temporary directory
  const char* javaProgram;  // "javaw.exe"
  LaunchSettings settings;
  HINSTANCE instance;
  // The extraction job record and its routines.
  int (*extractResourceToFile)(const char* dir, const char* name, WORD id, const char* type);
  // Fills szZipPath, szDestDir, szCaption and nCompletionCmd.
  void (*prepareJob)(const char* zipPath, const char* destDir, const char* caption, uint16_t completionCommand);
  // Fills szZipPath and szDestDir, zeroes szManifest, sets szMemberName.
  void (*prepareManifestRead)(const char* jarPath, const char* destDir, const char* memberName);
  void (*readManifest)();               // ReadManifestFromJar on the job
  const char* (*manifest)(size_t* capacity);  // szManifest and its size
  int32_t (*jobResult)();               // nResult
  DLGPROC progressDialogProc;
  WORD progressDialogId;                // 131
  LPTHREAD_START_ROUTINE unzipThreadProc;
  void* jobRecord;                      // the worker's argument
};

// Win32 calls of the sequencer, the real ones by default. A test under Wine
// replaces single entries to produce failures that Wine does not produce
// (a worker thread that cannot be created), before other threads start.
struct SequencerCalls {
  UINT(WINAPI* getTempFileName)(LPCSTR, LPCSTR, UINT, LPSTR);
  BOOL(WINAPI* deleteFile)(LPCSTR);
  BOOL(WINAPI* createDirectory)(LPCSTR, LPSECURITY_ATTRIBUTES);
  HWND(WINAPI* createDialogParam)(HINSTANCE, LPCSTR, HWND, DLGPROC, LPARAM);
  HANDLE(WINAPI* createThread)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
  int(WINAPI* messageBox)(HWND, LPCSTR, LPCSTR, UINT);
};
SequencerCalls& ActiveSequencerCalls();

class StepSequencer {
 public:
  explicit StepSequencer(const SequencerShell& shell) : shell_(shell) {}

  // Handles ID_GO, ID_END_UNZIP_VM and ID_END_UNZIP_SETUP of the main
  // window; answers false for any other command. A command that is sent
  // while step 4 waits for Java is posted again, to run after the launch.
  bool OnCommand(HWND mainWindow, WORD command);

  int32_t step() const { return step_; }
  const char* workDir() const { return workDir_; }

 private:
  bool RuntimeArchive(HWND mainWindow);
  bool SetupArchive(HWND mainWindow);
  bool ManifestVersion();
  bool StartExtraction(HWND mainWindow, StepCall dialogCall);
  void PatternB(StepCall call);
  void RecordFailure(StepCall call);

  SequencerShell shell_;
  int32_t step_ = 0;
  char workDir_[1024] = {};
  WorkPaths paths_ = {};
  HWND progress_ = nullptr;
  bool inJavaWait_ = false;  // step 4 waits for the Java program
  char version_[kVersionFieldSize] = {};
};

}  // namespace launch
