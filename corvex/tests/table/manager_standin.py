"""A stand-in for the table-process manager, written from the wire layout alone: it listens on
127.0.0.1 (a free port, printed first), takes one table process and plays the actions given.

usage: manager_standin.py LOG ACTION...
  recv        reads one frame and appends its data to LOG as one line of hex
  send:HEX    sends one raw frame with the bytes HEX
  close       closes the link
  hold        reads and drops whatever comes until the other side closes
"""
import os
import socket
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "comm"))
import frame_codec  # noqa: E402


def read_frame(link, buffered):
    while True:
        if len(buffered) >= frame_codec.HEADER.size:
            _, _, size = frame_codec.HEADER.unpack_from(buffered, 0)
            if len(buffered) >= size:
                frame, _ = frame_codec.decode(buffered, 0)
                return frame, buffered[size:]
        chunk = link.recv(65536)
        if not chunk:
            raise EOFError("the table closed the link")
        buffered += chunk


def main(log_path, actions):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(30)
    print(listener.getsockname()[1], flush=True)
    link, _ = listener.accept()
    link.settimeout(30)
    buffered = b""
    with open(log_path, "a") as log:
        for action in actions:
            if action == "recv":
                (kind, _, _, _, _, data), buffered = read_frame(link, buffered)
                log.write("%d %s\n" % (kind, data.hex()))
                log.flush()
            elif action.startswith("send:"):
                link.sendall(frame_codec.encode(1, 0, 0, 0, b"", bytes.fromhex(action[5:])))
            elif action == "close":
                link.close()
                return
            elif action == "hold":
                link.settimeout(None)
                while link.recv(65536):
                    pass
    link.close()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
