#!/usr/bin/env python3
"""Soak test: long random key runs against an independent model of the edits.

Each run writes a file of random lines of words (a few MB), generates a
random sequence of Normal-mode commands from a subset the model below covers
(cursor motions, Insert-mode entries with typed text, x, dw, dd, D, J, yy, p, P,
:s and :%s with literal patterns, u and CTRL-R, with counts), feeds the keys
to the headless editor on its standard input and ends with ":w" and ":q!".
The file the editor wrote must equal the text the model predicts; the editor
must exit with status 0 and write nothing to its standard error (a sanitizer
report ends up there). Every --checkpoint keys the editor also writes a copy
(":w chkN.txt"), so that a mismatch can be placed within a stretch of keys.

On a failure the seed, the first differing line and a replay folder are
printed; the folder holds the input file, the typed keys, the commands in
readable form and the expected and actual texts. "--replay FOLDER" runs it
again. Unless --no-minimise is given, the failing command list is first cut
at the first failing checkpoint and then shrunk by delta debugging.

Every run also gives definitions twice (an abbreviation of a word to
itself, which Insert mode then meets in the typed text, mappings of keys no
command uses, highlight groups, marks) and yanks into a named register
twice: none of them changes what the model predicts. One run in --wild
(default 4) is a wild run: it adds what the model cannot follow, Ex
commands typed in Visual mode and after CTRL-O in Insert mode, commands that
empty the buffer followed by puts and Insert-mode commands, abbreviations
and mappings that lead to each other, and ":" lines that are unknown or
abbreviated commands. A wild run is checked only for its exit (0, or 1 when
the keys ran out in another mode), its standard error, the time-out that
every run has (--timeout), which is how a hang shows, and a file it writes
after its last command (an editor that ended early never writes it).

Runs alternate between the two values of 'encoding' (--encoding), chosen by
the locale the editor runs in (LANG=C, or C.UTF-8 for "utf-8"). The model's
text is ASCII, which both read alike, so a "utf-8" run is checked as fully
as a "latin1" one; its wild commands also type characters of several bytes
(two, three and four bytes, wide, with a combining mark, and an invalid
byte) and edit them, which the model does not follow: like every wild
command they are checked only for the exit, standard error and time.

The model is written from the editor's documented behaviour, not from its
code. A run starts with ":set cpo=aABceFs" (so "u" always undoes and CTRL-R
redoes) or, one run in three, "aABceFsu" (a "u" after a "u" redoes), and a
'report' large enough that no report message appears; the other options
keep their defaults ('whichwrap' empty, 'startofline' and 'joinspaces' on,
'undolevels' 100).
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ESC = "\x1b"
CTRL_R = "\x12"
CTRL_V = "\x16"
BS = "\x08"
COL_END = 1 << 30
UNDOLEVELS = 100
TABSTOP = 8
MAX_LINE = 3000


# ---------------------------------------------------------------- the model

def char_width(c, vcol):
    if c == "\t":
        return TABSTOP - vcol % TABSTOP
    return 1


def screen_col(line, col):
    """Screen column where the character at col starts."""
    vcol = 0
    for c in line[:col]:
        vcol += char_width(c, vcol)
    return vcol


def col_for_screen_col(line, wcol):
    """Normal-mode column for a wanted screen column: the character whose
    cells hold wcol, or the last character when the line is shorter."""
    vcol = 0
    for i, c in enumerate(line):
        w = char_width(c, vcol)
        if vcol + w > wcol:
            return i
        vcol += w
    return max(0, len(line) - 1)


def first_nonblank(line):
    i = 0
    while i < len(line) and line[i] in " \t":
        i += 1
    return min(i, max(0, len(line) - 1))


def char_class(c):
    if c in " \t":
        return 0
    if c.isalnum() or c == "_" or ord(c) >= 192:
        return 1
    return 2


def word_forward_in_line(line, col, n, last_line):
    """Where "d" with n "w" motions from col stops deleting: at the start of
    a word of the same line, or at the line's end when the last motion
    reaches it (an operator's word motion does not go on to the next line).
    -1 when the motion fails: a "w" that starts on the last character of
    the buffer (the earlier counts have then brought the cursor there).
    None when an earlier motion would leave the line."""
    for i in range(n):
        if col >= len(line):
            return None
        if last_line and col == len(line) - 1:
            return -1
        cls = char_class(line[col])
        if cls:
            while col < len(line) and char_class(line[col]) == cls:
                col += 1
        while col < len(line) and char_class(line[col]) == 0:
            col += 1
        if col >= len(line) and i < n - 1:
            return None
    return col


class Step:
    def __init__(self, cursor, was_empty):
        self.cursor = cursor        # (row, col), 0-based, when the step began
        self.entries = []           # [top, old lines, number of new lines]
        self.was_empty = was_empty  # the buffer was empty before the step


class Invalid(Exception):
    """The command is outside what the model covers in this state."""


class Model:
    def __init__(self, lines):
        self.lines = list(lines)
        self.row = 0
        self.col = 0
        self.want = 0
        self.set_want = True
        self.reg = None             # (linewise, [lines])
        self.steps = []             # oldest first
        self.current = None         # index of undo_current, or None
        self.open_step = None
        self.undo_toggles = False   # 'cpoptions' has "u"
        self.goes_back = False      # the direction of the next undo step
        self.empty = False          # no lines: the one empty line is a placeholder

    # -- helpers
    def line(self, r=None):
        return self.lines[self.row if r is None else r]

    def last(self):
        return len(self.lines) - 1

    def clamp(self):
        self.row = max(0, min(self.row, self.last()))
        self.col = max(0, min(self.col, len(self.line()) - 1))

    def wanted(self):
        if self.set_want:
            # In Normal mode the cursor is shown on the last cell of a TAB.
            line = self.line()
            self.want = screen_col(line, self.col)
            if self.col < len(line) and line[self.col] == "\t":
                self.want += char_width("\t", self.want) - 1
            self.set_want = False
        return self.want

    def to_fnb(self):
        self.col = first_nonblank(self.line())
        self.set_want = True

    # -- undo recording: every change goes through here
    def change(self, top, count_old, new_lines):
        """Replace lines top .. top+count_old-1 with new_lines, saving them."""
        if self.open_step is None:
            if self.current is not None:
                del self.steps[self.current:]
                self.current = None
            while len(self.steps) > UNDOLEVELS:
                del self.steps[0]
            self.open_step = Step((self.row, self.col), self.empty)
            self.steps.append(self.open_step)
        # A change counts as a step forward: with "u" in 'cpoptions' the
        # next "u" turns round and undoes, and CTRL-R goes on forward.
        self.goes_back = False
        old = self.lines[top:top + count_old]
        self.empty = count_old == len(self.lines) and not new_lines
        if self.empty:
            new_lines = [""]        # the placeholder counts as the new region
        self.open_step.entries.append([top, old, len(new_lines)])
        self.lines[top:top + count_old] = new_lines

    def close_step(self):
        self.open_step = None

    def apply_step(self, step):
        min_top = None
        new_entries = []
        for top, old, nnew in reversed(step.entries):
            if min_top is None or top < min_top:
                min_top = top
            removed = self.lines[top:top + nnew]
            self.lines[top:top + nnew] = old
            new_entries.append([top, removed, len(old)])
        step.entries = new_entries
        if not self.lines:
            self.lines = [""]
        step.was_empty, self.empty = self.empty, step.was_empty and self.lines == [""]
        # min_top is the 1-based line above the region; the cursor goes to
        # the line below it (0-based: min_top).
        row = min_top
        srow, scol = step.cursor
        if srow + 1 == row and row > 0:
            row -= 1
        self.row = row
        if row == srow:
            self.col = scol
        elif row > self.last():
            self.col = 0
        else:
            self.col = first_nonblank(self.line(row))
        self.row = min(self.row, self.last())
        self.clamp()
        self.set_want = True

    def undo(self, n):
        for _ in range(n):
            if self.current is None:
                target = len(self.steps) - 1
            else:
                target = self.current - 1
            if target < 0:
                self.current = 0 if self.steps else None
                return
            self.apply_step(self.steps[target])
            self.current = target

    def redo(self, n):
        for _ in range(n):
            if self.current is None:
                return
            self.apply_step(self.steps[self.current])
            self.current += 1
            if self.current >= len(self.steps):
                self.current = None

    # -- commands
    def cmd_enc(self, name):
        # The model's text is ASCII: the same in both encodings.
        pass

    def apply(self, cmd):
        kind = cmd[0]
        getattr(self, "cmd_" + kind)(*cmd[1:])
        self.close_step()

    # A motion that cannot move at all fails (a beep) and changes nothing,
    # not even the wanted column.
    def cmd_h(self, n):
        if self.col > 0:
            self.col = max(0, self.col - max(1, n))
            self.set_want = True

    def cmd_l(self, n):
        if self.col < len(self.line()) - 1:
            self.col = min(len(self.line()) - 1, self.col + max(1, n))
            self.set_want = True

    def vertical(self, row):
        want = self.wanted()
        self.row = row
        self.col = col_for_screen_col(self.line(), want)

    def cmd_j(self, n):
        if self.row < self.last():
            self.vertical(min(self.last(), self.row + max(1, n)))

    def cmd_k(self, n):
        if self.row > 0:
            self.vertical(max(0, self.row - max(1, n)))

    def cmd_0(self):
        self.col = 0
        self.set_want = True

    def cmd_dollar(self):
        self.col = max(0, len(self.line()) - 1)
        self.want = COL_END
        self.set_want = False

    def cmd_G(self, n):
        self.row = min(self.last(), n - 1) if n else self.last()
        self.to_fnb()

    def cmd_gg(self, n):
        self.row = min(self.last(), n - 1) if n else 0
        self.to_fnb()

    def cmd_x(self, n):
        line = self.line()
        if not line:
            raise Invalid()
        n = max(1, n)
        self.reg = (False, [line[self.col:self.col + n]])
        self.change(self.row, 1, [line[:self.col] + line[self.col + n:]])
        self.clamp()
        self.set_want = True

    def cmd_D(self):
        line = self.line()
        if not line:
            raise Invalid()
        self.reg = (False, [line[self.col:]])
        self.change(self.row, 1, [line[:self.col]])
        self.clamp()
        self.set_want = True

    def cmd_dw(self, n):
        line = self.line()
        end = word_forward_in_line(line, self.col, max(1, n), self.row == self.last())
        if end is None:
            raise Invalid()         # the motion would leave the line
        if end < 0:
            # The motion fails with a beep and nothing is deleted, but the
            # cursor stays where the counts before the failing one took it:
            # on the buffer's last character. The wanted column follows it,
            # as after any word motion.
            self.col = len(line) - 1
            self.set_want = True
            return
        self.reg = (False, [line[self.col:end]])
        self.change(self.row, 1, [line[:self.col] + line[end:]])
        self.clamp()
        self.set_want = True

    def cmd_dd(self, n):
        n = max(1, n)
        if n > 1 and self.row == self.last():
            return                  # the motion fails: beep
        if self.empty:
            return                  # nothing to delete, the register stays
        end = min(self.last(), self.row + n - 1)
        if n == 1:
            self.col = min(self.col, first_nonblank(self.line()))
        self.reg = (True, self.lines[self.row:end + 1])
        self.change(self.row, end - self.row + 1, [])
        self.row = min(self.row, self.last())
        self.to_fnb()

    def cmd_yy(self, n):
        n = max(1, n)
        if n > 1 and self.row == self.last():
            return
        end = min(self.last(), self.row + n - 1)
        self.reg = (True, self.lines[self.row:end + 1])
        self.set_want = True

    def cmd_J(self, n):
        n = max(2, n)
        if self.row + n - 1 > self.last():
            raise Invalid()
        cur = self.line()
        col = 0
        for nxt in self.lines[self.row + 1:self.row + n]:
            nxt = nxt.lstrip(" \t")
            spaces = 0
            if not (nxt.startswith(")") or cur == "" or cur.endswith("\t")):
                if cur.endswith(" "):
                    lastc = cur[-2] if len(cur) >= 2 else ""
                else:
                    spaces = 1
                    lastc = cur[-1]
                if lastc and lastc in ".?!":
                    spaces += 1
            col = len(cur)
            cur = cur + " " * spaces + nxt
        self.change(self.row, n, [cur])
        self.col = col
        self.clamp()
        self.set_want = True

    def put(self, n, after):
        if self.reg is None:
            raise Invalid()
        n = max(1, n)
        linewise, text = self.reg
        if linewise:
            at = self.row + 1 if after else self.row
            self.change(at, 0, text * n)
            self.row = at
            self.to_fnb()
        elif len(text) == 1:
            line = self.line()
            col = self.col + 1 if after and line else self.col
            ins = text[0] * n
            self.change(self.row, 1, [line[:col] + ins + line[col:]])
            self.col = col + len(ins) - 1
            self.clamp()
            self.set_want = True
        else:
            raise Invalid()

    def cmd_p(self, n):
        self.put(n, True)

    def cmd_P(self, n):
        self.put(n, False)

    def cmd_ins(self, how, n, typed):
        n = max(1, n)
        text = typed_text(typed)
        line = self.line()
        if how in "oO":
            at = self.row + 1 if how == "o" else self.row
            new = "\n".join([text] * n).split("\n")
            self.change(at, 0, new)
            self.row = at + len(new) - 1
            self.col = len(new[-1])
        else:
            if how == "i":
                col = self.col
            elif how == "a":
                col = self.col + 1 if line else 0
            elif how == "A":
                col = len(line)
            else:
                if line and not line.strip(" \t"):
                    raise Invalid()
                col = first_nonblank(line) if line else 0
            self.col = col
            new = (line[:col] + text * n + line[col:]).split("\n")
            tail = len(line) - col
            self.change(self.row, 1, new)
            self.row += len(new) - 1
            self.col = len(new[-1]) - tail
        if self.col > 0:
            self.col -= 1
        self.set_want = True

    def cmd_s(self, rng, pat, rep, flags):
        if rng == "":
            first = last = self.row
        elif rng == "%":
            first, last = 0, self.last()
        elif rng[1] > len(self.lines):
            raise Invalid()         # "Invalid range"
        else:
            first, last = rng[0] - 1, rng[1] - 1
        count = -1 if "g" in flags else 1
        # "&" in the replacement is the matched text; a carriage return
        # (typed after CTRL-V) breaks the line there.
        rep = rep.replace("&", pat)
        changed = None
        r = first
        while r <= last:
            line = self.lines[r]
            if pat in line:
                self.row = r
                parts = line.replace(pat, rep, count).split("\r")
                self.change(r, 1, parts)
                r += len(parts) - 1
                last += len(parts) - 1
                changed = r
            r += 1
        if changed is not None:
            self.row = changed
            self.to_fnb()

    # With "u" in 'cpoptions' a "u" turns the direction round (so "u" "u"
    # redoes) and CTRL-R goes on in the last direction.
    def cmd_u(self, n):
        self.goes_back = not self.goes_back if self.undo_toggles else True
        self.undo_or_redo(max(1, n))

    def cmd_redo(self, n):
        if not self.undo_toggles:
            self.goes_back = False
        self.undo_or_redo(max(1, n))

    def undo_or_redo(self, n):
        if self.goes_back:
            self.undo(n)
        else:
            self.redo(n)

    def cmd_set(self, cpo):
        self.undo_toggles = "u" in cpo

    def cmd_w(self, name):
        pass

    # Definitions and wild commands: no change the model follows.
    def cmd_def(self, keys):
        pass

    def cmd_wild(self, keys):
        pass

    def cmd_ryy(self, n):
        self.cmd_yy(n)

    def text(self):
        if self.empty:
            return ""
        return "".join(l + "\n" for l in self.lines)


def typed_text(typed):
    out = []
    for c in typed:
        if c == BS:
            out.pop()
        else:
            out.append(c)
    return "".join(out).replace("\r", "\n")


# ---------------------------------------------------------------- keys

def count_str(n):
    return str(n) if n else ""


def keys_of(cmd):
    kind = cmd[0]
    if kind in ("h", "l", "j", "k", "x", "dd", "dw", "yy", "J", "p", "P", "u", "G", "gg"):
        return count_str(cmd[1]) + kind
    if kind == "redo":
        return count_str(cmd[1]) + CTRL_R
    if kind == "0":
        return "0"
    if kind == "dollar":
        return "$"
    if kind == "D":
        return "D"
    if kind == "ins":
        return count_str(cmd[2]) + cmd[1] + cmd[3] + ESC
    if kind == "s":
        rng = cmd[1] if isinstance(cmd[1], str) else "%d,%d" % tuple(cmd[1])
        return ":%ss/%s/%s/%s\r" % (rng, cmd[2], cmd[3].replace("\r", CTRL_V + "\r"), cmd[4])
    if kind == "w":
        return ":w %s\r" % cmd[1]
    if kind in ("def", "wild"):
        return cmd[1]
    if kind == "ryy":
        return '"z' + count_str(cmd[1]) + "yy"
    if kind == "set":
        return ":set cpo=%s report=100000\r" % cmd[1]
    if kind == "enc":
        return ""   # the locale the editor runs in chooses it
    raise ValueError(kind)


def describe(cmd):
    return json.dumps(cmd)


# ---------------------------------------------------------------- generation

LETTERS = "abcdefghijklmnopqrstuvwxyz"


def make_words(rnd, n=300):
    words = set()
    while len(words) < n:
        words.add("".join(rnd.choice(LETTERS) for _ in range(rnd.randint(2, 8))))
    return sorted(words)


def make_line(rnd, words, tabs):
    r = rnd.random()
    if r < 0.03:
        return ""
    parts = []
    for _ in range(rnd.randint(1, 12)):
        w = rnd.choice(words)
        p = rnd.random()
        if p < 0.05:
            w += "."
        elif p < 0.07:
            w += rnd.choice("?!,;")
        elif p < 0.09:
            w = "(" + w + ")"
        parts.append(w)
    line = " ".join(parts)
    r = rnd.random()
    if r < 0.1:
        line = " " * rnd.randint(1, 8) + line
    elif r < 0.15 and tabs:
        line = "\t" * rnd.randint(1, 2) + line
    elif r < 0.17:
        line = ") " + line
    if rnd.random() < 0.02:
        line += " "
    return line


def make_file(rnd, words, size, tabs):
    lines = []
    total = 0
    while total < size:
        line = make_line(rnd, words, tabs)
        lines.append(line)
        total += len(line) + 1
    return lines


def make_typed(rnd, words, tabs):
    keys = []
    line_typed = 0
    for _ in range(rnd.randint(1, 5)):
        r = rnd.random()
        if r < 0.1 and keys:
            keys.append("\r")
            line_typed = 0
            continue
        if r < 0.2 and line_typed:
            keys.append(BS)
            line_typed -= 1
            continue
        w = rnd.choice(words)[:rnd.randint(1, 8)]
        if rnd.random() < 0.03:
            w = SELF_ABBR
        if rnd.random() < 0.2:
            w += rnd.choice(". ?!)")
        if rnd.random() < 0.5:
            w = " " + w
        if tabs and rnd.random() < 0.05:
            w = "\t" + w
        keys.append(w)
        line_typed += len(w)
    if not typed_text("".join(keys)):
        keys.append(rnd.choice(words))
    return "".join(keys)


# A word that is an abbreviation of itself once defined: typed text meets it.
SELF_ABBR = "zqw"

# Definitions the model need not follow; each is given twice in a row.
DEFINITIONS = [
    ":ab %s %s\r" % (SELF_ABBR, SELF_ABBR),
    ":iab %s %s\r" % (SELF_ABBR, SELF_ABBR),
    ":noreab %s %s\r" % (SELF_ABBR, SELF_ABBR),
    ":map <F7> x\r",
    ":noremap <F8> dd\r",
    ":imap <F9> text\r",
    ":map! <F6> <Nop>\r",
    ":hi Search term=bold ctermfg=1\r",
    ":hi link Todo Comment\r",
    ":hi clear Search\r",
    "mz",
    "mq",
]


def gen_definition(rnd):
    keys = rnd.choice(DEFINITIONS)
    return ("def", keys + keys)


# ":" lines the wild runs type: unknown, abbreviated or odd commands that
# neither end the editor nor run a program (so no ":@" or ":*", which run
# a register's random text as commands).
WILD_EX = ["o", "op", "zz", "foo", "a\rtyped line\r.", "i\r.", "c\rchanged\r.", "vis", "ab", "una zqa",
           "ma", "k b", "hi", "reg", "di", "ju", "marks", "j", ">", "<", "co 0", "m 0", "t$", "u", "red",
           "pu", "pu!", "y", "d", "%", "=", "&", "~", "norm x", "norm! Ax", ",$d", "%d", "s",
           "s/a/b/g", "g/a/d", "v/e/d", "ab zqa zqb", "ab zqb zqa", "map zq x", "map zq x", "hi Normal",
           "hi Foo ctermfg=2", "hi Foo ctermfg=2", "hi link Foo Bar", "undo 0", "earlier", "p", "z", "z.",
           "=", "ascii", "se", "set ai", "set noai", "'<,'>d", "r", "dl", "de", "del z"]
WILD_EMPTY = ["ggdG", ":%d\r", ":,$d\r", "ggVGd", "ggvGd", "ggVGx"]
WILD_AFTER_EMPTY = ["p", "P", '"ap', '"zp', "gp", "]p", "A\x0fp\x1b", "i\x0fP\x1b", "o\x1b", "ixy\x1b",
                    "a\x0f\"ap\x1b", "J", "x", "u", "\x12", "A\x0fu\x1b", ".", "yyp", "Vyp", "vyp"]
# Short Visual areas, and no yank of the whole buffer: ":co 0", ":t$" or a
# put of all of it would double the buffer again and again, and the run
# would only measure its growing size.
WILD_MOTIONS = ["", "j", "k", "l", "w", "e", "$", "0", "2j", "3k"]
WILD_DEFS = ["qaq", "qzq", '"ayy', '"Ayy', "ma", "mb", "'a", "`a", '"byw', "qbxq"]


def gen_wild(rnd, words):
    r = rnd.random()
    word = rnd.choice(words)[:rnd.randint(1, 6)]
    if r < 0.2:
        # An Ex command typed in Visual mode.
        return rnd.choice("vV\x16") + rnd.choice(WILD_MOTIONS) + ":" + rnd.choice(WILD_EX) + "\r\x1b"
    if r < 0.4:
        # An Ex command, a put or another command after CTRL-O.
        after = rnd.choice([":" + rnd.choice(WILD_EX) + "\r", "p", "P", '"ap', "gp", "dd", "u", "x", "J",
                            "~", "D", "0", "$", "v" + rnd.choice(WILD_MOTIONS)])
        return rnd.choice(["A", "i", "a", "o", "I", "R"]) + word + "\x0f" + after + word + "\x1b"
    if r < 0.6:
        # The buffer emptied, then puts and Insert-mode commands.
        keys = rnd.choice(WILD_DEFS) + rnd.choice(WILD_EMPTY)
        for _ in range(rnd.randint(1, 4)):
            keys += rnd.choice(WILD_AFTER_EMPTY)
        return keys + "\x1b"
    if r < 0.8:
        # Definitions given twice, and abbreviations that lead to each
        # other, typed.
        d = rnd.choice(WILD_DEFS + [":" + rnd.choice(WILD_EX) + "\r"])
        return d + d + "A zqa zqb " + SELF_ABBR + " " + word + "\x1b"
    # An unknown or abbreviated ":" line.
    return ":" + rnd.choice(WILD_EX) + "\r"


def small_count(rnd, top=5):
    return 0 if rnd.random() < 0.6 else rnd.randint(2, top)


# Characters of several bytes (and an invalid byte) typed in wild runs with
# 'encoding' "utf-8", as the bytes the editor reads.
UTF8_TEXT = [t.encode("utf-8").decode("latin-1") for t in
             ["\u00e9", "\u00fc\u00df", "\u20ac", "\u4e2d\u6587", "x\u0301", "\U0001F600", "\u0416\u0436"]] + ["\xff"]


def gen_wild_utf8(rnd):
    text = "".join(rnd.choice(UTF8_TEXT) for _ in range(rnd.randint(1, 4)))
    then = rnd.choice(["x", "X", "~", "r" + rnd.choice(UTF8_TEXT), "f" + rnd.choice(UTF8_TEXT), "b", "e", "w",
                       "gUiw", "guu", ":s/./-/g\r", ":s/[^a-z]/+/\r", "v$~", "\x16jld", "$i\x08\x17\x1b",
                       "*", "yyp", "J", "15|", "\x07"])
    return rnd.choice("AIioa") + text + "\x1b" + rnd.choice(["", "0", "$", "2h"]) + then


def gen_command(rnd, m, words, tabs, wild, utf8=False):
    line = m.line()
    if wild and utf8 and rnd.random() < 0.05:
        return ("wild", gen_wild_utf8(rnd))
    if wild and rnd.random() < 0.08:
        return ("wild", gen_wild(rnd, words))
    if rnd.random() < 0.01:
        return gen_definition(rnd)
    r = rnd.random()
    if r < 0.30:
        k = rnd.random()
        if k < 0.6:
            return (rnd.choice("hjklll"), small_count(rnd, 9))
        if k < 0.7:
            return (rnd.choice(["0", "dollar"]),)
        if k < 0.9:
            return ("G", rnd.randint(1, len(m.lines)))
        return (rnd.choice(["gg", "G"]), 0)
    if r < 0.40:
        return ("ins", rnd.choice("iaAIoO"),
                0 if rnd.random() < 0.85 else rnd.randint(2, 3),
                make_typed(rnd, words, tabs))
    if r < 0.48 and line:
        return ("x", small_count(rnd, 4))
    if r < 0.52 and line:
        return ("D",) if rnd.random() < 0.5 else ("dw", small_count(rnd, 3))
    if r < 0.57:
        return ("dd", small_count(rnd, 4))
    if r < 0.62:
        return ("J", 0 if rnd.random() < 0.7 else rnd.randint(3, 4))
    if r < 0.66:
        return ("ryy" if rnd.random() < 0.1 else "yy", small_count(rnd, 4))
    if r < 0.73 and m.reg is not None:
        return (rnd.choice("pP"), 0 if rnd.random() < 0.8 else rnd.randint(2, 3))
    if r < 0.80:
        return ("s",) + gen_subst(rnd, m, words)
    # Now and then a count that runs into the oldest or newest step.
    big = rnd.random() < 0.02
    if r < 0.92:
        return ("u", rnd.randint(20, 120) if big else small_count(rnd, 6))
    return ("redo", rnd.randint(20, 120) if big else small_count(rnd, 6))


def gen_subst(rnd, m, words):
    line = m.line()
    present = [w.strip(".,;?!()") for w in line.split()]
    present = [w for w in present if w]
    if present and rnd.random() < 0.8:
        w = rnd.choice(present)
        a = rnd.randint(0, len(w) - 1)
        pat = w[a:a + rnd.randint(1, 4)]
        if not pat.isalpha():
            pat = rnd.choice(words)[:rnd.randint(2, 5)]
    else:
        pat = rnd.choice(words)[:rnd.randint(2, 5)]
    rep = "" if rnd.random() < 0.15 else rnd.choice(words)[:rnd.randint(1, 6)]
    if rnd.random() < 0.1:
        rep += " " + rnd.choice(words)[:3]
    if rnd.random() < 0.05:
        rep = "&" + rep
    if rnd.random() < 0.05:
        rep = rep[:1] + "\r" + rep[1:]
    flags = rnd.choice(["e", "ge", "ge"])
    r = rnd.random()
    if r < 0.75:
        rng = ""
    elif r < 0.95:
        a = rnd.randint(1, len(m.lines))
        rng = [a, min(len(m.lines), a + rnd.randint(0, 40))]
    else:
        rng = "%"
        if len(pat) < 3:
            pat += rnd.choice(LETTERS)
    return (rng, pat, rep, flags)


def too_long(m, cmd):
    """Keeps lines short enough for the generator's comfort."""
    kind = cmd[0]
    if kind in ("ins", "J", "p", "P", "s"):
        span = m.lines[max(0, m.row - 1):m.row + 5]
        return any(len(l) > MAX_LINE for l in span)
    return False


def generate(seed, keys_wanted, size, checkpoint, tabs, wild=False, encoding="latin1"):
    rnd = random.Random(seed)
    words = make_words(rnd)
    lines = make_file(rnd, words, size, tabs)
    m = Model(lines)
    cmds = [("set", rnd.choice(["aABceFs", "aABceFs", "aABceFsu"]))]
    m.apply(cmds[0])
    utf8 = encoding == "utf-8"
    if utf8:
        cmds.insert(0, ("enc", encoding))
    nkeys = 0
    next_check = checkpoint
    nchk = 0
    while nkeys < keys_wanted:
        if checkpoint and nkeys >= next_check:
            nchk += 1
            cmd = ("w", "chk%d.txt" % nchk)
            next_check += checkpoint
        else:
            cmd = gen_command(rnd, m, words, tabs, wild, utf8)
            if too_long(m, cmd):
                continue
        saved = snapshot_small(m)
        try:
            m.apply(cmd)
        except Invalid:
            restore_small(m, saved)
            continue
        cmds.append(cmd)
        nkeys += len(keys_of(cmd))
    return lines, cmds


def snapshot_small(m):
    # An Invalid is raised before any change is made, so only the cursor
    # fields can have moved.
    return (m.row, m.col, m.want, m.set_want)


def restore_small(m, s):
    m.row, m.col, m.want, m.set_want = s


def simulate(lines, cmds):
    """Runs the model over cmds; returns (final text, {checkpoint: text}),
    or None when a command is outside the model in its state."""
    m = Model(lines)
    checks = {}
    for cmd in cmds:
        try:
            m.apply(cmd)
        except Invalid:
            return None
        if cmd[0] == "w":
            checks[cmd[1]] = m.text()
    return m.text(), checks


# ---------------------------------------------------------------- running

def encoding_of(cmds):
    return next((c[1] for c in cmds if c[0] == "enc"), "latin1")


def run_editor(kez, lines, keys, timeout, encoding="latin1"):
    tmp = os.path.realpath(tempfile.mkdtemp(prefix="kez-soak-"))
    try:
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("KEZ") and k not in ("EXINIT", "GKEZINIT", "DISPLAY", "LC_ALL", "LC_CTYPE")}
        # The locale chooses 'encoding': "latin1" in the C locale.
        env["LANG"] = "C.UTF-8" if encoding == "utf-8" else "C"
        env["HOME"] = tmp
        env["KEZ_HOST"] = "headless"
        temp_dir = os.path.join(tmp, ".tmp")
        os.makedirs(temp_dir)
        env["TMP"] = temp_dir
        env.pop("TEMP", None)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
        env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1")
        with open(os.path.join(tmp, "f.txt"), "w", encoding="latin-1", newline="") as fh:
            fh.write("".join(l + "\n" for l in lines))
        try:
            proc = subprocess.run([kez, "f.txt"], cwd=tmp, env=env,
                                  input=keys.encode("latin-1"),
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  timeout=timeout)
            rc, err = proc.returncode, proc.stderr.decode("latin-1")
        except subprocess.TimeoutExpired:
            rc, err = None, "timed out after %d s\n" % timeout
        files = {}
        for name in os.listdir(tmp):
            p = os.path.join(tmp, name)
            if name.endswith(".txt") and os.path.isfile(p):
                with open(p, encoding="latin-1", newline="") as fh:
                    files[name] = fh.read()
        return rc, err, files
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def all_keys(cmds):
    # (A wild run may end in Ex-insert mode or a pending command: "." ends
    # the one, the escapes the other.)
    # It writes end.txt too, which shows that its keys were all read.
    end = "\r.\r\x1b\x1b:w! end.txt\r" if is_wild(cmds) else ""
    return "".join(keys_of(c) for c in cmds) + end + ":w\r:q!\r"


def is_wild(cmds):
    return any(c[0] == "wild" for c in cmds)


def check(kez, lines, cmds, timeout):
    """Runs the editor on cmds; returns None when all is well, else a
    (reason, first failing checkpoint or None, expected, actual) record.
    A wild run is only checked for its exit, standard error and time."""
    if is_wild(cmds):
        rc, err, files = run_editor(kez, lines, all_keys(cmds), timeout, encoding_of(cmds))
        if rc not in (0, 1) or err:
            return ("exit status %s, stderr:\n%s" % (rc, err[-4000:]), None, "", files.get("f.txt", ""))
        if "end.txt" not in files:
            return ("the editor ended before its last keys", None, "", files.get("f.txt", ""))
        return None
    sim = simulate(lines, cmds)
    if sim is None:
        return None
    final, checks = sim
    rc, err, files = run_editor(kez, lines, all_keys(cmds), timeout, encoding_of(cmds))
    if rc != 0 or err:
        return ("exit status %s, stderr:\n%s" % (rc, err[-4000:]), None, final, files.get("f.txt", ""))
    for cmd in cmds:
        if cmd[0] == "w" and files.get(cmd[1]) != checks[cmd[1]]:
            return ("checkpoint %s differs" % cmd[1], cmd[1], checks[cmd[1]], files.get(cmd[1], "<missing>"))
    if files.get("f.txt") != final:
        return ("the written file differs", None, final, files.get("f.txt", "<missing>"))
    return None


def first_difference(expected, actual):
    e = expected.split("\n")
    a = actual.split("\n")
    for i in range(max(len(e), len(a))):
        el = e[i] if i < len(e) else "<end of file>"
        al = a[i] if i < len(a) else "<end of file>"
        if el != al:
            return "line %d:\n  expected %r\n  actual   %r" % (i + 1, el, al)
    return "no difference"


def cut_at_checkpoint(cmds, name):
    for i, c in enumerate(cmds):
        if c[0] == "w" and c[1] == name:
            return cmds[:i + 1]
    return cmds


def crashed(failure):
    return failure[0].startswith("exit status")


def minimise(kez, lines, cmds, timeout, budget, crash):
    """Delta debugging over the command list (checkpoints are dropped): a
    shorter list is kept when it fails the same way (a crash or a sanitizer
    report, or a text difference)."""
    deadline = time.time() + budget
    head = [c for c in cmds[:1] if c[0] == "set"]
    cmds = [c for c in cmds[len(head):] if c[0] != "w"]
    n = 2
    while len(cmds) >= 2 and time.time() < deadline:
        chunk = max(1, len(cmds) // n)
        reduced = False
        for start in range(0, len(cmds), chunk):
            if time.time() >= deadline:
                break
            cand = cmds[:start] + cmds[start + chunk:]
            failure = check(kez, lines, head + cand, timeout) if cand else None
            if failure is not None and crashed(failure) == crash:
                cmds = cand
                n = max(n - 1, 2)
                reduced = True
                print("  minimising: %d commands" % len(cmds), flush=True)
                break
        if not reduced:
            if chunk == 1:
                break
            n = min(len(cmds), n * 2)
    return head + cmds


def save_failure(folder, lines, cmds, failure):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "f.txt"), "w", encoding="latin-1", newline="") as fh:
        fh.write("".join(l + "\n" for l in lines))
    with open(os.path.join(folder, "keys.txt"), "w", encoding="latin-1", newline="") as fh:
        fh.write(all_keys(cmds))
    with open(os.path.join(folder, "commands.txt"), "w") as fh:
        for c in cmds:
            fh.write(describe(c) + "\n")
    with open(os.path.join(folder, "expected.txt"), "w", encoding="latin-1", newline="") as fh:
        fh.write(failure[2])
    with open(os.path.join(folder, "actual.txt"), "w", encoding="latin-1", newline="") as fh:
        fh.write(failure[3])
    with open(os.path.join(folder, "reason.txt"), "w") as fh:
        fh.write(failure[0] + "\n")


def load_commands(folder):
    with open(os.path.join(folder, "commands.txt")) as fh:
        cmds = [tuple(json.loads(l)) for l in fh if l.strip()]
    with open(os.path.join(folder, "f.txt"), encoding="latin-1", newline="") as fh:
        lines = fh.read().split("\n")[:-1]
    return lines, cmds


def report_failure(args, seed, run, lines, cmds, failure):
    print("FAIL seed %d run %d: %s" % (seed, run, failure[0]))
    if not crashed(failure):
        print("first difference: " + first_difference(failure[2], failure[3]))
    folder = os.path.join(args.out, "fail-%d-%d" % (seed, run))
    save_failure(folder, lines, cmds, failure)
    print("replay folder: %s" % folder)
    if not args.no_minimise:
        minimise_and_save(args, folder, lines, cmds, failure)


def minimise_and_save(args, folder, lines, cmds, failure):
    if failure[1]:
        cmds = cut_at_checkpoint(cmds, failure[1])
    small = minimise(args.kez, lines, cmds, args.timeout, args.minimise_time, crashed(failure))
    again = check(args.kez, lines, small, args.timeout)
    if again is not None:
        mfolder = folder + "-min"
        save_failure(mfolder, lines, small, again)
        print("minimised to %d commands: %s" % (len(small), mfolder))
        print("keys: %r" % "".join(keys_of(c) for c in small))
        if not crashed(again):
            print("first difference: " + first_difference(again[2], again[3]))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--kez", default=os.path.join(ROOT, "build-asan", "kez"))
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--keys", type=int, default=100000, help="keys per run")
    ap.add_argument("--size", type=int, default=3000000, help="file size in bytes")
    ap.add_argument("--checkpoint", type=int, default=10000,
                    help="keys between intermediate writes (0: none)")
    ap.add_argument("--no-tabs", action="store_true", help="no TABs in the text")
    ap.add_argument("--timeout", type=int, default=600,
                    help="seconds an editor run may take before it counts as a hang")
    ap.add_argument("--duration", type=int, default=0,
                    help="seconds after which no further run starts (0: all --runs)")
    ap.add_argument("--wild", type=int, default=4, help="one run in N is a wild run (0: none)")
    ap.add_argument("--out", default=os.path.join(ROOT, "build-asan", "soak"),
                    help="folder for failing runs")
    ap.add_argument("--encoding", choices=["latin1", "utf-8", "both"], default="both",
                    help="the 'encoding' of the runs (both: every other run utf-8)")
    ap.add_argument("--no-minimise", action="store_true")
    ap.add_argument("--minimise-time", type=int, default=1200, help="seconds")
    ap.add_argument("--replay", metavar="FOLDER", help="run a saved failing run again (and minimise it when it fails)")
    args = ap.parse_args()
    args.kez = os.path.abspath(args.kez)

    if args.replay:
        lines, cmds = load_commands(args.replay)
        failure = check(args.kez, lines, cmds, args.timeout)
        if failure is None:
            print("PASS (replay of %s)" % args.replay)
            return 0
        print("FAIL: %s\nfirst difference: %s" % (failure[0], first_difference(failure[2], failure[3])))
        if not args.no_minimise:
            minimise_and_save(args, args.replay.rstrip("/"), lines, cmds, failure)
        return 1

    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print("soak: seed %d, %d runs of %d keys, files of %d bytes, %s"
          % (seed, args.runs, args.keys, args.size, args.kez), flush=True)
    bad = 0
    started = time.time()
    done = 0
    for run in range(args.runs):
        if args.duration and time.time() - started >= args.duration:
            break
        done += 1
        run_seed = seed * 1000 + run
        t0 = time.time()
        wild = args.wild > 0 and run % args.wild == args.wild - 1
        encoding = args.encoding if args.encoding != "both" else ("utf-8" if run % 2 else "latin1")
        lines, cmds = generate(run_seed, args.keys, args.size, args.checkpoint, not args.no_tabs, wild, encoding)
        t1 = time.time()
        failure = check(args.kez, lines, cmds, args.timeout)
        t2 = time.time()
        print("run %d%s, %s: %d commands, %d lines, model %.1f s, editor %.1f s: %s"
              % (run, " (wild)" if wild else "", encoding, len(cmds), len(lines), t1 - t0, t2 - t1,
                 "ok" if failure is None else "FAIL"), flush=True)
        if failure is not None:
            bad += 1
            report_failure(args, seed, run, lines, cmds, failure)
    print("soak: %d of %d runs failed (seed %d), %.0f s" % (bad, done, seed, time.time() - started))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
