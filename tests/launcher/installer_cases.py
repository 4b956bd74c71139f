#!/usr/bin/env python3
"""Runs installer.exe (or its test build with fakes) once under Wine and
checks what it shows, logs and answers. One case per call:

    installer_cases.py CASE --wine W --installer EXE --seam EXE --clicker EXE

Texts that are the launcher's own are compared byte for byte; parts that
Wine makes (directories, system messages, version facts) by their shape.
The cases use the fixed files of the prefix's Windows directory
(installer.log, prova.txt) and c:\\xphome.txt: they remove them before and
after, and must not run in parallel with each other.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

PREFIX = re.compile(rb"\d\d/\d\d/\d\d \d\d:\d\d:\d\d ")
CRLF = "\r\n"
USAGE_TAIL = ("          --loglevel=info|debug livello di log\r\n"
              "          --proxy=utente:password@hostname:porta oppure hostname:porta\r\n")
USAGE_A = "Utilizzo: installer.exe [opzioni]\r\n" + USAGE_TAIL
USAGE_B = "Utilizzo: installer.exe  [opzioni]\r\n" + USAGE_TAIL
WINDIR = "C:\\windows"
LAUNCHED = re.compile(r'Lancio di ".*\\jre\\bin\\javaw\.exe" con parametri .* riuscito\.\r\n')


class CaseFailed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)


def records_of(data):
    """Splits log bytes into the texts of its records (prefix removed)."""
    starts = list(PREFIX.finditer(data))
    check(data == b"" or (starts and starts[0].start() == 0), "log does not start with a record prefix")
    texts = []
    for i, m in enumerate(starts):
        end = starts[i + 1].start() if i + 1 < len(starts) else len(data)
        texts.append(data[m.end():end].decode("cp1252"))
    return texts


def expect_records(actual, expected):
    """expected: exact texts, or compiled regexes for Wine's parts."""
    for i, want in enumerate(expected):
        check(i < len(actual), "record %d missing; log has %d records: %r" % (i, len(actual), actual))
        got = actual[i]
        if isinstance(want, str):
            check(got == want, "record %d is %r, expected %r" % (i, got, want))
        else:
            check(want.fullmatch(got) is not None, "record %d is %r, expected the form %r" % (i, got, want.pattern))
    rest = actual[len(expected):]
    if rest and rest[0].startswith("Creazione file temporaneo "):
        # Past the gates the step sequencer runs to the Java launch; its
        # records are checked by the sequencer's own cases.
        check(LAUNCHED.fullmatch(rest[-1]) is not None, "the run after start-up did not end with the launch: %r" % rest)
        return
    check(not rest, "%d records more than expected: %r" % (len(rest), rest))


def windows_path(unix_path):
    return "Z:" + os.path.abspath(unix_path).replace("/", "\\")


class Run:
    def __init__(self, rc, stdout, boxes):
        self.rc, self.stdout, self.boxes = rc, stdout, boxes


class Harness:
    def __init__(self, args, prefix=None):
        self.args = args
        self.prefix = prefix or os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine-installer"))
        self.windir = os.path.join(self.prefix, "drive_c", "windows")
        self.xphome = os.path.join(self.prefix, "drive_c", "xphome.txt")
        self.work = tempfile.mkdtemp(prefix="installer_case_")
        self.temp_dirs = set()

    def env(self, fakes):
        env = dict(os.environ)
        env["WINEPREFIX"] = self.prefix
        env.pop("INSTALLER_SEAM_FAKES", None)
        if fakes:
            env["INSTALLER_SEAM_FAKES"] = ",".join(fakes)
        return env

    def unix_of(self, path):
        """Maps a C: or Z: path of a record to this machine's file."""
        drive, rest = path[:2].upper(), [p for p in path[2:].split("\\") if p]
        root = os.path.join(self.prefix, "drive_c") if drive == "C:" else "/"
        return os.path.join(root, *rest)

    def fixed_files(self):
        files = [os.path.join(self.windir, "installer.log"), os.path.join(self.windir, "prova.txt"), self.xphome]
        users = os.path.join(self.prefix, "drive_c", "users")
        if os.path.isdir(users):
            for user in os.listdir(users):
                for name in ("installer.log", "prova.txt"):
                    files.append(os.path.join(users, user, "Temp", name))
        return files

    def clean(self):
        for path in self.fixed_files():
            if os.path.lexists(path):
                os.remove(path)

    def close(self):
        self.clean()
        shutil.rmtree(self.work, ignore_errors=True)

    def run(self, args=(), fakes=(), boxes=(), seam=False):
        """Runs the program; boxes: (caption, button) pairs that must come."""
        exe = self.args.seam if seam or fakes else self.args.installer
        out_path = os.path.join(self.work, "stdout.txt")
        clicks_path = os.path.join(self.work, "clicks.txt")
        clicker = None
        with open(clicks_path, "wb") as clicks:
            if boxes:
                clicker = subprocess.Popen(
                    [self.args.wine, self.args.clicker, "--timeout-ms", "30000"] + ["%s=%s" % b for b in boxes],
                    env=self.env(()), stdin=subprocess.DEVNULL, stdout=clicks, stderr=subprocess.DEVNULL)
            with open(out_path, "wb") as out:
                try:
                    rc = subprocess.run([self.args.wine, exe] + list(args), env=self.env(fakes), cwd=self.work,
                                        stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL,
                                        timeout=90).returncode
                except subprocess.TimeoutExpired:
                    if clicker:
                        clicker.kill()
                    raise CaseFailed("the program did not end (an unanswered box?)")
            if clicker:
                clicker_rc = clicker.wait(timeout=60)
        answered = []
        if clicker:
            text = open(clicks_path, "rb").read().decode("cp1252").replace("\r", "")
            lines = text.split("\n")
            for i in range(0, len(lines) - 2, 3):
                check(lines[i].startswith("caption: ") and lines[i + 1].startswith("text: "),
                      "clicker output: %r" % text)
                answered.append((lines[i][9:], lines[i + 1][6:].replace("\\n", "\n")))
            check(clicker_rc == 0, "not every box came: answered %r" % answered)
        return Run(rc, open(out_path, "rb").read(), answered)

    def log(self, path=None):
        path = path or os.path.join(self.windir, "installer.log")
        check(os.path.exists(path), "no log at %s" % path)
        with open(path, "rb") as f:
            return records_of(f.read())


def shown(text):
    """A text as the box clicker reports it."""
    return text.replace(CRLF, "\n")


def opening(log_path=WINDIR + "\\installer.log", banner="installer"):
    return ["Lancio programma %s - versione 01006\r\n" % banner, "File di log = %s \r\n" % log_path,
            "Windows directory=%s\r\n" % WINDIR]


def environment(h, parameters=""):
    cwd = windows_path(h.work)
    temp = re.compile(r"Directory temporanea dell'utente corrente \((short|long)\) = C:\\users\\[^\\]+\\Temp\\\r\n")
    return [
        re.compile(r"Argomento 0 linea di comando = .*installer(_seam_test)?\.exe\r\n"),
        "Directory di lancio (short)= %s\r\n" % cwd,
        "Directory di lancio (long)= %s\r\n" % cwd,
        temp, temp,
        "Percorso completo del programma lanciato=%s\r\n" % windows_path(os.path.dirname(h.args.installer)),
        "Parametri da linea di comando: %s\r\n" % parameters,
    ]


def version_records(major=r"\d+", minor=r"\d+", name=r".+"):
    return [re.compile(r"dwMajorVersion = %s\r\n" % major), re.compile(r"dwMinorVersion = %s\r\n" % minor),
            re.compile(r"szCSDVersion = .*\r\n"), re.compile(r"dwBuildNumber = \d+\r\n"),
            re.compile(r"dwPlatformId = 2\r\n"), re.compile(r"wProductType = \d+\r\n"),
            re.compile(r"wSuiteMask = \d+\r\n"), re.compile(r"Nome sistema operativo: %s\r\n" % name)]


def account_and_parent(user=r".+"):
    return [re.compile(r"Utente corrente=%s\r\n" % user), "Reperimento processo padre...\r\n",
            re.compile(r"Processo padre = .*\r\n")]


def seam_environment(h, parameters=""):
    records = environment(h, parameters)
    records[5] = "Percorso completo del programma lanciato=%s\r\n" % windows_path(os.path.dirname(h.args.seam))
    return records


# ---------------------------------------------------------------- cases


def case_normal_run(h):
    r = h.run()
    check(r.rc == 0, "exit code %d" % r.rc)
    expect_records(h.log(), opening() + environment(h) + version_records() + account_and_parent())
    check(not os.path.exists(os.path.join(h.windir, "prova.txt")), "the probe file was left behind")


def case_options_and_proxy(h):
    args = ["--loglevel=debug", "--repository=C:\\albero", "--proxy=mario:segreto@proxy.local:8080"]
    r = h.run(args)
    check(r.rc == 0, "exit code %d" % r.rc)
    masked = "--loglevel=debug --repository=C:\\albero --proxy=mario:********@proxy.local:8080"
    expect_records(h.log(), opening() + environment(h, masked) + [
        "Argomento numero 1=--loglevel=debug\r\n", "Argomento numero 2=--repository=C:\\albero\r\n",
        "Argomento numero 3=--proxy=mario:********@proxy.local:8080\r\n"] + version_records() + account_and_parent())
    raw = open(os.path.join(h.windir, "installer.log"), "rb").read()
    check(b"segreto" not in raw, "the proxy password is in the log")


def case_proxy_password_before_option(h):
    """The parse takes the proxy value from the 9th character wherever
    "--proxy=" stands; the log masks the password of that value."""
    args = ["XXXXXXXXuser:Pw9segreto@h--proxy=:80", "XXXXXXXXu:Pw9 altro@h--proxy=:80", "--bogus"]
    r = h.run(args, boxes=[("Informazioni", "OK")])
    check(r.rc == 0, "exit code %d" % r.rc)
    check(r.boxes == [("Informazioni", shown(USAGE_A))], "boxes %r" % r.boxes)
    # In the raw command line a "--proxy=" value runs to the end of the line:
    # from the ":" after the first one to the next "@" all is masked.
    expect_records(h.log(), opening() + environment(
        h, 'XXXXXXXXuser:********@h--proxy=:********@h--proxy=:80" --bogus') + [
        "Argomento numero 1=XXXXXXXXuser:********@h--proxy=:80\r\n",
        "Argomento numero 2=XXXXXXXXu:********@h--proxy=:80\r\n",
        "Argomento numero 3=--bogus\r\n"])
    raw = open(os.path.join(h.windir, "installer.log"), "rb").read()
    check(b"Pw9" not in raw, "the proxy password is in the log")


def case_prova_txt_skips_windows_dir(h):
    prova = os.path.join(h.windir, "prova.txt")
    with open(prova, "wb") as f:
        f.write(b"dati esistenti")
    r = h.run()
    check(r.rc == 0, "exit code %d" % r.rc)
    check(not os.path.exists(os.path.join(h.windir, "installer.log")), "the log went to the Windows directory")
    log_path = windows_path(h.work) + "\\installer.log"
    expect_records(h.log(os.path.join(h.work, "installer.log")),
                   opening(log_path) + environment(h) + version_records() + account_and_parent())
    check(open(prova, "rb").read() == b"dati esistentitesto di prova", "prova.txt holds %r" % open(prova, "rb").read())


def case_only_temp_writable(h):
    r = h.run(fakes=["probe_fails_windows", "probe_fails_current"])
    check(r.rc == 0, "exit code %d" % r.rc)
    check(not os.path.exists(os.path.join(h.windir, "installer.log")), "the log went to the Windows directory")
    check(not os.path.exists(os.path.join(h.work, "installer.log")), "the log went to the current directory")
    users = os.path.join(h.prefix, "drive_c", "users")
    logs = [os.path.join(users, u, "Temp", "installer.log") for u in os.listdir(users)]
    logs = [p for p in logs if os.path.exists(p)]
    check(len(logs) == 1, "no log in the temporary directory")
    records = h.log(logs[0])
    check(len(records) > 1, "log %r" % records)
    m = re.fullmatch(r"File di log = (C:\\users\\[^\\]+\\Temp\\)\\installer\.log \r\n", records[1])
    check(m is not None, "the log path %r has no doubled backslash" % records[1])
    expect_records(records, opening(m.group(1) + "\\installer.log", "brimholt") + seam_environment(h) +
                   version_records() + account_and_parent())


def case_usage_a(h):
    r = h.run(["--help", "--bogus", "--loglevel=debug"], boxes=[("Informazioni", "OK")])
    check(r.rc == 0, "exit code %d" % r.rc)
    check(r.boxes == [("Informazioni", shown(USAGE_A))], "boxes %r" % r.boxes)
    expect_records(h.log(), opening() + environment(h, "--help --bogus --loglevel=debug") + [
        "Argomento numero 1=--help\r\n", "Argomento numero 2=--bogus\r\n"])


def case_usage_b(h):
    r = h.run(["--help"], boxes=[("Informazioni", "OK")])
    check(r.rc == 0, "exit code %d" % r.rc)
    check(r.boxes == [("Informazioni", shown(USAGE_B))], "boxes %r" % r.boxes)
    expect_records(h.log(), opening() + environment(h, "--help") + ["Argomento numero 1=--help\r\n"])


def admin_refused(h, fake, code):
    r = h.run(fakes=[fake], boxes=[("Errore", "OK")])
    check(r.rc == code, "exit code %d, expected %d" % (r.rc, code))
    check(len(r.boxes) == 1, "boxes %r" % r.boxes)
    m = re.fullmatch(r"L'utente corrente \((.+)\) non fa parte del gruppo Administrators\. Impossibile proseguire\.",
                     r.boxes[0][1])
    check(m is not None, "box text %r" % r.boxes[0][1])
    expect_records(h.log(), opening() + seam_environment(h) + version_records() + [
        r.boxes[0][1] + CRLF, "Termine programma con valore = %d \r\n" % code])


def case_admin_refused_plain_user(h):
    admin_refused(h, "user_plain", 9)


def case_admin_refused_guest(h):
    admin_refused(h, "user_guest", 10)


def case_admin_unknown_level_passes(h):
    r = h.run(fakes=["user_other_level"])
    check(r.rc == 0, "exit code %d" % r.rc)
    expect_records(h.log(), opening() + seam_environment(h) + version_records() + account_and_parent())


def case_empty_user_name_passes(h):
    r = h.run(fakes=["user_name_fails"])
    check(r.rc == 0, "exit code %d" % r.rc)
    expect_records(h.log(), opening() + seam_environment(h) + version_records() + account_and_parent(user=""))


XP_HOME_NAME = "Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)"
XP_HOME_VERSION = ["dwMajorVersion = 5\r\n", "dwMinorVersion = 1\r\n", "szCSDVersion = Service Pack 3\r\n",
                   "dwBuildNumber = 2600\r\n", "dwPlatformId = 2\r\n", "wProductType = 1\r\n",
                   "wSuiteMask = 768\r\n", "Nome sistema operativo: %s\r\n" % XP_HOME_NAME]


def case_xp_home_refused(h):
    r = h.run(fakes=["xp_home"], boxes=[("Errore", "OK")])
    check(r.rc == 8, "exit code %d" % r.rc)
    text = ("Attenzione il sistema operativo corrente risulta essere: %s\r\nLa versione 'Home' non e' utilizzabile "
            "a causa di una diversa gestione degli utenti.\r\nImpossibile proseguire." % XP_HOME_NAME)
    check(r.boxes == [("Errore", shown(text))], "boxes %r" % r.boxes)
    expect_records(h.log(), opening() + seam_environment(h) + XP_HOME_VERSION + [
        text + CRLF, "Termine programma con valore = 8 \r\n"])


def case_xp_home_bypassed(h):
    with open(h.xphome, "wb") as f:
        f.write(b"")
    r = h.run(fakes=["xp_home"])
    check(r.rc == 0, "exit code %d" % r.rc)
    expect_records(h.log(), opening() + seam_environment(h) + XP_HOME_VERSION + [
        "Trovato file per bypassare xphome\r\n"] + account_and_parent())


def failed_query(h, fakes, call, error, code):
    """Failure pattern A after the Windows directory became the log directory."""
    r = h.run(fakes=fakes, boxes=[("Errore", "OK")])
    check(r.rc == code, "exit code %d, expected %d" % (r.rc, code))
    check(len(r.boxes) == 1, "boxes %r" % r.boxes)
    head = "%s fallita con errore %s: " % (call, error)
    m = re.fullmatch(re.escape(head).replace(r"ERROR", r"\d+") + r"(.+\n)?\n", r.boxes[0][1], re.S)
    check(m is not None, "box text %r" % r.boxes[0][1])
    return r


def case_fail_temp_path(h):
    r = failed_query(h, ["temp_path_fails"], "GetTempPath", "5", 1)
    error = r.boxes[0][1][:-1].replace("\n", CRLF)
    expect_records(h.log(), opening() + [error + " \r\n", "Termine programma con valore = 1 \r\n"])


def case_fail_temp_path_too_long(h):
    r = failed_query(h, ["temp_path_too_long"], "GetTempPath", "122", 1)
    error = r.boxes[0][1][:-1].replace("\n", CRLF)
    expect_records(h.log(), opening() + [error + " \r\n", "Termine programma con valore = 1 \r\n"])


def case_fail_long_temp_path(h):
    r = failed_query(h, ["long_temp_path_fails"], "GetLongPathName", "2", 2)
    error = r.boxes[0][1][:-1].replace("\n", CRLF)
    expect_records(h.log(), opening() + [error + " \r\n", "Termine programma con valore = 2 \r\n"])


def case_fail_long_current_dir(h):
    # The current directory stays empty; its long form then fails.
    r = failed_query(h, ["current_directory_fails"], "GetLongPathName", "ERROR", 3)
    error = r.boxes[0][1][:-1].replace("\n", CRLF)
    expect_records(h.log(), opening() + [error + " \r\n", "Termine programma con valore = 3 \r\n"])


def case_fail_long_current_dir_without_log(h):
    # No log directory yet: the box text goes to the fixed path, without
    # the exit record.
    r = failed_query(h, ["probe_fails_windows", "current_directory_fails"], "GetLongPathName", "ERROR", 3)
    expect_records(h.log(), [r.boxes[0][1].replace("\n", CRLF)])


def case_fail_windows_dir(h):
    r = h.run(fakes=["windows_directory_fails"], boxes=[("Errore", "OK")])
    check(r.rc == 4, "exit code %d" % r.rc)
    check(len(r.boxes) == 1 and re.fullmatch(r"GetWindowsDirectory fallita con errore 5: (.+\n)?", r.boxes[0][1], re.S),
          "boxes %r" % r.boxes)
    expect_records(h.log(), [r.boxes[0][1].replace("\n", CRLF)])


def case_fail_no_writable_dir(h):
    r = h.run(fakes=["probe_fails_windows", "probe_fails_current", "probe_fails_temp"], boxes=[("Errore", "OK")])
    check(r.rc == 7, "exit code %d" % r.rc)
    check(len(r.boxes) == 1, "boxes %r" % r.boxes)
    m = re.fullmatch(r"Tentativi di scrittura nelle seguenti directory falliti\.\n(.*)\n(.*)\n(.*)\n"
                     r"\.Impossibile continuare\.", r.boxes[0][1])
    check(m is not None, "box text %r" % r.boxes[0][1])
    check(m.group(1) == WINDIR and m.group(2) == windows_path(h.work), "directories %r" % (m.groups(),))
    check(re.fullmatch(r"C:\\users\\[^\\]+\\Temp\\", m.group(3)) is not None, "temporary directory %r" % m.group(3))
    expect_records(h.log(), [r.boxes[0][1].replace("\n", CRLF)])


def link_tree(src, dst):
    """Hard-links the files of src into dst. Other tests add and remove files
    in the shared prefix meanwhile: a file that vanishes is left out, and the
    temporary folders start empty."""
    for root, dirs, files in os.walk(src):
        rel = os.path.relpath(root, src)
        target = os.path.join(dst, rel)
        os.makedirs(target, exist_ok=True)
        if os.path.basename(root).lower() == "temp":
            dirs[:] = []
            continue
        for entry in list(dirs) + files:
            path = os.path.join(root, entry)
            if os.path.islink(path):
                if entry in dirs:
                    dirs.remove(entry)
                os.symlink(os.readlink(path), os.path.join(target, entry))
            elif entry in files:
                try:
                    os.link(path, os.path.join(target, entry))
                except FileNotFoundError:
                    pass
                except OSError:
                    shutil.copy2(path, os.path.join(target, entry))


def version_case(args, version, major, minor, name_start):
    """Runs installer.exe in a prefix of its own set to a Windows version."""
    base = os.environ.get("WINEPREFIX", os.path.expanduser("~/.wine-installer"))
    # Beside the shared prefix, so that its files can be hard-linked.
    prefix = tempfile.mkdtemp(prefix=".installer_%s_prefix_" % version, dir=os.path.dirname(os.path.abspath(base)))
    env = dict(os.environ, WINEPREFIX=prefix, WINEARCH="win32", WINEDEBUG="-all")
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        # The drive's files are shared by hard links: the runs only add files.
        # The registry and the .ini files, which Wine rewrites, are copies.
        for name in os.listdir(base):
            src, dst = os.path.join(base, name), os.path.join(prefix, name)
            if name == "drive_c":
                link_tree(src, dst)
                windows = os.path.join(dst, "windows")
                for ini in os.listdir(windows):
                    if ini.lower().endswith(".ini"):
                        path = os.path.join(windows, ini)
                        data = open(path, "rb").read()
                        os.remove(path)
                        open(path, "wb").write(data)
            elif name.endswith(".reg") or name == "dosdevices" or name.startswith("."):
                subprocess.run(["cp", "-a", src, dst], check=True)
        subprocess.run(["wineserver", "-p"], env=env, **quiet)
        subprocess.run([args.wine, "winecfg", "-v", version], env=env, timeout=120, **quiet)
        h = Harness(args, prefix)
        # Links to the shared prefix's fixed files, made while another case
        # had them, must not be written through.
        h.clean()
        try:
            r = h.run()
            check(r.rc == 0, "exit code %d" % r.rc)
            records = h.log()
            expect_records(records, opening() + environment(h) + version_records(str(major), str(minor)) +
                           account_and_parent())
            facts = dict(re.fullmatch(r"(\w+) = (.*)\r\n", t).groups() for t in records[10:17])
            name = records[17][len("Nome sistema operativo: "):-2]
            build = int(facts["dwBuildNumber"]) & 0xFFFF
            start = name_start(int(facts["wProductType"]), build)
            check(name.startswith(start), "name %r for product type %s and build %d, expected %r first" % (
                name, facts["wProductType"], build, start))
            check(name.endswith("%s (Build %d)" % (facts["szCSDVersion"], build)), "name %r" % name)
            if major == 10:
                check(re.fullmatch(rb"wProductType della GetProductInfo=\d+\r\n", r.stdout) is not None,
                      "standard output %r" % r.stdout)
            print("ok: %s reports %s" % (version, name))
        finally:
            h.close()
    finally:
        subprocess.run(["wineserver", "-k"], env=env, **quiet)
        shutil.rmtree(prefix, ignore_errors=True)


def windows10_name(product_type, build):
    """The first piece of a 10.0 name: workstation by build, else server."""
    if product_type == 1:
        return "Windows 10 " if build < 22000 else "Windows 11 "
    for threshold, piece in ((20348, "2022 (21H2)"), (19042, "2019 (20H2)"), (19041, "2019 (2004)"),
                             (18363, "2019 (1909)"), (18362, "2019 (1903)"), (17763, "2019 (1809)")):
        if build >= threshold:
            return "Windows %s " % piece
    return "Windows 2016 "


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    for name in ("wine", "installer", "seam", "clicker"):
        parser.add_argument("--" + name, required=True)
    args = parser.parse_args()
    for name in ("wine", "installer", "seam", "clicker"):
        setattr(args, name, os.path.abspath(getattr(args, name)))
    try:
        if args.case == "version_win7":
            version_case(args, "win7", 6, 1, lambda type, build: "Windows 7 " if type == 1 else 'Windows 2008 "R2" ')
        elif args.case == "version_win10":
            version_case(args, "win10", 10, 0, windows10_name)
        else:
            case = globals().get("case_" + args.case)
            if case is None:
                print("unknown case %s" % args.case)
                return 2
            h = Harness(args)
            h.clean()
            try:
                case(h)
            finally:
                h.close()
            print("ok: %s" % args.case)
    except CaseFailed as failure:
        print("FAIL: %s: %s" % (args.case, failure))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
