// The portable half of the shared-memory natives: key texts, sizes, the
// result codes and the texts kept in a segment. No System V or JNI here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace shamem {

// Result texts (one character; a read answer is "0" followed by the text).
constexpr const char kOk[] = "0";
constexpr const char kInvalid[] = "1";       // EINVAL, and every input we refuse
constexpr const char kExists[] = "2";        // EEXIST
constexpr const char kNoSpace[] = "3";       // ENOSPC
constexpr const char kNoEntry[] = "4";       // ENOENT
constexpr const char kNoAccess[] = "5";      // EACCES (and EPERM on removal)
constexpr const char kNoMemory[] = "6";      // ENOMEM
constexpr const char kAttachFailed[] = "7";  // shmat failed, or another shmget error
constexpr const char kDetachFailed[] = "8";
constexpr const char kNoField[] = "9";

// The answer buffer of a read: "0", at most kMaxText text bytes, a NUL.
constexpr size_t kAnswerSize = 512;
constexpr size_t kMaxText = kAnswerSize - 2;  // 510

// The code of a failed shmget (lookups and creation).
const char* CodeForLookupErrno(int err);
// The code of a failed shmctl(IPC_RMID). A permission error is "5" rather
// than success; an error number the table does not know is "1", so that a
// removal that did not happen is never answered as done.
const char* CodeForFreeErrno(int err);

// A key text: an optional sign and 1 to 10 decimal digits, nothing else, in
// the range of a 32-bit int and not 0 (0 would make a private segment that
// nobody else can find). Answers false for anything else, `*key` untouched.
bool ParseKey(const char* text, int32_t* key);

// The size in bytes that a build with `size_bits`-bit size_t passes to
// System V: the low 32 bits on i386, the whole value on x86-64.
uint64_t SizeForWidth(int64_t size, unsigned size_bits);
inline size_t SizeForThisBuild(int64_t size) {
  return static_cast<size_t>(SizeForWidth(size, sizeof(size_t) * 8));
}

// Whether a value of `value_len` bytes and its NUL fit in the first `size`
// bytes that a writer zeroes.
inline bool ValueFits(size_t value_len, size_t size) { return value_len < size; }

// Zeroes the first `size` bytes of `segment` and copies `value` with its NUL
// to the start. The caller has checked ValueFits and that `size` bytes are
// inside the segment.
void StoreText(char* segment, size_t size, const char* value, size_t value_len);

// Forms "0" and the segment's text in `answer`. The text is looked for only
// within the first `segment_len` bytes; a segment without a NUL there, or a
// text longer than kMaxText, answers false and leaves `answer` holding "1".
bool FormReadAnswer(const char* segment, size_t segment_len, char (&answer)[kAnswerSize]);

}  // namespace shamem
