#!/usr/bin/env python3
"""Generates Kez's help pages for commands, keys and options from the editor's
own tables and the descriptions beside them, and the help "tags" file from
every page in runtime/doc.

  scripts/make_help.py          write the generated pages and tags
  scripts/make_help.py --tags   only rebuild runtime/doc/tags from the *.txt pages
  scripts/make_help.py --check  fail unless the shipped pages and tags file are what
                                the tables and descriptions give, every tag is
                                unique and found in its file, every link and
                                every subject a message or page names resolves,
                                and no entry is left without its own words
  scripts/make_help.py --count  print the number of tags and of entries with
                                their own description

The words of every entry are in scripts/help_words/*.txt, one file per page,
keyed by the entry's tag (see scripts/help_words/README). A command, key or
option in a table without words there stops the generator: a new one cannot
go without its entry.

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


INSERT_KEYS = ["CTRL-@", "CTRL-A", "CTRL-C", "CTRL-D", "CTRL-E", "CTRL-H", "CTRL-K", "CTRL-L", "CTRL-N",
               "CTRL-O", "CTRL-P", "CTRL-R", "CTRL-T", "CTRL-U", "CTRL-V", "CTRL-W", "CTRL-Y", "CTRL-Z",
               "<Esc>", "<CR>", "<NL>", "<Tab>", "<BS>", "<Del>", "<Insert>", "<Paste>", "<Left>", "<Right>",
               "<Up>", "<Down>", "<Home>", "<End>", "<PageUp>", "<PageDown>", "<F1>", "<Help>"]

# Texts a page may never keep: what the skeleton once said instead of words.
PLACEHOLDERS = re.compile(r"^(an? (option|ex command|normal-mode command|insert-mode key)\.?)$|"
                          r"\b(TODO|FIXME|XXX|TBD)\b", re.I)

WORDS = os.path.join(ROOT, "scripts", "help_words")


class Words:
    """The descriptions of one page: tag -> lines, in the file's order.

    A key line names the tag at the start of a line; the lines indented by a
    tab below it are the words (a lone tab is an empty line). "@intro" holds
    the page's opening text. A key line ending in "when-present" describes
    something that may not be in the tables yet: it is used once the table
    has it, and its tag counts as known to the link checks until then."""

    def __init__(self, name):
        self.name = name
        self.entries = {}
        self.pending = set()
        self.used = set()
        path = os.path.join(WORDS, name)
        key = None
        with open(path, encoding="latin-1") as f:
            in_intro = False
            for number, line in enumerate(f, 1):
                line = line.rstrip("\n")
                if line == "@intro":
                    in_intro, key = True, "@intro"
                    self.entries[key] = []
                    continue
                if in_intro:
                    if line == "@@":
                        in_intro, key = False, None
                    else:
                        self.entries[key].append(line)
                    continue
                if not line.strip() and key is None:
                    continue
                if line.startswith("\t") or not line.strip():
                    if key is None:
                        sys.exit("%s:%d: words before any key" % (name, number))
                    self.entries[key].append(line[1:])
                    continue
                fields = line.split()
                key = fields[0]
                if key in self.entries:
                    sys.exit("%s:%d: %s described twice" % (name, number, key))
                if fields[1:] == ["when-present"]:
                    self.pending.add(key)
                elif fields[1:]:
                    sys.exit("%s:%d: unexpected text after the key" % (name, number))
                self.entries[key] = []
        for k, lines in self.entries.items():
            while lines and not lines[-1].strip():
                lines.pop()

    def get(self, key, missing):
        """The words for a key; a missing key is added to the list of missing ones."""
        if key not in self.entries or not self.entries[key]:
            missing.append("%s: no words for %s" % (self.name, key))
            return []
        self.used.add(key)
        return self.entries[key]

    def unused(self):
        return [k for k in self.entries if k not in self.used and k not in self.pending and k != "@intro"]

    def keys(self):
        return [k for k in self.entries if k != "@intro"]


def tag_line(tags, width=78):
    """The tags right-aligned on a line of their own."""
    text = " ".join("*%s*" % t for t in tags)
    return text.rjust(width) if len(text) < width else text


def entry(tags, heading, words):
    lines = [tag_line(tags), heading]
    lines += [("\t" + w) if w.strip() else "" for w in words]
    lines.append("")
    return lines


def page(name, title, words, body):
    intro = words.entries.get("@intro") or []
    head = ["*%s*\tFor Kez\t\t%s" % (name, title), ""] + intro + ["", "=" * 78, ""]
    return "\n".join(head + body + ["", "Back to the overview: |help.txt|", ""])


def switch_keys(path, function):
    """The keys of the case labels of a function's switch, in their order;
    special keys (alternatives such as <End> beside "$") are left out."""
    src = read(path)
    body = src[src.index(function):]
    body = body[:body.index("\n}\n")]
    keys = []
    for label in re.findall(r"case ([^:\n]+|':'):", body):
        label = label.strip()
        m = re.fullmatch(r"'(\\?.)'", label)
        if m:
            keys.append(m.group(1)[-1])
        elif label in ("NL", "CR"):
            keys.append("<%s>" % label)
        elif re.fullmatch(r"CTRL_[A-Z]|CTRL_RSB", label):
            keys.append(key_name(label))
    return keys


# The commands of two keys started by "g" and "z" come from their handlers;
# these are typed differently and have their own entries.
SECOND_KEY_EXTRA = [("g?g?", "g?g?"), ("g??", "g??")]


def second_key_commands():
    """Tag and heading of every "g" and "z" command."""
    found = []
    for first, path, function in (("g", "src/modes/normal_commands.cpp", "void nv_g_cmd("),
                                  ("z", "src/modes/normal_scroll.cpp", "void nv_zet(")):
        for key in switch_keys(path, function):
            if key.startswith("CTRL-"):
                found.append(("%s_%s" % (first, key), "%s %s" % (first, key)))
            else:
                found.append((first + CHAR_TAGS.get(key, key), first + key))
    return found + SECOND_KEY_EXTRA


# The forms users type for an operator on whole lines (and "cw"), given as
# more tags of the operator's entry.
OPERATOR_FORMS = {"d": ["dd"], "y": ["yy"], "c": ["cc", "cw"], "<": ["<<"], ">": [">>"], "!": ["!!"],
                  "=": ["=="], "gq": ["gqq"], "gu": ["guu"], "gU": ["gUU"], "g~": ["g~~"],
                  "gw": ["gww"]}


def normal_page(missing, words):
    src = read("src/modes/normal_table.cpp")
    seen, body = set(), []
    for token in re.findall(r"^\s*\{([^,]+|','|'\\''),\s*nv_", src, re.M):
        name = key_name(token)
        if not name or name in seen or re.search("mouse|drag|release", name, re.I) \
                or name in ("<Ignore>", "<Vscroll>", "<Hscroll>"):
            continue
        seen.add(name)
        body += entry([name] + OPERATOR_FORMS.get(name, []), name, words.get(name, missing))
    for tag in ("ZZ", "ZQ"):
        body += entry([tag], tag, words.get(tag, missing))
    for tag, keys in second_key_commands():
        body += entry([tag] + OPERATOR_FORMS.get(tag, []), keys, words.get(tag, missing))
    for tag, heading in (("[count]", "[count]"), ("[quotex]", "[\"x]")):
        body += entry([tag], heading, words.get(tag, missing))
    return page("normal.txt", "Normal-mode commands", words, body)


def listed_page(name, title, prefix, missing, words):
    """A page whose keys are those of its words file, in that order."""
    body = []
    for key in words.keys():
        body += entry([prefix + key], key, words.get(key, missing))
    return page(name, title, words, body)


def insert_page(missing, words):
    body = []
    for key in INSERT_KEYS:
        body += entry(["i_" + key], key, words.get(key, missing))
    return page("insert.txt", "Insert-mode keys", words, body)


def window_keys():
    """The keys of the window commands, grouped as the CTRL-W table groups them."""
    src = read("src/buffers/layout_cmds.cpp")
    body = src[src.index("window_commands[] = {"):]
    body = body[:body.index("\n};\n")]
    groups = []
    for keys in re.findall(r"^\s*\{\{(.*)\}, \w+\},$", body, re.M):
        names = []
        for label in re.findall(r"CTRL\('.'\)|'[^']'|\w+", keys):
            m = re.fullmatch(r"CTRL\('(.)'\)", label.strip())
            names.append("CTRL-" + m.group(1) if m else key_name(label))
        groups.append(names)
    return groups


def window_page(missing, words):
    body = []
    for names in window_keys():
        tags = ["CTRL-W_" + n for n in names]
        heading = "  ".join("CTRL-W " + n for n in names)
        body += entry(tags, heading, words.get(names[0], missing))
    return page("windows.txt", "Windows and the window commands", words, body)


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


def ex_table():
    """The Ex command table: (name, flags, handler) in the table's order."""
    return re.findall(r'\{"([^"]+)",\s*([^,]*),\s*(\w+)\}', read("src/excmds/ex_cmd_table.cpp"))


def ex_lookup(typed, names):
    """The command the dispatcher finds for a typed name of letters: "k"
    alone, the "s" forms that are ":substitute" with flags, else the first
    command of the table that starts with it."""
    if typed[0] == "k":
        return "k"
    if typed[0] == "s" and len(typed) > 1 and (typed[1] in "cgI" or (typed[1] == "i" and typed[2:3] != "m")
                                                 or (typed[1] == "r" and typed[2:3] != "e")):
        return "substitute"
    return next((n for n in names if n.startswith(typed)), None)


def ex_shortest(name, names):
    """The shortest form of a command the dispatcher finds it by, or None
    when that is the whole name (or the name is not made of letters)."""
    if not name.isalpha():
        return None
    for n in range(1, len(name)):
        if ex_lookup(name[:n], names) == name:
            return name[:n]
    return None


# Commands whose entry is tagged with a longer form than the shortest the
# dispatcher takes: `:visual` by its three-letter form.
SHORT_TAG_LENGTH = {"visual": 3}


def ex_short_tag(name, names):
    """The short form tagged on a command's entry besides its name, or None:
    the shortest form (or the length SHORT_TAG_LENGTH asks), unless that is
    another command's whole name, which belongs to that one, or "star", the
    tag of ":*"."""
    short = ex_shortest(name, names)
    if short and len(short) < SHORT_TAG_LENGTH.get(name, 0):
        short = name[:SHORT_TAG_LENGTH[name]]
    if not short or short in names or short == "star":
        return None
    return short


def ex_page(missing, words):
    table = ex_table()
    names = [name for name, _, _ in table]
    body = []
    for name, flags, handler in table:
        if handler == "nullptr":
            continue
        tag = ":" + ("star" if name == "*" else name)
        short = ex_short_tag(name, names)
        tags = ([":" + short] if short else []) + [tag]
        body += entry(tags, ex_usage(name, flags), words.get(tag, missing))
    for tag in ("[range]", "[pattern]"):
        body += entry([tag], tag, words.get(tag, missing))
    return page("excmds.txt", "Ex commands", words, body)


def c_string(token):
    """The value of a C string literal, or None for a null pointer."""
    m = re.fullmatch(r'STR\("((?:[^"\\]|\\.)*)"\)', token.strip())
    if not m:
        return None
    return re.sub(r"\\(.)", r"\1", m.group(1))


def option_value(kind, token):
    if kind == "string":
        value = c_string(token)
        return '""' if value is None or value == "" else '"%s"' % value
    m = re.fullmatch(r"NUM\((-?\d+)\)", token.strip())
    number = int(m.group(1)) if m else 0
    if kind == "boolean":
        return "on" if number else "off"
    return str(number)


def option_rows():
    src = read("src/options/option_table.cpp")
    return re.findall(r'\{"([^"]+)",\s*(?:"([^"]*)"|nullptr),\s*([^,]*),\s*([^,]+),\s*'
                      r'\{((?:STR\("(?:[^"\\]|\\.)*"\)|NUM\(-?\d+\)|nullptr)),\s*'
                      r'((?:STR\("(?:[^"\\]|\\.)*"\)|NUM\(-?\d+\)|nullptr))\}', src)


WINDOW_LOCAL = ("LOCAL_LIST", "LOCAL_NUMBER", "LOCAL_SCROLL", "LOCAL_WRAP")


def option_facts(name, flags, loc, ulo, kez):
    """The generated first lines of an option's entry: type, default, scope."""
    kinds = {"OPT_BOOL": "boolean", "OPT_NUMBER": "number", "OPT_STRING": "string"}
    kind = next((k for f, k in kinds.items() if f in flags), "")
    if loc.strip() == "nullptr":
        return ["(%s; accepted by |:set| and without effect in this edition)" % kind]
    own, old = option_value(kind, kez), option_value(kind, ulo)
    if "OPT_ULO_DEF" in flags or own == old:
        default = "default %s" % old
    else:
        default = "default %s, %s while 'compatible' is set" % (own, old)
    if name == "compatible":
        default = "default on without a startup file, off when one is read"
    scope = "global"
    if "OPT_INDIRECT" in flags:
        scope = "local to window" if any(w in loc for w in WINDOW_LOCAL) else "local to buffer"
    return fill("(%s, %s; %s)" % (kind, default, scope), 70)


def fill(text, width):
    """The text in lines of at most width characters where it can be broken:
    after a blank or after a comma (long lists of defaults)."""
    lines, line = [], ""
    for piece in re.findall(r"[^ ,]+[ ,]?|[ ,]", text):
        if line and len(line) + len(piece.rstrip()) > width:
            lines.append(line.rstrip())
            line = ""
        line += piece
    return lines + [line.rstrip()] if line.strip() else lines


def options_page(missing, words):
    body = []
    for name, short, flags, loc, ulo, kez in option_rows():
        tags = ["'%s'" % name] + (["'%s'" % short] if short else [])
        facts = option_facts(name, flags, loc, ulo, kez)
        heading = "'%s'" % name + ("  '%s'" % short if short else "")
        text = words.get("'%s'" % name, missing)
        body += entry(tags, heading, facts + text if text else [])
    return page("options.txt", "Options", words, body)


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


PAGES = (("normal.txt", normal_page), ("visual.txt", None), ("insert.txt", insert_page),
         ("cmdline.txt", None), ("excmds.txt", ex_page), ("options.txt", options_page),
         ("windows.txt", window_page))
LISTED = {"visual.txt": ("Visual-mode keys", "v_"), "cmdline.txt": ("Command-line keys", "c_")}


def generated_pages():
    """The generated pages, the problems found making them, and the words used."""
    missing, pages, all_words = [], [], []
    for name, make in PAGES:
        words = Words(name)
        all_words.append(words)
        if make:
            pages.append((name, make(missing, words)))
        else:
            title, prefix = LISTED[name]
            pages.append((name, listed_page(name, title, prefix, missing, words)))
        missing += ["%s: words for %s, which no table has" % (name, k) for k in words.unused()]
    return pages, missing, all_words


def shipped(name):
    with open(os.path.join(DOC, name), encoding="latin-1", newline="") as f:
        return f.read()


def all_pages():
    return {f: shipped(f) for f in sorted(os.listdir(DOC)) if f.endswith(".txt")}


# A link is a name between bars; an option is named between single quotes.
LINK = re.compile(r"(?:^|(?<=[\s(]))\|([^ \t|]+)\|(?=[\s.,;:)]|$)")
OPTION = re.compile(r"(?:^|(?<=[\s(]))('[a-z][a-z0-9_]+')(?=[\s.,;:)]|$)")
# A subject is what follows ":help " in a page or in a text of the editor; a
# placeholder such as "{subject}" is none. Heading lines (ending in " ~") hold
# no links.
SUBJECT = re.compile(r":h(?:elp)? ([^\s\"<)|{\[][^\s\"<)|]*|\|)")


def pending_tags(words_list):
    """The tags of the entries that wait for their table entry."""
    return {k for w in words_list for k in w.pending}


def subject_pattern(subject):
    """The tag a help subject looks for, translated as ":help" does for plain
    subjects: a double quote is "quote", a bar "bar", "^X" is CTRL-X."""
    special = {"*": "star", "g*": "gstar", "[*": "[star", "]*": "]star", ":*": ":star",
               "/*": "/star", "\"*": "quotestar", "|": "bar", "\\|": "/\\bar"}
    if subject in special:
        return special[subject]
    if subject.startswith("'"):
        return subject[:subject.index("'", 1) + 1] if "'" in subject[1:] else subject
    out = subject.replace('"', "quote").replace("|", "bar")
    return re.sub(r"\^(.)", lambda m: "CTRL-" + m.group(1).upper(), out)


def message_subjects():
    """Every subject that a message or text of the editor sends the user to."""
    found = []
    for folder, _, files in os.walk(os.path.join(ROOT, "src")):
        for fname in files:
            text = open(os.path.join(folder, fname), encoding="latin-1").read()
            for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
                for m in SUBJECT.finditer(literal.replace('\\"', '"')):
                    found.append((os.path.relpath(os.path.join(folder, fname), ROOT), m.group(1)))
    return found


def subject_resolves(subject, names):
    target = subject_pattern(subject)
    if target in names:
        return True
    lowered = target.lower()
    return any(lowered in n.lower() for n in names)


def link_problems(pages, names):
    problems = []
    for fname, text in pages.items():
        for number, line in enumerate(text.splitlines(), 1):
            if line.endswith(" ~") or line.startswith("*%s*" % fname):
                continue
            for m in LINK.finditer(line):
                if m.group(1) not in names:
                    problems.append("%s:%d: link |%s| names no tag" % (fname, number, m.group(1)))
            for m in OPTION.finditer(line):
                if m.group(1) not in names and not re.search(r"\*%s\*" % re.escape(m.group(1)), line):
                    problems.append("%s:%d: option %s names no tag" % (fname, number, m.group(1)))
            for m in SUBJECT.finditer(line):
                if not subject_resolves(m.group(1), names):
                    problems.append("%s:%d: \":help %s\" finds no tag" % (fname, number, m.group(1)))
    return problems


def placeholder_problems(pages):
    problems = []
    for fname, text in pages.items():
        lines = text.splitlines()
        for number, line in enumerate(lines, 1):
            if PLACEHOLDERS.search(line.strip()):
                problems.append("%s:%d: placeholder text: %s" % (fname, number, line.strip()))
    return problems


def check():
    """Every problem found, as a list of texts."""
    generated, problems, words_list = generated_pages()
    for name, text in generated:
        if shipped(name) != text:
            problems.append("%s is not what the tables and words give: run scripts/make_help.py" % name)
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
    known = names | pending_tags(words_list)
    pages = all_pages()
    problems += link_problems(pages, known)
    problems += placeholder_problems(pages)
    for source, subject in message_subjects():
        if not subject_resolves(subject, names):
            problems.append("%s sends the user to \":help %s\", which finds no tag" % (source, subject))
    return problems


def count():
    """The number of tags, and of entries with words of their own."""
    tags = shipped("tags").count("\n")
    _, _, words_list = generated_pages()
    own = sum(1 for w in words_list for k in w.used)
    return tags, own


def main():
    if "--check" in sys.argv:
        problems = check()
        for p in problems:
            print(p)
        sys.exit(1 if problems else 0)
    if "--count" in sys.argv:
        print("%d tags, %d entries with their own description" % count())
        return
    if "--tags" not in sys.argv:
        pages, missing, _ = generated_pages()
        if missing:
            for m in missing:
                print(m)
            sys.exit("the help pages were not written: describe what is missing in scripts/help_words")
        for name, text in pages:
            with open(os.path.join(DOC, name), "w", encoding="latin-1", newline="\n") as f:
                f.write(text)
    make_tags()


if __name__ == "__main__":
    main()
