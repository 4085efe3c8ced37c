"""An independent codec of the comm frame, written from the wire layout alone.

usage: frame_codec.py CASES OURS THEIRS
CASES holds one frame description a line: type id session nodetype namehex datahex ("-" for
empty). OURS holds the library's frames back to back. The script checks that it decodes each of
OURS to its description and writes its own encoding of every description to THEIRS.
"""
import struct
import sys

HEADER = struct.Struct(">4sB3xI")
NODE = struct.Struct(">IIII")


def unhex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def encode(kind, node_id, session, node_type, name, data):
    if kind == 1:
        return HEADER.pack(b"PCKT", 1, HEADER.size + len(data)) + data
    size = HEADER.size + NODE.size + len(name) + 1 + len(data)
    return (HEADER.pack(b"PCKT", kind, size) + NODE.pack(node_id, session, node_type, len(name))
            + name + b"\0" + data)


def decode(buf, pos):
    magic, kind, size = HEADER.unpack_from(buf, pos)
    assert magic == b"PCKT", magic
    frame = buf[pos:pos + size]
    if kind == 1:
        return (kind, 0, 0, 0, b"", frame[HEADER.size:]), pos + size
    node_id, session, node_type, name_size = NODE.unpack_from(frame, HEADER.size)
    start = HEADER.size + NODE.size
    name = frame[start:start + name_size]
    assert frame[start + name_size] == 0
    return (kind, node_id, session, node_type, name, frame[start + name_size + 1:]), pos + size


def main(cases_path, ours_path, theirs_path):
    cases = []
    with open(cases_path) as f:
        for line in f:
            k, i, s, t, name, data = line.split()
            cases.append((int(k), int(i), int(s), int(t), unhex(name), unhex(data)))
    with open(ours_path, "rb") as f:
        ours = f.read()
    pos = 0
    for n, case in enumerate(cases):
        got, pos = decode(ours, pos)
        if case[0] == 1:
            case = (1, 0, 0, 0, b"", case[5])
        if got != case:
            sys.exit("frame %d decodes to %r, expected %r" % (n, got, case))
    if pos != len(ours):
        sys.exit("%d trailing bytes" % (len(ours) - pos))
    with open(theirs_path, "wb") as f:
        for case in cases:
            f.write(encode(*case))


if __name__ == "__main__":
    main(*sys.argv[1:4])
