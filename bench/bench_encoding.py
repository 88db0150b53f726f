#!/usr/bin/env python3
"""The cost of 'encoding': Normal-mode keys, typing in Insert mode, a search
and ":%s" on a 10 MB file of UTF-8 text, with "latin1" and with "utf-8",
as whole headless editor processes: processor time, best of ROUNDS, less
the load and exit of the same file without the work.

Usage: bench_encoding.py KEZ [BASE_KEZ] [ROUNDS]   (ROUNDS default 5)
  KEZ       the program measured, in both encodings
  BASE_KEZ  another build measured with latin1 only (the one to compare
            against, such as a build without the option: it is not set then)
Prints seconds per task and the ratios utf-8/latin1 and latin1/base.
"""
import os
import resource
import subprocess
import sys
import tempfile

LINE = "Café crème naïve résumé 中文字 alpha beta gamma € déjà vu — ünïcödé text\n"

# Keys that never fail: a failing command would throw away the keys after it.
TASKS = [
    ("keys", "50%" + "jwwbx0" * 4000 + ":qa!\n"),
    ("insert", "50%o" + ("typed é text €, " * 4 + "\r") * 1500 + "\x1b:qa!\n"),
    ("search", "/needle\n" * 5 + ":qa!\n"),
    ("substitute", ":%s/a.e/X/g\n:qa!\n"),
]


def ENV(path):
    # The C locale: 'encoding' is "latin1" unless the keys set it.
    env = dict(os.environ, KEZ_HOST="headless", HOME=os.path.dirname(path), LANG="C")
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    return env


def run(kez, path, keys, encoding, rounds):
    prefix = ":set enc=%s\n" % encoding if encoding else ""
    best = None
    for _ in range(rounds):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        subprocess.run([kez, "-n", path], input=(prefix + keys).encode("utf-8"),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=ENV(path))
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        took = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        best = took if best is None else min(best, took)
    return best


def main():
    kez = os.path.abspath(sys.argv[1])
    base = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] else None
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    tmp = tempfile.mkdtemp(prefix="kez-bench-enc-")
    path = os.path.join(tmp, "utf8.txt")
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(LINE * (10_000_000 // len(LINE.encode("utf-8"))))
        fh.write("needle\n")
    runs = [("latin1", kez, "latin1"), ("utf-8", kez, "utf-8")]
    if base:
        runs.append(("base", base, None))
    fixed = {name: run(prog, path, ":qa!\n", enc, rounds) for name, prog, enc in runs}
    print("%-11s" % "task" + "".join("%10s" % name for name, _, _ in runs) + "  utf-8/latin1" +
          ("  latin1/base" if base else ""))
    for task, keys in TASKS:
        t = {name: run(prog, path, keys, enc, rounds) - fixed[name] for name, prog, enc in runs}
        line = "%-11s" % task + "".join("%10.3f" % t[name] for name, _, _ in runs)
        line += "  %12.2f" % (t["utf-8"] / t["latin1"])
        if base:
            line += "  %11.2f" % (t["latin1"] / t["base"])
        print(line)
    print("load and exit: " + ", ".join("%s %.3f s" % (n, fixed[n]) for n, _, _ in runs))


if __name__ == "__main__":
    main()
