#!/usr/bin/env python3
"""Draws a terminal capture (tmux capture-pane -p -e: text with SGR colour
sequences) as a PNG with ImageMagick, one monospace cell per character.

  term_to_png.py CAPTURE OUT.png [COLUMNS ROWS]
"""
import os
import re
import subprocess
import sys
import tempfile

CELL_W, CELL_H, POINTS = 8, 17, 13
DEFAULT_FG, DEFAULT_BG = (0xd0, 0xd0, 0xd0), (0x10, 0x10, 0x10)
BASIC = [(0, 0, 0), (205, 0, 0), (0, 205, 0), (205, 205, 0), (0, 0, 238), (205, 0, 205), (0, 205, 205),
         (229, 229, 229), (127, 127, 127), (255, 0, 0), (0, 255, 0), (255, 255, 0), (92, 92, 255),
         (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def palette(n):
    if n < 16:
        return BASIC[n]
    if n < 232:
        n -= 16
        steps = [0, 95, 135, 175, 215, 255]
        return (steps[n // 36], steps[n // 6 % 6], steps[n % 6])
    v = 8 + 10 * (n - 232)
    return (v, v, v)


def apply_sgr(params, state):
    p = [int(x) if x else 0 for x in params.split(";")] if params else [0]
    i = 0
    while i < len(p):
        c = p[i]
        if c == 0:
            state.update(fg=None, bg=None, bold=False, reverse=False)
        elif c == 1:
            state["bold"] = True
        elif c == 22:
            state["bold"] = False
        elif c == 7:
            state["reverse"] = True
        elif c == 27:
            state["reverse"] = False
        elif c in (38, 48) and i + 1 < len(p):
            key = "fg" if c == 38 else "bg"
            if p[i + 1] == 5 and i + 2 < len(p):
                state[key] = palette(p[i + 2])
                i += 2
            elif p[i + 1] == 2 and i + 4 < len(p):
                state[key] = tuple(p[i + 2:i + 5])
                i += 4
        elif c == 39:
            state["fg"] = None
        elif c == 49:
            state["bg"] = None
        elif 30 <= c <= 37:
            state["fg"] = BASIC[c - 30]
        elif 40 <= c <= 47:
            state["bg"] = BASIC[c - 40]
        elif 90 <= c <= 97:
            state["fg"] = BASIC[c - 90 + 8]
        elif 100 <= c <= 107:
            state["bg"] = BASIC[c - 100 + 8]
        i += 1


def cells(text):
    """Each row as a list of (character, fg, bg, bold)."""
    state = dict(fg=None, bg=None, bold=False, reverse=False)
    rows = []
    for line in text.split("\n"):
        row = []
        for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^m]*?[A-Za-z]|(.)", line):
            if m.group(2) is not None:
                fg, bg = state["fg"] or DEFAULT_FG, state["bg"] or DEFAULT_BG
                if state["reverse"]:
                    fg, bg = bg, fg
                row.append((m.group(2), fg, bg, state["bold"]))
            elif m.group(1) is not None:
                apply_sgr(m.group(1), state)
        rows.append(row)
    return rows


def colour(rgb):
    return "#%02x%02x%02x" % rgb


def main():
    text = open(sys.argv[1], encoding="utf-8", errors="replace").read().rstrip("\n")
    out = sys.argv[2]
    rows = cells(text)
    cols = int(sys.argv[3]) if len(sys.argv) > 3 else max(len(r) for r in rows)
    nrows = int(sys.argv[4]) if len(sys.argv) > 4 else len(rows)
    width, height = cols * CELL_W, nrows * CELL_H
    draw = ["viewbox 0 0 %d %d" % (width, height), "fill %s rectangle 0,0 %d,%d" % (colour(DEFAULT_BG), width, height),
            "font-size %d" % POINTS]
    for y, row in enumerate(rows[:nrows]):
        row = row + [(" ", DEFAULT_FG, DEFAULT_BG, False)] * (cols - len(row))
        x = 0
        while x < cols:
            ch, fg, bg, bold = row[x]
            end = x
            while end < cols and row[end][1:] == (fg, bg, bold):
                end += 1
            run = "".join(c for c, _, _, _ in row[x:end])
            if bg != DEFAULT_BG:
                draw.append("fill %s rectangle %d,%d %d,%d" % (colour(bg), x * CELL_W, y * CELL_H,
                                                              end * CELL_W - 1, (y + 1) * CELL_H - 1))
            for i, c in enumerate(run):
                if c != " ":
                    esc = c.replace("\\", "\\\\").replace("'", "\\'")
                    draw.append("font '%s' fill %s text %d,%d '%s'" % (
                        "DejaVu-Sans-Mono-Bold" if bold else "DejaVu-Sans-Mono", colour(fg),
                        (x + i) * CELL_W, y * CELL_H + CELL_H - 4, esc))
            x = end
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as f:
        f.write("\n".join(draw) + "\n")
        mvg = f.name
    try:
        subprocess.run(["convert", "mvg:" + mvg, "-colors", "32", "PNG8:" + out], check=True)
    finally:
        os.remove(mvg)


if __name__ == "__main__":
    main()
