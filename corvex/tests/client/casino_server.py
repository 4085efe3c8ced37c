"""Stand-in casino server: takes one client on 127.0.0.1, checks that its first frame is exactly
the raw "RequestUserProcess" request, then answers as told.

usage: casino_server.py LOG MODE [PAYLOADHEX...]
Prints "<port> <pid>" on stdout once listening. LOG gets "request ok" or "request bad <hex>",
then "closed" when the client hangs up. MODE: "answer" sends each payload as a raw frame (hex, so
that a test chooses every byte, a missing NUL included) and waits for the client to hang up;
"silent" sends nothing and waits; "close" hangs up at once.
"""
import os
import socket
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "comm"))
import frame_codec  # noqa: E402
from standin import end_with_reader  # noqa: E402

REQUEST = bytes.fromhex("50434B54010000000000001F") + b"RequestUserProcess\0"


def read_exactly(conn, size):
    data = b""
    while len(data) < size:
        chunk = conn.recv(size - len(data))
        if not chunk:
            break
        data += chunk
    return data


def main(log_path, mode, payloads):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print(listener.getsockname()[1], os.getpid(), flush=True)
    end_with_reader()
    conn, _ = listener.accept()
    with open(log_path, "a") as log:
        request = read_exactly(conn, len(REQUEST))
        log.write("request ok\n" if request == REQUEST else "request bad %s\n" % request.hex())
        log.flush()
        if mode == "close":
            conn.close()
            return
        if mode == "answer":
            for payload in payloads:
                conn.sendall(frame_codec.encode(1, 0, 0, 0, b"", bytes.fromhex(payload)))
        while conn.recv(4096):
            pass
        log.write("closed\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
