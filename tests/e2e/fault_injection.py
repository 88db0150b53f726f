#!/usr/bin/env python3
"""Writes under injected I/O faults: the editor runs headless with the shim
of tests/faults (LD_PRELOAD) failing one call (write, fsync, close, rename)
on the written file or on the swap file. Each case checks the message the
user gets and that the file on disk still holds its old text (or the new
one, where the write could go on another way), with no backup left over.
"""
import argparse
import os
import subprocess
import sys
import tempfile

OLD = "one\ntwo\n"
NEW = "0ne\ntw0\n"
EDIT = ":%s/o/0/g\r"
WRITE = EDIT + ":redir! >log\r:w\r:redir END\r:q!\r"
SWAP = EDIT + ":redir! >log\r:preserve\r:redir END\r:q!\r"

# (call, the end of the failing file's path, keys, a text the messages
# hold, what f.txt holds afterwards)
CASES = [
    ("write", "/f.txt", WRITE, '"f.txt" write error (file system full?)', OLD),
    ("fsync", "/f.txt", WRITE, '"f.txt" write error (file system full?)', OLD),
    ("close", "/f.txt", WRITE, '"f.txt" Close failed', OLD),
    # The backup cannot be moved aside: it is copied, and the write goes on.
    ("rename", "/f.txt", WRITE, '"f.txt" 2 lines, 8 characters written', NEW),
    # Without a backup a failed write warns, each warning on its own line.
    ("write", "/f.txt", ":set nowb\r" + WRITE, "\nWARNING: Original file may be lost or damaged\n", ""),
    # A file that can be neither replaced nor written (immutable): the
    # write is refused, and the backup copied for it does not stay.
    # (It reads as 'readonly': the write needs "!".)
    ("immutable", "/f.txt", EDIT + ":redir! >log\r:w!\r:redir END\r:q!\r",
     '"f.txt" Can\'t open file for writing', OLD),
    # The swap file: its header cannot be written, so there is none.
    ("write", ".swp", SWAP, "Cannot preserve, there is no swap file", OLD),
    ("fsync", ".swp", SWAP, "Write error in swap file\nPreserve failed", OLD),
    ("close", ".swp", SWAP, "Write error in swap file\nPreserve failed", OLD),
    # Renaming the swap file after ":file" falls back to a copy.
    ("rename", ".swp", EDIT + ":redir! >log\r:file g.txt\r:preserve\r:redir END\r:q!\r",
     "File preserved", OLD),
]


def run(kez, shim, case):
    call, suffix, keys, message, want = case
    with tempfile.TemporaryDirectory(prefix="kez-faults-") as tmp:
        with open(os.path.join(tmp, "f.txt"), "w") as f:
            f.write(OLD)
        env = dict(os.environ, HOME=tmp, KEZ_HOST="headless", LANG="C", TMP=tmp,
                   KEZ_SCREEN_DUMP=os.path.join(tmp, ".dump"), LD_PRELOAD=shim,
                   KEZ_FAIL_CALL=call, KEZ_FAIL_SUFFIX=suffix,
                   ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0")
        proc = subprocess.run([kez, "-u", "NONE", "f.txt"], cwd=tmp, env=env, input=keys.encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        failures = []
        log_name = os.path.join(tmp, "log")
        log = open(log_name, encoding="latin-1").read() if os.path.exists(log_name) else ""
        if message not in log:
            failures.append("messages %r lack %r" % (log, message))
        if "^@" in log:
            failures.append("a newline shown as ^@: %r" % log)
        with open(os.path.join(tmp, "f.txt"), encoding="latin-1") as f:
            text = f.read()
        if text != want:
            failures.append("f.txt holds %r, expected %r" % (text, want))
        left = sorted(n for n in os.listdir(tmp)
                      if n not in ("f.txt", "g.txt", "log", ".dump") and not n.startswith("."))
        left = [n for n in left if not n.endswith((".swp", ".swo"))]
        if left:
            failures.append("files left over: %s" % left)
        return failures


def modes_while_written(kez, shim, suffix, keys, backup_dir=None):
    """The permission bits of the file whose path ends in `suffix` at each
    write to it while a 0600 f.txt is written."""
    with tempfile.TemporaryDirectory(prefix="kez-modes-") as tmp:
        name = os.path.join(tmp, "f.txt")
        with open(name, "w") as f:
            f.write(OLD)
        os.chmod(name, 0o600)
        log = os.path.join(tmp, "modes")
        env = dict(os.environ, HOME=tmp, KEZ_HOST="headless", LANG="C", TMP=tmp,
                   KEZ_SCREEN_DUMP=os.path.join(tmp, ".dump"), LD_PRELOAD=shim,
                   KEZ_FAIL_CALL="none", KEZ_FAIL_SUFFIX=suffix, KEZ_MODE_LOG=log,
                   ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0")
        subprocess.run([kez, "-u", "NONE", "f.txt"], cwd=tmp, env=env, input=keys.encode(),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        if not os.path.exists(log):
            return []
        with open(log) as f:
            return sorted(set(f.read().split()))


def check_modes(kez, shim):
    """A private file's new text and its copied backup are never readable by
    others, not even while they are written."""
    failures = []
    got = modes_while_written(kez, shim, "/f.txt", EDIT + ":w\r:q\r")
    if got != ["600"]:
        failures.append("the output had bits %s while written, expected 600" % got)
    # A backup in a folder of another file system (tmpfs) is a copy.
    if os.path.isdir("/dev/shm"):
        with tempfile.TemporaryDirectory(prefix="kez-backup-", dir="/dev/shm") as bdir:
            got = modes_while_written(kez, shim, "~", EDIT + ":set bk bdir=%s\r:w\r:q\r" % bdir)
            if got != ["600"]:
                failures.append("the copied backup had bits %s while written, expected 600" % got)
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kez", required=True)
    ap.add_argument("--shim", required=True)
    args = ap.parse_args()
    failed = 0
    for case in CASES:
        failures = run(os.path.abspath(args.kez), os.path.abspath(args.shim), case)
        name = "%s %s%s" % (case[0], case[1], " (nowritebackup)" if "nowb" in case[2] else "")
        if failures:
            failed += 1
            print("FAIL", name)
            for f in failures:
                print("  ", f)
        else:
            print("ok  ", name)
    failures = check_modes(os.path.abspath(args.kez), os.path.abspath(args.shim))
    print("%s  permission bits while written" % ("FAIL" if failures else "ok  "))
    for f in failures:
        print("  ", f)
    failed += 1 if failures else 0
    print("%d passed, %d failed" % (len(CASES) + 1 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
