#!/usr/bin/env python3
"""The floors of the source tree and the includes between them.

Each folder of the tree stands on a floor; a file may include files of its
own floor and of the floors below it, never of a floor above. From the
bottom up:

  0 platform/      the Windows and DOS stand-ins and the hosts
  1 src/core/      the records and state every part shares
  2 src/util/      characters, the allocator, strings, growable arrays
  3 src/os/        the editor's services over the platform
  4 src/storage/   block files, line stores, swap files, undo
  5 the editor:    src/buffers, display, excmds, fileio, gui, input, modes,
                   options, search, startup

A lower floor that needs the editor calls through a hook the editor sets
(the allocator's, the OS services' and the stores' calls), so no include
runs up.

  check_floors.py [ROOT]           report: the floors, the includes that run
                                   up and the folders that include each other
  check_floors.py --check [ROOT]   exit 1 when an include runs up a floor
  check_floors.py --self-test      the check catches a planted include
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
}
EDITOR_FLOOR = 5
FLOOR_NAMES = ['platform', 'core', 'util', 'os', 'storage', 'editor']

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
    return FLOORS.get(folder, EDITOR_FLOOR)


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


def check(root):
    ups = upward(root)
    for a, b in ups:
        print(f'{a}: includes {b}, a floor above ({FLOOR_NAMES[floor_of(folder_of(b))]} over '
              f'{FLOOR_NAMES[floor_of(folder_of(a))]})')
    return 1 if ups else 0


def report(root):
    for folder, floor in sorted(FLOORS.items(), key=lambda x: x[1]):
        print(f'floor {floor} {FLOOR_NAMES[floor]}: {folder}/')
    print(f'floor {EDITOR_FLOOR} editor: the other folders of src/')
    ups = upward(root)
    print(f'\n{len(ups)} includes run up a floor:')
    for a, b in ups:
        print(f'  {a} -> {b}')
    count, both = mutual_pairs(root)
    print(f'\n{len(both)} of {count} pairs of folders of src/ include each other:')
    for a, b in both:
        print(f'  {a} <-> {b}')


def self_test():
    """A planted include of the editor in util/ fails the check; the tree as
    it is passes."""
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
