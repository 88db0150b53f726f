#!/usr/bin/env python3
"""The swap file does not grow without bound: a text of long lines edited
over and over (every line deleted and undone, Visual deletes, joins,
substitutions, :global) with a long undo history and little memory for
blocks leaves a swap file within a stated multiple of the text. Freed pages
are used again first fit, with touching runs joined.
"""
import argparse
import os
import random
import subprocess
import sys
import tempfile

# The bound: the swap file holds the text, the undo history's copies of it
# and free pages. With pages reused first fit it stays near 1.3 times the
# text; taking only the newest free run, never joined, it reached 45 times.
LIMIT = 4
ROUNDS = 30


def make_text():
    rng = random.Random(1)
    lines = []
    for i in range(600):
        lines.append("line %d " % i + "x" * rng.choice([50, 300, 2000, 5000, 9000]))
    return "\n".join(lines) + "\n"


def keys():
    k = [":set ul=1000 mm=64 mmt=64\r"]
    for i in range(1, ROUNDS + 1):
        k.append(":%%d\ru%dGJJJJ:%%s/x/yy/\rggVGdu:g/5/d\ruu:%%s/yy/x/g\r" % i)
    k.append(":preserve\r:!ls -l *.sw? .*.sw? > sizes 2>/dev/null\r:q!\r")
    return "".join(k)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--kez", required=True)
    args = ap.parse_args()
    kez = os.path.abspath(args.kez)
    with tempfile.TemporaryDirectory(prefix="kez-swap-growth-") as tmp:
        text = make_text()
        with open(os.path.join(tmp, "t.txt"), "w") as f:
            f.write(text)
        env = dict(os.environ, HOME=tmp, KEZ_HOST="headless", LANG="C", TMP=tmp,
                   KEZ_SCREEN_DUMP=os.path.join(tmp, ".dump"))
        subprocess.run([kez, "-u", "NONE", "t.txt"], cwd=tmp, env=env, input=keys().encode(),
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
        sizes = [int(l.split()[4]) for l in open(os.path.join(tmp, "sizes")) if l.strip()]
        if not sizes:
            print("no swap file")
            print("0 passed, 1 failed")
            return 1
        swap, size = max(sizes), len(text)
        ok = swap <= LIMIT * size
        print("swap file %d bytes for a text of %d (%.1f times; at most %d times)"
              % (swap, size, swap / size, LIMIT))
        print("%d passed, %d failed" % (1 if ok else 0, 0 if ok else 1))
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
