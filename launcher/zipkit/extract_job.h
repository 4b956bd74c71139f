// The launcher's extraction job without its windows: the two passes of the
// worker and their result table, the manifest read, the progress rules after
// each member and the display form of member names. The Win32 shell
// supplies the dialog's controls and the log through `JobView`.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "zipkit.h"

namespace unzipjob {

// What the worker and the kit's callbacks touch on screen and in the log.
class JobView {
 public:
  virtual ~JobView() = default;
  virtual void SetFileNameText(const char* text) = 0;
  virtual void SetCaptionText(const char* text) = 0;
  virtual void SetBarRange(uint16_t maximum) = 0;  // minimum 0
  virtual void StepBar() = 0;
  virtual uint32_t BarPosition() = 0;
  virtual void SetPercentText(const char* text) = 0;
  virtual bool AskToStop() = 0;  // the "Richiesta interruzione" box; true for Yes
  virtual void Log(const char* record) = 0;  // one whole record, line end included
};

// The two calls of the unzip kit; tests put others in.
struct KitCalls {
  int (*process)(int, const char* const*, int, const char* const*, const ZipKitOptions*, ZipKitCallbacks*);
  int (*to_memory)(const char*, const char*, ZipKitCallbacks*, ZipKitBuffer*);
};
KitCalls RealKit();

enum class Pass { kInformation, kExtraction };

// Result and log text of a kit code. The information pass answers
// kGoOn with no text for 0.
constexpr int32_t kGoOn = -1;
struct Outcome {
  int32_t result;
  const char* text;
};
Outcome MapKitCode(Pass pass, int code);

// Option record of each pass.
void SetInformationPass(ZipKitOptions* options, const char* archive, const char* dest);
void SetExtractionPass(ZipKitOptions* options);

// The worker's steps from setting the first pass to logging the result.
// `options` comes zero-filled, `callbacks` filled; `entry_count` is the job's
// divisor of the percentage. Answers the job's result.
int32_t RunUnzipPasses(const KitCalls& kit, ZipKitOptions* options, ZipKitCallbacks* callbacks,
                       const char* archive, const char* dest, const char* caption,
                       uint32_t* entry_count, JobView& view);

// Reads `member` of `archive` into `manifest` (1024 bytes, left as the caller
// zeroed it on failure; at most 1023 bytes are copied). Answers 1 when read,
// 2 when the member was not read, else the information pass's result.
constexpr size_t kManifestSize = 1024;
int32_t ReadManifestPasses(const KitCalls& kit, ZipKitOptions* options, ZipKitCallbacks* callbacks,
                           const char* archive, const char* dest, const char* member,
                           uint32_t* entry_count, char (&manifest)[kManifestSize], JobView& view);

// The service callback's work after one file member: name, bar step,
// percentage, and the stop question when the user asked. Answers 1 to stop.
int OnMemberDone(const char* path, uint32_t entry_count, std::atomic<int32_t>& cancel, JobView& view);
constexpr int32_t kCancelAsked = 2;

// Display form of a member name into `out` (at least kDisplayNameSize bytes):
// whole below 70 characters, else its first 33, "..." and its last 34.
constexpr size_t kDisplayNameSize = 71;
void ShortenDisplayName(const char* name, char* out);

}  // namespace unzipjob
