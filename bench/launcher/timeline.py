#!/usr/bin/env python3
"""Runs the launcher and stamps each log record as it appears.

timeline.py LOG RECORD -- COMMAND...

Polls the log (from its size at the start) and the stand-in's record file
every few milliseconds, then prints the time from the start to the
stand-in's start and the share of each step. The log's own stamps have
one-second resolution, so the times are taken here.
"""
import os
import subprocess
import sys
import time

MARKS = [
    ("start-up", "Creazione file temporaneo"),
    ("step 0: work directory, vm.zip written", "Unzip di "),
    ("step 0: runtime archive extracted", "All files extracted OK"),
    ("step 1: setup.zip written and extracted", "All files extracted OK"),
    ("step 2: manifest version", "Versione programma setup java"),
    ("steps 3-4: to the process start", "Comando lanciato:"),
]


def main():
    sep = sys.argv.index("--")
    log, record = sys.argv[1], sys.argv[2]
    command = sys.argv[sep + 1:]
    offset = os.path.getsize(log) if os.path.exists(log) else 0
    text = ""
    seen = []  # (time, line)
    start = time.monotonic()
    proc = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    standin = None
    while True:
        now = time.monotonic() - start
        if os.path.exists(log):
            with open(log, "rb") as f:
                f.seek(offset)
                chunk = f.read().decode("latin-1")
            offset += len(chunk.encode("latin-1"))
            text += chunk
            while "\n" in text:
                line, text = text.split("\n", 1)
                seen.append((now, line))
        if standin is None and os.path.exists(record):
            standin = now
        if proc.poll() is not None and standin is not None:
            break
        if proc.poll() is not None and now > 5 + (seen[-1][0] if seen else 0):
            break
        time.sleep(0.005)
    end = time.monotonic() - start
    if standin is None:
        print("the stand-in did not start; log records of the run:")
        for _, line in seen:
            print("  " + line.rstrip())
        return 1
    marks = []
    i = 0
    for name, needle in MARKS:
        while i < len(seen) and needle not in seen[i][1]:
            i += 1
        if i == len(seen):
            print("record not found: " + needle)
            return 1
        marks.append((name, seen[i][0]))
        i += 1
    print("start to stand-in start: %.2f s (launcher ended after %.2f s)" % (standin, end))
    previous = 0.0
    for name, t in marks:
        print("  %-42s %6.2f s  %5.1f %%" % (name, t - previous, 100 * (t - previous) / standin))
        previous = t
    print("  %-42s %6.2f s  %5.1f %%" % ("process start to the stand-in's record", standin - previous,
                                          100 * (standin - previous) / standin))
    return 0


if __name__ == "__main__":
    sys.exit(main())
