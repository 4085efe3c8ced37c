#!/usr/bin/python3
"""An independent model of the mixer's block arithmetic, in numpy.

Reads a case list (JSON) written by the mixer test; for every case writes the output the mixer
must give to <case output>.model. Each case names the output rate and flags, the block size, the
number of frames, and its channels: source data (raw signed 8- or 16-bit), format flags, loop
flag, volume, balance and frequency, all started at the first block.
"""
import json
import sys

import numpy as np

STEREO, WIDE = 4, 8
FRACTION = 11


def factors(volume, balance, stereo_out):
    full = volume * 2048 // 256
    if not stereo_out or balance == 0:
        return full, full
    if balance < 0:
        return full, volume * ((balance + 128) * 2048 // 128) // 256
    return volume * ((127 - balance) * 2048 // 127) // 256, full


class Channel:
    def __init__(self, c, rate, out_flags):
        dtype = np.int16 if c["flags"] & WIDE else np.int8
        width = 2 if c["flags"] & STEREO else 1
        data = np.fromfile(c["data"], dtype=dtype).astype(np.int64)
        if not c["flags"] & WIDE:
            data *= 256
        self.length = len(data) // width
        data = data[: self.length * width].reshape(self.length, width)
        self.left = data[:, 0]
        self.right = data[:, width - 1]
        self.loop = bool(c["loop"])
        self.lf, self.rf = factors(c["volume"], c["balance"], out_flags & STEREO)
        self.step = max(1, (c["frequency"] << FRACTION) // rate)
        self.pos = 0
        self.idle = False

    def mix(self, acc):
        """Adds this channel into acc (frames x 2) from its current position."""
        at, f = 0, len(acc)
        while f > 0 and not self.idle:
            end = self.length << FRACTION
            left = 0 if self.pos >= end else -(-(end - self.pos) // self.step)
            ended = left < f
            count = left if ended else f
            src = (self.pos + np.arange(count, dtype=np.int64) * self.step) >> FRACTION
            acc[at : at + count, 0] += self.left[src] * self.lf
            acc[at : at + count, 1] += self.right[src] * self.rf
            at += count
            f -= count
            if ended:
                self.pos = 0
                if not self.loop or self.length == 0:
                    self.idle = True
            else:
                self.pos += self.step * count


def convert(acc, out_flags):
    a = acc.reshape(-1) if out_flags & STEREO else (acc[:, 0] + acc[:, 1]) >> 1
    if out_flags & WIDE:
        v = np.where(a >= 0x3FFF800, 32767, np.where(a <= -0x4000000, -32768, a >> 11))
        return v.astype("<i2").tobytes()
    return np.clip((a >> 19) + 128, 0, 255).astype(np.uint8).tobytes()


def run(case):
    channels = [Channel(c, case["rate"], case["flags"]) for c in case["channels"]]
    out = []
    left = case["frames"]
    while left > 0:
        n = min(left, case["block"])
        acc = np.zeros((n, 2), dtype=np.int64)
        for ch in channels:
            ch.mix(acc)
        out.append(convert(acc, case["flags"]))
        left -= n
    with open(case["output"] + ".model", "wb") as f:
        f.write(b"".join(out))


def main():
    with open(sys.argv[1]) as f:
        for case in json.load(f):
            run(case)


if __name__ == "__main__":
    main()
