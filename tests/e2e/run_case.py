#!/usr/bin/env python3
"""Runs one end-to-end case: the built editor, headless, in a fresh folder.

A case file is a list of sections. A section starts with a line
"@@ KIND [NAME] [MODIFIERS...]" and holds the lines up to the next "@@".
Lines before the first section and lines starting with "##" are comments.

Input sections:
  @@ program NAME        run the editor under this name (view, ex, rkez, ...)
  @@ args                one argument per line ({tmp} is the case folder)
  @@ env                 NAME=VALUE per line ({runtime} is the shipped runtime/
                         folder); "NAME=" sets it empty, "-NAME"
                         removes it. HOME is the case folder unless set here.
  @@ file NAME           a file written into the case folder before the run
  @@ dir NAME            a folder created in the case folder
  @@ fifo NAME           a FIFO (named pipe) created in the case folder
  @@ symlink NAME        a symbolic link in the case folder to the target
                         given as its one line
  @@ stdin               what is typed (standard input of the editor)
  @@ signal NAME         after the editor has started, send it signal NAME
                         (TERM, HUP, ...); standard input then stays open
  @@ stdin after-signal  what is typed once the signals were sent (and the
                         editor had half a second to take them)
Expectations:
  @@ exit                the exit code
  @@ stdout / stderr     the output, exactly
  @@ screen              the screen dump (KEZ_SCREEN_DUMP) exactly
  @@ expect-file NAME    a file left behind, exactly
  @@ no-file NAME        a file that must not exist afterwards
  @@ swap-files          the swap files left in the temporary folder (TMP is
                         a folder of the case's own) and beside the edited
                         files (*.sw? in the case folder), read from their blocks:
                         per file, sorted, "file: NAME", "modified: yes|no"
                         and its lines; a line never written is shown as
                         "???LINES MISSING"

Several runs in one file: "@@ case NAME" starts a run of its own; the
sections before the first "@@ case" are shared by every run (a run's own
expectation of the same kind replaces the shared one).

Modifiers of a section:
  noeol     the text has no newline after its last line
  esc       \\t \\n \\r \\e \\xHH and \\\\ are read as escapes
  contains  (expectations) each line must occur in the output, in order
  match     (expectations) exact, but "{*}" in a line matches any text
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys

RUNTIME = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "runtime")
import tempfile
import time


def parse_case(path):
    sections = []
    cur = None
    with open(path, encoding="latin-1", newline="") as fh:
        for raw in fh.read().split("\n"):
            if raw.startswith("@@ ") or raw == "@@":
                words = raw[3:].split()
                cur = {"kind": words[0], "words": words[1:], "lines": []}
                sections.append(cur)
            elif raw.startswith("##"):
                continue
            elif cur is not None:
                cur["lines"].append(raw)
    for s in sections:
        # Trailing empty lines separate sections; they are not content.
        while s["lines"] and s["lines"][-1] == "":
            s["lines"].pop()
    return sections


def unescape(text):
    def rep(m):
        c = m.group(1)
        if c.startswith("x"):
            return chr(int(c[1:], 16))
        return {"t": "\t", "n": "\n", "r": "\r", "e": "\x1b", "\\": "\\"}[c]
    return re.sub(r"\\(x[0-9a-fA-F]{2}|[tnre\\])", rep, text)


def body(section, tmp):
    mods = section["words"]
    text = "\n".join(section["lines"])
    if section["lines"] and "noeol" not in mods:
        text += "\n"
    if "esc" in mods:
        text = unescape(text)
    return text.replace("{tmp}", tmp)


def section_name(section):
    names = [w for w in section["words"] if w not in ("noeol", "esc", "contains", "match")]
    return names[0] if names else None


def compare(what, expected, actual, mods, failures):
    if "contains" in mods:
        pos = 0
        for line in expected.splitlines():
            i = actual.find(line, pos)
            if i < 0:
                failures.append("%s lacks %r\n--- actual ---\n%s" % (what, line, actual))
                return
            pos = i + len(line)
        return
    if "match" in mods:
        pattern = "".join(".*" if p == "{*}" else re.escape(p)
                          for p in re.split(r"(\{\*\})", expected))
        if re.fullmatch(pattern, actual, re.S):
            return
    elif expected == actual:
        return
    failures.append("%s differs\n--- expected ---\n%s--- actual ---\n%s" % (what, expected, actual))


def swap_file_text(data):
    """The lines a swap file holds, walked from its root pointer block."""
    page = 4096
    def u16(at):
        return int.from_bytes(data[at:at + 2], "little")
    def s32(at):
        return int.from_bytes(data[at:at + 4], "little", signed=True)
    if len(data) < 3 * page or data[0:2] != b"b0":
        return "not a swap file\n"
    name = data[108:1007].split(b"\0")[0].decode("latin-1")
    out = ["file: " + name, "modified: " + ("yes" if data[1007] == 0x55 else "no")]
    def walk(number, pages):
        at = number * page
        if number < 0 or at + pages * page > len(data):
            out.append("???LINES MISSING")
            return
        block_id = u16(at)
        if block_id == 0x7074:
            for i in range(u16(at + 2)):
                e = at + 6 + 14 * i
                walk(s32(e), max(1, u16(e + 12)))
        elif block_id == 0x6461:
            end = u16(at + 6)
            for i in range(s32(at + 8)):
                start = u16(at + 12 + 2 * i) & 0x7FFF
                out.append(data[at + start:at + end].split(b"\0")[0].decode("latin-1"))
                end = start
        else:
            out.append("???BLOCK MISSING")
    walk(1, 1)
    return "\n".join(out) + "\n"


def swap_files_text(folder, case_folder):
    """Every file of the temporary folder, and the swap files (*.sw?)
    beside the edited files in the case folder."""
    paths = [os.path.join(folder, n) for n in os.listdir(folder)]
    paths += [os.path.join(case_folder, n) for n in os.listdir(case_folder)
              if re.fullmatch(r".*\.sw.", n, re.I) and os.path.isfile(os.path.join(case_folder, n))]
    texts = []
    for path in paths:
        with open(path, "rb") as fh:
            texts.append(swap_file_text(fh.read()))
    return "".join(sorted(texts))


def split_runs(sections):
    shared, runs = [], []
    for s in sections:
        if s["kind"] == "case":
            runs.append((s["words"][0] if s["words"] else str(len(runs) + 1), []))
        elif runs:
            runs[-1][1].append(s)
        else:
            shared.append(s)
    if not runs:
        return [(None, shared)]
    expect = ("exit", "stdout", "stderr", "screen", "swap-files")
    out = []
    for name, own in runs:
        kinds = {s["kind"] for s in own if s["kind"] in expect}
        out.append((name, [s for s in shared if s["kind"] not in kinds] + own))
    return out


def run(kez, case_path):
    bad = 0
    for name, sections in split_runs(parse_case(case_path)):
        bad += run_one(kez, case_path, name, sections)
    return bad


def run_one(kez, case_path, run_name, sections):
    tmp = tempfile.mkdtemp(prefix="kez-e2e-")
    tmp = os.path.realpath(tmp)
    try:
        program = kez
        args = []
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("KEZ") and k not in ("EXINIT", "GKEZINIT", "DISPLAY")}
        env["HOME"] = tmp
        env["KEZ_HOST"] = "headless"
        # The locale the cases mean: the C locale ('encoding' "latin1"),
        # unless a case sets its own in "@@ env".
        env.pop("LC_ALL", None)
        env.pop("LC_CTYPE", None)
        env["LANG"] = "C"
        # Swap files and other temporary files stay in the case's folder.
        temp_dir = os.path.join(tmp, ".tmp")
        os.makedirs(temp_dir)
        env["TMP"] = temp_dir
        env.pop("TEMP", None)
        stdin = ""
        stdin_after = ""
        for s in sections:
            k = s["kind"]
            if k == "program":
                program = os.path.join(os.path.dirname(kez), s["words"][0])
            elif k == "args":
                args += [a.replace("{tmp}", tmp) for a in s["lines"]]
            elif k == "env":
                for line in s["lines"]:
                    if line.startswith("-"):
                        env.pop(line[1:], None)
                    else:
                        name, _, value = line.partition("=")
                        env[name] = value.replace("{tmp}", tmp).replace("{runtime}", RUNTIME)
            elif k == "file":
                p = os.path.join(tmp, section_name(s))
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "w", encoding="latin-1", newline="") as fh:
                    fh.write(body(s, tmp))
            elif k == "dir":
                os.makedirs(os.path.join(tmp, section_name(s)), exist_ok=True)
            elif k == "fifo":
                os.mkfifo(os.path.join(tmp, section_name(s)))
            elif k == "symlink":
                os.symlink(body(s, tmp).strip("\n"), os.path.join(tmp, section_name(s)))
            elif k == "stdin" and "after-signal" in s["words"]:
                stdin_after = body(s, tmp)
            elif k == "stdin":
                stdin = body(s, tmp)
        dump = os.path.join(tmp, ".screen-dump")
        env["KEZ_SCREEN_DUMP"] = dump
        signals = [s for s in sections if s["kind"] == "signal"]
        if signals:
            proc = subprocess.Popen([program] + args, cwd=tmp, env=env,
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
            proc.stdin.write(stdin.encode("latin-1"))
            proc.stdin.flush()
            # Give the editor time to reach its main loop, then signal it.
            time.sleep(0.5)
            for s in signals:
                proc.send_signal(getattr(signal, "SIG" + section_name(s)))
            if stdin_after:
                time.sleep(0.5)
                proc.stdin.write(stdin_after.encode("latin-1"))
                proc.stdin.flush()
            out_b, err_b = proc.communicate(timeout=30)
            proc.stdout, proc.stderr = out_b, err_b
        else:
            proc = subprocess.run([program] + args, cwd=tmp, env=env,
                                  input=stdin.encode("latin-1"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=30)
        out = proc.stdout.decode("latin-1")
        err = proc.stderr.decode("latin-1")
        failures = []
        for s in sections:
            k, mods = s["kind"], s["words"]
            if k == "exit":
                want = int(s["lines"][0])
                if proc.returncode != want:
                    failures.append("exit code %d, expected %d" % (proc.returncode, want))
            elif k == "stdout":
                compare("stdout", body(s, tmp), out, mods, failures)
            elif k == "stderr":
                compare("stderr", body(s, tmp), err, mods, failures)
            elif k == "screen":
                try:
                    with open(dump, encoding="latin-1", newline="") as fh:
                        screen = fh.read()
                except OSError:
                    screen = "<no screen dump>\n"
                compare("screen", body(s, tmp), screen, mods, failures)
            elif k == "expect-file":
                p = os.path.join(tmp, section_name(s))
                try:
                    with open(p, encoding="latin-1", newline="") as fh:
                        actual = fh.read()
                except OSError:
                    actual = "<missing>"
                compare("file " + section_name(s), body(s, tmp), actual, mods, failures)
            elif k == "swap-files":
                compare("swap files", body(s, tmp), swap_files_text(temp_dir, tmp), mods, failures)
            elif k == "no-file":
                if os.path.exists(os.path.join(tmp, section_name(s))):
                    failures.append("file %s exists" % section_name(s))
        if failures:
            print("FAIL %s%s" % (os.path.basename(case_path), " [%s]" % run_name if run_name else ""))
            print("command: %s %s" % (program, " ".join(args)))
            if "stdout" not in [s["kind"] for s in sections]:
                print("--- stdout ---\n" + out)
            if "stderr" not in [s["kind"] for s in sections]:
                print("--- stderr ---\n" + err)
            for f in failures:
                print(f)
            return 1
        return 0
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kez", required=True)
    ap.add_argument("cases", nargs="+")
    a = ap.parse_args()
    bad = sum(run(os.path.abspath(a.kez), c) for c in a.cases)
    if bad:
        print("%d failed" % bad)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
