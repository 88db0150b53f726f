#!/usr/bin/env python3
"""Installs the built editor into a staging directory and uses it from there.

  install_test.py --build BUILD_DIR --source SOURCE_DIR

The installation goes to a prefix under a temporary DESTDIR, so the program
runs from a place it was never configured for: it must find its help pages
and colour names from its own location, with an empty environment (no HOME,
no TERM, no DISPLAY; standard input is a pipe, so the headless host is
chosen). Then the program names, the manual page and the desktop entry are
checked, and the uninstall step must take every installed file away again.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

PREFIX = "/opt/kez-staged"
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what)


def run_editor(program, keys, cwd, *args):
    """Runs an installed program name with no environment at all."""
    r = subprocess.run(["env", "-i", program, *args], input=keys.encode("latin-1"),
                       cwd=cwd, capture_output=True, timeout=60)
    return r.returncode


def read(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def check_help_and_runtime(root, work, source):
    kez = root + "/bin/kez"
    with open(work + "/notes.txt", "w") as f:
        f.write("hello\n")
    keys = (":help\r:w! " + work + "/help_copy.txt\r"
            ":help 'tabstop'\r:.w! " + work + "/tag_line.txt\r"
            ":e $KEZRUNTIME/rgb.txt\r:w! " + work + "/rgb_copy.txt\r"
            ":e $KEZRUNTIME/kezrc\r:w! " + work + "/kezrc_copy.txt\r"
            ":qa!\r")
    rc = run_editor(kez, keys, work, "notes.txt")
    check(rc == 0, "the installed editor ends with :qa! and code 0, got %d" % rc)
    for copy, shipped, what in (
            ("help_copy.txt", "runtime/doc/help.txt", ":help opens the installed help overview"),
            ("rgb_copy.txt", "runtime/rgb.txt", "$KEZRUNTIME is the installed runtime directory"),
            ("kezrc_copy.txt", "runtime/kezrc", "the startup file to copy to ~/.kezrc is installed")):
        got = read(work + "/" + copy) if os.path.exists(work + "/" + copy) else ""
        check(got == read(source + "/" + shipped), what)
    line = read(work + "/tag_line.txt") if os.path.exists(work + "/tag_line.txt") else ""
    check("*'tabstop'*" in line, "a help subject is found through the installed tags: %r" % line)


def check_program_names(root, work, names):
    bin_dir = root + "/bin"
    installed = sorted(n for n in os.listdir(bin_dir) if n != "kez")
    check(installed == sorted(names), "bin holds kez and the names of the manual page: %s" % installed)
    for name in installed:
        link = bin_dir + "/" + name
        check(os.path.islink(link) and os.readlink(link) == "kez", name + " is a relative link to kez")
    # The name changes how the program starts: "view" refuses the write,
    # "rkez" the shell command.
    write = "ix\x1b:w\r:qa!\r"
    shell = ":!echo ran >shell_ran\r:qa!\r"
    for name, keys, wrote, ran in (("kez", write, True, False), ("view", write, False, False),
                                   ("kez", shell, False, True), ("rkez", shell, False, False)):
        with open(work + "/w.txt", "w") as f:
            f.write("hello\n")
        if os.path.exists(work + "/shell_ran"):
            os.remove(work + "/shell_ran")
        run_editor(bin_dir + "/" + name, keys, work, "w.txt")
        check((read(work + "/w.txt") == "xhello\n") == wrote, "%s %r writes: %s" % (name, keys, wrote))
        check(os.path.exists(work + "/shell_ran") == ran, "%s %r runs the shell: %s" % (name, keys, ran))


def manual_names(page):
    m = re.search(r"^\.SH NAME\n(.*?) \\-", page, re.M)
    return [n.strip() for n in m.group(1).split(",")] if m else []


def check_manual(root):
    man1 = root + "/share/man/man1"
    page = read(man1 + "/kez.1")
    names = manual_names(page)
    for name in names:
        path = man1 + "/" + name + ".1"
        check(os.path.exists(path), "the manual page is found as " + name + ".1")
    if shutil.which("groff"):
        r = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", man1 + "/kez.1"],
                           capture_output=True, text=True, timeout=60)
        check(r.returncode == 0 and not r.stderr.strip(), "groff formats kez.1 without warnings: " + r.stderr)
    if shutil.which("man"):
        r = subprocess.run(["man", "-l", man1 + "/view.1"], capture_output=True, text=True,
                           timeout=60, env={"PATH": os.environ.get("PATH", ""), "MANWIDTH": "80"})
        text = re.sub(".\b", "", r.stdout)
        for heading in ("SYNOPSIS", "OPTIONS", "HOSTS", "ENVIRONMENT", "FILES", "HELP", "EXIT STATUS"):
            check(heading in text, "man -l shows the section " + heading)
    return [n for n in names if n != "kez"]


def check_desktop_entry(root):
    entry = root + "/share/applications/kez.desktop"
    text = read(entry)
    for line in ("Exec=gkez %F", "Terminal=false", "Icon=kez", "MimeType=text/plain;"):
        check(line in text.splitlines(), "the desktop entry has " + line)
    check(os.path.exists(root + "/share/icons/hicolor/scalable/apps/kez.svg"), "the icon is installed")
    if shutil.which("desktop-file-validate"):
        r = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True, timeout=60)
        check(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: " + r.stdout)
    else:
        print("desktop-file-validate not installed: the entry is checked by its lines only")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--source", required=True)
    a = ap.parse_args()
    manifest = os.path.join(a.build, "install_manifest.txt")
    saved = read(manifest) if os.path.exists(manifest) else None
    with tempfile.TemporaryDirectory() as tmp:
        stage = tmp + "/stage"
        work = tmp + "/work"
        os.mkdir(work)
        env = dict(os.environ, DESTDIR=stage)
        try:
            r = subprocess.run(["cmake", "--install", a.build, "--prefix", PREFIX],
                               env=env, capture_output=True, text=True, timeout=120)
            if r.returncode != 0:
                print(r.stdout + r.stderr)
                return 1
            root = stage + PREFIX
            check_help_and_runtime(root, work, a.source)
            names = check_manual(root)
            check_program_names(root, work, names)
            check_desktop_entry(root)
            r = subprocess.run(["cmake", "--build", a.build, "--target", "uninstall"],
                               env=env, capture_output=True, text=True, timeout=120)
            left = [os.path.join(d, f) for d, _, files in os.walk(stage) for f in files]
            check(r.returncode == 0 and not left, "uninstall removes every installed file: %s" % left)
            check(not os.path.exists(root + "/share/kez"), "uninstall removes share/kez")
        finally:
            if saved is None:
                if os.path.exists(manifest):
                    os.remove(manifest)
            else:
                with open(manifest, "w") as f:
                    f.write(saved)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
