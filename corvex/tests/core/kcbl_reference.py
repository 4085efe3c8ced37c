#!/usr/bin/python3
"""A second KCBL reader, written from the text rules alone, as a check on the library's reader.

Usage: kcbl_reference.py FILE...
For each file it prints the document tree, one line per item, then a line "==":
  "<depth> <keyword hex>" and per value " P<hex>" (plain), " C<hex>" (trailing comment) or
  " A<count>:<hex>:<hex>..." (array).
"""
import sys

BLANKS = b" \t"
BREAKS = b"\r\n"
RAW_TAG = b"ASCIIDATA"
ESCAPES = {ord("n"): 10, ord("t"): 9, ord("r"): 13}


class ReadError(Exception):
    pass


class Value:
    """A value being read: its bytes, or for an array its finished elements and the open one."""

    def __init__(self):
        self.data = bytearray()
        self.is_array = False
        self.elements = []
        self.touched = False

    def close(self):
        if not self.is_array:
            return ("P", bytes(self.data))
        elements = list(self.elements)
        # The pending element counts when it holds text or follows a separator.
        if self.data or elements:
            elements.append(bytes(self.data))
        return ("A", elements)


class Reader:
    def __init__(self, text):
        self.text = text.split(b"\0", 1)[0]
        self.pos = 0
        self.items = []
        self.depth = 0

    def peek(self, at=None):
        at = self.pos if at is None else at
        return self.text[at] if at < len(self.text) else None

    def skip_blanks(self, at):
        while at < len(self.text) and self.text[at] in BLANKS:
            at += 1
        return at

    def line_end(self, at):
        while at < len(self.text) and self.text[at] not in BREAKS:
            at += 1
        return at

    def after_break(self, at):
        if self.peek(at) == 13:
            at += 1
        if self.peek(at) == 10:
            at += 1
        return at

    def run(self):
        while self.pos < len(self.text):
            self.pos = self.skip_blanks(self.pos)
            c = self.peek()
            if c in (ord("}"), ord("]")):
                if c == ord("}") and self.depth > 0:
                    self.depth -= 1
                self.pos = self.after_break(self.line_end(self.pos))
            elif c == ord(";"):
                end = self.line_end(self.pos)
                self.items.append((self.depth, self.text[self.pos:end], []))
                self.pos = self.after_break(end)
            else:
                self.item()
        return self.items

    def item(self):
        keyword = bytearray()
        values = []
        current = None  # the open value; None while the keyword is read
        last = None  # last significant byte outside quotes and comments
        nesting = 0
        comment = None
        while self.pos < len(self.text):
            c = self.text[self.pos]
            if c in BREAKS:
                self.pos = self.after_break(self.pos)
                if last == ord(","):
                    continue
                if not self.raw_header(keyword, current):
                    ahead = self.skip_blanks(self.pos)
                    if self.peek(ahead) == ord('"'):
                        self.pos = ahead
                        continue
                break
            target = keyword if current is None else current.data
            if c in BLANKS:
                self.pos += 1
            elif c == ord('"'):
                target += self.quoted()
                if current is not None:
                    current.touched = True
                last = c
            elif c == ord(";"):
                end = self.line_end(self.pos)
                if last == ord(","):
                    self.pos = end
                    continue
                comment = self.text[self.pos:end]
                self.pos = self.after_break(end)
                break
            elif c in (ord("="), ord(",")):
                self.pos += 1
                last = c
                if nesting:
                    current.elements.append(bytes(current.data))
                    current.data = bytearray()
                else:
                    if current is not None:
                        values.append(current.close())
                    current = Value()
            elif c == ord("{") and current is not None:
                self.pos += 1
                last = c
                current.touched = True
                if not nesting and not current.is_array:
                    current.is_array = True
                nesting += 1
            elif c == ord("}") and nesting:
                self.pos += 1
                last = c
                nesting -= 1
            elif 32 <= c <= 126:
                target.append(c)
                if current is not None:
                    current.touched = True
                self.pos += 1
                last = c
            else:
                raise ReadError("binary byte 0x%02x at %d" % (c, self.pos))
        if current is not None and (comment is None or current.touched):
            values.append(current.close())
        if comment is not None:
            values.append(("C", comment))
        self.finish(bytes(keyword), values)

    def raw_header(self, keyword, current):
        return (keyword == b"[" and current is not None and not current.is_array
                and current.data.startswith(RAW_TAG))

    def quoted(self):
        out = bytearray()
        self.pos += 1
        while self.pos < len(self.text):
            c = self.text[self.pos]
            self.pos += 1
            if c == ord('"'):
                return out
            if c in BREAKS:
                break
            if c == ord("\\"):
                if self.pos >= len(self.text) or self.text[self.pos] in BREAKS:
                    break
                c = ESCAPES.get(self.text[self.pos], self.text[self.pos])
                self.pos += 1
            out.append(c)
        raise ReadError("unterminated quote")

    def finish(self, keyword, values):
        if keyword == b"[":
            if not values or values[-1][0] != "P" or not values[-1][1].startswith(RAW_TAG):
                raise ReadError("malformed raw data")
            start = self.pos
            while self.pos < len(self.text):
                if self.peek(self.skip_blanks(self.pos)) == ord("]"):
                    break
                end = self.line_end(self.pos)
                if any(not (32 <= b <= 126 or b == 9) for b in self.text[self.pos:end]):
                    raise ReadError("binary raw data")
                self.pos = self.after_break(end)
            values.append(("P", self.text[start:self.pos]))
        self.items.append((self.depth, keyword, values))
        if keyword == b"{":
            self.depth += 1


def dump(items):
    lines = []
    for depth, keyword, values in items:
        line = "%d %s" % (depth, keyword.hex())
        for kind, payload in values:
            if kind == "A":
                line += " A%d" % len(payload) + "".join(":" + e.hex() for e in payload)
            else:
                line += " " + kind + payload.hex()
        lines.append(line + "\n")
    return "".join(lines)


def main():
    for name in sys.argv[1:]:
        with open(name, "rb") as f:
            sys.stdout.write(dump(Reader(f.read()).run()))
        sys.stdout.write("==\n")


if __name__ == "__main__":
    main()
