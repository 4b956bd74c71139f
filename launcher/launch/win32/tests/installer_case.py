#!/usr/bin/env python3
"""Runs installer.exe under Wine from start to end with the stand-in javaw.exe
and checks one case: the records it adds to installer.log, the boxes it
shows, the work directory it leaves and what the stand-in was started with.

installer_case.py CASE --wine-run W --installer EXE --swap TOOL
                  --clicker BOXCLICKER --runtime VM.ZIP --setup SETUP.ZIP
                  --scratch DIR

Every case ends with exit code 0. The log is shared by every run in the
prefix, so only the records after its size at the start are read (the tests
hold a lock against each other). A case that needs what the machine does
not allow ends with SKIP_CODE.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

PREFIX = re.compile(rb"\d\d/\d\d/\d\d \d\d:\d\d:\d\d ")
SKIP_CODE = 77
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)
    return condition


def wine(args, run, **kw):
    return subprocess.run([args.wine_run] + run, **kw)


def win_path(args, unix):
    out = wine(args, ["winepath", "-w", unix], capture_output=True, text=True).stdout
    return out.strip()


def unix_path(args, windows):
    out = wine(args, ["winepath", "-u", windows], capture_output=True, text=True).stdout
    return out.strip()


def log_file():
    # The prefix that scripts/wine-run.sh uses.
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine-installer")
    return os.path.join(prefix, "drive_c", "windows", "installer.log")


def records_since(offset):
    with open(log_file(), "rb") as f:
        f.seek(offset)
        data = f.read()
    starts = [m.start() for m in PREFIX.finditer(data)]
    out = []
    for i, s in enumerate(starts):
        end = starts[i + 1] if i + 1 < len(starts) else len(data)
        out.append(data[s + 18:end].decode("latin-1"))
    return out


def zip_of(path, members):
    """A ZIP at path with members {name: bytes}."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in members.items():
            z.writestr(name, data)
    return path


def setup_with_manifest(args, path, manifest):
    """The demo setup archive with setup.jar's manifest replaced."""
    jar = os.path.join(args.scratch, "setup.jar")
    with zipfile.ZipFile(args.setup) as src, zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as dst:
        for info in src.infolist():
            data = src.read(info.filename)
            if info.filename == "setup.jar":
                with zipfile.ZipFile(jar, "w", zipfile.ZIP_DEFLATED) as j:
                    j.writestr("META-INF/MANIFEST.MF", manifest)
                    j.writestr("installer.class", b"\xca\xfe\xba\xbe")
                with open(jar, "rb") as f:
                    data = f.read()
            dst.writestr(info, data)
    return path


def variant(args, swaps):
    """A copy of installer.exe with the given "ZIP" resources replaced."""
    if not swaps:
        return args.installer
    exe = os.path.join(args.scratch, "installer.exe")
    r = wine(args, [args.swap, args.installer, exe] + ["%d=%s" % (i, p) for i, p in swaps.items()])
    if r.returncode != 0:
        sys.exit("payload_swap failed")
    return exe


def mount_small_temp(path, size):
    """A tmpfs of `size` bytes at path; None when this machine allows none."""
    if os.geteuid() != 0:
        return "mounting needs root"
    os.makedirs(path, exist_ok=True)
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=1777" % size, "installer-small-temp", path],
                       capture_output=True, text=True)
    if r.returncode != 0:
        os.rmdir(path)
        return "mount refused: " + r.stderr.strip()
    return None


def unmount(path):
    if subprocess.run(["umount", path], capture_output=True).returncode != 0:
        subprocess.run(["umount", "-l", path], capture_output=True)
    try:
        os.rmdir(path)
    except OSError:
        pass


CASES = {
    # name: options, environment, resource swaps (made below), boxes
    "normal": {},
    "loglevel": {"options": ["--loglevel=debug"]},
    "repository": {"options": ["--repository=x"]},
    "proxy-address": {"options": ["--proxy=proxy.lan:3128"]},
    "proxy-credentials": {"options": ["--proxy=bob:s3cret@proxy.lan:3128"], "password": "s3cret"},
    "proxy-quote": {"options": ['--proxy=bob:pa"ss@proxy.lan:3128'], "password": 'pa"ss'},
    "proxy-backslash": {"options": ["--proxy=bob:ends\\@proxy.lan:3128"], "password": "ends\\"},
    "java-fails": {"env": {"STANDIN_EXIT_CODE": "3"}},
    # The setup program broadcasts with SendMessageA, which waits for every
    # top-level window, the launcher's hidden main window included; the
    # stand-in gives up after its limit and ends with 99.
    "broadcast-fontchange": {"env": {"STANDIN_BROADCAST": "fontchange", "STANDIN_BROADCAST_LIMIT_MS": "60000"}},
    "broadcast-environment": {"env": {"STANDIN_BROADCAST": "environment", "STANDIN_BROADCAST_LIMIT_MS": "60000"}},
    "javaw-missing": {},
    "manifest-without-version": {"boxes": [["Errore=OK"]]},
    "long-version": {},
    "cancel-runtime": {"boxes": [["Decompressione files=CANCEL"], ["Richiesta interruzione=YES", "Fine=OK"]]},
    # The temporary folder on a file system of 40 KB, less than the runtime
    # archive: the archive is not written and the run ends with the unzip
    # error box.
    "temp-drive-full": {"boxes": [["Errore=OK"]], "temp_bytes": 40 * 1024},
    # Options within their own fields whose command line exceeds 511 characters.
    "command-line-too-long": {"options": ["--repository=" + "r" * 250,
                                          "--proxy=%s:%s@%s:1" % ("u" * 100, "p" * 100, "h" * 100)],
                              "password": "p" * 100},
}

BASE = " -Dsetup.online=SI"
TAIL = " -cp setup.jar installer"
EXPECTED_PARAMETERS = {
    "normal": BASE + TAIL,
    "loglevel": BASE + " -Dsetup.loglevel=debug" + TAIL,
    "repository": BASE + " -Dsetup.loglevel=INFO -Dsetup.tree=x" + TAIL,
    "proxy-address": BASE + " -Dhttp.proxyHost=proxy.lan -Dhttp.proxyPort=3128 -Dsetup.loglevel=INFO" + TAIL,
}
MASKED_CREDENTIALS = (BASE + ' "-Dhttp.proxyUser=bob" "-Dhttp.proxyPassword=********"'
                      " -Dhttp.proxyHost=proxy.lan -Dhttp.proxyPort=3128 -Dsetup.loglevel=INFO" + TAIL)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=sorted(CASES))
    for name in ("wine-run", "installer", "swap", "clicker", "runtime", "setup", "scratch"):
        p.add_argument("--" + name, required=True)
    args = p.parse_args()
    case = CASES[args.case]
    shutil.rmtree(args.scratch, ignore_errors=True)
    os.makedirs(args.scratch)
    if "temp_bytes" not in case:
        return run_case(args, case, None)
    temp = os.path.join(args.scratch, "small-temp")
    refused = mount_small_temp(temp, case["temp_bytes"])
    if refused:
        print("SKIP: no small file system for the temporary folder (%s)" % refused)
        return SKIP_CODE
    try:
        return run_case(args, case, temp)
    finally:
        unmount(temp)


def run_case(args, case, temp):
    """One run; with `temp`, TEMP and TMP of the launcher name that folder."""
    swaps = {}
    if args.case == "javaw-missing":
        swaps[130] = zip_of(os.path.join(args.scratch, "vm.zip"), {"bin/readme.txt": b"no javaw here\r\n"})
    if args.case == "manifest-without-version":
        swaps[135] = setup_with_manifest(args, os.path.join(args.scratch, "setup.zip"),
                                         "Manifest-Version: 1.0\r\nMain-Class: installer\r\n")
    if args.case == "long-version":
        swaps[135] = setup_with_manifest(args, os.path.join(args.scratch, "setup.zip"),
                                         "Manifest-Version: 1.0\r\nVersione-setup-hr: 2026.12.18-rc1\r\n")
    if args.case == "cancel-runtime":
        # Enough members that the job is still running when the box is answered.
        with zipfile.ZipFile(args.runtime) as demo:
            members = {i.filename: demo.read(i.filename) for i in demo.infolist() if not i.is_dir()}
        for i in range(4000):
            members["lib/filler/f%04d.txt" % i] = b"x" * 200
        swaps[130] = zip_of(os.path.join(args.scratch, "vm.zip"), members)
    exe = variant(args, swaps)

    record = os.path.join(args.scratch, "standin-record.txt")
    env = dict(os.environ)
    env["STANDIN_RECORD_FILE"] = win_path(args, record)
    env.update(case.get("env", {}))
    offset = os.path.getsize(log_file()) if os.path.exists(log_file()) else 0

    clickers = []
    for i, boxes in enumerate(case.get("boxes", [])):
        # The clicker writes the box texts in the ANSI code page.
        out = open(os.path.join(args.scratch, "clicks%d.txt" % i), "w+", encoding="cp1252", errors="replace")
        clickers.append((subprocess.Popen([args.wine_run, args.clicker, "--timeout-ms", "60000"] + boxes,
                                          stdout=out), out))
    command = [args.wine_run, exe] + case.get("options", [])
    if temp:
        # Wine takes no TEMP or TMP from this environment: cmd sets them for
        # the launcher and answers its exit code.
        t = win_path(args, temp)
        command = [args.wine_run, "cmd", "/c", "set TEMP=%s&& set TMP=%s&& %s" % (t, t, win_path(args, exe))]
    run = subprocess.run(command, env=env, timeout=240)
    check(run.returncode == 0, "exit code %d, expected 0" % run.returncode)
    clicks = []
    for proc, out in clickers:
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        check(proc.returncode == 0, "box clicker ended with %s" % proc.returncode)
        out.seek(0)
        clicks.append(out.read().replace("\r", ""))

    records = records_since(offset)
    work = None
    for r in records:
        m = re.match(r"Creazione directory temporanea (.*)\r\n$", r)
        if m:
            work = m.group(1)
    standin = open(record, encoding="latin-1").read() if os.path.exists(record) else None

    def index(text, start=0):
        for i in range(start, len(records)):
            if records[i] == text or (text.endswith("*") and records[i].startswith(text[:-1])):
                return i
        return -1

    try:
        if not check(work is not None, "no work directory record"):
            return report(records)
        work_unix = unix_path(args, work)
        name = work.rsplit("\\", 1)[-1]
        check(re.fullmatch(r"NEW[0-9A-Fa-f]+\.tmp", name) is not None, "work directory named " + name)
        jre = work + "\\jre"
        order = ["Creazione file temporaneo *", "Cancellazione file temporaneo *",
                 "Creazione directory temporanea %s\r\n" % work, "Directory %s creata\r\n" % jre,
                 "Unzip di %s\\vm.zip in %s.\r\n" % (work, jre)]
        if args.case == "cancel-runtime":
            order += ["Abort utente\r\n"]
        elif args.case != "temp-drive-full":
            order += ["All files extracted OK\r\n", "Unzip di %s\\setup.zip in %s.\r\n" % (work, work),
                      "All files extracted OK\r\n"]
        at = 0
        for text in order:
            found = index(text, at)
            if not check(found >= 0, "record %r missing or out of order" % text):
                break
            at = found + 1

        if args.case == "temp-drive-full":
            check(os.path.getsize(args.runtime) > case["temp_bytes"], "the runtime archive fits the small drive")
            made = index("Directory %s creata\r\n" % jre)
            if check(made >= 0, "no jre folder record"):
                full = re.compile(r"CreateFileMapping fallita con errore 112: .*\r\n", re.S)
                tail = records[made + 1:]
                check(len(tail) == 4 and full.fullmatch(tail[0]) is not None and tail[1:] == [
                    "Unzip di %s\\vm.zip in %s.\r\n" % (work, jre), "Ci siamo si o no?\r\n", "Archive not found\r\n"],
                    "records after the jre folder %r" % tail)
            text = "Errori durante unzip. Consultare il file di log C:\\windows\\installer.log per ulteriori dettagli."
            check(clicks == ["caption: Errore\ntext: %s\nbutton: OK\n" % text], "boxes: %r" % clicks)
            vm = os.path.join(work_unix, "vm.zip")
            check(os.path.isfile(vm) and os.path.getsize(vm) == 0, "vm.zip is not left empty")
            check(not os.path.exists(os.path.join(work_unix, "setup.zip")), "setup.zip written")
            check(standin is None, "Java program started")
            return report(records)

        if args.case == "cancel-runtime":
            check(index("Unzip di %s\\setup.zip in %s.\r\n" % (work, work)) < 0, "setup archive extracted")
            check(len(clicks) == 2 and "caption: Fine\ntext: Unzipping terminato dall'utente.\n" in clicks[1],
                  "no 'Fine' box: %r" % clicks)
            check(os.path.isdir(os.path.join(work_unix, "jre")), "jre folder removed")
            check(not os.path.exists(os.path.join(work_unix, "setup.zip")), "setup.zip written")
            check(standin is None, "Java program started")
            return report(records)

        if args.case == "manifest-without-version":
            text = "Errore interno: Manifest file senza riferimenti alla versione."
            check(index(text + " \r\n") >= 0, "no manifest record")
            check(clicks == ["caption: Errore\ntext: %s\nbutton: OK\n" % text], "box: %r" % clicks)
            check(index("Comando lanciato:\r\n") < 0 and standin is None, "Java program launched")
            return report(records)

        # A longer value is only logged, so it is cut at the 9-character field.
        version = "2026.12.1" if args.case == "long-version" else "1.0.6"
        check(index("Versione programma setup java = %s \r\n" % version) >= 0, "no version record " + version)
        with zipfile.ZipFile(args.setup) as z:
            setup_members = [] if 135 in swaps else z.namelist()
        for f in ["vm.zip", "jre", "setup.zip", "setup.jar"] + setup_members:
            check(os.path.exists(os.path.join(work_unix, f)), f + " missing in the work directory")
        check(os.path.isfile(os.path.join(work_unix, "jre", "bin", "javaw.exe")) or args.case == "javaw-missing",
              "jre\\bin\\javaw.exe missing")

        exe_text = '"%s\\jre\\bin\\javaw.exe"' % work
        if args.case == "command-line-too-long":
            params = (BASE + ' "-Dhttp.proxyUser=%s" "-Dhttp.proxyPassword=********" -Dhttp.proxyHost=%s'
                      " -Dhttp.proxyPort=1 -Dsetup.loglevel=INFO -Dsetup.tree=%s" % ("u" * 100, "h" * 100, "r" * 250)
                      + TAIL)
            refusal = re.compile(r"Errore: linea di comando di \d+ caratteri per %s, oltre i 511 ammessi\r\n"
                                 % re.escape(exe_text))
            refused = next((i for i, r in enumerate(records) if refusal.fullmatch(r)), -1)
            check(refused >= 0, "no refusal record")
            check(records[refused + 1:refused + 3] == [
                "Errore nel lancio di %s con parametri:%s\r\n" % (exe_text, params), "Errore ritornato: 1\r\n"],
                "failure records %r" % records[refused + 1:refused + 3])
            check(index("Comando lanciato:\r\n") < 0, "the command line was logged as launched")
            check(standin is None, "the Java program was started")
            check(all(case["password"] not in r for r in records), "password in the log")
            return report(records)

        launched = index("Comando lanciato:\r\n")
        if not check(launched >= 0 and launched + 2 < len(records), "no launch records"):
            return report(records)
        shown_line = records[launched + 1]
        check(records[launched + 2] == "\r\n", "command-line record not followed by a bare line end")
        password = case.get("password")
        if password is not None:
            params = MASKED_CREDENTIALS
            check(all(password not in r for r in records), "password in the log")
        else:
            params = EXPECTED_PARAMETERS.get(args.case, BASE + TAIL)
        check(shown_line == exe_text + " " + params, "command line record %r" % shown_line)
        tail = records[launched + 3:]

        if args.case in ("java-fails", "javaw-missing"):
            code = 3 if args.case == "java-fails" else 1
            check(tail[:2] == ["Errore nel lancio di %s con parametri:%s\r\n" % (exe_text, params),
                               "Errore ritornato: %d\r\n" % code], "failure records %r" % tail[:2])
            check((standin is not None) == (args.case == "java-fails"), "stand-in record")
            return report(records)

        check(tail[:1] == ["Lancio di %s con parametri %s riuscito.\r\n" % (exe_text, params)],
              "success record %r" % tail[:1])
        if check(standin is not None, "the stand-in did not record"):
            lines = dict(l.split(": ", 1) for l in standin.splitlines() if ": " in l)
            real = params if password is None else params.replace(
                '"-Dhttp.proxyPassword=********"', '"-Dhttp.proxyPassword=%s"' % password.replace(
                    "\\", "\\\\").replace('"', '\\"'))
            check(lines.get("command line") == exe_text + " " + real, "stand-in command line %r" %
                  lines.get("command line"))
            check(lines.get("current directory") == work, "stand-in current directory %r" %
                  lines.get("current directory"))
            if args.case.startswith("broadcast-"):
                took = lines.get("broadcast", "")
                check(took.isdigit() and int(took) < 20000, "the broadcast took %r ms" % took)
            else:
                check("broadcast" not in lines, "the stand-in broadcast")
            if password is not None:
                check(lines.get("argv[3]") == "-Dhttp.proxyPassword=" + password, "password arrived as %r" %
                      lines.get("argv[3]"))
        return report(records)
    finally:
        if work:
            shutil.rmtree(unix_path(args, work), ignore_errors=True)


def report(records):
    if failures:
        print("records of the run:")
        for r in records:
            print("  " + repr(r))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
