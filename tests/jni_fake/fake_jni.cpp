#include "fake_jni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// One aborting entry per slot, so that the message names the slot.
template <std::size_t Slot>
void JNICALL Unserved() {
  std::fprintf(stderr, "FakeJni: unserved JNI function table slot %u\n", static_cast<unsigned>(Slot));
  std::abort();
}

constexpr std::size_t kSlots = sizeof(JNINativeInterface_) / sizeof(void*);

template <std::size_t... I>
void FillUnserved(void** slots, std::index_sequence<I...>) {
  ((slots[I] = reinterpret_cast<void*>(&Unserved<I>)), ...);
}

}  // namespace

FakeJni::FakeJni() {
  static_assert(sizeof(JNINativeInterface_) % sizeof(void*) == 0, "the table holds only pointers");
  FillUnserved(reinterpret_cast<void**>(&table_), std::make_index_sequence<kSlots>{});
  table_.reserved0 = this;
  table_.GetStringUTFChars = &FakeJni::GetStringUTFChars;
  table_.ReleaseStringUTFChars = &FakeJni::ReleaseStringUTFChars;
  table_.NewStringUTF = &FakeJni::NewStringUTF;
  env_.functions = &table_;
}

FakeJni::~FakeJni() {
  for (const Held& h : held_) std::free(const_cast<char*>(h.chars));
}

FakeJni* FakeJni::Self(JNIEnv* env) { return static_cast<FakeJni*>(env->functions->reserved0); }

void FakeJni::NoteCall() {
  if (pending_) called_while_pending_ = true;
}

jstring FakeJni::NewString(const std::string& utf8) {
  strings_.push_back(std::make_unique<std::string>(utf8));
  return reinterpret_cast<jstring>(strings_.back().get());
}

std::string FakeJni::Utf8(jstring str) {
  if (str == nullptr) return "<null>";
  return *reinterpret_cast<std::string*>(str);
}

const char* JNICALL FakeJni::GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy) {
  FakeJni* self = Self(env);
  self->NoteCall();
  if (str == nullptr) {
    std::fprintf(stderr, "FakeJni: GetStringUTFChars on a null string\n");
    std::abort();
  }
  const std::string& s = *reinterpret_cast<std::string*>(str);
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(copy, s.c_str(), s.size() + 1);
  self->held_.push_back(Held{str, copy});
  ++self->takes_;
  if (is_copy != nullptr) *is_copy = JNI_TRUE;
  return copy;
}

void JNICALL FakeJni::ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* chars) {
  FakeJni* self = Self(env);
  ++self->releases_;
  for (auto it = self->held_.begin(); it != self->held_.end(); ++it) {
    if (it->chars == chars) {
      if (it->str != str) ++self->mismatched_;
      // Scribble over the copy so that a use after release shows.
      std::memset(const_cast<char*>(chars), '#', std::strlen(chars));
      std::free(const_cast<char*>(chars));
      self->held_.erase(it);
      return;
    }
  }
  ++self->mismatched_;
}

jstring JNICALL FakeJni::NewStringUTF(JNIEnv* env, const char* utf) {
  FakeJni* self = Self(env);
  self->NoteCall();
  return self->NewString(utf);
}
