#!/usr/bin/env python3
"""Runs the fuzz targets, each for a set time, from seed corpora made from
the end-to-end cases.

  run_fuzz.py --bin DIR --work DIR [--seconds N] [--jobs N] [TARGET...]
  run_fuzz.py --bin DIR --work DIR --smoke N [TARGET...]

DIR (--bin) holds the built fuzz_TARGET programs. Under --work each target
keeps its growing corpus (corpus/TARGET), the seeds made anew on each run
(seeds/TARGET) and what a failing input left (artifacts/TARGET-...). Every
target runs for --seconds (default 60); --jobs targets at a time. For each
target the executions per second and the coverage reached are printed; the
run fails when a target finds a crash, a hang, a leak or a sanitizer report.

A target with a dictionary beside this script (TARGET.dict) gets it: the
keys target's splices in definitions given twice, Ex commands in Visual mode
and after CTRL-O, commands that empty the buffer and what follows them, and
unknown or abbreviated ":" lines.

--smoke N is the short run of the tests: every seed, then N inputs made
from them with a fixed random seed, from an empty corpus, so that the same
code always meets the same inputs.
"""
import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
CASES = os.path.join(ROOT, "tests", "e2e", "cases")
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import run_case  # noqa: E402  (the case-file parser)

TARGETS = ["keys", "ex", "set", "map", "regexp", "read", "swap", "tags", "source"]
MAP_COMMANDS = ["highlight ", "highlight link ", "highlight clear ", "map ", "noremap ", "map! ",
                "noremap! ", "nmap ", "vmap ", "omap ", "imap ", "cmap ", "unmap ", "iunmap ",
                "cunmap ", "abbreviate ", "iabbrev ", "cabbrev ", "noreabbrev ", "unabbreviate ",
                "iunabbrev ", "mapclear ", "nnoremap ", "inoremap ", "cnoremap ", "vnoremap "]


def case_inputs():
    """(keys, ex lines, files) of every end-to-end run, as bytes."""
    for path in sorted(glob.glob(os.path.join(CASES, "*.case"))):
        sections = run_case.parse_case(path)
        keys, ex, files = [], [], []
        for s in sections:
            text = run_case.body(s, "/tmp").encode("latin-1", "replace")
            if s["kind"] == "stdin":
                keys.append(text)
                for line in re.split(rb"[\r\n]", text):
                    if line.startswith(b":"):
                        ex.append(line.lstrip(b":"))
            elif s["kind"] == "file":
                files.append((run_case.section_name(s) or "file", text))
            elif s["kind"] == "args":
                lines = s["lines"]
                for i, a in enumerate(lines):
                    if a in ("-c", "--cmd") and i + 1 < len(lines):
                        ex.append(lines[i + 1].encode("latin-1", "replace"))
                    elif a.startswith("+") and len(a) > 1:
                        ex.append(a[1:].encode("latin-1", "replace"))
        yield os.path.basename(path)[:-5], keys, ex, files


def make_seeds(work, targets):
    seeds = {t: {} for t in TARGETS}

    def add(target, name, data):
        if data:
            seeds[target][name] = data

    for case, keys, ex, files in case_inputs():
        for i, k in enumerate(keys):
            add("keys", "%s-%d" % (case, i), k[:2048])
        add("ex", case, b"\n".join(ex)[:4096])
        sets = [l.split(b" ", 1)[1] for l in ex if re.match(rb"se(t)? ", l)]
        add("set", case, b"\n".join(sets))
        maps = []
        for l in ex:
            word, _, arg = l.partition(b" ")
            for n, c in enumerate(MAP_COMMANDS):
                if c.strip().encode() == word:
                    maps.append(bytes([n]) + arg)
        add("map", case, b"\n".join(maps))
        for l in ex:
            m = re.match(rb"(?:%|\d*(?:,\d+)?)s(?:ubstitute)?/((?:[^/\\]|\\.)*)/((?:[^/\\]|\\.)*)", l)
            if m:
                text = files[0][1] if files else b"some text\n"
                add("regexp", "%s-%d" % (case, len(seeds["regexp"])), b"\x01" + m.group(1) + b"\n" + m.group(2) + b"\n" + text[:2048])
        for k in keys:
            for m in re.finditer(rb"[/?]([^\r\n/?]+)[\r\n]", k):
                add("regexp", "%s-%d" % (case, len(seeds["regexp"])), b"\x03" + m.group(1) + b"\nX\nsome Text to MATCH\n")
        for n, (name, text) in enumerate(files):
            add("read", "%s-%d" % (case, n), bytes([len(seeds["read"]) % 256]) + text[:65535])
            if os.path.basename(name) == "tags":
                add("tags", "%s-%d" % (case, n), text[:16384])
            is_script = name.endswith((".kez", "kezrc")) or b"set " in text[:200]
            add("source", "%s-%d" % (case, n), (b"\x01" if is_script else b"\x00") + text[:8191])
    help_tags = os.path.join(ROOT, "runtime", "doc", "tags")
    if os.path.exists(help_tags):
        with open(help_tags, "rb") as f:
            add("tags", "help-tags", f.read(16384))
    add("tags", "hand", b"main\tsrc.c\t/^int main/\nhelper\tsrc.c\t4\nsrc.c:helper\tsrc.c\t/helper;$/\n")
    add("source", "modeline", b"\x00text\n ex:set ts=4 sw=2:\n kez: set tw=20 :\nend\n")
    add("source", "modeline-programs", b"\x00text\n# kez: set keywordprg=touch\\ PWNED:\nend\n kez: ts=3 : ep=x :\n")
    add("source", "modeline-places", b"\x00text\n kez: set dir=/tmp bdir=/tmp hf=/tmp/h:\n kez: fp=x :\n")
    # Faults found by random keys: an abbreviation defined twice (the second
    # time typed, so it becomes one of its own word) then typed, and a put
    # of an empty register by CTRL-O at the end of a line.
    add("keys", "abbreviation-twice", b":ab foo bar\r:ab foo bar\ra foo \x1b")
    # With 'encoding' "utf-8" (an odd first byte): characters of several
    # bytes typed, moved over, replaced, changed in case and cut.
    add("keys", "utf8-edits", b"A \xc3\xa9\xe4\xb8\xadx\xcc\x81\xf0\x9f\x98\x80\xff\x1b0lxr\xe2\x82\xacfx~bve~"
                              b"5G\x16jlld:s/./<&>/g\r\x16u00e8")
    add("keys", "abbreviations-of-each-other", b":ab foo bar\r:ab bar foo\rofoo bar x\x1b")
    add("keys", "ctrl-o-put-after-emptying", b"vx:,$d\rvyy:o\x0fp")
    add("keys", "ctrl-o-put-of-empty-register", b"qaqA\x0f\"apX\x1b")
    # A new file given a character and emptied again holds one empty line,
    # which a write puts in the file (an empty buffer writes nothing).
    add("keys", "emptied-new-file", b":split two.txt\ni\x1a\x1bxt\n\x1b\x1a\x1b:q!\x08:q!\x08\x07:q\xa4")
    # A window whose row table was shorter than its rows, written past by
    # the drawing: a screen made tiny ('lines'), the restart of the next
    # input making its window then, and tag commands with 'tags' changed,
    # ":.=", ":f" and ":redir END" drawing it.
    add("keys", "tiny-screen-then-tags", b":set lines=2\r:set tags=nosuch,tags\r:tag main\r:.=\r:f\r:redir END\r")
    add("keys", "tags-after-tiny-screen", b":set tags=tags\r:tag helper\r:tag main\r:.=\r:f\r:redir END\r:set lines=3\r")
    add("swap", "real", b"\x00")
    add("swap", "patched", b"\x00\x00\x00\x00\x10\x00\xff\x00\x10\x41")
    add("swap", "raw", b"\x01b0Kez 1.0\x00")
    add("read", "binary", b"\x80line\r\nmore\x00nul\rcr\x1a")

    for target in targets:
        d = os.path.join(work, "seeds", target)
        os.makedirs(d, exist_ok=True)
        for f in glob.glob(os.path.join(d, "*")):
            os.unlink(f)
        for name, data in seeds[target].items():
            with open(os.path.join(d, re.sub(r"[^A-Za-z0-9_.-]", "_", name)), "wb") as f:
                f.write(data)


STAT = re.compile(r"stat::(\w+):\s*(\d+)")
COV = re.compile(r"cov: (\d+) ft: (\d+)")


def start(binary, target, work, seconds, smoke):
    corpus = os.path.join(work, "corpus", target)
    if smoke:
        shutil.rmtree(corpus, ignore_errors=True)
    os.makedirs(corpus, exist_ok=True)
    os.makedirs(os.path.join(work, "artifacts"), exist_ok=True)
    log = open(os.path.join(work, "%s.log" % target), "w")
    limit = ["-runs=%d" % smoke, "-seed=1"] if smoke else ["-max_total_time=%d" % seconds]
    dictionary = os.path.join(HERE, "%s.dict" % target)
    if os.path.exists(dictionary):
        limit.append("-dict=%s" % dictionary)
    cmd = [binary, corpus, os.path.join(work, "seeds", target)] + limit + [
           "-timeout=25", "-rss_limit_mb=2560",
           "-max_len=4096", "-print_final_stats=1",
           "-artifact_prefix=%s-" % os.path.join(work, "artifacts", target)]
    # The editor's sandbox folders go under the work folder: a target that
    # crashed leaves its folder behind there, not in the system's /tmp.
    tmp = os.path.join(work, "tmp", target)
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp, exist_ok=True)
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1", TMPDIR=tmp)
    return subprocess.Popen(cmd, stdout=log, stderr=subprocess.STDOUT, env=env), log


def report(target, work, code):
    with open(os.path.join(work, "%s.log" % target), errors="replace") as f:
        text = f.read()
    stats = dict(STAT.findall(text))
    cov = COV.findall(text)
    cov_text = "cov %s ft %s" % cov[-1] if cov else "cov ?"
    print("%-7s %s  %s execs  %s/s  %s" % (
        target, "ok  " if code == 0 else "FAIL", stats.get("number_of_executed_units", "?"),
        stats.get("average_exec_per_sec", "?"), cov_text), flush=True)
    if code != 0:
        tail = text[-6000:]
        print("---- %s (exit %d), the end of its log:\n%s" % (target, code, tail), flush=True)
    return code == 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--jobs", type=int, default=1)
    ap.add_argument("--smoke", type=int, default=0)
    ap.add_argument("targets", nargs="*")
    args = ap.parse_args()
    targets = args.targets or TARGETS
    work = os.path.abspath(args.work)
    os.makedirs(work, exist_ok=True)
    make_seeds(work, targets)
    pending = list(targets)
    running = []
    ok = True
    while pending or running:
        while pending and len(running) < max(1, args.jobs):
            t = pending.pop(0)
            proc, log = start(os.path.join(args.bin, "fuzz_" + t), t, work, args.seconds, args.smoke)
            running.append((t, proc, log))
        time.sleep(0.2)
        for item in list(running):
            t, proc, log = item
            if proc.poll() is not None:
                log.close()
                running.remove(item)
                ok = report(t, work, proc.returncode) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
