"""A real FTP server for the FTP tests: pyftpdlib on 127.0.0.1 at a port of the kernel's choice.

Usage: ftp_pyftpd.py ROOT USER PASSWORD [MASQUERADE_ADDRESS]
Prints the port on the first line of stdout, then serves ROOT read-only until killed.
pyftpdlib announces no size in its 150 reply.
"""
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, user, password = sys.argv[1:4]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    handler = type("Handler", (FTPHandler,), {})
    handler.authorizer = authorizer
    if len(sys.argv) > 4:
        handler.masquerade_address = sys.argv[4]
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
