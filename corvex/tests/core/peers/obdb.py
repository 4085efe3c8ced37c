"""The file database's three files, read and written independently of the library with the
standard struct module.

  obdb.py dump     lists the users, the live tables and the raw records of the working folder
  obdb.py nonul    writes files whose text fields have no NUL anywhere
"""
import struct
import sys

USER = struct.Struct("<I4sdI21s21s262s24s260sI4s")
TABLE = struct.Struct("<II40s")
RAW = struct.Struct("<4sIII20sI")
ERASED = 0xFFFFFFFF
assert USER.size == 616 and TABLE.size == 48 and RAW.size == 40


def text(field):
    return field.split(b"\0", 1)[0].decode("latin-1")


def records(name, layout):
    """The list of a user or table file: records up to the first id 0 or the end of the file."""
    try:
        data = open(name, "rb").read()
    except FileNotFoundError:
        return
    for offset in range(0, len(data) - layout.size + 1, layout.size):
        record = layout.unpack_from(data, offset)
        if record[0] == 0:
            return
        yield record


def dump():
    for (uid, _, cash, table, name, password, _, nick, _, picture, _) in records("obuser.db", USER):
        print("user %d %.17g %d %s %s %d" % (uid, cash, table, text(name), text(nick), picture))
        # The password is stored hashed, never as given.
        print("password %s" % text(password))
    for (tid, owner, words) in records("obtable.db", TABLE):
        if tid != ERASED:
            print("table %d %d %s" % (tid, owner, words.hex()))
    try:
        data = open("obdbraw.db", "rb").read()
    except FileNotFoundError:
        data = b""
    offset = 0
    while offset < len(data):
        magic, state, user, length, ident, key = RAW.unpack_from(data, offset)
        assert magic == b"RWDB"
        body = data[offset + RAW.size:offset + RAW.size + length]
        if state == 1:
            print("raw %d %s %d %s" % (user, text(ident), key, body.hex()))
        else:
            assert user == 0 and key == 0 and ident == bytes(20) and body == bytes(length)
            print("deleted %d" % length)
        offset += RAW.size + length


def nonul():
    # Two users: every text field full to its last byte, the password an older plain entry.
    users = b""
    for uid, letter in ((7, b"A"), (8, b"B")):
        users += USER.pack(uid, b"\xff" * 4, 100.0, 3, letter * 21, b"P" * 21, b"x" * 262,
                           letter.lower() * 24, b"y" * 260, 9, b"\xff" * 4)
    open("obuser.db", "wb").write(users)
    open("obtable.db", "wb").write(TABLE.pack(5, 7, b"\xff" * 40) + TABLE.pack(6, 8, b"\xee" * 40))
    open("obdbraw.db", "wb").write(RAW.pack(b"RWDB", 1, 7, 3, b"I" * 20, 1) + b"abc")


if __name__ == "__main__":
    {"dump": dump, "nonul": nonul}[sys.argv[1]]()
