/*
 * Serves a JNI function table without a JVM and records what a native does with it. The table
 * carries the FakeJni pointer in a reserved slot, and each served entry gets its object back from
 * there through Self. Handles are plain addresses: a jstring points to a std::string kept in
 * strings_, a field ID to an entry of fields_. Using a wrong handle aborts through Misuse, while
 * unpaired releases, invalid answers and calls made with an exception pending are only noted, so
 * that a test can check them afterwards.
 */
#include "fake_jni.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "modified_utf8.h"

namespace {

// One aborting entry per slot, so that the message names the slot.
template <std::size_t Slot>
void JNICALL Unserved() {
  std::fprintf(stderr, "FakeJni: unserved JNI function table slot %u\n", static_cast<unsigned>(Slot));
  std::abort();
}

// The table is treated as an array of pointers, its reserved slots included.
constexpr std::size_t kSlots = sizeof(JNINativeInterface_) / sizeof(void*);

// Each index instantiates its own Unserved function, which is how the message can tell which slot
// was called.
template <std::size_t... I>
void FillUnserved(void** slots, std::index_sequence<I...>) {
  ((slots[I] = reinterpret_cast<void*>(&Unserved<I>)), ...);
}

// Being noreturn lets the lookups below end in a call to it without returning a value.
[[noreturn]] void Misuse(const char* function, const char* what) {
  std::fprintf(stderr, "FakeJni: %s %s\n", function, what);
  std::abort();
}

// These names are declared as static longs and the next ones as instance strings. A lookup of a
// field that is not declared fails with NoSuchFieldError.
const char* const kStaticLongFields[] = {
    "dwMajorVersion", "dwMinorVersion", "dwBuildNumber", "dwRevision", "dwPlatformId", "wProductType",
    "IsHomeEdition", "IsW2000Server", "IsW2003Server", "FreeBytesAvailable", "TotalNumberOfBytes",
    "TotalNumberOfFreeBytes", "hid", "hidtmp"};
const char* const kStringFields[] = {"szCSDVersion", "szWindowsEdition"};
const char kStringSignature[] = "Ljava/lang/String;";

}  // namespace

// Also reads the JVM's modified form: C0 80 becomes the unit 0, and a surrogate written as three
// bytes becomes one unit. As an example, E2 82 AC gives 0x2000 | 0x80 | 0x2C = 0x20AC.
std::u16string FakeJniUtf16(const std::string& utf8) {
  std::u16string out;
  const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  // The bound comes first, so a sequence cut off at the end of the text is not read past it.
  auto continuation = [&](std::size_t i) { return i < n && (b[i] & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < n;) {
    if (b[i] < 0x80) {
      out.push_back(b[i]);
      i += 1;
    } else if ((b[i] & 0xE0) == 0xC0 && continuation(i + 1)) {
      out.push_back(static_cast<char16_t>(((b[i] & 0x1F) << 6) | (b[i + 1] & 0x3F)));
      i += 2;
    } else if ((b[i] & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
      out.push_back(static_cast<char16_t>(((b[i] & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6) | (b[i + 2] & 0x3F)));
      i += 3;
    } else if ((b[i] & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
      // Standard UTF-8 beyond the BMP, as a test may write it: a surrogate pair.
      const uint32_t cp = ((b[i] & 0x07u) << 18) | ((b[i + 1] & 0x3Fu) << 12) | ((b[i + 2] & 0x3Fu) << 6) |
                          (b[i + 3] & 0x3Fu);
      // F0 9F 98 80 is 0x1F600; less 0x10000 that is 0xF600, whose upper bits give 0xD83D and
      // whose lower ten bits give 0xDE00.
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      i += 4;
    } else {
      // Only one byte is skipped, and decoding resumes at the next. A lone E2 82 therefore gives
      // two replacement units.
      out.push_back(0xFFFD);
      i += 1;
    }
  }
  return out;
}

FakeJni::FakeJni() {
  static_assert(sizeof(JNINativeInterface_) % sizeof(void*) == 0, "the table holds only pointers");
  // This must come before the assignments below, since it overwrites every slot, reserved0
  // included.
  FillUnserved(reinterpret_cast<void**>(&table_), std::make_index_sequence<kSlots>{});
  table_.reserved0 = this;
  table_.GetStringUTFChars = &FakeJni::GetStringUTFChars;
  table_.ReleaseStringUTFChars = &FakeJni::ReleaseStringUTFChars;
  table_.GetStringChars = &FakeJni::GetStringChars;
  table_.ReleaseStringChars = &FakeJni::ReleaseStringChars;
  table_.GetStringLength = &FakeJni::GetStringLength;
  table_.NewStringUTF = &FakeJni::NewStringUTF;
  table_.GetObjectClass = &FakeJni::GetObjectClass;
  table_.GetStaticFieldID = &FakeJni::GetStaticFieldID;
  table_.SetStaticLongField = &FakeJni::SetStaticLongField;
  table_.GetFieldID = &FakeJni::GetFieldID;
  table_.SetObjectField = &FakeJni::SetObjectField;
  env_.functions = &table_;

  for (const char* name : kStaticLongFields) DeclareField(name, "J", true);
  // Declared as an int, so a lookup with the signature "J" does not find it.
  DeclareField("si", "I", true);
  for (const char* name : kStringFields) DeclareField(name, kStringSignature, false);
}

FakeJni::~FakeJni() {
  // Frees the copies a native never released. The strings themselves belong to strings_.
  for (const Held& h : held_) std::free(const_cast<void*>(h.chars));
}

FakeJni* FakeJni::Self(JNIEnv* env) { return static_cast<FakeJni*>(env->functions->reserved0); }

// The addresses of two members serve as handles, so they differ between environments and a handle
// from another FakeJni is refused by the checks below.
jobject FakeJni::object() { return reinterpret_cast<jobject>(&object_tag_); }
jclass FakeJni::object_class() { return reinterpret_cast<jclass>(&class_tag_); }

// JNI permits only a few calls while an exception is pending. The flag stays set once raised, and
// the call itself goes on.
void FakeJni::NoteCall() {
  if (!pending_.empty()) called_while_pending_ = true;
}

jstring FakeJni::NewString(const std::string& utf8) {
  // Each string has its own allocation, so its address, which is the handle, does not move when
  // strings_ grows.
  strings_.push_back(std::make_unique<std::string>(utf8));
  return reinterpret_cast<jstring>(strings_.back().get());
}

// Unlike StringOf, this does not check where the handle came from; it must be null or belong to a
// FakeJni that still exists.
std::string FakeJni::Utf8(jstring str) {
  if (str == nullptr) return "<null>";
  return *reinterpret_cast<std::string*>(str);
}

void FakeJni::DeclareField(const std::string& name, const std::string& signature, bool is_static) {
  fields_.push_back(Field{name, signature, is_static, false});
}

// The entry is only marked, not erased. New lookups miss it, while an ID handed out earlier still
// works in FieldOf.
void FakeJni::RemoveField(const std::string& name) {
  for (Field& f : fields_) {
    if (f.name == name) f.removed = true;
  }
}

// Handles are compared as addresses and followed only after a match, so a stray pointer is
// reported instead of being read.
const std::string& FakeJni::StringOf(jstring str, const char* function) const {
  if (str == nullptr) Misuse(function, "on a null string");
  for (const auto& s : strings_) {
    if (reinterpret_cast<jstring>(s.get()) == str) return *s;
  }
  Misuse(function, "on a string this environment did not make");
}

const FakeJni::Field& FakeJni::FieldOf(jfieldID id, bool is_static, const char* function) const {
  for (const Field& f : fields_) {
    if (reinterpret_cast<jfieldID>(const_cast<Field*>(&f)) != id) continue;
    // An ID of the wrong kind is undefined behaviour in a real JVM, so it aborts here with a
    // message.
    if (f.is_static != is_static) Misuse(function, is_static ? "with the ID of an instance field" : "with the ID of a static field");
    return f;
  }
  Misuse(function, "with a field ID this environment did not hand out");
}

void FakeJni::CheckClass(jclass cls, const char* function) const {
  if (cls != reinterpret_cast<jclass>(const_cast<char*>(&class_tag_))) Misuse(function, "with a class other than the object's");
}

void FakeJni::CheckObject(jobject obj, const char* function) const {
  if (obj != reinterpret_cast<jobject>(const_cast<char*>(&object_tag_))) Misuse(function, "on an object other than the one the native was called on");
}

jfieldID FakeJni::Lookup(jclass cls, const char* name, const char* sig, bool is_static, const char* function) {
  NoteCall();
  CheckClass(cls, function);
  if (name == nullptr || sig == nullptr) Misuse(function, "with a null name or signature");
  // Noted before the search, so failed lookups are in the record as well.
  field_lookups_.push_back(std::string(name) + " " + sig);
  for (Field& f : fields_) {
    // Name, signature and kind must all match: "szCSDVersion" looked up as a static field fails
    // even though the instance field exists.
    if (!f.removed && f.is_static == is_static && f.name == name && f.signature == sig) {
      return reinterpret_cast<jfieldID>(&f);
    }
  }
  pending_ = "java/lang/NoSuchFieldError";
  return nullptr;
}

void FakeJni::Release(jstring str, const void* chars, Kind kind) {
  // Counts every release call, the mismatched ones included.
  ++releases_;
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (it->chars != chars) continue;
    if (it->str != str || it->kind != kind) {
      // Left held: the right release may still come and will be counted.
      ++mismatched_;
      return;
    }
    // Scribble over the copy so that a use after release shows.
    std::memset(const_cast<void*>(chars), '#', it->bytes);
    std::free(const_cast<void*>(chars));
    held_.erase(it);
    return;
  }
  // The pointer is not held: it was already released or never handed out.
  ++mismatched_;
}

const char* JNICALL FakeJni::GetStringUTFChars(JNIEnv* env, jstring str, jboolean* is_copy) {
  FakeJni* self = Self(env);
  self->NoteCall();
  const std::string& s = self->StringOf(str, "GetStringUTFChars");
  // The simulated shortage holds nothing and leaves takes_ alone, so the native owes no release
  // after this null.
  if (self->fail_takes_) {
    self->pending_ = "java/lang/OutOfMemoryError";
    return nullptr;
  }
  // Copying by size keeps any NUL inside the text. Release frees the block with std::free, so it
  // has to come from malloc.
  char* copy = static_cast<char*>(std::malloc(s.size() + 1));
  std::memcpy(copy, s.c_str(), s.size() + 1);
  self->held_.push_back(Held{str, copy, s.size() + 1, Kind::kUtf8});
  ++self->takes_;
  if (is_copy != nullptr) *is_copy = JNI_TRUE;
  return copy;
}

void JNICALL FakeJni::ReleaseStringUTFChars(JNIEnv* env, jstring str, const char* chars) {
  // NoteCall is left out on purpose of the JNI rules: releasing a string is allowed while an
  // exception is pending.
  Self(env)->Release(str, chars, Kind::kUtf8);
}

const jchar* JNICALL FakeJni::GetStringChars(JNIEnv* env, jstring str, jboolean* is_copy) {
  FakeJni* self = Self(env);
  self->NoteCall();
  const std::u16string units = FakeJniUtf16(self->StringOf(str, "GetStringChars"));
  if (self->fail_takes_) {
    self->pending_ = "java/lang/OutOfMemoryError";
    return nullptr;
  }
  // Not NUL-terminated, as the JVM gives them; one unit more keeps malloc(0) away.
  auto* copy = static_cast<jchar*>(std::malloc((units.size() + 1) * sizeof(jchar)));
  for (std::size_t i = 0; i < units.size(); ++i) copy[i] = static_cast<jchar>(units[i]);
  // The spare unit is not zero, so code that searches for a terminator does not find one at the
  // end of the text.
  copy[units.size()] = 0xFFFF;
  self->held_.push_back(Held{str, copy, (units.size() + 1) * sizeof(jchar), Kind::kUtf16});
  ++self->takes_;
  if (is_copy != nullptr) *is_copy = JNI_TRUE;
  return copy;
}

void JNICALL FakeJni::ReleaseStringChars(JNIEnv* env, jstring str, const jchar* chars) {
  Self(env)->Release(str, chars, Kind::kUtf16);
}

jsize JNICALL FakeJni::GetStringLength(JNIEnv* env, jstring str) {
  FakeJni* self = Self(env);
  self->NoteCall();
  // The length is in UTF-16 units and not in bytes: the two bytes C3 A8 count as 1.
  return static_cast<jsize>(FakeJniUtf16(self->StringOf(str, "GetStringLength")).size());
}

jstring JNICALL FakeJni::NewStringUTF(JNIEnv* env, const char* utf) {
  FakeJni* self = Self(env);
  self->NoteCall();
  if (utf == nullptr) Misuse("NewStringUTF", "with a null text");
  self->answers_.push_back(utf);
  // Invalid modified UTF-8 is counted, but the string is still made and returned.
  if (!modified_utf8::IsValid(utf, std::strlen(utf))) ++self->invalid_answers_;
  jstring made = self->NewString(utf);
  // Keeps the value of outstanding() at this moment, so held_when_made can later show whether
  // input strings were still held when the answer was built.
  self->made_.emplace_back(made, self->outstanding());
  return made;
}

int FakeJni::held_when_made(jstring str) const {
  for (const auto& m : made_) {
    if (m.first == str) return m.second;
  }
  Misuse("held_when_made", "on a string NewStringUTF did not make");
}

jclass JNICALL FakeJni::GetObjectClass(JNIEnv* env, jobject obj) {
  FakeJni* self = Self(env);
  self->NoteCall();
  self->CheckObject(obj, "GetObjectClass");
  return self->object_class();
}

jfieldID JNICALL FakeJni::GetStaticFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return Self(env)->Lookup(cls, name, sig, true, "GetStaticFieldID");
}

jfieldID JNICALL FakeJni::GetFieldID(JNIEnv* env, jclass cls, const char* name, const char* sig) {
  return Self(env)->Lookup(cls, name, sig, false, "GetFieldID");
}

void JNICALL FakeJni::SetStaticLongField(JNIEnv* env, jclass cls, jfieldID id, jlong value) {
  FakeJni* self = Self(env);
  self->NoteCall();
  self->CheckClass(cls, "SetStaticLongField");
  const Field& f = self->FieldOf(id, true, "SetStaticLongField");
  if (f.signature != "J") Misuse("SetStaticLongField", "on a field that is not a long");
  // The value goes only into the log. Repeated writes to one field all stay there, in call order.
  self->field_writes_.push_back(FieldWrite{f.name, true, value, std::string(), false});
}

void JNICALL FakeJni::SetObjectField(JNIEnv* env, jobject obj, jfieldID id, jobject value) {
  FakeJni* self = Self(env);
  self->NoteCall();
  self->CheckObject(obj, "SetObjectField");
  const Field& f = self->FieldOf(id, false, "SetObjectField");
  if (f.signature != kStringSignature) Misuse("SetObjectField", "on a field that is not a String");
  const bool is_null = value == nullptr;
  // The text is copied at the time of the write. A null value also logs an empty text, and is_null
  // tells it from a real empty string.
  const std::string text = is_null ? std::string() : self->StringOf(reinterpret_cast<jstring>(value), "SetObjectField");
  self->field_writes_.push_back(FieldWrite{f.name, false, 0, text, is_null});
}
