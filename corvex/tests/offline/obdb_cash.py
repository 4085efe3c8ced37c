#!/usr/bin/python3
"""Writes a user's cash straight into "obuser.db" of the working folder, any double at all.

obdb_cash.py <user name> <value>    value as Python's float() reads it: -10, nan, inf, 1e308
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "core", "peers"))
import obdb  # noqa: E402

CASH = 8  # the double after the id and four reserved bytes


def main(name, value):
    data = bytearray(open("obuser.db", "rb").read())
    for offset in range(0, len(data) - obdb.USER.size + 1, obdb.USER.size):
        record = obdb.USER.unpack_from(data, offset)
        if record[0] == 0:
            break
        if obdb.text(record[4]) == name:
            struct.pack_into("<d", data, offset + CASH, float(value))
            open("obuser.db", "r+b").write(data)
            return 0
    print("no user %s" % name, file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
