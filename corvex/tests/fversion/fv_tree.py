#!/usr/bin/python3
"""Writes an installation tree and its three update lists, independently of the module's code.

fv_tree.py make <folder> <seed>   random files in folders, srvmap.lst, filemap.lst, modstatus.lst
fv_tree.py crc <file>             the file's CRC-32/BZIP2 in decimal
"""
import os
import random
import sys

import crcmod.predefined

MODULES = [
    # name, class, mode, must-download, files, indirect files
    ("Casino", "Main", "NORMAL", True,
     ["main.exe", "corvex.dll", "xrs/mc_main.xrs", "xrs/optdef.xrs", "pics/logo.bmp"], []),
    ("Twentyone", "Game", "NORMAL", False,
     ["twentyone.so", "xrs/twentyone.xrs", "pics/table.bmp"], ["shared/cards.bmp"]),
    ("Reels", "Game", "NORMAL", False, ["reels.so", "xrs/reels/reels.xrs"], ["shared/cards.bmp"]),
    ("Wheel", "game", "NORMAL", False, ["wheel.so", "xrs/wheel.xrs"], []),
    ("Shared", "Data", "INDIRECT", False, ["shared/cards.bmp", "shared/util.so"], []),
]


def crc(path):
    c = crcmod.predefined.Crc("crc-32-bzip2")
    with open(path, "rb") as f:
        c.update(f.read())
    return c.crcValue


def file_item(path):
    return "File = TRUE, %s, TRUE, %d, TRUE, %d, TRUE, %s, TRUE, %d, TRUE, %d" % (
        path, crc(path), os.stat(path).st_size, path + ".zpk", 1, 1)


def make(folder, seed):
    rnd = random.Random(seed)
    os.chdir(folder)
    lines = []
    # Every file of Shared is used by some normal module.
    MODULES[2][5].append("shared/util.so")
    for name, cls, mode, forced, files, ind in MODULES:
        lines.append("{ = module, %s" % name)
        lines += ["    Description = \"%s module\"" % name, "    Classname = " + cls,
                  "    Mode = " + mode, "    MustDownload = " + ("TRUE" if forced else "FALSE")]
        for path in files:
            os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
            with open(path, "wb") as f:
                f.write(bytes(rnd.randrange(256) for _ in range(rnd.randrange(64, 4096))))
            lines.append("    " + file_item(path))
        lines += ["    IndFile = " + p for p in ind]
        lines.append("}")
    text = "\n".join(lines) + "\n"
    for list_name in ("srvmap.lst", "filemap.lst"):
        with open(list_name, "w") as f:
            f.write(text)
    with open("modstatus.lst", "w") as f:
        for name, _, mode, forced, _, _ in MODULES:
            if mode == "NORMAL" and not forced:
                f.write("modstatus = %s, 1\n" % name)


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2], int(sys.argv[3]))
    else:
        print(crc(sys.argv[2]))
