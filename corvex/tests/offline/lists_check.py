#!/usr/bin/python3
"""Checks an installation's update lists against its files, independently of the library.

lists_check.py <installation folder> <manifest>

Every "File" of "srvmap.lst" must name a file whose CRC-32/BZIP2 and size (os.stat) are the
listed ones, with "<name>.zpk" as its packed name; every file of the folder but the run-time ones
and those of a module whose plug-in is missing must be listed exactly once; "filemap.lst" must
equal "srvmap.lst", and "modstatus.lst" must want every optional module listed. Prints what is
wrong and exits 1, else exits 0.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "core"))
sys.path.insert(0, os.path.join(HERE, "..", "fversion"))
from fv_tree import crc  # noqa: E402
from kcbl_reference import Reader  # noqa: E402

RUN_TIME_NAMES = {"options.cfg", "dbgstd.txt", "dbglevel.txt", "srvmap.lst", "filemap.lst",
                  "modstatus.lst"}
RUN_TIME_EXTENSIONS = {".db", ".jnl", ".log", ".tab"}


def items(path):
    with open(path, "rb") as f:
        return Reader(f.read()).run()


def text(value):
    return value[1].decode("latin-1")


def pattern(glob):
    """A manifest pattern: "*" and "?" never match "/"."""
    out = ""
    for ch in glob:
        out += {"*": "[^/]*", "?": "[^/]"}.get(ch, re.escape(ch))
    return re.compile(out + r"\Z")


def left_out(folder, manifest):
    """Plug-ins and patterns of the manifest's modules whose plug-in is not in the folder."""
    names, patterns = set(), []
    plugin, files = None, []
    for depth, keyword, values in items(manifest) + [(0, b"{", [])]:
        if depth == 0 and keyword == b"{":
            if plugin and not os.path.isfile(os.path.join(folder, plugin)):
                names.add(plugin)
                patterns += files
            plugin, files = None, []
        elif depth == 1 and keyword.lower() == b"plugin":
            plugin = text(values[0])
        elif depth == 1 and keyword.lower() == b"files":
            files += [pattern(text(v)) for v in values if v[0] == "P"]
    return names, patterns


def main(folder, manifest):
    problems = []
    listed = []
    modules = []
    for depth, keyword, values in items(os.path.join(folder, "srvmap.lst")):
        if depth == 0 and keyword == b"{" and text(values[0]).lower() == "module":
            modules.append([text(values[1]), None])
        if depth == 1 and keyword.lower() == b"mustdownload":
            modules[-1][1] = text(values[0])
        if depth != 1 or keyword != b"File":
            continue
        v = [text(x) for x in values]
        name, normal_crc, size = v[1], int(v[3]), int(v[5])
        if v[0::2] != ["TRUE"] * 6 or v[7] != name + ".zpk":
            problems.append("bad item for %s: %s" % (name, v))
        path = os.path.join(folder, name)
        if not os.path.isfile(path):
            problems.append("%s is listed but missing" % name)
            continue
        if crc(path) != normal_crc:
            problems.append("%s: CRC %d listed, %d on disk" % (name, normal_crc, crc(path)))
        if os.stat(path).st_size != size:
            problems.append("%s: size %d listed, %d on disk" % (name, size, os.stat(path).st_size))
        listed.append(name)
    skipped_names, skipped_patterns = left_out(folder, manifest)
    staged = []
    for root, _, files in os.walk(folder):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), folder).replace(os.sep, "/")
            if f.lower() in RUN_TIME_NAMES or os.path.splitext(f)[1].lower() in RUN_TIME_EXTENSIONS:
                continue
            if rel in skipped_names or any(p.match(rel) for p in skipped_patterns):
                continue
            staged.append(rel)
    if sorted(listed) != sorted(staged):
        problems.append("listed but not staged: %s" % sorted(set(listed) - set(staged)))
        problems.append("staged but not listed: %s" % sorted(set(staged) - set(listed)))
    if len(set(listed)) != len(listed):
        problems.append("listed twice: %s" % sorted({n for n in listed if listed.count(n) > 1}))
    with open(os.path.join(folder, "srvmap.lst"), "rb") as a, \
            open(os.path.join(folder, "filemap.lst"), "rb") as b:
        if a.read() != b.read():
            problems.append("filemap.lst differs from srvmap.lst")
    wanted = {text(v[0]): text(v[1]) for d, k, v in items(os.path.join(folder, "modstatus.lst"))
              if k.lower() == b"modstatus"}
    optional = [name for name, forced in modules if forced == "FALSE"]
    if wanted != {name: "1" for name in optional}:
        problems.append("modstatus.lst holds %s for the optional modules %s" % (wanted, optional))
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
