#!/usr/bin/env python3
"""Generates Kez's command and option help pages from the editor's own tables,
and the help "tags" file from every page in runtime/doc.

  scripts/make_help.py          write runtime/doc/{normal,insert,excmds,options}.txt and tags
  scripts/make_help.py --tags   only rebuild runtime/doc/tags from the *.txt pages
  scripts/make_help.py --check  fail unless the shipped pages and tags file are what
                                the tables give, every tag is unique, and every
                                tag's command finds its marked word in its file

A tag is a word between stars ("*name*") in a page; the tags file holds one line
per tag: name TAB file TAB /*name*/ (a "\\" and a "/" in the name escaped), sorted.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(ROOT, "runtime", "doc")

# Names used in help tags for keys that the subject translation spells out.
CHAR_TAGS = {"*": "star", '"': "quote", "|": "bar", " ": "<Space>"}
SPECIAL_KEYS = {
    "CR": "<CR>", "ESC": "<Esc>", "NL": "<NL>", "TAB": "<Tab>", "POUND": "<Pound>",
    "CTRL_HAT": "CTRL-^", "CTRL_RSB": "CTRL-]", "CTRL_BSL": "CTRL-\\", "CTRL_AT": "CTRL-@",
    "key_function(1)": "<F1>", "key_extra_function(1)": "<xF1>",
}

NORMAL_TEXT = {
    "h": "cursor [count] characters left", "j": "cursor [count] lines down",
    "k": "cursor [count] lines up", "l": "cursor [count] characters right",
    "w": "[count] words forward", "b": "[count] words backward", "e": "forward to the end of a word",
    "0": "to the first character of the line", "$": "to the end of the line",
    "^": "to the first non-blank character of the line", "G": "to line [count], default the last",
    "x": "delete [count] characters under and after the cursor", "dd": "",
    "d": "delete the text the following motion moves over", "y": "yank (copy) the text of a motion",
    "c": "change: delete the text of a motion and start Insert mode", "p": "put the register after the cursor",
    "P": "put the register before the cursor", "u": "undo the last change", "CTRL-R": "redo an undone change",
    "i": "start Insert mode before the cursor", "a": "start Insert mode after the cursor",
    "o": "open a new line below and start Insert mode", "O": "open a new line above and start Insert mode",
    "A": "append at the end of the line", "I": "insert before the first non-blank",
    "/": "search forward for a pattern", "?": "search backward for a pattern",
    "n": "repeat the last search", "N": "repeat the last search in the other direction",
    "star": "search forward for the word under the cursor", "#": "search backward for the word under the cursor",
    ".": "repeat the last change", ":": "start an Ex command line", "CTRL-A": "add [count] to the number at or after the cursor",
    "CTRL-X": "subtract [count] from the number at or after the cursor",
    "CTRL-]": "jump to the tag named by the word under the cursor", "CTRL-T": "jump back in the tag stack",
    "CTRL-D": "scroll half a window down", "CTRL-U": "scroll half a window up",
    "CTRL-F": "scroll a window forward", "CTRL-B": "scroll a window backward",
    "CTRL-G": "show the file name and position", "CTRL-L": "redraw the screen",
    "<F1>": "open the help window", "<Help>": "open the help window",
    "K": "look the word under the cursor up with 'keywordprg'", "v": "start Visual mode by characters",
    "V": "start Visual mode by lines", "CTRL-V": "start Visual mode by blocks",
    "q": "record typed keys into a register", "@": "execute a register's contents",
    "m": "set a mark", "'": "jump to the line of a mark", "`": "jump to the position of a mark",
    "J": "join lines", "r": "replace the character under the cursor", "R": "start Replace mode",
    "~": "switch the case of the character under the cursor", "%": "jump to the matching bracket",
    "quote": "use the register named by the next character for the next delete, yank or put",
    "ZZ": "", "Z": "ZZ writes the file when changed and closes the window; ZQ closes without writing",
    "B": "[count] blank-separated words backward", "W": "[count] blank-separated words forward",
    "E": "forward to the end of a blank-separated word", "C": "change to the end of the line",
    "D": "delete to the end of the line", "X": "delete [count] characters before the cursor",
    "Y": "yank [count] lines", "s": "delete [count] characters and start Insert mode",
    "S": "delete [count] lines and start Insert mode", "U": "undo all changes on the last changed line",
    "f": "to the [count]th occurrence of a character to the right", "F": "to the [count]th occurrence of a character to the left",
    "t": "till before the [count]th occurrence of a character to the right",
    "T": "till after the [count]th occurrence of a character to the left",
    ";": "repeat the last f, F, t or T", ",": "repeat the last f, F, t or T the other way",
    "H": "to line [count] from the top of the window", "M": "to the middle line of the window",
    "L": "to line [count] from the bottom of the window", "-": "[count] lines up, on the first non-blank",
    "+": "[count] lines down, on the first non-blank", "<CR>": "[count] lines down, on the first non-blank",
    "_": "[count] - 1 lines down, on the first non-blank", "(": "[count] sentences backward",
    ")": "[count] sentences forward", "{": "[count] paragraphs backward", "}": "[count] paragraphs forward",
    "[": "starts the bracket commands, such as [( and [{", "]": "starts the bracket commands, such as ]) and ]}",
    "<": "shift the lines of a motion left", ">": "shift the lines of a motion right",
    "=": "filter the lines of a motion through 'equalprg'", "!": "filter the lines of a motion through a shell command",
    "&": "repeat the last :substitute on the line", "bar": "to column [count]",
    "CTRL-E": "scroll the text [count] lines up", "CTRL-Y": "scroll the text [count] lines down",
    "CTRL-O": "to an older position in the jump list", "CTRL-I": "to a newer position in the jump list",
    "<Tab>": "to a newer position in the jump list", "CTRL-^": "edit the alternate file",
    "CTRL-W": "starts the window commands", "CTRL-Z": "suspend the editor", "CTRL-C": "interrupt a command",
    "CTRL-H": "cursor [count] characters left", "<BS>": "cursor [count] characters left",
    "CTRL-J": "cursor [count] lines down", "CTRL-N": "cursor [count] lines down", "CTRL-P": "cursor [count] lines up",
    "Q": "switch to Ex mode", "g": "starts the g commands", "z": "starts the z commands, which scroll",
    "<Insert>": "start Insert mode", "<Del>": "delete [count] characters", "<Home>": "to the first character of the line",
    "<End>": "to the end of the line", "<PageUp>": "scroll a window backward", "<PageDown>": "scroll a window forward",
    "<Up>": "cursor [count] lines up", "<Down>": "cursor [count] lines down", "<Left>": "cursor [count] characters left",
    "<Right>": "cursor [count] characters right", "<Space>": "cursor [count] characters right",
    "<Esc>": "end a command being typed", "<Undo>": "undo the last change",
}
INSERT_KEYS = ["CTRL-@", "CTRL-A", "CTRL-C", "CTRL-D", "CTRL-E", "CTRL-H", "CTRL-K", "CTRL-L", "CTRL-N",
               "CTRL-O", "CTRL-P", "CTRL-R", "CTRL-T", "CTRL-U", "CTRL-V", "CTRL-W", "CTRL-Y", "CTRL-Z",
               "<Esc>", "<CR>", "<NL>", "<Tab>", "<BS>", "<Del>", "<Insert>", "<Left>", "<Right>",
               "<Up>", "<Down>", "<Home>", "<End>", "<PageUp>", "<PageDown>", "<F1>", "<Help>"]
INSERT_TEXT = {
    "CTRL-@": "insert the last inserted text and leave Insert mode", "CTRL-A": "insert the last inserted text",
    "CTRL-C": "leave Insert mode without checking abbreviations", "CTRL-D": "remove one shiftwidth of indent",
    "CTRL-E": "insert the character below the cursor", "CTRL-Y": "insert the character above the cursor",
    "CTRL-H": "delete the character before the cursor", "<BS>": "delete the character before the cursor",
    "CTRL-K": "enter a digraph", "CTRL-N": "complete the word from later matches",
    "CTRL-P": "complete the word from earlier matches", "CTRL-O": "run one Normal-mode command",
    "CTRL-R": "insert the contents of a register", "CTRL-T": "add one shiftwidth of indent",
    "CTRL-U": "delete all entered characters in the line", "CTRL-V": "insert the next key literally",
    "CTRL-W": "delete the word before the cursor", "<Esc>": "leave Insert mode",
    "<CR>": "begin a new line", "<Insert>": "toggle between Insert and Replace mode",
}
EX_TEXT = {
    "set": "show or change options: \":set name\", \":set noname\", \":set name=value\", \":set name?\"",
    "write": "write the buffer (or a range) to its file or to the named file",
    "edit": "edit a file in the current window", "quit": "close the window; the editor ends with the last one",
    "help": "open the help window at a subject; \":help\" alone shows the overview",
    "substitute": "replace matches of a pattern: \":s/pattern/replacement/flags\"",
    "global": "run a command on every line matching a pattern", "read": "insert a file below the cursor",
    "map": "define a key mapping", "tag": "jump to a tag", "split": "split the window in two",
    "xit": "write when changed, then quit", "wq": "write and quit", "qall": "quit all windows",
    "undo": "undo the last change", "redo": "redo an undone change", "delete": "delete lines",
    "yank": "yank lines", "put": "put a register below a line", "normal": "execute Normal-mode commands",
    "source": "read Ex commands from a file", "cd": "change the current directory",
    "buffers": "list the buffers", "next": "edit the next file of the argument list",
    "only": "close all other windows", "registers": "show the registers", "marks": "show the marks",
    "append": "add lines typed below, ended by a line with only \".\"",
    "insert": "add lines typed above, ended by a line with only \".\"",
    "change": "replace lines with lines typed, ended by a line with only \".\"",
    "copy": "copy lines below the given address", "t": "the same as :copy", "move": "move lines below the given address",
    "join": "join lines", "print": "show lines", "number": "show lines with their numbers",
    "list": "show lines with tabs and line ends made visible", "vglobal": "run a command on every line not matching a pattern",
    "abbreviate": "define an abbreviation", "unmap": "remove a key mapping", "noremap": "define a mapping that is not mapped again",
    "new": "open a new window with an empty buffer", "close": "close the current window",
    "hide": "close the window, keeping its buffer loaded", "buffer": "edit a buffer of the buffer list",
    "bdelete": "remove a buffer from the buffer list", "ls": "list the buffers", "files": "list the buffers",
    "args": "show the argument list", "previous": "edit the previous file of the argument list",
    "rewind": "edit the first file of the argument list", "last": "edit the last file of the argument list",
    "wall": "write all changed buffers", "wqall": "write all changed buffers and quit",
    "file": "show or set the current file name", "pwd": "show the current directory",
    "shell": "start a shell", "!": "filter lines through, or run, a shell command",
    "<": "shift lines left", ">": "shift lines right", "&": "repeat the last substitute",
    "redir": "send messages to a file", "version": "show the version", "history": "show the history lists",
    "messages": "show the messages given before", "mark": "set a mark at a line", "k": "set a mark at a line",
    "update": "write the buffer when it was changed", "recover": "recover a file from its swap file",
    "mkexrc": "write the mappings and options to a file", "mkkezrc": "write the mappings and options to a file",
    "digraphs": "show or define digraphs", "highlight": "show or change highlight groups",
    "nohlsearch": "stop highlighting the matches for now", "startinsert": "start Insert mode",
    "stop": "suspend the editor", "suspend": "suspend the editor", "exit": "write when changed, then quit",
    "view": "edit a file read-only", "sview": "split the window and edit a file read-only",
    "resize": "change the height of the window", "sleep": "wait some seconds", "display": "show the registers",
    "ascii": "show the code of the character under the cursor", "z": "show lines around a line",
    "=": "show a line number", "@": "execute a register as Ex commands", "preserve": "write the swap file now",
}
OPT_TEXT = {
    "encoding": "how the text's bytes are read: \"latin1\", each byte one character,\n"
                "\t\tor \"utf-8\", where a UTF-8 sequence is one character of one or two\n"
                "\t\tcells and any other byte is shown as <xx>; the file's bytes never change",
    "tabstop": "number of columns a tab takes", "shiftwidth": "columns of one step of indent",
    "expandtab": "insert spaces instead of tabs", "autoindent": "copy the indent of the line before",
    "ignorecase": "ignore case in patterns", "smartcase": "do not ignore case when the pattern has capitals",
    "hlsearch": "highlight all matches of the last search", "incsearch": "show matches while typing",
    "wrap": "wrap long lines on the screen", "number": "show line numbers", "list": "show tabs and ends of lines",
    "helpfile": "name of the main help file", "helpheight": "least height of a new help window",
    "iskeyword": "characters that make up keywords", "textwidth": "break lines longer than this while typing",
    "hidden": "keep buffers loaded when they are abandoned", "tags": "names of the tags files",
    "undolevels": "most changes that can be undone", "wrapscan": "searches wrap around the end of the file",
    "compatible": "behave as the older editors did", "fileformat": "line ends of the file being edited",
    "autowrite": "write a changed buffer before certain commands leave it", "backspace": "what <BS> may delete in Insert mode",
    "backup": "keep a backup copy after writing a file", "cmdheight": "lines used for the command line",
    "errorbells": "ring the bell for error messages", "fileformats": "line ends tried when reading a file",
    "history": "lines kept in each history list", "laststatus": "when the last window has a status line",
    "magic": "the meaning of special characters in patterns", "modeline": "read option settings from the file's lines",
    "mouse": "the modes in which the mouse is used", "readonly": "the buffer may not be written",
    "report": "least number of changed lines reported", "ruler": "show the cursor position",
    "scroll": "lines scrolled by CTRL-D and CTRL-U", "scrolloff": "lines kept above and below the cursor",
    "shell": "the shell for \":!\" and filters", "showcmd": "show the command being typed",
    "showmatch": "briefly show the matching bracket", "showmode": "show the current mode",
    "smartindent": "indent new lines by the code's structure", "softtabstop": "columns a <Tab> in Insert mode stands for",
    "splitbelow": "new windows go below the current one", "startofline": "some commands move to the first non-blank",
    "timeout": "time out on mappings", "timeoutlen": "milliseconds to wait for a mapping to complete",
    "updatecount": "keys typed before the swap file is written", "visualbell": "flash instead of beeping",
    "whichwrap": "keys that move to the previous or next line", "wildchar": "the key that starts completion",
    "winheight": "least height of the current window", "wrapmargin": "break lines this far from the right edge",
    "writebackup": "keep a backup copy while writing", "paste": "insert typed text as it is",
    "directory": "folders for the swap file", "swapfile": "keep a swap file for the buffer",
    "tagrelative": "file names in a tags file are relative to it", "taglength": "characters of a tag name compared",
    "previewheight": "height of the preview window", "joinspaces": "two spaces after a period when joining",
    "shiftround": "round indent to a multiple of 'shiftwidth'", "textmode": "lines end in CR-LF",
}


def read(path):
    with open(os.path.join(ROOT, path), encoding="latin-1") as f:
        return f.read()


def key_name(token):
    token = token.strip()
    if token in SPECIAL_KEYS:
        return SPECIAL_KEYS[token]
    m = re.fullmatch(r"'(\\?.)'", token)
    if m:
        c = m.group(1)[-1] if m.group(1) != "\\\\" else "\\"
        return CHAR_TAGS.get(c, c)
    m = re.fullmatch(r"CTRL_([A-Z])", token)
    if m:
        return "CTRL-" + m.group(1)
    m = re.fullmatch(r"KEY_(\w+)", token)
    if m:
        parts = m.group(1).split("_")
        prefix = ""
        if parts[0] in ("S", "K", "X") and len(parts) > 1:
            prefix = {"S": "S-", "K": "k", "X": "x"}[parts[0]]
            parts = parts[1:]
        words = {"PAGEDOWN": "PageDown", "PAGEUP": "PageUp", "BS": "BS", "INS": "Insert"}
        return "<" + prefix + "".join(words.get(p, p.capitalize()) for p in parts) + ">"
    return None


def tag_line(tags, width=78):
    """The tags right-aligned on a line of their own."""
    text = " ".join("*%s*" % t for t in tags)
    return text.rjust(width) if len(text) < width else text


def entry(tags, heading, text):
    lines = [tag_line(tags), heading]
    if text:
        lines.append("\t\t" + text[0].upper() + text[1:] + ".")
    lines.append("")
    return lines


def page(name, title, intro, body):
    head = ["*%s*\tFor Kez\t\t%s" % (name, title), "", intro, "",
            "=" * 78, ""]
    return "\n".join(head + body + ["", "Back to the overview: |help.txt|", ""])


# Commands of two keys, started by "g" or "z": tag, keys, description.
SECOND_KEY = [
    ("g_CTRL-G", "g CTRL-G", "show the cursor position counted in words and characters"),
    ("gh", "gh", "start Select mode by characters"), ("gH", "gH", "start Select mode by lines"),
    ("gv", "gv", "select the previous Visual area again"), ("gV", "gV", "keep the selection after a mapping"),
    ("g]", "g]", "list the tags matching the word under the cursor"),
    ("g_CTRL-]", "g CTRL-]", "jump to the tag under the cursor, listing when there are several"),
    ("gstar", "g*", "as \"*\", but also finds the word inside longer words"),
    ("g#", "g#", "as \"#\", but also finds the word inside longer words"),
    ("g$", "g$", "to the last character shown in the window row"),
    ("g0", "g0", "to the first character shown in the window row"),
    ("g^", "g^", "to the first non-blank character shown in the window row"),
    ("gm", "gm", "to the middle of the screen row"), ("gj", "gj", "down one screen row"),
    ("gk", "gk", "up one screen row"), ("ge", "ge", "back to the end of the previous word"),
    ("gE", "gE", "back to the end of the previous blank-separated word"),
    ("gg", "gg", "to line [count], default the first"), ("gI", "gI", "insert at the first column"),
    ("gJ", "gJ", "join lines without adding or removing spaces"),
    ("gp", "gp", "put after the cursor and leave the cursor after the new text"),
    ("gP", "gP", "put before the cursor and leave the cursor after the new text"),
    ("gR", "gR", "replace screen cells rather than characters"),
    ("gr", "gr", "replace the screen cell under the cursor"), ("gq", "gq", "format the lines of a motion"),
    ("gU", "gU", "make the text of a motion upper case"), ("gu", "gu", "make the text of a motion lower case"),
    ("g~", "g~", "switch the case of the text of a motion"),
    ("g?", "g?", "rotate the letters of the text of a motion by 13 places"),
    ("g?g?", "g?g?", "rotate the letters of the current line by 13 places"),
    ("g??", "g??", "the same as g?g?"), ("gs", "gs", "sleep [count] seconds"),
    ("gd", "gd", "go to the local definition of the word under the cursor"),
    ("gD", "gD", "go to the global definition of the word under the cursor"),
    ("zt", "zt", "scroll the cursor line to the top of the window"),
    ("z<CR>", "z<CR>", "as zt, with the cursor on the first non-blank"),
    ("zz", "zz", "scroll the cursor line to the middle of the window"),
    ("z.", "z.", "as zz, with the cursor on the first non-blank"),
    ("zb", "zb", "scroll the cursor line to the bottom of the window"),
    ("z-", "z-", "as zb, with the cursor on the first non-blank"),
    ("z+", "z+", "show the line below the window at its top"),
    ("z^", "z^", "show the line above the window at its bottom"),
    ("zh", "zh", "scroll the text [count] columns right"),
    ("zl", "zl", "scroll the text [count] columns left"),
    ("zs", "zs", "scroll the text so that the cursor is at the left edge"),
    ("ze", "ze", "scroll the text so that the cursor is at the right edge"),
]


def normal_page():
    src = read("src/modes/normal_table.cpp")
    seen, body = set(), []
    for token in re.findall(r"^\s*\{([^,]+|','|'\\''),\s*nv_", src, re.M):
        name = key_name(token)
        if not name or name in seen or re.search("mouse|drag|release", name, re.I) \
                or name in ("<Ignore>", "<Vscroll>", "<Hscroll>"):
            continue
        seen.add(name)
        body += entry([name], name, NORMAL_TEXT.get(name, "a Normal-mode command"))
    body += entry(["ZZ"], "ZZ", "write the buffer when it changed, then close the window")
    body += entry(["ZQ"], "ZQ", "close the window without writing")
    for tag, keys, text in SECOND_KEY:
        body += entry([tag], keys, text)
    body += entry(["[count]"], "[count]", "an optional number typed before a command repeats or scales it")
    body += entry(["[quotex]"], "[\"x]", "an optional register name typed before a command")
    return page("normal.txt", "Normal-mode commands",
                "Every key that does something in Normal mode, in the order of the\n"
                "editor's command table. A [count] typed first repeats most commands.", body)


def insert_page():
    body = []
    for key in INSERT_KEYS:
        body += entry(["i_" + key], key, INSERT_TEXT.get(key, "an Insert-mode key"))
    return page("insert.txt", "Insert-mode keys",
                "Keys with a meaning of their own while text is being inserted. Any\n"
                "other key is inserted as it is.", body)


def ex_usage(name, flags):
    """How the command is typed, from its flags."""
    usage = ":" + ("[range]" if "EXF_RANGE" in flags and "EXF_NOTADDR" not in flags
                   else "[count]" if "EXF_RANGE" in flags else "") + name
    if "EXF_BANG" in flags:
        usage += "[!]"
    if "EXF_REG" in flags:
        usage += " [x]"
    if "EXF_COUNT" in flags:
        usage += " [count]"
    if "EXF_EXTRA" in flags:
        usage += " {argument}" if "EXF_NEEDARG" in flags else " [argument]"
    return usage


def ex_page():
    src = read("src/excmds/ex_cmd_table.cpp")
    body = []
    for name, flags, handler in re.findall(r'\{"([^"]+)",\s*([^,]*),\s*(\w+)\}', src):
        if handler == "nullptr":
            continue
        text = EX_TEXT.get(name, "an Ex command")
        body += entry([":" + name], ex_usage(name, flags), text)
    body += entry(["[range]"], "[range]", "the lines a command works on, such as \"1,5\", \"%\" or \".,$\"")
    body += entry(["[pattern]"], "[pattern]", "a search pattern, between delimiters")
    return page("excmds.txt", "Ex commands",
                "The commands typed after \":\". A name may be shortened as long as it\n"
                "stays unique.", body)


def options_page():
    src = read("src/options/option_table.cpp")
    body = []
    kinds = {"OPT_BOOL": "boolean", "OPT_NUMBER": "number", "OPT_STRING": "string"}
    for name, short, flags, loc in re.findall(
            r'\{"([^"]+)",\s*(?:"([^"]*)"|nullptr),\s*([^,]*),\s*([^,]+),', src):
        tags = ["'%s'" % name] + (["'%s'" % short] if short else [])
        kind = next((k for f, k in kinds.items() if f in flags), "")
        heading = "'%s'" % name + ("  '%s'" % short if short else "") + ("\t\t" + kind if kind else "")
        text = OPT_TEXT.get(name, "an option")
        if loc.strip() == "nullptr":
            text += " (accepted, without effect in this edition)"
        body += entry(tags, heading, text)
    return page("options.txt", "Options",
                "Options are changed with |:set|. Each is listed with its short name.", body)


def escape_command(name):
    return "/*" + name.replace("\\", "\\\\").replace("/", "\\/") + "*/"


def tags_text():
    """The tags file from the marked words of every page; fails on a duplicate."""
    found = {}
    for fname in sorted(os.listdir(DOC)):
        if not fname.endswith(".txt"):
            continue
        with open(os.path.join(DOC, fname), encoding="latin-1") as f:
            for line in f:
                for m in re.finditer(r"(?:^|\s)\*([^ \t*|]+)\*(?=\s|$)", line):
                    tag = m.group(1)
                    if tag in found:
                        sys.exit("duplicate tag %s in %s and %s" % (tag, found[tag], fname))
                    found[tag] = fname
    return "".join("%s\t%s\t%s\n" % (tag, found[tag], escape_command(tag)) for tag in sorted(found))


def make_tags():
    with open(os.path.join(DOC, "tags"), "w", encoding="latin-1", newline="\n") as f:
        f.write(tags_text())


def generated_pages():
    return (("normal.txt", normal_page()), ("insert.txt", insert_page()),
            ("excmds.txt", ex_page()), ("options.txt", options_page()))


def shipped(name):
    with open(os.path.join(DOC, name), encoding="latin-1", newline="") as f:
        return f.read()


def check():
    """Every problem found, as a list of texts."""
    problems = []
    for name, text in generated_pages():
        if shipped(name) != text:
            problems.append("%s is not what the editor's tables give: run scripts/make_help.py" % name)
    tags = shipped("tags")
    if tags != tags_text():
        problems.append("tags is not what the pages give: run scripts/make_help.py --tags")
    names = set()
    for line in tags.splitlines():
        fields = line.split("\t")
        if len(fields) != 3:
            problems.append("malformed tags line: %r" % line)
            continue
        name, fname, command = fields
        if name in names:
            problems.append("duplicate tag %s" % name)
        names.add(name)
        word = re.sub(r"\\(.)", r"\1", command[1:-1])
        if word != "*%s*" % name or word not in shipped(fname):
            problems.append("tag %s not found in %s" % (name, fname))
    return problems


def main():
    if "--check" in sys.argv:
        problems = check()
        for p in problems:
            print(p)
        sys.exit(1 if problems else 0)
    if "--tags" not in sys.argv:
        for name, text in generated_pages():
            with open(os.path.join(DOC, name), "w", encoding="latin-1", newline="\n") as f:
                f.write(text)
    make_tags()


if __name__ == "__main__":
    main()
