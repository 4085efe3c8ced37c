#!/usr/bin/python3
"""The roulette bet-table text, written apart from the C++ codec, and binascii as the peer.

  bettable_model.py tables FILE   each line: 161 amounts (dollars) of spots 32-192; prints the
                                  "Table" text of each as hex, after checking that the text after
                                  "Z" is binascii.b2a_uu of each 45-byte chunk of the run-length
                                  stream and that a2b_uu gives the chunk back
  bettable_model.py uu FILE       each line: input bytes as hex, a blank, our xUUEncode text as
                                  hex; fails unless the text is b2a_uu of the input line by line
"""
import binascii
import sys
from fractions import Fraction


def field_bits(amount):
    quarters = int(Fraction(amount) * 4)  # int() truncates toward zero
    return format(quarters % 16384, "014b")


def run_length(fields):
    """Groups of equal fields; a group is sent as runs of at most 16, a lone field as a literal."""
    bits = []
    i = 0
    while i < len(fields):
        j = i
        while j < len(fields) and fields[j] == fields[i]:
            j += 1
        left = j - i
        while left > 0:
            take = 16 if left > 16 else left
            if take == 1:
                bits.append("0" + fields[i])
            else:
                bits.append("1" + format(take - 1, "04b") + fields[i])
            left -= take
        i = j
    stream = "".join(bits)
    stream += "0" * (-len(stream) % 8)
    return bytes(int(stream[k:k + 8], 2) for k in range(0, len(stream), 8))


def uu_line(chunk):
    out = chr(32 + len(chunk))
    padded = chunk + bytes(-len(chunk) % 3)
    for g in range(0, len(padded), 3):
        word = int.from_bytes(padded[g:g + 3], "big")
        out += "".join(chr(32 + ((word >> s) & 63)) for s in (18, 12, 6, 0))
    return out + "\n"


def chunks(data):
    return [data[k:k + 45] for k in range(0, len(data), 45)]


def table_text(amounts):
    stream = run_length([field_bits(a) for a in amounts])
    lines = [uu_line(c) for c in chunks(stream)]
    for chunk, line in zip(chunks(stream), lines):
        if binascii.b2a_uu(chunk).decode() != line:
            sys.exit(f"own line {line!r} differs from b2a_uu")
        if binascii.a2b_uu(line) != chunk:
            sys.exit(f"a2b_uu does not give back {chunk.hex()}")
    return "Z" + "".join(lines)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        rows = [line.split() for line in f if line.strip() or mode == "uu"]
    if mode == "tables":
        for row in rows:
            assert len(row) == 161, len(row)
            print(table_text(row).encode().hex())
    elif mode == "uu":
        for n, row in enumerate(rows):
            data = bytes.fromhex(row[0]) if row else b""
            ours = bytes.fromhex(row[1]).decode() if len(row) > 1 else ""
            want = "".join(binascii.b2a_uu(c).decode() for c in chunks(data))
            if ours != want:
                sys.exit(f"case {n} ({len(data)} bytes): ours {ours!r} b2a_uu {want!r}")
        print(f"{len(rows)} ok")
    else:
        sys.exit("unknown mode")


if __name__ == "__main__":
    main()
