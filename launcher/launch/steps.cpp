/*
 * Turns plain values into decisions and keeps no state: the step counter comes in as an argument
 * and its next value goes back in the result. MoveAfterWork starts from the work that WorkOfStep
 * assigns to a step, while MoveAfterJob takes over when an extraction ends. Failed calls are
 * answered from a separate table, and the work directory's paths are built all or none.
 */
#include "steps.h"

#include <cstdio>
#include <cstring>

namespace launch {

StepWork WorkOfStep(int32_t step) {
  switch (step) {
    case 0: return StepWork::kRuntimeArchive;
    case 1: return StepWork::kSetupArchive;
    case 2: return StepWork::kManifestVersion;
    case 3: return StepWork::kToLaunch;
    case 4: return StepWork::kJavaLaunch;
    case 5: return StepWork::kFinish;
    // For such a counter MoveAfterWork keeps the step and posts nothing, so the run neither
    // advances nor ends.
    default: return StepWork::kNothing;
  }
}

StepMove MoveAfterWork(int32_t step, bool succeeded) {
  switch (WorkOfStep(step)) {
    case StepWork::kRuntimeArchive:
    case StepWork::kSetupArchive:
      return {step, succeeded ? Post::kNothing : Post::kExit};
    case StepWork::kManifestVersion:
      return succeeded ? StepMove{3, Post::kGo} : StepMove{step, Post::kExit};
    case StepWork::kToLaunch:
      // `succeeded` is not consulted from here on: steps 3, 4 and 5 move the same way in both
      // cases.
      return {4, Post::kGo};
    case StepWork::kJavaLaunch:
      return {5, Post::kGo};
    case StepWork::kFinish:
      return {5, Post::kExit};
    case StepWork::kNothing:
      break;
  }
  return {step, Post::kNothing};
}

JobMove MoveAfterJob(uint16_t command, int32_t step, int32_t result) {
  int32_t next;
  // The next step is fixed by the command: kIdEndUnzipVm with result 0 leads to step 1 even when
  // `step` is 3. A cancelled or failed job keeps `step` as it came in.
  if (command == kIdEndUnzipVm) {
    next = 1;
  } else if (command == kIdEndUnzipSetup) {
    next = 2;
  } else {
    return {JobEnd::kNotAJob, {step, Post::kNothing}};
  }
  if (result == kJobOk) return {JobEnd::kNext, {next, Post::kGo}};
  if (result == kJobCancelled) return {JobEnd::kCancelled, {step, Post::kExit}};
  return {JobEnd::kFailed, {step, Post::kExit}};
}

FailureResponse ResponseToFailure(StepCall call, uint32_t lastError) {
  switch (call) {
    case StepCall::kGetTempFileName:
    case StepCall::kDeleteFile:
    case StepCall::kCreateWorkDirectory:
      return FailureResponse::kPatternB;
    case StepCall::kCreateJreDirectory:
      // An existing folder is used as it is.
      return lastError == kErrorAlreadyExists ? FailureResponse::kGoOn : FailureResponse::kRecordsAndExit;
    case StepCall::kCreateDialogVm:
      return FailureResponse::kRecordAndGoOn;
    case StepCall::kCreateDialogSetup:
      return FailureResponse::kGoOn;
    case StepCall::kWorkPathTooLong:
    case StepCall::kCreateThread:
    case StepCall::kSetCurrentDirectory:
      return FailureResponse::kRecordsAndExit;
  }
  // Reached only by a value outside the enumeration, which ends the run. With no default label
  // above, a compiler can warn about an enumerator without a case.
  return FailureResponse::kRecordsAndExit;
}

const char* CallName(StepCall call) {
  switch (call) {
    case StepCall::kGetTempFileName: return "GetTempFileName";
    case StepCall::kDeleteFile: return "DeleteFile";
    case StepCall::kCreateWorkDirectory:
    case StepCall::kCreateJreDirectory: return "CreateDirectory";
    case StepCall::kCreateDialogVm:
    case StepCall::kCreateDialogSetup: return "CreateDialog";
    case StepCall::kCreateThread: return "CreateThread";
    case StepCall::kSetCurrentDirectory: return "SetCurrentDirectory";
    case StepCall::kWorkPathTooLong: break;  // no system call
  }
  return "";
}

namespace {

template <size_t N>
bool Join(char (&out)[N], const char* dir, const char* name) {
  // snprintf returns the length the whole text needs, not what it wrote: for a field of 512, 511
  // fits and 512 means that the last character was lost.
  const int n = std::snprintf(out, N, "%s\\%s", dir, name);
  return n >= 0 && static_cast<size_t>(n) < N;
}

}  // namespace

bool BuildWorkPaths(const char* workDir, WorkPaths& out) {
  const bool fits = Join(out.jreDir, workDir, "jre") && Join(out.runtimeZip, workDir, "vm.zip") &&
                    Join(out.setupZip, workDir, "setup.zip") && Join(out.setupJar, workDir, "setup.jar");
  // The chain stops at the first path that does not fit, with earlier ones already filled, so all
  // are cleared together. The 512-byte fields set the limit: "\setup.zip" takes 10 characters, so
  // a work directory of 501 fits and one of 502 does not.
  if (!fits) std::memset(&out, 0, sizeof(out));
  return fits;
}

}  // namespace launch
