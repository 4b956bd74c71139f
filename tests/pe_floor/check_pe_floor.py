#!/usr/bin/env python3
"""Checks that a 32-bit Windows binary loads on Windows XP SP3.

Every function that the import table names (msvcrt.dll's aside: MinGW always
imports it and every Windows has it) must be declared by the MinGW-w64
headers compiled for Windows XP (_WIN32_WINNT and WINVER 0x0501): the headers
hide what needs a later Windows. Imports by ordinal carry no name to check
and are listed, not judged.

Two kinds of import pass the headers and still break the floor, and are
refused by name:
- a function that the binary's sources bind at run time by name (the text
  handed to GetProcAddress or to a binding helper): it is bound so because
  some Windows lacks it, or because its library must not be loaded by the
  ordinary search; a static import undoes either. The names are gathered from
  the sources under each SOURCE_DIR, test folders left out; they are the
  binary's own, since another binary may import what this one binds only to
  keep its DLL search narrow (tarnwick.dll imports the netapi32 functions
  that installer.exe binds). Finding no such name at all fails the check, so
  a search that stopped matching cannot pass.
- the functions of UNGUARDED_POST_XP, which the MinGW-w64 headers declare
  without a version guard although Windows XP SP3 lacks them.

    check_pe_floor.py BINARY OBJDUMP CXX SOURCE_DIR...
"""
import os
import re
import subprocess
import sys
import tempfile

HEADERS = [
    "windows.h", "tlhelp32.h", "lm.h", "ntsecapi.h", "winsvc.h", "objbase.h",
    "oleauto.h", "shlobj.h", "shellapi.h", "commctrl.h", "winver.h", "psapi.h",
]
ACCEPTED_LIBRARIES = {"msvcrt.dll"}

# Declared at _WIN32_WINNT=0x0501 by the MinGW-w64 headers, yet missing on
# Windows XP SP3: the minimum client that Microsoft's reference gives for each.
UNGUARDED_POST_XP = {
    "SetDefaultDllDirectories": "Windows 8; Windows 7 and Vista with KB2533623",
    "AddDllDirectory": "Windows 8; Windows 7 and Vista with KB2533623",
    "RemoveDllDirectory": "Windows 8; Windows 7 and Vista with KB2533623",
    "GetSystemTimePreciseAsFileTime": "Windows 8",
    "SetThreadErrorMode": "Windows 7",
    "RegGetValueA": "Windows Vista",
    "RegGetValueW": "Windows Vista",
    "RegDeleteKeyExA": "Windows Vista",
    "RegDeleteKeyExW": "Windows Vista",
    "GetCurrentProcessorNumber": "Windows Vista",
    "GetThreadId": "Windows Vista",
    "ShutdownBlockReasonCreate": "Windows Vista",
}

# The last argument of GetProcAddress or a binding helper (BindEntry<T>,
# Bind<T>), when it is a literal; and a row of a binding table that pairs a
# name with the address of the member of that name: {"Name", &entries.Name.
BOUND_CALL = re.compile(
    r'\b(?:GetProcAddress|BindEntry|Bind)\s*(?:<[^<>();]*>)?\s*\([^;]*?"(\w+)"\s*\)')
BOUND_ROW = re.compile(r'\{\s*"(\w+)"\s*,\s*&\s*[\w.>-]*?\b\1\b')
SOURCE_SUFFIXES = (".c", ".cpp", ".h")


def imports(binary, objdump):
    """(library, name or None, ordinal) for each entry of the import table."""
    dump = subprocess.run([objdump, "-p", binary], check=True, capture_output=True, text=True).stdout
    entries = []
    library = None
    for line in dump.splitlines():
        match = re.match(r"^\tDLL Name: (\S+)", line)
        if match:
            library = match.group(1).lower()
            continue
        if library is None:
            continue
        if not line.strip():
            library = None
            continue
        # "\t<vma>\t<hint/ordinal>  <name>" or "\t<vma>\t<ordinal>  <none>"
        match = re.match(r"^\t[0-9a-f]+\t\s*(\d+)\s+(\S+)$", line)
        if match:
            name = match.group(2)
            entries.append((library, None if name == "<none>" else name, int(match.group(1))))
    return entries


def bound_at_run_time(source_dirs):
    """The names that the sources under SOURCE_DIRS bind at run time."""
    names = set()
    for top in source_dirs:
        for folder, subfolders, files in os.walk(top):
            subfolders[:] = [d for d in subfolders if not d.startswith("tests")]
            for file in files:
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(folder, file), encoding="utf-8", errors="replace") as source:
                    text = source.read()
                names.update(BOUND_CALL.findall(text))
                names.update(BOUND_ROW.findall(text))
    return names


def undeclared(names, cxx):
    """The names among NAMES that the XP headers do not declare."""
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "xp_floor.cpp")
        with open(source, "w") as out:
            for header in HEADERS:
                out.write(f"#include <{header}>\n")
            out.write("void ReferTheImports() {\n")
            first_line = len(HEADERS) + 2
            for name in names:
                out.write(f"  (void)&::{name};\n")
            out.write("}\n")
        result = subprocess.run(
            [cxx, "-fsyntax-only", "-D_WIN32_WINNT=0x0501", "-DWINVER=0x0501", "-DSECURITY_WIN32", source],
            capture_output=True, text=True)
    lines = set()
    for match in re.finditer(r"xp_floor\.cpp:(\d+):\d+: error:", result.stderr):
        lines.add(int(match.group(1)))
    if result.returncode != 0 and not lines:
        sys.exit("cannot compile the import check:\n" + result.stderr)
    return [name for i, name in enumerate(names) if first_line + i in lines]


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    binary, objdump, cxx = sys.argv[1:4]
    binary_name = os.path.basename(binary)
    bound = bound_at_run_time(sys.argv[4:])
    if not bound:
        print(f"FAIL: no function bound at run time found in the sources of {binary_name}")
        return 1
    entries = imports(binary, objdump)
    if not entries:
        print(f"FAIL: no imports found in {binary}")
        return 1
    judged = [(lib, name) for lib, name, _ in entries if name and lib not in ACCEPTED_LIBRARIES]
    for lib, name, ordinal in entries:
        if name is None:
            print(f"note: {lib} ordinal {ordinal} is imported by ordinal")
    missing = set(undeclared([function for _, function in judged], cxx))
    failed = False
    for lib, function in judged:
        if function in missing:
            print(f"FAIL: {binary_name} imports {function} from {lib}, "
                  "which the headers for Windows XP do not declare")
        elif function in UNGUARDED_POST_XP:
            print(f"FAIL: {binary_name} imports {function} from {lib}, "
                  f"which Windows XP SP3 lacks (minimum: {UNGUARDED_POST_XP[function]})")
        elif function in bound:
            print(f"FAIL: {binary_name} imports {function} from {lib}, "
                  "which its sources bind at run time by name")
        else:
            continue
        failed = True
    if failed:
        return 1
    print(f"ok: {binary_name} imports {len(judged)} functions, all declared for Windows XP; "
          f"none of them bound at run time ({len(bound)} names) or listed as missing on XP")
    return 0


if __name__ == "__main__":
    sys.exit(main())
