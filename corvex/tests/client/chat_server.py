"""A stand-in casino chat server for the chat client's end-to-end test.

usage: chat_server.py CONNECTS [LINES [USERS...]]
Listens on 127.0.0.1 at a port of the kernel's choosing and prints "<port> <pid>" on its first
line. Frames are raw SXPackets (frame_codec.py); each message is a command string: a 16 record
with a number, a 17 record with the line, a closing 0. The server keeps channels: "/connect"
names the link (each connect line is appended to CONNECTS), "/join <channel>" answers the joiner
with the channel's users (130) and tells the others of the old and the new channel (133, 132),
"/users" answers with 130, and any other line goes to the sender's channel as a 128 line of
kind 0, "<name> text". A user entry is "<name><<second name><<channel>". Every line received
is appended to LINES when it is given; USERS are extra entries, as "name<second<channel", that
every user list of their channel holds (players who are elsewhere in the casino).
"""
import os
import pathlib
import selectors
import socket
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "comm"))
from frame_codec import decode, encode  # noqa: E402
from standin import end_with_reader  # noqa: E402

HEADER = struct.Struct(">4sB3xI")


def lines_of(message):
    """The texts of the 17 records of one command string."""
    out, at = [], 0
    while at < len(message):
        code = message[at]
        at += 1
        if code == 16:
            at += 4
        elif code == 128:
            at += 1
        elif code in (17, 130, 132, 133):
            end = message.index(b"\0", at)
            if code == 17:
                out.append(message[at:end].decode("latin-1"))
            at = end + 1
        elif code == 0:
            break
    return out


def record(code, text):
    return bytes([code]) + text.encode("latin-1") + b"\0"


def chat_line(text):
    return bytes([128, 0]) + text.encode("latin-1") + b"\0" + b"\0"


class Client:
    def __init__(self, sock):
        self.sock = sock
        self.buf = b""
        self.name = None
        self.second = ""
        self.channel = None

    def entry(self):
        return "%s<%s<%s" % (self.name, self.second, self.channel)

    def send(self, payload):
        self.sock.sendall(encode(1, 0, 0, 0, b"", payload))


class Server:
    def __init__(self, connects, lines=None, extra=()):
        self.connects = connects
        self.lines = lines
        self.extra = list(extra)
        self.clients = {}
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(8)
        self.sel = selectors.DefaultSelector()
        self.sel.register(self.listener, selectors.EVENT_READ)

    def members(self, channel, but=None):
        return [c for c in self.clients.values() if c.channel == channel and c is not but]

    def users(self, channel):
        # The extra players are listed in every channel: the casino's whole user list.
        return "".join(c.entry() + "|" for c in self.members(channel)) + "".join(
            e + "|" for e in self.extra)

    def leave(self, client):
        if client.channel is not None:
            for other in self.members(client.channel, client):
                other.send(record(133, client.entry()) + b"\0")
        client.channel = None

    def handle(self, client, line):
        if self.lines:
            with open(self.lines, "a") as f:
                f.write(line + "\n")
        if line.startswith("/connect "):
            with open(self.connects, "a") as f:
                f.write(line + "\n")
            parts = line.split('"')
            client.name = parts[1]
            client.second = parts[3] if len(parts) > 3 else ""
        elif line.startswith("/join "):
            self.leave(client)
            client.channel = line[len("/join "):]
            client.send(record(130, self.users(client.channel)) + b"\0")
            for other in self.members(client.channel, client):
                other.send(record(132, client.entry()) + b"\0")
        elif line == "/users":
            client.send(record(130, self.users(client.channel)) + b"\0")
        elif client.channel is not None:
            for member in self.members(client.channel):
                member.send(chat_line("<%s> %s" % (client.name, line)))

    def read(self, client):
        data = client.sock.recv(65536)
        if not data:
            self.leave(client)
            self.sel.unregister(client.sock)
            del self.clients[client.sock]
            client.sock.close()
            return
        client.buf += data
        while len(client.buf) >= HEADER.size:
            size = HEADER.unpack_from(client.buf)[2]
            if len(client.buf) < size:
                break
            frame, client.buf = client.buf[:size], client.buf[size:]
            (_, _, _, _, _, payload), _ = decode(frame, 0)
            for line in lines_of(payload):
                self.handle(client, line)

    def run(self):
        print("%d %d" % (self.listener.getsockname()[1], os.getpid()), flush=True)
        end_with_reader()
        while True:
            for key, _ in self.sel.select():
                if key.fileobj is self.listener:
                    sock, _ = self.listener.accept()
                    self.clients[sock] = Client(sock)
                    self.sel.register(sock, selectors.EVENT_READ)
                else:
                    self.read(self.clients[key.fileobj])


if __name__ == "__main__":
    Server(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None, sys.argv[3:]).run()
