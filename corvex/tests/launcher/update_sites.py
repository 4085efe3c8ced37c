"""Update sites for the launcher's tests, written apart from the launcher's code.

update_sites.py make WORK LAYOUT KEY
    LAYOUT (JSON): {"sites": [{"name": "A", "host": ..., "user": ..., "password": ..., "folder": ...}],
                    "files": [{"name": ..., "data": ..., "pack": "zpk"|"ZPK"|"rpk", "sign":
                    "good"|"none"|"other", "on": ["A", "B"], "release": 1, "sign_as": ...,
                    "packed_name": ..., "map_packed_size": ..., "map_norm_size": ...}],
                    "restart": [[name, unpack name, "TRUE"|"FALSE"]]}
    Writes each file packed (LZSS in literals, or as it is) into WORK/<site>/<folder>/ of the
    sites it is on, with "<name>.sig" unless unsigned: the release, a newline, and the signature
    (openssl pkeyutl -sign -rawin with the private key KEY) over "casino update\n<release>\n
    <name>\n" and the bytes ("other": over other bytes; "sign_as": made for another name). The
    server's file map WORK/srvmap.lst: one must-download module "Casino" with every file (the
    packed name, packed size and normal size as given, else the real ones), the restart records
    and the sites.
update_sites.py serve WORK LAYOUT PORTFILE
    pyftpdlib serves every site of LAYOUT from WORK/<site>/ on its host, all at one port (written to
    PORTFILE); a site may "refuse_login" (its user has another password), "stop" (the control
    link closes a moment after a transfer starts), or be "down" (nothing listens). Each site's
    RETR commands are appended to WORK/<site>.log.
"""
import json
import logging
import os
import socket
import subprocess
import sys

import crcmod.predefined

CRC = crcmod.predefined.mkCrcFun("crc-32-bzip2")


def pack_literals(data):
    out = bytearray()
    acc = n = 0
    for value, width in [(0x100 | b, 9) for b in data] + [(0, 13)]:
        acc = (acc << width) | value
        n += width
        while n >= 8:
            n -= 8
            out.append((acc >> n) & 0xFF)
        acc &= (1 << n) - 1
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)


def sign(key, data, work, name, release):
    path = os.path.join(work, "to-sign")
    with open(path, "wb") as f:
        f.write(b"casino update\n%d\n%s\n" % (release, name.encode("latin-1")) + data)
    signature = subprocess.run(["openssl", "pkeyutl", "-sign", "-rawin", "-inkey", key, "-in",
                                path], check=True, capture_output=True).stdout
    return b"%d\n" % release + signature


def make(work, layout_path, key):
    layout = json.load(open(layout_path))
    items = []
    for f in layout["files"]:
        data = f["data"].encode("latin-1")
        ext = f.get("pack", "zpk")
        packed = pack_literals(data) if ext.lower() == "zpk" else data
        packed_name = f.get("packed_name", f["name"] + "." + ext)
        for site in layout["sites"]:
            if site["name"] not in f.get("on", [s["name"] for s in layout["sites"]]):
                continue
            folder = os.path.join(work, site["name"], site["folder"])
            target = os.path.join(folder, packed_name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as out:
                out.write(packed)
            kind = f.get("sign", "good")
            if kind != "none":
                signature = sign(key, data if kind == "good" else data + b"!", work,
                                 f.get("sign_as", f["name"]), f.get("release", 1))
                sig_path = os.path.join(folder, f["name"] + ".sig")
                os.makedirs(os.path.dirname(sig_path), exist_ok=True)
                with open(sig_path, "wb") as out:
                    out.write(signature)
        items.append("    File = TRUE, %s, TRUE, %d, TRUE, %d, TRUE, %s, TRUE, %d, TRUE, %d" % (
            f["name"], CRC(data), f.get("map_norm_size", len(data)), packed_name, CRC(packed),
            f.get("map_packed_size", len(packed))))
    lines = ["restartfile = %s, %s, %s" % tuple(r) for r in layout.get("restart", [])]
    lines += ["{ = module, Casino", "    Description = \"The casino\"", "    Classname = Main",
             "    Mode = Normal", "    MustDownload = TRUE"] + items + ["}", "{ = FileFtps"]
    for site in layout["sites"]:
        lines.append("    ftp = \"%s\", \"%s\", \"%s\", \"%s\"" % (
            site["host"], site["user"], site["password"], site["folder"]))
    lines.append("}")
    with open(os.path.join(work, "srvmap.lst"), "w") as out:
        out.write("\n".join(lines) + "\n")


def serve(work, layout_path, port_file):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    logging.basicConfig(level=logging.CRITICAL)
    layout = json.load(open(layout_path))

    def handler_for(site):
        authorizer = DummyAuthorizer()
        password = site["password"] + ("-not" if site.get("refuse_login") else "")
        root = os.path.join(work, site["name"])
        os.makedirs(root, exist_ok=True)
        authorizer.add_user(site["user"], password, root, perm="elr")
        log = os.path.join(work, site["name"] + ".log")

        class Handler(FTPHandler):
            def ftp_RETR(self, file):
                with open(log, "a") as f:
                    f.write(os.path.relpath(file, root) + "\n")
                result = super().ftp_RETR(file)
                if site.get("stop"):
                    self.ioloop.call_later(0.3, self.close)
                return result

        Handler.authorizer = authorizer
        # A refused login is answered at once, not after the usual pause.
        Handler.auth_failed_timeout = 0.01
        if site.get("stop"):
            dtp = type("SlowDTP", (ThrottledDTPHandler,), {"write_limit": 4096})
            Handler.dtp_handler = dtp
        return Handler

    live = [s for s in layout["sites"] if not s.get("down")]
    for attempt in range(50):
        servers = []
        try:
            port = 0
            for site in live:
                server = FTPServer((site["host"], port), handler_for(site))
                port = server.socket.getsockname()[1]
                servers.append(server)
            break
        except OSError:
            for s in servers:
                s.close_all()
    else:
        sys.exit("no port free on every host")
    if not live:
        probe = socket.socket()
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
    with open(port_file + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(port_file + ".tmp", port_file)
    servers[0].serve_forever() if servers else None


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(*sys.argv[2:5])
    else:
        serve(*sys.argv[2:5])
