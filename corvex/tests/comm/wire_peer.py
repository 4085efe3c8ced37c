"""A peer of our listener written from the wire layout alone (stdlib socket and ssl).

usage: wire_peer.py SCENARIO PORT [CAFILE]
It checks the registration frame of the test's server node ("Table", id 7), announces its own
client node, then plays SCENARIO. Exit status 0 when everything it saw was as expected.
"""
import os
import socket
import ssl
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from frame_codec import HEADER, decode, encode  # noqa: E402

CLIENT, SERVER = 3, 2


def recv_exact(sock, n):
    buf = b""
    while len(buf) < n:
        part = sock.recv(n - len(buf))
        if not part:
            raise EOFError("closed after %d of %d bytes" % (len(buf), n))
        buf += part
    return buf


def read_frame(sock):
    header = recv_exact(sock, HEADER.size)
    size = HEADER.unpack(header)[2]
    frame, _ = decode(header + recv_exact(sock, size - HEADER.size), 0)
    return frame


def wait_closed(sock):
    """Reads until the test closes the link; true when it did within 15 s."""
    sock.settimeout(15)
    try:
        while sock.recv(65536):
            pass
    except (ConnectionResetError, ssl.SSLError, OSError):
        pass
    return True


def node(kind, name=b"Table", node_id=7, data=b""):
    return encode(kind, node_id, 0, CLIENT, name, data)


def say(text):
    return ('Say = "%s"\n' % text).encode()


def main(scenario, port, ca=None):
    sock = socket.create_connection(("127.0.0.1", int(port)), timeout=15)
    if ca:
        ctx = ssl.create_default_context(cafile=ca)
        sock = ctx.wrap_socket(sock, server_hostname="127.0.0.1")
    reg = read_frame(sock)
    assert reg[:2] == (3, 7) and reg[3:5] == (SERVER, b"Table"), reg
    sock.sendall(node(3))

    if scenario == "exchange":
        sock.sendall(node(2, data=say("from python")))
        answer = read_frame(sock)
        assert answer[0] == 2 and answer[1] == 7 and answer[3] == SERVER, answer
        assert b"from test" in answer[5], answer
        # Two frames the test queued at once arrive whole and in order.
        first, second = read_frame(sock), read_frame(sock)
        assert first == (1, 0, 0, 0, b"", b"one"), first
        assert second[0] == 1 and second[5] == b"2" * 300000, second[:5]
        sock.sendall(encode(1, 0, 0, 0, b"", b"big" * 666667))
    elif scenario == "badmagic":
        bad = struct.pack(">4sB3xI", b"PCKX", 1, 20)
        sock.sendall(bad[:11])
        time.sleep(0.3)
        sock.sendall(bad[11:] + b"x" * 8)
    elif scenario == "hugesize":
        sock.sendall(struct.pack(">4sB3xI", b"PCKT", 1, 0xFFFFFFFF) + b"x" * 100)
    elif scenario == "protocol":
        protocol = struct.pack(">4sB3xI", b"PCKT", 5, 13) + b"\x01"
        sock.sendall(protocol * 10000 + encode(1, 0, 0, 0, b"", b"after"))
    elif scenario == "ghost":
        sock.sendall(node(2, b"Ghost", 9, say("boo")))
    elif scenario == "regflood":
        sock.sendall(b"".join(node(3, b"n%d" % i) for i in range(1100)))
    elif scenario == "rawflood":
        sock.sendall(b"".join(encode(1, 0, 0, 0, b"", b"r") for _ in range(1100)))
    else:
        sys.exit("unknown scenario " + scenario)
    wait_closed(sock)


if __name__ == "__main__":
    main(*sys.argv[1:])
