#!/usr/bin/env python3
"""Checks that a 32-bit Windows binary loads on Windows XP SP3.

Every function that the import table names (msvcrt.dll's aside: MinGW always
imports it and every Windows has it) must be declared by the MinGW-w64
headers compiled for Windows XP (_WIN32_WINNT and WINVER 0x0501): the headers
hide what needs a later Windows. Imports by ordinal carry no name to check
and are listed, not judged.

    check_pe_floor.py BINARY OBJDUMP CXX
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
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    binary, objdump, cxx = sys.argv[1:]
    entries = imports(binary, objdump)
    if not entries:
        print(f"FAIL: no imports found in {binary}")
        return 1
    judged = [(lib, name) for lib, name, _ in entries if name and lib not in ACCEPTED_LIBRARIES]
    for lib, name, ordinal in entries:
        if name is None:
            print(f"note: {lib} ordinal {ordinal} is imported by ordinal")
    missing = set(undeclared([name for _, name in judged], cxx))
    for lib, name in judged:
        if name in missing:
            print(f"FAIL: {os.path.basename(binary)} imports {name} from {lib}, "
                  "which the headers for Windows XP do not declare")
    if missing:
        return 1
    print(f"ok: {os.path.basename(binary)} imports {len(judged)} functions, all declared for Windows XP")
    return 0


if __name__ == "__main__":
    sys.exit(main())
