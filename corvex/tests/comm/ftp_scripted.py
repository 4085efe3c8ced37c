"""A scripted FTP server for what real servers do only by chance.

Usage: ftp_scripted.py SCENARIO SIZE
Listens on 127.0.0.1 at a port of the kernel's choice, prints the port, serves one control
connection and exits when the client closes it. RETR delivers SIZE bytes of payload(SIZE), or
fewer or more as the scenario says. Scenarios:
  plain          the ordinary exchange, size announced
  nosize         the 150 reply names no size
  multiline      multi-line 220 and 230; after the data, "150" and "226" in one write
  split          every reply written a few bytes at a time, cut mid-line
  long2000       a 2000-byte greeting line
  long5000       a 5000-byte greeting line
  late4xx        all data, then "451" in place of "226"
  pasv300        the 227 reply holds the number 300
  intruder       active mode: a connection from 127.0.0.2 comes before the real one
  short          the data link closes 10 bytes early, then "226"
  more           10 bytes more than announced
  refuse550      RETR is answered "550"
  silent-greeting, silent-150, silent-mid   the server stops talking there
"""
import socket
import sys
import time


def payload(size):
    return bytes((i * 7 + 3) % 256 for i in range(size))


class Session:
    def __init__(self, conn, scenario, size):
        self.conn = conn
        self.scenario = scenario
        self.size = size
        self.pasv = None
        self.port_address = None
        self.buffer = b""

    def send(self, text):
        data = text.encode("latin-1")
        if self.scenario == "split":
            for i in range(0, len(data), 3):
                self.conn.sendall(data[i:i + 3])
                time.sleep(0.005)
        else:
            self.conn.sendall(data)

    def line(self):
        while b"\n" not in self.buffer:
            chunk = self.conn.recv(4096)
            if not chunk:
                return None
            self.buffer += chunk
        line, _, self.buffer = self.buffer.partition(b"\n")
        return line.rstrip(b"\r").decode("latin-1")

    def data_link(self):
        if self.pasv:
            link, _ = self.pasv.accept()
            self.pasv.close()
            self.pasv = None
            return link
        if self.scenario == "intruder":
            intruder = socket.create_connection(self.port_address, source_address=("127.0.0.2", 0))
            intruder.sendall(b"EVIL")
            time.sleep(0.2)
            intruder.close()
        return socket.create_connection(self.port_address)

    def retrieve(self):
        s = self.scenario
        if s == "refuse550":
            self.send("550 No such file.\r\n")
            return
        sent = self.size
        if s == "short":
            sent = self.size - 10
        elif s == "more":
            sent = self.size + 10
        announce = "150 Opening data connection for f(9).bin (%d bytes).\r\n" % self.size
        if s == "nosize":
            announce = "150 Opening data connection.\r\n"
        link = self.data_link()
        if s == "multiline":
            link.sendall(payload(sent))
            link.close()
            self.send(announce + "226 Transfer complete.\r\n")
            return
        self.send(announce)
        if s == "silent-150":
            self.hold(link)
            return
        if s == "silent-mid":
            link.sendall(payload(sent)[: sent // 2])
            self.hold(link)
            return
        link.sendall(payload(sent))
        link.close()
        self.send("451 Local error in processing.\r\n" if s == "late4xx" else "226 Done.\r\n")

    def hold(self, link):
        # Silent until the client gives up and closes the control link.
        while self.line() is not None:
            pass
        link.close()

    def greet(self):
        s = self.scenario
        if s == "silent-greeting":
            return
        if s == "multiline":
            self.send("220-Welcome\r\n220-to the scripted server\r\n220 Ready.\r\n")
        elif s == "long2000":
            self.send("220 " + "x" * 1996 + "\r\n")
        elif s == "long5000":
            self.send("220 " + "x" * 4996 + "\r\n")
        else:
            self.send("220 Ready.\r\n")

    def run(self):
        self.greet()
        while True:
            line = self.line()
            if line is None:
                return
            verb, _, argument = line.partition(" ")
            verb = verb.upper()
            if verb == "USER":
                self.send("331 Password please.\r\n")
            elif verb == "PASS":
                if self.scenario == "multiline":
                    self.send("230-Welcome in\r\n230-more text\r\n230 Logged in.\r\n")
                else:
                    self.send("230 Logged in.\r\n")
            elif verb == "PWD":
                self.send('257 "/" is the folder.\r\n')
            elif verb == "TYPE":
                self.send("200 Type set.\r\n")
            elif verb == "PASV":
                self.pasv = socket.socket()
                self.pasv.bind(("127.0.0.1", 0))
                self.pasv.listen(1)
                port = self.pasv.getsockname()[1]
                high = 300 if self.scenario == "pasv300" else port >> 8
                self.send("227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n" % (high, port & 255))
            elif verb == "PORT":
                n = [int(x) for x in argument.split(",")]
                self.port_address = ("%d.%d.%d.%d" % tuple(n[:4]), n[4] * 256 + n[5])
                self.send("200 PORT command successful.\r\n")
            elif verb == "RETR":
                self.retrieve()
            elif verb == "QUIT":
                self.send("221 Bye.\r\n")
                return
            else:
                self.send("502 Not implemented.\r\n")


def main():
    scenario, size = sys.argv[1], int(sys.argv[2])
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    try:
        Session(conn, scenario, size).run()
    except (BrokenPipeError, ConnectionResetError):
        pass
    conn.close()


if __name__ == "__main__":
    main()
