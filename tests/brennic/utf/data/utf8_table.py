"""Prints what Python's strict UTF-8 codec makes of a table of byte
sequences: every lead byte followed by boundary and ASCII trailing bytes,
each alone and between two ASCII letters. One line a sequence:

    bytes;ok|bad;utf-32 units;utf-16 units;one

all in hex, units separated by blanks. For a refused sequence the units are
those of the characters before the first fault. `one` is 1 when the bytes
are exactly one character.
"""
import sys

# The edges of every trailing-byte range (0x80, 0x8F/0x90, 0x9F/0xA0, 0xBF),
# the bytes just outside them, and ASCII bytes a decoder must not swallow:
# NUL, '/', '<', 'A', DEL.
FIRST = [0x00, 0x2F, 0x3C, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF]
LATER = [0x00, 0x3C, 0x7F, 0x80, 0xBF, 0xC0]


def sequences():
    for lead in range(256):
        yield bytes([lead])
        for a in FIRST:
            yield bytes([lead, a])
            for b in LATER:
                yield bytes([lead, a, b])
                for c in LATER:
                    yield bytes([lead, a, b, c])


def units(text, encoding, size):
    raw = text.encode(encoding)
    return " ".join(format(int.from_bytes(raw[i:i + size], "little"), "x") for i in range(0, len(raw), size))


def line(raw):
    try:
        text, status = raw.decode("utf-8"), "ok"
    except UnicodeDecodeError as e:
        text, status = raw[:e.start].decode("utf-8"), "bad"
    one = int(status == "ok" and len(text) == 1)
    return f"{raw.hex()};{status};{units(text, 'utf-32-le', 4)};{units(text, 'utf-16-le', 2)};{one}"


out = sys.stdout
for seq in sequences():
    out.write(line(seq) + "\n")
    out.write(line(b"A" + seq + b"Z") + "\n")
