/*
 * Runs an archive job in two kit calls: a listing that yields the member count, then, if it
 * succeeded, either the extraction of the archive or the read of one member into memory. The codes
 * of listing and extraction go through one table that gives the job's result and log text. During
 * extraction, the step after each member turns the bar position and the stored count into a
 * percentage and tells the kit whether to stop.
 */
#include "extract_job.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace unzipjob {
namespace {

void LogText(JobView& view, const char* text) {
  char record[256];
  snprintf(record, sizeof record, "%s\r\n", text);
  view.Log(record);
}

void LogCount(JobView& view, uint32_t count) {
  char record[64];
  snprintf(record, sizeof record, "Totale file da unzippare=%li\r\n", static_cast<long>(count));
  view.Log(record);
}

}  // namespace

KitCalls RealKit() { return KitCalls{ZipKitProcessArchive, ZipKitMemberToMemory}; }

// The same code can mean different things per pass: success is kGoOn after the listing, because
// the job is not finished, but 0 after the extraction.
Outcome MapKitCode(Pass pass, int code) {
  switch (code) {
    case kZipOk:
      return pass == Pass::kInformation ? Outcome{kGoOn, nullptr} : Outcome{0, "All files extracted OK"};
    case kZipWarning:
      return {1, "Warning occurred on one or more files"};
    case kZipArchiveError:
      return {2, "Error in archive"};
    case kZipSevere:
      return {3, "Error in archive"};
    case 4: case 5: case 6: case 7: case 8:
      return {4, "Insufficient memory"};
    case kZipNotFound:
      return {9, "Archive not found"};
    case kZipNoMatch:
      return {11, "No files found"};
    case kZipDiskFull:
      return {50, "Disk full"};
    case kZipEndOfFile:
      return {51, "Unexpected end of file"};
    case kZipStopped:
      // A listing never calls the service entry, so a stop there is unexplained.
      return pass == Pass::kInformation ? Outcome{99, "Unknown error"} : Outcome{7, "Abort utente"};
    case kZipAllUnsupported:
      return {81, "No files found: All unsupported"};
    case kZipBadPassword:
      return {82, "No files found: Bad password"};
    default:
      return {99, "Unknown error"};
  }
}

// Resets the whole record first, so nothing from an earlier run remains. The extraction pass then
// changes only verbose_list and relies on the other fields set here.
void SetInformationPass(ZipKitOptions* options, const char* archive, const char* dest) {
  *options = ZipKitOptions{};
  options->verbose_list = 1;
  options->dir_mode = 1;
  options->overwrite = 1;
  options->archive = archive;
  options->dest_dir = dest;
}

void SetExtractionPass(ZipKitOptions* options) { options->verbose_list = 0; }

int32_t RunUnzipPasses(const KitCalls& kit, ZipKitOptions* options, ZipKitCallbacks* callbacks,
                       const char* archive, const char* dest, const char* caption,
                       uint32_t* entry_count, JobView& view) {
  SetInformationPass(options, archive, dest);
  view.SetFileNameText("Getting info from zip file...");
  view.SetCaptionText(caption);
  Outcome outcome = MapKitCode(Pass::kInformation, kit.process(0, nullptr, 0, nullptr, options, callbacks));
  if (outcome.result == kGoOn) {
    LogText(view, "Information acquired");
    // The listing has filled this count. It must reach entry_count before the second kit call,
    // because OnMemberDone divides by it while that call runs.
    const uint32_t count = callbacks->member_count;
    view.SetBarRange(static_cast<uint16_t>(count & 0xFFFFu));
    LogCount(view, count);
    *entry_count = count;
    SetExtractionPass(options);
    view.SetFileNameText("Estrazione in corso...");
    outcome = MapKitCode(Pass::kExtraction, kit.process(0, nullptr, 0, nullptr, options, callbacks));
  }
  // The text is not null here: only a successful listing has none, and the extraction's outcome
  // has replaced that one.
  LogText(view, outcome.text);
  return outcome.result;
}

int32_t ReadManifestPasses(const KitCalls& kit, ZipKitOptions* options, ZipKitCallbacks* callbacks,
                           const char* archive, const char* dest, const char* member,
                           uint32_t* entry_count, char (&manifest)[kManifestSize], JobView& view) {
  SetInformationPass(options, archive, dest);
  const Outcome listed = MapKitCode(Pass::kInformation, kit.process(0, nullptr, 0, nullptr, options, callbacks));
  if (listed.result != kGoOn) {
    LogText(view, listed.text);
    return listed.result;
  }
  LogText(view, "Information acquired");
  LogCount(view, callbacks->member_count);
  *entry_count = callbacks->member_count;

  ZipKitBuffer buffer = {};
  const int answer = kit.to_memory(archive, member, callbacks, &buffer);
  // This kit call reports success as 1, unlike process, where success is kZipOk.
  if (answer == 1) {
    LogText(view, "Estrazione in memoria OK");
    // Success without data still counts as read and leaves manifest untouched.
    if (buffer.data) {
      // A member of 5000 bytes is cut to 1023. No terminator is written; it comes from the
      // caller's zeroing.
      const size_t n = buffer.length < kManifestSize - 1 ? buffer.length : kManifestSize - 1;
      std::memcpy(manifest, buffer.data, n);
      // The kit's block belongs to this function once the call succeeds.
      free(buffer.data);
    }
    return 1;
  }
  if (answer == 0) {
    LogText(view, "Estrazione in memoria Errore.");
    return 2;
  }
  LogText(view, "Unknown error");
  return 99;
}

int OnMemberDone(const char* path, uint32_t entry_count, std::atomic<int32_t>& cancel, JobView& view) {
  char name[256] = {};
  ShortenDisplayName(path ? path : "", name);
  view.SetFileNameText(name);
  view.StepBar();
  // Read after the step, so the current member counts: with 3 members and a step of 1, the texts
  // are 33%, 66% and 100%.
  const uint32_t position = view.BarPosition();
  // The count is never 0 once a member was listed; the guard keeps a
  // misused record from dividing by zero.
  const uint32_t percent = entry_count ? position * 100u / entry_count : 0;
  char text[24];
  snprintf(text, sizeof text, "%ld%%", static_cast<long>(percent));
  view.SetPercentText(text);
  // A cancel request is noticed only here, between members. Yes leaves the request set and stops
  // the kit; No clears it, so the question does not return until the user cancels again.
  if (cancel.load(std::memory_order_relaxed) != kCancelAsked) return 0;
  if (view.AskToStop()) return 1;
  cancel.store(0, std::memory_order_relaxed);
  return 0;
}

void ShortenDisplayName(const char* name, char* out) {
  constexpr size_t kHead = 33;
  constexpr size_t kTail = 34;
  const size_t len = std::strlen(name);
  // The limit is 33 + 3 + 34 = 70, so head and tail cannot overlap. A name of 69 characters is
  // copied whole with its null; one of 100 loses its middle 33 and becomes 70 long, 71 bytes with
  // the null.
  if (len < kHead + 3 + kTail) {
    std::memcpy(out, name, len + 1);
    return;
  }
  std::memcpy(out, name, kHead);
  std::memcpy(out + kHead, "...", 3);
  std::memcpy(out + kHead + 3, name + len - kTail, kTail);
  out[kHead + 3 + kTail] = '\0';
}

}  // namespace unzipjob
