/*
 * Turns key texts, sizes and errno values into the values and one-character answers that the
 * shared-memory natives use. Both errno functions consult one table, which gives null for a number
 * it does not hold, and each then picks its own fallback. StoreText leaves a NUL-terminated text
 * in a segment, and FormReadAnswer needs that NUL to find the end again.
 */
#include "shamem_core.h"

#include <cerrno>
#include <cstring>

namespace shamem {

namespace {

const char* CodeForCommonErrno(int err) {
  switch (err) {
    case EINVAL: return kInvalid;
    case EEXIST: return kExists;
    case ENOSPC: return kNoSpace;
    case ENOENT: return kNoEntry;
    case EACCES: return kNoAccess;
    case ENOMEM: return kNoMemory;
    default: return nullptr;
  }
}

}  // namespace

const char* CodeForLookupErrno(int err) {
  const char* code = CodeForCommonErrno(err);
  return code != nullptr ? code : kAttachFailed;
}

const char* CodeForFreeErrno(int err) {
  if (err == EPERM) return kNoAccess;
  const char* code = CodeForCommonErrno(err);
  return code != nullptr ? code : kInvalid;
}

bool ParseKey(const char* text, int32_t* key) {
  if (text == nullptr) return false;
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = (*p++ == '-');
  int64_t value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Ten digits reach at most 9999999999, so the 64-bit value cannot overflow before the range
    // check.
    if (++digits > 10) return false;
    value = value * 10 + (*p - '0');
  }
  if (digits == 0 || *p != '\0') return false;
  // Negated in 64 bits, since 2147483648 fits an int32_t only as -2147483648.
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX || value == 0) return false;
  *key = static_cast<int32_t>(value);
  return true;
}

uint64_t SizeForWidth(int64_t size, unsigned size_bits) {
  const uint64_t whole = static_cast<uint64_t>(size);
  // A shift by 64 would be undefined, so the full width skips the mask.
  return size_bits >= 64 ? whole : whole & ((uint64_t{1} << size_bits) - 1);
}

void StoreText(char* segment, size_t size, const char* value, size_t value_len) {
  std::memset(segment, 0, size);
  std::memcpy(segment, value, value_len + 1);
}

bool FormReadAnswer(const char* segment, size_t segment_len, char (&answer)[kAnswerSize]) {
  // A text of kMaxText bytes has its NUL at index kMaxText.
  const size_t window = segment_len < kMaxText + 1 ? segment_len : kMaxText + 1;
  const void* nul = std::memchr(segment, '\0', window);
  if (nul == nullptr) {
    std::memcpy(answer, kInvalid, sizeof(kInvalid));
    return false;
  }
  const size_t len = static_cast<const char*>(nul) - segment;
  answer[0] = '0';
  // len is at most 510, so the '0', the text and its NUL take at most 512 bytes.
  std::memcpy(answer + 1, segment, len + 1);
  return true;
}

}  // namespace shamem
