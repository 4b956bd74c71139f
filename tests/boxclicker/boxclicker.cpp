// Answers message boxes of another program under test.
//
//   boxclicker.exe [--timeout-ms N] CAPTION=BUTTON [CAPTION=BUTTON ...]
//
// For each pair, in order: waits for a visible dialog window (class
// "#32770") captioned exactly CAPTION, reads the box text (static control
// 0xFFFF), presses BUTTON and waits for the box to close. Prints per box:
//   caption: CAPTION
//   text: TEXT          (CR LF and LF shown as \n)
//   button: BUTTON
// Exit codes: 0 all answered, 1 timeout, 2 bad arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Answer {
  std::string caption;
  std::string button_name;
  int button_id;
};

int ButtonId(const std::string& name) {
  static const struct {
    const char* name;
    int id;
  } kButtons[] = {{"OK", IDOK},       {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
                  {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};
  for (const auto& b : kButtons) {
    if (name == b.name) return b.id;
  }
  char* end = nullptr;
  long id = std::strtol(name.c_str(), &end, 10);
  return (!name.empty() && *end == '\0' && id > 0 && id < 65536) ? static_cast<int>(id) : -1;
}

struct Search {
  const std::string* caption;
  HWND found;
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  char cls[64] = {};
  char title[512] = {};
  GetClassNameA(hwnd, cls, sizeof(cls));
  if (std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
  GetWindowTextA(hwnd, title, sizeof(title));
  if (*search->caption != title) return TRUE;
  search->found = hwnd;
  return FALSE;
}

HWND FindBoxByCaption(const std::string& caption) {
  Search search{&caption, nullptr};
  EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\\n";
      ++i;
    } else if (text[i] == '\n') {
      out += "\\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  DWORD timeout_ms = 20000;
  std::vector<Answer> answers;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--timeout-ms" && i + 1 < argc) {
      timeout_ms = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
      continue;
    }
    const size_t eq = arg.rfind('=');
    if (eq == std::string::npos || eq == 0) {
      std::fprintf(stderr, "boxclicker: expected CAPTION=BUTTON, got '%s'\n", arg.c_str());
      return 2;
    }
    Answer a{arg.substr(0, eq), arg.substr(eq + 1), ButtonId(arg.substr(eq + 1))};
    if (a.button_id < 0) {
      std::fprintf(stderr, "boxclicker: unknown button '%s'\n", a.button_name.c_str());
      return 2;
    }
    answers.push_back(a);
  }
  if (answers.empty()) {
    std::fprintf(stderr, "usage: boxclicker.exe [--timeout-ms N] CAPTION=BUTTON...\n");
    return 2;
  }

  for (const Answer& a : answers) {
    HWND box = nullptr;
    const DWORD start = GetTickCount();
    while ((box = FindBoxByCaption(a.caption)) == nullptr) {
      if (GetTickCount() - start > timeout_ms) {
        std::printf("timeout: no box captioned '%s'\n", a.caption.c_str());
        std::fflush(stdout);
        return 1;
      }
      Sleep(20);
    }
    char text[8192] = {};
    GetDlgItemTextA(box, 0xFFFF, text, sizeof(text));
    std::printf("caption: %s\ntext: %s\nbutton: %s\n", a.caption.c_str(), Escaped(text).c_str(), a.button_name.c_str());
    std::fflush(stdout);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(a.button_id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, a.button_id)));
    // Wait for this box to close, so that it is not answered twice.
    const DWORD pressed = GetTickCount();
    while (IsWindow(box) && IsWindowVisible(box)) {
      if (GetTickCount() - pressed > timeout_ms) {
        std::printf("timeout: box '%s' did not close\n", a.caption.c_str());
        std::fflush(stdout);
        return 1;
      }
      Sleep(20);
    }
  }
  return 0;
}
