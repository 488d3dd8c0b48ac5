#!/usr/bin/env python3
"""Fails on an #include of the project's own files that the layer table does not allow.

Usage: check-layers.py SOURCE_ROOT [TABLE]      (TABLE defaults to SOURCE_ROOT/layers.txt)
       check-layers.py --self-test

Every file of the tree (sources, headers, resource scripts) is read; each #include that names a
file of the project, either beside the including file or from the root, is an edge from the
including file's folder to the included file's folder. An edge the table does not allow is
printed as file:line and fails the run, as do a file in a folder the table does not place and a
table whose allowed edges go round in a circle.
"""
import os
import re
import sys
import tempfile

SOURCE_SUFFIXES = ('.h', '.hpp', '.inl', '.c', '.cc', '.cpp', '.rc', '.idl')
SKIPPED_DIRS = {'.git', 'build'}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def read_table(path):
    """Returns {folder: set of folders it may include}, or raises ValueError on a bad line. An
    allowed folder names every folder of the table under it as well."""
    table = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            folder, sep, allowed = line.partition(':')
            folder = folder.strip()
            if not sep or not folder or folder in table:
                raise ValueError(f'{path}:{number}: expected "folder: allowed folders" once per folder')
            table[folder] = set(allowed.split())
    for folder, allowed in table.items():
        for target in allowed:
            if not any(is_under(f, target) for f in table):
                raise ValueError(f'{path}: {folder} may include {target}, which the table does not place')
    return table


def is_under(path, folder):
    return path == folder or path.startswith(folder + '/')


def folder_of(path, table):
    """The deepest folder of the table that holds path, or None."""
    best = None
    for folder in table:
        if is_under(path, folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allows(table, source, target):
    return source == target or any(is_under(target, a) for a in table[source])


def find_cycle(table):
    """A list of folders that go round, or None: the table must say layers."""
    edges = {f: [t for t in table if t != f and allows(table, f, t)] for f in table}
    state = {}
    path = []

    def visit(folder):
        state[folder] = 'open'
        path.append(folder)
        for target in edges[folder]:
            if state.get(target) == 'open':
                return path[path.index(target):] + [target]
            if target not in state:
                cycle = visit(target)
                if cycle:
                    return cycle
        state[folder] = 'done'
        path.pop()
        return None

    for folder in sorted(table):
        if folder not in state:
            cycle = visit(folder)
            if cycle:
                return cycle
    return None


def project_file(root, including, quote, name, top_folders):
    """The root-relative path an include names, or None for a system or generated header."""
    name = name.replace('\\', '/')
    if quote == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(including), name)).replace('\\', '/')
        if not beside.startswith('../') and os.path.isfile(os.path.join(root, beside)):
            return beside
    rooted = os.path.normpath(name).replace('\\', '/')
    if os.path.isfile(os.path.join(root, rooted)) or rooted.split('/', 1)[0] in top_folders:
        return rooted
    return None


def check(root, table):
    """Returns the problems found, one line each."""
    problems = []
    top_folders = {f.split('/', 1)[0] for f in table}
    for directory, subdirs, files in os.walk(root):
        subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_DIRS)
        for file_name in sorted(files):
            if not file_name.lower().endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.relpath(os.path.join(directory, file_name), root).replace('\\', '/')
            source = folder_of(path, table)
            if source is None:
                problems.append(f'{path}: its folder has no line in the layer table')
                continue
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    included = project_file(root, path, match.group(1), match.group(2), top_folders)
                    if included is None:
                        continue
                    target = folder_of(included, table)
                    if target is None or not allows(table, source, target):
                        problems.append(f'{path}:{number}: {source}/ may not include {match.group(2)}'
                                        f' ({target or "a folder the table does not place"})')
    return problems


def run(root, table_path):
    try:
        table = read_table(table_path)
    except (OSError, ValueError) as error:
        print(error)
        return 1
    cycle = find_cycle(table)
    if cycle:
        print(f'{table_path}: the allowed edges go round: {" -> ".join(cycle)}')
        return 1
    problems = check(root, table)
    for problem in problems:
        print(problem)
    if problems:
        print(f'{len(problems)} problem(s) against the layers of {table_path}')
        return 1
    return 0


def self_test():
    """The checker on a small tree with known faults: each case must give exactly its lines."""
    table = 'low:\nmid: low\nhigh: low mid\nside/a: low\nside/b: low side/a\n'
    cases = [
        # (name, {file: text}, table, problems expected)
        ('downward edges pass', {
            'mid/M.h': '#include "low/L.h"\n', 'low/L.h': '#pragma once\n',
            'high/H.cpp': '#include <windows.h>\n#include "mid/M.h"\n#include "H.h"\n', 'high/H.h': ''},
         table, []),
        ('back edge named by file and line', {
            'low/L.h': '// the low layer\n#include "mid/M.h"\n', 'mid/M.h': ''},
         table, ['low/L.h:2: low/ may not include mid/M.h (mid)']),
        ('relative include judged by the file it reaches', {
            'low/L.cpp': '  #  include "../high/H.h"\n', 'high/H.h': ''},
         table, ['low/L.cpp:1: low/ may not include ../high/H.h (high)']),
        ('sub-folder with its own line', {
            'side/a/A.h': '#include "side/b/B.h"\n', 'side/b/B.h': '#include "side/a/A.h"\n'},
         table, ['side/a/A.h:1: side/a/ may not include side/b/B.h (side/b)']),
        ('missing header of a placed folder still counts', {
            'low/L.h': '#include "high/Generated.h"\n'},
         table, ['low/L.h:1: low/ may not include high/Generated.h (high)']),
        ('system and generated headers are no edge', {
            'low/L.h': '#include <string>\n#include "tamrel.h"\n'},
         table, []),
        ('folder the table does not place', {'stray/S.h': ''},
         table, ['stray/S.h: its folder has no line in the layer table']),
    ]
    failures = 0
    for name, files, table_text, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w') as f:
                    f.write(text)
            table_path = os.path.join(root, 'layers.txt')
            with open(table_path, 'w') as f:
                f.write(table_text)
            got = check(root, read_table(table_path))
        if got != expected:
            failures += 1
            print(f'self-test "{name}": expected {expected}, got {got}')
    for text, cycle in [('a: b\nb: a\n', True), ('a: b\nb: c\nc: a\n', True), ('a: b\nb: c\nc:\n', False),
                        ('a: a/x\na/x: a\n', True)]:
        with tempfile.TemporaryDirectory() as root:
            table_path = os.path.join(root, 'layers.txt')
            with open(table_path, 'w') as f:
                f.write(text)
            found = find_cycle(read_table(table_path))
        if bool(found) != cycle:
            failures += 1
            print(f'self-test cycle in {text!r}: expected {cycle}, got {found}')
    return 1 if failures else 0


if __name__ == '__main__':
    if sys.argv[1:] == ['--self-test']:
        sys.exit(self_test())
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        sys.exit(2)
    source_root = sys.argv[1]
    sys.exit(run(source_root, sys.argv[2] if len(sys.argv) == 3 else os.path.join(source_root, 'layers.txt')))
