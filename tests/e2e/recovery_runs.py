#!/usr/bin/env python3
"""Recovery across runs of the editor: a run that ends without saving
leaves its swap file, and "-r" in the next run brings the text back.

Each check runs the editor headless in a fresh folder, one run after the
other, and looks at the files the runs leave.
"""
import argparse
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile


def run(kez, folder, args, keys, **more_env):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("KEZ") and k not in ("EXINIT", "GKEZINIT", "DISPLAY", "LC_ALL", "LC_CTYPE")}
    # The C locale: 'encoding' "latin1".
    env.update(HOME=folder, KEZ_HOST="headless", TMP=folder, LANG="C",
               KEZ_SCREEN_DUMP=os.path.join(folder, ".screen"))
    env.update(more_env)
    p = subprocess.run([kez] + args, cwd=folder, env=env, input=keys.encode("latin-1"),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    with open(os.path.join(folder, ".screen"), encoding="latin-1") as fh:
        return p.returncode, fh.read() + p.stderr.decode("latin-1")


def read(folder, name):
    """A file's text with its line ends as NL."""
    raw = read_raw(folder, name)
    return raw.replace("\r\n", "\n") if raw is not None else None


def read_raw(folder, name):
    try:
        with open(os.path.join(folder, name), encoding="latin-1", newline="") as fh:
            return fh.read()
    except OSError:
        return None


def check(failures, what, ok, detail=""):
    if not ok:
        failures.append("%s\n%s" % (what, detail))


def text_from_standard_input(kez, folder, failures):
    """The emergency exit keeps the text read from standard input; "-r"
    with the swap file's name brings it back, and the file written from it
    holds every line."""
    code, _ = run(kez, folder, ["-"], "alpha\nbeta\n")
    check(failures, "end of input: exit 1", code == 1)
    check(failures, "the swap file .No File.swp is kept", os.path.exists(os.path.join(folder, NO_NAME_SWAP)),
          os.listdir(folder))
    code, screen = run(kez, folder, ["-r", NO_NAME_SWAP], ":w! out.txt\r:q!\r")
    check(failures, "recovery run exits 0", code == 0, screen)
    check(failures, "the recovered text is written", read(folder, "out.txt") == "alpha\nbeta\n", screen)
    check(failures, "the recovery message", "Recovery completed." in screen, screen)
    check(failures, "the old swap file stays", os.path.exists(os.path.join(folder, NO_NAME_SWAP)))
    check(failures, "the recovered buffer's own swap file is gone at the end",
          not os.path.exists(os.path.join(folder, ".No File.swo")), os.listdir(folder))


NO_NAME_SWAP = ".No File.swp"


def named_file(kez, folder, failures):
    """"-r a.txt" finds the swap file beside a.txt, under its own name
    (.a.txt.swp) or the 8.3 name an older editor gave it (a_txt.swp); the
    recovered text replaces what the file holds when written, and the
    listing names the file."""
    for swap in (".a.txt.swp", "a_txt.swp"):
        run(kez, folder, ["-"], "one\ntwo\nthree\n")
        shutil.move(os.path.join(folder, NO_NAME_SWAP), os.path.join(folder, swap))
        with open(os.path.join(folder, "a.txt"), "w") as fh:
            fh.write("old\n")
        code, screen = run(kez, folder, ["-r"], "")
        check(failures, "%s: the listing names the swap file" % swap,
              ("1.    %s" % swap) in screen and "modified: YES" in screen, screen)
        code, screen = run(kez, folder, ["-r", "a.txt"], ":w\r:q\r")
        check(failures, "%s: recovery of a.txt exits 0" % swap, code == 0, screen)
        check(failures, "%s: a.txt holds the recovered text" % swap,
              read(folder, "a.txt") == "one\ntwo\nthree\n", screen)
        check(failures, "%s: the original file changed: warned" % swap,
              "Warning: Original file may have been changed" in screen, screen)
        os.remove(os.path.join(folder, swap))


def second_editor(kez, folder, failures):
    """A run that crashed leaves .a.txt.swp; the next editor of a.txt shows
    the ATTENTION text naming it and takes .a.txt.swo; ":recover" there
    brings the text back. With another 'directory' entry the swap file is
    the full path with "%" for "/", and "-r a.txt" finds it there."""
    with open(os.path.join(folder, "a.txt"), "w") as fh:
        fh.write("old\n")
    code, screen = run(kez, folder, ["a.txt"], "Anew\x1b")
    check(failures, "the crash keeps .a.txt.swp", os.path.exists(os.path.join(folder, ".a.txt.swp")),
          os.listdir(folder))
    code, screen = run(kez, folder, ["a.txt"], "\r:redir! >log\r:messages\r:swapname\r:recover\r\r:w\r:redir END\r:q\r")
    log = read(folder, "log") or ""
    check(failures, "the second editor: ATTENTION", "ATTENTION" in log, log)
    check(failures, "the second editor takes .a.txt.swo", (folder + "/.a.txt.swo") in log, log)
    check(failures, ":recover takes the first swap file",
          'Using swap file ".a.txt.swp"' in log or 'Using swap file "~/.a.txt.swp"' in log, log)
    check(failures, ":recover brings the text back", read(folder, "a.txt") == "oldnew\n", log + screen)
    os.remove(os.path.join(folder, ".a.txt.swp"))

    os.mkdir(os.path.join(folder, "swaps"))
    code, screen = run(kez, folder, ["a.txt"], "Aer\x1b", KEZINIT="set dir=swaps")
    flat = folder.replace("/", "%") + "%a.txt.swp"
    check(failures, "the swap file in another directory is the full path",
          os.listdir(os.path.join(folder, "swaps")) == [flat], os.listdir(os.path.join(folder, "swaps")))
    code, screen = run(kez, folder, ["-r", "a.txt"], ":w\r:q\r", KEZINIT="set dir=swaps")
    check(failures, "-r a.txt finds it there", code == 0 and read(folder, "a.txt") == "oldnewer\n", screen)


def line_ends_kept(kez, folder, failures):
    """A file recovered after a crash is written with the line ends it had:
    a Unix file with NL, a DOS file with CR NL. The listing gives the full
    names and the real user and host names."""
    files = {"u.txt": "one\ntwo\n", "d.txt": "one\r\ntwo\r\n"}
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="latin-1", newline="") as fh:
            fh.write(text)
        code, screen = run(kez, folder, [name], "Anew\x1b")
        check(failures, "%s: the crash keeps the swap file" % name, code == 1, screen)
    code, screen = run(kez, folder, ["-r"], "")
    for name in files:
        check(failures, "the listing gives the full name of %s" % name,
              "file name: ~/%s" % name in screen or "file name: %s/%s" % (folder, name) in screen, screen)
    check(failures, "the listing gives the host name", "host name: %s" % socket.gethostname()[:39] in screen, screen)
    check(failures, "the listing gives the user name", "user name: %s" % pwd.getpwuid(os.getuid()).pw_name in screen,
          screen)
    for name, text in files.items():
        code, screen = run(kez, folder, ["-r", name], "\r:w\r:q\r")
        check(failures, "%s: recovery exits 0" % name, code == 0, screen)
        eol = "\r\n" if name == "d.txt" else "\n"
        want = "onenew" + eol + "two" + eol
        got = read_raw(folder, name)
        check(failures, "%s keeps its line ends" % name, got == want, repr(got))


def scripted_recovery(kez, folder, failures):
    """Recovery driven by "-c" commands with no input at all: the prompt
    the recovery messages ask for waits until the commands have run, and
    the messages are shown together on the screen."""
    run(kez, folder, ["-"], "one\ntwo\n")
    shutil.move(os.path.join(folder, NO_NAME_SWAP), os.path.join(folder, ".a.txt.swp"))
    with open(os.path.join(folder, "a.txt"), "w") as fh:
        fh.write("old\n")
    code, screen = run(kez, folder, ["-r", "a.txt", "-c", "w! rec.txt", "-c", "qa!"], "")
    check(failures, "scripted recovery exits 0", code == 0, screen)
    check(failures, "the commands wrote the recovered text", read(folder, "rec.txt") == "one\ntwo\n", screen)
    rows = screen.split("\n")
    wanted = ['Using swap file ".a.txt.swp"', 'Original file "~/a.txt"',
              "Recovery completed. You should check if everything is OK.",
              "(You might want to write out this file under another name",
              "Delete the .swp file afterwards."]
    check(failures, "the recovery messages are on the screen, in order",
          all(w in rows for w in wanted) and [rows.index(w) for w in wanted] == sorted(rows.index(w) for w in wanted),
          screen)


def choice_of_two(kez, folder, failures):
    """Two runs that end without saving leave two swap files; "-r" lists
    them and the number typed after it chooses one, also when the listing
    is longer than the screen ('more' is on with -N)."""
    with open(os.path.join(folder, "a.txt"), "w") as fh:
        fh.write("old\n")
    run(kez, folder, ["a.txt"], "Ofirst\x1b")
    run(kez, folder, ["a.txt"], "\rOsecond\x1b")
    code, screen = run(kez, folder, ["-N", "-r", "a.txt"], "1\r:w\r:qa!\r")
    check(failures, "the choice is asked", "Enter number of swap file to use (0 to quit): 1" in screen, screen)
    check(failures, "the chosen file is recovered: exit 0", code == 0, screen)
    text = read(folder, "a.txt")
    check(failures, "a.txt holds a recovered text", text in ("first\nold\n", "second\nold\n"), repr(text))


def nothing_to_recover(kez, folder, failures):
    code, screen = run(kez, folder, ["-r", "none.txt"], "")
    check(failures, "no swap file: exit 1", code == 1, screen)
    check(failures, "no swap file: message", "No swap file found for none.txt" in screen, screen)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kez", required=True)
    kez = os.path.abspath(ap.parse_args().kez)
    failures = []
    for check_runs in (text_from_standard_input, named_file, second_editor, line_ends_kept, scripted_recovery, choice_of_two,
                       nothing_to_recover):
        folder = os.path.realpath(tempfile.mkdtemp(prefix="kez-recovery-"))
        try:
            before = len(failures)
            check_runs(kez, folder, failures)
            for f in failures[before:]:
                print("FAIL %s: %s" % (check_runs.__name__, f))
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
