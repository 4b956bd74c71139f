// Extraction of the launcher's "ZIP" resources: a resource written to a
// file, an archive unpacked on a worker thread under progress dialog 131,
// one member read into memory. All through the job record UNZIP_JOB.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "unzip_resource.h"
#include "zipkit.h"

namespace launcher {

// The one process-wide job record. Zeroed at start-up (static storage, and
// ResetUnzipJob), never freed; the step sequencer fills it before each job.
struct UNZIP_JOB {
  char szZipPath[512];
  char szDestDir[1024];
  uint32_t dwEntryCount;
  HWND hwndProgress;
  HWND hwndPercent;
  HWND hwndCaption;
  HWND hwndFileName;
  char szCaption[512];
  char szManifest[1024];
  char szMemberName[256];
  int32_t nResult;
  std::atomic<int32_t> nCancel;  // 2 = the user asked to stop; relaxed loads and stores
  HWND hwndMain;
  uint32_t nCompletionCmd;  // ID_END_UNZIP_VM or ID_END_UNZIP_SETUP
};
extern UNZIP_JOB g_UnzipJob;

void ResetUnzipJob(UNZIP_JOB* job);

// Writes resource `id` of `type` of this program to dir\name, replacing a
// file of that name. Answers 0 when written, 1 after one log record.
int ExtractResourceToFile(const char* dir, const char* name, WORD id, const char* type);

// The worker's entry (the argument is the job record). Extracts szZipPath
// into szDestDir, stores nResult and posts nCompletionCmd to hwndMain; the
// exit code is the result.
DWORD WINAPI UnzipThreadProc(LPVOID job);

// Reads szMemberName of szZipPath into szManifest (at most 1023 bytes) on the
// calling thread. Answers 1 when read, else a failure code; also in nResult.
int ReadManifestFromJar(UNZIP_JOB* job);

// Procedure of the modeless dialog IDD_UNZIP_PROGRESS.
INT_PTR CALLBACK ProgressDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The display form of a member name; `out` holds at least 71 bytes.
void ShortenDisplayName(const char* name, char* out);

// The kit's callbacks.
int UnzipProgressCallback(const char* path, uint32_t size);
uint32_t UnzipPrintCallback(const char* text, uint32_t length);
int UnzipReplaceCallback(const char* file_name);
int UnzipPasswordCallback(char* buffer, int size, const char* prompt, const char* member);
void UnzipMessageCallback(uint32_t size, uint32_t compressed, int32_t factor, uint32_t month, uint32_t day,
                          uint32_t year, uint32_t hour, uint32_t minute, const char* name, const char* method,
                          uint32_t crc, char encrypted_mark, char kind_mark);

}  // namespace launcher
