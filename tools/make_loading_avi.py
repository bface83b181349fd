#!/usr/bin/env python3
"""Draws Pendrel's busy clip and writes it as an uncompressed 8-bit AVI.

The picture is a ring of eight dots on the wait window's light grey face; in each frame one dot
is dark and the ones behind it fade out, so the ring seems to turn. The file has one video
stream (48 x 48, 256-colour palette, 10 frames a second, 8 frames) and one text stream holding
the clip's name, an index, and nothing else.

    tools/make_loading_avi.py resources/loading.avi
"""

import math
import struct
import sys

SIDE = 48
FRAMES = 8
US_PER_FRAME = 100000
FACE = (240, 240, 240)  # the window's face colour, so the clip blends in even if drawn opaque
INK = (32, 64, 128)
DOT_RADIUS = 4.6
RING_RADIUS = 15.0
SUPERSAMPLE = 4
TEXT = b"Loading\0"


def palette():
    """Entry i blends from the face colour (0) to the ink colour (255)."""
    out = bytearray()
    for i in range(256):
        t = i / 255
        r, g, b = (round(f + (k - f) * t) for f, k in zip(FACE, INK))
        out += bytes((b, g, r, 0))  # RGBQUAD
    return bytes(out)


def frame(k):
    """Palette indexes of frame k, top row first."""
    centre = (SIDE - 1) / 2
    dots = []
    for i in range(FRAMES):
        angle = 2 * math.pi * i / FRAMES - math.pi / 2
        age = (k - i) % FRAMES  # 0 for the leading dot
        strength = max(0.0, 1.0 - age / 6)
        dots.append((centre + RING_RADIUS * math.cos(angle),
                     centre + RING_RADIUS * math.sin(angle), strength))
    rows = []
    step = 1 / SUPERSAMPLE
    for y in range(SIDE):
        row = bytearray()
        for x in range(SIDE):
            value = 0.0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    px = x + (sx + 0.5) * step - 0.5
                    py = y + (sy + 0.5) * step - 0.5
                    for dx, dy, s in dots:
                        if (px - dx) ** 2 + (py - dy) ** 2 <= DOT_RADIUS ** 2:
                            value += s
                            break
            row.append(round(255 * value / SUPERSAMPLE ** 2))
        rows.append(bytes(row))
    return rows


def chunk(fourcc, data):
    pad = b"\0" if len(data) % 2 else b""
    return fourcc + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, fourcc, body):
    return kind + struct.pack("<I", len(body) + 4) + fourcc + body


def strh(fcc_type, handler, scale_rate, length, buffer_size, sample_size, rect):
    scale, rate = scale_rate
    return chunk(b"strh", fcc_type + handler + struct.pack(
        "<IHHIIIIIIII4h", 0, 0, 0, 0, scale, rate, 0, length, buffer_size, 0xFFFFFFFF,
        sample_size, *rect))


def build():
    frame_bytes = SIDE * SIDE  # 48 is a multiple of 4: rows need no padding
    # Video stream format: BITMAPINFOHEADER and the palette.
    bih = struct.pack("<IiiHHIIiiII", 40, SIDE, SIDE, 1, 8, 0, frame_bytes, 0, 0, 256, 0)
    video_strl = riff_list(b"LIST", b"strl",
                           strh(b"vids", b"DIB ", (1, 10), FRAMES, frame_bytes, 0,
                                (0, 0, SIDE, SIDE)) +
                           chunk(b"strf", bih + palette()))
    text_strl = riff_list(b"LIST", b"strl",
                          strh(b"txts", b"\0\0\0\0", (1, 10), 1, len(TEXT), 0, (0, 0, 0, 0)) +
                          chunk(b"strf", b""))
    avih = chunk(b"avih", struct.pack(
        "<IIIIIIIIII4I", US_PER_FRAME, frame_bytes * 10, 0, 0x10, FRAMES, 0, 2,
        frame_bytes + 8, SIDE, SIDE, 0, 0, 0, 0))
    hdrl = riff_list(b"LIST", b"hdrl", avih + video_strl + text_strl)

    # Movie data; idx1 offsets count from the 'movi' list type.
    movi_body = b""
    index = b""
    pieces = [(b"01tx", TEXT)] + [(b"00db", b"".join(reversed(frame(k)))) for k in range(FRAMES)]
    for fourcc, data in pieces:
        index += fourcc + struct.pack("<III", 0x10, 4 + len(movi_body), len(data))
        movi_body += chunk(fourcc, data)
    movi = riff_list(b"LIST", b"movi", movi_body)
    return riff_list(b"RIFF", b"AVI ", hdrl + movi + chunk(b"idx1", index))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_loading_avi.py OUTPUT.avi")
    with open(sys.argv[1], "wb") as out:
        out.write(build())


if __name__ == "__main__":
    main()
