"""A stand-in for the casino's info server, written from the wire layout alone.

usage: info_server.py PORTFILE SCRIPT LOG [HANDLED]
Listens on 127.0.0.1 (a free port, written to PORTFILE), takes one connection and plays SCRIPT,
a JSON list of steps:
  {"expect": TEXT}         the next frame is a raw frame ("PCKT", 01 00 00 00, big-endian size)
                           holding TEXT and its NUL, exactly
  {"expect_map": PATH}     the file-map request for the file PATH: "RequestFileMap = <CRC>" with
                           crcmod's crc-32-bzip2 of the file, or "RequestFileMap" without it
  {"send": TEXT}           a raw frame of TEXT and its NUL
  {"send_map": TEXT, "pieces": N, "announce": SIZE, "extra": N}
                           "Filesize = <packed size>" (or SIZE), then TEXT packed by LZSS in
                           literals, in N frames, with N extra bytes at the end
  {"send_map_file": PATH}  the same with the text of the file PATH, in one frame
  {"send_bomb": SIZE}      a packed map that expands to SIZE bytes, announced and sent whole
  {"sleep": SECONDS}
  {"wait_close": true}     reads until the launcher closes the link
LOG receives "OK" when every step held, else what differed. HANDLED, when given, receives the
count of the launcher's bytes taken so far each time the stand-in waits to read more, everything
before answered: the tests hold the launcher's frames until it reaches what the launcher wrote.
Waits for the launcher end only a hung run: a loaded machine may take minutes between steps.
"""
import json
import os
import socket
import struct
import sys
import time

import crcmod.predefined

HEADER = struct.Struct(">4sB3xI")


def frame(payload):
    return HEADER.pack(b"PCKT", 1, HEADER.size + len(payload)) + payload


HANG_SECONDS = 600


class Link:
    """The launcher's connection, noting in HANDLED what was taken before each wait to read."""

    def __init__(self, conn, handled_file):
        self.conn = conn
        self.handled_file = handled_file
        self.taken = 0

    def recv(self, n):
        if self.handled_file:
            with open(self.handled_file + ".tmp", "w") as f:
                f.write(str(self.taken))
            os.rename(self.handled_file + ".tmp", self.handled_file)
        data = self.conn.recv(n)
        self.taken += len(data)
        return data

    def sendall(self, data):
        self.conn.sendall(data)


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise EOFError("the link closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def read_frame(conn):
    head = read_exact(conn, HEADER.size)
    magic, kind, size = HEADER.unpack(head)
    if head[:8] != b"PCKT\x01\x00\x00\x00":
        raise AssertionError("frame header %r" % head)
    return read_exact(conn, size - HEADER.size)


class Bits:
    """LZSS's bit stream, most significant bit first."""

    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, value, width):
        self.acc = (self.acc << width) | value
        self.n += width
        while self.n >= 8:
            self.n -= 8
            self.out.append((self.acc >> self.n) & 0xFF)
        self.acc &= (1 << self.n) - 1

    def done(self):
        # The end marker: a match flag and window position 0.
        self.put(0, 13)
        if self.n:
            self.out.append((self.acc << (8 - self.n)) & 0xFF)
        return bytes(self.out)


def pack_literals(data):
    bits = Bits()
    for b in data:
        bits.put(0x100 | b, 9)
    return bits.done()


def pack_bomb(size):
    # One literal at window position 1, then matches of 17 bytes copying it on and on.
    bits = Bits()
    bits.put(0x100 | ord("A"), 9)
    left = size - 1
    while left > 0:
        n = min(17, left) if left >= 2 else 2
        bits.put((1 << 4) | (n - 2), 17)
        left -= n
    return bits.done()


def expect(payload, text):
    want = text.encode("latin-1") + b"\0"
    if payload != want:
        raise AssertionError("got %r, expected %r" % (payload, want))


def play(conn, steps):
    for step in steps:
        if "expect" in step:
            expect(read_frame(conn), step["expect"])
        elif "expect_map" in step:
            path = step["expect_map"]
            if os.path.exists(path):
                crc = crcmod.predefined.mkCrcFun("crc-32-bzip2")(open(path, "rb").read())
                expect(read_frame(conn), "RequestFileMap = %d" % crc)
            else:
                expect(read_frame(conn), "RequestFileMap")
        elif "send" in step:
            conn.sendall(frame(step["send"].encode("latin-1") + b"\0"))
        elif "send_map" in step or "send_map_file" in step:
            packed = step["packed"] + b"x" * step.get("extra", 0)
            announce = step.get("announce", len(packed))
            conn.sendall(frame(b"Filesize = %d\0" % announce))
            pieces = step.get("pieces", 1)
            cut = [len(packed) * i // pieces for i in range(pieces + 1)]
            for i in range(pieces):
                conn.sendall(frame(packed[cut[i]:cut[i + 1]]))
                time.sleep(0.05)
        elif "send_bomb" in step:
            packed = step["packed"]
            conn.sendall(frame(b"Filesize = %d\0" % len(packed)))
            conn.sendall(frame(packed))
        elif "sleep" in step:
            time.sleep(step["sleep"])
        elif "wait_close" in step:
            while conn.recv(65536):
                pass


def prepare(steps):
    # Packed before the port is told, so no answer waits on the packing.
    for step in steps:
        if "send_map_file" in step:
            step["packed"] = pack_literals(open(step["send_map_file"], "rb").read())
        elif "send_map" in step:
            step["packed"] = pack_literals(step["send_map"].encode("latin-1"))
        elif "send_bomb" in step:
            step["packed"] = pack_bomb(step["send_bomb"])


def main(port_file, script_file, log_file, handled_file=None):
    steps = json.load(open(script_file))
    prepare(steps)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(HANG_SECONDS)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(port_file + ".tmp", port_file)
    result = "OK"
    try:
        conn, _ = listener.accept()
        conn.settimeout(HANG_SECONDS)
        play(Link(conn, handled_file), steps)
        conn.close()
    except Exception as e:  # the test reads what went wrong
        result = "%s: %s" % (type(e).__name__, e)
    with open(log_file + ".tmp", "w") as f:
        f.write(result)
    os.rename(log_file + ".tmp", log_file)


if __name__ == "__main__":
    main(*sys.argv[1:5])
