#!/usr/bin/env python3
"""Files and swap files past 2 and 4 GB, through the whole editor.

Run on demand (`make test-large`), not in the suite: each check writes
gigabytes (the swap file and the written file are real data even when the
file read is sparse), which takes a minute or more on a shared disk.

- sparse: a sparse file (SIZE bytes, default 3 GB; a few lines at its start,
  middle and end, holes of NUL bytes between them) is loaded, "G" goes to
  its last line, ":$s/alpha/ALPHA/" changes it and ":w! out" writes the
  buffer. The written file must be the file read with the long lines of
  NUL bytes cut every 32752 bytes (as the reader splits them) and the last
  line changed: its size, where each line stands, and that nothing else but
  NUL bytes and those line ends is in it. No prompt may appear, and the
  editor's peak resident size must stay under 64 MiB.
- swap: a buffer of 1000 lines of 1000 characters is put 4400 times
  ("yG", "G" and "4400p"), so that its swap file passes 4 GB; ":w! out" reads
  every block back from it, and the written file must be the 1000 lines
  4401 times.

Usage: large_files.py --kez build/kez [--dir DIR] [--size BYTES] [CHECK ...]
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

CHUNK = 32752          # the reader cuts a longer line after this many bytes
PIECE = 16 << 20       # bytes compared at a time


def run(kez, folder, args, keys, timeout):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("KEZ") and k not in ("EXINIT", "DISPLAY", "LC_ALL", "LC_CTYPE")}
    env.update(HOME=folder, KEZ_HOST="headless", TMP=folder, LANG="C",
               KEZ_SCREEN_DUMP=os.path.join(folder, ".screen"))
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.monotonic()
    p = subprocess.run([kez, "-u", "NONE"] + args, cwd=folder, env=env,
                       input=keys.encode("latin-1"), stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=timeout)
    seconds = time.monotonic() - start
    peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    with open(os.path.join(folder, ".screen"), encoding="latin-1") as fh:
        screen = fh.read() + p.stderr.decode("latin-1")
    # ru_maxrss of the children is the largest of them all: a first run
    # larger than this one would hide it, so the runs go from small to large.
    return p.returncode, screen, max(peak_kb, before), seconds


def check(failures, what, ok, detail=""):
    if not ok:
        failures.append("%s\n%s" % (what, detail[-2000:]))


def read_at(path, offset, n):
    with open(path, "rb") as fh:
        fh.seek(offset)
        return fh.read(n)


def cut_lines(lines):
    """The lines (without their line ends) as the reader stores them: a
    line is cut into pieces of CHUNK bytes (a line of a multiple of CHUNK
    bytes leaves an empty piece)."""
    out = []
    for length, text in lines:
        out.append((length // CHUNK, text))
    return out


def sparse(kez, folder, size, failures):
    name = os.path.join(folder, "sparse.txt")
    middle = size // 2
    texts = [b"first alpha", b"middle alpha", b"last alpha"]
    with open(name, "wb") as fh:
        fh.write(texts[0] + b"\n")
        fh.truncate(middle)
        fh.seek(middle)
        fh.write(b"\n" + texts[1] + b"\n")
        fh.truncate(size)
        fh.seek(size)
        fh.write(b"\n" + texts[2] + b"\n")
    # The lines of the file: text, hole, text, hole, text.
    hole1 = middle - len(texts[0]) - 1
    hole2 = size - (middle + len(texts[1]) + 2)
    lines = [(len(texts[0]), texts[0]), (hole1, None), (len(texts[1]), texts[1]),
             (hole2, None), (len(texts[2]), texts[2])]
    code, screen, peak_kb, seconds = run(
        kez, folder, ["sparse.txt"], "G:$s/alpha/ALPHA/\r:w! out.txt\r:q!\r", 3600)
    print("sparse %d bytes: %.1f s, peak %.1f MiB" % (size, seconds, peak_kb / 1024.0))
    check(failures, "sparse: exit 0", code == 0, screen)
    check(failures, "sparse: no prompt", "Press RETURN" not in screen, screen)
    check(failures, "sparse: peak under 64 MiB (%d KiB)" % peak_kb, peak_kb < 64 * 1024)
    out = os.path.join(folder, "out.txt")
    if not os.path.exists(out):
        check(failures, "sparse: out.txt written", False, screen)
        return
    # Where each text stands in the written file; the last one changed.
    want_size = 0
    places = []
    for (pieces, text), (length, _) in zip(cut_lines(lines), lines):
        if text is not None:
            places.append((want_size, text.replace(b"alpha", b"ALPHA") if text == texts[2] else text))
        want_size += length + pieces + 1
    got_size = os.path.getsize(out)
    check(failures, "sparse: size %d, want %d" % (got_size, want_size), got_size == want_size)
    for at, text in places:
        got = read_at(out, at, len(text) + 1)
        check(failures, "sparse: %r at %d" % (text, at), got == text + b"\n", repr(got))
    # Nothing but NUL bytes, the line ends and the texts.
    newlines = other = 0
    with open(out, "rb") as fh:
        while True:
            piece = fh.read(PIECE)
            if not piece:
                break
            n = piece.count(b"\n")
            newlines += n
            other += len(piece) - n - piece.count(b"\0")
    want_newlines = sum(pieces + 1 for pieces, _ in cut_lines(lines))
    check(failures, "sparse: %d line ends, want %d" % (newlines, want_newlines),
          newlines == want_newlines)
    want_other = sum(len(t) for t in texts)
    check(failures, "sparse: %d text bytes, want %d" % (other, want_other), other == want_other)
    os.remove(out)
    os.remove(name)


def swap(kez, folder, failures):
    name = os.path.join(folder, "lines.txt")
    block = b"".join(b"%04d " % i + bytes([97 + i % 26]) * 994 + b"\n" for i in range(1000))
    with open(name, "wb") as fh:
        fh.write(block)
    times = 4400
    code, screen, peak_kb, seconds = run(
        kez, folder, ["lines.txt"], "yGG%dp:w! out.txt\r:q!\r" % times, 3600)
    print("swap: %.1f s, peak %.1f MiB" % (seconds, peak_kb / 1024.0))
    check(failures, "swap: exit 0", code == 0, screen)
    check(failures, "swap: no prompt", "Press RETURN" not in screen, screen)
    out = os.path.join(folder, "out.txt")
    want = len(block) * (times + 1)
    got = os.path.getsize(out) if os.path.exists(out) else -1
    check(failures, "swap: size %d, want %d" % (got, want), got == want, screen)
    if got == want:
        with open(out, "rb") as fh:
            for i in range(times + 1):
                piece = fh.read(len(block))
                if piece != block:
                    check(failures, "swap: copy %d of the lines differs" % i, False)
                    break
        os.remove(out)
    os.remove(name)


CHECKS = ("sparse", "swap")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kez", required=True)
    ap.add_argument("--dir", help="folder for the files (default: a new one in the temporary folder)")
    ap.add_argument("--size", type=int, default=3 * 1000 ** 3)
    ap.add_argument("checks", nargs="*", default=sorted(CHECKS))
    args = ap.parse_args()
    kez = os.path.abspath(args.kez)
    failures = []
    for name in args.checks:
        if name not in CHECKS:
            print("unknown check: %s" % name)
            return 2
        folder = tempfile.mkdtemp(prefix="kez-large-", dir=os.path.abspath(args.dir) if args.dir else None)
        try:
            if name == "sparse":
                sparse(kez, folder, args.size, failures)
            else:
                swap(kez, folder, failures)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
