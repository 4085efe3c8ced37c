"""A peer of our listener written from the wire layout alone (stdlib socket and ssl).

usage: wire_peer.py SCENARIO PORT [CAFILE]
It checks the registration frame of the test's server node ("Table", id 7), announces its own
client node, then plays SCENARIO (the "sendclose" one does so on 20 links in turn). Exit status
0 when everything it saw was as expected.
"""
import fcntl
import os
import select
import socket
import ssl
import struct
import sys
import termios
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


def connect(port, ca, rcvbuf=0):
    """A link to the test's listener that has announced our client node; `rcvbuf` bytes of
    receive buffer when not 0."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    sock.settimeout(15)
    sock.connect(("127.0.0.1", int(port)))
    if ca:
        ctx = ssl.create_default_context(cafile=ca)
        sock = ctx.wrap_socket(sock, server_hostname="127.0.0.1")
    reg = read_frame(sock)
    assert reg[:2] == (3, 7) and reg[3:5] == (SERVER, b"Table"), reg
    sock.sendall(node(3))
    return sock


def pattern(i, size):
    """The data of frame i of a burst: its number, over and over."""
    return (b"%07d\n" % i) * (size // 8)


def send_until_closed(sock, frames):
    """Sends frames until the test closes the link; true when it did."""
    sock.settimeout(None)
    try:
        for frame in frames:
            sock.sendall(frame)
    except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
        return True
    return False


def wait_hangup(sock):
    """Waits, reading nothing, until the test closes the link."""
    p = select.poll()
    p.register(sock.fileno(), select.POLLRDHUP | select.POLLHUP | select.POLLERR)
    p.poll(60000)


def queued_bytes(sock, request):
    return struct.unpack("i", fcntl.ioctl(sock.fileno(), request, b"\0" * 4))[0]


def wait_for(what, condition):
    deadline = time.time() + 15
    while not condition():
        assert time.time() < deadline, what
        time.sleep(0.001)


def send_then_close(port, ca, rounds):
    """Each round: once the test writes to us, three frames and a close with our reading
    nothing, which the kernel turns into a reset. The close waits until the test's end has
    acknowledged the frames: a reset drops whatever the closing end has not sent yet."""
    for r in range(rounds):
        sock = connect(port, ca)
        wait_for("round %d: the test never wrote" % r,
                 lambda: queued_bytes(sock, termios.FIONREAD) >= 32768)
        sock.sendall(b"".join(encode(1, 0, 0, 0, b"", b"last %d/%d" % (r, k)) for k in range(3)))
        wait_for("round %d: the frames never left" % r,
                 lambda: queued_bytes(sock, termios.TIOCOUTQ) == 0)
        sock.close()


def main(scenario, port, ca=None):
    if scenario == "sendclose":
        send_then_close(port, ca, 20)
        return
    sock = connect(port, ca, 4096 if scenario == "slowread" else 0)

    if scenario == "slowread":
        # Read in pieces of 97 bytes, a pause every 20 of them: the test's 40 frames of 50000
        # bytes each arrive whole and in order.
        sock.settimeout(60)
        data = b""
        pieces = 0
        for i in range(40):
            while True:
                if len(data) >= HEADER.size and len(data) >= HEADER.unpack(data[:HEADER.size])[2]:
                    break
                part = sock.recv(97)
                assert part, "closed in frame %d" % i
                data += part
                pieces += 1
                if pieces % 20 == 0:
                    time.sleep(0.001)
            size = HEADER.unpack(data[:HEADER.size])[2]
            frame, _ = decode(data[:size], 0)
            data = data[size:]
            assert frame == (1, 0, 0, 0, b"", pattern(i, 50000)), (i, frame[:5], frame[5][:16])
    elif scenario == "exchange":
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
    elif scenario == "rawburst":
        sock.sendall(b"".join(encode(1, 0, 0, 0, b"", pattern(i, 100000)) for i in range(300)))
    elif scenario == "nodeburst":
        sock.settimeout(60)
        for i in range(1000):
            sock.sendall(node(2, data=pattern(i, 100000)))
        for i in range(1000):
            answer = read_frame(sock)
            assert answer[:2] == (2, 7) and answer[3:] == (SERVER, b"Table", b"ack %d" % i), \
                (i, answer)
    elif scenario in ("rawflood100k", "nodeflood100k"):
        frames = (encode(1, 0, 0, 0, b"", pattern(i, 100000)) if scenario == "rawflood100k"
                  else node(2, data=pattern(i, 100000)) for i in range(1000000))
        assert send_until_closed(sock, frames), "the flood was never stopped"
        return
    elif scenario == "noread":
        # 100 MB of requests; every answer stays unread.
        send_until_closed(sock, (encode(1, 0, 0, 0, b"", pattern(i, 20000)) for i in range(5000)))
        wait_hangup(sock)
        return
    else:
        sys.exit("unknown scenario " + scenario)
    wait_closed(sock)


if __name__ == "__main__":
    main(*sys.argv[1:])
