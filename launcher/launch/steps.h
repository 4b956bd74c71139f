// The step machine of installer.exe's main window: which work each step
// does, where the counter goes afterwards, what an extraction job's end
// means and how a failed call is answered. The window procedure carries the
// decisions out; nothing here touches Windows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace launch {

// WM_COMMAND ids that the launcher posts to its main window.
constexpr uint16_t kIdGo = 32771;
constexpr uint16_t kIdEndUnzipVm = 32772;
constexpr uint16_t kIdEndUnzipSetup = 32773;
constexpr uint16_t kIdmExit = 105;

constexpr int32_t kJobOk = 0;
constexpr int32_t kJobCancelled = 7;
constexpr uint32_t kErrorAlreadyExists = 183;

enum class StepWork {
  kRuntimeArchive,   // 0: work directory, jre folder, vm.zip job
  kSetupArchive,     // 1: setup.zip job
  kManifestVersion,  // 2: version from setup.jar's manifest
  kToLaunch,         // 3: straight on to the launch
  kJavaLaunch,       // 4: start the Java program and wait
  kFinish,           // 5: the Exit command
  kNothing,          // any other counter value
};

StepWork WorkOfStep(int32_t step);

enum class Post { kNothing, kGo, kExit };

struct StepMove {
  int32_t step;
  Post post;
};

// Where the counter goes and what is posted once a step's work has ended.
// `succeeded` is false when the work already ended the run (its records and
// box are written): the Exit command follows, except after the Java launch,
// which posts it itself and still moves to step 5. A started extraction
// posts nothing: its completion command moves on.
StepMove MoveAfterWork(int32_t step, bool succeeded);

enum class JobEnd {
  kNext,       // result 0: on to the next step
  kCancelled,  // result 7: box "Fine", then Exit
  kFailed,     // any other result: unzip error box, then Exit
  kNotAJob,    // the command is not a completion command
};

struct JobMove {
  JobEnd end;
  StepMove move;
};

// A completion command decides by its id alone, whatever the counter says.
JobMove MoveAfterJob(uint16_t command, int32_t step, int32_t result);

// Calls of the steps that can fail, and how each failure is answered.
enum class StepCall {
  kGetTempFileName,      // step 0
  kDeleteFile,           // step 0
  kCreateWorkDirectory,  // step 0
  kWorkPathTooLong,      // step 0: a path in the work directory exceeds its field
  kCreateJreDirectory,   // step 0
  kCreateDialogVm,       // step 0: progress dialog of the runtime archive
  kCreateDialogSetup,    // step 1: progress dialog of the setup archive
  kCreateThread,         // steps 0 and 1: the extraction worker
  kSetCurrentDirectory,  // step 4
};

enum class FailureResponse {
  kPatternB,       // error text, box with it and the log path, record, Exit
  kRecordsAndExit, // records only, Exit
  kRecordAndGoOn,  // the error text as a record, then on
  kGoOn,           // nothing recorded, on
};

// `lastError` is the thread's last error right after the call.
FailureResponse ResponseToFailure(StepCall call, uint32_t lastError);

// The call name for the error text ("GetTempFileName", ...).
const char* CallName(StepCall call);

// Paths inside the work directory, each within its job field.
struct WorkPaths {
  char jreDir[1024];     // szDestDir of the runtime archive job
  char runtimeZip[512];  // szZipPath: "<work>\\vm.zip"
  char setupZip[512];    // "<work>\\setup.zip"
  char setupJar[512];    // "<work>\\setup.jar"
};

// False, with every path empty, when one of them does not fit: a cut path
// would name another file.
bool BuildWorkPaths(const char* workDir, WorkPaths& out);

}  // namespace launch
