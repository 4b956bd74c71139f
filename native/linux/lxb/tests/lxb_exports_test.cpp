// Drives the plain exports of the built library (mconverse, list_users)
// through dlopen, on whichever architecture this program is built for.
//   lxb_exports_test LIBRARY
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../pam_defs.h"

// glibc's own free under its internal name. The replacement below needs it, because calling free
// there would only call itself again.
extern "C" void __libc_free(void*);

namespace {

// Failed checks are counted and the run goes on, so one run reports them all; main turns the count
// into the exit status.
int failures = 0;
#define CHECK(cond)                                                          \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                            \
    }                                                                        \
  } while (0)

using Converse = int (*)(int, const pam_message**, pam_response**, void*);
using ListUsers = char* (*)(int, int*);

// While watching, every block the library frees is checked for leftovers of
// the password: the conversation wipes what it made before freeing it.
bool watching_frees = false;
// Both counters are reset by the test that turns the watching on.
int watched_frees = 0;
int unwiped_frees = 0;
constexpr std::size_t kWipedPrefix = 8;  // no block freed while watching is shorter

}  // namespace

// Takes the place of the C library's free for the loaded library too, because symbol lookup starts
// with the executable. The bytes are read before the block is released, while they still hold what
// the library left there. A block counts as unwiped once, at its first non-zero byte among the
// first eight.
extern "C" void free(void* block) {
  if (watching_frees && block != nullptr) {
    ++watched_frees;
    const unsigned char* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < kWipedPrefix; ++i) {
      if (bytes[i] != 0) {
        ++unwiped_frees;
        break;
      }
    }
  }
  __libc_free(block);
}

namespace {

const char kPassword[] = "Pa55word-with-length";

// Standard output and standard error of a call, captured through files.
struct Captured {
  std::string out, err;
};

// Rewinds first, since the captured writes moved the offset that this descriptor shares with its
// duplicates.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[512];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Points descriptors 1 and 2 at temporary files while the call runs, then restores them and reads
// the files back. This catches whatever is written to the descriptors, also by the library.
template <typename Call>
Captured Capture(Call call) {
  // Text still buffered from earlier would otherwise land in the capture file.
  std::fflush(stdout);
  char out_name[] = "/tmp/lxb_out_XXXXXX";
  char err_name[] = "/tmp/lxb_err_XXXXXX";
  int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
  // The names go at once; the files live on until their descriptors are closed.
  unlink(out_name);
  unlink(err_name);
  int saved_out = dup(1), saved_err = dup(2);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  call();
  // Must come before the descriptors are restored, or buffered text of the call would go to the
  // real streams and be missing from the capture.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, 1);
  dup2(saved_err, 2);
  close(saved_out);
  close(saved_err);
  Captured c{ReadAll(out_fd), ReadAll(err_fd)};
  close(out_fd);
  close(err_fd);
  return c;
}

// Builds the array of pointers that the conversation expects. The pointers refer to the elements
// of this object's own vector, so the messages must not be added to afterwards, and a copy of the
// object would still point into the first one.
struct Conversation {
  std::vector<pam_message> messages;
  std::vector<const pam_message*> pointers;
  explicit Conversation(std::vector<pam_message> m) : messages(std::move(m)) {
    for (const pam_message& message : messages) pointers.push_back(&message);
  }
};

// Slots of text messages hold null, which free accepts.
void FreeAnswers(pam_response* answers, int count) {
  for (int i = 0; i < count; ++i) std::free(answers[i].resp);
  std::free(answers);
}

void OnlyCountsFromOneToThirtyTwoAreAnswered(Converse converse) {
  pam_message prompt{lxb::kPamPromptEchoOff, "Password: "};
  // Forty entries, so that even the refused count of 33 stays within the vector.
  std::vector<const pam_message*> pointers(40, &prompt);
  for (int count : {-1, 0, 33}) {
    pam_response* answers = reinterpret_cast<pam_response*>(0x1);
    CHECK(converse(count, pointers.data(), &answers, const_cast<char*>(kPassword)) == lxb::kPamConvErr);
  }
  for (int count : {1, 32}) {
    pam_response* answers = nullptr;
    CHECK(converse(count, pointers.data(), &answers, const_cast<char*>(kPassword)) == lxb::kPamSuccess);
    CHECK(answers != nullptr);
    for (int i = 0; answers != nullptr && i < count; ++i) {
      CHECK(answers[i].resp != nullptr && std::strcmp(answers[i].resp, kPassword) == 0);
      // Each answer must be a copy of its own, because the receiver frees it.
      CHECK(answers[i].resp != kPassword);
      CHECK(answers[i].resp_retcode == 0);
    }
    if (answers != nullptr) FreeAnswers(answers, count);
  }
}

// Mixes prompts and texts to show that slots keep the positions of their messages. Among the
// texts, one without a line feed gains one, one that ends with a line feed gains no second, and an
// empty one prints nothing.
void PromptsGetThePasswordAndTextsGoToTheStreams(Converse converse) {
  Conversation c({{lxb::kPamErrorMsg, "no newline"},
                  {lxb::kPamPromptEchoOff, "Password: "},
                  {lxb::kPamTextInfo, "info"},
                  {lxb::kPamErrorMsg, "ends\n"},
                  {lxb::kPamTextInfo, ""},
                  {lxb::kPamPromptEchoOn, "Token? "},
                  {lxb::kPamTextInfo, "two\nlines"},
                  {lxb::kPamErrorMsg, ""},
                  {lxb::kPamTextInfo, "done\n"}});
  pam_response* answers = nullptr;
  // Not a code the conversation returns, so a call that never ran would show.
  int code = -1;
  Captured streams = Capture([&] {
    code = converse(static_cast<int>(c.pointers.size()), c.pointers.data(), &answers, const_cast<char*>(kPassword));
  });
  CHECK(code == lxb::kPamSuccess);
  CHECK(streams.err == "no newline\nends\n");
  CHECK(streams.out == "info\ntwo\nlines\ndone\n");
  if (answers == nullptr) {
    CHECK(answers != nullptr);
    return;
  }
  for (std::size_t i = 0; i < c.messages.size(); ++i) {
    bool prompt = c.messages[i].msg_style == lxb::kPamPromptEchoOff || c.messages[i].msg_style == lxb::kPamPromptEchoOn;
    if (prompt) {
      CHECK(answers[i].resp != nullptr && std::strcmp(answers[i].resp, kPassword) == 0);
    } else {
      CHECK(answers[i].resp == nullptr);
    }
    CHECK(answers[i].resp_retcode == 0);
  }
  FreeAnswers(answers, static_cast<int>(c.messages.size()));
}

// Styles 0 and 5 lie just outside the known range of 1 to 4. The unknown style comes third, after
// two answered prompts, so there are password copies to wipe, and the fourth message is never
// reached.
void UnknownStyleFailsAndWipesTheAnswers(Converse converse) {
  for (int style : {0, 5, 7, -1}) {
    Conversation c({{lxb::kPamPromptEchoOff, "Password: "},
                    {lxb::kPamPromptEchoOn, "Again: "},
                    {style, "?"},
                    {lxb::kPamPromptEchoOff, "never asked"}});
    // Starts as a non-null junk value, so the null found afterwards must have been set by the
    // call.
    pam_response* answers = reinterpret_cast<pam_response*>(0x1);
    watched_frees = unwiped_frees = 0;
    // Watching covers the call alone; frees made by the test's own vectors and strings would spoil
    // the counts.
    watching_frees = true;
    int code = converse(4, c.pointers.data(), &answers, const_cast<char*>(kPassword));
    watching_frees = false;
    CHECK(code == lxb::kPamConvErr);
    CHECK(answers == nullptr);
    CHECK(watched_frees == 3);  // two password copies and the array
    CHECK(unwiped_frees == 0);
  }
}

void MissingPointersFail(Converse converse) {
  pam_message prompt{lxb::kPamPromptEchoOff, "Password: "};
  const pam_message* one[] = {&prompt};
  // The first prompt is answered before the null message is met, so this takes the clean-up path
  // rather than the early refusal.
  const pam_message* hole[] = {&prompt, nullptr};
  pam_response* answers = nullptr;
  CHECK(converse(1, one, nullptr, const_cast<char*>(kPassword)) == lxb::kPamConvErr);
  CHECK(converse(1, nullptr, &answers, const_cast<char*>(kPassword)) == lxb::kPamConvErr);
  CHECK(converse(2, hole, &answers, const_cast<char*>(kPassword)) == lxb::kPamConvErr);
  CHECK(answers == nullptr);
  CHECK(converse(1, one, &answers, nullptr) == lxb::kPamConvErr);
  CHECK(answers == nullptr);
}

// list_users with every account must name each entry of the user database in
// its order, as a walk of our own sees it; a second call starts again.
void ListsEveryAccount(ListUsers list_users) {
  std::string expected;
  int entries = 0;
  // Rewinds the user database, so the walk begins at its first entry.
  setpwent();
  for (passwd* e; (e = getpwent()) != nullptr; ++entries) expected += std::string(e->pw_name) + ";";
  endpwent();
  for (int round = 0; round < 2; ++round) {
    // A start value no real count can have, so a count left unset fails the check.
    int count = -1;
    char* text = list_users(1, &count);
    CHECK(text != nullptr && expected == text);
    CHECK(count == entries);
    std::free(text);
  }
}

}  // namespace

// Exits with 2 for wrong usage, 1 when the library or an export is missing or a check failed, and
// 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
    return 2;
  }
  // RTLD_NOW makes an unresolved function show up here instead of in the middle of a test.
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "cannot open %s: %s\n", argv[1], dlerror());
    return 1;
  }
  auto converse = reinterpret_cast<Converse>(dlsym(library, "mconverse"));
  auto list_users = reinterpret_cast<ListUsers>(dlsym(library, "list_users"));
  if (converse == nullptr || list_users == nullptr) {
    std::fprintf(stderr, "missing export in %s\n", argv[1]);
    return 1;
  }
  OnlyCountsFromOneToThirtyTwoAreAnswered(converse);
  PromptsGetThePasswordAndTextsGoToTheStreams(converse);
  UnknownStyleFailsAndWipesTheAnswers(converse);
  MissingPointersFail(converse);
  ListsEveryAccount(list_users);
  dlclose(library);
  // The number of failures is not used as the status, since only its low eight bits would survive:
  // 256 failures would read as 0.
  if (failures != 0) return 1;
  std::printf("ok: mconverse and list_users of %s\n", argv[1]);
  return 0;
}
