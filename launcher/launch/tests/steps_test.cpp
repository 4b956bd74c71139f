/*
 * Tests the portable step decisions and the work paths without a window or Win32 calls. Drive
 * replays whole runs: it takes commands from a queue, asks WorkOfStep for the work, and lets
 * MoveAfterWork or MoveAfterJob set the counter and the next command. The other step tests call
 * those functions, and ResponseToFailure, directly with tables of inputs. The last test checks the
 * lengths at which BuildWorkPaths accepts or refuses a directory.
 */
#include "steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using launch::JobEnd;
using launch::Post;
using launch::StepWork;

// Drives the machine as the window procedure does: a queue of posted
// commands, the work of each step succeeding or failing as told, the
// extraction jobs ending with the given results. Answers the works done and
// how the run ended.
struct StepRun {
  // Works are listed in the order they were begun, including one that then failed.
  std::vector<StepWork> works;
  std::vector<JobEnd> jobEnds;
  bool exited = false;
};

// The two results stand for what each extraction job reports: 0 is success, 7 a cancel by the
// user, other values a failure. A run starts with one Go command at step 0.
StepRun Drive(bool manifestHasVersion, int32_t vmResult, int32_t setupResult, bool launchSucceeds = true) {
  StepRun run;
  int32_t step = 0;
  std::vector<uint16_t> queue = {launch::kIdGo};
  // The cap of 50 commands ends a run whose steps keep posting Go, so a faulty machine fails the
  // test instead of hanging it. The queue grows inside the loop, hence the index instead of an
  // iterator.
  for (size_t i = 0; i < queue.size() && i < 50; ++i) {
    const uint16_t command = queue[i];
    if (command == launch::kIdmExit) {
      run.exited = true;
      break;  // the main window is gone: nothing after this is delivered
    }
    launch::StepMove move{step, Post::kNothing};
    if (command == launch::kIdGo) {
      const StepWork work = launch::WorkOfStep(step);
      run.works.push_back(work);
      bool ok = true;
      // The completion command is queued at once, as if the worker had already finished. The move
      // after an archive step must not post Go itself, or the next step would run twice.
      if (work == StepWork::kRuntimeArchive) queue.push_back(launch::kIdEndUnzipVm);
      if (work == StepWork::kSetupArchive) queue.push_back(launch::kIdEndUnzipSetup);
      if (work == StepWork::kManifestVersion) ok = manifestHasVersion;
      // A failed launch still counts as ok here. Its Exit enters the queue ahead of the Go from
      // the move below, so the loop breaks before kFinish is reached.
      if (work == StepWork::kJavaLaunch && !launchSucceeds) queue.push_back(launch::kIdmExit);  // the launch posts it
      move = launch::MoveAfterWork(step, ok);
    } else {
      // The job's result is chosen by the completion id, so each archive can end differently in
      // one run.
      const launch::JobMove job =
          launch::MoveAfterJob(command, step, command == launch::kIdEndUnzipVm ? vmResult : setupResult);
      run.jobEnds.push_back(job.end);
      move = job.move;
    }
    step = move.step;
    if (move.post == Post::kGo) queue.push_back(launch::kIdGo);
    if (move.post == Post::kExit) queue.push_back(launch::kIdmExit);
  }
  return run;
}

TEST(Steps, NormalRunGoesThroughEveryStepToTheExit) {
  const StepRun run = Drive(true, 0, 0);
  // These are the works of steps 0 to 5 in order. Only the two archive steps end through a job,
  // which is why two job ends are expected below.
  const std::vector<StepWork> works = {StepWork::kRuntimeArchive, StepWork::kSetupArchive, StepWork::kManifestVersion,
                                       StepWork::kToLaunch,       StepWork::kJavaLaunch,   StepWork::kFinish};
  EXPECT_EQ(works, run.works);
  EXPECT_EQ((std::vector<JobEnd>{JobEnd::kNext, JobEnd::kNext}), run.jobEnds);
  EXPECT_TRUE(run.exited);
}

TEST(Steps, EveryFailureEndsWithTheExitCommand) {
  // Each run is driven while the table is built; the loop only compares the outcome. The works
  // must stop at the step that failed.
  struct Case {
    const char* name;
    StepRun run;
    std::vector<StepWork> works;
  } cases[] = {
      {"runtime archive cancelled", Drive(true, 7, 0), {StepWork::kRuntimeArchive}},
      {"runtime archive failed", Drive(true, 9, 0), {StepWork::kRuntimeArchive}},
      {"setup archive failed", Drive(true, 0, 51), {StepWork::kRuntimeArchive, StepWork::kSetupArchive}},
      {"manifest without version", Drive(false, 0, 0),
       {StepWork::kRuntimeArchive, StepWork::kSetupArchive, StepWork::kManifestVersion}},
      {"launch failed", Drive(true, 0, 0, false),
       {StepWork::kRuntimeArchive, StepWork::kSetupArchive, StepWork::kManifestVersion, StepWork::kToLaunch,
        StepWork::kJavaLaunch}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.works, c.run.works);
    EXPECT_TRUE(c.run.exited);
  }
  // Result 7 counts as a cancel and 51 as a failure. Both end the run, but the window shows a
  // different message for each.
  EXPECT_EQ((std::vector<JobEnd>{JobEnd::kCancelled}), Drive(true, 7, 0).jobEnds);
  EXPECT_EQ((std::vector<JobEnd>{JobEnd::kNext, JobEnd::kFailed}), Drive(true, 0, 51).jobEnds);
}

TEST(Steps, FailedStartOfAStepPostsExit) {
  // The counter stays on the failed step, so nothing moves on while Exit is waiting in the queue.
  for (int32_t step : {0, 1, 2}) {
    SCOPED_TRACE(step);
    const launch::StepMove move = launch::MoveAfterWork(step, false);
    EXPECT_EQ(Post::kExit, move.post);
    EXPECT_EQ(step, move.step);
  }
}

TEST(Steps, CountersOutsideTheStepsDoNothing) {
  // Neither a counter past the last step nor a negative one may post anything, so a stray Go
  // cannot restart or end the run.
  for (int32_t step : {6, 7, 100, -1}) {
    SCOPED_TRACE(step);
    EXPECT_EQ(StepWork::kNothing, launch::WorkOfStep(step));
    const launch::StepMove move = launch::MoveAfterWork(step, true);
    EXPECT_EQ(step, move.step);
    EXPECT_EQ(Post::kNothing, move.post);
  }
  // Step 5 ends and stays 5.
  EXPECT_EQ(5, launch::MoveAfterWork(5, true).step);
  EXPECT_EQ(Post::kExit, launch::MoveAfterWork(5, true).post);
}

// On success the VM id leads to step 1 and the setup id to step 2, whatever the counter was: the
// VM id at step 4 goes back to 1. On any other result the counter is kept and Exit is posted. A
// command that is no completion id changes nothing.
TEST(Steps, CompletionIdAloneDecidesTheNextStep) {
  struct Case {
    uint16_t command;
    int32_t step;
    int32_t result;
    JobEnd end;
    int32_t nextStep;
    Post post;
  } cases[] = {
      {launch::kIdEndUnzipVm, 0, 0, JobEnd::kNext, 1, Post::kGo},
      {launch::kIdEndUnzipSetup, 1, 0, JobEnd::kNext, 2, Post::kGo},
      {launch::kIdEndUnzipSetup, 0, 0, JobEnd::kNext, 2, Post::kGo},
      {launch::kIdEndUnzipVm, 4, 0, JobEnd::kNext, 1, Post::kGo},
      {launch::kIdEndUnzipSetup, 1, 7, JobEnd::kCancelled, 1, Post::kExit},
      {launch::kIdEndUnzipVm, 0, 99, JobEnd::kFailed, 0, Post::kExit},
      {launch::kIdEndUnzipVm, 0, -1, JobEnd::kFailed, 0, Post::kExit},
      {launch::kIdEndUnzipVm, 0, 103, JobEnd::kFailed, 0, Post::kExit},
      {launch::kIdGo, 3, 0, JobEnd::kNotAJob, 3, Post::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.command) + " at step " + std::to_string(c.step) + " result " + std::to_string(c.result));
    const launch::JobMove job = launch::MoveAfterJob(c.command, c.step, c.result);
    EXPECT_EQ(c.end, job.end);
    EXPECT_EQ(c.nextStep, job.move.step);
    EXPECT_EQ(c.post, job.move.post);
  }
}

TEST(Steps, FailureResponses) {
  using launch::FailureResponse;
  using launch::StepCall;
  // The response depends on the call and, for the jre directory, on the error too: 183 (already
  // exists) lets the run go on, while 5 and 3 end it. The same 183 for the work directory is a
  // failure, since that directory has to be new.
  struct Case {
    StepCall call;
    uint32_t error;
    FailureResponse response;
  } cases[] = {
      {StepCall::kGetTempFileName, 5, FailureResponse::kPatternB},
      {StepCall::kDeleteFile, 32, FailureResponse::kPatternB},
      {StepCall::kCreateWorkDirectory, 183, FailureResponse::kPatternB},
      {StepCall::kCreateJreDirectory, 183, FailureResponse::kGoOn},
      {StepCall::kCreateJreDirectory, 5, FailureResponse::kRecordsAndExit},
      {StepCall::kCreateJreDirectory, 3, FailureResponse::kRecordsAndExit},
      {StepCall::kCreateDialogVm, 1813, FailureResponse::kRecordAndGoOn},
      {StepCall::kCreateDialogSetup, 1813, FailureResponse::kGoOn},
      {StepCall::kCreateThread, 8, FailureResponse::kRecordsAndExit},
      {StepCall::kSetCurrentDirectory, 2, FailureResponse::kRecordsAndExit},
      {StepCall::kWorkPathTooLong, 0, FailureResponse::kRecordsAndExit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(launch::CallName(c.call));
    EXPECT_EQ(c.response, launch::ResponseToFailure(c.call, c.error));
  }
}

TEST(WorkPaths, EachPathWithinItsField) {
  launch::WorkPaths paths;
  ASSERT_TRUE(launch::BuildWorkPaths("C:\\T\\NEW1.tmp", paths));
  EXPECT_STREQ("C:\\T\\NEW1.tmp\\jre", paths.jreDir);
  EXPECT_STREQ("C:\\T\\NEW1.tmp\\vm.zip", paths.runtimeZip);
  EXPECT_STREQ("C:\\T\\NEW1.tmp\\setup.zip", paths.setupZip);
  EXPECT_STREQ("C:\\T\\NEW1.tmp\\setup.jar", paths.setupJar);

  // "\\setup.zip" and "\\setup.jar" are the longest tails of the 512-byte fields.
  std::string dir(511 - std::strlen("\\setup.zip"), 'd');
  ASSERT_TRUE(launch::BuildWorkPaths(dir.c_str(), paths));
  EXPECT_EQ(511u, std::strlen(paths.setupZip));
  dir.push_back('d');
  EXPECT_FALSE(launch::BuildWorkPaths(dir.c_str(), paths));
  // With 502 characters the jre and vm.zip paths would still fit by themselves, but a refusal
  // empties them too, so no path of the previous call survives.
  EXPECT_STREQ("", paths.jreDir);
  EXPECT_STREQ("", paths.runtimeZip);
}

}  // namespace
