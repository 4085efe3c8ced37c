"""Prints, per file named on the command line, its CRC-32/BZIP2 and its CRC with the MSB-first
polynomial 0x1EDC6F41 (start 0xFFFFFFFF, final XOR 0xFFFFFFFF), as two hex words."""
import sys

import crcmod
import crcmod.predefined

bzip2 = crcmod.predefined.mkCrcFun("crc-32-bzip2")
other = crcmod.mkCrcFun(0x100000000 | 0x1EDC6F41, initCrc=0, rev=False, xorOut=0xFFFFFFFF)

for name in sys.argv[1:]:
    with open(name, "rb") as f:
        data = f.read()
    print("%08x %08x" % (bzip2(data), other(data)))
