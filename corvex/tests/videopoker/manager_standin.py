#!/usr/bin/python3
"""Stands in for the table-process manager: accepts hosted tables on 127.0.0.1 and reads what
they send, answering nothing. Prints its port, then ends once the number of links given on the
command line have come and gone (or after a minute)."""
import socket
import sys
import threading

links = int(sys.argv[1]) if len(sys.argv) > 1 else 1
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(8)
print(server.getsockname()[1], flush=True)
closed = threading.Semaphore(0)


def drain(link):
    with link:
        while link.recv(4096):
            pass
    closed.release()


def accept():
    while True:
        link, _ = server.accept()
        threading.Thread(target=drain, args=(link,), daemon=True).start()


threading.Thread(target=accept, daemon=True).start()
for _ in range(links):
    if not closed.acquire(timeout=60):
        sys.exit(1)
