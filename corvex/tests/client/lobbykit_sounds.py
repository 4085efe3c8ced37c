"""Checks the lobby's sounds for presence, length and format, never their bytes.

lobbykit_sounds.py FILE...: each .wav must be 16-bit mono PCM at 22050 Hz lasting 20-500 ms
(Python's wave module reads it); each .mid a Standard MIDI File whose header announces as many
track chunks as follow, each ending with its end-of-track event, and nothing after them.
"""
import struct
import sys
import wave


def check_wave(path):
    with wave.open(path, "rb") as w:
        assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 22050), \
            (w.getnchannels(), w.getsampwidth(), w.getframerate())
        seconds = w.getnframes() / w.getframerate()
        assert 0.02 <= seconds <= 0.5, seconds


def check_midi(path):
    data = open(path, "rb").read()
    kind, length, fmt, tracks, division = struct.unpack(">4sIHHH", data[:14])
    assert (kind, length) == (b"MThd", 6), (kind, length)
    assert fmt in (0, 1) and tracks >= 1 and (fmt == 1 or tracks == 1), (fmt, tracks)
    assert 0 < division < 0x8000, division
    at, found = 14, 0
    while at < len(data):
        kind, length = struct.unpack(">4sI", data[at:at + 8])
        assert kind == b"MTrk", kind
        body = data[at + 8:at + 8 + length]
        assert len(body) == length and body.endswith(b"\xff\x2f\x00"), length
        at += 8 + length
        found += 1
    assert found == tracks, (found, tracks)


def main():
    failed = 0
    for path in sys.argv[1:]:
        try:
            check_midi(path) if path.endswith(".mid") else check_wave(path)
        except (AssertionError, OSError, EOFError, struct.error, wave.Error) as e:
            print("%s: %r" % (path, e))
            failed += 1
    return 1 if failed or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
