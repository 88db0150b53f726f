#!/usr/bin/env python3
"""Files of 1 GB and 3 GB through the whole editor, against cp and sed.

    python3 bench/bench_large.py build/kez [DIR] [ROUNDS]   # default /tmp/kez-bench, 5 rounds (0: the 3 GB run alone)

Makes DIR/large/words-1G.txt and words-3G.txt when missing (lines of 4 to
15 words, among them "alpha" and "beta": an 8 MiB piece of them repeated;
about 4 GB of disk, kept for later runs) and runs whole headless editor
processes in turn with the command each is set against, round after round;
every ratio is taken within its round and the medians are printed, with the
peak resident sizes. Timing is wall clock and processor time of the child
(os.wait4), so the figures need nothing but Python.

1 GB:
- load: `kez FILE` with ":q" against `cp FILE copy`;
- :w: `kez FILE` with ":w" and ":q" less the load, against cp (the file is
  written back over itself: backup, swap file made complete, the file);
- :g/beta/d + :w: `kez FILE` with ":g/beta/d", ":w! out" against
  `sed /beta/d FILE > out`; the outputs must be the same.
3 GB (once): load, "G", ":$s/alpha/ALPHA/" (the last line), ":w other",
":q"; the written file must be the file with its last line's first "alpha"
as "ALPHA"; printed: the time, the peak resident size (goal: under 64 MiB)
and whether a prompt appeared.
"""
import os
import resource
import shutil
import subprocess
import sys
import time

WORDS = [b"alpha", b"beta", b"gamma", b"delta", b"epsilon", b"zeta", b"eta", b"theta", b"iota", b"kappa"]


def piece(size):
    x = 88172645463325252
    mask = (1 << 64) - 1
    out = []
    n_bytes = 0
    while n_bytes < size:
        n = 4 + x % 12
        words = []
        for _ in range(n):
            x ^= (x << 13) & mask
            x ^= x >> 7
            x ^= (x << 17) & mask
            words.append(WORDS[x % 10])
        line = b" ".join(words) + b"\n"
        out.append(line)
        n_bytes += len(line)
    return b"".join(out)


def make_file(path, size):
    if os.path.exists(path) and os.path.getsize(path) >= size:
        return
    p = piece(8 << 20)
    with open(path + ".tmp", "wb") as fh:
        written = 0
        while written < size:
            fh.write(p)
            written += len(p)
    os.rename(path + ".tmp", path)


def run(argv, cwd, keys=None, out=None):
    """(wall s, cpu s, peak KiB, exit status) of one whole process."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("KEZ")}
    env.update(KEZ_HOST="headless", TMP=cwd, LANG="C", KEZ_SCREEN_DUMP=os.path.join(cwd, ".screen"))
    stdin = subprocess.PIPE if keys is not None else subprocess.DEVNULL
    stdout = open(os.path.join(cwd, out), "wb") if out else subprocess.DEVNULL
    start = time.monotonic()
    p = subprocess.Popen(argv, cwd=cwd, env=env, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
    if keys is not None:
        p.stdin.write(keys.encode())
        p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.monotonic() - start
    if out:
        stdout.close()
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, status


def median(v):
    v = sorted(v)
    return v[len(v) // 2] if v else float("nan")


def main():
    kez = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/kez")
    base = sys.argv[2] if len(sys.argv) > 2 else "/tmp/kez-bench"
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    work = os.path.abspath(os.path.join(base, "large"))
    os.makedirs(work, exist_ok=True)
    one = os.path.join(work, "words-1G.txt")
    make_file(one, 1000 ** 3)
    k = [kez, "-u", "NONE"]
    ratios = {"load/cp": [], ":w/cp": [], ":g+:w/sed": []}
    cpu = {"load/cp": [], ":w/cp": [], ":g+:w/sed": []}
    peaks = {}
    for r in range(rounds):  # none with ROUNDS 0: the 3 GB run alone
        shutil.copyfile(one, os.path.join(work, "own.txt"))
        cp = run(["cp", "words-1G.txt", "copy.txt"], work)
        load = run(k + ["own.txt"], work, ":q\r")
        write = run(k + ["own.txt"], work, ":w\r:q\r")
        sed = run(["sed", "/beta/d", "words-1G.txt"], work, out="sed.out")
        glob = run(k + ["words-1G.txt"], work, ":g/beta/d\r:w! kez.out\r:q!\r")
        if subprocess.run(["cmp", "-s", "sed.out", "kez.out"], cwd=work).returncode != 0:
            print("round %d: the :g output differs from sed's" % r)
        ratios["load/cp"].append(load[0] / cp[0])
        cpu["load/cp"].append(load[1] / max(cp[1], 1e-3))
        ratios[":w/cp"].append((write[0] - load[0]) / cp[0])
        cpu[":w/cp"].append((write[1] - load[1]) / max(cp[1], 1e-3))
        ratios[":g+:w/sed"].append(glob[0] / sed[0])
        cpu[":g+:w/sed"].append(glob[1] / max(sed[1], 1e-3))
        for name, res in (("load", load), (":w", write), (":g+:w", glob)):
            peaks[name] = max(peaks.get(name, 0), res[2])
        print("round %d: cp %.2f s, load %.2f s, load+:w %.2f s, sed %.2f s, :g+:w %.2f s"
              % (r, cp[0], load[0], write[0], sed[0], glob[0]), flush=True)
        for name in ("copy.txt", "sed.out", "kez.out", "own.txt"):
            os.remove(os.path.join(work, name))
    if rounds:
        print("1 GB, medians of %d rounds (wall ratio, processor-time ratio in brackets):" % rounds)
        for name in ratios:
            print("  %-10s %.2f (%.2f)" % (name, median(ratios[name]), median(cpu[name])))
        print("  peak: " + ", ".join("%s %.1f MiB" % (n, p / 1024.0) for n, p in peaks.items()))

    three = os.path.join(work, "words-3G.txt")
    make_file(three, 3 * 1000 ** 3)
    wall, cpu_s, peak, status = run(k + ["words-3G.txt"], work, "G:$s/alpha/ALPHA/\r:w other.txt\r:q\r")
    with open(os.path.join(work, ".screen"), encoding="latin-1") as fh:
        prompt = "Press RETURN" in fh.read()
    same = False
    if os.path.exists(os.path.join(work, "other.txt")):
        size = os.path.getsize(three)
        same = os.path.getsize(os.path.join(work, "other.txt")) == size
        with open(three, "rb") as a, open(os.path.join(work, "other.txt"), "rb") as b:
            tail = max(0, size - (1 << 16))
            a.seek(tail)
            b.seek(tail)
            ta, tb = a.read(), b.read()
            last = ta.rstrip(b"\n").rfind(b"\n") + 1
            want = ta[:last] + ta[last:].replace(b"alpha", b"ALPHA", 1)
            same = same and tb == want
            # The rest must be the same bytes.
            a.seek(0)
            b.seek(0)
            left = tail
            while same and left > 0:
                n = min(left, 16 << 20)
                same = a.read(n) == b.read(n)
                left -= n
        os.remove(os.path.join(work, "other.txt"))
    print("3 GB: load, G, :$s, :w other, :q: %.1f s wall, %.1f s processor, peak %.1f MiB, "
          "exit %d, prompt %s, written file %s"
          % (wall, cpu_s, peak / 1024.0, status, "yes" if prompt else "no", "as expected" if same else "DIFFERS"))


if __name__ == "__main__":
    main()
