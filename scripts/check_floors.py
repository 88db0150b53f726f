#!/usr/bin/env python3
"""The floors of the source tree and the includes between them.

Each folder of the tree stands on a floor; a file may include files of its
own floor and of the floors below it, never of a floor above. From the
bottom up:

   0 platform/     the Windows and DOS stand-ins and the hosts
   1 src/core/     the records and state every part shares, the reporting
                   interface
   2 src/util/     characters, the allocator, strings, growable arrays
   3 src/os/       the editor's services over the platform
   4 src/storage/  block files, line stores, swap files, undo
   5 terminal:     src/display/ and src/input/, the screen out and the keys in
   6 options:      src/options/
   7 files:        src/fileio/, reading and writing files
   8 editing:      src/buffers/, src/modes/, src/search/
   9 commands:     src/excmds/
  10 gui:          src/gui/
  11 startup:      src/startup/

A lower floor that needs a higher one calls through a table of calls the
higher floor fills in (report, store_editor, os_editor, gui_calls and the
floors' *_above tables, tied together in startup/floor_links.cpp), so no
include runs up. Folders of one floor may include each other: those pairs are
listed in MUTUAL, and a new pair that includes each other fails the check.

  check_floors.py [ROOT]           report: the floors, the includes that run
                                   up and the folders that include each other
  check_floors.py --check [ROOT]   exit 1 when an include runs up a floor or
                                   two folders not in MUTUAL include each other
  check_floors.py --self-test      the check catches planted includes
"""
import itertools
import os
import re
import shutil
import sys
import tempfile

FLOORS = {
    'platform': 0,
    'src/core': 1,
    'src/util': 2,
    'src/os': 3,
    'src/storage': 4,
    'src/display': 5,
    'src/input': 5,
    'src/options': 6,
    'src/fileio': 7,
    'src/buffers': 8,
    'src/modes': 8,
    'src/search': 8,
    'src/excmds': 9,
    'src/gui': 10,
    'src/startup': 11,
}
FLOOR_NAMES = ['platform', 'core', 'util', 'os', 'storage', 'terminal', 'options', 'files',
               'editing', 'commands', 'gui', 'startup']
# A folder not named above (a new one) stands on the top floor until it is
# given its place.
TOP_FLOOR = len(FLOOR_NAMES) - 1

# The pairs of folders that include each other: folders of one floor whose
# work is interwoven (the screen reads keys for its prompts and the keys are
# decoded from the terminal's codes; buffers, modes and search call each
# other for the editing of text).
MUTUAL = {
    ('src/display', 'src/input'),
    ('src/buffers', 'src/modes'),
    ('src/buffers', 'src/search'),
    ('src/modes', 'src/search'),
}

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    """The folder that gives a file its floor: platform/ or src/NAME."""
    parts = path.split('/')
    if parts[0] == 'platform':
        return 'platform'
    if parts[0] == 'src' and len(parts) > 2:
        return 'src/' + parts[1]
    return None


def floor_of(folder):
    return FLOORS.get(folder, TOP_FLOOR)


def includes(root):
    """(including file, included file) for every include of the tree that
    names a file of platform/ or src/, paths relative to root."""
    found = []
    for top in ('src', 'platform'):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        for candidate in (target, 'src/' + target):
                            if os.path.isfile(os.path.join(root, candidate)):
                                found.append((path, candidate))
                                break
    return found


def upward(root):
    return sorted({(a, b) for a, b in includes(root)
                   if folder_of(a) and folder_of(b) and floor_of(folder_of(b)) > floor_of(folder_of(a))})


def mutual_pairs(root):
    deps = {}
    for a, b in includes(root):
        fa, fb = folder_of(a), folder_of(b)
        if fa and fb and fa != fb and fa.startswith('src/') and fb.startswith('src/'):
            deps.setdefault(fa, set()).add(fb)
    folders = sorted(d for d in (os.path.join('src', n) for n in os.listdir(os.path.join(root, 'src')))
                     if os.path.isdir(os.path.join(root, d)))
    pairs = list(itertools.combinations(folders, 2))
    both = [(a, b) for a, b in pairs if b in deps.get(a, ()) and a in deps.get(b, ())]
    return len(pairs), both


def new_pairs(root):
    return [pair for pair in mutual_pairs(root)[1] if pair not in MUTUAL]


def check(root):
    ups = upward(root)
    for a, b in ups:
        print(f'{a}: includes {b}, a floor above ({FLOOR_NAMES[floor_of(folder_of(b))]} over '
              f'{FLOOR_NAMES[floor_of(folder_of(a))]})')
    pairs = new_pairs(root)
    for a, b in pairs:
        print(f'{a} and {b} include each other (a new pair)')
    return 1 if ups or pairs else 0


def report(root):
    for floor, name in enumerate(FLOOR_NAMES):
        folders = ' '.join(f + '/' for f, n in sorted(FLOORS.items()) if n == floor)
        print(f'floor {floor} {name}: {folders}')
    ups = upward(root)
    print(f'\n{len(ups)} includes run up a floor:')
    for a, b in ups:
        print(f'  {a} -> {b}')
    count, both = mutual_pairs(root)
    print(f'\n{len(both)} of {count} pairs of folders of src/ include each other:')
    for a, b in both:
        print(f'  {a} <-> {b}' + ('' if (a, b) in MUTUAL else '  (new)'))


def self_test():
    """A planted include of the editor in util/ fails the check, and so does
    a new pair of folders that include each other; the tree as it is
    passes."""
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with tempfile.TemporaryDirectory() as tmp:
        for top in ('src', 'platform'):
            shutil.copytree(os.path.join(here, top), os.path.join(tmp, top))
        if check(tmp) != 0:
            print('self-test: the tree as it is does not pass')
            return 1
        planted = os.path.join(tmp, 'src', 'util', 'planted.cpp')
        with open(planted, 'w') as f:
            f.write('#include "display/screen.h"\n')
        print('self-test: a planted include must be reported:')
        if check(tmp) == 0:
            print('self-test: the planted include was not caught')
            return 1
        os.remove(planted)
        # excmds/ and startup/ stand on different floors: an include of
        # excmds/ by startup/ is allowed, the one back runs up; both as one
        # pair make a new pair as well.
        with open(os.path.join(tmp, 'src', 'excmds', 'planted.cpp'), 'w') as f:
            f.write('#include "startup/exit.h"\n')
        print('self-test: a planted pair must be reported:')
        if check(tmp) == 0 or not new_pairs(tmp):
            print('self-test: the planted pair was not caught')
            return 1
    return 0


def main(argv):
    args = argv[1:]
    if args == ['--self-test']:
        return self_test()
    do_check = bool(args) and args[0] == '--check'
    if do_check:
        args = args[1:]
    root = args[0] if args else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if do_check:
        return check(root)
    report(root)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
