#!/usr/bin/env python3
"""Extraction benchmark of the unzip kit's driver against `unzip -q -o` and
`bsdtar -xf`, one after the other in each round, into the same file system.

The archive is the installed OpenJDK 17 tree and /usr/include, zipped once
with Debian's zip and kept in the work folder. Prints the median wall time of
each tool, the kit's ratios to the two others and its peak resident memory.

  run.py [--kit PATH] [--work DIR] [--rounds N] [--smoke]

--smoke zips a small tree and runs one round (a check that the script works).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SOURCES = ["/usr/lib/jvm/java-17-openjdk-amd64", "/usr/include"]
TARGET_UNZIP = 0.55
TARGET_BSDTAR = 0.85
TARGET_RSS_KB = 8 * 1024


def run(cmd, work):
    """Wall seconds and peak resident memory (KB) of one command. GNU time
    reports the memory: a child of this interpreter would count the
    interpreter's pages it was forked with."""
    report = os.path.join(work, "time.txt")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"{cmd[0]} failed with {proc.returncode}: {proc.stderr.decode(errors='replace')[:500]}")
    with open(report) as f:
        peak = int(f.read().split()[-1])
    return wall, peak


def tree_facts(root):
    files = size = 0
    for base, _, names in os.walk(root):
        for n in names:
            p = os.path.join(base, n)
            if os.path.isfile(p) and not os.path.islink(p):
                files += 1
                size += os.path.getsize(p)
    return files, size


def make_archive(work, smoke):
    archive = os.path.join(work, "smoke.zip" if smoke else "workload.zip")
    if os.path.exists(archive):
        return archive
    sources = [os.path.join(ROOT, "launcher")] if smoke else SOURCES
    tmp = archive + ".part"
    if os.path.exists(tmp):
        os.remove(tmp)
    # zip follows symbolic links; a dangling one only draws a warning (code 18).
    code = subprocess.call(["zip", "-r", "-q", tmp] + sources, stderr=subprocess.DEVNULL)
    if code not in (0, 18):
        sys.exit(f"zip failed with {code}")
    os.rename(tmp, archive)
    return archive


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kit", default=os.path.join(ROOT, "build/host/launcher/zipkit/zipkit"))
    ap.add_argument("--work", default=os.path.join(ROOT, "build/bench-zipkit"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--smoke", action="store_true")
    args = ap.parse_args()
    rounds = 1 if args.smoke else args.rounds
    os.makedirs(args.work, exist_ok=True)
    archive = make_archive(args.work, args.smoke)
    out = os.path.join(args.work, "out")

    tools = {
        "kit": lambda: [args.kit, "extract", archive, out],
        "unzip": lambda: ["unzip", "-q", "-o", archive, "-d", out],
        "bsdtar": lambda: ["bsdtar", "-xf", archive, "-C", out],
    }
    times = {name: [] for name in tools}
    rss = {name: 0 for name in tools}
    facts = {}
    order = list(tools)
    for r in range(rounds):
        for name in order[r % 3:] + order[:r % 3]:
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            subprocess.call(["sync"])
            wall, peak = run(tools[name](), args.work)
            times[name].append(wall)
            rss[name] = max(rss[name], peak)
            if r == 0:
                facts[name] = tree_facts(out)
    shutil.rmtree(out, ignore_errors=True)

    if facts["kit"] != facts["bsdtar"] or facts["kit"] != facts["unzip"]:
        sys.exit(f"the tools wrote different trees (files, bytes): {facts}")
    files, size = facts["kit"]
    print(f"archive: {os.path.getsize(archive) / 1e6:.1f} MB compressed, {files} files, "
          f"{size / 1e6:.1f} MB unpacked; {rounds} round(s)")
    med = {name: statistics.median(t) for name, t in times.items()}
    for name in tools:
        print(f"{name:7s} median {med[name]:7.3f} s  peak RSS {rss[name] / 1024:6.1f} MB")
    r_unzip = med["kit"] / med["unzip"]
    r_bsdtar = med["kit"] / med["bsdtar"]
    print(f"kit/unzip  = {r_unzip:.3f} (target <= {TARGET_UNZIP})")
    print(f"kit/bsdtar = {r_bsdtar:.3f} (target <= {TARGET_BSDTAR})")
    print(f"kit peak RSS = {rss['kit'] / 1024:.1f} MB (target < {TARGET_RSS_KB // 1024} MB)")
    met = r_unzip <= TARGET_UNZIP and r_bsdtar <= TARGET_BSDTAR and rss["kit"] < TARGET_RSS_KB
    print("targets met" if met else "targets missed")
    return 0 if met or args.smoke else 1


if __name__ == "__main__":
    sys.exit(main())
