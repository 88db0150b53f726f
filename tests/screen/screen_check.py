#!/usr/bin/env python3
"""Screen consistency: what the screen shows when the keys run out equals
what a full redraw of the same state draws.

Each run starts the editor in a terminal (tmux, the tty host) on a file of
varied lines and types a random sequence of commands that passes through
Normal, Insert, Replace, Visual and command-line mode, opens and closes
windows, scrolls, searches and changes text; the last command may be left
unfinished, so that the keys run out in any mode. The sequence is typed in
two editors: in one burst, and key by key (each key once the editor has gone
back to waiting). Then two Escapes bring each back to Normal mode, the
screen is taken, CTRL-L redraws it completely, and the two must be equal
but for the command-line area (the last row, and the rows that the redraw
leaves blank above it). A difference is a stale row or status line.
The command-line rows of the two editors are also compared with each
other, when the keys ran out and after the Escapes: the last row, or the
whole screen when messages scrolled it and a prompt waits. A line typed
ahead must end up on the screen as if it had been drawn key by key, and a
message must stand where it stands after slow typing.

A failing sequence is cut down to the commands the failure needs and printed
as a line of the regression file (regressions.txt beside this script: the
commands separated by " ;; ", then " @" and the seed of the file's text),
whose sequences are checked before the random ones on every run.

With --utf8 the editor starts in a UTF-8 locale ('encoding' "utf-8") and
the text and the typed words have characters of two and three bytes, wide
ones and ones with a combining mark.

Usage: screen_check.py KEZ [--runs N] [--seed S] [--length L] [--no-shrink] [--utf8]
Exits 77 (skipped) when tmux is not installed.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REGRESSIONS = os.path.join(HERE, "regressions.txt")
SEPARATOR = " ;; "
WIDTH, HEIGHT = 60, 16

# A command is text with key names tmux knows written as <Name>.
WORDS = ["alpha", "beta", "gamma", "x", " ", "(", ")", "<Tab>", "z" * 70]
# Added with --utf8.
UTF8_WORDS = ["caf\u00e9", "\u4e2d\u6587", "x\u0301", "\u20ac", "\u4e2d" * 40]
LOCALE = "C"
INSERT_KEYS = ["<Down>", "<Up>", "<Left>", "<Right>", "<BSpace>", "<Enter>", "<End>", "<Home>"]
NORMAL = [
    "h", "j", "k", "l", "w", "b", "e", "0", "$", "G", "gg", "H", "M", "L", "{", "}", "%",
    "fa", "ta", "n", "N", "*", "#", "<C-d>", "<C-u>", "<C-e>", "<C-y>", "<C-f>", "<C-b>",
    "zt", "zz", "zb", "z<Enter>", "<Down>", "<Up>", "<PageDown>", "<PageUp>", "5G", "3j", "2w",
    "x", "X", "dd", "dw", "D", "J", "p", "P", "yy", "u", "<C-r>", ".", "~", ">>", "<<", "rq",
    "3x", "2dd", "<C-a>", "<C-x>", "\"ayy", "\"ap", "U", "yyp", "ddp",
]
WINDOW = ["<C-w>s", "<C-w>w", "<C-w>c", "<C-w>+", "<C-w>-", "<C-w>_", "<C-w>=", "<C-w>j", "<C-w>k",
          "z4<Enter>"]
CMDLINE = [
    ":s/e/E/g<Enter>", ":%s/o/0/<Enter>", ":2,3d<Enter>", ":g/line/s/i/I/<Enter>",
    ":set nu<Enter>", ":set nonu<Enter>", ":set list<Enter>", ":set nolist<Enter>",
    ":set wrap!<Enter>", "/line<Enter>", "?o<Enter>", ":3<Enter>", ":m0<Enter>", ":t.<Enter>",
    ":><Enter>", ":sp<Enter>", ":new<Enter>", ":bn<Enter>", ":set ro<Enter>", ":set noro<Enter>",
    ":w<Enter>", ":1,2j<Enter>", ":$<Enter>", ":5,8s/a/AA/g<Enter>", ":u<Enter>",
    ":g/alpha/p<Enter>", ":2,3nu<Enter>", ":d 0|foo<Enter>",
]


def insert_text(rnd):
    return "".join(rnd.choice(WORDS) if rnd.random() < 0.6 else rnd.choice(INSERT_KEYS)
                   for _ in range(rnd.randint(1, 6)))


def command(rnd):
    r = rnd.random()
    if r < 0.38:
        return rnd.choice(NORMAL)
    if r < 0.58:
        return rnd.choice(["i", "a", "A", "I", "o", "O", "R", "cw", "cc", "s"]) + insert_text(rnd) + "<Escape>"
    if r < 0.68:
        motions = "".join(rnd.choice(["j", "k", "l", "w", "$", "2j", "<Down>"]) for _ in range(rnd.randint(1, 3)))
        end = rnd.choice(["d", "y", ">", "~", "J", "c" + insert_text(rnd) + "<Escape>", "<Escape>"])
        return rnd.choice(["v", "V", "<C-v>"]) + motions + end
    if r < 0.78:
        return rnd.choice(WINDOW)
    return rnd.choice(CMDLINE)


def tokens(text):
    """The command as tmux arguments: ("key", name) and ("lit", text)."""
    out, i = [], 0
    while i < len(text):
        j = text.find(">", i)
        if text[i] == "<" and j > i + 1:
            out.append(("key", text[i + 1:j]))
            i = j + 1
            continue
        j = text.find("<", i + 1)
        j = len(text) if j < 0 else j
        out.append(("lit", text[i:j]))
        i = j
    return out


def untokens(toks):
    return "".join(v if k == "lit" else "<%s>" % v for k, v in toks)


def sample_text(rnd):
    lines = []
    for n in range(1, 41):
        kind = rnd.random()
        if kind < 0.1:
            lines.append("")
        elif kind < 0.2:
            lines.append("\tline %d with a tab" % n)
        elif kind < 0.3:
            lines.append("long line %d " % n + "abcde fghij " * rnd.randint(6, 14))
        elif kind < 0.4 and LOCALE != "C":
            lines.append("wide %d " % n + "\u4e2d\u6587 \u00e9t\u00e9 x\u0301 " * rnd.randint(1, 12))
        else:
            words = [rnd.choice(["alpha", "beta", "(x)", "0x1f", "7"]) for _ in range(rnd.randint(0, 5))]
            lines.append(" ".join(["line %d" % n] + words))
    return "\n".join(lines) + "\n"


class Editor:
    """The editor in a tmux pane of its own."""

    def __init__(self, socket, tmp, kez, name):
        self.socket, self.name = socket, name
        folder = os.path.join(tmp, name)
        os.makedirs(folder)
        shutil.copy(os.path.join(tmp, "a.txt"), folder)
        script = os.path.join(folder, "run.sh")
        with open(script, "w") as fh:
            fh.write("cd %s\nexec env -u DISPLAY -u LC_ALL -u LC_CTYPE LANG=%s KEZ_HOST=tty HOME=%s %s a.txt\n"
                     % (folder, LOCALE, folder, kez))
        self.tmux("new-session", "-d", "-x", str(WIDTH), "-y", str(HEIGHT), "-s", name, "/bin/sh " + script)
        self.tmux("set-option", "-t", name, "remain-on-exit", "on")
        self.pid = int(self.tmux("display-message", "-p", "-t", name, "#{pane_pid}").strip())
        self.settle()

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, timeout=20).stdout

    def send(self, toks):
        """Sends the tokens in one tmux call: one burst of writes."""
        args = []
        for kind, value in toks:
            if args:
                args.append(";")
            args += ["send-keys", "-t", self.name] + (["-l", value] if kind == "lit" else [value])
        if args:
            self.tmux(*args)

    def state(self):
        try:
            with open("/proc/%d/stat" % self.pid) as fh:
                fields = fh.read().rsplit(")", 1)[1].split()
            return fields[0], int(fields[11]) + int(fields[12])
        except OSError:
            return "X", 0

    def alive(self):
        return self.state()[0] not in ("X", "Z")

    def settle(self):
        """Waits until the editor waits for input and the screen is still."""
        last, same, deadline = None, 0, time.time() + 20
        while time.time() < deadline and self.alive():
            state, cpu = self.state()
            now = (cpu, self.screen())
            same = same + 1 if state == "S" and now == last else 0
            if same >= 3:
                return
            last = now
            time.sleep(0.04)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", self.name)


def text_rows(screen):
    rows = (screen.split("\n") + [""] * HEIGHT)[:HEIGHT - 1]
    return [r.rstrip() for r in rows]


def diff(a, b):
    return "\n".join("  row %2d: %r\n      vs: %r" % (i, x, y) for i, (x, y) in enumerate(zip(a, b)) if x != y)


def typed_then_redrawn(editor, body, burst):
    """Types the keys; returns the screen when they ran out, after the
    Escapes and after CTRL-L."""
    if burst:
        editor.send(body)
        editor.settle()
    else:
        for t in body:
            editor.send([t])
            editor.settle()
    ran_out = editor.screen()
    editor.send([("key", "Escape"), ("key", "Escape")])
    editor.settle()
    shown = editor.screen()
    editor.send([("key", "C-l")])
    editor.settle()
    return ran_out, shown, editor.screen()


def command_rows(screen):
    """The command-line rows: the last, or all when a prompt waits below
    messages that scrolled the screen."""
    rows = [r.rstrip() for r in (screen.split("\n") + [""] * HEIGHT)[:HEIGHT]]
    if rows[-1].startswith(("Press RETURN", "-- More --")):
        return rows
    return rows[-1:]


SOCKETS = iter(range(1 << 30))


def check_sequence(kez, tmp, commands):
    """None, or the first difference from a full redraw."""
    # A tmux server of its own: a server just told to end may still be there.
    socket = "kez-screen-%d-%d" % (os.getpid(), next(SOCKETS))
    body = [t for c in commands for t in tokens(c)]
    screens = {}
    try:
        for name, burst in (("in one burst", True), ("key by key", False)):
            editor = Editor(socket, tmp, kez, "burst" if burst else "slow")
            ran_out, shown, redrawn = typed_then_redrawn(editor, body, burst)
            screens[burst] = (ran_out, shown)
            if not editor.alive():
                return "typed %s, the editor ended" % name
            a, b = text_rows(shown), text_rows(redrawn)
            # Rows the full redraw leaves blank at the bottom belong to the
            # command-line area (a window made smaller gives it more).
            while b and not b[-1]:
                a, b = a[:-1], b[:-1]
            if a != b:
                return "typed %s, against the full redraw:\n%s" % (name, diff(a, b))
        for when, i in (("when the keys ran out", 0), ("after the Escapes", 1)):
            a, b = command_rows(screens[True][i]), command_rows(screens[False][i])
            if a != b:
                if len(a) != len(b):
                    a, b = a[-1:], b[-1:]
                return "in one burst against key by key, %s (command-line rows):\n%s" % (when, diff(a, b))
        return None
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for name in ("burst", "slow"):
            shutil.rmtree(os.path.join(tmp, name), ignore_errors=True)


def shrink(kez, tmp, commands):
    """Drops commands, last first, while the failure stays."""
    i = len(commands) - 1
    while i >= 0 and len(commands) > 1:
        fewer = commands[:i] + commands[i + 1:]
        if check_sequence(kez, tmp, fewer):
            commands = fewer
        i -= 1
    return commands


def read_regressions():
    seqs = []
    if os.path.exists(REGRESSIONS):
        with open(REGRESSIONS) as fh:
            for line in fh:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    seq, _, seed = line.rpartition(" @")
                    seqs.append((seq.split(SEPARATOR), int(seed)))
    return seqs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("kez")
    ap.add_argument("--runs", type=int, default=4)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--length", type=int, default=14)
    ap.add_argument("--no-shrink", action="store_true", help="print failing sequences whole")
    ap.add_argument("--utf8", action="store_true", help="a UTF-8 locale, text and typed words")
    args = ap.parse_args()
    if args.utf8:
        global LOCALE
        LOCALE = "C.UTF-8"
        WORDS.extend(UTF8_WORDS)
        # tmux itself reads and shows the panes as UTF-8.
        os.environ.pop("LC_ALL", None)
        os.environ["LANG"] = "C.UTF-8"
    if not shutil.which("tmux"):
        print("SKIP: tmux not installed")
        return 77
    kez = os.path.abspath(args.kez)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    jobs = [("regression %d" % (i + 1), seq, s) for i, (seq, s) in enumerate(read_regressions())]
    rnd = random.Random(seed)
    for i in range(args.runs):
        run_seed = rnd.randrange(1 << 30)
        r = random.Random(run_seed)
        seq = [command(r) for _ in range(args.length)]
        if r.random() < 0.5:
            # The keys run out inside the last command.
            last = tokens(seq[-1])
            seq[-1] = untokens(last[:r.randint(1, len(last))])
        jobs.append(("seed %d run %d" % (seed, i), seq, run_seed))
    failed = 0
    for label, seq, text_seed in jobs:
        tmp = tempfile.mkdtemp(prefix="kez-screen-")
        try:
            with open(os.path.join(tmp, "a.txt"), "w", encoding="utf-8") as fh:
                fh.write(sample_text(random.Random(text_seed)))
            problem = check_sequence(kez, tmp, seq)
            if problem:
                failed += 1
                print("FAIL %s: %s" % (label, problem))
                if not label.startswith("regression") and not args.no_shrink:
                    seq = shrink(kez, tmp, seq)
                print("  regression line: %s @%d" % (SEPARATOR.join(seq), text_seed))
            else:
                print("ok - %s (%d commands)" % (label, len(seq)))
            sys.stdout.flush()
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    print("%d passed, %d failed (seed %d)" % (len(jobs) - failed, failed, seed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
